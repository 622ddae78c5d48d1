#!/usr/bin/env bash
# Runs kestro-cli on temporary data directories: call with and without --events, the exit codes
# 0 / 1 / 2, the everyday commands in English and Croatian, colour rules, and two processes
# adding tasks to the same file at once. Usage: cli_test.sh PATH/TO/kestro-cli
set -uo pipefail

cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The language comes from the setting or the locale; start from a neutral environment.
unset LC_ALL LC_MESSAGES LANG NO_COLOR

passed=0
failed=0
check() {  # check NAME CONDITION-COMMAND...
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name" >&2
  fi
}
run() {  # run DIR ARGS... ; sets out, err, rc
  local dir=$1
  shift
  out=$("$cli" --data-dir "$dir" "$@" 2>"$work/stderr")
  rc=$?
  err=$(cat "$work/stderr")
}
contains() { [[ "$1" == *"$2"* ]]; }
# Switches the quiet hours off (start = end), so that what `now` suggests does not depend on
# the hour at which the test runs.
no_quiet() {
  local prefs
  prefs=$("$cli" --data-dir "$1" call get_preferences |
    sed -E 's/"quietStartMinute":[0-9]+/"quietStartMinute":0/; s/"quietEndMinute":[0-9]+/"quietEndMinute":0/')
  "$cli" --data-dir "$1" call set_preferences "{\"preferences\":$prefs}" >/dev/null
}
lines() { printf '%s\n' "$1" | grep -c ''; }

# --- call: result on the first line, events after it with --events -----------------------
d=$work/call
run "$d" call add_task '{"task":{"title":"Tea"}}'
check "call add_task exits 0" [ "$rc" -eq 0 ]
check "call prints only the result" [ "$(lines "$out")" -eq 1 ]
check "call prints the id as a JSON text" grep -Eq '^"[0-9a-f-]{36}"$' <<<"$out"
run "$d" call add_task '{"task":{"title":"Coffee"}}' --events
check "call --events exits 0" [ "$rc" -eq 0 ]
check "--events: result first" grep -Eq '^"[0-9a-f-]{36}"$' <<<"$(head -n1 <<<"$out")"
check "--events: then the event" [ "$(tail -n +2 <<<"$out")" = "event: kestro://data-changed" ]
run "$d" call get_tasks --events
check "a read emits no event" [ "$(lines "$out")" -eq 1 ]
check "get_tasks sees both tasks" [ "$(grep -o '"status":"open"' <<<"$out" | wc -l)" -eq 2 ]
run "$d" call set_preferences "$("$cli" --data-dir "$d" call get_preferences | sed 's/^/{"preferences":/; s/$/}/')" --events
check "set_preferences emits two events in order" \
  [ "$(tail -n +2 <<<"$out")" = $'event: kestro://data-changed\nevent: kestro://settings-changed' ]
run "$d" call get_today '{"available":30}' --window float
check "the float may read today" [ "$rc" -eq 0 ] || echo "$err" >&2

# --- failures: error text on standard error, exit 1 ----------------------------------------
run "$d" call get_tasks --window float
check "refused window exits 1" [ "$rc" -eq 1 ]
check "refusal says so on stderr" contains "$err" "get_tasks"
check "nothing on stdout after a failure" [ -z "$out" ]
run "$d" call no_such_command
check "unknown command exits 1" [ "$rc" -eq 1 ]
run "$d" call complete_task '{"id":"missing"}' --events
check "not found exits 1" [ "$rc" -eq 1 ]
check "not found text" [ "$err" = "not found" ]
check "a failed call prints no event" [ -z "$out" ]
run "$d" call add_task '{"task":{"title":"   "}}'
check "invalid input exits 1" [ "$rc" -eq 1 ]
check "invalid input text" contains "$err" "invalid input: "
run "$d" call add_task 'not json'
check "malformed arguments exit 1" [ "$rc" -eq 1 ]
run "$d" add "Too long" --estimate 5000
check "rejected add exits 1" [ "$rc" -eq 1 ]

# --- usage errors exit 2 ------------------------------------------------------------------
for args in "" "bogus" "now --minutes 15" "call" "call get_today {} extra" "call get_today --window side" \
  "now --window main" "add" "tasks extra" "add x --estimate soon" "--data-dir"; do
  # shellcheck disable=SC2086
  "$cli" $args >/dev/null 2>&1
  code=$?
  check "usage error: '$args' exits 2" [ "$code" -eq 2 ]
