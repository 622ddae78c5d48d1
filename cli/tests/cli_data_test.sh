#!/usr/bin/env bash
# kestro-cli's ways back to earlier data, from the terminal only: export, import into an empty
# directory and export again; import refusing data it would mix with and merging by version;
# damaged files changing nothing; backups listed; restore from a file, refused while the
# desktop program holds the data. Usage: cli_data_test.sh PATH/TO/kestro-cli
set -uo pipefail

cli=$1
source "$(dirname "$0")/harness.sh"
export XDG_DATA_HOME=$work/xdg XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR"
# An export without its exportedAt line, for comparing two exports.
content() { "$cli" --data-dir "$1" export | grep -v '"exportedAt"'; }

# --- export -> import into an empty directory -> export: the same document ----------------
a=$work/a
"$cli" --data-dir "$a" add "Water the plants" --due tomorrow --estimate 10 >/dev/null
"$cli" --data-dir "$a" add "Pay rent" --important >/dev/null
"$cli" --data-dir "$a" add "Old idea" >/dev/null
"$cli" --data-dir "$a" now >/dev/null
"$cli" --data-dir "$a" later >/dev/null
old_ref=$("$cli" --data-dir "$a" tasks | sed -nE 's/^  \[([0-9a-f]+)\] Old idea.*/\1/p')
"$cli" --data-dir "$a" rm "$old_ref" >/dev/null
"$cli" --data-dir "$a" export >"$work/a.json"

b=$work/b
run "$b" import "$work/a.json"
check "import into an empty directory exits 0" [ "$rc" -eq 0 ]
check "import says what it added" contains "$out" "new"
check "export after import equals the file apart from exportedAt" \
  [ "$(content "$b")" = "$(grep -v '"exportedAt"' "$work/a.json")" ]
run "$b" import "$work/a.json"
check "import into data refuses without --merge" [ "$rc" -eq 1 ]
check "the refusal names --merge" contains "$err" "--merge"
run "$b" import "$work/a.json" --merge
check "merging the same file again adds and replaces nothing" \
  contains "$out" "Imported: 0 new, 0 replaced by newer ones"

# --- a folder that was only opened: its automatic plan of today is no record ---------------
fresh=$work/fresh
"$cli" --data-dir "$fresh" now >/dev/null
run "$fresh" import "$work/a.json"
check "import into a folder only opened exits 0" [ "$rc" -eq 0 ]
check "and gives the file back exactly" \
  [ "$(content "$fresh")" = "$(grep -v '"exportedAt"' "$work/a.json")" ]
touched=$work/touched
"$cli" --data-dir "$touched" now >/dev/null
"$cli" --data-dir "$touched" call complete_win '{"slot": "good"}' >/dev/null
run "$touched" import "$work/a.json"
check "a plan with a win done is a record" [ "$rc" -eq 1 ]
# A value another client may leave (this program reads it) comes back as it was; a repeat
# rule, which only this program writes, that it cannot read is refused with the row and the
# reason, and nothing is imported.
sed 's/"importance": 2/"importance": 7/' "$work/a.json" >"$work/odd.json"
run "$work/odd" import "$work/odd.json"
check "an importance out of range comes back as it was" \
  holds '[ "$rc" -eq 0 ] && [ "$(content "$work/odd")" = "$(grep -v '"exportedAt"' "$work/odd.json")" ]'
"$cli" --data-dir "$work/rule" add "Stretch" --repeat weekly >/dev/null
"$cli" --data-dir "$work/rule" export | sed 's/"rule": "weekly"/"rule": "fortnightly"/' >"$work/rule.json"
run "$work/rule-in" import "$work/rule.json"
check "a repeat rule the program cannot read is refused" \
  holds '[ "$rc" -eq 1 ] && contains "$err" "member \"rule\""'

# --- merge by version: a task changed more often on one side wins there -------------------
rent_ref=$("$cli" --data-dir "$b" tasks | sed -nE 's/^  \[([0-9a-f]+)\] Pay rent.*/\1/p')
"$cli" --data-dir "$b" edit "$rent_ref" --title "Pay rent today" >/dev/null
"$cli" --data-dir "$b" export >"$work/b.json"
run "$a" import "$work/b.json" --merge
check "merge exits 0" [ "$rc" -eq 0 ]
check "the higher version replaced the stored task" \
  contains "$("$cli" --data-dir "$a" tasks)" "Pay rent today"
run "$b" import "$work/a.json" --merge
check "the older version is kept out" contains "$("$cli" --data-dir "$b" tasks)" "Pay rent today"

# --- a bad file changes nothing ---------------------------------------------------------
before=$(content "$a")
size=$(wc -c <"$work/b.json")
head -c $((size / 2)) "$work/b.json" >"$work/truncated.json"
echo '{"title": "a list from another app"}' >"$work/foreign.json"
sed 's/"schemaVersion": 2/"schemaVersion": 9/' "$work/b.json" >"$work/newer.json"
for file in truncated foreign newer; do
  for merge in "" --merge; do
    run "$a" import "$work/$file.json" $merge
    check "$file import $merge exits 1" [ "$rc" -eq 1 ]
    check "$file import $merge says nothing was imported" contains "$err" "nothing was imported"
    check "$file import $merge changes nothing" [ "$(content "$a")" = "$before" ]
  done
