#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The results load test on a real SMB share, as a lab shares its course
# folder: Samba's smbd serving the share, the Linux kernel's CIFS client
# mounting it twice with "nosharesock" (two machines) and once "nobrl"
# (locks that stay on the machine). It needs no kernel support on this
# machine: Debian's user-mode-linux kernel boots on this machine's files
# (hostfs) and runs smbd on its own loopback. Not part of ctest: it takes
# minutes and root.
#
#   tests/condivisione/smb_uml.sh [BUILD] [WRITERS] [RESULTS]
#
# SAMBA_OPZIONI adds lines to smb.conf's [global] section ("\n" between
# lines), CIFS_OPZIONI adds options to every mount, PROVE picks runs
# (uno: one mount, due: two mounts, tre: nobrl + normal, quattro: nobrl
# without fcntl, cinque: writers killed, fat; all by default). When no row
# is added for ATTESA_STALLO seconds (90) during a run, what every process
# is waiting in is written to the output and the run's writers are killed,
# so a stall is described instead of hanging the boot.
#
# Samba runs without oplocks and leases unless OPLOCKS=si. With them, the
# runs over two mounts stalled in every boot tried (3 runs of 3, 16 writers):
# a dozen writers stay in open(2), each waiting for the answer to an SMB2
# CREATE (the client's own list of requests shows them sent, com 5, state
# 2), while smbd holds no open file at all ("smbstatus -L": no locked files)
# and every smbd process and the client's receive threads sit idle. An
# open that smbd deferred, waiting for a lease or oplock break to be
# answered, and that nothing wakes any more: a fault between this Samba and
# this CIFS client, not in the recording protocol, which never waits on
# the server without a bound of its own (the game's delivery thread is
# stuck in the same open, and the window is not). Without oplocks no open
# is ever deferred for a break, and the same runs finish. It is not an
# artefact of one kernel holding both mounts: smb_due.sh, with smbd in one
# user-mode kernel and the writers in two others, stalls the same way (see
# there), and "smb2 leases = no" alone is enough to avoid it.
#
# The boot is cut off after TEMPO_MASSIMO seconds (5400): on a loaded
# machine the user-mode kernel is slow, one run over two mounts took 1000 s.
#
# With VECCHIO=program in the environment, an older build's writer
# ("program CORSO[,CORSO2] WRITERS RESULTS") runs on the same share too,
# for comparison. With mkfs.vfat (dosfstools) a FAT32 image is tested too.
# Needs: user-mode-linux, samba, python3 (the mounts and the module loading
# go straight to the kernel). Prints one line per run.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
scrittori=${2:-16}
risultati=${3:-500}
qui=$(cd "$(dirname "$0")" && pwd)
programma="$build/tests/results/carico_risultati"
[ -x "$programma" ] || { echo "build carico_risultati first: $programma" >&2; exit 2; }
command -v linux >/dev/null || { echo "needs the user-mode-linux package" >&2; exit 2; }
command -v smbd >/dev/null || { echo "needs the samba package" >&2; exit 2; }

samba=${SAMBA_OPZIONI:-}
if [ "${OPLOCKS:-no}" != si ]; then
  samba="oplocks = no\nlevel2 oplocks = no\nsmb2 leases = no${samba:+\n$samba}"
fi

tmp=$(mktemp -d /tmp/tastiella-smb-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/a" "$tmp/b" "$tmp/c" "$tmp/uml"
: > "$tmp/esito.txt"
disco=()
if command -v mkfs.vfat >/dev/null; then
  truncate -s 64M "$tmp/fat.img"
  mkfs.vfat -F 32 "$tmp/fat.img" >/dev/null
  disco=(ubdb="$tmp/fat.img")
fi

# The kernel hands unknown name=value parameters to init as its environment
# (split at spaces: the Samba lines travel in base64).
TMPDIR="$tmp/uml" timeout "${TEMPO_MASSIMO:-5400}" linux mem=1536M rootfstype=hostfs rootflags=/ rw \
  init="$qui/smb_uml_dentro.sh" con0=null,fd:2 con=null "${disco[@]}" \
  T="$tmp" PROGRAMMA="$programma" SCRITTORI="$scrittori" RISULTATI="$risultati" VECCHIO="${VECCHIO:-}" \
  SAMBA_OPZIONI="$(printf '%b' "$samba" | base64 -w0)" CIFS_OPZIONI="${CIFS_OPZIONI:-}" PROVE="${PROVE:-uno,due,tre,quattro,cinque,fat}" \
  ATTESA_STALLO="${ATTESA_STALLO:-90}" \
  >"$tmp/console.txt" 2>&1 || true

if ! grep -q . "$tmp/esito.txt"; then
  echo "the user-mode kernel produced no result; its console:" >&2
  tail -40 "$tmp/console.txt" >&2
  [ -s "$tmp/samba.txt" ] && { echo "smbd's log:" >&2; tail -40 "$tmp/samba.txt" >&2; }
  exit 1
fi
cat "$tmp/esito.txt"
if grep -q FAILED "$tmp/esito.txt"; then
  echo "console of the user-mode kernel:" >&2
  tail -40 "$tmp/console.txt" >&2
  [ -s "$tmp/samba.txt" ] && { echo "smbd's log:" >&2; tail -40 "$tmp/samba.txt" >&2; }
  exit 1
fi
