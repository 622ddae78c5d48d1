#!/usr/bin/env bash
# Builds the program and runs the terminal front end: `kestro-cli now` by default, or
# `kestro-cli ARGS...` when arguments are given (e.g. `bash scripts/run.sh add "Tea" --due today`).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_deps
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build build/release -j "$(nproc)" --target kestro-cli >&2
if [ $# -eq 0 ]; then set -- now; fi
exec build/release/cli/kestro-cli "$@"
