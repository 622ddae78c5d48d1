#!/usr/bin/env bash
# Runs kestro-cli on temporary data directories: call with and without --events, the exit codes
# 0 / 1 / 2, the everyday commands in English and Croatian, colour rules, and two processes
# adding tasks to the same file at once. Usage: cli_test.sh PATH/TO/kestro-cli
set -uo pipefail

cli=$1
source "$(dirname "$0")/harness.sh"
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
# The plan suggestion takes only "not today": what the suggestion's record says it takes.
run "$work/fresh-en" done
check "done on the plan suggestion exits 1" \
  holds '[ "$rc" -eq 1 ] && contains "$err" "cannot be marked done"'
run "$work/fresh-en" later
check "later on the plan suggestion exits 1" \
  holds '[ "$rc" -eq 1 ] && contains "$err" "cannot be put off"'
run "$work/fresh-en" not-today
check "not-today on the plan suggestion exits 0" [ "$rc" -eq 0 ]
run "$work/fresh-en" now
check "and sets it aside for the day" holds '! contains "$out" "What have you been putting off?"'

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
out=$(LANGUAGE=de:hr:en LC_ALL=en_GB.UTF-8 "$cli" --data-dir "$work/fresh-locale" now)
check "LANGUAGE wins over the locale, its first language we carry" contains "$out" "Što već dugo odgađaš?"
out=$(LANGUAGE=de LANG=hr_HR.UTF-8 "$cli" --data-dir "$work/fresh-locale" now)
check "a LANGUAGE of languages we lack leaves it to the locale" contains "$out" "Što već dugo odgađaš?"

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
run "$d" add "Book the dentist" --due +9
when=$(LC_ALL=C date -d "+9 days" "+%a %-d %b")
[ "$(date -d "+9 days" +%Y)" = "$(date +%Y)" ] || when="$when $(date -d "+9 days" +%Y)"
check "add echoes a later day in words" contains "$out" "due $when"
run "$d" tasks
check "tasks words it the same way" contains "$out" "Due $when"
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

# --- arguments that are not UTF-8: a usage error, nothing written ---------------------------
d=$work/utf8
"$cli" --data-dir "$d" add "Kept" >/dev/null
while IFS='|' read -r name args; do
  eval "set -- $args"
  run "$d" "$@"
  check "not UTF-8 ($name) exits 2" [ "$rc" -eq 2 ]
  check "not UTF-8 ($name) says which argument" contains "$err" "not valid UTF-8"
  check "not UTF-8 ($name) is one line" [ "$(lines "$err")" -eq 1 ]
  check "not UTF-8 ($name) ends with the help hint" contains "$err" "try 'kestro-cli --help'"
done <<'ROWS'
title|add $'caf\xe9'
due date|add Tea --due $'2025-01-0\xff'
command name|call $'get_tasks\xc0'
argument object|call add_task $'{"task":{"title":"\xed\xa0\x80"}}'
edit title|edit kept --title $'\xff'
ROWS
check "nothing was written by the refused arguments" \
  [ "$("$cli" --data-dir "$d" call get_tasks | grep -o '"title"' | wc -l)" -eq 1 ]

# --- stored text never drives the terminal ----------------------------------------------------
# Titles arrive from the page and the mobile client; they may hold any character.
d=$work/hostile
no_quiet "$d"
while IFS='|' read -r name title; do
  "$cli" --data-dir "$d" call add_task "{\"task\":{\"title\":\"$title\",\"dueDate\":\"$(date +%F)\",\"importance\":2}}" >/dev/null
