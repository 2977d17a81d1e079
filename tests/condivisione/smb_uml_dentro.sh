#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Init of the user-mode kernel started by smb_uml.sh: loopback, smbd on a
# share kept in memory, three CIFS mounts, the load runs, power off.
# Environment from the kernel command line: T, PROGRAMMA, SCRITTORI, RISULTATI,
# VECCHIO (optional: an older build's writer, "VECCHIO CORSO[,CORSO2] W R"),
# SAMBA_OPZIONI (base64 of extra [global] lines), CIFS_OPZIONI, PROVE,
# ATTESA_STALLO (see smb_uml.sh).
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
# avvia_ospite, samba_in_memoria, carica_moduli, corri, avvia_samba,
# monta_cifs, descrivi_cifs
. "$(dirname "$0")/uml_comune.sh"
esito="$T/esito.txt"
fine() {
  echo "$*" >>"$esito"
  cat /run/samba/log.* >"$T/samba.txt" 2>/dev/null
  python3 -c 'import ctypes; ctypes.CDLL(None).reboot(0x4321fedc)'
}
# Everything written inside stays inside: /run and the share are in memory.
avvia_ospite
samba_in_memoria
ip link set lo up || fine "FAILED: no loopback"

# The CIFS client and what it needs, in the order modules.dep gives; and
# what the client asks the crypto layer for by name (signing, key
# derivation, encryption).
carica_moduli hmac cmac sha512_generic ecb ctr ccm gcm ghash-generic des_generic md4 arc4 cifs vfat nls_cp437 nls_iso8859-1 || fine "FAILED: cannot load the cifs module"

avvia_samba lo 127.0.0.1 || fine "FAILED: smbd did not start or does not answer on port 445"

# Two machines (each mount its own connection) and one whose locks stay local.
monta() { monta_cifs 127.0.0.1 "$@"; }
opzioni="ip=127.0.0.1,unc=\\\\127.0.0.1\\corso,user=guest,pass=,vers=3.0,nosharesock,cache=strict,uid=0,gid=0${CIFS_OPZIONI:+,$CIFS_OPZIONI}"
monta "$T/a" "$opzioni" || fine "FAILED: first mount"
monta "$T/b" "$opzioni" || fine "FAILED: second mount"
monta "$T/c" "$opzioni,nobrl" || fine "FAILED: nobrl mount"

# What every process waits in, when a run stops adding rows.
descrivi_stallo() {
  echo "STALL: no new row for ${ATTESA_STALLO}s in $1; processes and what they wait in:"
  descrivi_cifs
}
prova() { case ",${PROVE:-uno,due,tre,quattro,cinque,fat}," in *",$1,"*) return 0 ;; esac; return 1; }

# The writers' journals and working folders stay on the pupils' own disks.
export TMPDIR=/run
echo "share: smbd $(smbd -V 2>/dev/null), kernel $(uname -r) CIFS client, user-mode${CIFS_OPZIONI:+; mount +$CIFS_OPZIONI}" >>"$esito"
[ -n "${SAMBA_OPZIONI:-}" ] && printf '%s' "$SAMBA_OPZIONI" | base64 -d | sed -e 's/^/smb.conf: /' -e '$a\' >>"$esito"
meta=$((SCRITTORI / 2))
prova uno && corri uno "$PROGRAMMA" carico "$T/a/uno" "$SCRITTORI" "$RISULTATI"
prova due && corri due "$PROGRAMMA" carico "$T/a/due,$T/b/due" "$SCRITTORI" $((RISULTATI / 2))
prova tre && corri tre "$PROGRAMMA" carico "$T/c/tre,$T/a/tre" "$SCRITTORI" $((RISULTATI / 2))
prova quattro && corri quattro "$PROGRAMMA" carico "$T/c/quattro" "$meta" $((RISULTATI / 2)) --senza-fcntl
export CARICO_UCCIDI_US=400000
prova cinque && corri cinque "$PROGRAMMA" uccidi "$T/a/cinque" 20
# A FAT file system (a USB stick), on the second block device when given.
if prova fat && [ -b /dev/ubdb ] && mkdir -p /run/fat && mount -t vfat /dev/ubdb /run/fat; then
  echo "FAT32:" >>"$esito"
  "$PROGRAMMA" carico /run/fat/sei "$SCRITTORI" "$RISULTATI" >>"$esito" 2>&1
  umount /run/fat
fi
# The same share, written by an older build, for comparison.
if [ -n "${VECCHIO:-}" ]; then
  echo "older build, two mounts:" >>"$esito"
  mkdir -p "$T/a/sette" "$T/a/otto" # it never made a course folder
  "$VECCHIO" "$T/a/sette,$T/b/sette" "$SCRITTORI" "$RISULTATI" >>"$esito" 2>&1
  "$PROGRAMMA" verifica "$T/a/sette" "$SCRITTORI" "$RISULTATI" >>"$esito" 2>&1
  echo "older build, one mount:" >>"$esito"
  "$VECCHIO" "$T/a/otto" "$SCRITTORI" "$RISULTATI" >>"$esito" 2>&1
  "$PROGRAMMA" verifica "$T/a/otto" "$SCRITTORI" "$RISULTATI" >>"$esito" 2>&1
fi
umount "$T/a" "$T/b" "$T/c"
fine "done"
