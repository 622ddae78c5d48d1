#!/usr/bin/env bash
# The page's end-to-end tests in the real program, inside the throw-away test desktop.
#   ui/scripts/e2e.sh [BUILD_DIR]      (default build/release; needs kestro and kestro-cli built)
# Screenshots go to BUILD_DIR/e2e-shots; the run prints the page-speed figures as "figure:" lines.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
[[ $build = /* ]] || build="$PWD/$build"
env_script="$root/desktop/tests/e2e/desktop-env.sh"
if [ ! -x "$build/desktop/program/kestro" ] || [ ! -f "$env_script" ]; then
  echo "e2e: no desktop program in $build (or no test desktop); skipped" >&2
  exit 0
fi
export KESTRO_E2E_PROGRAM="$build/desktop/program/kestro"
export KESTRO_E2E_CLI="$build/cli/kestro-cli"
export KESTRO_E2E_SHOTS="$build/e2e-shots"
exec bash "$env_script" env KESTRO_E2E_PROGRAM="$KESTRO_E2E_PROGRAM" KESTRO_E2E_CLI="$KESTRO_E2E_CLI" \
  KESTRO_E2E_SHOTS="$KESTRO_E2E_SHOTS" node --test --test-concurrency=1 "$root/ui/e2e/screens.test.mjs"
