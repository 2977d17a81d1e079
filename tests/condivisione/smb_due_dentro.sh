#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Init of the user-mode kernels started by smb_due.sh. RUOLO=server runs
# smbd on a share kept in memory, reached on its Ethernet cards; every
# kernel named in SCRIVONO (the server among them or not) mounts the share
# with its own CIFS client and runs its part of the writers of every load,
# all at the same time (they meet through files in T), then powers off; the
# server checks the rows as its folder holds them.
# Environment from the kernel command line: T, RUOLO, SCRIVONO (roles that
# write, comma separated), INDIRIZZI (this kernel's card addresses, one per
# card, comma separated), SERVER (the address it mounts from), PROGRAMMA,
# SCRITTORI (each machine's), RISULTATI, SAMBA_OPZIONI (base64 of extra
# [global] lines), CIFS_OPZIONI, PROVE, ATTESA_STALLO, LIVELLO_LOG (see
# smb_due.sh).
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
# avvia_ospite, samba_in_memoria, carica_moduli, corri, esiste, esistono,
# avvia_samba, monta_cifs, descrivi_cifs
. "$(dirname "$0")/uml_comune.sh"
esito="$T/esito-$RUOLO.txt"
fine() {
  echo "$*" >>"$esito"
  : >"$T/$RUOLO.spento"
  [ "$RUOLO" = server ] && cat /run/samba/log.* >"$T/samba.txt" 2>/dev/null
  python3 -c 'import ctypes; ctypes.CDLL(None).reboot(0x4321fedc)'
}
# Everything written inside stays inside: /run and the share are in memory.
avvia_ospite
samba_in_memoria
ip link set lo up || fine "FAILED: no loopback"
# The virtual cables between the kernels: their frames travel as UDP
# packets over this machine's loopback, nowhere else.
n=0
schede=lo
for indirizzo in $(echo "$INDIRIZZI" | tr ',' ' '); do
  { ip link set "eth$n" up && ip addr add "$indirizzo/24" dev "eth$n"; } || fine "FAILED: no card eth$n"
  schede="$schede eth$n"
  n=$((n + 1))
done
hostname "$RUOLO"

carica_moduli hmac cmac sha512_generic ecb ctr ccm gcm ghash-generic des_generic md4 arc4 cifs nls_iso8859-1 || fine "FAILED: cannot load the cifs module"

aspetta() { # FILE SECONDS: whether FILE came within SECONDS
  for _ in $(seq "$2"); do esiste "$1" && return 0; sleep 1; done
  return 1
}
scrive=no
case ",$SCRIVONO," in *",$RUOLO,"*) scrive=si ;; esac
if [ "$RUOLO" = server ]; then
  avvia_samba "$schede" "$SERVER" || fine "FAILED: smbd did not start or does not answer on port 445"
  : >"$T/server.pronto"
  echo "share: smbd $(smbd -V 2>/dev/null) in a user-mode kernel $(uname -r); writers in the kernels $SCRIVONO, each through its own CIFS mount, vers=3.0${CIFS_OPZIONI:+,$CIFS_OPZIONI}" >>"$esito"
  [ -n "${SAMBA_OPZIONI:-}" ] && printf '%s' "$SAMBA_OPZIONI" | base64 -d | sed -e 's/^/smb.conf: /' -e '$a\' >>"$esito"
else
  aspetta "$T/server.pronto" 600 || fine "FAILED: the server did not come up"
fi
if [ $scrive = si ]; then
  monta_cifs "$SERVER" "$T/$RUOLO" "ip=$SERVER,unc=\\\\$SERVER\\corso,user=guest,pass=,vers=3.0,cache=strict,uid=0,gid=0${CIFS_OPZIONI:+,$CIFS_OPZIONI}" >>"$esito" 2>&1 ||
    fine "FAILED: $RUOLO could not mount the share"
fi

descrivi_stallo() {
  echo "STALL: no new row for ${ATTESA_STALLO}s in $1; in the server's kernel, processes and what they wait in:"
  descrivi_cifs
}

