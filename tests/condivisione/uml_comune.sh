#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the inits of the user-mode kernels (smb_uml_dentro.sh,
# smb_due_dentro.sh, smb_consegne_dentro.sh, nfs_uml_dentro.sh), which
# source it.

# avvia_ospite: the kernel's own file systems, and /run in memory: what a
# guest writes stays inside it, none of this machine's files change.
avvia_ospite() {
  mount -t proc proc /proc
  mount -t sysfs sys /sys
  mount -t devtmpfs dev /dev 2>/dev/null || true
  mount -t tmpfs -o size=512m tmpfs /run
}

# samba_in_memoria: Samba's own state folders in memory too.
samba_in_memoria() {
  for d in /var/lib/samba /var/cache/samba /var/log/samba; do
    mount -t tmpfs tmpfs "$d" 2>/dev/null || true
  done
}

# carica_moduli NAME...: loads the user-mode kernel's modules of those names
# and what they depend on, in the order modules.dep gives (the guest has no
# modprobe of its own configuration; finit_module is called directly).
carica_moduli() {
  python3 - "$@" <<'PY'
import ctypes, os, platform, sys
base = "/usr/lib/uml/modules/" + platform.release()
dep = {}
for riga in open(base + "/modules.dep"):
    mod, _, resto = riga.partition(":")
    dep[mod] = resto.split()
libc = ctypes.CDLL(None, use_errno=True)
fatti = set()
def carica(m):
    if m in fatti:
        return
    fatti.add(m)
    for d in reversed(dep.get(m, [])):
        carica(d)
    fd = os.open(base + "/" + m, os.O_RDONLY)
    if libc.syscall(313, fd, b"", 0) != 0 and ctypes.get_errno() != 17:
        raise SystemExit("finit_module " + m + ": " + os.strerror(ctypes.get_errno()))
    os.close(fd)
for nome in sys.argv[1:]:
    for m in dep:
        if m.endswith("/" + nome + ".ko"):
            carica(m)
PY
}

# esiste FILE: whether FILE, on this machine's files, exists now. Another
# user-mode kernel may have just made it: a name looked up before it came is
# remembered as missing, a listing of the folder is read afresh.
esiste() {
  ls -a "$(dirname "$1")" 2>/dev/null | grep -qxF "$(basename "$1")"
}

# esistono FILE...: whether all of them exist now.
esistono() {
  for f in "$@"; do esiste "$f" || return 1; done
}

# corri NAME COMMAND...: runs one load, watching its text table grow in the
# folder the server keeps (looking through a stalled mount would stall the
# watch too). A table that stays the same size for ATTESA_STALLO seconds is
# a stall: descrivi_stallo NAME (each init has its own, built on
# descrivi_processi) says what every process waits for, the load is killed
# and "$T/NAME.stallo" tells the other machine, if any, to do the same.
# With ALTRE_MACCHINE="FILE..." the watch goes on until those files say the
# other machines' loads are over too.
corri() {
  nome=$1
  shift
  "$@" >>"$esito" 2>&1 &
  lavoro=$!
  ultima=-1
  ferma=0
  while kill -0 "$lavoro" 2>/dev/null || ! esistono ${ALTRE_MACCHINE:-}; do
    sleep 5
    adesso=$(stat -c %s "/run/share/$nome/DatiLett.txt" 2>/dev/null || echo 0)
    if [ "$adesso" != "$ultima" ]; then
      ultima=$adesso
      ferma=0
    else
      ferma=$((ferma + 5))
    fi
    if [ "$ferma" -ge "$ATTESA_STALLO" ]; then
      descrivi_stallo "$nome" >>"$esito" 2>&1
      : >"$T/$nome.stallo"
      pkill -KILL -P "$lavoro" 2>/dev/null
      kill -KILL "$lavoro" 2>/dev/null
      echo "FAILED: $nome stalled" >>"$esito"
      # The other machines' reports of their own processes, then their end.
      for _ in $(seq 60); do esistono ${ALTRE_MACCHINE:-} && break; sleep 2; done
      break
    fi
  done
  wait "$lavoro" 2>/dev/null
}

