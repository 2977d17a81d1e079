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
# A lab cloned from one disk image has machines that share one host name:
# "macchine" runs two such machines, each a PID and UTS namespace of its
# own with the host name "aula" and process numbers of its own, each
# writing through its own mount, half of the writers on each. A process
# number in the lock file means nothing on the other machine, so only what
# names the running system beyond its host name keeps one from breaking
# the other's live lock. "pausa" does the same with the first writer
# stopping 12 s (a suspended laptop) once, early, while it holds the lock,
# after it has found the end of a file: the other machine takes the lock
# as stale after 10 s and writes; the sleeper must not write at the end it
# found.
# Each has a control that breaks the rules and must find lost or damaged
# rows, or the share cannot show what the run is meant to catch (the script
# fails when a control is clean): "controllo-macchine", where every process
# names its machine by the same identity (as if by host name alone) and a
# holder never sees that its lock was taken (the check before and after each
# write would otherwise keep the rows of a broken lock whole), and
# "controllo-pausa", where the paused holder never sees it.
# PROVE picks runs (uno, due, tre: one writer group on two mounts with and
# without fcntl locks, killed writers; and the four above; all by default),
# RIPETI how many times each two-machine run is repeated (2).
#
# Needs: sshfs, fuse3, openssh-server, openssh-client, util-linux's unshare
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
prova() { case ",${PROVE:-uno,due,tre,macchine,controllo-macchine,pausa,controllo-pausa}," in *",$1,"*) return 0 ;; esac; return 1; }
# Each run checks its rows through the first mount, which may still show an
# older end of the file for a second (the kernel's attribute cache: rows
# written through the other mount missing at the end); what counts is the
# folder as the server holds it, checked once more after it.
if prova uno; then
  "$programma" carico "$tmp/a/uno,$tmp/b/uno" "$scrittori" "$risultati" || true
  echo -n "on the server: "
  "$programma" verifica "$tmp/condivisa/uno" "$scrittori" "$risultati" || stato=1
fi
if prova due; then
  "$programma" carico "$tmp/a/due,$tmp/b/due" "$scrittori" $((risultati / 2)) --senza-fcntl || true
  echo -n "on the server: "
  "$programma" verifica "$tmp/condivisa/due" "$scrittori" $((risultati / 2)) || stato=1
fi
prova tre && { CARICO_UCCIDI_US=400000 "$programma" uccidi "$tmp/a/tre" 20 || stato=1; }

# macchina NAME FIRST_PID COMMAND...: COMMAND as a machine of its own, with
# host name NAME and process numbers from FIRST_PID on (two machines never
# agree on them).
macchina() {
  unshare --pid --uts --fork --mount-proc sh -c \
    'hostname "$1" && echo "$2" >/proc/sys/kernel/ns_last_pid && shift 2 && exec "$@"' sh "$@"
}
# due_macchine RUN KIND WRITERS RESULTS [OPTION...]: half of the writers on
# each machine, both named "aula", each through its own mount; the rows are
# checked on the server. KIND "controllo" must find damage.
due_macchine() {
  local nome=$1 tipo=$2 w=$(($3 / 2)) r=$4
  shift 4
  # Both machines' writers start when this file comes.
  export CARICO_VIA="$tmp/$nome.via"
  macchina aula 300 "$programma" carico "$tmp/a/$nome" "$w" "$r" "$@" >"$tmp/$nome-a.txt" 2>&1 &
  local a=$!
  CARICO_PRIMO=$w macchina aula 7000 "$programma" carico "$tmp/b/$nome" "$w" "$r" "$@" >"$tmp/$nome-b.txt" 2>&1 &
  local b=$!
  sleep 1
  : >"$CARICO_VIA"
  wait "$a" "$b" || true
  unset CARICO_VIA
  # Each machine's line may find the other's latest row in one table and
  # not yet in the other: the judge is the check on the server.
  grep -h "kept\|results/s" "$tmp/$nome-a.txt" "$tmp/$nome-b.txt" | sed 's/^/  one machine: /'
  echo -n "  both, on the server: "
  if "$programma" verifica "$tmp/condivisa/$nome" $((2 * w)) "$r" 2>"$tmp/$nome-danni.txt"; then
    [ "$tipo" = controllo ] && { echo "  FAILED: the control found no damage"; stato=1; }
  else
    sed -n '1,3s/^/  /p' "$tmp/$nome-danni.txt" | cut -c1-160
    [ "$tipo" = controllo ] && echo "  damaged, as the control must be" || stato=1
  fi
  return 0
}
pausa=(--pausa-titolare 12)
for giro in $(seq "${RIPETI:-2}"); do
  prova macchine && echo "two machines named aula ($giro):" &&
    due_macchine "macchine$giro" vero "$scrittori" $((risultati / 5))
  prova controllo-macchine && echo "control, two machines named aula, one identity for both, holders blind ($giro):" &&
    due_macchine "controllo-macchine$giro" controllo "$scrittori" $((risultati / 5)) --stessa-identita --senza-verifica
  prova pausa && echo "two machines named aula, a holder paused 12 s ($giro):" &&
    due_macchine "pausa$giro" vero "$scrittori" 40 "${pausa[@]}"
  prova controllo-pausa && echo "control, a holder paused 12 s that never sees its lock taken ($giro):" &&
    due_macchine "controllo-pausa$giro" controllo "$scrittori" 40 "${pausa[@]}" --senza-verifica
done
exit $stato
