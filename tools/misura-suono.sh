#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the sound costs in real play: the game in Xvfb on SDL's disk output
# (a device that wakes like hardware), the sound switched on from the menu
# (Modifica → Suono) or left off, then whole exercises typed from the
# keyboard (the alphabet round and round, as tests/e2e does). Prints one line:
#
#   riposo_sveglie=<wakes/s> riposo_cpu=<% of one core> sveglie_fili=<per thread>
#   hwm_dopo_1=<KiB> hwm_dopo_N=<KiB> max_rss=<KiB, /usr/bin/time -v>
#
# The rest is 10 s inside the first exercise once its first phrase has
# landed and before any key: letters at rest, no cue, the tune stopped.
# With the sound on the first sound opens the output (the tune, from the
# menu), so the peak covers the whole audio stack.
#
#   tools/misura-suono.sh PROGRAM [acceso|spento] [EXERCISES]
set -euo pipefail
programma=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
suono=${2:-acceso}
esercizi=${3:-10}
source "$(dirname "$0")/../tests/e2e/comune.sh"

lavoro=$(mktemp -d)
trap 'kill "${TEMPO_PID:-}" 2>/dev/null || true; ferma_x; rm -rf "$lavoro"' EXIT
mkdir -p "$lavoro/corso" "$lavoro/stato" "$lavoro/casa"
printf '%s/corso/\r\n' "$lavoro" > "$lavoro/percorso.txt"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
export XDG_STATE_HOME="$lavoro/stato" HOME="$lavoro/casa"
avvia_x

(cd "$lavoro" && exec /usr/bin/time -v -o "$lavoro/time.txt" "$programma") 2>"$lavoro/errori" &
TEMPO_PID=$!
for _ in $(seq 1 100); do
  PID=$(pgrep -P "$TEMPO_PID" || true)
  [ -n "$PID" ] && break
  sleep 0.1
done
[ -n "$PID" ] || fallito "the program did not start"
TITOLO='^Tastiella Liv'
fine=$((SECONDS + 60))
until visibile "$TITOLO"; do
  [ $SECONDS -lt $fine ] || fallito "the main window did not show"
  if visibile '^Tastiella$'; then # no mixer here: the start-up box
    xdotool windowfocus --sync "$(aspetta_finestra '^Tastiella$' 2)" 2>/dev/null || true
    xdotool key Return
  fi
  sleep 0.2
done
PRINCIPALE=$(aspetta_finestra "$TITOLO" 5)
xdotool windowfocus --sync "$PRINCIPALE"
sleep 1

if [ "$suono" = acceso ]; then
  # Modifica is the menu bar's second item; Suono is its menu's last.
  eval "$(xdotool getwindowgeometry --shell "$PRINCIPALE")"
  xdotool mousemove $((X + 70)) $((Y + 9)) click 1
  sleep 0.7
  xdotool key Up Return
  xdotool mousemove 0 0
  sleep 1
  grep -q SDLAudio /proc/"$PID"/task/*/comm || fallito "the sound did not come on"
fi

# Wakes (voluntary and forced switches) and CPU of every thread.
istantanea() {
  local t
  for t in /proc/"$PID"/task/*; do
    printf '%s %s %s %s\n' "${t##*/}" "$(tr ' ' _ < "$t/comm")" \
      "$(awk '/voluntary_ctxt_switches/ {s += $2} END {print s}' "$t/status")" \
      "$(awk '{print $1}' "$t/schedstat")"
  done 2>/dev/null
}
hwm() { awk '/VmHWM/ {print $2}' /proc/"$PID"/status; }

picchi=()
for n in $(seq 1 "$esercizi"); do
  premi_start_e_nome "Misura"
  aspetta_esercizio
  if [ "$n" = 1 ]; then
    # The pause, then the first phrase falls: at rest once the window's
    # thread wakes less than 5 times in a second (at most 40 s).
    sleep 2
    for _ in $(seq 1 40); do
      a=$(awk '/voluntary_ctxt_switches/ {s += $2} END {print s}' /proc/"$PID"/status)
      sleep 1
      b=$(awk '/voluntary_ctxt_switches/ {s += $2} END {print s}' /proc/"$PID"/status)
      [ $((b - a)) -lt 5 ] && break
    done
    istantanea > "$lavoro/prima"
    sleep 10
    istantanea > "$lavoro/dopo"
    riposo=$(join "$lavoro/prima" "$lavoro/dopo" | awk '
      { sv = $6 - $3; ns = $7 - $4; tot += sv; cpu += ns; if (sv > 0) fili = fili sprintf("%s:%.1f,", $2, sv / 10) }
      END { printf "riposo_sveglie=%.1f riposo_cpu=%.3f sveglie_fili=%s", tot / 10, cpu / 1e7 / 10, fili }')
  fi
  batti_fino_a bash -c "! xdotool search --onlyvisible --name '$TITOLO' | grep -qv '^$PRINCIPALE\$'"
  annulla_nomi_vaganti
  picchi+=("$(hwm)")
done
kill "$PID"
wait "$TEMPO_PID" 2>/dev/null || true
max_rss=$(awk -F': ' '/Maximum resident/ {print $2}' "$lavoro/time.txt")
echo "$riposo hwm_dopo_1=${picchi[0]} hwm_dopo_$esercizi=${picchi[-1]} max_rss=$max_rss esercizi=$(($(wc -l < "$lavoro/corso/DatiLett.txt") - 1))"