# descrivi_processi REGEX: every process with a command line, and the kernel
# threads that cannot be interrupted or whose stack matches REGEX (the share
# client's own threads, where a client-side deadlock shows), each with what
# it waits in and its kernel stack.
descrivi_processi() {
  for p in /proc/[0-9]*; do
    [ -r "$p/stat" ] || continue
    cmd=$(tr '\0' ' ' <"$p/cmdline" 2>/dev/null | cut -c1-80)
    stato=$(awk '/^State/ {print $2}' "$p/status" 2>/dev/null)
    pila=$(cat "$p/stack" 2>/dev/null)
    if [ -z "$cmd" ]; then
      printf '%s %s' "$stato" "$pila" | grep -qE "^D|$1" || continue
      cmd="[$(cat "$p/comm")]"
    fi
    echo "  ${p#/proc/} $(cat "$p/wchan" 2>/dev/null) [$stato] $cmd"
    printf '%s\n' "$pila" | grep -v '__switch_to\|__schedule\|schedule+' | sed 's/^/      /' | head -12
  done
}

# avvia_samba INTERFACES ADDRESS: smbd serving /run/share as [corso] to
# guests, its state in /run/samba; the lines of SAMBA_OPZIONI (base64) go
# into [global]. Returns once smbd answers on ADDRESS:445.
avvia_samba() {
  mkdir -p /run/samba/private /run/samba/lock /run/samba/state /run/samba/cache /run/samba/pid /run/share
  chmod 0777 /run/share
  cat >/run/samba/smb.conf <<CONF
[global]
  workgroup = AULA
  server role = standalone server
  map to guest = Bad User
  interfaces = $1
  bind interfaces only = yes
  private dir = /run/samba/private
  lock directory = /run/samba/lock
  state directory = /run/samba/state
  cache directory = /run/samba/cache
  pid directory = /run/samba/pid
  ncalrpc dir = /run/samba/ncalrpc
  log file = /run/samba/log.%m
  load printers = no
  disable spoolss = yes
  server min protocol = SMB2_10
  log level = ${LIVELLO_LOG:-3}
$(printf '%s' "${SAMBA_OPZIONI:-}" | base64 -d 2>/dev/null)
[corso]
  path = /run/share
  read only = no
  guest ok = yes
  force user = root
CONF
  smbd -s /run/samba/smb.conf -D || return 1
  aspetta_smbd "$2"
}

# aspetta_smbd ADDRESS: whether smbd answers on ADDRESS:445 within 20 s.
aspetta_smbd() {
  python3 - "$1" <<'PY'
import socket, sys, time
for _ in range(200):
    try:
        socket.create_connection((sys.argv[1], 445), 1).close()
        raise SystemExit(0)
    except OSError:
        time.sleep(0.1)
raise SystemExit(1)
PY
}

# monta_cifs SERVER MOUNTPOINT OPTIONS [SHARE]: the kernel's CIFS client
# mounts //SERVER/SHARE (corso unless told; straight through mount(2): the
# guest has no mount.cifs helper configured).
monta_cifs() {
  python3 - "$@" <<'PY'
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
server, dove, opzioni = sys.argv[1:4]
condivisione = sys.argv[4] if len(sys.argv) > 4 else "corso"
if libc.mount(("//" + server + "/" + condivisione).encode(), dove.encode(), b"cifs", 0, opzioni.encode()) != 0:
    raise SystemExit("mount " + dove + ": " + os.strerror(ctypes.get_errno()))
PY
}

# descrivi_cifs: what every process of this kernel waits in (with the CIFS
# client's receive thread and its oplock break worker), then smbd's open
# files, oplocks and leases when smbd runs here, then the requests this
# kernel's CIFS client still waits an answer for.
descrivi_cifs() {
  descrivi_processi 'cifs|smb2'
  if [ -e /run/samba/smb.conf ]; then
    echo "  smbstatus (open files, oplocks, leases):"
    smbstatus -L -s /run/samba/smb.conf 2>&1 | sed 's/^/    /' | head -40
  fi
  echo "  requests this CIFS client still waits for:"
  grep -E 'ConnectionId|MIDs|State:|Mid|Cmd' /proc/fs/cifs/DebugData 2>/dev/null | sed 's/^/    /' | head -60
}