done
run "$a" import "$work/truncated.json"
check "a truncated file is called incomplete" contains "$err" "ends too early"
LANG=hr_HR.UTF-8 run "$a" import "$work/newer.json"
check "the refusal in Croatian" contains "$err" "novije inačice"
run "$a" import "$work/missing.json"
check "a missing file exits 1" [ "$rc" -eq 1 ]
run "$a" import
check "import without a file is a usage error" [ "$rc" -eq 2 ]

# --- backups and restore ----------------------------------------------------------------
run "$a" backups
check "no backups yet" contains "$out" "No backups yet"
"$cli" --data-dir "$a" backup "$work/a-then.db" >/dev/null
"$cli" --data-dir "$a" add "Written after the backup" >/dev/null
run "$a" restore "$work/a-then.db"
check "restore over records needs --force" [ "$rc" -eq 1 ]
check "the refusal names --force" contains "$err" "--force"
run "$a" restore "$work/a-then.db" --force
check "restore --force exits 0" [ "$rc" -eq 0 ]
check "the restored data is the backup's" \
  [ "$(content "$a")" = "$before" ]
run "$a" backups
check "the replaced data is listed as a backup" contains "$out" "before a restore"
copy=$(sed -nE 's/.*  (\/.*kestro-before-restore-[0-9-]+\.db)  .*/\1/p' <<<"$out")
check "the listed copy is a file" [ -f "$copy" ]
run "$a" restore "$copy" --force
check "the copy restores the replaced data" \
  contains "$("$cli" --data-dir "$a" tasks)" "Written after the backup"
"$cli" --data-dir "$work/opened" now >/dev/null
run "$work/opened" restore "$work/a-then.db"
check "restore into a folder only opened needs no --force" [ "$rc" -eq 0 ]
run "$a" restore "$work/a.json"
check "a JSON file is no backup" [ "$rc" -eq 1 ]
run "$a" restore "$old_ref"
check "restore REF still restores a deleted task" [ "$rc" -eq 0 ]
run "$a" restore "$old_ref" --force
check "--force with a task reference is a usage error" [ "$rc" -eq 2 ]

# The desktop program's data: refused while it holds the instance lock.
home_data=$XDG_DATA_HOME/app.kestro.desktop
"$cli" add "Desktop data" >/dev/null
"$cli" backup "$work/home.db" >/dev/null
# The test shell holds the lock as a running program would (an open file description of its own).
exec 9>"$XDG_RUNTIME_DIR/app.kestro.desktop.lock"
flock -n 9
run "$home_data" restore "$work/home.db" --force
check "restore is refused while the desktop program runs" [ "$rc" -eq 1 ]
check "the refusal says how to quit it" contains "$err" "kestro --quit"
exec 9>&-
run "$home_data" restore "$work/home.db" --force
check "restore goes ahead once it quit" [ "$rc" -eq 0 ]

# --- the user's copies, and the way back from a data file that cannot be opened --------------
k=$work/keep
"$cli" --data-dir "$k" add "Only here" >/dev/null
run "$k" backup "$work/keep.db"
check "a backup is the user's alone, as the data file is" [ "$(stat -c %a "$work/keep.db")" = 600 ]
run "$k" backup "$k/kestro.db" --force
check "the data file itself is no place for a backup" holds '[ "$rc" -eq 1 ] && [ "$(stat -c %a "$k/kestro.db")" = 600 ]'
mkdir "$work/a-folder"
run "$k" import "$work/a-folder"
check "a folder to import says what it is" holds '[ "$rc" -eq 1 ] && contains "$err" "Is a directory"'
cp "$work/keep.db" "$work/2030-01-01"
(cd "$work" && "$cli" --data-dir "$k" restore 2030-01-01 >/dev/null 2>"$work/stderr")
check "a file named like a reference is shown how to restore it" contains "$(cat "$work/stderr")" "./2030-01-01"
mkdir "$work/damaged"
cp "$work/keep.db" "$work/damaged/kestro.db"
# Garbage over a few pages of rows: SQLite still opens the file.
head -c 2000 /dev/zero | tr '\0' '\336' |
  dd of="$work/damaged/kestro.db" bs=1 seek=20000 conv=notrunc status=none
run "$work/damaged" backup "$work/damaged.db"
check "a damaged store gives no backup that restore would refuse" \
  holds '[ "$rc" -eq 1 ] && contains "$err" "damaged" && [ ! -e "$work/damaged.db" ]'
for damage in "head -c 3000 $work/keep.db" "echo not a database"; do
  eval "$damage" >"$k/kestro.db"
  rm -f "$k/kestro.db-wal" "$k/kestro.db-shm"
  run "$k" backups
  check "backups lists with an unreadable data file ($damage)" [ "$rc" -eq 0 ]
  run "$k" restore "$work/keep.db"
  check "restore over it asks for --force ($damage)" holds '[ "$rc" -eq 1 ] && contains "$err" "--force"'
  run "$k" restore "$work/keep.db" --force
  check "and with --force puts the backup back ($damage)" \
    holds '[ "$rc" -eq 0 ] && contains "$("$cli" --data-dir "$k" tasks)" "Only here"'
  copy=$(sed -nE 's/.* kept in (.*\.db)\.$/\1/p' <<<"$out")
  check "keeping the unreadable file as it was ($damage)" cmp -s <(eval "$damage") "$copy"
done

# --- help -------------------------------------------------------------------------------
for verb in import backups restore; do
  run "$a" help "$verb"
  check "help $verb" contains "$out" "kestro-cli $verb"
done

finish cli_data_test