done <<'ROWS'
window title|Set \u001b]0;owned\u0007 title
clear screen|Wipe \u001b[2J screen
fake line|first\nSecond line pretending
eight-bit CSI|C1 \u009b31m red
NUL|a\u0000b
ROWS
"$cli" --data-dir "$d" add "Plain after them" >/dev/null
"$cli" --data-dir "$d" call complete_task "{\"id\":$("$cli" --data-dir "$d" call add_task '{"task":{"title":"Finished one"}}')}" >/dev/null
for colour in never always; do
  for verb in tasks now; do
    run "$d" --color=$colour $verb
    check "$verb --color=$colour: exits 0" [ "$rc" -eq 0 ]
    # Our own colours are SGR sequences (ESC [ digits m); nothing else may start with ESC.
    check "$verb --color=$colour: no escape but our colours" \
      [ -z "$(printf '%s' "$out" | sed -E 's/\x1b\[[0-9;]*m//g' | tr -d '\n' | LC_ALL=C grep -P '[\x00-\x1f\x7f]|\xc2[\x80-\x9f]')" ]
  done
done
run "$d" tasks
check "a newline in a title stays on its line" holds '[ "$(grep -c '\''Second line pretending'\'' <<<"$out")" -eq 1 ] && contains "$out" "first␊Second line pretending"'
check "ESC is shown as a picture" contains "$out" "Set ␛]0;owned␇ title"
check "a NUL does not cut the list short" contains "$out" "Plain after them"
check "a NUL does not cut the done list" contains "$out" "Finished one"
check "the NUL itself is shown" contains "$out" "a␀b"
run "$d" call get_tasks
check "call's JSON escapes the controls" \
  [ -z "$(printf '%s' "$out" | LC_ALL=C grep -P '[\x00-\x1f\x7f]|\xc2[\x80-\x9f]')" ]
check "call's JSON still parses" node -e 'JSON.parse(require("fs").readFileSync(0, "utf8"))' <<<"$out"
check "call's JSON keeps the eight-bit CSI as an escape" contains "$out" 'C1 \u009b31m red'

# Another client may store bytes that are not UTF-8 at all.
"$cli" --data-dir "$d" add "Latin-1 soon" >/dev/null
sqlite3 "$d/kestro.db" "UPDATE task SET title = CAST(X'4C6174696E2D3120636166E9' AS TEXT) WHERE title = 'Latin-1 soon'"
run "$d" tasks
check "a title that is not UTF-8 is listed with a replacement character" contains "$out" "Latin-1 caf�"
latin=$(sed -nE 's/^  \[([0-9a-f]+)\] Latin-1.*/\1/p' <<<"$out")
run "$d" edit "$latin" --estimate 15
check "editing a task whose title is not UTF-8 exits 0" [ "$rc" -eq 0 ]
run "$d" export
check "export of a title that is not UTF-8 still parses" node -e 'JSON.parse(require("fs").readFileSync(0, "utf8"))' <<<"$out"

# --- write errors fail; a closed pipe ends quietly ----------------------------------------
while IFS='|' read -r name args; do
  eval "set -- $args"
  "$cli" --data-dir "$d" "$@" >/dev/full 2>"$work/stderr"
  code=$?
  check "$name > /dev/full exits 1" [ "$code" -eq 1 ]
  check "$name > /dev/full says so" grep -q "cannot write the output" "$work/stderr"
done <<'ROWS'
tasks|tasks
call get_tasks|call get_tasks
now|now
export|export
help|--help
ROWS
for i in $(seq 1 300); do printf '{"task":{"title":"Bulk %s with a long enough title to fill the pipe"}}\n' "$i"; done |
  while read -r task; do "$cli" --data-dir "$work/bulk" call add_task "$task" >/dev/null; done
"$cli" --data-dir "$work/bulk" export 2>"$work/stderr" | head -c 10 >/dev/null
code=${PIPESTATUS[0]}
check "a closed pipe ends quietly" [ ! -s "$work/stderr" ]
check "a closed pipe is not a failure of ours" holds '[ "$code" -eq 0 ] || [ "$code" -eq 141 ]'

# --- commands that need the desktop program are refused -------------------------------------
d=$work/desktop
while IFS='|' read -r window command args; do
  run "$d" call "$command" "$args" --window "$window" --events
  check "$command $args: refused with exit 1" [ "$rc" -eq 1 ]
  check "$command $args: names the desktop program" contains "$err" "desktop program"
  check "$command $args: nothing on stdout" [ -z "$out" ]
