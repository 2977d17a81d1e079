#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Gathering on a disk that really fills up: a class folder on a small tmpfs
# holds the drops of a few writers; the disk is filled to a few bytes short
# of the next step, gathering rounds run and fail with the disk's own
# error, the space comes back a little at a time, and in the end every
# result is in the three tables exactly once. Needs root (mount): skipped
# (77) otherwise.
# Usage: raccolta_disco_pieno.sh CARICO_RISULTATI TASTIELLA_RACCOGLI
set -euo pipefail
carico=${1:?usage: raccolta_disco_pieno.sh CARICO_RISULTATI TASTIELLA_RACCOGLI}
raccogli=${2:?usage: raccolta_disco_pieno.sh CARICO_RISULTATI TASTIELLA_RACCOGLI}
fallito() {
  echo "FAILED: $*" >&2
  exit 1
}
[ "$(id -u)" -eq 0 ] || { echo "SKIPPED: needs root to mount a small disk"; exit 77; }
disco=$(mktemp -d)
uscita=$(mktemp) # off the full disk
pulisci() {
  umount "$disco" 2>/dev/null || true
  rmdir "$disco" 2>/dev/null || true
  rm -f "$uscita"
}
trap pulisci EXIT
mount -t tmpfs -o size=256k,mode=0755 tmpfs "$disco" 2>/dev/null ||
  { echo "SKIPPED: cannot mount a tmpfs here"; exit 77; }
classe=$disco/classe
mkdir -p "$classe/consegne"
scrittori=3
risultati=8
"$carico" carico "$classe" "$scrittori" "$risultati" >/dev/null || fallito "the writers could not drop"

# A filler leaves FREE bytes of the disk's blocks; each step frees a little more.
riempi() {
  rm -f "$disco/riempitivo"
  local libero
  libero=$(($(stat -f -c '%a*%S' "$disco")))
  [ "$libero" -gt "$1" ] && head -c $((libero - $1)) /dev/zero >"$disco/riempitivo" 2>/dev/null || true
}
giri=0
falliti=0
for libero in 0 0 4096 8192 8192 16384 32768; do
  riempi "$libero"
  giri=$((giri + 1))
  if "$raccogli" "$classe" >"$uscita" 2>&1; then
    :
  else
    falliti=$((falliti + 1))
    grep -qiE "No space left|spazio" "$uscita" || fallito "a round failed for another reason: $(cat "$uscita")"
  fi
done
rm -f "$disco/riempitivo"
"$raccogli" "$classe" >"$uscita" 2>&1 || fallito "the last round: $(cat "$uscita")"
[ "$falliti" -gt 0 ] || fallito "the disk never filled: the test proves nothing"
esito=$("$carico" verifica "$classe" "$scrittori" "$risultati" 2>&1) || fallito "$esito"
tasti=$(($(wc -l <"$classe/DatiTasti.csv") - 1))
[ "$tasti" -eq $((scrittori * risultati)) ] || fallito "DatiTasti.csv holds $tasti rows"
"$raccogli" --controlla "$classe" >/dev/null || fallito "rows of the archive are missing from the tables"
echo "full disk: $falliti of $giri gathering rounds stopped by a full disk, then every result once: $esito"
