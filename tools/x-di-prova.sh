# SPDX-License-Identifier: GPL-3.0-or-later
# A virtual X server for the programs that need one, and the few moves that
# drive a window in it: shared by the end-to-end tests and the benchmarks.
# XVFB_OPZIONI adds options to the server's command line.

# Starts Xvfb on a free display and exports DISPLAY; the server's own
# messages go to XVFB_LOG, shown when the server is found gone. The display
# number is drawn at random from a high range rather than the first free
# one: a server started right after the last one ended never takes over its
# number (":0", again and again), which is where a program was seen to find
# no server to connect to. The server never resets (-noreset): a desktop's
# server is held by the desktop's own clients, while Xvfb would reset each
# time its last client leaves, between two starts of a program, dropping the
# keyboard map a test set and refusing whoever connects meanwhile.
avvia_x() {
  local fd_file numero prova i
  fd_file=$(mktemp)
  XVFB_LOG=$(mktemp)
  for prova in $(seq 1 20); do
    numero=$((100 + RANDOM % 800))
    [ -e "/tmp/.X$numero-lock" ] || [ -e "/tmp/.X11-unix/X$numero" ] && continue
    : >"$fd_file"
    Xvfb ":$numero" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset ${XVFB_OPZIONI:-} 3>"$fd_file" 2>"$XVFB_LOG" &
    XVFB_PID=$!
    # A loaded machine may take a while to start the server.
    for i in $(seq 1 300); do
      [ -s "$fd_file" ] && break
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    [ -s "$fd_file" ] && break
    # Taken meanwhile by another server: the next number.
    wait "$XVFB_PID" 2>/dev/null || true
  done
  [ -s "$fd_file" ] || fallito "Xvfb did not start: $(cat "$XVFB_LOG")"
  DISPLAY=":$(head -n1 "$fd_file")"
  export DISPLAY
  rm -f "$fd_file"
  # Ready when it answers a client.
  for i in $(seq 1 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  x_risponde || fallito "Xvfb on $DISPLAY does not answer"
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

fallito() {
  echo "FAILED: $*" >&2
  exit 1
}
