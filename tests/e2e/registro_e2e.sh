#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real register in a real X server: opened on the fixture course folder,
# it shows its window, and prints the class report to a PDF that names every
# pupil of the folder and, on its second page, the class per level.
set -euo pipefail
programma=${1:?usage: registro_e2e.sh TASTIELLA_REGISTRO CORSO}
corso=${2:?usage: registro_e2e.sh TASTIELLA_REGISTRO CORSO}
source "$(dirname "$0")/comune.sh"
tmp=$(mktemp -d)
trap 'kill "${PID:-}" 2>/dev/null || true; ferma_x; rm -rf "$tmp"' EXIT
avvia_x

# The window opens on the folder named on the command line.
"$programma" "$corso" 2>"$tmp/errori" &
PID=$!
finestra=$(aspetta_finestra '^Registro di Tastiella' 30) || fallito "no register window"
titolo=$(xdotool getwindowname "$finestra")
[[ $titolo == *"$(basename "$corso")"* ]] || fallito "window title names no folder: $titolo"
metti_a_fuoco "$finestra"
xdotool key ctrl+q
for _ in $(seq 1 50); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$PID" 2>/dev/null || fallito "Ctrl+Q did not end the register"

# The class report as PDF.
"$programma" --stampa-classe "$tmp/classe.pdf" "$corso" 2>>"$tmp/errori" ||
  fallito "--stampa-classe failed: $(cat "$tmp/errori")"
testo=$(pdftotext -layout "$tmp/classe.pdf" -)
for alunno in "Rossi Mario" "Bianchi Luca" "Luca Bianchi" "Niccolò Esposito" "D'Amico; Gino" \
              "=Greco Anna"; do
  grep -qF "$alunno" <<<"$testo" || fallito "the class report does not name $alunno: $testo"
done
grep -q "6 alunni, 14 esercizi" <<<"$testo" || fallito "class report counts: $testo"
# The table, then who needs help and the class per level.
[ "$(pdfinfo "$tmp/classe.pdf" | awk '/^Pages:/ {print $2}')" = 2 ] || fallito "not two pages"
grep -q "Chi è a ogni livello ora" <<<"$testo" || fallito "no class per level: $testo"
echo "register: window opened, class report printed with every pupil and the levels"
