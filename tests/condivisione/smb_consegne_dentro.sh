#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Init of the user-mode kernels started by smb_consegne.sh. RUOLO=server
# prepares a protected class folder in memory with tastiella-prepara-classe
# and serves it with smbd as the two shares that command prints: the whole
# folder to the teachers, its drop folder to the pupils. Each client
# (cliente1, cliente2) mounts the drop share as a pupil's own Samba account,
# under an empty local class folder, and runs that pupil's writers; then it
# tries, through smbclient as that pupil, what the folder must refuse. Last
# the server gathers the drops as a teacher and checks the rows.
# Environment from the kernel command line: T, RUOLO, INDIRIZZI (this
# kernel's card addresses, comma separated), SERVER (the address it mounts
# from), PROGRAMMA, RACCOGLI, PREPARA, SCRITTORI (each client's),
# RISULTATI, SAMBA_OPZIONI (base64 of extra [global] lines),
# CONSEGNE_OPZIONI (base64 of extra lines of the drop share), CIFS_OPZIONI,
# ATTESA_STALLO, LIVELLO_LOG (see smb_consegne.sh).
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
# avvia_ospite, samba_in_memoria, carica_moduli, esiste, esistono,
# aspetta_smbd, monta_cifs, descrivi_cifs
. "$(dirname "$0")/uml_comune.sh"
esito="$T/esito-$RUOLO.txt"
fine() {
  echo "$*" >>"$esito"
  # A client that gives up early is over for the server's waits too.
  if [ "$RUOLO" != server ]; then
    esiste "$T/$RUOLO.fatto" || : >"$T/$RUOLO.fatto"
    esiste "$T/$RUOLO.rifiuti" || : >"$T/$RUOLO.rifiuti"
  fi
  : >"$T/$RUOLO.spento"
  [ "$RUOLO" = server ] && cat /run/samba/log.* >"$T/samba.txt" 2>/dev/null
  python3 -c 'import ctypes; ctypes.CDLL(None).reboot(0x4321fedc)'
}
aspetta() { # FILE SECONDS: whether FILE came within SECONDS
  for _ in $(seq "$2"); do esiste "$1" && return 0; sleep 1; done
  return 1
}
adesso() { date +%s.%N; }
secondi() { # FROM TO
  awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'
}

avvia_ospite
samba_in_memoria
ip link set lo up || fine "FAILED: no loopback"
n=0
schede=lo
for indirizzo in $(echo "$INDIRIZZI" | tr ',' ' '); do
  { ip link set "eth$n" up && ip addr add "$indirizzo/24" dev "eth$n"; } || fine "FAILED: no card eth$n"
  schede="$schede eth$n"
  n=$((n + 1))
done
hostname "$RUOLO"

# The same accounts, with the same numbers, on every machine, as a school's
# directory gives them; added to a copy of /etc in memory, so this
# machine's own accounts never change. A drop's name carries the number of
# the account that wrote it on the client, and the gathering on the server
# takes it only from the file's owner of that same number.
mkdir -p /run/etc && cp -a /etc/. /run/etc/ && mount --bind /run/etc /etc || fine "FAILED: no copy of /etc"
for conto in alunno1:2001 alunno2:2002 docente1:2101; do
  useradd -l -M -N -s /usr/sbin/nologin -u "${conto#*:}" "${conto%%:*}" || fine "FAILED: useradd ${conto%%:*}"
done
parola() { echo "Parola-$1"; }

carica_moduli hmac cmac sha512_generic ecb ctr ccm gcm ghash-generic des_generic md4 arc4 cifs nls_iso8859-1 || fine "FAILED: cannot load the cifs module"

cartella=/run/srv/classe
if [ "$RUOLO" = server ]; then
  # As a school's server runs: hard links only to one's own files.
  echo 1 >/proc/sys/fs/protected_hardlinks
  mkdir -p /run/srv /run/samba/private /run/samba/lock /run/samba/state /run/samba/cache /run/samba/pid
  chmod 0755 /run/srv
  {
    echo "tastiella-prepara-classe $cartella --gruppo classe --alunni alunno1,alunno2 --docenti docente1:"
    "$PREPARA" "$cartella" --gruppo classe --alunni alunno1,alunno2 --docenti docente1 \
      --file-percorso /run/percorso.txt 2>&1 | sed 's/^/  /'
  } >>"$esito"
  [ -d "$cartella/consegne" ] || fine "FAILED: tastiella-prepara-classe made no drop folder"
  # The two shares tastiella-prepara-classe prints for a Samba server.
  cat >/run/samba/smb.conf <<CONF
