#!/usr/bin/env bash
# Fails when folders of desktop/ include each other, directly or around a longer loop: each
# folder may only depend on folders below it. The GTK backend (gtk/) sits above the seam it
# implements, and only the program that wires it in (program/) may include it.
# Usage: one_way_includes.sh DESKTOP_DIR
set -euo pipefail
cd "$1"

folder_of() {
  echo "${1%%/*}"
}

edges=$(
  find . \( -name tests -prune \) -o \( -name '*.h' -o -name '*.cc' \) -print | sort |
    while read -r file; do
      file=${file#./}
      from=$(folder_of "$file")
      { grep -o '^#include "desktop/[^"]*"' "$file" || true; } |
        while read -r line; do
          included=${line#\#include \"desktop/}
          to=$(folder_of "${included%\"}")
          if [ "$from" != "$to" ]; then echo "$from $to $file -> ${included%\"}"; fi
        done
    done
)

wired_gtk=$(awk '$2 == "gtk" && $1 != "program"' <<<"$edges")
if [ -n "$wired_gtk" ]; then
  echo "only program/ may include the GTK backend:"
  echo "$wired_gtk"
  exit 1
fi

if ! loop=$(cut -d' ' -f1,2 <<<"$edges" | sort -u | tsort 2>&1 >/dev/null); then
  echo "desktop/ folders include each other:"
  echo "$loop"
  echo "includes between folders:"
  echo "$edges" | sort
  exit 1
fi
echo "desktop/ folders depend one way: $(cut -d' ' -f1,2 <<<"$edges" | sort -u | wc -l) folder dependencies"