done <<'ROWS'
main|open_main|{}
float|open_easy_day|{}
main|send_test_reminder|{}
float|float_set_mode|{"mode":"micro"}
float|float_fit|{"height":120}
float|float_hide|{}
float|float_request_input_focus|{}
float|float_release_input_focus|{"returnFocus":true}
main|update_app_settings|{"patch":{"autostart":true}}
main|update_app_settings|{"patch":{"floatEnabled":false}}
main|update_app_settings|{"patch":{"theme":"dark","shortcutEnabled":true}}
ROWS
run "$d" call update_app_settings '{"patch":{"theme":"dark","autostart":null}}'
check "other settings still change here" [ "$rc" -eq 0 ]
check "and last" contains "$("$cli" --data-dir "$d" call get_app_settings)" '"theme":"dark"'

# --- task references: act on a specific task -----------------------------------------------------
d=$work/refs
no_quiet "$d"
"$cli" --data-dir "$d" add "Alpha" >/dev/null
"$cli" --data-dir "$d" add "Beta" --estimate 20 >/dev/null
run "$d" tasks
ref_of() { sed -nE "s/^  \[([0-9a-f]+)\] $1.*/\1/p" <<<"$out"; }
alpha=$(ref_of Alpha)
beta=$(ref_of Beta)
check "tasks shows a reference of at least 4 characters" holds '[ "${#alpha}" -ge 4 ] && [ "${#beta}" -ge 4 ]'
run "$d" tasks
check "references are stable across runs" [ "$(ref_of Alpha)" = "$alpha" ]
run "$d" done "$alpha"
check "done REF exits 0" holds '[ "$rc" -eq 0 ] && contains "$out" "Alpha"'
run "$d" tasks
check "done REF moved that task to done" grep -q "\[$alpha\] ✓ Alpha" <<<"$out"
run "$d" reopen "$alpha"
check "reopen REF exits 0" [ "$rc" -eq 0 ]
run "$d" edit "$beta" --title "Beta two" --important --no-estimate --due +3
check "edit exits 0" [ "$rc" -eq 0 ]
check "edit echoes the date in words" contains "$out" "$(LC_ALL=C date -d '+3 days' '+%a %-d %b')"
run "$d" call get_tasks
check "edit changed what was asked" grep -q "\"title\":\"Beta two\",\"importance\":2,\"dueDate\":\"$(date -d '+3 days' +%F)\",\"estimateMinutes\":null" <<<"$out"
run "$d" edit "$beta" --normal
run "$d" call get_tasks
check "edit kept what was not asked" grep -q "\"title\":\"Beta two\",\"importance\":1,\"dueDate\":\"$(date -d '+3 days' +%F)\"" <<<"$out"
run "$d" rm "$beta"
check "rm exits 0 and says how to undo, on a line that can be pasted" \
  holds '[ "$rc" -eq 0 ] && [ "$(sed -n 2p <<<"$out")" = "Undo: kestro-cli restore $beta" ]'
# The task commands take these as done or as not there; the terminal says which.
while IFS='|' read -r name args expected text; do
  eval "set -- $args"
  run "$d" "$@"
  check "$name exits $expected and says so" holds '[ "$rc" -eq "$expected" ] && contains "$out$err" "$text"'
done <<ROWS
done on a deleted task|done $beta|1|restore $beta
reopen of a deleted task|reopen $beta|1|is deleted
edit of a deleted task|edit $beta --title x|1|is deleted
restore of a task not deleted|restore $alpha|1|not deleted
reopen of an open task|reopen $alpha|0|Already open.
ROWS
run "$d" tasks
check "rm removed it from the list" [ -z "$(ref_of 'Beta two')" ]
run "$d" restore "$beta"
check "restore exits 0" [ "$rc" -eq 0 ]
run "$d" tasks
check "restore brought it back" [ "$(ref_of 'Beta two')" = "$beta" ]
run "$d" call get_tasks
full_id=$(grep -oE '"id":"[0-9a-f-]{36}","title":"Alpha"' <<<"$out" | cut -d'"' -f4)
run "$d" edit "$full_id" --title "Alpha by id"
check "a whole id is a reference too" [ "$rc" -eq 0 ]
while IFS='|' read -r name args expected; do
  eval "set -- $args"
  run "$d" "$@"
  check "$name exits $expected" [ "$rc" -eq "$expected" ]
