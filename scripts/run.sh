#!/usr/bin/env bash
# Builds and runs the program. With an X server that answers (X11, or Xwayland in a Wayland
# session) and no arguments it starts the desktop program `kestro`; otherwise it runs the
# terminal front end, `kestro-cli now`. Arguments always go to kestro-cli
# (e.g. `bash scripts/run.sh add "Tea" --due today`).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_deps
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
# $DISPLAY alone can name a server that is gone (a stale ssh forward, a closed session).
x_server_answers() {
  [ -n "${DISPLAY:-}" ] && timeout 5 xdpyinfo >/dev/null 2>&1
}
if [ $# -eq 0 ] && x_server_answers; then
  cmake --build build/release -j "$(nproc)" --target kestro >&2
  exec build/release/desktop/program/kestro
fi
cmake --build build/release -j "$(nproc)" --target kestro-cli >&2
if [ $# -eq 0 ]; then set -- now; fi
exec build/release/cli/kestro-cli "$@"
