#!/usr/bin/env bash
# Runs a command inside a throw-away desktop: a private D-Bus session (dbus-run-session), a
# virtual X server (xvfb-run), a window manager (openbox), a compositor (xcompmgr), a
# notification server (dunst) and a StatusNotifier watcher (fake_watcher.py), with HOME and
# the XDG folders in a temporary directory. Every process it starts ends with the command.
#   desktop-env.sh COMMAND [ARGS...]
# Inside, KESTRO_TEST_HOME names the temporary home. KESTRO_DESKTOP_NO_COMPOSITOR=1 leaves out
# the compositor (a screen where windows cannot be translucent).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--inside" ]; then
  home=$(mktemp -d /tmp/kestro-desktop.XXXXXX)
  # A portal activated on the test bus mounts its document store in the runtime folder and
  # unmounts it only as it winds down after the bus: detach it first, or rm fails on it.
  remove_home() {
    if mountpoint -q "$home/runtime/doc" 2>/dev/null; then
      fusermount -uz "$home/runtime/doc" 2>/dev/null || umount -l "$home/runtime/doc" 2>/dev/null || true
    fi
    rm -rf "$home"
  }
  trap remove_home EXIT
  mkdir -p "$home/runtime" "$home/config" "$home/data" "$home/cache"
  chmod 700 "$home/runtime"
  status=0
  env -i PATH="$PATH" LANG=C.UTF-8 HOME="$home" KESTRO_TEST_HOME="$home" \
    XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" NO_AT_BRIDGE=1 GTK_A11Y=none GDK_BACKEND=x11 \
    ${KESTRO_E2E_VERBOSE:+KESTRO_E2E_VERBOSE=1} \
    ${KESTRO_DESKTOP_NO_COMPOSITOR:+KESTRO_DESKTOP_NO_COMPOSITOR=1} \
    dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    bash "$here/desktop-env.sh" --inside "$@" || status=$?
  exit $status
fi
shift

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

log="$KESTRO_TEST_HOME/desktop-env.log"
openbox --sm-disable >>"$log" 2>&1 &
pids+=($!)
if [ -z "${KESTRO_DESKTOP_NO_COMPOSITOR:-}" ]; then
  xcompmgr >>"$log" 2>&1 &
  pids+=($!)
fi
dunst -config "$here/dunstrc" >>"$log" 2>&1 &
pids+=($!)
/usr/bin/python3 "$here/fake_watcher.py" >>"$log" 2>&1 &
pids+=($!)

# The services are ready when they own their names (and openbox has claimed the screen).
for _ in $(seq 100); do
  names=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.ListNames 2>/dev/null || true)
  if [[ $names == *org.freedesktop.Notifications* && $names == *org.kde.StatusNotifierWatcher* ]] &&
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    break
  fi
  sleep 0.1
done

status=0
"$@" || status=$?
exit $status
