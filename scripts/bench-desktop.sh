#!/usr/bin/env bash
# Start-up, memory and idle figures of the desktop program `kestro`, all taken in one run inside
# the throw-away test desktop (desktop/tests/e2e/desktop-env.sh: Xvfb, openbox, xcompmgr,
# dunst, a tray watcher) over several cold starts (fresh data folders):
#   (a) exec to the main window's first frame on screen, beside a bare WebKitGTK window
#       (bench/desktop_probe.cc) measured the same way, and their ratio (goal <= 1.10x);
#   (b) a second launch to the main window in front;
#   (c) PSS of kestro and all its WebKit processes with both windows open (goal <= 170 MB);
#   (d) CPU over a minute idle with both windows open, every thread counted exactly, after the
#       first minute's work (goal < 0.1 %).
# Figures only, never a verdict. Builds kestro and the probe in build/release, the optimised
# build that scripts/run.sh and scripts/test.sh use too.
# Each start is a returning user's (a store through onboarding, the Today screen first);
# KESTRO_BENCH_FIRST_START=1 times the very first one (a new store, onboarding) instead.
# Usage: bash scripts/bench-desktop.sh [RUNS]   (default 5; KESTRO_BENCH_IDLE_SECONDS=60)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
idle=${KESTRO_BENCH_IDLE_SECONDS:-60}

source scripts/deps.sh
install_deps

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRO_BENCH=ON >/dev/null
cmake --build build/release --target kestro kestro-cli desktop_probe -j "$(nproc)"
bin=$PWD/build/release
bash desktop/tests/e2e/desktop-env.sh /usr/bin/python3 "$PWD/bench/desktop_startup.py" \
  "$bin/desktop/program/kestro" "$bin/cli/kestro-cli" "$bin/bench/desktop_probe" "$runs" "$idle" \
  "${KESTRO_BENCH_FIRST_START:-0}"
