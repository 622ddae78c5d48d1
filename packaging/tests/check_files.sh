#!/usr/bin/env bash
# The packaging files as a software centre and a menu read them: the launcher and the AppStream
# metadata pass their validators, and every place that states the version states the same one.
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
