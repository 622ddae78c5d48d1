#!/usr/bin/env bash
# Repeating tasks from the terminal only: a completed weekly task gives exactly one next
# occurrence (also when two processes complete it at once), reopen takes an untouched one
# back, rm stops the series and restore brings it back, a completion written by a client that
# knows nothing of repeats is caught up at the next start, the rules in both languages, the
# usage errors, export and completion. Usage: repeat_test.sh PATH/TO/kestro-cli
set -uo pipefail

cli=$1
source "$(dirname "$0")/harness.sh"
sql() { sqlite3 -cmd '.timeout 5000' "$1/kestro.db" "$2"; }
# The reference that `tasks` shows for the open task titled $2 in data directory $1.
ref_of() {
  "$cli" --data-dir "$1" tasks | sed -nE "s/^  \[([0-9a-f]+)\] $2( .*)?$/\1/p" | head -n1
}
today=$(date +%F)
in_days() { date -d "+$1 days" +%F; }

# --- a weekly task completed gives exactly one successor seven days later ---------------------
d=$work/weekly
run "$d" add "Water the plants" --due today --repeat weekly --estimate 15
check "add --repeat exits 0" [ "$rc" -eq 0 ]
check "add echoes the rule" contains "$out" "Every week"
run "$d" tasks
check "tasks shows the rule" contains "$out" "Every week"
ref=$(ref_of "$d" "Water the plants")
run "$d" done "$ref"
check "done REF exits 0" [ "$rc" -eq 0 ]
check "one open occurrence after done" \
  [ "$(sql "$d" "SELECT COUNT(*) FROM task WHERE status = 'open' AND deleted_at IS NULL")" -eq 1 ]
check "due seven days later, same estimate and rule" [ "$(sql "$d" \
  "SELECT t.due_date || '|' || t.estimate_minutes || '|' || r.rule FROM task t
   JOIN task_repeat r ON r.task_id = t.id WHERE t.status = 'open'")" = "$(in_days 7)|15|weekly" ]
check "the schema version stays 2" [ "$(sql "$d" "PRAGMA user_version")" -eq 2 ]
run "$d" done "$ref"
check "done again adds nothing" [ "$(sql "$d" "SELECT COUNT(*) FROM task")" -eq 2 ]

# --- reopen takes the untouched occurrence back; completing again makes a new one ------------
run "$d" reopen "$ref"
check "reopen exits 0" [ "$rc" -eq 0 ]
check "reopen leaves one open task, the reopened one" [ "$(sql "$d" \
  "SELECT COUNT(*) || '|' || max(due_date) FROM task WHERE status = 'open' AND deleted_at IS NULL")" = "1|$today" ]
run "$d" done "$ref"
next=$(ref_of "$d" "Water the plants")
run "$d" edit "$next" --title "Water the plants and herbs"
run "$d" reopen "$ref"
check "an edited occurrence stays when its predecessor is reopened" \
  [ "$(sql "$d" "SELECT COUNT(*) FROM task WHERE status = 'open' AND deleted_at IS NULL")" -eq 2 ]

# --- two processes complete the same repeating task at once: one successor -------------------
d=$work/race
for round in 1 2 3 4 5; do
  "$cli" --data-dir "$d" add "Race $round" --due today --repeat weekly >/dev/null
  ref=$(ref_of "$d" "Race $round")
  "$cli" --data-dir "$d" done "$ref" >"$work/a.out" 2>&1 &
  a=$!
  "$cli" --data-dir "$d" done "$ref" >"$work/b.out" 2>&1 &
  b=$!
  wait "$a"
  ra=$?
  wait "$b"
  rb=$?
  check "round $round: both completions exit 0" holds '[ "$ra" -eq 0 ] && [ "$rb" -eq 0 ]' 
  check "round $round: exactly one successor" [ "$(sql "$d" \
    "SELECT COUNT(*) || '|' || ifnull(max(due_date), '') FROM task WHERE title = 'Race $round' AND status = 'open'")" = "1|$(in_days 7)" ]
done

# --- a completion by a client that knows nothing of repeats is caught up at the next start ---
d=$work/other
"$cli" --data-dir "$d" add "Pay rent" --due "$(date -d '-3 days' +%F)" --repeat monthly >/dev/null
"$cli" --data-dir "$d" add "Stretch" --repeat daily >/dev/null
sql "$d" "UPDATE task SET status = 'done', completed_at = 1, version = version + 1"
run "$d" tasks
check "the next start adds both occurrences" holds '[ "$rc" -eq 0 ] && contains "$out" "Pay rent" && contains "$out" "Stretch"'
# date(1) overflows a month-end day into the next month where the series clamps it.
if [ "$(date -d '-3 days' +%-d)" -le 28 ]; then
  check "monthly: the same day next month" [ "$(sql "$d" \
    "SELECT due_date FROM task WHERE title = 'Pay rent' AND status = 'open'")" = "$(date -d "$(date -d '-3 days' +%F) +1 month" +%F)" ]
