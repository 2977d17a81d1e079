#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the game needs to build, run and be tested.
# Only what is missing is installed, so running it again costs a second.
# With --condivisione, also what the results tests on real shares need
# (tests/condivisione, run by hand, not by ctest): a user-mode kernel with
# the CIFS client, Samba, mkfs.vfat for the FAT image, sshfs and an sshd.
set -euo pipefail

pacchetti=(
  cmake make g++ pkg-config
  qt6-base-dev qt6-svg-dev qt6-translations-l10n
  qt6-charts-dev libqt6opengl6-dev poppler-utils
  appstream desktop-file-utils
  libsdl2-mixer-dev timgm6mb-soundfont
  libasound2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2
  librsvg2-bin
  xvfb xauth xdotool x11-utils x11-xserver-utils libx11-dev
  at-spi2-core dbus-x11 python3-pyatspi gir1.2-atspi-2.0 python3-gi
  clang clang-format libclang-rt-14-dev
  dpkg-dev
  lintian appstream desktop-file-utils imagemagick
)
if [ "${1:-}" = --condivisione ]; then
  pacchetti+=(user-mode-linux samba cifs-utils dosfstools python3 sshfs fuse3 openssh-server openssh-client)
fi

mancanti=()
for p in "${pacchetti[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    mancanti+=("$p")
  fi
done
[ ${#mancanti[@]} -eq 0 ] && exit 0

echo "Installing: ${mancanti[*]}"
sudo_=()
if [ "$(id -u)" -ne 0 ]; then sudo_=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_[@]}" apt-get update -qq
"${sudo_[@]}" apt-get install -y -qq --no-install-recommends "${mancanti[@]}" </dev/null
