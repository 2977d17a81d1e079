#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Init of the two user-mode kernels started by smb_due.sh. RUOLO=server:
# smbd on a share kept in memory, reached on its Ethernet card, mounted by
# this kernel's own CIFS client; RUOLO=cliente: the other machine, whose
# CIFS client mounts the same share over the virtual cable. Each runs half
# of the writers of every load at the same time as the other (they meet
# through files in T), then powers off; the server checks the rows as its
# folder holds them.
# Environment from the kernel command line: T, RUOLO, PROGRAMMA, SCRITTORI
# (each machine's), RISULTATI, SAMBA_OPZIONI (base64 of extra [global]
# lines), CIFS_OPZIONI, PROVE, ATTESA_STALLO, LIVELLO_LOG (see smb_due.sh).
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
# carica_moduli, corri, esiste, avvia_samba, monta_cifs
. "$(dirname "$0")/uml_comune.sh"
server=10.47.0.1
if [ "$RUOLO" = server ]; then
  io=$server
  esito="$T/esito.txt"
else
  io=10.47.0.2
  esito="$T/esito-cliente.txt"
fi
fine() {
  echo "$*" >>"$esito"
  : >"$T/$RUOLO.spento"
  [ "$RUOLO" = server ] && cat /run/samba/log.* >"$T/samba.txt" 2>/dev/null
  python3 -c 'import ctypes; ctypes.CDLL(None).reboot(0x4321fedc)'
}
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev 2>/dev/null || true
# Everything written inside stays inside: /run and the share are in memory.
mount -t tmpfs -o size=512m tmpfs /run
mount -t tmpfs tmpfs /var/lib/samba 2>/dev/null || true
mount -t tmpfs tmpfs /var/cache/samba 2>/dev/null || true
mount -t tmpfs tmpfs /var/log/samba 2>/dev/null || true
ip link set lo up || fine "FAILED: no loopback"
# The virtual cable between the two kernels: its frames travel as UDP
# packets over this machine's loopback, nowhere else.
ip link set eth0 up && ip addr add "$io/24" dev eth0 || fine "FAILED: no Ethernet card"
hostname "$RUOLO"

carica_moduli hmac cmac sha512_generic ecb ctr ccm gcm ghash-generic des_generic md4 arc4 cifs nls_iso8859-1 || fine "FAILED: cannot load the cifs module"

aspetta() { # FILE SECONDS: whether FILE came within SECONDS
  for _ in $(seq "$2"); do esiste "$1" && return 0; sleep 1; done
  return 1
}
if [ "$RUOLO" = server ]; then
  avvia_samba "lo eth0" "$server" || fine "FAILED: smbd did not start or does not answer on port 445"
  : >"$T/server.pronto"
else
  aspetta "$T/server.pronto" 600 || fine "FAILED: the server did not come up"
fi
# Each machine mounts the share once, on its own connection, at
# "$T/$RUOLO": the two kernels are two client machines to smbd.
monta_cifs "$server" "$T/$RUOLO" "ip=$server,unc=\\\\$server\\corso,user=guest,pass=,vers=3.0,cache=strict,uid=0,gid=0${CIFS_OPZIONI:+,$CIFS_OPZIONI}" >>"$esito" 2>&1 ||
  fine "FAILED: $RUOLO could not mount the share"
[ "$RUOLO" = server ] && echo "share: smbd $(smbd -V 2>/dev/null) in one user-mode kernel $(uname -r), its CIFS client and a second kernel's, vers=3.0${CIFS_OPZIONI:+,$CIFS_OPZIONI}" >>"$esito"
[ "$RUOLO" = server ] && [ -n "${SAMBA_OPZIONI:-}" ] &&
  printf '%s' "$SAMBA_OPZIONI" | base64 -d | sed -e 's/^/smb.conf: /' -e '$a\' >>"$esito"

