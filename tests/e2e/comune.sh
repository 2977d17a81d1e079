# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers for driving the real program in a real X server, as a pupil would:
# real key presses through the X test extension, nothing read from inside.

# Starts Xvfb on a free display and exports DISPLAY; the server's own
# messages go to XVFB_LOG, shown when the server is found gone.
avvia_x() {
  local fd_file
  fd_file=$(mktemp)
  XVFB_LOG=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fd_file" 2>"$XVFB_LOG" &
  XVFB_PID=$!
  local i
  # A loaded machine may take a while to start the server.
  for i in $(seq 1 300); do
    [ -s "$fd_file" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$fd_file" ] || fallito "Xvfb did not start: $(cat "$XVFB_LOG")"
  DISPLAY=":$(head -n1 "$fd_file")"
  export DISPLAY
  rm -f "$fd_file"
}

ferma_x() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait "${XVFB_PID:-}" 2>/dev/null || true
  rm -f "${XVFB_LOG:-}"
}

# Does the X server answer? If not, says on stderr what is known of it.
x_risponde() {
  xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
  {
    echo "the X server on $DISPLAY does not answer;" \
      "its process $XVFB_PID is $(kill -0 "$XVFB_PID" 2>/dev/null && echo alive || echo gone)"
    ls -l /tmp/.X11-unix/ 2>&1
    echo "Xvfb said:"
    cat "${XVFB_LOG:-/dev/null}"
  } >&2
  return 1
}

# Waits (up to $2 seconds, default 20) for a visible window whose title
# matches the regular expression $1; prints its id.
aspetta_finestra() {
  local titolo=$1 limite=${2:-20} id=""
  local fine=$((SECONDS + limite))
  while [ $SECONDS -lt $fine ]; do
    id=$(xdotool search --onlyvisible --name "$titolo" 2>/dev/null | tail -n1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Is a window with this title visible right now?
visibile() {
  xdotool search --onlyvisible --name "$1" >/dev/null 2>&1
}

# Gives a window the keyboard focus: with no window manager, put the pointer
# on it and focus it.
metti_a_fuoco() {
  local id=$1
  xdotool windowraise "$id" 2>/dev/null || true
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  sleep 0.2
}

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
  local cartella=$1 programma=$2 titolo=$3 prova
  for prova in 1 2; do
    (cd "$cartella" && exec "$programma") &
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
    FINESTRA=$(aspetta_finestra "$titolo" 5) && return 0
    # The program ended or never showed. Only when the X server itself has
    # gone is that the test bench's fault rather than the program's: then
    # start a new server and the program once more.
    kill -0 "$PID" 2>/dev/null && return 1
    x_risponde && return 1
    [ "$prova" = 1 ] || return 1
    echo "starting a new X server and the program again" >&2
    ferma_x
    avvia_x
  done
  return 1
}

fallito() {
  echo "FAILED: $*" >&2
  exit 1
}