done
"$cli" --help >"$work/help"
check "--help exits 0" [ $? -eq 0 ]
check "--help names the everyday commands" grep -q "not-today" "$work/help"

# --- now on a fresh data directory, in English and in Croatian --------------------------------
# Truly fresh: the plan suggestion, or during the default quiet hours (22:00-07:00) the night's
# rest; both answer at once.
run "$work/fresh" now
check "now exits 0" [ "$rc" -eq 0 ]
check "now asks the question" contains "$out" "What should I do now?"
check "fresh data: the plan suggestion, or rest at night" \
  grep -Eq "What have you been putting off\?|That's enough for today\." <<<"$out"
check "no colour off a terminal" [ "$(grep -c $'\x1b' <<<"$out")" -eq 0 ]

no_quiet "$work/fresh-en"
run "$work/fresh-en" now
check "the plan suggestion" contains "$out" "What have you been putting off?"
check "with its reason" contains "$out" "You have no tasks yet, so this is the most useful first step."

no_quiet "$work/fresh-hr"
run "$work/fresh-hr" call update_app_settings '{"patch":{"language":"hr"}}'
run "$work/fresh-hr" now --minutes 10
check "now in Croatian exits 0" [ "$rc" -eq 0 ]
check "Croatian question" contains "$out" "Što da sada napravim?"
check "Croatian plan suggestion" contains "$out" "Što već dugo odgađaš?"
no_quiet "$work/fresh-locale"
out=$(LANG=hr_HR.UTF-8 "$cli" --data-dir "$work/fresh-locale" now)
check "a Croatian locale speaks Croatian" contains "$out" "Što već dugo odgađaš?"
out=$(LANG=hr_HR.UTF-8 LC_ALL=en_GB.UTF-8 "$cli" --data-dir "$work/fresh-locale" now)
check "LC_ALL wins over LANG" contains "$out" "What have you been putting off?"

# --- the everyday loop: add, tasks, now, done --------------------------------------------------
d=$work/daily
no_quiet "$d"
run "$d" add "Write the report" --due today --important --estimate 30
check "add exits 0" [ "$rc" -eq 0 ]
check "add confirms" contains "$out" "Added."
run "$d" tasks
check "tasks lists it with its notes" contains "$out" "Write the report"
check "due today is worded" contains "$out" "Today"
check "estimate is worded" contains "$out" "30 min"
run "$d" now
check "now names the task" contains "$out" "Write the report"
# Greeting, question, blank line, then headline, detail and reason (its wording depends on the
# hour: due today, or more due than the day has left).
check "now gives detail and reason" [ -n "$(sed -n 6p <<<"$out")" ]
run "$d" done
check "done exits 0" [ "$rc" -eq 0 ]
check "done names what was done" contains "$(head -n1 <<<"$out")" "Write the report"
run "$d" tasks
check "the task moved to recently done" contains "$out" "Recently done"
run "$d" add "Later thing"
run "$d" later
check "later exits 0" [ "$rc" -eq 0 ]
run "$d" not-today
check "not-today exits 0" [ "$rc" -eq 0 ]

# --- colour: on a terminal only, never with NO_COLOR --------------------------------------------
if command -v script >/dev/null; then
  tty_out=$(script -qec "'$cli' --data-dir '$d' now" /dev/null)
  check "colour on a terminal" grep -q $'\x1b\\[' <<<"$tty_out"
  tty_out=$(NO_COLOR=1 script -qec "'$cli' --data-dir '$d' now" /dev/null)
  check "no colour with NO_COLOR" [ "$(grep -c $'\x1b' <<<"$tty_out")" -eq 0 ]
fi

# --- two processes adding to the same file at once lose nothing ----------------------------------
d=$work/concurrent
"$cli" --data-dir "$d" now >/dev/null
adder() {
  local name=$1 errors=0
  for i in $(seq 1 50); do
    "$cli" --data-dir "$d" add "$name $i" >/dev/null 2>>"$work/adder-$name.err" || errors=$((errors + 1))
  done
  echo "$errors" >"$work/adder-$name.count"
}
adder A &
adder B &
wait
check "loop A had no failed add" [ "$(cat "$work/adder-A.count")" -eq 0 ]
check "loop B had no failed add" [ "$(cat "$work/adder-B.count")" -eq 0 ]
run "$d" call get_tasks
check "exactly 100 tasks after two loops of 50" [ "$(grep -o '"status":"open"' <<<"$out" | wc -l)" -eq 100 ]
if [ -s "$work/adder-A.err" ] || [ -s "$work/adder-B.err" ]; then cat "$work"/adder-*.err >&2; fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
