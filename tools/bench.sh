#!/usr/bin/env bash
# Prints one table of the game's performance figures, each with the command
# that produced it. Needs a built tree (make build) and Xvfb + xdotool.
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
nome_build=$build
build=$(cd "$build" && pwd)
programma="$build/tastiella"
source tests/e2e/comune.sh
export SDL_AUDIODRIVER=dummy
tmp=$(mktemp -d)
trap 'kill "${PID:-}" 2>/dev/null || true; ferma_x; rm -rf "$tmp"' EXIT
avvia_x
righe=()
riga() { righe+=("| $1 | $2 | \`$3\` |"); }

mediana() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

# 1. Start-up: from exec to the first window on screen (the start-up message
#    box on a machine without a mixer, otherwise the main window).
tempi=()
for _ in 1 2 3 4 5; do
  mkdir -p "$tmp/avvio"
  t0=$(date +%s%N)
  (cd "$tmp/avvio" && exec "$programma" 2>/dev/null) &
  PID=$!
  until xdotool search --onlyvisible --name '^Tastiella' >/dev/null 2>&1; do
    kill -0 "$PID" 2>/dev/null || { echo "$programma did not start" >&2; exit 1; }
    sleep 0.005
  done
  t1=$(date +%s%N)
  tempi+=($(((t1 - t0) / 1000000)))
  kill "$PID"; wait "$PID" 2>/dev/null || true
done
riga "start-up to first window shown (median of 5, polled every 5 ms)" \
  "$(printf '%s\n' "${tempi[@]}" | mediana) ms (runs: ${tempi[*]})" "make bench (tools/bench.sh, xdotool poll)"

# 2. CPU share of one core while a phrase falls and rests, paced frames.
cpu=$("$build/bench/engine/cpu_fotogrammi" 2>/dev/null | grep '^paced' | sed 's/^paced frames (60 Hz): *//')
riga "CPU share of one core, phrase falling and resting ~10 s" "$cpu" "$nome_build/bench/engine/cpu_fotogrammi (in Xvfb)"

# 3. One frame of a 29-letter phrase.
fotogramma=$(QT_QPA_PLATFORM=offscreen "$build/bench/engine/bench_fotogramma" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true 2>/dev/null | awk '/_median/ {printf "%s %s %s cpu; ", $1, $4, $5}')
riga "one frame of a 29-letter phrase (median of 5, CPU time)" "$fotogramma" \
  "QT_QPA_PLATFORM=offscreen $nome_build/bench/engine/bench_fotogramma --benchmark_repetitions=5"

# 4. Results recorded per second into one course folder (journal, lock file,
#    append with flush and read-back, both files) by 1, 8 and 16 writer
#    processes, and a class of 30 finishing at once.
risultati=$("$build/bench/results/bench_risultati" "$tmp" 50)
righe_s=$(grep -E '^(1 writer|8 writers|16 writers):' <<<"$risultati" | tr '\n' ';')
riga "results recorded per second, one course folder on local disk" "$righe_s" "$nome_build/bench/results/bench_risultati DIR 50"
classe=$(grep -E '^a class of 30' <<<"$risultati" | sed 's/^a class of 30 finishing at once: //')
riga "a class of 30 finishing at once, until all are recorded" "$classe" "$nome_build/bench/results/bench_risultati DIR 50"

# 5. The teacher's register opening a course folder of 100,000 rows.
registro=$("$build/bench/registro/bench_registro" "$tmp" 100000 | tr '\n' ';')
riga "register: open and summarise a course folder of 100,000 rows; 30 new rows" "$registro" \
  "$nome_build/bench/registro/bench_registro DIR 100000"

# 6. Peak memory of the real program through start-up and a falling phrase.
mkdir -p "$tmp/mem/corso"
printf '%s/corso/\r\n' "$tmp/mem" > "$tmp/mem/percorso.txt"
(cd "$tmp/mem" && exec "$programma" 2>/dev/null) &
PID=$!
fine=$((SECONDS + 20))
until visibile '^Tastiella Liv' || [ $SECONDS -ge $fine ]; do
  if visibile '^Tastiella$'; then metti_a_fuoco "$(aspetta_finestra '^Tastiella$' 2)"; xdotool key Return; fi
  sleep 0.1
done
principale=$(aspetta_finestra '^Tastiella Liv' 5)
metti_a_fuoco "$principale"; xdotool key space
box=$(aspetta_finestra '^Inserimento nome alunno$' 10); metti_a_fuoco "$box"
xdotool type "Misura"; xdotool key Return
sleep 5
picco=$(awk '/VmHWM/ {print $2, $3}' "/proc/$PID/status")
riga "peak resident memory, start-up and a falling phrase" "$picco" "VmHWM of $nome_build/tastiella in Xvfb"

echo "| figure | value | command |"
echo "|---|---|---|"
printf '%s\n' "${righe[@]}"
