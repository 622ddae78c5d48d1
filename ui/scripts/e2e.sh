#!/usr/bin/env bash
# The page's end-to-end tests in the real program, through the desktop tests' harness and
# throw-away desktop (desktop/tests/e2e/run.sh).
#   ui/scripts/e2e.sh [BUILD_DIR] [TEST_FILE...]   (default build/release and every ui/e2e test;
#                                                   needs kestro and kestro-cli built)
# Screenshots go to BUILD_DIR/e2e-shots; the run prints the page-speed figures as "figure:" lines.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
[[ $build = /* ]] || build="$PWD/$build"
shift || true
if [ ! -x "$build/desktop/program/kestro" ] || [ ! -f "$root/desktop/tests/e2e/run.sh" ]; then
  echo "e2e: no desktop program in $build (or no test desktop); skipped" >&2
  exit 0
fi
tests=()
for test in "$@"; do tests+=("$(realpath "$test")"); done
if [ ${#tests[@]} -eq 0 ]; then tests=("$root"/ui/e2e/*.test.mjs); fi
exec bash "$root/desktop/tests/e2e/run.sh" "$build/desktop/program/kestro" "$build/cli/kestro-cli" "${tests[@]}"
