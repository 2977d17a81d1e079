#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The results load test on a share where locks never leave the machine:
# one folder served by an sshd of our own on the loopback, mounted twice
# with sshfs (two connections, two "machines"). fcntl locks on a FUSE mount
# stay in the kernel of the machine that took them, and each mount is a file
# system of its own, so only the lock file made by an exclusive create keeps
# the writers of the two mounts apart. Not part of ctest: it needs root (or
# FUSE for the user) and takes minutes.
#
#   tests/condivisione/sshfs.sh [BUILD] [WRITERS] [RESULTS]
#
# Needs: sshfs, fuse3, openssh-server, openssh-client
# (tools/installa-dipendenze.sh --condivisione). Prints one line per run.
# SSHFS_OPZIONI adds mount options (for example "cache=no" or
# "dir_cache=no,attr_timeout=0").
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
scrittori=${2:-16}
risultati=${3:-500}
programma="$build/tests/results/carico_risultati"
[ -x "$programma" ] || { echo "build carico_risultati first: $programma" >&2; exit 2; }
command -v sshfs >/dev/null || { echo "needs the sshfs package" >&2; exit 2; }
[ -x /usr/sbin/sshd ] || { echo "needs the openssh-server package" >&2; exit 2; }
[ -e /dev/fuse ] || { echo "needs /dev/fuse" >&2; exit 2; }

tmp=$(mktemp -d /tmp/tastiella-sshfs-XXXXXX)
pid_sshd=
smonta() {
  for m in "$tmp/a" "$tmp/b"; do
    mountpoint -q "$m" 2>/dev/null && { fusermount3 -u "$m" 2>/dev/null || umount -l "$m"; }
  done
  [ -n "$pid_sshd" ] && kill "$pid_sshd" 2>/dev/null && wait "$pid_sshd" 2>/dev/null
  rm -rf "$tmp"
}
trap smonta EXIT
mkdir -p "$tmp/a" "$tmp/b" "$tmp/condivisa"
chmod 0777 "$tmp/condivisa"

# A free port on the loopback.
porta=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
ssh-keygen -q -t ed25519 -N '' -f "$tmp/host"
ssh-keygen -q -t ed25519 -N '' -f "$tmp/chiave"
cp "$tmp/chiave.pub" "$tmp/autorizzate"
cat >"$tmp/sshd_config" <<CONF
ListenAddress 127.0.0.1
Port $porta
HostKey $tmp/host
AuthorizedKeysFile $tmp/autorizzate
PidFile $tmp/sshd.pid
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
Subsystem sftp internal-sftp
CONF
# sshd drops privileges into this empty folder; Debian's service makes it at boot.
[ -d /run/sshd ] || mkdir -p -m 0755 /run/sshd
/usr/sbin/sshd -D -e -f "$tmp/sshd_config" 2>"$tmp/sshd.txt" &
pid_sshd=$!
for _ in $(seq 100); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $porta), 1).close()" 2>/dev/null && break
  sleep 0.1
done

utente=$(id -un)
opzioni="port=$porta,IdentityFile=$tmp/chiave,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,BatchMode=yes,LogLevel=ERROR"
[ -n "${SSHFS_OPZIONI:-}" ] && opzioni="$opzioni,$SSHFS_OPZIONI"
for m in a b; do
  sshfs -o "$opzioni" "$utente@127.0.0.1:$tmp/condivisa" "$tmp/$m" ||
    { echo "sshfs mount failed; sshd said:" >&2; cat "$tmp/sshd.txt" >&2; exit 1; }
done

echo "share: $(sshfs --version 2>&1 | head -1), two mounts of one sftp folder${SSHFS_OPZIONI:+ ($SSHFS_OPZIONI)}"
stato=0
export TMPDIR="$tmp" # the writers' journals stay on the local disk
# Each run checks its rows through the first mount, which may still show an
# older end of the file for a second (the kernel's attribute cache: rows
# written through the other mount missing at the end); what counts is the
# folder as the server holds it, checked once more after it.
"$programma" carico "$tmp/a/uno,$tmp/b/uno" "$scrittori" "$risultati" || true
echo -n "on the server: "
"$programma" verifica "$tmp/condivisa/uno" "$scrittori" "$risultati" || stato=1
"$programma" carico "$tmp/a/due,$tmp/b/due" "$scrittori" $((risultati / 2)) --senza-fcntl || true
echo -n "on the server: "
"$programma" verifica "$tmp/condivisa/due" "$scrittori" $((risultati / 2)) || stato=1
CARICO_UCCIDI_US=400000 "$programma" uccidi "$tmp/a/tre" 20 || stato=1
exit $stato
