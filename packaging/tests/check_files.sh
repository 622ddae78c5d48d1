#!/usr/bin/env bash
# The packaging files as a software centre and a menu read them: the launcher and the AppStream
# metadata pass their validators, the metadata's screenshots are there, and every place that
# states the version states the same one.
#   check_files.sh SOURCE_DIR PROJECT_VERSION
set -euo pipefail
source_dir=$1
version=$2
packaging="$source_dir/packaging"
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

desktop-file-validate "$packaging/app.kestro.desktop.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$packaging/app.kestro.desktop.metainfo.xml" ||
  fail "appstreamcli validate"

# Every screenshot the metadata names is a file beside it, of the size it states.
while read -r width height name; do
  shot="$packaging/screenshots/$name"
  [ -f "$shot" ] || fail "screenshot $name is not in packaging/screenshots"
  [ -f "$shot" ] && ! grep -q "PNG image data, $width x $height," <<<"$(file "$shot")" &&
    fail "screenshot $name is not ${width}x$height"
done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/\([^/<]*\)</image>.*|\1 \2 \3|p' \
  "$packaging/app.kestro.desktop.metainfo.xml")

# The newest release comes first in both the metadata and the changelog.
program_version=$(sed -n 's/.*kVersion = "\([^"]*\)".*/\1/p' "$source_dir/desktop/state/identity.h")
metainfo_version=$(grep -o '<release version="[^"]*"' "$packaging/app.kestro.desktop.metainfo.xml" |
  head -n 1 | cut -d'"' -f2)
changelog_version=$(head -n 1 "$packaging/debian/changelog" | sed -n 's/^kestro (\([^)]*\)).*/\1/p')
for pair in "program:$program_version" "metainfo release:$metainfo_version" \
  "debian/changelog:$changelog_version"; do
  [ "${pair#*:}" = "$version" ] || fail "${pair%%:*} says version '${pair#*:}', CMake says '$version'"
done

if [ "$failed" -ne 0 ]; then exit 1; fi
echo "packaging files: valid, version $version throughout"
