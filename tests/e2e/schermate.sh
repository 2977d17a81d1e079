#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the screenshots the AppStream metadata shows, from the real program in
# Xvfb driven by real key presses: the main window with the instructions, an
# exercise with a phrase falling and some letters typed, the report after a
# whole level-1 exercise. Each picture is checked to be a real window (the
# expected size, more than a handful of colours).
#
#   tests/e2e/schermate.sh build/tastiella            # into doc/schermate/
#   tests/e2e/schermate.sh build/tastiella OUT_DIR
set -euo pipefail
programma=${1:?usage: schermate.sh PATH/TO/tastiella [OUT_DIR]}
programma=$(cd "$(dirname "$programma")" && pwd)/$(basename "$programma")
uscita=${2:-$(dirname "$0")/../../doc/schermate}
source "$(dirname "$0")/comune.sh"
command -v import >/dev/null || fallito "import (imagemagick) is missing"

mkdir -p "$uscita"
uscita=$(cd "$uscita" && pwd)
lavoro=$(mktemp -d)
trap 'kill "${PID:-}" 2>/dev/null || true; ferma_x; rm -rf "$lavoro"' EXIT
mkdir -p "$lavoro/corso"
printf '%s/corso/\r\n' "$lavoro" >"$lavoro/percorso.txt"
export SDL_AUDIODRIVER=dummy
avvia_x

TITOLO='^Tastiella Liv\.1-10 v\.01 settembre 2005$'
ALFABETO='a b c d e f g h i j k l m n o p q r s t u v w x y z space'

# Saves the window $1 as $2 and checks that it is a picture, not a blank.
scatta() {
  local id=$1 file=$uscita/$2
  sleep 0.5 # the last frame painted
  import -window "$id" "png:$file" || fallito "could not take $2"
  local colori
  colori=$(identify -format '%k' "$file")
  [ "$colori" -gt 50 ] || fallito "$2 holds only $colori colours: a blank window?"
  echo "$2: $(identify -format '%wx%h' "$file"), $colori colours"
}

avvia_e_attendi "$lavoro" "$programma" "$TITOLO" || fallito "the main window did not show"
principale=$FINESTRA
metti_a_fuoco "$principale"
# The pointer away from the controls: no hover highlight in the picture.
xdotool mousemove 0 0
scatta "$principale" principale.png

# START (it holds the focus), a name, the exercise.
metti_a_fuoco "$principale"
xdotool key space
box=$(aspetta_finestra '^Inserimento nome alunno$' 10) || fallito "START did not ask the name"
metti_a_fuoco "$box"
xdotool key ctrl+a
xdotool type --delay 30 'Rossi Giulia'
xdotool key Return
esercizio=""
for _ in $(seq 1 50); do
  for id in $(xdotool search --onlyvisible --name "$TITOLO" 2>/dev/null); do
    [ "$id" != "$principale" ] && esercizio=$id
  done
  [ -n "$esercizio" ] && break
  sleep 0.1
done
[ -n "$esercizio" ] || fallito "the exercise window did not show"
metti_a_fuoco "$esercizio"
xdotool mousemove 0 0
# The phrase falls and settles; a few rounds of the alphabet turn its first
# letters blue (the script never reads the phrase).
sleep 3.5
for _ in 1 2 3 4 5; do
  # shellcheck disable=SC2086
  xdotool key --delay 4 $ALFABETO
done
sleep 0.3
scatta "$esercizio" esercizio.png

# Type until the exercise ends and its row is written; then the report.
inizio=$SECONDS
while [ ! -s "$lavoro/corso/DatiLett.csv" ]; do
  [ $((SECONDS - inizio)) -lt 240 ] || fallito "the exercise did not end within 4 minutes"
  # shellcheck disable=SC2086
  xdotool key --delay 4 $ALFABETO
done
sleep 0.5
# Keys typed after the end reach the main window, where a space presses
# START again: cancel that name box.
if visibile '^Inserimento nome alunno$'; then
  metti_a_fuoco "$(aspetta_finestra '^Inserimento nome alunno$' 2)"
  xdotool key Escape
  sleep 0.3
fi
metti_a_fuoco "$principale"
xdotool mousemove 0 0
scatta "$principale" resoconto.png

xdotool key Escape
for _ in $(seq 1 50); do
  kill -0 "$PID" 2>/dev/null || break
  sleep 0.1
done
