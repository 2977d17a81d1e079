#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Samba with its default settings (oplocks, level 2 oplocks and SMB2 leases
# on, as a school's server is set up) between machines of their own:
# user-mode kernels joined by virtual Ethernet cables (UML's "ucast" card:
# frames as UDP packets over this machine's loopback). One kernel runs
# smbd; with MACCHINE=3 (the default) two more kernels mount the share from
# it, as two pupils' machines and a server; with MACCHINE=2 the server's
# kernel mounts it too and writes, beside one other kernel. Each writing
# kernel runs its part of the writers of every load, all at the same time,
# through the program's real recording code; then the rows are checked as
# the server's folder holds them. Not part of ctest: it takes minutes and
# root.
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
# What it showed (Debian 12: Samba 4.17.12, the 6.1 CIFS client, 8 writers
# of 60 results on each writing machine): with Samba's defaults the
# machines stall, and not because one kernel held both mounts. A server and
# two client kernels stalled in both boots tried, in their first run: on
# both clients, writers wait in open(2) for the answer to an SMB2 CREATE
# (the client's list of requests: com 5, state 2), while smbd holds no open
# file ("smbstatus -L": no locked files) and all its processes sit idle;
# with MACCHINE=2 both runs stalled, once in each kernel. An open that smbd
# deferred for a lease break and that nothing wakes again. The same load
# finished whole, 960 of 960 rows in each of two runs, with any one of:
# "smb2 leases = no" on the server (oplocks still on), "oplocks = no" with
# its kin on the server, or the clients mounting with "nolease" (server
# left as it is). So a school's Samba server needs "smb2 leases = no" in
# [global] (or its pupils' machines "nolease" in their CIFS mounts): the
# lease is asked for by the kernel's CIFS client, not by the game's open.
# A protected class folder, where each result is a file of its own, does
# not stall under the defaults: see smb_consegne.sh.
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
mkdir -p "$tmp/server" "$tmp/cliente1" "$tmp/cliente2"

# The cables: for each, two free UDP ports on the loopback, one per end.
porte=($(python3 -c '
import socket
s = [socket.socket(type=socket.SOCK_DGRAM) for _ in range(4)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])'))
cavo() { # END (0 or 1) CABLE (0 or 1) CARD: that end of the cable as CARD
  local mia=${porte[$((2 * $2 + $1))]} altra=${porte[$((2 * $2 + 1 - $1))]}
  echo "$3=ucast,,127.0.0.1,$mia,$altra"
}
if [ "${MACCHINE:-3}" = 3 ]; then
  scrivono=cliente1,cliente2
  server=(RUOLO=server INDIRIZZI=10.47.1.1,10.47.2.1 SERVER=10.47.1.1 "$(cavo 0 0 eth0)" "$(cavo 0 1 eth1)")
  clienti=("RUOLO=cliente1 INDIRIZZI=10.47.1.2 SERVER=10.47.1.1 $(cavo 1 0 eth0)"
    "RUOLO=cliente2 INDIRIZZI=10.47.2.2 SERVER=10.47.2.1 $(cavo 1 1 eth0)")
else
  scrivono=server,cliente1
  server=(RUOLO=server INDIRIZZI=10.47.1.1 SERVER=10.47.1.1 "$(cavo 0 0 eth0)")
  clienti=("RUOLO=cliente1 INDIRIZZI=10.47.1.2 SERVER=10.47.1.1 $(cavo 1 0 eth0)")
fi

# The kernel hands unknown name=value parameters to init as its environment
# (split at spaces: the Samba lines travel in base64).
comune=(mem=768M rootfstype=hostfs rootflags=/ rw init="$qui/smb_due_dentro.sh" con0=null,fd:2 con=null
  T="$tmp" SCRIVONO="$scrivono" PROGRAMMA="$programma" SCRITTORI="$scrittori" RISULTATI="$risultati"
  SAMBA_OPZIONI="$(printf '%b' "${SAMBA_OPZIONI:-}" | base64 -w0)" CIFS_OPZIONI="${CIFS_OPZIONI:-}"
  PROVE="${PROVE:-uno,due,unkernel}" ATTESA_STALLO="${ATTESA_STALLO:-90}" LIVELLO_LOG="${LIVELLO_LOG:-1}")
mkdir -p "$tmp/u-server"
TMPDIR="$tmp/u-server" timeout "${TEMPO_MASSIMO:-3600}" linux "${server[@]}" "${comune[@]}" \
  >"$tmp/console-server.txt" 2>&1 &
ospiti+=($!)
for c in "${clienti[@]}"; do
  ruolo=${c%% *}
  ruolo=${ruolo#RUOLO=}
  mkdir -p "$tmp/u-$ruolo"
  # shellcheck disable=SC2086 # the client's parameters, split on purpose
  TMPDIR="$tmp/u-$ruolo" timeout "${TEMPO_MASSIMO:-3600}" linux $c "${comune[@]}" \
    >"$tmp/console-$ruolo.txt" 2>&1 &
  ospiti+=($!)
done
# A client stuck in the share cannot power off: once the server is done,
# the others get a minute, then are stopped (timeout passes the signal on).
wait "${ospiti[0]}" || true
for _ in $(seq 60); do
  vivi=0
  for p in "${ospiti[@]:1}"; do kill -0 "$p" 2>/dev/null && vivi=1; done
  [ $vivi = 0 ] && break
  sleep 1
done
for p in "${ospiti[@]:1}"; do kill -TERM "$p" 2>/dev/null || true; done
wait || true
ospiti=()

if ! grep -q . "$tmp/esito-server.txt" 2>/dev/null; then
  echo "the server's kernel produced no result; its console:" >&2
  tail -40 "$tmp/console-server.txt" >&2
  exit 1
fi
cat "$tmp/esito-server.txt"
for c in cliente1 cliente2; do
  [ -s "$tmp/esito-$c.txt" ] && echo "$c:" && sed 's/^/  /' "$tmp/esito-$c.txt"
done
# Each machine's own line may find another's latest row in one table and
# not yet in the other: the judge is the check on the server.
if grep -qE '^FAILED|on the server: .*FAILED' "$tmp/esito-server.txt"; then
  [ -s "$tmp/samba.txt" ] && { echo "smbd's log:" >&2; tail -40 "$tmp/samba.txt" >&2; }
  exit 1
fi
