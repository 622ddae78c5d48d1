#!/usr/bin/env bash
# Builds the benchmarks in an optimised build (build/bench) and runs them. Prints figures,
# never a verdict: per case the median of get_today (today_ms), the median of the bare reads
# it cannot avoid (floor_ms) and their ratio. Extra arguments go to the benchmark binary,
# e.g. --benchmark_filter=b_five_years.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/deps.sh
install_deps

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRO_BENCH=ON >/dev/null
cmake --build build/bench --target kestro_bench -j "$(nproc)"
build/bench/bench/kestro_bench --benchmark_counters_tabular=true "$@"