descrivi_stallo() {
  echo "STALL: no new row for ${ATTESA_STALLO}s in $1; on the server's kernel, processes and what they wait in:"
  descrivi_processi 'cifs|smb2'
  echo "  smbstatus (open files, oplocks, leases):"
  smbstatus -L -s /run/samba/smb.conf 2>&1 | sed 's/^/    /' | head -40
  echo "  requests this CIFS client still waits for:"
  grep -E 'ConnectionId|MIDs|State:|Mid|Cmd' /proc/fs/cifs/DebugData 2>/dev/null | sed 's/^/    /' | head -40
}

# The writers' journals and working folders stay on the pupils' own disks.
export TMPDIR=/run
for prova in $(echo "${PROVE:-uno,due}" | tr ',' ' '); do
  case "$prova" in
  unkernel)
    # For comparison: both "machines" as two mounts of the server's kernel.
    [ "$RUOLO" = server ] || continue
    mkdir -p /run/m1 /run/m2
    opzioni="ip=$server,unc=\\\\$server\\corso,user=guest,pass=,vers=3.0,nosharesock,cache=strict,uid=0,gid=0${CIFS_OPZIONI:+,$CIFS_OPZIONI}"
    monta_cifs "$server" /run/m1 "$opzioni" >>"$esito" 2>&1 && monta_cifs "$server" /run/m2 "$opzioni" >>"$esito" 2>&1 ||
      { echo "FAILED: two mounts in one kernel" >>"$esito"; continue; }
    echo "$prova: two nosharesock mounts in the server's kernel, $((2 * SCRITTORI)) writers:" >>"$esito"
    ALTRA_MACCHINA= corri "$prova" "$PROGRAMMA" carico "/run/m1/$prova,/run/m2/$prova" $((2 * SCRITTORI)) "$RISULTATI"
    echo -n "  on the server: " >>"$esito"
    "$PROGRAMMA" verifica "/run/share/$prova" $((2 * SCRITTORI)) "$RISULTATI" >>"$esito" 2>&1
    umount -l /run/m1 /run/m2 2>/dev/null
    continue
    ;;
  esac
  # Both machines start together.
  : >"$T/$prova.$RUOLO.pronto"
  altra=cliente
  [ "$RUOLO" = server ] || altra=server
  aspetta "$T/$prova.$altra.pronto" 600 || fine "FAILED: $prova: the $altra never got ready"
  if [ "$RUOLO" = server ]; then
    echo "$prova: $SCRITTORI writers on each of the two machines:" >>"$esito"
    ALTRA_MACCHINA="$T/$prova.cliente.fatto" corri "$prova" "$PROGRAMMA" carico "$T/server/$prova" "$SCRITTORI" "$RISULTATI"
    echo -n "  both machines' rows, on the server: " >>"$esito"
    "$PROGRAMMA" verifica "/run/share/$prova" $((2 * SCRITTORI)) "$RISULTATI" >>"$esito" 2>&1
  else
    echo "$prova:" >>"$esito"
    CARICO_PRIMO=$SCRITTORI "$PROGRAMMA" carico "$T/cliente/$prova" "$SCRITTORI" "$RISULTATI" >>"$esito" 2>&1 &
    lavoro=$!
    # The server sees a stall in its folder; this kernel's side of it.
    while kill -0 "$lavoro" 2>/dev/null; do
      sleep 3
      if esiste "$T/$prova.stallo"; then
        echo "STALL seen by the server; on the client's kernel, processes and what they wait in:" >>"$esito"
        descrivi_processi 'cifs|smb2' >>"$esito" 2>&1
        echo "  requests this CIFS client still waits for:" >>"$esito"
        grep -E 'ConnectionId|MIDs|State:|Mid|Cmd' /proc/fs/cifs/DebugData 2>/dev/null | sed 's/^/    /' | head -40 >>"$esito"
        pkill -KILL -P "$lavoro" 2>/dev/null
        kill -KILL "$lavoro" 2>/dev/null
        break
      fi
    done
    wait "$lavoro" 2>/dev/null
    : >"$T/$prova.cliente.fatto"
  fi
done
# The server's share stays up until the other machine is done with it.
[ "$RUOLO" = server ] && aspetta "$T/cliente.spento" 300
umount -l "$T/$RUOLO" 2>/dev/null
fine "done"