done <<'ROWS'
unknown reference|done ffffffffffff|1
empty reference|rm ''|2
empty reference to done, which would answer the card|done ''|2
reference shorter than tasks shows|reopen abc|2
an alternative's number|done 1|2
edit without a change|edit abcd|2
edit with both --estimate and --no-estimate|edit abcd --estimate 5 --no-estimate|2
reopen without a reference|reopen|2
ROWS
run "$d" done ffffffffffff
check "an unknown reference is named" contains "$err" "ffffffffffff"
# Two ids that share a tail: the reference fits both, and each is named as tasks shows it.
sqlite3 "$d/kestro.db" "UPDATE task SET id = '0190aaaa-0000-7000-8000-1234567abeef' WHERE title = 'Alpha by id';
  UPDATE task SET id = '0190bbbb-0000-7000-8000-7654321bbeef' WHERE title = 'Beta two'"
run "$d" done beef
check "a reference that fits several tasks names each by reference and title" \
  holds '[ "$rc" -eq 1 ] && contains "$err" "abeef Alpha by id" && contains "$err" "bbeef Beta two"'

# --- answers go to the suggestion that now showed ----------------------------------------------
d=$work/answers
no_quiet "$d"
run "$d" done
check "nothing shown yet: done exits 1" holds '[ "$rc" -eq 1 ] && contains "$err" "kestro-cli now"'
"$cli" --data-dir "$d" add "First task" --due today --important >/dev/null
run "$d" now
check "now shows the first task" contains "$(sed -n 4p <<<"$out")" "First task"
"$cli" --data-dir "$d" add "Urgent newcomer" --due "$(date -d yesterday +%F)" --important --estimate 5 >/dev/null
run "$d" done
check "done answers what was shown, not the newcomer" contains "$(head -n1 <<<"$out")" "First task"
run "$d" call get_tasks
check "the shown task is done" grep -q '"title":"First task","importance":2,"dueDate":"[0-9-]*","estimateMinutes":null,"status":"done"' <<<"$out"
check "the newcomer is still open" grep -q '"title":"Urgent newcomer","importance":2,"dueDate":"[0-9-]*","estimateMinutes":5,"status":"open"' <<<"$out"
run "$d" now
shown=$(sed -n 4p <<<"$out")
"$cli" --data-dir "$d" call respond "{\"key\":\"task:$(grep -oE '"id":"[0-9a-f-]{36}","title":"Urgent newcomer"' <<<"$("$cli" --data-dir "$d" call get_tasks)" | cut -d'"' -f4)\",\"eventType\":\"dismiss\"}" >/dev/null
run "$d" later
check "an answer to a suggestion no longer current exits 1" [ "$rc" -eq 1 ]
check "and says it is no longer current" contains "$err" "no longer"
check "and names it" contains "$err" "$(sed -E 's/^ +//' <<<"$shown" | cut -c1-10)"
run "$d" done
check "done after the refusal answers nothing either" [ "$rc" -eq 1 ]

d=$work/pick
no_quiet "$d"
for title in One Two Three; do "$cli" --data-dir "$d" add "$title" --estimate 10 >/dev/null; done
run "$d" now
alternative=$(grep -E '^  1 · ' <<<"$out" | sed -E 's/^  1 · //')
check "now numbers its alternatives" [ -n "$alternative" ]
run "$d" now --pick 1
check "now --pick 1 exits 0" [ "$rc" -eq 0 ]
check "now --pick 1 shows that alternative" contains "$(sed -n 4p <<<"$out")" "$alternative"
run "$d" now --pick 2
check "--pick of an alternative the shown card lacks exits 1" [ "$rc" -eq 1 ]
run "$d" done
check "done then answers the picked alternative" contains "$(head -n1 <<<"$out")" "$alternative"
run "$d" now
shown=$(sed -n 4p <<<"$out" | sed -E 's/^ +//')
alternative=$(grep -E '^  1 · ' <<<"$out" | sed -E 's/^  1 · //')
"$cli" --data-dir "$d" rm "$("$cli" --data-dir "$d" tasks | sed -nE "s/^  \[([0-9a-f]+)\] $alternative.*/\1/p")" >/dev/null
run "$d" now --pick 1
check "--pick of an alternative gone since is refused" holds '[ "$rc" -eq 1 ] && contains "$err" "no longer"'
run "$d" done
check "and the shown suggestion was not set aside for it" contains "$(head -n1 <<<"$out")" "$shown"
# A card that cannot be remembered is shown, but fails: an answer would reach the one before.
"$cli" --data-dir "$d" now >/dev/null
check "the card's record, which holds a title, is the user's alone" \
  [ "$(stat -c %a "$d/kestro-cli.shown.json")" = 600 ]
