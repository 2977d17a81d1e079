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

# ---- A pupil's exercise, from the keyboard alone --------------------------
# The functions below drive the game's main window PRINCIPALE, whose title
# (and the exercise window's) matches TITOLO: both set by the caller.

# xdotool types a letter missing from the keyboard map (the ò of a name) by
# binding it to a spare key for a moment; a program slow to read the key
# under load then finds the binding gone and gets no letter. The letter gets
# a key of its own for the whole run instead.
lega_o_accentata() {
  local libero
  libero=$(xmodmap -pke | awk 'NF == 3 && $1 == "keycode" { n = $2 } END { print n }')
  [ -n "$libero" ] || fallito "no spare key in the keyboard map"
  xmodmap -e "keycode $libero = ograve Ograve"
}

# START holds the focus on the main window: Space presses it, and the name
# box takes the keyboard; the name $1 is typed and confirmed.
premi_start_e_nome() {
  aspetta_fuoco "$PRINCIPALE" || fallito "the main window does not hold the keyboard"
  xdotool key space
  local box
  box=$(aspetta_finestra '^Inserimento nome alunno$' 30) || fallito "START did not ask the name"
  aspetta_fuoco "$box" || fallito "the name box did not take the keyboard"
  xdotool key ctrl+a
  # The accented letter goes by its own key (lega_o_accentata): "xdotool
  # type" decodes the text by the locale, and under C or when rebinding under
  # load it can lose it.
  local resto=$1
  while [[ $resto == *ò* ]]; do
    xdotool type --delay 30 "${resto%%ò*}"
    xdotool key ograve
    resto=${resto#*ò}
  done
  [ -z "$resto" ] || xdotool type --delay 30 "$resto"
  # The exercise clock starts at this Return: so does the test's stopwatch.
  AVVIO_NS=$(date +%s%N)
  xdotool key Return
  local fine=$((SECONDS + 30))
  while visibile '^Inserimento nome alunno$' && [ $SECONDS -lt $fine ]; do sleep 0.1; done
}

# The exercise window: the one visible window with the caption that is not
# the main window.
finestra_esercizio() {
  local id
  for id in $(xdotool search --onlyvisible --name "$TITOLO" 2>/dev/null); do
    [ "$id" != "$PRINCIPALE" ] && { echo "$id"; return 0; }
  done
  return 1
}

# Waits for the exercise window after START (its id in `esercizio`): it
# takes the keyboard itself.
aspetta_esercizio() {
  esercizio=""
  local fine=$((SECONDS + 30))
  while [ $SECONDS -lt $fine ]; do
    esercizio=$(finestra_esercizio) && break
    sleep 0.1
  done
  [ -n "$esercizio" ] || fallito "the exercise window did not show"
  aspetta_fuoco "$esercizio" || fallito "the exercise window did not take the keyboard"
}

# Types the alphabet round and round into the exercise just started (the
# test never reads the phrase from inside the program) until the command
# given says the exercise ended, within 4 minutes; `tasti` counts the keys.
batti_fino_a() {
  local inizio=$SECONDS
  local alfabeto='a b c d e f g h i j k l m n o p q r s t u v w x y z space'
  tasti=0
  sleep 1.2 # the pause before the first phrase
  until "$@"; do
    [ $((SECONDS - inizio)) -lt 240 ] || fallito "the exercise did not end within 4 minutes"
    # shellcheck disable=SC2086
    xdotool key --delay 4 $alfabeto
    tasti=$((tasti + 27))
  done
}

# The keys typed after the end of an exercise reach the main window, where a
# space presses START again: cancel every name box that opens until the
# program has been quiet for two seconds with the main window in front. Such
# a box comes from keys racing the end of the exercise, not from the pupil's
# path, so when the keyboard has not reached it the test hands it over, as a
# window manager would.
annulla_nomi_vaganti() {
  local quieto=0 fine=$((SECONDS + 60)) box
  while [ $quieto -lt 20 ] && [ $SECONDS -lt $fine ]; do
    if visibile '^Inserimento nome alunno$'; then
      box=$(aspetta_finestra '^Inserimento nome alunno$' 2) || continue
      aspetta_fuoco "$box" 3 || xdotool windowfocus --sync "$box" 2>/dev/null || true
      xdotool key Escape
      quieto=0
    elif finestra_esercizio >/dev/null; then
      quieto=0
    else
      quieto=$((quieto + 1))
    fi
    sleep 0.1
  done
}

# Esc on the main window ends the program PID.
chiudi_con_esc() {
  aspetta_fuoco "$PRINCIPALE" || fallito "the main window did not take the keyboard back"
  xdotool key Escape
  for _ in $(seq 1 50); do
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.1
  done
  ! kill -0 "$PID" 2>/dev/null || fallito "Esc on the main window did not end the program"
}
