#!/usr/bin/env bash
# Runs the desktop end-to-end tests against built binaries inside a throw-away desktop.
#   run.sh KESTRO_BIN KESTRO_CLI_BIN [TEST_FILE...]
# Installs selenium-webdriver from the committed lock file when needed. The whole run is
# bounded; desktop-env.sh ends every process it started.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
kestro=$(realpath "$1")
cli=$(realpath "$2")
shift 2

if [ ! -f "$here/node_modules/.package-lock.json" ] ||
  [ "$here/package-lock.json" -nt "$here/node_modules/.package-lock.json" ]; then
  (cd "$here" && npm ci --no-audit --no-fund >&2)
fi
if [ $# -eq 0 ]; then set -- tests/; fi
cd "$here"
exec timeout --kill-after=10 1500 "$here/desktop-env.sh" env KESTRO_BIN="$kestro" \
  KESTRO_CLI_BIN="$cli" node --test --test-concurrency=1 --test-timeout=240000 "$@"
