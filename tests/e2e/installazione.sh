#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installation as a school would do it: `cmake --install` into a fresh prefix
# puts the game and the register, the sounds and pictures, the menu entries,
# the icons, the AppStream metadata, the manual pages and the Debian documents in their
# standard places, and the freedesktop validators accept them without a
# hint; `--help` and `--version` answer without opening a window; `cpack -G
# DEB` makes a package with the same files that lintian --pedantic accepts;
# the version is the same everywhere it is written; the installed program
# starts from any folder (an empty one here, where it creates percorso.txt)
# and Esc ends it.
set -euo pipefail
build=${1:?usage: installazione.sh BUILD_DIR}
source "$(dirname "$0")/comune.sh"
tmp=$(mktemp -d)
trap 'kill "${PID:-}" 2>/dev/null || true; ferma_x; rm -rf "$tmp"' EXIT
ID=it.tastiella.Tastiella

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
attesi=(
  bin/tastiella
  share/tastiella/applauso.wav
  share/tastiella/CLICK.WAV
  share/tastiella/Ping.wav
  share/tastiella/trentatre.mid
  share/applications/$ID.desktop
  share/icons/hicolor/scalable/apps/tastiella.svg
  share/metainfo/$ID.metainfo.xml
  share/man/man6/tastiella.6.gz
  share/doc/tastiella/copyright
  share/doc/tastiella/changelog.gz
  share/doc/tastiella/LEGGIMI.md
  bin/tastiella-registro
  share/applications/it.tastiella.Registro.desktop
  share/icons/hicolor/scalable/apps/tastiella-registro.svg
  share/metainfo/it.tastiella.Registro.metainfo.xml
  share/man/man1/tastiella-registro.1.gz
)
for f in "${attesi[@]}"; do
  [ -s "$tmp/prefix/$f" ] || fallito "cmake --install did not install $f"
done
desktop=$tmp/prefix/share/applications/$ID.desktop
grep -q '^Exec=tastiella$' "$desktop" || fallito "desktop entry Exec"
grep -q '^Icon=tastiella$' "$desktop" || fallito "desktop entry Icon"

# The menu entries: no error, warning or hint.
esito=$(desktop-file-validate "$tmp"/prefix/share/applications/*.desktop 2>&1) || true
[ -z "$esito" ] || fallito "desktop-file-validate: $esito"

# The AppStream metadata of the installed tree (the entry each launches found
# beside it): no error, warning or information. Of the pedantic hints only
# the upper-case letters of the reverse-DNS ids stay, as most desktop
# applications' ids have them.
esito=$(appstreamcli validate-tree --pedantic --no-net "$tmp/prefix" 2>&1) || true
resto=$(grep -E '^ *[EWIP]: ' <<<"$esito" | grep -vE 'P: it\.tastiella\.[A-Za-z]+:[0-9]+: cid-contains-uppercase-letter' || true)
[ -z "$resto" ] || fallito "appstreamcli validate-tree: $esito"
grep -q 'Validation was successful' <<<"$esito" || fallito "appstreamcli validate-tree: $esito"

# --help and --version answer on the terminal and end: with no display at
# all, opening a window would fail.
for opzione in --help --version; do
  uscita=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    "$tmp/prefix/bin/tastiella" "$opzione" 2>&1) || fallito "tastiella $opzione failed: $uscita"
  case $opzione in
  --help) grep -q '^Uso: tastiella' <<<"$uscita" || fallito "--help: $uscita" ;;
  --version) versione=$(sed -n 's/^tastiella \([0-9][0-9.]*\)$/\1/p' <<<"$uscita" | head -n1)
    [ -n "$versione" ] || fallito "--version: $uscita" ;;
  esac
done

# One version everywhere: the program, the changelog, the latest AppStream
# release, the manual page (checked against the package below).
zcat "$tmp/prefix/share/doc/tastiella/changelog.gz" | head -n1 | grep -q "^tastiella ($versione) " ||
  fallito "the changelog's last entry is not $versione: $(zcat "$tmp/prefix/share/doc/tastiella/changelog.gz" | head -n1)"
ultima=$(grep -o '<release version="[^"]*"' "$tmp/prefix/share/metainfo/$ID.metainfo.xml" | head -n1)
[ "$ultima" = "<release version=\"$versione\"" ] || fallito "the latest AppStream release is not $versione: $ultima"
zcat "$tmp/prefix/share/man/man6/tastiella.6.gz" | grep -q "^\.TH TASTIELLA 6 .*\"tastiella $versione\"" ||
  fallito "the manual page is not of version $versione"

# The Debian package carries the same files under /usr.
(cd "$tmp" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pacchetto" >/dev/null)
deb=$(ls "$tmp"/pacchetto/*.deb | head -n1)
[ -n "$deb" ] || fallito "cpack made no package"
contenuto=$(dpkg-deb -c "$deb")
for f in usr/bin/tastiella usr/share/tastiella/trentatre.mid usr/share/applications/$ID.desktop \
  usr/share/metainfo/$ID.metainfo.xml usr/share/man/man6/tastiella.6.gz \
  usr/share/doc/tastiella/copyright usr/share/doc/tastiella/changelog.gz \
  usr/bin/tastiella-registro usr/share/applications/it.tastiella.Registro.desktop \
  usr/share/man/man1/tastiella-registro.1.gz; do
  grep -q " \./$f\$" <<<"$contenuto" || fallito "package lacks /$f"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$versione" ] ||
  fallito "package version $(dpkg-deb -f "$deb" Version), program version $versione"
dipende=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libsdl2-mixer timgm6mb-soundfont fonts-liberation2 libqt6charts6 \
         libqt6printsupport6; do
  grep -q "$p" <<<"$dipende" || fallito "package does not depend on $p: $dipende"
done

# lintian --pedantic, as Debian checks its packages: not a single tag left
# (the package's own overrides name the Italian words its spelling check
# takes for misspelt English).
# A sanitizer build carries none of the hardening flags (they do not go with
# the sanitizers), so only there lintian's hardening notes are expected; the
# ordinary build is checked for every one of them.
senza=()
if grep -q '^TASTIELLA_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  senza=(--suppress-tags
    hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-pie,hardening-no-relro)
fi
esito=$(lintian --pedantic --display-info --fail-on error,warning,info,pedantic "${senza[@]}" "$deb" \
  2>"$tmp/lintian.err") || fallito "lintian --pedantic: $esito $(cat "$tmp/lintian.err")"
[ -z "$esito" ] || fallito "lintian --pedantic: $esito"

# Start the installed program from an empty folder.
mkdir "$tmp/altrove"
export SDL_AUDIODRIVER=dummy
avvia_x
avvia_e_attendi "$tmp/altrove" "$tmp/prefix/bin/tastiella" '^Tastiella Liv' ||
  fallito "the installed program did not show its window"
principale=$FINESTRA
printf 'C:\\CorsoComputer\\\r\n' | cmp -s - "$tmp/altrove/percorso.txt" ||
  fallito "percorso.txt: $(od -c "$tmp/altrove/percorso.txt")"
metti_a_fuoco "$principale"
xdotool key Escape
for _ in $(seq 1 50); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$PID" 2>/dev/null || fallito "Esc did not end the installed program"
echo "installation: files, package and a start from an empty folder are right"
