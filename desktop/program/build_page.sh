#!/usr/bin/env bash
# Builds the page and writes it as GLib resources in C. Called by CMake:
#   build_page.sh UI_DIR OUTPUT.c
# `npm ci` when the lock file is newer than the installed modules, then `npm run build`, which
# writes UI_DIR/dist.
set -euo pipefail
ui=$1
output=$2
work=$(dirname "$output")

if ! command -v npm >/dev/null; then
  echo "error: building the page needs node and npm (scripts/deps.sh installs them)" >&2
  exit 1
fi
if [ ! -f "$ui/node_modules/.package-lock.json" ] ||
  [ "$ui/package-lock.json" -nt "$ui/node_modules/.package-lock.json" ]; then
  (cd "$ui" && npm ci --no-audit --no-fund >&2) || {
    echo "error: npm ci failed in $ui" >&2
    exit 1
  }
fi
(cd "$ui" && npm run build >&2) || {
  echo "error: the page in $ui failed to build (npm run build)" >&2
  exit 1
}
page="$ui/dist"
if [ ! -f "$page/index.html" ]; then
  echo "error: the page build left no index.html in $page" >&2
  exit 1
fi

manifest="$work/page.gresource.xml"
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<gresources><gresource prefix="/app/kestro/page">'
  (cd "$page" && find . -type f ! -name '*.map' | sort) | while IFS= read -r file; do
    file=${file#./}
    file=${file//&/&amp;}
    file=${file//</&lt;}
    echo "<file>$file</file>"
  done
  echo '</gresource></gresources>'
} >"$manifest"
glib-compile-resources --sourcedir="$page" --generate-source --target="$output" "$manifest"
