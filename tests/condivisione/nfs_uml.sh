#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The results load test on an NFS share, as a lab that exports its course
# folder from a Linux server: the kernel's NFS server (nfsd, with rpcbind,
# rpc.mountd and exportfs) exporting a folder kept in memory, and the
# kernel's NFS client mounting it twice over the loopback with "nosharecache"
# (each mount its own cache: two machines). The first pair is mounted
# "nolock", so a file lock stays on the machine that took it and only the
# lock file made by an exclusive create keeps the two mounts apart; the
# second pair sends its locks to the server's lockd, for comparison.
# It needs no kernel support on this machine: Debian's user-mode-linux
# kernel boots on this machine's files (hostfs) and runs both ends. Not
# part of ctest: it takes minutes and root.
#
#   tests/condivisione/nfs_uml.sh [BUILD] [WRITERS] [RESULTS]
#
# NFS_VERS picks the protocol version (3 by default; 4.0 for NFSv4: from
# 4.1 on the two mounts are a single client to the server, see inside),
# NFS_OPZIONI adds options to every mount, PROVE picks runs (nolock: two
# nolock mounts, lockd: two mounts with locks through lockd, uccidi: writers
# killed at random moments on a nolock mount; all by default; controllo:
# the nolock mounts with no lock at all, a control that must find damaged
# rows, its first findings shown, not failed on). When no row
# is added for ATTESA_STALLO seconds (90), what every process waits in is
# written to the output and the run's writers are killed. The boot is cut
# off after TEMPO_MASSIMO seconds (3600).
# Every run's rows are checked once more as the server's folder holds
# them, not only through a mount.
#
# Needs: user-mode-linux, nfs-kernel-server, rpcbind, python3
# (tools/installa-dipendenze.sh --condivisione). Prints one line per run.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
scrittori=${2:-8}
risultati=${3:-40}
qui=$(cd "$(dirname "$0")" && pwd)
programma="$build/tests/results/carico_risultati"
[ -x "$programma" ] || { echo "build carico_risultati first: $programma" >&2; exit 2; }
command -v linux >/dev/null || { echo "needs the user-mode-linux package" >&2; exit 2; }
[ -x /usr/sbin/rpc.nfsd ] || { echo "needs the nfs-kernel-server package" >&2; exit 2; }
[ -x /usr/sbin/rpcbind ] || { echo "needs the rpcbind package" >&2; exit 2; }

tmp=$(mktemp -d /tmp/tastiella-nfs-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/a" "$tmp/b" "$tmp/c" "$tmp/d" "$tmp/uml"
: >"$tmp/esito.txt"

# The kernel hands unknown name=value parameters to init as its environment.
TMPDIR="$tmp/uml" timeout "${TEMPO_MASSIMO:-3600}" linux mem=1024M rootfstype=hostfs rootflags=/ rw \
  init="$qui/nfs_uml_dentro.sh" con0=null,fd:2 con=null \
  T="$tmp" PROGRAMMA="$programma" SCRITTORI="$scrittori" RISULTATI="$risultati" \
  NFS_VERS="${NFS_VERS:-3}" NFS_OPZIONI="${NFS_OPZIONI:-}" PROVE="${PROVE:-nolock,lockd,uccidi}" \
  ATTESA_STALLO="${ATTESA_STALLO:-90}" \
  >"$tmp/console.txt" 2>&1 || true

if ! grep -q . "$tmp/esito.txt"; then
  echo "the user-mode kernel produced no result; its console:" >&2
  tail -40 "$tmp/console.txt" >&2
  exit 1
fi
cat "$tmp/esito.txt"
if [ -d "$tmp/resti" ]; then
  resti=$(mktemp -d /tmp/tastiella-nfs-resti-XXXXXX)
  cp -a "$tmp/resti/." "$resti/"
  echo "the folders of the failed runs, as the server held them: $resti"
fi
if grep -q FAILED "$tmp/esito.txt"; then
  echo "console of the user-mode kernel:" >&2
  tail -40 "$tmp/console.txt" >&2
  exit 1
fi
