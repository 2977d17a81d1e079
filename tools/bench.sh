#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints one table of the game's performance figures, each with the command
# that produced it. Needs a built tree (make build), Xvfb and xdotool; Tux
# Typing (Debian's tuxtype), when installed, runs alternately with the game
# as a peer, so the ratios compare runs of the same moment.
# RIPETIZIONI (default 9) sets how many start-ups each median takes.
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
nome_build=$build
build=$(cd "$build" && pwd)
programma="$build/tastiella"
misura="$build/bench/avvio/misura_avvio"
ripetizioni=${RIPETIZIONI:-9}
spia="$build/bench/x/spia_x"
source tools/x-di-prova.sh
export SDL_AUDIODRIVER=dummy
tmp=$(mktemp -d)
trap 'kill "${PID:-}" "${BUS_PID:-}" "${SPIA_PID:-}" 2>/dev/null || true; ferma_x; rm -rf "$tmp"' EXIT
# The server stays up between clients (avvia_x starts it with -noreset): a
# program that opens a second connection at start-up, as Tux Typing does,
# would otherwise be refused while the server resets.
avvia_x
# A desktop session always has a session bus, and a Qt program connects to
# it at start-up (its accessibility bridge does). Without one the D-Bus
# library starts a bus of its own at every start, which no desktop does: the
# programs run with one bus started here, and one row shows a start without.
BUS_PID=""
if command -v dbus-daemon >/dev/null 2>&1; then
  { read -r DBUS_SESSION_BUS_ADDRESS; read -r BUS_PID; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
  export DBUS_SESSION_BUS_ADDRESS
fi
righe=()
riga() { righe+=("| $1 | $2 | \`$3\` |"); }

mediana() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
# The value of key=... in a line of misura_avvio.
campo() { sed -n "s/.* \?$1=\([^ ]*\).*/\1/p"; }

peer=""
for p in /usr/games/tuxtype tuxtype; do
  if command -v "$p" >/dev/null 2>&1; then peer=$(command -v "$p"); break; fi
done
mkdir -p "$tmp/casa" "$tmp/lavoro/corso"
printf '%s/corso/\r\n' "$tmp/lavoro" > "$tmp/lavoro/percorso.txt"

# Two machines: one without a mixer (the start-up box shows first), one with
# a test sound card (an ALSA control plugin; SDL plays on its silent output).
printf 'ctl.default { type hw card 31 }\n' > "$tmp/senza.conf"
plugin=$(find "$build/tests/platform" -name 'libasound_module_ctl_tastiella_prova.so' 2>/dev/null | head -n1)
if [ -n "$plugin" ]; then
  printf 'ctl_type.tastiella_prova { lib "%s" }\nctl.default {\n  type tastiella_prova\n  file "%s"\n}\n' \
    "$plugin" "$tmp/scheda.txt" > "$tmp/scheda.conf"
fi

avvio_gioco() { # $1 = alsa config, $2 = title prefix, extra args to misura_avvio
  local conf=$1 titolo=$2; shift 2
  (cd "$tmp/lavoro" && HOME="$tmp/casa" ALSA_CONFIG_PATH="$conf" env ${SENZA_BUS:+-u DBUS_SESSION_BUS_ADDRESS} \
    "$misura" -t "$titolo" "$@" -- "$programma")
}
avvio_peer() {
  (cd "$tmp/casa" && HOME="$tmp/casa" env ${SENZA_BUS:+-u DBUS_SESSION_BUS_ADDRESS} "$misura" "$@" -- "$peer")
}

# 1. Start-up, alternated with the peer: exec to the first window mapped.
declare -A ms cpu hwm
# One start of each first, unmeasured: the first reaches files and bus
# services no later start has to.
avvio_gioco "$tmp/senza.conf" 'Tastiella' >/dev/null 2>&1 || true
[ -n "$peer" ] && { avvio_peer >/dev/null 2>&1 || true; }
for scenario in box card senzabus; do
  [ "$scenario" != box ] && [ -z "$plugin" ] && continue
  [ "$scenario" = senzabus ] && [ -z "$BUS_PID" ] && continue
  conf="$tmp/senza.conf"; titolo='Tastiella'; SENZA_BUS=""
  [ "$scenario" != box ] && { conf="$tmp/scheda.conf"; titolo='Tastiella Liv'; }
  [ "$scenario" = senzabus ] && SENZA_BUS=1
  : > "$tmp/g_$scenario"; : > "$tmp/p_$scenario"
  for _ in $(seq 1 "$ripetizioni"); do
    avvio_gioco "$conf" "$titolo" >> "$tmp/g_$scenario"
    if [ -n "$peer" ]; then avvio_peer >> "$tmp/p_$scenario"; fi
  done
  for chi in g p; do
    [ -s "$tmp/${chi}_$scenario" ] || continue
    ms[$chi$scenario]=$(campo ms < "$tmp/${chi}_$scenario" | mediana)
    cpu[$chi$scenario]=$(campo cpu < "$tmp/${chi}_$scenario" | mediana)
    hwm[$chi$scenario]=$(campo hwm < "$tmp/${chi}_$scenario" | mediana)
  done
done
SENZA_BUS=""
rapporto() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
cmd_avvio="ALSA_CONFIG_PATH=@CONF@ $nome_build/bench/avvio/misura_avvio -t TITLE -- $nome_build/tastiella; alternated with misura_avvio -- $peer; both with a session bus (dbus-daemon --session)"
if [ -n "${ms[gbox]:-}" ]; then
  testo="${ms[gbox]} ms wall, ${cpu[gbox]} ms CPU"
  [ -n "${ms[pbox]:-}" ] && testo+="; Tux ${ms[pbox]} ms wall, ${cpu[pbox]} ms CPU; ratio wall $(rapporto "${ms[gbox]}" "${ms[pbox]}"), CPU $(rapporto "${cpu[gbox]}" "${cpu[pbox]}")"
  riga "exec → first window mapped (\"Non trovo il mixer.\" box, no card), median of $ripetizioni" "$testo" "${cmd_avvio/@CONF@/senza.conf}"
fi
if [ -n "${ms[gcard]:-}" ]; then
  testo="${ms[gcard]} ms wall, ${cpu[gcard]} ms CPU"
  [ -n "${ms[pcard]:-}" ] && testo+="; Tux ${ms[pcard]} ms wall, ${cpu[pcard]} ms CPU; ratio wall $(rapporto "${ms[gcard]}" "${ms[pcard]}"), CPU $(rapporto "${cpu[gcard]}" "${cpu[pcard]}")"
  riga "exec → main window mapped (test sound card, no box), median of $ripetizioni" "$testo" "${cmd_avvio/@CONF@/scheda.conf}"
  testo="$(mib "${hwm[gcard]}")"
  [ -n "${hwm[pcard]:-}" ] && testo+="; Tux $(mib "${hwm[pcard]}")"
  riga "peak memory (VmHWM) when the main window maps, median of $ripetizioni" "$testo" "same runs, /proc/PID/status"
fi
if [ -n "${ms[gsenzabus]:-}" ]; then
  testo="${ms[gsenzabus]} ms wall, ${cpu[gsenzabus]} ms CPU"
  [ -n "${ms[psenzabus]:-}" ] && testo+="; Tux ${ms[psenzabus]} ms wall, ${cpu[psenzabus]} ms CPU; ratio wall $(rapporto "${ms[gsenzabus]}" "${ms[psenzabus]}"), CPU $(rapporto "${cpu[gsenzabus]}" "${cpu[psenzabus]}")"
  # The same start with and without the bus: without one the game asks for
  # none, so it should cost no more.
  [ -n "${ms[gcard]:-}" ] && testo+="; without/with a session bus: wall $(rapporto "${ms[gsenzabus]}" "${ms[gcard]}")"
  riga "exec → main window mapped with no session bus, median of $ripetizioni" "$testo" \
    "env -u DBUS_SESSION_BUS_ADDRESS ALSA_CONFIG_PATH=scheda.conf $nome_build/bench/avvio/misura_avvio -t TITLE -- $nome_build/tastiella; alternated with the same for $peer"
fi

# 2. The idle main window: CPU over 10 s after a second's settling.
if [ -n "$plugin" ]; then
  g=$(avvio_gioco "$tmp/scheda.conf" 'Tastiella Liv' -r 10)
  testo="$(campo idle <<<"$g") % of one core, VmHWM after $(mib "$(campo hwm_dopo <<<"$g")")"
  if [ -n "$peer" ]; then
    p=$(avvio_peer -r 10)
    testo+="; Tux at its menu $(campo idle <<<"$p") %"
  fi
  riga "CPU, main window idle 10 s (sound off)" "$testo" \
    "ALSA_CONFIG_PATH=scheda.conf $nome_build/bench/avvio/misura_avvio -t 'Tastiella Liv' -r 10 -- $nome_build/tastiella"
fi

# 3. The exercise window: falling, at rest, key to blue. A phrase falls for
#    about two seconds, so one run gives a small sample: the figures are
#    medians over FOTOGRAMMI runs (default 5), alternated with Tux Typing's
#    Fish Cascade. Both talk to the X server through bench/x/spia_x, which
#    counts what each frame sends and how often the program waits for an
#    answer (a round trip).
fotogrammi_n=${FOTOGRAMMI:-5}
vero=$DISPLAY
for n in $(seq 1 50); do
  finto=$((100 + RANDOM % 800))
  [ -e "/tmp/.X$finto-lock" ] || [ -e "/tmp/.X11-unix/X$finto" ] || break
done
"$spia" -d "$vero" -l ":$finto" -o "$tmp/spia.log" > "$tmp/spia.pronta" &
SPIA_PID=$!
for _ in $(seq 1 50); do [ -s "$tmp/spia.pronta" ] && break; sleep 0.1; done
# CPU of every thread of a process so far, nanoseconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {print s + 0}'; }
# Tux Typing, Fish Cascade, easy, short words: fish with words fall for
# SECONDS once the game has begun. Prints frames=, cpu_ns=, secondi= and
# the proxy's figures for those seconds.
tux_cade() {
  local secondi=$1 pid finestra t0 t1 c0 c1 casa X Y WIDTH HEIGHT SCREEN
  # A home of its own each time: Tux Typing keeps the last menu choice.
  casa=$(mktemp -d -p "$tmp")
  (cd "$casa" && HOME="$casa" DISPLAY=":$finto" exec "$peer" -w -ns) >/dev/null 2>&1 &
  pid=$!
  finestra=$(aspetta_finestra '^Tux Typing$' 20) || { kill -KILL "$pid"; wait "$pid" 2>/dev/null; return 1; }
  sleep 2
  # The pointer chooses a menu item too: it goes to a corner, off the menus.
  eval "$(xdotool getwindowgeometry --shell "$finestra")"
  xdotool mousemove $((X + WIDTH - 5)) $((Y + 5))
  xdotool windowfocus --sync "$finestra" 2>/dev/null || xdotool windowfocus "$finestra"
  # Fish Cascade, Easy, the first word list; a menu still opening may miss
  # a key, so one more until the fish fall (frames without a pause).
  for _ in 1 2 3; do xdotool key Return; sleep 1.5; done
  for _ in 1 2 3; do
    sleep 1
    t1=$("$spia" --adesso)
    [ "$("$spia" --riassumi "$tmp/spia.log" "$pid" "$(awk -v t="$t1" 'BEGIN {print t - 1}')" "$t1" |
      sed -E 's/.*picture_bursts=([0-9]+).*/\1/')" -ge 8 ] && break
    xdotool key Return
  done
  sleep 1
  t0=$("$spia" --adesso); c0=$(cpu_ns "$pid")
  sleep "$secondi"
  t1=$("$spia" --adesso); c1=$(cpu_ns "$pid")
  # It does not end on SIGTERM in the middle of a game.
  kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  sleep 0.3
  echo "cpu_ns=$((c1 - c0)) secondi=$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}') $("$spia" --riassumi "$tmp/spia.log" "$pid" "$t0" "$t1")"
}
: > "$tmp/fotogrammi"; : > "$tmp/x_gioco"; : > "$tmp/tux"
for _ in $(seq 1 "$fotogrammi_n"); do
  DISPLAY=":$finto" "$build/bench/engine/cpu_fotogrammi" 2>/dev/null > "$tmp/uno" || true
  cat "$tmp/uno" >> "$tmp/fotogrammi"
  # "falling:   cpu 2.54% of one core, 58.4 frames/s painted (1.9 s), 111 frames, 436 us CPU
  #  per frame, window T0 T1 pid PID"
  read -r fotogrammi t0 t1 pid < <(sed -nE 's/^falling:.* ([0-9]+) frames, .*window ([0-9.]+) ([0-9.]+) pid ([0-9]+).*/\1 \2 \3 \4/p' "$tmp/uno") || true
  if [ -n "${pid:-}" ]; then
    sleep 0.3
    echo "frames=$fotogrammi $("$spia" --riassumi "$tmp/spia.log" "$pid" "$t0" "$t1")" >> "$tmp/x_gioco"
  fi
  if [ -n "$peer" ]; then tux_cade 8 >> "$tmp/tux" || true; fi
done
# "falling:   cpu 2.54% of one core, 58.4 frames/s painted (1.9 s)"
fase() {
  local cpu fps sveglie
  cpu=$(grep "^$1" "$tmp/fotogrammi" | sed -E 's/.*cpu ([0-9.]+)%.*/\1/' | mediana)
  fps=$(grep "^$1" "$tmp/fotogrammi" | sed -E 's/.*, ([0-9.]+) frames\/s.*/\1/' | mediana)
  sveglie=$(grep "^$1" "$tmp/fotogrammi" | sed -E 's/.*, ([0-9.]+) wakes\/s.*/\1/' | mediana)
  echo "$cpu % of one core, $fps frames/s painted, $sveglie wakes/s (median of $fotogrammi_n runs: $(grep "^$1" "$tmp/fotogrammi" | sed -E 's/.*cpu ([0-9.]+)%.*/\1/' | tr '\n' ' ')%)"
}
# "key->blue: median 0.4 ms, max 13.6 ms over 14 keys (...)"
latenze=$(sed -nE 's/^key->blue: median ([0-9.]+) ms, max ([0-9.]+) ms.*/\1 \2/p' "$tmp/fotogrammi")
cmd_fotogrammi="$nome_build/bench/engine/cpu_fotogrammi (in Xvfb), $fotogrammi_n runs"
riga "CPU and frames painted/s while a phrase falls (60 Hz look)" "$(fase falling)" "$cmd_fotogrammi"
riga "CPU and frames painted/s once every letter rests" "$(fase 'at rest')" "$cmd_fotogrammi"
riga "key → letter painted blue" \
  "median $(awk '{print $1}' <<<"$latenze" | mediana) ms (median of the runs' medians), max $(awk '{print $2}' <<<"$latenze" | sort -n | tail -n1) ms" \
  "$cmd_fotogrammi"
# Per painted frame: the game's from its own count of paints, Tux Typing's
# from its bursts that carry a picture (one per frame it shows).
per_fotogramma() { # $1 = file, $2 = awk expression of one run's figure
  awk "{ for (i = 1; i <= NF; i++) { split(\$i, kv, \"=\"); v[kv[1]] = kv[2] } print $2 }" "$1" | mediana
}
us_gioco=$(grep "^falling" "$tmp/fotogrammi" | sed -E 's/.* ([0-9.]+) us CPU per frame.*/\1/' | mediana)
testo="game $us_gioco µs of CPU per painted frame"
if [ -s "$tmp/tux" ]; then
  us_tux=$(per_fotogramma "$tmp/tux" '(v["picture_bursts"] > 0 ? v["cpu_ns"] / 1000 / v["picture_bursts"] : 0)')
  fps_tux=$(per_fotogramma "$tmp/tux" 'v["picture_bursts"] / v["secondi"]')
  testo+="; Tux Typing $(printf '%.0f' "$us_tux") µs at $(printf '%.1f' "$fps_tux") frames/s; ratio $(rapporto "$us_gioco" "$us_tux")"
fi
riga "CPU per painted frame while letters fall, game and Tux Typing (Fish Cascade), median of $fotogrammi_n alternated runs" \
  "$testo" "$cmd_fotogrammi; $peer -w -ns driven by xdotool, 8 s of falling fish, CPU from /proc/PID/task/*/schedstat; both through $nome_build/bench/x/spia_x"
if [ -s "$tmp/x_gioco" ]; then
  byte=$(per_fotogramma "$tmp/x_gioco" 'v["c2s"] / v["frames"]')
  richieste=$(per_fotogramma "$tmp/x_gioco" 'v["requests"] / v["frames"]')
  immagine=$(per_fotogramma "$tmp/x_gioco" 'v["image_bytes"] / v["frames"]')
  shm=$(per_fotogramma "$tmp/x_gioco" 'v["shm_puts"] / v["frames"]')
  testo="game $(printf '%.0f' "$byte") bytes per frame ($(printf '%.0f' "$immagine") of them in image requests; $(printf '%.1f' "$richieste") requests, $(printf '%.1f' "$shm") MIT-SHM puts)"
  if [ -s "$tmp/tux" ]; then
    testo+="; Tux Typing $(printf '%.0f' "$(per_fotogramma "$tmp/tux" 'v["c2s"] / v["picture_bursts"]')") bytes per frame ($(printf '%.1f' "$(per_fotogramma "$tmp/tux" 'v["shm_puts"] / v["picture_bursts"]')") MIT-SHM puts)"
  fi
  riga "bytes written to the X connection per painted frame while letters fall, median of $fotogrammi_n runs" "$testo" \
    "$nome_build/bench/x/spia_x -d \$DISPLAY -l :N -o LOG; DISPLAY=:N $nome_build/bench/engine/cpu_fotogrammi; spia_x --riassumi LOG PID T0 T1"
  testo="game $(printf '%.2f' "$(per_fotogramma "$tmp/x_gioco" 'v["waits"] / v["frames"]')") ($(printf '%.2f' "$(per_fotogramma "$tmp/x_gioco" 'v["replies"] / v["frames"]')") replies per frame)"
  if [ -s "$tmp/tux" ]; then
    testo+="; Tux Typing $(printf '%.2f' "$(per_fotogramma "$tmp/tux" 'v["waits"] / v["picture_bursts"]')") ($(printf '%.2f' "$(per_fotogramma "$tmp/tux" 'v["replies"] / v["picture_bursts"]')") replies per frame)"
  fi
  riga "round trips per painted frame (a reply the program stood waiting for)" "$testo" "same runs, spia_x"
fi

# 4. One frame of a 29-letter phrase.
fotogramma=$(QT_QPA_PLATFORM=offscreen "$build/bench/engine/bench_fotogramma" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true 2>/dev/null | awk '/_median/ {printf "%s %s %s cpu; ", $1, $4, $5}')
riga "one frame of a 29-letter phrase (median of 5, CPU time)" "$fotogramma" \
  "QT_QPA_PLATFORM=offscreen $nome_build/bench/engine/bench_fotogramma --benchmark_repetitions=5"

# 5. Results recorded per second into one course folder (journal, lock file,
#    append with flush and read-back, both files) by 1, 8 and 16 writer
#    processes, and a class of 30 finishing at once.
risultati=$("$build/bench/results/bench_risultati" "$tmp" 50)
righe_s=$(grep -E '^(1 writer|8 writers|16 writers):' <<<"$risultati" | tr '\n' ';')
riga "results recorded per second, one course folder on local disk" "$righe_s" "$nome_build/bench/results/bench_risultati DIR 50"
classe=$(grep -E '^a class of 30' <<<"$risultati" | sed 's/^a class of 30 finishing at once: //')
riga "a class of 30 finishing at once, until all are recorded" "$classe" "$nome_build/bench/results/bench_risultati DIR 50"

# 5b. The teacher's register over a school's course folder: 1,000,000
#     exercises in all three tables (DatiTasti.csv beside the other two), in
#     classes of 25 with two lessons a week (bench/registro/CartellaGrande.h),
#     of 300 and of 6,666 pupils. The library alone (read, summarise, the
#     letters, a search keystroke, appended rows), the class report printed
#     with no display, and the window (Xvfb) until the class table shows,
#     then eleven keystrokes in Cerca.
for alunni in 300 6666; do
  registro=$("$build/bench/registro/bench_registro" --prove 3 "$tmp" 1000000 "$alunni" | tr '\n' ';')
  riga "register library: 1,000,000 exercises with DatiTasti.csv, $alunni pupils, median of 3" "$registro" \
    "$nome_build/bench/registro/bench_registro --prove 3 DIR 1000000 $alunni"
  "$build/bench/registro/bench_registro" --solo-cartella "$tmp/registro-$alunni" 1000000 "$alunni" >/dev/null
  corso="$tmp/registro-$alunni/cartella"
  stampa=$(env -u DISPLAY -u WAYLAND_DISPLAY "$build/bench/registro/bench_registro" --misura \
    "$build/tastiella-registro" --stampa-classe "$tmp/resoconto.pdf" "$corso" 2>/dev/null | tail -n1)
  riga "register: --stampa-classe, no display, the same folder ($alunni pupils)" "$stampa" \
    "env -u DISPLAY $nome_build/bench/registro/bench_registro --misura $nome_build/tastiella-registro --stampa-classe OUT.pdf DIR"
  finestra=$("$build/bench/registro/bench_finestra_registro" "$corso" 2>/dev/null | tr '\n' ';')
  riga "register window (Xvfb), the same folder ($alunni pupils)" "$finestra" \
    "$nome_build/bench/registro/bench_finestra_registro DIR"
  rm -rf "$tmp/registro-$alunni" "$tmp/resoconto.pdf"
done

# 6. Peak memory over eight exercises in one run: START, a name, the phrase
#    falls for three seconds, ESC; VmHWM after the second and the eighth.
if [ -n "$plugin" ]; then
  g=$(avvio_gioco "$tmp/scheda.conf" 'Tastiella Liv' -k)
  PID=$(campo pid <<<"$g")
  principale=$(aspetta_finestra '^Tastiella Liv' 5)
  picchi=()
  for n in 1 2 3 4 5 6 7 8; do
    metti_a_fuoco "$principale"; xdotool key space
    box=$(aspetta_finestra '^Inserimento nome alunno$' 10); metti_a_fuoco "$box"
    xdotool type "Misura"; xdotool key Return
    sleep 4.2
    for id in $(xdotool search --onlyvisible --name '^Tastiella Liv' 2>/dev/null); do
      [ "$id" != "$principale" ] && { metti_a_fuoco "$id"; xdotool key Escape; }
    done
    sleep 0.5
    picchi+=("$(awk '/VmHWM/ {print $2}' "/proc/$PID/status")")
  done
  kill "$PID" 2>/dev/null || true; wait "$PID" 2>/dev/null || true
  riga "peak memory after 2 and after 8 exercises in one run (each: 3 s of a falling phrase, then ESC)" \
    "$(mib "${picchi[1]}") → $(mib "${picchi[7]}") (every exercise: ${picchi[*]} KiB)" \
    "VmHWM of $nome_build/tastiella driven by xdotool (tools/bench.sh)"
fi

# 7. The sound on SDL's disk output (a device that wakes like hardware): a
#    cue's latency after silence, wakes at rest, what the tune costs.
suono=$(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$build/bench/suono/bench_suono" 20 2>/dev/null || true)
if [ -n "$suono" ]; then
  riga "sound: Play → first sound out of the mixer, after silence" "$(sed -n 's/^Play → first sound out of the mixer: //p' <<<"$suono")" \
    "SDL_AUDIODRIVER=disk $nome_build/bench/suono/bench_suono 20"
  riga "sound: wakes while nothing sounds (sound on)" "$(sed -n 's/^at rest (between cues): //p' <<<"$suono")" \
    "same run, /proc/self/task/*/status"
  riga "sound: opening the output and playing the tune" "$(sed -n 's/^tune: //p' <<<"$suono")" "same run"
fi

echo "| figure | value | command |"
echo "|---|---|---|"
printf '%s\n' "${righe[@]}"
