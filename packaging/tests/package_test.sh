#!/usr/bin/env bash
# The Debian package from outside, as a user's machine meets it:
# - lintian reports no error; the control fields; every file a desktop, a shell or `man` looks
#   for is there; the launcher and metadata inside it pass their validators; icons have the
#   size their folder names;
# - as root, where no kestro package is installed yet: `apt-get install` of the .deb, both
#   programs from PATH, the installed program started from its launcher in a throw-away
#   desktop (its window, class and icon; the autostart entry that Settings writes), then
#   `apt-get remove` and `purge`, leaving a user's data folder as it was. The package is
#   removed again whatever happens, so the machine ends as it began.
#   package_test.sh DEB
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
deb=$(realpath "$1")
app_id=app.kestro.desktop
version=$(dpkg-deb -f "$deb" Version)

passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAIL: $what" >&2
    failed=$((failed + 1))
  fi
}
finish() {
  echo "package: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# Other work on the machine may hold dpkg's lock for a while: wait for it.
apt() { env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"; }

work=$(mktemp -d /tmp/kestro-package-test.XXXXXX)
installed_here=0
cleanup() {
  if [ "$installed_here" -eq 1 ] && dpkg-query -W -f='${Status}' kestro 2>/dev/null | grep -q installed; then
    apt purge kestro >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# ---- The file itself ----------------------------------------------------------------------
check "lintian reports no error" lintian --fail-on error --tag-display-limit 0 "$deb"

field() { dpkg-deb -f "$deb" "$1"; }
check "Section is utils" test "$(field Section)" = utils
check "Priority is optional" test "$(field Priority)" = optional
check "a Maintainer" test -n "$(field Maintainer)"
check "the version is the program's ($version)" \
  grep -q "kVersion = \"$version\"" "$source_dir/desktop/state/identity.h"
check "Depends found from the shared libraries" grep -q "libwebkit2gtk-4.1-0" <<<"$(field Depends)"

root="$work/root"
dpkg-deb -x "$deb" "$root"
share="$root/usr/share"
for path in usr/bin/kestro usr/bin/kestro-cli \
  "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml" \
  "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
  usr/share/man/man1/kestro.1.gz usr/share/man/man1/kestro-cli.1.gz \
  usr/share/bash-completion/completions/kestro-cli usr/share/zsh/vendor-completions/_kestro-cli \
  usr/share/fish/vendor_completions.d/kestro-cli.fish \
  usr/share/doc/kestro/copyright usr/share/doc/kestro/changelog.gz; do
  check "the package holds /$path" test -s "$root/$path"
done
for size in 16 22 24 32 48 64 128 256 512; do
  png="$share/icons/hicolor/${size}x$size/apps/$app_id.png"
  check "a ${size} px icon of that size" grep -q "PNG image data, $size x $size," <<<"$(file "$png")"
done
check "the launcher is valid" desktop-file-validate "$share/applications/$app_id.desktop"
check "the metadata is valid" appstreamcli validate --no-net --no-color \
  "$share/metainfo/$app_id.metainfo.xml"
check "the binaries are stripped" \
  bash -c "! file '$root/usr/bin/kestro' '$root/usr/bin/kestro-cli' | grep -q 'not stripped'"

# ---- Installed on this machine -----------------------------------------------------------
if [ "$(id -u)" -ne 0 ]; then
  echo "package: not root, so the install test does not run"
  finish
  exit
fi
if dpkg-query -W -f='${Status}' kestro 2>/dev/null | grep -q "install ok installed"; then
  echo "package: a kestro package is installed on this machine already; the install test leaves it alone"
  finish
  exit
fi

# A user's data made before the package comes and goes.
user_data="$work/user-data"
mkdir -p "$user_data"
fingerprint() { (cd "$user_data" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }

installed_here=1
failed_before=$failed
check "apt-get installs the package with its dependencies" apt install "$deb" >/dev/null
if [ "$failed" -ne "$failed_before" ]; then
  finish
  exit
fi
check "kestro on PATH is the installed one" test "$(command -v kestro)" = /usr/bin/kestro
check "kestro --version names $version" grep -qF "$version" <<<"$(env -u DISPLAY kestro --version 2>&1)"
check "kestro-cli --version names $version" grep -qF "$version" <<<"$(kestro-cli --version 2>&1)"
check "kestro-cli works on a user's data folder" \
  env XDG_DATA_HOME="$user_data" kestro-cli add "Still here after removal" --important
before=$(fingerprint)

check "the launcher starts the installed program in a desktop" \
  bash "$source_dir/desktop/tests/e2e/desktop-env.sh" bash "$here/launch_installed.sh"

check "apt-get removes the package" apt remove kestro >/dev/null
check "kestro is gone" test ! -e /usr/bin/kestro
check "kestro-cli is gone" test ! -e /usr/bin/kestro-cli
check "the launcher is gone" test ! -e "/usr/share/applications/$app_id.desktop"
check "removing leaves the user's data as it was" test "$(fingerprint)" = "$before"
# Without configuration files a removed package is gone from dpkg's records: purge it from
# a fresh install.
check "apt-get installs the package again" apt install "$deb" >/dev/null
check "apt-get purges the package" apt purge kestro >/dev/null
check "purging leaves no program behind" test ! -e /usr/bin/kestro
check "purging leaves the user's data as it was" test "$(fingerprint)" = "$before"
check "the user's task is still in the data" \
  grep -q "Still here after removal" <<<"$(sqlite3 "$user_data/$app_id/kestro.db" 'SELECT title FROM task')"
installed_here=0

finish
