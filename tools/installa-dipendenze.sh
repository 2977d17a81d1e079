#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that are missing, in three sets:
#   (no option)     what building and running the game and the register need
#                   (`make run`): compiler, CMake, Qt and its translation
#                   tools (the register's English is built in), SDL2_mixer,
#                   ALSA, the soundfont, the font, ICU and rsvg-convert for
#                   the icons;
#   --tutto         that and what the tests and tools need (`make test`,
#                   `make pacchetto`): GoogleTest, Google Benchmark, Xvfb and
#                   the X tools, the accessibility bus, clang for the fuzzers
#                   and clang-format, debhelper, lintian, the validators;
#   --bench         that and the peer `make bench` compares the game with
#                   (Tux Typing), never needed to build, run or test;
#   --condivisione  all that and what the results tests on real shares need
#                   (tests/condivisione, run by hand, not by ctest): a
#                   user-mode kernel with the CIFS and NFS clients, Samba,
#                   the kernel NFS server's tools and rpcbind, mkfs.vfat for
#                   the FAT image, sshfs and an sshd.
# Only what is missing is installed, so running it again costs a second.
set -euo pipefail

gioco=(
  cmake make g++ pkg-config
  qt6-base-dev qt6-svg-dev qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n qt6-l10n-tools
  libsdl2-mixer-dev timgm6mb-soundfont
  libasound2-dev libicu-dev libxcb1-dev libxcb-shm0-dev
  fonts-liberation2
  librsvg2-bin
)
prove=(
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils appstream desktop-file-utils imagemagick acl
  xvfb xauth xdotool x11-utils x11-xserver-utils libx11-dev
  at-spi2-core dbus-x11 python3-pyatspi gir1.2-atspi-2.0 python3-gi
  clang clang-format libclang-rt-14-dev
  dpkg-dev debhelper lintian man-db file
)
bench=(tuxtype)
condivisione=(
  user-mode-linux samba cifs-utils dosfstools python3 sshfs fuse3 openssh-server openssh-client
  nfs-kernel-server rpcbind
)

pacchetti=("${gioco[@]}")
case ${1:-} in
'') ;;
--tutto) pacchetti+=("${prove[@]}") ;;
--bench) pacchetti+=("${prove[@]}" "${bench[@]}") ;;
--condivisione) pacchetti+=("${prove[@]}" "${condivisione[@]}") ;;
--elenco-gioco) printf '%s\n' "${gioco[@]}"; exit 0 ;;
--elenco-prove) printf '%s\n' "${prove[@]}"; exit 0 ;;
*) echo "usage: $0 [--tutto | --bench | --condivisione]" >&2; exit 2 ;;
esac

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
