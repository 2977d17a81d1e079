#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the plan of the tree: the folders form floors
#   common < phrases < results, engine < mainwindow, registro < app
# and an include may go down or sideways, never up; the two programs' own
# floors (mainwindow for the game, registro for the register) never include
# each other. A logic folder (no qt/
# or platform/ in its path) includes no Qt, SDL or ALSA header, nor a header
# of a qt/ folder or of platform/, which would bring one in. platform/
# includes common/ only; a qt/ folder may include its own logic folder, what
# lies below it, the qt/ folders below it and platform/.
# Usage: controlla-confini.sh [ROOT]; prints every offending include and
# exits 1 when there is one.
set -euo pipefail
radice=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$radice"

cartelle=()
for c in common phrases results engine mainwindow registro platform app; do
  [ -d "$c" ] && cartelle+=("$c")
done
[ ${#cartelle[@]} -gt 0 ] || { echo "controlla-confini: no source folders in $radice" >&2; exit 2; }

stato=0
find "${cartelle[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 | sort -z |
  xargs -0 awk '
    function piano(cima) {
      if (cima == "common") return 0
      if (cima == "phrases") return 1
      if (cima == "results" || cima == "engine") return 2
      if (cima == "mainwindow" || cima == "registro") return 3
      if (cima == "app") return 4
      return -1
    }
    function segnala(motivo) {
      printf "%s:%d: %s: %s\n", FILENAME, FNR, motivo, $0
      errori++
    }
    FNR == 1 {
      n = split(FILENAME, parti, "/")
      cima = parti[1]
      qt = (FILENAME ~ /(^|\/)qt\//)
      piattaforma = (cima == "platform")
      logica = !qt && !piattaforma && cima != "app"
    }
    /^[ \t]*#[ \t]*include[ \t]*[<"]/ {
      riga = $0
      sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", riga)
      sub(/[>"].*$/, "", riga)
      if (riga ~ /^(Q[A-Za-z0-9_]*|Qt[A-Za-z0-9_]*\/.*|q[a-z0-9_]*\.h|SDL.*|alsa\/.*)$/) {
        if (logica) segnala("a logic folder includes a toolkit header")
        next
      }
      if ($0 !~ /"/) next
      split(riga, pezzi, "/")
      verso = pezzi[1]
      versoQt = (riga ~ /(^|\/)qt\//)
      if (verso == "platform") {
        if (logica) segnala("a logic folder includes an adapter")
        next
      }
      if (piano(verso) < 0) next
      if (piattaforma) {
        if (verso != "common") segnala("platform includes a folder other than common")
        next
      }
      if (cima == "app") next
      if (logica && versoQt) { segnala("a logic folder includes a window header"); next }
      if (piano(verso) > piano(cima)) segnala("an include climbs from " cima " to " verso)
      else if (piano(verso) == 3 && piano(cima) == 3 && verso != cima)
        segnala("the two programs include each other: " cima " to " verso)
    }
    END { exit errori > 0 }
  ' || stato=1
[ $stato -eq 0 ] && echo "controlla-confini: the plan holds"
exit $stato
