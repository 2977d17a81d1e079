#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A protected class folder on a real Samba server, between machines of
# their own (user-mode kernels joined by virtual Ethernet cables, as in
# smb_due.sh). The server's kernel prepares the folder with
# tastiella-prepara-classe and exports it as the two shares that command
# prints: the whole folder for the teachers' group, its drop folder
# "consegne" for the pupils' group. Two client kernels each mount the drop
# share with a pupil's own Samba account, at consegne under an empty local
# class folder, and run that pupil's writers through the program's real
# recording code: each result becomes a file of its own, no table is shared.
# Then each client, as its pupil, tries what the folder must refuse:
# through smbclient, to list the drop share, read, overwrite and rename the
# other pupil's drop and connect to the teachers' share; through its own
# mount, as the pupil's local account, to list the folder and read,
# overwrite and delete that drop (smbclient's "del" lists the folder first,
# refused whatever the file); beside controls that must be allowed (its own
# drop read back, a file of its own put and removed, a teacher listing the
# drops). Last the server gathers the drops as a teacher
# (tastiella-raccogli) and checks every row. Not part of ctest: it takes
# minutes and root.
#
#   tests/condivisione/smb_consegne.sh [BUILD] [WRITERS PER CLIENT] [RESULTS]
#
# PROVE picks the server's settings, one boot of the three kernels each:
# predefinite (Samba's defaults: oplocks and SMB2 leases on) and senzalease
# ("smb2 leases = no", as tastiella-prepara-classe advises); both by
# default. CONSEGNE_OPZIONI adds lines to the drop share ("case sensitive =
# yes" unless set: see below; CONSEGNE_OPZIONI= leaves the share as
# tastiella-prepara-classe prints it), SAMBA_OPZIONI to [global] in every
# run ("\n" between lines), CIFS_OPZIONI to both mounts. A run where no drop
# comes for ATTESA_STALLO seconds (60) is a stall: what every process of
# the three kernels waits in is written out and the writers are killed.
# LIVELLO_LOG is smbd's log level (1). Each boot is cut off after
# TEMPO_MASSIMO seconds (1200). The accounts (alunno1 2001, alunno2 2002,
# docente1 2101, the same numbers on every machine) are added to a copy of
# /etc in each kernel's memory: this machine's own accounts never change.
#
# What it showed (Debian 12: Samba 4.17.12, the 6.1 CIFS client):
# - With the drop share exactly as tastiella-prepara-classe prints it, not
#   one result could be dropped (0 of 20 rows; every writer kept its results
#   in its journal, "Permission denied" on the drop's name): the first thing
#   a drop asks, whether its name is free, is answered "access denied", not
#   "not there" (smbclient's allinfo of a missing name:
#   NT_STATUS_ACCESS_DENIED; stat on the mount: EACCES). Not finding a name
#   as given, Samba looks for it in any letter case by reading the folder,
#   which a pupil may not list. With "case sensitive = yes" in the drop
#   share Samba answers from the name alone (NT_STATUS_OBJECT_NAME_NOT_FOUND)
#   and every drop goes through: the runs below have it.
# - With it, Samba's defaults no longer stall. 4 writers of 30 results on
#   each client: 240 of 240 rows gathered, the clients' writers done in 123
#   and 117 s, the gathering 8 s; with "smb2 leases = no" the same, 240 of
#   240, 112 and 115 s, 10 s. 8 writers of 60 on each client, the load whose
#   appends stall under the defaults in smb_due.sh: 960 of 960 with the
#   defaults, 340 and 353 s, the gathering 30 s. In every run no writer saw
#   a failure, no hidden ".nuovo" name was left, nothing was set aside.
# - Every attempt above was refused in every run (NT_STATUS_ACCESS_DENIED,
#   or EACCES through the mount), the other pupil's drop stayed unchanged,
#   and every control was allowed.
#
# Needs: user-mode-linux, samba, smbclient, python3
# (tools/installa-dipendenze.sh --condivisione), and the build's
# carico_risultati and tastiella-raccogli. Prints each run's report; exits
# 1 when a run stalled, lost a row or let a pupil through.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
scrittori=${2:-4}
risultati=${3:-30}
qui=$(cd "$(dirname "$0")" && pwd)
programma="$build/tests/results/carico_risultati"
raccogli="$build/tastiella-raccogli"
prepara="$qui/../../app/tastiella-prepara-classe/tastiella-prepara-classe"
[ -x "$programma" ] || { echo "build carico_risultati first: $programma" >&2; exit 2; }
[ -x "$raccogli" ] || { echo "build tastiella-raccogli first: $raccogli" >&2; exit 2; }
command -v linux >/dev/null || { echo "needs the user-mode-linux package" >&2; exit 2; }
command -v smbd >/dev/null || { echo "needs the samba package" >&2; exit 2; }
command -v smbclient >/dev/null || { echo "needs the smbclient package" >&2; exit 2; }

