#!/usr/bin/env bash
# Builds the command-layer fuzz target with clang (libFuzzer + address and undefined-behaviour
# sanitizers) and runs it for a bounded time on fresh stores in a temporary folder.
# Exits non-zero when the fuzzer finds a crash, a sanitizer report or a broken reply.
# Usage: bash scripts/fuzz.sh [SECONDS]   (default 30; the test command uses the default)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

cxx=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$cxx" ]; then
  echo "fuzz: clang++ is missing (scripts/deps.sh installs clang-14)" >&2
  exit 1
fi

# The libraries come from the project's own build definitions, compiled by clang with
# coverage hooks; only the final link adds libFuzzer's main.
build=build/fuzz
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRO_BENCH=OFF \
  -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS="-O0 -gline-tables-only -fsanitize=fuzzer-no-link $sanitize" >/dev/null
cmake --build "$build" -j "$(nproc)" --target kestro_desktop kestro_core
"$cxx" -std=c++20 -O1 -g -I. $sanitize -fsanitize=fuzzer -Wall -Wextra -Werror \
  fuzz/dispatch_fuzz.cc "$build/desktop/libkestro_desktop.a" "$build/core/libkestro_core.a" \
  $(pkg-config --cflags --libs sqlite3) -pthread -o "$build/dispatch_fuzz"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/data"
# New inputs go to the scratch corpus; the seeds in fuzz/corpus stay as they are.
KESTRO_FUZZ_DIR="$work/data" \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "$build/dispatch_fuzz" "$work/corpus" fuzz/corpus -dict=fuzz/dispatch.dict \
  -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=4096 \
  -artifact_prefix="$work/" -print_final_stats=1 2>"$work/log" || {
  status=$?
  tail -n 60 "$work/log" >&2
  for artifact in "$work"/crash-* "$work"/timeout-* "$work"/leak-* "$work"/oom-*; do
    [ -e "$artifact" ] || continue
    mkdir -p "$build/artifacts"
    cp "$artifact" "$build/artifacts/"
    echo "fuzz: reproducer kept in $build/artifacts/$(basename "$artifact")" >&2
  done
  echo "fuzz: the command-layer fuzz target failed (exit $status)" >&2
  echo "fuzz: 0 passed, 1 failed"
  exit 1
}
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|^#[0-9]+ *DONE' "$work/log" || true
echo "fuzz: no crash in ${seconds}s"
echo "fuzz: 1 passed, 0 failed"
