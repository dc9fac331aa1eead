#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing quorel need.
# Does nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache libgtest-dev
  qt6-base-dev libqt6opengl6-dev libx11-dev libgl-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  libsdl2-dev libsdl2-mixer-dev libfluidsynth-dev libasound2-dev fluid-soundfont-gm
  libarchive-dev
  xvfb xdotool x11-apps imagemagick xauth
  dpkg-dev xdg-utils libfile-mimeinfo-perl desktop-file-utils shared-mime-info man-db groff-base
  clang libclang-rt-14-dev
  valgrind
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
