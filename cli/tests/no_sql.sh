#!/usr/bin/env bash
# Fails when the terminal front end talks to the database itself: every read and write goes
# through the store or the command layer, so that the rules they keep (locks, soft deletes,
# plan upkeep) hold for the terminal too. Looks for SQLite's API, our SQL layer, and SQL
# keywords inside string literals of the C++ sources (tests excluded: they may stand in for
# another client).
# Usage: no_sql.sh CLI_DIR
set -euo pipefail
cd "$1"

files=$(find . \( -name tests -prune \) -o \( -name '*.h' -o -name '*.cc' \) -print | sort)
found=0

report() {
  echo "$1"
  found=1
}

for file in $files; do
  if hits=$(grep -nE '#include[[:space:]]*[<"](sqlite3\.h|core/store/sqlite\.h)[>"]|\bsqlite3_[a-z0-9_]+|\bsql::' "$file"); then
    report "$file: database access: $hits"
  fi
  # The string literals of the file, raw ones included, with comments and character literals
  # skipped, one per line with its line number.
  literals=$(perl -0777 -ne '
    while (/\G(?:R"([^(\s]*)\((.*?)\)\1"|"((?:[^"\\\n]|\\.)*)"|\x27(?:[^\x27\\\n]|\\.)*\x27|\/\/[^\n]*|\/\*.*?\*\/|.)/gs) {
      my $text = defined $2 ? $2 : $3;
      next unless defined $text;
      my $line = 1 + (substr($_, 0, pos) =~ tr/\n//) - ($text =~ tr/\n//);
      $text =~ s/\n/ /g;
      print "$line: $text\n";
    }' "$file")
  keywords='\b(SELECT|INSERT|UPDATE|DELETE|REPLACE|UPSERT|CREATE|DROP|ALTER|PRAGMA|FROM|WHERE|JOIN|VALUES|BEGIN|COMMIT|ROLLBACK|SAVEPOINT|ATTACH|VACUUM)\b'
  if hits=$(grep -E "$keywords" <<<"$literals"); then
    report "$file: SQL in a string: $hits"
  fi
done

if [ "$found" -ne 0 ]; then
  echo "cli/ must reach the data through the store or the command layer"
  exit 1
fi
echo "cli/: no SQL in $(wc -w <<<"$files") source files"