rm "$d/kestro-cli.shown.json" && mkdir -p "$d/kestro-cli.shown.json/in-the-way"
run "$d" now
check "now that cannot remember its card exits 1 and says so" holds '[ "$rc" -eq 1 ] && contains "$err" "done REF"'
run "$d" done
check "and then nothing is answered" [ "$rc" -eq 1 ]
rm -r "$d/kestro-cli.shown.json"

# --- dates as people type them --------------------------------------------------------------------
d=$work/dates
while IFS='|' read -r typed date_expr; do
  run "$d" add "Due $typed" --due "$typed"
  check "--due '$typed' exits 0" [ "$rc" -eq 0 ]
  check "--due '$typed' echoes $(date -d "$date_expr" +%F) in words" \
    contains "$out" "$(LC_ALL=C date -d "$date_expr" '+%a %-d %b')"
  check "--due '$typed' stores $(date -d "$date_expr" +%F)" \
    grep -q "\"title\":\"Due $typed\",\"importance\":1,\"dueDate\":\"$(date -d "$date_expr" +%F)\"" <<<"$("$cli" --data-dir "$d" call get_tasks)"
done <<'ROWS'
today|today
Tomorrow|tomorrow
next week|+7 days
+0|today
+12|+12 days
friday|next friday
Mon|next monday
2031-02-28|2031-02-28
ROWS
while IFS='|' read -r typed; do
  run "$d" add "Bad date" --due "$typed"
  check "--due '$typed' is a usage error" [ "$rc" -eq 2 ]
  check "--due '$typed' names the option and the forms" holds 'contains "$err" "--due" && contains "$err" "YYYY-MM-DD"'
done <<'ROWS'
yesterday
2025-02-30
+-1
sutra
fri day
ROWS
run "$work/dates-none" add "Bad date" --due someday
check "a rejected date creates no data" holds '[ "$rc" -eq 2 ] && [ ! -e "$work/dates-none" ]'
check "no task was added by a rejected date" [ "$(grep -c '"title":"Bad date"' <<<"$("$cli" --data-dir "$d" call get_tasks)")" -eq 0 ]

d=$work/dates-hr
"$cli" --data-dir "$d" call update_app_settings '{"patch":{"language":"hr"}}' >/dev/null
while IFS='|' read -r typed date_expr; do
  run "$d" add "Rok $typed" --due "$typed"
  check "Croatian --due '$typed' stores $(date -d "$date_expr" +%F)" \
    grep -q "\"title\":\"Rok $typed\",\"importance\":1,\"dueDate\":\"$(date -d "$date_expr" +%F)\"" <<<"$("$cli" --data-dir "$d" call get_tasks)"
done <<'ROWS'
danas|today
sutra|tomorrow
petak|next friday
idući tjedan|+7 days
tomorrow|tomorrow
ROWS
run "$d" add "Rok" --due sutra
check "Croatian echo" holds 'contains "$out" "Dodano." && contains "$out" "rok "'
run "$d" help
check "help follows the language setting" contains "$out" "Upotreba: kestro-cli"
run "$d" bogus
check "usage errors follow the language setting" contains "$err" "nepoznata naredba"

