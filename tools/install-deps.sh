#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing quorel need, and
# the npm packages of the web player and its tests (platform/web/node_modules).
# Does nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache libgtest-dev
  qt6-base-dev libqt6opengl6-dev libx11-dev libgl-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  libsdl2-dev libsdl2-mixer-dev libfluidsynth-dev libasound2-dev fluid-soundfont-gm
  libarchive-dev libstb-dev libjpeg-dev
  xvfb xdotool x11-apps imagemagick xauth
  # the picture fixtures' generator: Pillow's pixels as the reference, jpegtran for arithmetic coding
  python3-pil libjpeg-turbo-progs
  dpkg-dev xdg-utils libfile-mimeinfo-perl desktop-file-utils shared-mime-info man-db groff-base
  clang libclang-rt-14-dev
  # the web build (make web) and its tests in headless Chromium
  emscripten nodejs chromium libstb-dev timgm6mb-soundfont
  # the player's fonts as WOFF2 and subsets, and zips of test games
  woff2 python3-fonttools python3-brotli zip
  valgrind
  # the language server's JSON, and the editor its tests drive
  nlohmann-json3-dev neovim
)

# The web player's and the studio's npm packages, as their package-lock.json files pin them.
install_npm_packages() {
  local web
  for web in platform/web platform/web/studio; do
    web="$(cd "$(dirname "$0")/../$web" && pwd)"
    [ -d "$web/node_modules" ] && [ "$web/node_modules/.package-lock.json" -nt "$web/package-lock.json" ] && continue
    (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
  done
}

# The editors' npm packages (the protocol and grammar tests, vsce, the VS Code extension's
# language client), as editors/package-lock.json and editors/vscode/package-lock.json pin them.
install_editor_npm_packages() {
  local dir
  for dir in editors editors/vscode; do
    dir="$(cd "$(dirname "$0")/../$dir" && pwd)"
    [ -d "$dir/node_modules" ] && [ "$dir/node_modules/.package-lock.json" -nt "$dir/package-lock.json" ] && continue
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  done
}

missing=()
# npm comes with some builds of nodejs, and as a package of its own with Debian's.
command -v npm > /dev/null || missing+=(npm)
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  install_npm_packages
  install_editor_npm_packages
  exit 0
fi

echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
install_npm_packages
install_editor_npm_packages
