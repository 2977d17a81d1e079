#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian source package and its binary packages from debian/ in a
# copy of the tree (the tracked files and the new ones git does not ignore),
# so the build folders stay out of the source package and the results land
# in DEST, not beside the checkout; then lintian --pedantic on all of them.
# Usage: costruisci-pacchetto.sh DEST [dpkg-buildpackage options]
# DEB_BUILD_OPTIONS is passed on (nocheck skips the tests; parallel=N is
# set from JOBS, or the number of processors, when it is not there).
set -euo pipefail
dest=${1:?usage: costruisci-pacchetto.sh DEST [dpkg-buildpackage options]}
shift
radice=$(cd "$(dirname "$0")/.." && pwd)
versione=$(dpkg-parsechangelog -l "$radice/debian/changelog" -S Version)
rm -rf "$dest"
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
sorgente=$dest/tastiella-$versione
mkdir "$sorgente"
if git -C "$radice" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$radice" ls-files -z --cached --others --exclude-standard |
    tar -C "$radice" --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$sorgente" -xf -
else
  tar -C "$radice" --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$sorgente" -xf -
fi
case " ${DEB_BUILD_OPTIONS:-} " in
*" parallel="*) ;;
*) export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} parallel=${JOBS:-$(nproc)}" ;;
esac
(cd "$sorgente" && dpkg-buildpackage -us -uc "$@")
rm -rf "$sorgente"

# Every tag, down to the pedantic ones, fails the build; the overrides in
# debian/ say why each tag they hide is not a fault.
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$dest"/*.changes
echo "Pacchetti in $dest:"
ls -1 "$dest"
