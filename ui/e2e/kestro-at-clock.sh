#!/usr/bin/env bash
# Starts the program with its clock set from outside: WebKitWebDriver runs this in place of the
# program, passing on its own arguments.
set -euo pipefail
if [ -n "${KESTRO_E2E_CLOCK:-}" ]; then
  exec faketime -f "@${KESTRO_E2E_CLOCK}" "$KESTRO_E2E_BIN" "$@"
fi
exec "$KESTRO_E2E_BIN" "$@"
