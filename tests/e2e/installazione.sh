#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installation as a school would do it. `cmake --install` into a fresh
# prefix puts the game, the register and the class-folder command, the
# sounds and pictures, the menu entries, the icons, the AppStream metadata
# and the manual pages (English, and Italian under it/) in their standard
# places, and the freedesktop validators accept them without a hint;
# `--help` and `--version` answer without opening a window, an unknown
# option ends with 2; the version is the same everywhere it is written.
# Then the upstream tarball (the tracked files, nothing else), the Debian
# source package on it and its binary packages are built from debian/
# (tests left to the suite itself: nocheck), lintian --pedantic accepts
# every one of them, the source package unpacks and builds again with
# dpkg-source, each binary package holds its own files, apt would install
# them here, and they are unpacked into a clean root, from which the
# packaged program starts from any folder (an empty one here, where it
# creates percorso.txt) and Esc ends it.
# A sanitizer build skips the package: the same sources, built again
# without the sanitizers, would only repeat the ordinary build's check.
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
  share/man/man6/tastiella.6
  share/man/it/man6/tastiella.6
  sbin/tastiella-prepara-classe
  lib/tastiella/prepara-classe/cartella.sh
  lib/tastiella/prepara-classe/protetta.sh
  lib/tastiella/prepara-classe/condivisione.sh
  share/man/man8/tastiella-prepara-classe.8
  share/man/it/man8/tastiella-prepara-classe.8
  bin/tastiella-raccogli
  share/man/man1/tastiella-raccogli.1
  share/man/it/man1/tastiella-raccogli.1
  lib/systemd/system/tastiella-raccogli@.service
  lib/systemd/system/tastiella-raccogli@.timer
  bin/tastiella-registro
  share/applications/it.tastiella.Registro.desktop
  share/icons/hicolor/scalable/apps/tastiella-registro.svg
  share/metainfo/it.tastiella.Registro.metainfo.xml
  share/man/man1/tastiella-registro.1
  share/man/it/man1/tastiella-registro.1
)
for lato in 16 22 24 32 48 64 128 256; do
  attesi+=("share/icons/hicolor/${lato}x$lato/apps/tastiella.png"
    "share/icons/hicolor/${lato}x$lato/apps/tastiella-registro.png")
done
for f in "${attesi[@]}"; do
  [ -s "$tmp/prefix/$f" ] || fallito "cmake --install did not install $f"
done
# The installed command finds its parts: a copy of a folder that is no
# class folder is refused by the part that knows class folders.
# (It asks for root before it gets there.)
if [ "$(id -u)" -eq 0 ]; then
  risposta=$("$tmp/prefix/sbin/tastiella-prepara-classe" "$tmp/nessuna-classe" --copia "$tmp/copia.tar.gz" 2>&1) &&
    fallito "the installed tastiella-prepara-classe copied a folder that is no class folder"
  grep -q "non è una cartella del corso" <<<"$risposta" ||
    fallito "the installed tastiella-prepara-classe did not find its parts: $risposta"
fi
for lato in 16 256; do
  dimensioni=$(file "$tmp/prefix/share/icons/hicolor/${lato}x$lato/apps/tastiella-registro.png")
  grep -q "$lato x $lato" <<<"$dimensioni" || fallito "icon of the wrong size: $dimensioni"
done
# Every manual page reads without a warning of man's own.
for pagina in "$tmp"/prefix/share/man/man*/* "$tmp"/prefix/share/man/it/man*/*; do
  avvisi=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$pagina" 2>&1 >/dev/null) ||
    fallito "man $pagina failed: $avvisi"
  [ -z "$avvisi" ] || fallito "man $pagina: $avvisi"
done
# No address, site or screenshot that does not exist.
if grep -rIl -e 'tastiella\.it/' -e '@tastiella\.it' "$tmp/prefix"; then
  fallito "an address of a site that does not exist is installed"
fi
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
# all, opening a window would fail. So does an unknown option, with 2.
for opzione in --help --version; do
  uscita=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    "$tmp/prefix/bin/tastiella" "$opzione" 2>&1) || fallito "tastiella $opzione failed: $uscita"
  case $opzione in
  --help) grep -q '^Uso: tastiella' <<<"$uscita" || fallito "--help: $uscita" ;;
  --version) versione=$(sed -n 's/^tastiella \([0-9][0-9.]*\)$/\1/p' <<<"$uscita" | head -n1)
    [ -n "$versione" ] || fallito "--version: $uscita" ;;
  esac
done
for programma in tastiella tastiella-registro; do
  esito=0
  uscita=$(env -u DISPLAY -u WAYLAND_DISPLAY "$tmp/prefix/bin/$programma" --non-esiste 2>&1) || esito=$?
  [ "$esito" -eq 2 ] || fallito "$programma --non-esiste ended with $esito: $uscita"
  grep -q 'non-esiste' <<<"$uscita" || fallito "$programma does not name the unknown option: $uscita"
done

