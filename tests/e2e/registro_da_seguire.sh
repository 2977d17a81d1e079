#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The class report of a class just back from a 20-day holiday
# (tests/registro/giudizio), printed from a script on a machine with no
# display: its page of who needs help names, with their numbers, the slow
# but careful pupil, the rising errors, the little practice, the
# key-masher and the pupil absent since before the holiday, and nobody
# else: not the pupils who came back, nor those who had yet to.
set -euo pipefail
programma=${1:?usage: registro_da_seguire.sh TASTIELLA_REGISTRO CLASSE}
classe=${2:?usage: registro_da_seguire.sh TASTIELLA_REGISTRO CLASSE}
fallito() {
  echo "FAILED: $*" >&2
  exit 1
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  "$programma" --stampa-classe "$tmp/classe.pdf" "$classe" 2>"$tmp/errori" ||
  fallito "--stampa-classe without a display failed: $(cat "$tmp/errori")"
# A long reason wraps on the page: read the text as one line.
testo=$(pdftotext -layout "$tmp/classe.pdf" - | tr '\n' ' ' | tr -s ' ')
for motivo in \
  "Lenti Paolo: 38 B/m al livello 10: obiettivo 77, la classe 116" \
  "Sala Giulia: errori in aumento: 6,0 per esercizio" \
  "Poli Marco: poco esercizio: 0,9 esercizi per lezione" \
  "Tocci Ivo: battute non credibili: 250 B/m con 900 errori" \
  "Via Dario: assente da 5 lezioni della classe"; do
  grep -qF "$motivo" <<<"$testo" || fallito "the class report does not say «$motivo»: $testo"
done
seguiti=$(grep -o '• [^:]*:' <<<"$testo" | sort | tr '\n' ' ')
[ "$seguiti" = "• Lenti Paolo: • Poli Marco: • Sala Giulia: • Tocci Ivo: • Via Dario: " ] ||
  fallito "pupils to follow: $seguiti"
echo "register: the class report says who needs help and why, with no display"
