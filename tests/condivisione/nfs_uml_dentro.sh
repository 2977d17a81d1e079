#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Init of the user-mode kernel started by nfs_uml.sh: loopback, the kernel
# NFS server exporting a folder kept in memory, four NFS mounts of it, the
# load runs, power off.
# Environment from the kernel command line: T, PROGRAMMA, SCRITTORI,
# RISULTATI, NFS_VERS, NFS_OPZIONI, PROVE, ATTESA_STALLO (see nfs_uml.sh).
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
# avvia_ospite, carica_moduli, corri
. "$(dirname "$0")/uml_comune.sh"
esito="$T/esito.txt"
fine() {
  echo "$*" >>"$esito"
  python3 -c 'import ctypes; ctypes.CDLL(None).reboot(0x4321fedc)'
}
# Everything written inside stays inside: /run, the NFS state and the
# exported folder are in memory, none of this machine's files change.
avvia_ospite
mount -t tmpfs tmpfs /var/lib/nfs
mkdir -p /var/lib/nfs/sm /var/lib/nfs/sm.bak /var/lib/nfs/v4recovery /var/lib/nfs/rpc_pipefs /run/rpcbind
: >/var/lib/nfs/etab
: >/var/lib/nfs/rmtab
ip link set lo up || fine "FAILED: no loopback"

# Server and client, in the order modules.dep gives.
carica_moduli nfsd nfs nfsv3 nfsv4 lockd sunrpc auth_rpcgss || fine "FAILED: cannot load the NFS modules"

mount -t rpc_pipefs sunrpc /var/lib/nfs/rpc_pipefs 2>/dev/null || true
mount -t nfsd nfsd /proc/fs/nfsd || fine "FAILED: no nfsd file system"
# A fresh server waits out a grace period (90 s) before it grants a new
# lock or NFSv4 open: the shortest the kernel takes, the runs start sooner.
echo 10 >/proc/fs/nfsd/nfsv4leasetime 2>/dev/null
echo 10 >/proc/fs/nfsd/nfsv4gracetime 2>/dev/null
echo 3 >/proc/sys/fs/nfs/nlm_timeout 2>/dev/null
echo 3 >/proc/sys/fs/nfs/nlm_grace_period 2>/dev/null

mkdir -p /run/share
chmod 0777 /run/share
rpcbind -w >>"$esito" 2>&1 || fine "FAILED: rpcbind did not start"
rpc.statd --no-notify >>"$esito" 2>&1 || echo "rpc.statd did not start: locks through lockd will fail" >>"$esito"
# A folder in memory has no device number to name it by: fsid gives one.
# NFSv4 sees the exports as one tree, whose root (fsid=0) is this folder.
case "$NFS_VERS" in 4*) fsid=0 sorgente=/ ;; *) fsid=1 sorgente=/run/share ;; esac
exportfs -o rw,sync,no_root_squash,insecure,no_subtree_check,fsid=$fsid 127.0.0.0/8:/run/share >>"$esito" 2>&1 ||
  fine "FAILED: exportfs"
rpc.mountd 2>/dev/null || fine "FAILED: rpc.mountd did not start"
rpc.nfsd 8 >>"$esito" 2>&1 || fine "FAILED: rpc.nfsd did not start"

# The second mount of each pair reaches the server at another loopback
# address: an NFSv4.0 client names itself by both addresses, so the server
# sees two clients and recalls one's delegations when the other writes, as
# between two machines. (NFSv4.1 and later name the client by its host
# alone: the two mounts are one client to the server, which does not recall
# from one mount what the other changes. Seen there: writers of one mount
# keep reading the same holder in the lock file long after it let go, and
# wait out their limit, the result kept in the journal for later.)
monta() {
  mount -t nfs -o "vers=$NFS_VERS,nosharecache$3${NFS_OPZIONI:+,$NFS_OPZIONI}" "$2:$sorgente" "$1" >>"$esito" 2>&1
}
monta "$T/a" 127.0.0.1 ,nolock || fine "FAILED: first nolock mount"
monta "$T/b" 127.0.0.2 ,nolock || fine "FAILED: second nolock mount"
monta "$T/c" 127.0.0.1 "" || echo "a mount with locks through lockd failed" >>"$esito"
monta "$T/d" 127.0.0.2 "" || echo "a second mount with locks through lockd failed" >>"$esito"

# The options the client took, as it shows them.
grep " $T/[a-d] " /proc/mounts | sed "s|^|  |" >>"$esito"

# What every process waits in, when a run stops adding rows.
descrivi_stallo() {
  echo "STALL: no new row for ${ATTESA_STALLO}s in $1; processes and what they wait in:"
  descrivi_processi 'nfs|nlm|rpc'
}
sul_server() {
  echo -n "  on the server: " >>"$esito"
  "$PROGRAMMA" verifica "/run/share/$1" "$2" "$3" >>"$esito" 2>&1 ||
    { mkdir -p "$T/resti" && cp -a "/run/share/$1" "$T/resti/" && echo "  kept for a look: $1" >>"$esito"; }
}
prova() { case ",${PROVE:-nolock,lockd,uccidi}," in *",$1,"*) return 0 ;; esac; return 1; }

# The writers' journals and working folders stay on the pupils' own disks.
export TMPDIR=/run
echo "share: kernel $(uname -r) nfsd and NFS client, vers=$NFS_VERS, nosharecache${NFS_OPZIONI:+,$NFS_OPZIONI}, user-mode" >>"$esito"
if prova nolock; then
  echo "two nolock mounts:" >>"$esito"
  corri nolock "$PROGRAMMA" carico "$T/a/nolock,$T/b/nolock" "$SCRITTORI" "$RISULTATI"
  sul_server nolock "$SCRITTORI" "$RISULTATI"
fi
if prova lockd && mountpoint -q "$T/c" && mountpoint -q "$T/d"; then
  echo "two mounts with locks through lockd:" >>"$esito"
  corri lockd "$PROGRAMMA" carico "$T/c/lockd,$T/d/lockd" "$SCRITTORI" "$RISULTATI"
  sul_server lockd "$SCRITTORI" "$RISULTATI"
fi
if prova uccidi; then
  echo "writers killed, nolock mount:" >>"$esito"
  export CARICO_UCCIDI_US=400000
  corri uccidi "$PROGRAMMA" uccidi "$T/a/uccidi" 20
fi
# The control: the same two nolock mounts with nothing keeping the writers
# apart. It must find torn, glued or lost rows, or this share cannot show
# what the runs above are meant to catch. Its first findings are shown,
# not reported as a failure.
if prova controllo; then
  echo "control, two nolock mounts, no lock file and no fcntl lock (rows must be damaged):" >>"$esito"
  "$PROGRAMMA" carico "$T/a/controllo,$T/b/controllo" "$SCRITTORI" "$RISULTATI" --senza-blocchi >"$T/controllo.txt" 2>&1
  "$PROGRAMMA" verifica /run/share/controllo "$SCRITTORI" "$RISULTATI" >"$T/controllo-server.txt" 2>&1
  # The checker's report stops after a few thousand characters: its first
  # findings show what kind of damage it is.
  grep -v "rows whole and once" "$T/controllo-server.txt" | head -4 | cut -c1-160 | sed 's/^/  on the server: /' >>"$esito"
  grep "results/s" "$T/controllo.txt" | sed 's/FAILED$/damaged, as expected/; s/^/  /' >>"$esito"
fi
umount "$T/a" "$T/b" 2>/dev/null
umount "$T/c" "$T/d" 2>/dev/null
fine "done"
