#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Samba with its default settings (oplocks, level 2 oplocks and SMB2 leases
# on, as a school's server is set up) between two machines: two user-mode
# kernels joined by a virtual Ethernet cable (UML's "ucast" card: frames as
# UDP packets over this machine's loopback). One kernel runs smbd and
# mounts the share itself, the other mounts it from there; each kernel runs
# half of the writers of every load, at the same time, through the
# program's real recording code; then the rows are checked as the server's
# folder holds them. Not part of ctest: it takes minutes and root.
#
#   tests/condivisione/smb_due.sh [BUILD] [WRITERS PER MACHINE] [RESULTS]
#
# PROVE picks runs (uno, due: the same load twice on the two machines;
# unkernel: for comparison, the two "machines" as two nosharesock mounts in
# the server's one kernel, as smb_uml.sh does; default uno,due,unkernel).
# SAMBA_OPZIONI adds lines to smb.conf's [global] ("\n" between lines, for
# example "oplocks = no\nsmb2 leases = no"), CIFS_OPZIONI to both mounts.
# A run that adds no row for ATTESA_STALLO seconds (90) is a stall: what
# every process of both kernels waits in is written out and its writers
# are killed. LIVELLO_LOG is smbd's log level (1). The kernels are cut off
# after TEMPO_MASSIMO seconds (3600).
#
# What it showed (Debian 12: Samba 4.17, the 6.1 CIFS client): see the
# lines at the end of this file.
#
# Needs: user-mode-linux, samba, python3 (tools/installa-dipendenze.sh
# --condivisione). Prints one line per run and machine.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
scrittori=${2:-8}
risultati=${3:-60}
qui=$(cd "$(dirname "$0")" && pwd)
programma="$build/tests/results/carico_risultati"
[ -x "$programma" ] || { echo "build carico_risultati first: $programma" >&2; exit 2; }
command -v linux >/dev/null || { echo "needs the user-mode-linux package" >&2; exit 2; }
command -v smbd >/dev/null || { echo "needs the samba package" >&2; exit 2; }

tmp=$(mktemp -d /tmp/tastiella-smb2-XXXXXX)
ospiti=()
finisci() {
  for p in "${ospiti[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap finisci EXIT
mkdir -p "$tmp/server" "$tmp/cliente" "$tmp/u1" "$tmp/u2"
: >"$tmp/esito.txt"
: >"$tmp/esito-cliente.txt"

# The two ends of the cable: two free UDP ports on the loopback.
read -r porta1 porta2 < <(python3 -c '
import socket
a, b = socket.socket(type=socket.SOCK_DGRAM), socket.socket(type=socket.SOCK_DGRAM)
a.bind(("127.0.0.1", 0)); b.bind(("127.0.0.1", 0))
print(a.getsockname()[1], b.getsockname()[1])')

# The kernel hands unknown name=value parameters to init as its environment
# (split at spaces: the Samba lines travel in base64).
comune=(rootfstype=hostfs rootflags=/ rw init="$qui/smb_due_dentro.sh" con0=null,fd:2 con=null
  T="$tmp" PROGRAMMA="$programma" SCRITTORI="$scrittori" RISULTATI="$risultati"
  SAMBA_OPZIONI="$(printf '%b' "${SAMBA_OPZIONI:-}" | base64 -w0)" CIFS_OPZIONI="${CIFS_OPZIONI:-}"
  PROVE="${PROVE:-uno,due,unkernel}" ATTESA_STALLO="${ATTESA_STALLO:-90}" LIVELLO_LOG="${LIVELLO_LOG:-1}")
TMPDIR="$tmp/u1" timeout "${TEMPO_MASSIMO:-3600}" linux mem=1024M "eth0=ucast,,127.0.0.1,$porta1,$porta2" \
  RUOLO=server "${comune[@]}" >"$tmp/console-server.txt" 2>&1 &
ospiti+=($!)
TMPDIR="$tmp/u2" timeout "${TEMPO_MASSIMO:-3600}" linux mem=1024M "eth0=ucast,,127.0.0.1,$porta2,$porta1" \
  RUOLO=cliente "${comune[@]}" >"$tmp/console-cliente.txt" 2>&1 &
ospiti+=($!)
wait "${ospiti[@]}" || true
ospiti=()

if ! grep -q . "$tmp/esito.txt"; then
  echo "the server's kernel produced no result; its console:" >&2
  tail -40 "$tmp/console-server.txt" >&2
  exit 1
fi
cat "$tmp/esito.txt"
echo "the other machine:"
sed 's/^/  /' "$tmp/esito-cliente.txt"
# Each machine's own line may find the other's latest row in one table and
# not yet in the other: the judge is the check on the server.
if grep -qE '^FAILED|on the server: .*FAILED' "$tmp/esito.txt"; then
  [ -s "$tmp/samba.txt" ] && { echo "smbd's log:" >&2; tail -40 "$tmp/samba.txt" >&2; }
  exit 1
fi
