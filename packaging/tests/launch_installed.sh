#!/usr/bin/env bash
# Inside the throw-away desktop (desktop-env.sh): starts the installed program the way a menu
# does, from its desktop entry, and checks what the desktop then sees: the main window, from
# /usr/bin/kestro, with the class the launcher names (so a dock groups it) and an icon, which
# the float carries too; the autostart entry that Settings writes starts the installed program.
# Ends it with --quit.
set -euo pipefail
app_id=app.kestro.desktop
entry=/usr/share/applications/$app_id.desktop
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# The id ends in ".desktop" itself, so gtk-launch needs the file's whole name.
gtk-launch "$app_id.desktop" || fail "gtk-launch $app_id.desktop"
window=""
for _ in $(seq 600); do
  window=$(xdotool search --onlyvisible --name '^KESTRO\.$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "FAIL: no main window within a minute of launching $entry" >&2
  exit 1
fi

pid=$(xdotool getwindowpid "$window" 2>/dev/null || true)
[ -n "$pid" ] && [ "$(readlink "/proc/$pid/exe")" = /usr/bin/kestro ] ||
  fail "the window does not belong to /usr/bin/kestro (pid '${pid}')"

wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[[ $(xprop -id "$window" WM_CLASS) == *"\"$wm_class\""* ]] ||
  fail "WM_CLASS $(xprop -id "$window" WM_CLASS) lacks the launcher's StartupWMClass $wm_class"
# The icon may reach the server just after the window shows on a loaded machine.
main_icon=""
for _ in $(seq 100); do
  xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -q "Icon (16 x 16)" && main_icon=yes && break
  sleep 0.1
done
[ -n "$main_icon" ] || fail "the main window has no 16 px icon"
kestro --toggle-float || fail "kestro --toggle-float"
# The float is prepared before it is shown: wait for the shown window with its icon.
float_icon=""
for _ in $(seq 300); do
  for float in $(xdotool search --onlyvisible --name '^KESTRO\. FLOAT$' 2>/dev/null || true); do
    xprop -id "$float" _NET_WM_ICON 2>/dev/null | grep -q "Icon (16 x 16)" && float_icon=yes
  done
  [ -n "$float_icon" ] && break
  sleep 0.1
done
[ -n "$float_icon" ] || fail "no float with a 16 px icon after kestro --toggle-float"

kestro-cli call update_app_settings '{"patch":{"autostart":true}}' >/dev/null ||
  fail "switching autostart on"
autostart="$XDG_CONFIG_HOME/autostart/$app_id.desktop"
grep -qx 'Exec="/usr/bin/kestro" --autostart' "$autostart" ||
  fail "the autostart entry does not start /usr/bin/kestro: $(grep Exec "$autostart" || true)"
desktop-file-validate "$autostart" || fail "the autostart entry is not valid"

kestro --quit || fail "kestro --quit"
for _ in $(seq 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  fail "kestro still runs after --quit"
  kill "$pid"
fi
exit "$failed"
