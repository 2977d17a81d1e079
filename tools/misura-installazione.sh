#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What `apt install` of the given packages (names, or ./files.deb) brings
# onto a fresh Debian machine that has only the release's required packages
# (what debootstrap --variant=minbase lays down): apt's own answer, from a
# simulated install against a package database holding only those, with
# this machine's package lists. Prints the number of packages apt would
# install (the given ones included) and their Installed-Size added up, in
# MB of 1,000,000 bytes.
# Usage: misura-installazione.sh [--senza-raccomandati] PACKAGE...
#   --senza-raccomandati  as `apt install --no-install-recommends`
set -euo pipefail
opzioni=()
if [ "${1:-}" = --senza-raccomandati ]; then
  opzioni+=(--no-install-recommends)
  shift
fi
[ $# -gt 0 ] || { echo "usage: $0 [--senza-raccomandati] PACKAGE..." >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Every package of the lists once, the newest version (the one apt picks).
apt-cache dumpavail >"$tmp/disponibili"
simula() { # STATUS [apt-get install arguments]: the names apt would install
  local status=$1
  shift
  apt-get -s -q -o Dir::State::status="$status" -o Dir::State="$tmp/stato" \
    -o Dir::State::Lists=/var/lib/apt/lists -o Debug::NoLocking=1 install "$@" >"$tmp/apt.log" 2>&1 ||
    { cat "$tmp/apt.log" >&2; exit 1; }
  sed -n 's/^Inst \([^ ]*\) .*/\1/p' "$tmp/apt.log" | sed 's/:.*//' | sort -u
}
mkdir -p "$tmp/stato/lists/partial"
: >"$tmp/stato/extended_states"
: >"$tmp/vuoto"
# The fresh machine: the required packages and what they depend on,
# installed.
awk -v RS= '/(^|\n)Priority: required(\n|$)/' "$tmp/disponibili" |
  sed -n 's/^Package: //p' | sort -u >"$tmp/richiesti"
simula "$tmp/vuoto" --no-install-recommends $(cat "$tmp/richiesti") >"$tmp/base"
awk -v RS= -v ORS='\n\n' 'NR == FNR { base[$0]; next }
  { p = $0; sub(/^Package: /, "", p); sub(/\n.*/, "", p)
    if (p in base && !(p in fatto)) { fatto[p]; sub(/\n/, "\nStatus: install ok installed\n"); print } }' \
  RS='\n' "$tmp/base" RS= "$tmp/disponibili" >"$tmp/status"

simula "$tmp/status" "${opzioni[@]}" "$@" >"$tmp/nomi"
# The given files' own sizes come from the files, the rest from the lists.
declare -A dimensione
for p in "$@"; do
  if [ -f "$p" ]; then
    dimensione[$(dpkg-deb -f "$p" Package)]=$(dpkg-deb -f "$p" Installed-Size)
  fi
done
for nome in "${!dimensione[@]}"; do echo "$nome ${dimensione[$nome]}"; done >"$tmp/propri"
# Installed-Size is in KiB.
awk -v propri="$tmp/propri" -v disponibili="$tmp/disponibili" \
  'FILENAME == propri { split($0, r, " "); kib[r[1]] = r[2]; next }
  FILENAME == disponibili { if (match($0, /^Package: [^\n]+/)) { p = substr($0, 10, RLENGTH - 9)
      if (!(p in kib) && match($0, /\nInstalled-Size: [0-9]+/)) kib[p] = substr($0, RSTART + 17, RLENGTH - 17) }
    next }
  { n++; totale += kib[$0] }
  END { printf "%d packages, %d MB\n", n, (totale * 1024 + 500000) / 1000000 }' \
  RS='\n' "$tmp/propri" RS= "$tmp/disponibili" RS='\n' "$tmp/nomi"
