#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every fuzzer built in BUILD for SECONDS each; a crash fails the run.
set -euo pipefail
build=$(cd "${1:?usage: fuzz.sh BUILD SECONDS}" && pwd)
secondi=${2:-60}
trovati=0
for f in "$build"/tests/fuzz/fuzz_*; do
  [ -f "$f" ] && [ -x "$f" ] || continue
  nome=$(basename "$f")
  corpus="$build/corpus/$nome"
  mkdir -p "$corpus"
  echo "== $nome for ${secondi}s"
  (cd "$build" && "$f" -max_total_time="$secondi" -print_final_stats=1 "$corpus" 2>&1 | tail -n 15)
  trovati=$((trovati + 1))
done
[ "$trovati" -gt 0 ] || { echo "no fuzzers built in $build" >&2; exit 1; }
echo "fuzzing: $trovati fuzzers ran ${secondi}s each without a crash"