# One version everywhere: the program, the package's changelog (with a
# Debian revision after it), the latest AppStream release, the manual pages.
sorgenti=$(cd "$(dirname "$0")/../.." && pwd)
head -n1 "$sorgenti/debian/changelog" | grep -q "^tastiella ($versione-[0-9][0-9.]*) " ||
  fallito "the changelog's last entry is not $versione: $(head -n1 "$sorgenti/debian/changelog")"
for id in $ID it.tastiella.Registro; do
  ultima=$(grep -o '<release version="[^"]*"' "$tmp/prefix/share/metainfo/$id.metainfo.xml" | head -n1)
  [ "$ultima" = "<release version=\"$versione\"" ] || fallito "the latest AppStream release of $id is not $versione: $ultima"
done
for pagina in man6/tastiella.6 it/man6/tastiella.6 man8/tastiella-prepara-classe.8; do
  grep -q "^\.TH [A-Z-]* [0-9] .*\"tastiella $versione\"" "$tmp/prefix/share/man/$pagina" ||
    fallito "the manual page $pagina is not of version $versione"
done

programma=$tmp/prefix/bin/tastiella
if grep -q '^TASTIELLA_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "installation: a sanitizer build, the Debian packages are left to the ordinary build"
else
  # The source package and the binary packages, lintian --pedantic on all
  # of them (the script fails on any tag; debian/*.lintian-overrides name
  # the Italian words its spelling check takes for misspelt English).
  pacchetti=$tmp/pacchetti
  DEB_BUILD_OPTIONS=nocheck "$sorgenti/tools/costruisci-pacchetto.sh" "$pacchetti" \
    >"$tmp/pacchetto.log" 2>&1 || fallito "building the packages: $(tail -n 40 "$tmp/pacchetto.log")"
  debian=$(dpkg-parsechangelog -l "$sorgenti/debian/changelog" -S Version)
  grep -qx '3.0 (quilt)' "$sorgenti/debian/source/format" ||
    fallito "debian/source/format: $(cat "$sorgenti/debian/source/format")"
  arch=$(dpkg --print-architecture)
  for f in "tastiella_$versione.orig.tar.xz" "tastiella_$debian.dsc" "tastiella_$debian.debian.tar.xz" \
    "tastiella_${debian}_$arch.deb" "tastiella-registro_${debian}_$arch.deb" \
    "tastiella-data_${debian}_all.deb"; do
    [ -s "$pacchetti/$f" ] || fallito "no $f among the packages: $(ls "$pacchetti")"
  done
  gioco=$(ls "$pacchetti"/tastiella_*.deb)
  registro=$(ls "$pacchetti"/tastiella-registro_*.deb)
  dati=$(ls "$pacchetti"/tastiella-data_*.deb)
  # The upstream tarball holds the tracked files and nothing else (no build
  # folder, no file git does not know), debian/ aside.
  if git -C "$sorgenti" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    diff <(git -C "$sorgenti" -c core.quotePath=false ls-files | grep -v '^debian/' | sort) \
      <(tar -tJf "$pacchetti/tastiella_$versione.orig.tar.xz" | sed -n "s|^tastiella-$versione/||p" |
        grep -v -e "/$" -e "^$" | sort) >"$tmp/tarball.diff" ||
      fallito "the upstream tarball is not the tracked files: $(head -n 20 "$tmp/tarball.diff")"
  fi
  # An archive's builder unpacks the source package and builds it again
  # beside the upstream tarball.
  mkdir "$tmp/archivio"
  cp "$pacchetti/tastiella_$versione.orig.tar.xz" "$pacchetti/tastiella_$debian.dsc" \
    "$pacchetti/tastiella_$debian.debian.tar.xz" "$tmp/archivio/"
  (cd "$tmp/archivio" && dpkg-source -x "tastiella_$debian.dsc" &&
    rm "tastiella_$debian.dsc" "tastiella_$debian.debian.tar.xz" &&
    dpkg-source -b "tastiella-$versione" && [ -s "tastiella_$debian.dsc" ]) >"$tmp/dpkg-source.log" 2>&1 ||
    fallito "dpkg-source could not unpack and build again: $(cat "$tmp/dpkg-source.log")"
  contenuto=$(dpkg-deb -c "$gioco")
  for f in usr/bin/tastiella usr/sbin/tastiella-prepara-classe \
    usr/lib/tastiella/prepara-classe/cartella.sh \
    usr/share/applications/$ID.desktop usr/share/metainfo/$ID.metainfo.xml \
    usr/share/man/man6/tastiella.6.gz usr/share/man/it/man6/tastiella.6.gz \
    usr/share/man/man8/tastiella-prepara-classe.8.gz usr/share/doc/tastiella/copyright \
    usr/bin/tastiella-raccogli usr/share/man/man1/tastiella-raccogli.1.gz \
    lib/systemd/system/tastiella-raccogli@.service lib/systemd/system/tastiella-raccogli@.timer \
    usr/share/doc/tastiella/changelog.Debian.gz usr/share/doc/tastiella/LEGGIMI.md \
    usr/share/doc/tastiella/percorso.txt.esempio; do
    grep -q " \./$f\$" <<<"$contenuto" || fallito "tastiella lacks /$f"
  done
  ! grep -qE ' \./usr/(bin/tastiella-registro|share/tastiella/.*|share/icons/.*\.png)$' <<<"$contenuto" ||
    fallito "the game's package carries the register, the sounds or the icons"
  # The files that are the same on every architecture: the sounds, the
  # tune, the icons.
  [ "$(dpkg-deb -f "$dati" Architecture)" = all ] ||
    fallito "tastiella-data is of architecture $(dpkg-deb -f "$dati" Architecture)"
  contenuto=$(dpkg-deb -c "$dati")
  for f in usr/share/tastiella/trentatre.mid usr/share/tastiella/applauso.wav usr/share/tastiella/CLICK.WAV \
    usr/share/tastiella/Ping.wav usr/share/icons/hicolor/48x48/apps/tastiella.png \
    usr/share/icons/hicolor/scalable/apps/tastiella.svg usr/share/doc/tastiella-data/copyright; do
    grep -q " \./$f\$" <<<"$contenuto" || fallito "tastiella-data lacks /$f"
  done
  ! grep -qE ' \./usr/s?bin/' <<<"$contenuto" || fallito "tastiella-data carries a program"
  contenuto=$(dpkg-deb -c "$registro")
  for f in usr/bin/tastiella-registro usr/share/applications/it.tastiella.Registro.desktop \
    usr/share/man/man1/tastiella-registro.1.gz usr/share/man/it/man1/tastiella-registro.1.gz \
    usr/share/icons/hicolor/256x256/apps/tastiella-registro.png usr/share/doc/tastiella-registro/copyright; do
    grep -q " \./$f\$" <<<"$contenuto" || fallito "tastiella-registro lacks /$f"
  done
  ! grep -qE ' \./usr/(bin/tastiella|share/tastiella/.*)$' <<<"$contenuto" ||
    fallito "the register's package carries the game"
  for deb in "$gioco" "$registro" "$dati"; do
    [ "$(dpkg-deb -f "$deb" Version)" = "$debian" ] ||
      fallito "$deb: version $(dpkg-deb -f "$deb" Version), package version $debian"
  done
  dipende=$(dpkg-deb -f "$gioco" Depends)
  grep -qF "tastiella-data (= $debian)" <<<"$dipende" ||
    fallito "tastiella does not depend on its own tastiella-data: $dipende"
  for p in libqt6widgets6 libsdl2-mixer timgm6mb-soundfont fonts-liberation2 qt6-qpa-plugins; do
    grep -q "$p" <<<"$dipende" || fallito "tastiella does not depend on $p: $dipende"
  done
  dipende=$(dpkg-deb -f "$registro" Depends)
  for p in libqt6charts6 libqt6printsupport6 qt6-qpa-plugins; do
    grep -q "$p" <<<"$dipende" || fallito "tastiella-registro does not depend on $p: $dipende"
  done
  ! grep -qE 'libsdl2|timgm6mb|tastiella-data' <<<"$dipende" ||
    fallito "the register depends on the game's sound: $dipende"

  # apt finds everything both need on this machine.
  apt-get -s -q install "$gioco" "$dati" "$registro" >"$tmp/apt.log" 2>&1 ||
    fallito "apt would not install the packages: $(cat "$tmp/apt.log")"
  # Unpacked into a clean root with dpkg's own bookkeeping there; the
  # program started below is the packaged one.
  radice=$tmp/radice
  mkdir -p "$radice/var/lib/dpkg/updates" "$radice/var/lib/dpkg/info"
  : >"$radice/var/lib/dpkg/status"
  dpkg --root="$radice" --force-depends --force-not-root --force-script-chrootless \
    --log=/dev/null -i "$gioco" "$dati" "$registro" >"$tmp/dpkg.log" 2>&1 ||
    fallito "dpkg could not install into a clean root: $(cat "$tmp/dpkg.log")"
  for p in tastiella tastiella-data tastiella-registro; do
    [ "$(dpkg-query --root="$radice" -W -f='${Status}' "$p")" = "install ok installed" ] ||
      fallito "$p is not installed in the clean root: $(cat "$tmp/dpkg.log")"
  done
  programma=$radice/usr/bin/tastiella
fi

# Start the installed program from an empty folder.
mkdir "$tmp/altrove"
export SDL_AUDIODRIVER=dummy
avvia_x
avvia_e_attendi "$tmp/altrove" "$programma" '^Tastiella Liv' ||
  fallito "the installed program did not show its window"
principale=$FINESTRA
printf 'C:\\CorsoComputer\\\r\n' | cmp -s - "$tmp/altrove/percorso.txt" ||
  fallito "percorso.txt: $(od -c "$tmp/altrove/percorso.txt")"
metti_a_fuoco "$principale"
xdotool key Escape
for _ in $(seq 1 50); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$PID" 2>/dev/null || fallito "Esc did not end the installed program"
echo "installation: files, packages and a start from an empty folder are right"