fi
check "daily undated: tomorrow" [ "$(sql "$d" \
  "SELECT due_date FROM task WHERE title = 'Stretch' AND status = 'open'")" = "$(in_days 1)" ]
"$cli" --data-dir "$d" tasks >/dev/null
check "caught up once only" [ "$(sql "$d" "SELECT COUNT(*) FROM task")" -eq 4 ]

# --- rm stops the series; restore brings the rule back --------------------------------------
d=$work/stop
"$cli" --data-dir "$d" add "Laundry" --repeat 3-days >/dev/null
ref=$(ref_of "$d" "Laundry")
"$cli" --data-dir "$d" rm "$ref" >/dev/null
"$cli" --data-dir "$d" restore "$ref" >/dev/null
run "$d" tasks
check "the restored task keeps its rule" contains "$out" "Every 3 days"
"$cli" --data-dir "$d" edit "$ref" --repeat never >/dev/null
run "$d" done "$ref"
check "edit --repeat never: done adds nothing" [ "$(sql "$d" "SELECT COUNT(*) FROM task")" -eq 1 ]

# --- the rules in words, in both languages --------------------------------------------------
d=$work/words
while IFS='|' read -r rule english croatian; do
  "$cli" --data-dir "$d" add "Rule $rule" --repeat "$rule" >/dev/null
  run "$d" tasks
  check "--repeat $rule reads \"$english\"" grep -q "Rule $rule .*$english" <<<"$out"
  out=$(LANG=hr_HR.UTF-8 "$cli" --data-dir "$d" tasks)
  check "--repeat $rule reads \"$croatian\" in Croatian" grep -q "Rule $rule .*$croatian" <<<"$out"
done <<'ROWS'
daily|Every day|Svaki dan
weekdays|Weekdays|Radnim danima
monthly|Every month|Svaki mjesec
2-days|Every 2 days|Svaka 2 dana
5-days|Every 5 days|Svakih 5 dana
21-days|Every 21 days|Svaki 21 dan
365-days|Every 365 days|Svakih 365 dana
ROWS

# --- usage errors change nothing -----------------------------------------------------------
d=$work/usage
"$cli" --data-dir "$d" add "Kept" >/dev/null
for value in yearly 1-days 366-days 0-days -3-days +3-days days 3days ""; do
  run "$d" add "Refused" --repeat "$value"
  check "--repeat '$value' is a usage error" holds '[ "$rc" -eq 2 ] && contains "$err" "--repeat"'
done
run "$d" add "Refused" --repeat
check "--repeat without a value exits 2" [ "$rc" -eq 2 ]
check "nothing was added by the refused commands" [ "$(sql "$d" "SELECT COUNT(*) FROM task")" -eq 1 ]
run "$d" call add_task '{"task":{"title":"Too often","repeat":{"rule":"days","interval":1}}}'
check "the command layer refuses an interval of 1" holds '[ "$rc" -eq 1 ] && [ "$err" = "invalid input: repeat interval out of range" ]'
run "$d" help add
check "help add explains --repeat" holds 'contains "$out" "--repeat" && contains "$out" "N-days"'

# --- export carries the rules ----------------------------------------------------------------
d=$work/export
"$cli" --data-dir "$d" add "Exported" --due today --repeat 10-days >/dev/null
run "$d" export
check "export lists the rules" node -e '
  const doc = JSON.parse(require("fs").readFileSync(0, "utf8"));
  const task = doc.tasks.find((t) => t.title === "Exported");
  const rule = (doc.repeats || []).find((r) => r.task_id === task.id);
  if (!rule || rule.rule !== "days" || rule.interval_days !== 10 || rule.version !== 1) process.exit(1);' <<<"$out"

# --- completion -----------------------------------------------------------------------------
src=$(cd "$(dirname "$0")/.." && pwd)
got=$(
  # shellcheck disable=SC1091
  source "$src/completions/kestro-cli.bash"
  COMP_WORDS=("$cli" add x --repeat mon)
  COMP_CWORD=4
  _kestro_cli
  printf '%s\n' "${COMPREPLY[@]}"
)
check "bash completes --repeat's rules" [ "$got" = "monthly" ]

finish
