#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A blind pupil's session: the real program in a real X server with the
# desktop's accessibility bus, played from the keyboard alone while a screen
# reader's view of it (AT-SPI, read by lettore_schermo.py) says what is on
# screen: the controls' names, the name box's field, each phrase and how much
# of it is typed, the status panels, and at the end the report.
set -euo pipefail
programma=${1:?usage: accessibilita_e2e.sh PATH/TO/tastiella}
programma=$(cd "$(dirname "$programma")" && pwd)/$(basename "$programma")
qui=$(cd "$(dirname "$0")" && pwd)
source "$qui/comune.sh"

# Under AddressSanitizer, Qt's accessibility bridge keeps one object to the
# end of the process, which LeakSanitizer reports from inside libQt6Gui, not
# from the game: leaks are left to the other tests, memory errors still end
# the program and fail this one.
if ldd "$programma" | grep -q libasan; then
  export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}detect_leaks=0"
fi
lettore=(/usr/bin/python3 "$qui/lettore_schermo.py")

lavoro=$(mktemp -d)
trap 'kill "${PID:-}" "${ASCOLTO_PID:-}" "${REGISTRO_PID:-}" "${BUS_PID:-}" 2>/dev/null || true;
      [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null;
      ferma_x; rm -rf "$lavoro"' EXIT
mkdir -p "$lavoro/corso"
printf '%s/corso/\r\n' "$lavoro" > "$lavoro/percorso.txt"
export SDL_AUDIODRIVER=dummy
avvia_x

# A session bus of our own, the accessibility bus and its registry.
eval "$(dbus-launch --sh-syntax)"
export DBUS_SESSION_BUS_ADDRESS DBUS_SESSION_BUS_PID
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
BUS_PID=$!
sleep 0.5
/usr/libexec/at-spi2-registryd >/dev/null 2>&1 &
REGISTRO_PID=$!
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0

# What the program announces, heard as a screen reader hears it.
"${lettore[@]}" ascolta "$lavoro/annunci" &
ASCOLTO_PID=$!
for _ in $(seq 1 100); do
  grep -q ready "$lavoro/annunci" 2>/dev/null && break
  sleep 0.1
done

TITOLO='^Tastiella Liv\.1-10 v\.01 settembre 2005$'
# Waits for the main window (the start-up message answered on the way) and
# prints its id.
aspetta_principale() {
  local fine=$((SECONDS + 30))
  while [ $SECONDS -lt $fine ] && ! visibile "$TITOLO"; do
    # No mixer on a machine without a sound card: the start-up message.
    if visibile '^Tastiella$'; then
      xdotool windowfocus --sync "$(aspetta_finestra '^Tastiella$' 2)" 2>/dev/null || true
      xdotool key Return
    fi
    sleep 0.2
  done
  aspetta_finestra "$TITOLO" 5
}
(cd "$lavoro" && exec "$programma") &
PID=$!
principale=$(aspetta_principale) || fallito "the main window did not show"
# With no window manager, the window is given the keyboard as one would.
xdotool windowfocus --sync "$principale"
sleep 0.3

"${lettore[@]}" controlli || fallito "the main window is not readable"

# START holds the focus: Space presses it, the name box opens with the
# keyboard in its field.
xdotool key space
aspetta_finestra '^Inserimento nome alunno$' 10 >/dev/null || fallito "START did not ask the name"
"${lettore[@]}" casella || fallito "the name field is not readable"
nome='Verdi Anna'
xdotool key ctrl+a
xdotool type --delay 40 "$nome"
xdotool key Return

# Every phrase as the screen reader reads it, typed back without a mistake.
precedente=""
for numero in 1 2 3 4; do
  frase=$("${lettore[@]}" frase "$precedente") || fallito "phrase $numero was not read"
  echo "phrase $numero heard: '$frase'"
  if [ "$numero" = 1 ]; then
    "${lettore[@]}" pannelli || fallito "the status panels are not readable"
    xdotool type --delay 60 "${frase:0:3}"
    "${lettore[@]}" avanzamento 3 || fallito "the progress was not told"
    xdotool type --delay 60 "${frase:3}"
  else
    xdotool type --delay 60 "$frase"
  fi
  precedente=$frase
done

"${lettore[@]}" resoconto "$nome" > "$lavoro/resoconto" || fallito "the report was not read"
cat "$lavoro/resoconto"
grep -qx 'Errori    :  0' "$lavoro/resoconto" || fallito "typing what was heard made mistakes"
echo "a whole exercise played from what the screen reader said"
"${lettore[@]}" annunci "$lavoro/annunci" || fallito "changes were not announced"

xdotool key Escape
for _ in $(seq 1 50); do
  kill -0 "$PID" 2>/dev/null || break
  sleep 0.1
done
! kill -0 "$PID" 2>/dev/null || fallito "Esc on the main window did not end the program"
stato=0
wait "$PID" || stato=$?
[ "$stato" -eq 0 ] || fallito "the program ended with status $stato"

# Started without a session bus (a kiosk, a lab machine with no desktop
# session): the game asks the D-Bus library for no bus of its own, so no
# bus daemon is left running after it.
demoni=$(pgrep -c -x dbus-daemon || true)
(cd "$lavoro" && exec env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR "$programma") &
PID=$!
principale=$(aspetta_principale) || fallito "the main window did not show without a session bus"
[ "$(pgrep -c -x dbus-daemon || true)" = "$demoni" ] || fallito "a bus daemon was started for the game"
xdotool windowfocus --sync "$principale"
xdotool key Escape
wait "$PID" || fallito "the program started without a session bus ended badly"
echo "started without a session bus, and started none"
