#!/usr/bin/env bash
# Builds the Debian package (CPack's DEB generator) and prints the path of the .deb.
#   bash scripts/package.sh                   a Release build with Debian's hardening flags,
#                                             in build/package
#   bash scripts/package.sh --build-dir DIR   packages a tree already configured there (the
#                                             test script packages build/release this way)
# Binaries are stripped on the way into the package; the build tree keeps its own.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: bash scripts/package.sh [--build-dir DIR]"; }
build_dir=""
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir)
      [ $# -ge 2 ] || { usage >&2; exit 2; }
      build_dir=$2
      shift 2
      ;;
    --build-dir=*)
      build_dir=${1#*=}
      shift
      ;;
    -h | --help)
      usage
      exit 0
      ;;
    *)
      usage >&2
      exit 2
      ;;
  esac
done

source scripts/deps.sh
install_deps >&2

if [ -z "$build_dir" ]; then
  build_dir=build/package
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRO_BENCH=OFF >&2
fi
if [ ! -f "$build_dir/CPackConfig.cmake" ]; then
  echo "error: $build_dir is not a configured build with the desktop program" >&2
  exit 1
fi

# Only what the package holds: the programs (the icons come with kestro).
cmake --build "$build_dir" -j "$(nproc)" --target kestro kestro-cli >&2
out="$build_dir/package"
rm -rf "$out"
cpack --config "$build_dir/CPackConfig.cmake" -B "$out" >&2
debs=("$out"/kestro_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "error: cpack left no single kestro_*.deb in $out" >&2
  exit 1
fi
realpath "${debs[0]}"