# --- Unix habits --------------------------------------------------------------------------------
d=$work/habits
run "$d" --version
check "--version exits 0" [ "$rc" -eq 0 ]
check "--version names the version" grep -Eq '^kestro-cli [0-9]+\.[0-9]+\.[0-9]+$' <<<"$out"
check "--version leaves no data behind" [ ! -e "$d/kestro.db" ]
while IFS='|' read -r args expected; do
  eval "set -- $args"
  run "$d" "$@"
  check "'$args' exits 0" [ "$rc" -eq 0 ]
  check "'$args' explains" contains "$out" "$expected"
done <<'ROWS'
help|Usage: kestro-cli
help add|Usage: kestro-cli add TITLE
add --help|Usage: kestro-cli add TITLE
help backup|--force
commands|get_today
commands|float_fit
ROWS
run "$d" commands
table="$(dirname "$0")/../../desktop/commands/command_table.cc"
check "commands lists every command of call" \
  [ "$(lines "$out")" -eq "$(grep -cE '^ *\{"[a-z_]+", k' "$table")" ]
check "commands marks the desktop-only ones" grep -q '^open_main .*desktop program' <<<"$out"
run "$d" help bogus
check "help of an unknown command exits 2" [ "$rc" -eq 2 ]
for args in "bogus" "now --minutes 15" "tasks extra" "--color=sometimes tasks" "add x --pick 1"; do
  # shellcheck disable=SC2086
  "$cli" --data-dir "$d" $args >/dev/null 2>"$work/stderr"
  check "usage error '$args' is one line" [ "$(lines "$(cat "$work/stderr")")" -eq 1 ]
  check "usage error '$args' ends with the help hint" grep -q "try 'kestro-cli --help'\$" "$work/stderr"
done
run "$d" add -- "-5 minutes of stretching"
check "-- lets a title begin with a dash" holds '[ "$rc" -eq 0 ] && contains "$out" "-5 minutes of stretching"'
run "$d" --color=always tasks
check "--color=always colours off a terminal" grep -q $'\x1b\\[' <<<"$out"
run "$d" --color tasks
check "--color alone means always" grep -q $'\x1b\\[' <<<"$out"
if command -v script >/dev/null; then
  while IFS='|' read -r name env_args args want; do
    tty_out=$(env $env_args script -qec "'$cli' --data-dir '$d' $args tasks" /dev/null)
    has=no
    grep -q $'\x1b\\[' <<<"$tty_out" && has=yes
    check "colour on a terminal with $name: $want" [ "$has" = "$want" ]
  done <<'ROWS'
defaults|TERM=xterm||yes
NO_COLOR empty|TERM=xterm NO_COLOR=||yes
NO_COLOR set|TERM=xterm NO_COLOR=1||no
TERM=dumb|TERM=dumb||no
--color=never|TERM=xterm|--color=never|no
--color=always beats NO_COLOR|TERM=xterm NO_COLOR=1|--color=always|yes
ROWS
fi

# --- manual page and completions ------------------------------------------------------------------
src=$(cd "$(dirname "$0")/.." && pwd)
man_text=$(sed 's/\\-/-/g' "$src/kestro-cli.1")
for verb in now add tasks done later not-today reopen edit rm restore backup export call commands; do
  check "the manual page names $verb" grep -q -- "$verb" <<<"$man_text"
