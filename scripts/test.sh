#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite: the address +
# undefined-behaviour sanitizer build, the optimised build, its Debian package, and last the
# page's end-to-end tests.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/deps.sh
install_deps

jobs=$(nproc)
run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

if [ -f ui/package.json ]; then
  (cd ui && npm ci --no-audit --no-fund && npm test)
elif [ -d ui/i18n ]; then
  node --test ui/i18n/
fi

run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKESTRO_SANITIZE=ON -DKESTRO_BENCH=OFF -DKESTRO_WERROR=ON
# A short run of each fuzz target; before the last suite so that the run ends with
# ctest's summary.
bash scripts/fuzz.sh
run_suite build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRO_WERROR=ON
# The Debian package, made from the release build rather than a third build: lintian, its
# files, and as root installing, launching and removing it (the package is removed again
# whatever happens).
if [ -f build/release/CPackConfig.cmake ]; then
  deb=$(bash scripts/package.sh --build-dir build/release)
  bash packaging/tests/package_test.sh "$deb"
fi
# The page's end-to-end tests in the real program, inside a throw-away desktop (skipped while
# the release build has no desktop program).
bash ui/scripts/e2e.sh build/release