[global]
  workgroup = AULA
  server role = standalone server
  interfaces = $schede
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
  log level = ${LIVELLO_LOG:-1}
$(printf '%s' "${SAMBA_OPZIONI:-}" | base64 -d 2>/dev/null | sed 's/^/  /')
[classe]
  path = $cartella
  valid users = @classe-docenti
  read only = no
  inherit acls = yes
  create mask = 0660
  directory mask = 2770
[classe-consegne]
  path = $cartella/consegne
  valid users = @classe
  read only = no
  browseable = no
  inherit acls = yes
  create mask = 0660
  directory mask = 0700
$(printf '%s' "${CONSEGNE_OPZIONI:-}" | base64 -d 2>/dev/null | sed 's/^/  /')
CONF
  cp /run/samba/smb.conf "$T/smb.conf"
  for conto in alunno1 alunno2 docente1; do
    printf '%s\n%s\n' "$(parola $conto)" "$(parola $conto)" |
      smbpasswd -c /run/samba/smb.conf -s -a "$conto" >/dev/null || fine "FAILED: smbpasswd -a $conto"
  done
  smbd -s /run/samba/smb.conf -D || fine "FAILED: smbd did not start"
  aspetta_smbd "$SERVER" || fine "FAILED: smbd does not answer on port 445"
  : >"$T/server.pronto"
  echo "share: smbd $(smbd -V 2>/dev/null) in a user-mode kernel $(uname -r); $SCRITTORI writers of $RISULTATI results on each of cliente1 (alunno1) and cliente2 (alunno2), each kernel's CIFS client mounting //server/classe-consegne as its pupil, vers=3.0${CIFS_OPZIONI:+,$CIFS_OPZIONI}" >>"$esito"
  [ -n "${SAMBA_OPZIONI:-}" ] && printf '%s' "$SAMBA_OPZIONI" | base64 -d | sed -e 's/^/smb.conf [global]: /' -e '$a\' >>"$esito"
  [ -n "${CONSEGNE_OPZIONI:-}" ] && printf '%s' "$CONSEGNE_OPZIONI" | base64 -d | sed -e 's/^/smb.conf [classe-consegne]: /' -e '$a\' >>"$esito"

  # The drops as they come, counted in the server's own folder (looking
  # through a stalled mount would stall the watch too).
  conta() { ls -A "$cartella/consegne" | grep -c -e "$1"; }
  ultima=-1
  ferma=0
  dopo_stallo=0
  while ! esistono "$T/cliente1.fatto" "$T/cliente2.fatto"; do
    sleep 5
    ora=$(conta .)
    if [ "$ora" != "$ultima" ]; then
      ultima=$ora
      ferma=0
    else
      ferma=$((ferma + 5))
    fi
    if [ "$ferma" -ge "$ATTESA_STALLO" ] && ! esiste "$T/stallo"; then
      {
        echo "STALL: no new drop for ${ATTESA_STALLO}s ($ora names in consegne); in the server's kernel, processes and what they wait in:"
        descrivi_cifs
      } >>"$esito" 2>&1
      : >"$T/stallo"
    fi
    # The clients' reports of their own processes, then on without them.
    if esiste "$T/stallo"; then
      dopo_stallo=$((dopo_stallo + 5))
      [ $dopo_stallo -lt 120 ] || break
    fi
  done
  attesi=$((SCRITTORI * RISULTATI))
  {
    echo "drops on the server: alunno1 $(conta -u2001-) of $attesi, alunno2 $(conta -u2002-) of $attesi, hidden names left $(conta '^\.')"
  } >>"$esito"

  # For each client a drop of its own pupil and one of the other's.
  primo() { ls -A "$cartella/consegne" | grep -v '^\.' | grep -m1 -e "$1"; }
  primo -u2001- >"$T/propria-cliente1"
  primo -u2002- >"$T/altrui-cliente1"
  primo -u2002- >"$T/propria-cliente2"
  primo -u2001- >"$T/altrui-cliente2"
  prima=$(cd "$cartella/consegne" && cat -- "$(cat "$T/altrui-cliente1")" "$(cat "$T/altrui-cliente2")" 2>/dev/null | md5sum)
  : >"$T/nomi.pronti"
  aspetta "$T/cliente1.rifiuti" 300 || echo "FAILED: cliente1 did not finish its refusals" >>"$esito"
  aspetta "$T/cliente2.rifiuti" 300 || echo "FAILED: cliente2 did not finish its refusals" >>"$esito"
  dopo=$(cd "$cartella/consegne" && cat -- "$(cat "$T/altrui-cliente1")" "$(cat "$T/altrui-cliente2")" 2>/dev/null | md5sum)
  if [ "$prima" = "$dopo" ]; then
    echo "the two drops the pupils tried on each other: still there, unchanged" >>"$esito"
  else
    echo "FAILED: a drop a pupil tried on the other's changed or went" >>"$esito"
  fi

  # The teachers' gathering, as a teacher's account (it cannot remove the
  # drops: they stay, and are known as gathered).
  echo "gathering as docente1 (tastiella-raccogli $cartella):" >>"$esito"
  inizio=$(adesso)
  for _ in 1 2 3 4 5; do
    uscita=$(setpriv --reuid=docente1 --regid=classe-docenti --init-groups -- "$RACCOGLI" "$cartella" 2>&1)
    printf '%s\n' "$uscita" | sed 's/^/  /' >>"$esito"
    printf '%s\n' "$uscita" | grep -q 'in attesa' || break
  done
  echo "  took $(secondi "$inizio" "$(adesso)") s" >>"$esito"
  printf "rows gathered, as the server's folder holds them: " >>"$esito"
  "$PROGRAMMA" verifica "$cartella" $((2 * SCRITTORI)) "$RISULTATI" >>"$esito" 2>&1
  for altra in cliente1 cliente2; do aspetta "$T/$altra.spento" 120; done
  fine "done"
