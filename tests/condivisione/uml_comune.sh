#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the inits of the user-mode kernels (smb_uml_dentro.sh,
# nfs_uml_dentro.sh), which source it.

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

# corri NAME COMMAND...: runs one load, watching its text table grow in the
# folder the server keeps (looking through a stalled mount would stall the
# watch too). A table that stays the same size for ATTESA_STALLO seconds is
# a stall: descrivi_stallo NAME (each init has its own, built on
# descrivi_processi) says what every process waits for, and the load is
# killed.
corri() {
  nome=$1
  shift
  "$@" >>"$esito" 2>&1 &
  lavoro=$!
  ultima=-1
  ferma=0
  while kill -0 "$lavoro" 2>/dev/null; do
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
      pkill -KILL -P "$lavoro" 2>/dev/null
      kill -KILL "$lavoro" 2>/dev/null
      echo "FAILED: $nome stalled" >>"$esito"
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
