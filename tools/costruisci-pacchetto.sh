#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the upstream tarball, the Debian source package on it and its
# binary packages into DEST, then lintian --pedantic on all of them.
# The upstream tarball, tastiella_<upstream>.orig.tar.xz, is `git archive`
# of the tracked files as they are in the work tree (so nothing untracked,
# no build folder), without debian/; the source package (3.0 (quilt)) is
# that tarball unpacked with the tracked debian/ added, built by dpkg-source
# as an archive's builder would.
# Usage: costruisci-pacchetto.sh [--sorgente] DEST [dpkg-buildpackage options]
#   --sorgente  the tarball and the source package only (`make dist`)
# DEB_BUILD_OPTIONS is passed on (nocheck skips the tests; parallel=N is
# set from JOBS, or the number of processors, when it is not there).
set -euo pipefail
solo_sorgente=false
if [ "${1:-}" = --sorgente ]; then
  solo_sorgente=true
  shift
fi
dest=${1:?usage: costruisci-pacchetto.sh [--sorgente] DEST [dpkg-buildpackage options]}
shift
radice=$(cd "$(dirname "$0")/.." && pwd)
git -C "$radice" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  { echo "$radice is not a git checkout: the upstream tarball is made by git archive" >&2; exit 1; }
versione=$(dpkg-parsechangelog -l "$radice/debian/changelog" -S Version)
upstream=${versione%-*}
[ "$upstream" != "$versione" ] ||
  { echo "debian/changelog: $versione has no Debian revision" >&2; exit 1; }
rm -rf "$dest"
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)

# The tracked files with the work tree's changes, through an index of our
# own (the checkout's index and stash stay as they are); with no change,
# the last commit itself, whose date the tarball's files then carry.
indice=$(mktemp)
trap 'rm -f "$indice"' EXIT
cp "$(git -C "$radice" rev-parse --path-format=absolute --git-path index)" "$indice"
GIT_INDEX_FILE=$indice git -C "$radice" add -u
albero=$(GIT_INDEX_FILE=$indice git -C "$radice" write-tree)
if [ "$albero" = "$(git -C "$radice" rev-parse 'HEAD^{tree}')" ]; then
  albero=HEAD
fi
tarball=$dest/tastiella_$upstream.orig.tar.xz
git -C "$radice" archive --format=tar --prefix="tastiella-$upstream/" "$albero" -- . ':(exclude)debian' |
  xz -6 >"$tarball"
sorgente=$dest/tastiella-$upstream
tar -C "$dest" -xJf "$tarball"
git -C "$radice" archive --format=tar --prefix="tastiella-$upstream/" "$albero" -- debian |
  tar -C "$dest" -xf -

if $solo_sorgente; then
  (cd "$dest" && dpkg-source -b "tastiella-$upstream")
  risultati=("$dest"/*.dsc)
else
  case " ${DEB_BUILD_OPTIONS:-} " in
  *" parallel="*) ;;
  *) export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} parallel=${JOBS:-$(nproc)}" ;;
  esac
  (cd "$sorgente" && dpkg-buildpackage -us -uc "$@")
  risultati=("$dest"/*.changes)
fi
rm -rf "$sorgente"

# Every tag, down to the pedantic ones, fails the build; the overrides in
# debian/ say why each tag they hide is not a fault.
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "${risultati[@]}"
echo "Pacchetti in $dest:"
ls -1 "$dest"