fi

# A pupil's machine.
case $RUOLO in
cliente1) alunno=alunno1 altro=alunno2 posto=0 ;;
cliente2) alunno=alunno2 altro=alunno1 posto=1 ;;
*) fine "FAILED: unknown role $RUOLO" ;;
esac
uid=$(id -u "$alunno")
aspetta "$T/server.pronto" 600 || fine "FAILED: the server did not come up"
# The class folder the game is told about, empty and the pupil's, as the
# mount of the drop share under it shows itself: the game trusts a drop
# folder owned by whoever owns the class folder.
locale=/run/classe
mkdir -p "$locale/consegne" /run/lavoro
chown "$uid:100" "$locale" "$locale/consegne" /run/lavoro
monta_cifs "$SERVER" "$locale/consegne" "ip=$SERVER,unc=\\\\$SERVER\\classe-consegne,user=$alunno,pass=$(parola "$alunno"),vers=3.0,cache=strict,uid=$uid,gid=100${CIFS_OPZIONI:+,$CIFS_OPZIONI}" classe-consegne >>"$esito" 2>&1 ||
  fine "FAILED: $RUOLO could not mount the drop share as $alunno"
echo "$RUOLO: //$SERVER/classe-consegne mounted as $alunno on $locale/consegne" >>"$esito"

descrivi_stallo() {
  echo "STALL seen by the server; in this kernel, processes and what they wait in:"
  descrivi_cifs
}
: >"$T/$RUOLO.pronto"
aspetta "$T/cliente1.pronto" 600 && aspetta "$T/cliente2.pronto" 600 || fine "FAILED: the other client never got ready"
inizio=$(adesso)
# The pupil's own account runs the game; its journal stays on its disk.
TMPDIR=/run/lavoro CARICO_PRIMO=$((posto * SCRITTORI)) setpriv --reuid="$uid" --regid=100 --clear-groups -- \
  "$PROGRAMMA" carico "$locale" "$SCRITTORI" "$RISULTATI" >>"$esito" 2>&1 &
lavoro=$!
stallo=no
while kill -0 "$lavoro" 2>/dev/null; do
  sleep 3
  if esiste "$T/stallo"; then
    descrivi_stallo >>"$esito" 2>&1
    pkill -KILL -P "$lavoro" 2>/dev/null
    kill -KILL "$lavoro" 2>/dev/null
    stallo=si
    break
  fi
done
riuscito=0
[ $stallo = si ] || wait "$lavoro" || riuscito=$?
come_finito=
[ $stallo = no ] || come_finito=", STALLED"
[ $riuscito = 0 ] || come_finito=", exit $riuscito"
echo "$RUOLO: writers done in $(secondi "$inizio" "$(adesso)") s$come_finito" >>"$esito"
: >"$T/$RUOLO.fatto"

