# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers for driving the real program in a real X server, as a pupil would:
# real key presses through the X test extension, nothing read from inside.
# The X server itself and the window moves come from tools/x-di-prova.sh.
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/x-di-prova.sh"

# Waits (up to $2 seconds, default 20) until the window $1 holds the
# keyboard focus, given by the program itself: no pointer, no window manager.
aspetta_fuoco() {
  local id=$1 limite=${2:-20}
  local fine=$((SECONDS + limite))
  while [ $SECONDS -lt $fine ]; do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ] && return 0
    sleep 0.1
  done
  return 1
}

# Starts the program $2 in the folder $1 (PID is its process) and answers the
# start-up message box if one shows (no mixer on a machine without a sound
# card); FINESTRA is the id of the window whose title matches $3 once it
# shows. Not to be called in $(...): PID and FINESTRA must reach the caller.
avvia_e_attendi() {
  local cartella=$1 programma=$2 titolo=$3 prova errori
  errori=$(mktemp)
  for prova in 1 2; do
    # Its messages are shown as ever and kept, to tell why it ended.
    (cd "$cartella" && exec "$programma") 2> >(tee "$errori" >&2) &
    PID=$!
    local fine=$((SECONDS + 60))
    while [ $SECONDS -lt $fine ]; do
      if visibile '^Tastiella$'; then
        xdotool windowfocus --sync "$(aspetta_finestra '^Tastiella$' 2)" 2>/dev/null || true
        xdotool key Return
        sleep 0.3
      fi
      visibile "$titolo" && break
      kill -0 "$PID" 2>/dev/null || break
      sleep 0.1
    done
    FINESTRA=$(aspetta_finestra "$titolo" 5) && { rm -f "$errori"; return 0; }
    # The program ended or never showed. Only when it could not reach the X
    # server is that the test bench's fault rather than the program's: then
    # once more, on a new server if the old one is gone. Seen now and then:
    # a connection refused by a server that answers other clients before
    # and after.
    kill -0 "$PID" 2>/dev/null && break
    [ "$prova" = 1 ] || break
    if x_risponde; then
      grep -q 'could not connect to display' "$errori" || break
      echo "the program could not connect to the X server, which answers: once more" >&2
    else
      echo "starting a new X server and the program again" >&2
      ferma_x
      avvia_x
    fi
    sleep 0.5
  done
  rm -f "$errori"
  return 1
}
