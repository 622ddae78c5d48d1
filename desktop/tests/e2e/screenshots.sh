#!/usr/bin/env bash
# Screenshots of the real program's windows for a person to look at (not a test): the main
# window and the float in both modes, dark and light, English and Croatian, at their default
# and their smallest size, taken from the screen inside the throw-away desktop, so the window
# manager's frame and the compositor's alpha are in the picture.
#   screenshots.sh OUT_DIR KESTRO_BIN KESTRO_CLI_BIN
# KESTRO_DESKTOP_NO_COMPOSITOR=1 takes them without a compositor (the float is then opaque).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--inside" ]; then
  out=$(realpath -m "$1")
  mkdir -p "$out"
  exec "$here/desktop-env.sh" bash "$here/screenshots.sh" --inside "$out" "$(realpath "$2")" \
    "$(realpath "$3")"
fi
out=$2
kestro=$3
cli=$4

# The top-level window of `pid` titled exactly `title` once the user can see it.
window_of() {
  local title=$1 pid=$2 id
  for _ in $(seq 200); do
    for id in $(xdotool search --all --onlyvisible --pid "$pid" --name "^${title//./\\.}\$" 2>/dev/null); do
      if ! xprop -id "$id" _NET_WM_WINDOW_OPACITY | grep -q '= 0$'; then
        echo "$id"
        return
      fi
    done
    sleep 0.1
  done
  echo "screenshots: no window \"$title\"" >&2
  return 1
}

# Saves the screen area of window `id` with its frame and a margin of the desktop around it.
shot() {
  local id=$1 file=$2 margin=12 x y w h info X Y WIDTH HEIGHT
  info=$(xwininfo -id "$id")
  X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  WIDTH=$(awk '/^ *Width:/ {print $2}' <<<"$info")
  HEIGHT=$(awk '/^ *Height:/ {print $2}' <<<"$info")
  local extents
  extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | grep -oE '[0-9]+(, [0-9]+){3}' || echo "0, 0, 0, 0")
  IFS=', ' read -r left right top bottom <<<"$extents"
  x=$((X - left - margin)) y=$((Y - top - margin))
  w=$((WIDTH + left + right + 2 * margin)) h=$((HEIGHT + top + bottom + 2 * margin))
  ((x < 0)) && x=0
  ((y < 0)) && y=0
  import -silent -window root -crop "${w}x${h}+${x}+${y}" +repage "$file"
  echo "$file"
}

settle() { sleep 1.5; }  # the page's transitions and the float's fit to its content

for theme in dark light; do
  for language in en hr; do
    user="$KESTRO_TEST_HOME/shots-$theme-$language"
    mkdir -p "$user/data" "$user/config" "$user/runtime"
    chmod 700 "$user/runtime"
    export XDG_DATA_HOME="$user/data" XDG_CONFIG_HOME="$user/config" XDG_RUNTIME_DIR="$user/runtime"
    "$cli" add "Write the quarterly report" --due today --important --estimate 30 >/dev/null
    "$cli" add "Call the dentist" --due tomorrow --estimate 10 >/dev/null
    db="$XDG_DATA_HOME/app.kestro.desktop/kestro.db"
    for setting in "theme=$theme" "language=$language" onboarded=true float.enabled=true \
      float.introDismissed=true; do
      sqlite3 "$db" "INSERT OR REPLACE INTO local_setting (key, value) VALUES ('${setting%%=*}', '${setting#*=}')"
    done

    "$kestro" >>"$user/kestro.log" 2>&1 &
    pid=$!
    main=$(window_of "KESTRO." "$pid")
    float=$(window_of "KESTRO. FLOAT" "$pid")
    name="$theme-$language"
    settle
    shot "$main" "$out/main-$name-default.png"
    shot "$float" "$out/float-micro-$name-default.png"

    xdotool windowsize --sync "$main" 760 560 || true
    xdotool windowsize --sync "$float" 200 120 || true
    settle
    shot "$main" "$out/main-$name-smallest.png"
    shot "$float" "$out/float-micro-$name-smallest.png"

    "$cli" call float_set_mode '{"mode":"daily"}' --window float >/dev/null
    settle
    shot "$float" "$out/float-daily-$name-default.png"
    sleep 2  # the float takes a size as the user's only 3 s after a change of layout
    xdotool windowsize --sync "$float" 300 560 || true
    settle
    shot "$float" "$out/float-daily-$name-smallest.png"

    "$kestro" --quit
    wait "$pid" || true
  done
done