done
check "the bash completion is valid shell" bash -n "$src/completions/kestro-cli.bash"
# Bash hands the function the line split at blanks and around each `=` (COMP_WORDBREAKS), so
# `--color=never` arrives as `--color`, `=`, `never`. Each row runs as sourced from ~/.bashrc,
# and again under bash-completion where it is installed, whose _get_comp_words_by_ref joins
# the words. A row names a candidate that must be offered and one that must not, either may
# be left empty.
offers() { { [ -z "$2" ] || grep -qx -- "$2" <<<"$1"; } && { [ -z "$3" ] || ! grep -qx -- "$3" <<<"$1"; }; }
mkdir -p "$work/completion/inner"
for loader in "" /usr/share/bash-completion/bash_completion; do
  [ -z "$loader" ] || [ -r "$loader" ] || continue
  while IFS='|' read -r line offered absent; do
    got=$(
      # shellcheck disable=SC1090
      [ -z "$loader" ] || { set +u; source "$loader"; }
      # shellcheck disable=SC1091
      source "$src/completions/kestro-cli.bash"
      COMP_LINE="$cli $line"
      COMP_POINT=${#COMP_LINE}
      COMP_WORDS=()
      read -r -a parts <<<"$COMP_LINE"
      for part in "${parts[@]}"; do
        while [[ $part == *=* ]]; do
          [ -z "${part%%=*}" ] || COMP_WORDS+=("${part%%=*}")
          COMP_WORDS+=("=")
          part=${part#*=}
        done
        [ -z "$part" ] || COMP_WORDS+=("$part")
      done
      [[ "$line" == *" " ]] && COMP_WORDS+=("")
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      _kestro_cli
      printf '%s\n' "${COMPREPLY[@]}"
    )
    check "bash completion of '$line'${offered:+ offers $offered}${absent:+ leaves out $absent}${loader:+ (bash-completion)}" \
      offers "$got" "$offered" "$absent"
  done <<ROWS
no|not-today|
now --m|--minutes|
call get_t|get_tasks|
call get_today |--events|get_tasks
help now ||now
edit abcd --no|--no-estimate|
add x --due tom|tomorrow|
add a=b --i|--important|
--color=|never|now
--color=al|always|
--color=never now --|--minutes|
--color=never now --m|--minutes|
now --minutes=|30|
--data-dir=$work/completion/in|$work/completion/inner|
--data-dir=$work/completion now --|--pick|
--data-dir $work/completion now --|--pick|
ROWS
done

# --- backup and export ------------------------------------------------------------------------------
d=$work/data
"$cli" --data-dir "$d" add "Keep me" --due today >/dev/null
gone=$("$cli" --data-dir "$d" call add_task '{"task":{"title":"Deleted one"}}')
"$cli" --data-dir "$d" call delete_task "{\"id\":$gone}" >/dev/null
run "$d" backup "$work/copy.db"
check "backup exits 0" [ "$rc" -eq 0 ]
run "$d" backup "$work/copy.db"
check "backup refuses to overwrite" holds '[ "$rc" -eq 1 ] && contains "$err" "--force"'
run "$d" backup "$work/copy.db" --force
check "backup --force overwrites" [ "$rc" -eq 0 ]
mkdir -p "$work/restored" && cp "$work/copy.db" "$work/restored/kestro.db"
run "$work/restored" tasks
check "a backup opens as a store" holds '[ "$rc" -eq 0 ] && contains "$out" "Keep me"'
check "a backup stands alone (no write-ahead log beside it)" [ ! -e "$work/copy.db-wal" ]
run "$d" backup "$work/no-such-dir/copy.db"
check "backup into a missing folder exits 1" [ "$rc" -eq 1 ]
# A backup while another process writes is still a whole store.
(for i in $(seq 1 30); do "$cli" --data-dir "$d" add "Busy $i" >/dev/null; done) &
writer=$!
sleep 0.2
run "$d" backup "$work/busy.db"
backup_rc=$rc
wait "$writer"
check "backup while another process writes exits 0" [ "$backup_rc" -eq 0 ]
check "that backup passes SQLite's integrity check" [ "$(sqlite3 "$work/busy.db" 'PRAGMA integrity_check')" = "ok" ]
run "$d" export
check "export exits 0" [ "$rc" -eq 0 ]
check "export is one JSON document with every part" node -e '
  const doc = JSON.parse(require("fs").readFileSync(0, "utf8"));
  for (const part of ["tasks", "dailyPlans", "dailyActions", "recommendationEvents", "easyDays", "easyDayMoves", "activitySessions"])
    if (!Array.isArray(doc[part])) process.exit(1);
  const deleted = doc.tasks.find((t) => t.title === "Deleted one");
  if (!deleted || typeof deleted.deleted_at !== "number") process.exit(1);
  if (!doc.tasks.some((t) => t.title === "Keep me" && t.due_date)) process.exit(1);
  if (doc.dailyPlans.length < 1) process.exit(1);' <<<"$out"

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

finish