tmp=$(mktemp -d /tmp/tastiella-consegne-XXXXXX)
ospiti=()
finisci() {
  for p in "${ospiti[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap finisci EXIT

# One boot: a server and two clients, each client on a cable of its own to
# the server. $1: the run's name, $2: its extra [global] lines.
avvia() {
  local T=$tmp/$1
  mkdir -p "$T/u-server" "$T/u-cliente1" "$T/u-cliente2"
  local porte
  porte=($(python3 -c '
import socket
s = [socket.socket(type=socket.SOCK_DGRAM) for _ in range(4)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])'))
  cavo() { # END (0 or 1) CABLE (0 or 1) CARD: that end of the cable as CARD
    local mia=${porte[$((2 * $2 + $1))]} altra=${porte[$((2 * $2 + 1 - $1))]}
    echo "$3=ucast,,127.0.0.1,$mia,$altra"
  }
  local comune=(mem=768M rootfstype=hostfs rootflags=/ rw init="$qui/smb_consegne_dentro.sh" con0=null,fd:2 con=null
    T="$T" PROGRAMMA="$programma" RACCOGLI="$raccogli" PREPARA="$prepara"
    SCRITTORI="$scrittori" RISULTATI="$risultati"
    SAMBA_OPZIONI="$(printf '%b' "$2" | base64 -w0)" CIFS_OPZIONI="${CIFS_OPZIONI:-}"
    CONSEGNE_OPZIONI="$(printf '%b' "${CONSEGNE_OPZIONI-case sensitive = yes}" | base64 -w0)"
    ATTESA_STALLO="${ATTESA_STALLO:-60}" LIVELLO_LOG="${LIVELLO_LOG:-1}")
  local tempo=${TEMPO_MASSIMO:-1200}
  TMPDIR="$T/u-server" timeout "$tempo" linux RUOLO=server INDIRIZZI=10.48.1.1,10.48.2.1 SERVER=10.48.1.1 \
    "$(cavo 0 0 eth0)" "$(cavo 0 1 eth1)" "${comune[@]}" >"$T/console-server.txt" 2>&1 &
  ospiti=($!)
  TMPDIR="$T/u-cliente1" timeout "$tempo" linux RUOLO=cliente1 INDIRIZZI=10.48.1.2 SERVER=10.48.1.1 \
    "$(cavo 1 0 eth0)" "${comune[@]}" >"$T/console-cliente1.txt" 2>&1 &
  ospiti+=($!)
  TMPDIR="$T/u-cliente2" timeout "$tempo" linux RUOLO=cliente2 INDIRIZZI=10.48.2.2 SERVER=10.48.2.1 \
    "$(cavo 1 1 eth0)" "${comune[@]}" >"$T/console-cliente2.txt" 2>&1 &
  ospiti+=($!)
  # A client stuck in the share cannot power off: once the server is done,
  # the others get a minute, then are stopped.
  wait "${ospiti[0]}" || true
  for _ in $(seq 60); do
    kill -0 "${ospiti[1]}" 2>/dev/null || kill -0 "${ospiti[2]}" 2>/dev/null || break
    sleep 1
  done
  kill -TERM "${ospiti[1]}" "${ospiti[2]}" 2>/dev/null || true
  wait || true
  ospiti=()
}

fallite=0
for prova in $(echo "${PROVE:-predefinite,senzalease}" | tr ',' ' '); do
  case $prova in
  predefinite) opzioni= ;;
  senzalease) opzioni='smb2 leases = no' ;;
  *) echo "unknown run $prova (predefinite, senzalease)" >&2; exit 2 ;;
  esac
  [ -n "${SAMBA_OPZIONI:-}" ] && opzioni="${opzioni:+$opzioni\n}$SAMBA_OPZIONI"
  inizio=$(date +%s)
  avvia "$prova" "$opzioni"
  T=$tmp/$prova
  echo "== $prova: $(($(date +%s) - inizio)) s for the boot"
  if ! grep -q . "$T/esito-server.txt" 2>/dev/null; then
    echo "the server's kernel produced no result; its console:"
    tail -40 "$T/console-server.txt"
    fallite=$((fallite + 1))
    continue
  fi
  cat "$T/esito-server.txt"
  for c in cliente1 cliente2; do
    echo "$c:"
    if [ -s "$T/esito-$c.txt" ]; then sed 's/^/  /' "$T/esito-$c.txt"; else tail -20 "$T/console-$c.txt" | sed 's/^/  /'; fi
  done
  echo "smb.conf:"
  sed 's/^/  /' "$T/smb.conf"
  if grep -qE 'FAILED|STALL' "$T"/esito-*.txt || ! grep -q 'rows whole and once.*: OK' "$T/esito-server.txt"; then
    [ -s "$T/samba.txt" ] && { echo "smbd's log:"; tail -40 "$T/samba.txt"; }
    fallite=$((fallite + 1))
  fi
done
[ $fallite = 0 ]
