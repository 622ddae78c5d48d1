#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer + address and undefined-behaviour sanitizers)
# and runs each for a bounded time in a temporary folder:
#   dispatch  calls into the command dispatcher, a fresh in-memory store per input
#   cli       kestro-cli's argument vectors in, rendered terminal text out
#   store     a data file made from the input, opened and used as a store
#   instance  the bytes a peer sends over the single-instance socket, answered as the program does
# Exits non-zero when a target finds a crash, a sanitizer report or a broken promise.
# Usage: bash scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
#   (default 10 seconds each, all four targets; the test command uses the defaults)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(dispatch cli store instance)

cxx=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$cxx" ]; then
  echo "fuzz: clang++ is missing (scripts/deps.sh installs clang-14)" >&2
  exit 1
fi

# The libraries come from the project's own build definitions, compiled by clang with
# coverage hooks; only the final link adds libFuzzer's main.
# Absolute paths throughout: a target may change its working folder.
build=$PWD/build/fuzz
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRO_BENCH=OFF \
  -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only -fsanitize=fuzzer-no-link $sanitize" >/dev/null
cmake --build "$build" -j "$(nproc)" --target kestro_cli kestro_desktop kestro_core kestro_instance
for target in "${targets[@]}"; do
  "$cxx" -std=c++20 -O1 -g -I. $sanitize -fsanitize=fuzzer -Wall -Wextra -Werror \
    "fuzz/${target}_fuzz.cc" fuzz/fuzz_support.cc "$build/cli/libkestro_cli.a" \
    "$build/desktop/libkestro_desktop.a" "$build/desktop/instance/libkestro_instance.a" \
    "$build/core/libkestro_core.a" \
    $(pkg-config --cflags --libs sqlite3) -pthread -o "$build/${target}_fuzz"
done

# Stores live on a memory file system where there is one: a sync there costs nothing.
scratch=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
work=$(mktemp -d -p "$scratch")
trap 'rm -rf "$work"' EXIT
# A small quarantine that recycles memory instead of touching fresh pages for every store,
# and no fill of new blocks: together they double the inputs per second.
asan_speed=quarantine_size_mb=16:max_malloc_fill_size=0
passed=0
failed=0
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus" "$work/$target/data"
  dict=()
  [ -f "fuzz/$target.dict" ] && dict=(-dict="$PWD/fuzz/$target.dict")
  # New inputs go to the scratch corpus; the seeds in fuzz/corpus stay as they are.
  if KESTRO_FUZZ_DIR="$work/$target/data" \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:$asan_speed UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/${target}_fuzz" "$work/$target/corpus" "$PWD/fuzz/corpus/$target" "${dict[@]}" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=4096 \
    -artifact_prefix="$work/$target/" -print_final_stats=1 2>"$work/$target/log"; then
    executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target/log")
    echo "fuzz: $target: no finding in ${seconds}s, ${executed:-?} inputs ($((${executed:-0} / seconds))/s)"
    passed=$((passed + 1))
  else
    status=$?
    tail -n 60 "$work/$target/log" >&2
    for artifact in "$work/$target"/crash-* "$work/$target"/timeout-* "$work/$target"/leak-* \
      "$work/$target"/oom-*; do
      [ -e "$artifact" ] || continue
      mkdir -p "$build/artifacts"
      cp "$artifact" "$build/artifacts/$target-$(basename "$artifact")"
      echo "fuzz: reproducer kept in $build/artifacts/$target-$(basename "$artifact")" >&2
    done
    echo "fuzz: the $target fuzz target failed (exit $status)" >&2
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
