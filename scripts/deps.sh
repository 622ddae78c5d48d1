# Debian packages the build and the tests need; sourced by the other scripts.
KESTRO_DEBIAN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsqlite3-dev sqlite3 nlohmann-json3-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  tzdata nodejs
  clang-14 libclang-rt-14-dev
  hyperfine
  # The desktop program, and the desktop test environment it runs in.
  libwebkit2gtk-4.1-dev libgtk-3-dev libayatana-appindicator3-dev libkeybinder-3.0-dev
  libnotify-dev libglib2.0-dev-bin
  xvfb xauth dbus dbus-x11 openbox xcompmgr dunst xdotool faketime webkit2gtk-driver
  x11-utils imagemagick python3-dbus python3-gi
  # The page's tests paste from the X clipboard, as a user copies text from another program.
  xclip
  # Wayland sessions for the desktop tests: headless compositors with Xwayland.
  weston xwayland mutter
  # Packaging: icons rendered from their drawing, the Debian package and its checks, and the
  # launcher started the way a menu does, its startup notification watched.
  librsvg2-bin dpkg-dev file lintian desktop-file-utils appstream libgtk-3-bin python3-xlib
)

install_deps() {
  local missing=()
  for package in "${KESTRO_DEBIAN_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  # Node may come from outside Debian; any node on PATH serves.
  if command -v node >/dev/null; then
    missing=("${missing[@]/nodejs/}")
  fi
  local wanted=()
  for package in "${missing[@]}"; do [ -n "$package" ] && wanted+=("$package"); done
  if [ ${#wanted[@]} -gt 0 ]; then
    echo "Installing: ${wanted[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${wanted[@]}" >/dev/null
  fi
}