# The writers' journals and working folders stay on the pupils' own disks.
export TMPDIR=/run
scrittori=$(echo "$SCRIVONO" | tr ',' '\n' | grep -c .)
for prova in $(echo "${PROVE:-uno,due}" | tr ',' ' '); do
  case "$prova" in
  unkernel)
    # For comparison: two "machines" as two mounts of the server's kernel.
    [ "$RUOLO" = server ] || continue
    mkdir -p /run/m1 /run/m2
    opzioni="ip=$SERVER,unc=\\\\$SERVER\\corso,user=guest,pass=,vers=3.0,nosharesock,cache=strict,uid=0,gid=0${CIFS_OPZIONI:+,$CIFS_OPZIONI}"
    { monta_cifs "$SERVER" /run/m1 "$opzioni" && monta_cifs "$SERVER" /run/m2 "$opzioni"; } >>"$esito" 2>&1 ||
      { echo "FAILED: two mounts in one kernel" >>"$esito"; continue; }
    echo "$prova: two nosharesock mounts in the server's kernel, $((2 * SCRITTORI)) writers:" >>"$esito"
    ALTRE_MACCHINE= corri "$prova" "$PROGRAMMA" carico "/run/m1/$prova,/run/m2/$prova" $((2 * SCRITTORI)) "$RISULTATI"
    echo -n "  on the server: " >>"$esito"
    "$PROGRAMMA" verifica "/run/share/$prova" $((2 * SCRITTORI)) "$RISULTATI" >>"$esito" 2>&1
    umount -l /run/m1 /run/m2 2>/dev/null
    continue
    ;;
  esac
  # Every writing machine starts when all are ready.
  [ $scrive = si ] && : >"$T/$prova.$RUOLO.pronto"
  for altra in $(echo "$SCRIVONO" | tr ',' ' '); do
    aspetta "$T/$prova.$altra.pronto" 600 || fine "FAILED: $prova: $altra never got ready"
  done
  if [ "$RUOLO" = server ]; then
    # The server watches its folder; its own writers, if any, run meanwhile.
    altre=
    for altra in $(echo "$SCRIVONO" | tr ',' ' '); do
      [ "$altra" = server ] || altre="$altre $T/$prova.$altra.fatto"
    done
    echo "$prova: $SCRITTORI writers on each of the machines $SCRIVONO:" >>"$esito"
    if [ $scrive = si ]; then
      ALTRE_MACCHINE="$altre" corri "$prova" "$PROGRAMMA" carico "$T/server/$prova" "$SCRITTORI" "$RISULTATI"
    else
      ALTRE_MACCHINE="$altre" corri "$prova" true
    fi
    echo -n "  all machines' rows, on the server: " >>"$esito"
    "$PROGRAMMA" verifica "/run/share/$prova" $((scrittori * SCRITTORI)) "$RISULTATI" >>"$esito" 2>&1
    # The stalled machines are gone: no later run can start.
    esiste "$T/$prova.stallo" && fine "no more runs after the stall"
  elif [ $scrive = si ]; then
    echo "$prova:" >>"$esito"
    posto=$(echo "$SCRIVONO" | tr ',' '\n' | grep -n -xF "$RUOLO" | cut -d: -f1)
    CARICO_PRIMO=$(((posto - 1) * SCRITTORI)) "$PROGRAMMA" carico "$T/$RUOLO/$prova" "$SCRITTORI" "$RISULTATI" >>"$esito" 2>&1 &
    lavoro=$!
    # The server sees a stall in its folder; this kernel's side of it.
    while kill -0 "$lavoro" 2>/dev/null; do
      sleep 3
      if esiste "$T/$prova.stallo"; then
        echo "STALL seen by the server; in this kernel, processes and what they wait in:" >>"$esito"
        descrivi_cifs >>"$esito" 2>&1
        pkill -KILL -P "$lavoro" 2>/dev/null
        kill -KILL "$lavoro" 2>/dev/null
        # Writers stuck in the CIFS client cannot die, nor the mount go:
        # this machine is done.
        : >"$T/$prova.$RUOLO.fatto"
        fine "FAILED: $prova stalled"
      fi
    done
    wait "$lavoro" 2>/dev/null
    : >"$T/$prova.$RUOLO.fatto"
  fi
done
# The server's share stays up until the other machines are done with it.
if [ "$RUOLO" = server ]; then
  for altra in $(echo "$SCRIVONO" | tr ',' ' '); do
    [ "$altra" = server ] || aspetta "$T/$altra.spento" 120
  done
fi
[ $scrive = si ] && umount -l "$T/$RUOLO" 2>/dev/null
fine "done"
