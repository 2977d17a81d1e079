#!/usr/bin/env bash
# Installation as a school would do it: `cmake --install` into a fresh prefix
# puts the program, its sounds and pictures, the menu entry, the icon and the
# AppStream metadata in their standard places; `cpack -G DEB` makes a package
# with the same files; the installed program starts from any folder (an
# empty one here, where it creates percorso.txt) and Esc ends it.
set -euo pipefail
build=${1:?usage: installazione.sh BUILD_DIR}
source "$(dirname "$0")/comune.sh"
tmp=$(mktemp -d)
trap 'kill "${PID:-}" 2>/dev/null || true; ferma_x; rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
attesi=(
  bin/tastiella
  share/tastiella/applauso.wav
  share/tastiella/CLICK.WAV
  share/tastiella/Ping.wav
  share/tastiella/trentatre.mid
  share/applications/tastiella.desktop
  share/icons/hicolor/scalable/apps/tastiella.svg
  share/metainfo/tastiella.metainfo.xml
  bin/tastiella-registro
  share/applications/it.tastiella.Registro.desktop
  share/icons/hicolor/scalable/apps/tastiella-registro.svg
  share/metainfo/it.tastiella.Registro.metainfo.xml
  share/man/man1/tastiella-registro.1
)
for f in "${attesi[@]}"; do
  [ -s "$tmp/prefix/$f" ] || fallito "cmake --install did not install $f"
done
grep -q '^Exec=tastiella' "$tmp/prefix/share/applications/tastiella.desktop" || fallito "desktop entry Exec"
# The register's menu entry and AppStream component, as a software centre reads them.
desktop-file-validate "$tmp/prefix/share/applications/it.tastiella.Registro.desktop" ||
  fallito "the register's desktop entry is not valid"
appstreamcli validate --no-net "$tmp/prefix/share/metainfo/it.tastiella.Registro.metainfo.xml" \
  >/dev/null || fallito "the register's AppStream component is not valid"
grep -q '^Icon=tastiella' "$tmp/prefix/share/applications/tastiella.desktop" || fallito "desktop entry Icon"

# The Debian package carries the same files under /usr/local or /usr.
(cd "$tmp" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pacchetto" >/dev/null)
deb=$(ls "$tmp"/pacchetto/*.deb | head -n1)
[ -n "$deb" ] || fallito "cpack made no package"
contenuto=$(dpkg-deb -c "$deb")
for f in bin/tastiella share/tastiella/trentatre.mid share/applications/tastiella.desktop \
         bin/tastiella-registro share/applications/it.tastiella.Registro.desktop; do
  grep -q "$f\$" <<<"$contenuto" || fallito "package lacks $f"
done
dipende=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libsdl2-mixer timgm6mb-soundfont fonts-liberation2 libqt6charts6 \
         libqt6printsupport6; do
  grep -q "$p" <<<"$dipende" || fallito "package does not depend on $p: $dipende"
done

# Start the installed program from an empty folder.
mkdir "$tmp/altrove"
export SDL_AUDIODRIVER=dummy
avvia_x
(cd "$tmp/altrove" && exec "$tmp/prefix/bin/tastiella") &
PID=$!
fine=$((SECONDS + 30))
while [ $SECONDS -lt $fine ]; do
  if visibile '^Tastiella$'; then
    metti_a_fuoco "$(aspetta_finestra '^Tastiella$' 2)"
    xdotool key Return
  fi
  visibile '^Tastiella Liv' && break
  sleep 0.1
done
principale=$(aspetta_finestra '^Tastiella Liv' 5) || fallito "the installed program did not show its window"
printf 'C:\\CorsoComputer\\\r\n' | cmp -s - "$tmp/altrove/percorso.txt" ||
  fallito "percorso.txt: $(od -c "$tmp/altrove/percorso.txt")"
metti_a_fuoco "$principale"
xdotool key Escape
for _ in $(seq 1 50); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$PID" 2>/dev/null || fallito "Esc did not end the installed program"
echo "installation: files, package and a start from an empty folder are right"
