#!/usr/bin/env bash
# Fails when modules of core/ include each other, directly or around a longer loop. A module is
# a header and its source file with the same stem in one folder ("engine/plan" is plan.h and
# plan.cc); tests do not count.
# Usage: one_way_includes.sh CORE_DIR
set -euo pipefail
cd "$1"

edges=$(
  find . \( -name tests -prune \) -o \( -name '*.h' -o -name '*.cc' \) -print | sort |
    while read -r file; do
      file=${file#./}
      from=${file%.*}
      { grep -o '^#include "core/[^"]*"' "$file" || true; } |
        while read -r line; do
          included=${line#\#include \"core/}
          included=${included%\"}
          to=${included%.*}
          if [ "$from" != "$to" ]; then echo "$from $to $file -> $included"; fi
        done
    done
)

if ! loop=$(cut -d' ' -f1,2 <<<"$edges" | sort -u | tsort 2>&1 >/dev/null); then
  echo "core/ modules include each other:"
  echo "$loop"
  echo "includes between modules:"
  echo "$edges" | sort
  exit 1
fi
echo "core/ modules depend one way: $(cut -d' ' -f1,2 <<<"$edges" | sort -u | wc -l) module dependencies"