# What the pupil's own Samba account must not do, tried through smbclient
# and through this machine's mount as the pupil's own account (smbclient's
# "del" lists the folder first, which is refused whatever the file: the
# mount removes a name without listing): one line each, with the answer.
aspetta "$T/nomi.pronti" 300 || fine "FAILED: the server named no drops"
propria=$(cat "$T/propria-$RUOLO")
altrui=$(cat "$T/altrui-$RUOLO")
mkdir -p /run/smbclient
cat >/run/samba-client.conf <<CONF
[global]
  client min protocol = SMB2_10
  lock directory = /run/smbclient
  cache directory = /run/smbclient
  state directory = /run/smbclient
  private dir = /run/smbclient
CONF
printf 'someone else\r\n' >/run/estraneo.txt
chmod 0644 /run/estraneo.txt
smb() { # ACCOUNT SHARE COMMANDS: the NT status smbclient names, or "allowed"
  detto=$(smbclient -s /run/samba-client.conf "//$SERVER/$2" -U "$1%$(parola "$1")" -c "$3" 2>&1 | tr '\n' ' ')
  printf '%s' "$detto" >/run/detto
  s=$(printf '%s' "$detto" | grep -o 'NT_STATUS_[A-Z_]*' | head -1)
  echo "${s:-allowed}"
}
alunno() { # COMMAND...: run as the pupil on this machine; the error, or "allowed"
  if detto=$(setpriv --reuid="$uid" --regid=100 --clear-groups -- "$@" 2>&1 >/dev/null); then
    : >/run/detto
    echo allowed
  else
    printf '%s' "$detto" >/run/detto
    detto=${detto##*: }
    echo "${detto:-failed}" | tr ' ' '_'
  fi
}
riga() { # WHAT EXPECTED ANSWER
  case $2:$3 in
  refused:NT_STATUS_ACCESS_DENIED | refused:Permission_denied | refused:Operation_not_permitted | allowed:allowed) v=OK ;;
  missing:NT_STATUS_OBJECT_NAME_NOT_FOUND | missing:No_such_file_or_directory) v=OK ;;
  *) v=FAILED ;;
  esac
  printf '  %-62s %-8s %-26s %s\n' "$1" "$2" "$3" "$v" >>"$esito"
  [ $v = OK ] || printf '    said: %s\n' "$(cut -c1-300 /run/detto)" >>"$esito"
}
{
  echo "refusals, as $alunno, from $RUOLO (the other's drop: ${altrui:-none})"
  printf '  %-62s %-8s %-26s %s\n' "attempt" "expected" "answer" ""
} >>"$esito"
[ -n "$altrui" ] && [ -n "$propria" ] || echo "FAILED: no drop of each pupil on the server to try" >>"$esito"
cons=$locale/consegne
# What every drop first asks: is its name free? In a folder the pupil
# cannot list the answer must still be "not there".
riga "smbclient: look up a name that is not there" missing "$(smb "$alunno" classe-consegne 'allinfo nessuno.risultato')"
riga "mount: look up a name that is not there (stat)" missing "$(alunno stat "$locale/consegne/nessuno.risultato")"
riga "smbclient: list the drop share" refused "$(smb "$alunno" classe-consegne 'ls')"
riga "smbclient: read $altro's drop" refused "$(smb "$alunno" classe-consegne "get $altrui /run/letto")"
riga "smbclient: overwrite $altro's drop" refused "$(smb "$alunno" classe-consegne "put /run/estraneo.txt $altrui")"
riga "smbclient: rename $altro's drop" refused "$(smb "$alunno" classe-consegne "rename $altrui preso-$alunno")"
riga "smbclient: connect to the teachers' share" refused "$(smb "$alunno" classe 'ls')"
riga "mount: list the drop folder (ls)" refused "$(alunno ls "$cons")"
riga "mount: read $altro's drop (cat)" refused "$(alunno cat "$cons/$altrui")"
riga "mount: overwrite $altro's drop (cp)" refused "$(alunno cp /run/estraneo.txt "$cons/$altrui")"
riga "mount: delete $altro's drop (rm)" refused "$(alunno rm -f "$cons/$altrui")"
riga "control, smbclient: read its own drop" allowed "$(smb "$alunno" classe-consegne "get $propria /run/mia")"
riga "control, mount: read its own drop (cat)" allowed "$(alunno cat "$cons/$propria")"
riga "control, smbclient: drop a file" allowed "$(smb "$alunno" classe-consegne "put /run/estraneo.txt prova-$alunno")"
riga "control, mount: remove that file (rm)" allowed "$(alunno rm "$cons/prova-$alunno")"
riga "control, smbclient: docente1 lists the drops" allowed "$(smb docente1 classe 'ls consegne/*')"
: >"$T/$RUOLO.rifiuti"
umount -l "$locale/consegne" 2>/dev/null
fine "done"
