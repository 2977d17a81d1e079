# SPDX-License-Identifier: GPL-3.0-or-later
# Part of tastiella-prepara-classe, sourced by it in place, with its
# variables and helpers: not a program of its own.
# shellcheck shell=sh disable=SC2034,SC2154
#
# The folder's layouts: open, and protected with its modes, ACLs and the
# new school year.
# ---------------------------------------------------------------------------
# The open folder, as it has always been.
prepara_aperta() {
  prima=$(stat -c '%U %G %a' "$CARTELLA" 2>/dev/null || echo nuova)
  mkdir -p "$CARTELLA"
  chown root:"$GRUPPO" "$CARTELLA"
  # Set-group-ID: every file made here takes the class's group. Sticky: a
  # pupil may append to another's file but not remove or rename it.
  chmod 3775 "$CARTELLA"
  if [ "$prima" = "root $GRUPPO 3775" ]; then
    echo "Cartella $CARTELLA: già di root e del gruppo $GRUPPO, con i permessi 3775."
  else
    echo "Cartella $CARTELLA: proprietario root, gruppo $GRUPPO, permessi 3775."
  fi
  # Files already there (results of earlier lessons) belong to the class too.
  for nome in $TABELLE; do
    f=$CARTELLA/$nome
    if [ -f "$f" ] && [ ! -L "$f" ]; then
      chgrp "$GRUPPO" "$f"
      chmod g+rw "$f"
    fi
  done
  # An archive of past years: the class reads it, only root changes it.
  if [ -d "$CARTELLA/archivio" ] && [ ! -L "$CARTELLA/archivio" ]; then
    find -P "$CARTELLA/archivio" -type d -exec chown root:"$GRUPPO" {} + -exec chmod 2755 {} +
    find -P "$CARTELLA/archivio" -type f -links 1 -exec chown root:"$GRUPPO" {} + -exec chmod 0644 {} +
  fi
  # Files copied in by other programs are group-writable too, whatever the
  # umask of whoever writes them.
  if ! command -v setfacl >/dev/null 2>&1; then
    avviso "manca setfacl (pacchetto acl): niente ACL predefinito."
  elif setfacl -d -m u::rwx,g::rwx,o::rx "$CARTELLA" 2>/dev/null; then
    echo "ACL predefinito: g::rwx."
  else
    avviso "il file system di $CARTELLA non accetta ACL: niente ACL predefinito."
  fi
}

# ---------------------------------------------------------------------------
# The protected folder.
cambiato=no

# What a folder or file is, as the check below compares it: owner, group,
# mode and every ACL entry.
stato() {
  stat -L -c '%U %G %a' -- "$1"
  getfacl -cpE -- "$1" 2>/dev/null | sed '/^$/d'
}
atteso_cartella() {
  printf '%s\n' "root $GRUPPO_DOCENTI 2770" user::rwx group::rwx "group:$GRUPPO:--x" mask::rwx \
    other::--- default:user::rwx default:group::rwx "default:group:$GRUPPO_DOCENTI:rwx" \
    default:mask::rwx default:other::---
}
# The mode's group bits show the ACL's mask: 1730 reads 1770 once the
# teachers' entry is there.
atteso_consegne() {
  printf '%s\n' "root $GRUPPO 1770" user::rwx group::-wx "group:$GRUPPO_DOCENTI:rwx" mask::rwx \
    other::--- default:user::rw- default:group::--- "default:group:$GRUPPO_DOCENTI:r--" \
    default:mask::r-- default:other::---
}
atteso_archivio() {
  printf '%s\n' "root $GRUPPO_DOCENTI 2770" user::rwx group::rwx "group:$GRUPPO_DOCENTI:rwx" \
    mask::rwx other::--- default:user::rwx default:group::rwx \
    "default:group:$GRUPPO_DOCENTI:rwx" default:mask::rwx default:other::---
}
atteso_file() {
  printf '%s\n' "root $GRUPPO_DOCENTI 660" user::rw- group::rw- other::---
}

# Owner and group, then the mode, then the ACL: a chmod after the ACL would
# set its mask and take the teachers' rights away.
metti_cartella() {
  [ "$(stato "$1")" != "$(atteso_cartella)" ] || return 0
  chown root:"$GRUPPO_DOCENTI" "$1"
  chmod 2770 "$1"
  chmod u-s,-t "$1"
  setfacl --set "u::rwx,g::rwx,g:$GRUPPO:--x,m::rwx,o::---,d:u::rwx,d:g::rwx,d:g:$GRUPPO_DOCENTI:rwx,d:m::rwx,d:o::---" "$1"
  cambiato=si
}
# Not set-group-ID: a drop keeps its creator's own group, which has no
# rights on it.
metti_consegne() {
  [ "$(stato "$1")" != "$(atteso_consegne)" ] || return 0
  chown root:"$GRUPPO" "$1"
  chmod 1730 "$1"
  chmod u-s,g-s "$1"
  setfacl --set "u::rwx,g::-wx,g:$GRUPPO_DOCENTI:rwx,m::rwx,o::---,d:u::rw-,d:g::---,d:g:$GRUPPO_DOCENTI:r--,d:m::r--,d:o::---" "$1"
  cambiato=si
}
metti_archivio() {
  [ "$(stato "$1")" != "$(atteso_archivio)" ] || return 0
  chown root:"$GRUPPO_DOCENTI" "$1"
  chmod 2770 "$1"
  chmod u-s,-t "$1"
  setfacl --set "u::rwx,g::rwx,g:$GRUPPO_DOCENTI:rwx,m::rwx,o::---,d:u::rwx,d:g::rwx,d:g:$GRUPPO_DOCENTI:rwx,d:m::rwx,d:o::---" "$1"
  cambiato=si
}
# A pupil that owned a table could chmod it, and an ACL entry could let
# anyone in: the teachers' group alone, through the plain mode.
metti_file() {
  [ "$(stato "$1")" != "$(atteso_file)" ] || return 0
  chown -h root:"$GRUPPO_DOCENTI" "$1"
  setfacl -b "$1"
  chmod 0660 "$1"
  cambiato=si
}

# Everything below the archive: the teachers' too, whoever copied it in
# (a folder copied by root leaves root's 0644 files no gathering can add
# to). Only real folders and files with one name: what was moved aside may
# be a pupil's link or a second name of a file elsewhere, never followed.
metti_dentro_archivio() {
  cartelle_sotto=$(find -P "$1" -mindepth 1 -type d -print)
  file_sotto=$({
    find -P "$1" -type f -links 1 \( ! -user root -o ! -group "$GRUPPO_DOCENTI" -o ! -perm 0660 \) -print
    getfacl -R -s -P --absolute-names -- "$1" 2>/dev/null | sed -n 's/^# file: //p'
  } | sort -u)
  ifs_prima=$IFS
  IFS='
'
  for d in $cartelle_sotto; do
    [ -L "$d" ] || metti_archivio "$d"
  done
  for f in $file_sotto; do
    [ -f "$f" ] && [ ! -L "$f" ] && [ "$(stat -c %h -- "$f")" -eq 1 ] || continue
    metti_file "$f"
  done
  IFS=$ifs_prima
}

# The school year that ended most recently: before September the one that
# ends this summer; a new year started in the autumn closes the one whose
# summer was three months ago.
anno_finito() {
  a=$(date -d '-3 months' +%Y)
  m=$(date -d '-3 months' +%m)
  if [ "${m#0}" -ge 9 ]; then echo "$a-$((a + 1))"; else echo "$((a - 1))-$a"; fi
}

# The new school year: the year's tables, merges, targets and the archive
# of its drops go into archivio/ANNO, itself a course folder the register
# opens. The class folder stays where it is, so a result still waiting in a
# pupil's journal, which names this folder, comes into the new tables. The
# drops are gathered first; then, under the folder's lock, everything is
# moved (renamed: the same bytes) into archivio/.ANNO.in-corso, which
# becomes archivio/ANNO at the end. A run cut short is finished by the
# next; once archivio/ANNO is there nothing is moved again.
nuovo_anno() {
  [ -n "$ANNO" ] || ANNO=$(anno_finito)
  case $ANNO in
  consegne | messi-da-parte | prima-della-protezione-* | .* | *[!A-Za-z0-9._-]*)
    errore "«$ANNO» non va bene come nome dell'anno: per esempio 2025-2026" ;;
  esac
  archivio=$CARTELLA/archivio
  anno=$archivio/$ANNO
  if [ -e "$anno" ] || [ -L "$anno" ]; then
    echo "Anno $ANNO: è già archiviato in $anno/; le tabelle della cartella (l'anno nuovo) restano dove sono."
    return 0
  fi
  if [ "$APERTA" = no ]; then
    raccogli=$(command -v tastiella-raccogli || true)
    [ -n "$raccogli" ] || [ ! -x "$(dirname -- "$0")/tastiella-raccogli" ] || raccogli=$(dirname -- "$0")/tastiella-raccogli
    if [ -n "$raccogli" ]; then
      "$raccogli" "$CARTELLA" || avviso "non tutte le consegne sono state raccolte: quelle rimaste entreranno nelle tabelle del nuovo anno."
    else
      avviso "manca tastiella-raccogli: le consegne non raccolte entreranno nelle tabelle del nuovo anno."
    fi
  fi
  if [ ! -d "$archivio" ]; then
    [ ! -e "$archivio" ] && [ ! -L "$archivio" ] || errore "$archivio c'è e non è una cartella: rieseguite prima $NOME senza --nuovo-anno"
    mkdir "$archivio"
  fi
  prendi_blocco
  in_corso=$archivio/.$ANNO.in-corso
  [ -d "$in_corso" ] || mkdir "$in_corso"
  mkdir -p "$in_corso/archivio"
  spostati=
  for nome in DatiLett.txt DatiLett.csv DatiTasti.csv; do
    if [ -e "$CARTELLA/$nome" ] || [ -L "$CARTELLA/$nome" ]; then
      mv -T -- "$CARTELLA/$nome" "$in_corso/$nome"
      spostati="$spostati $nome"
    fi
  done
  # The merges and targets stay too: the same pupils go on next year.
  for nome in Registro-unioni.txt Registro-obiettivi.txt; do
    f=$CARTELLA/$nome
    if [ -f "$f" ] && [ ! -L "$f" ]; then
      cp --preserve=mode,timestamps -- "$f" "$in_corso/$nome"
      spostati="$spostati $nome"
    fi
  done
  # The gathered drops and the copies they are rebuilt from go with the
  # year: the new tables owe none of them. The ledger stays as well, so no
  # drop already gathered is gathered again.
  for nome in consegne messi-da-parte; do
    if [ -e "$archivio/$nome" ] || [ -L "$archivio/$nome" ]; then
      mv -T -- "$archivio/$nome" "$in_corso/archivio/$nome"
      spostati="$spostati archivio/$nome"
    fi
  done
  prime=$(find -P "$archivio" -mindepth 1 -maxdepth 1 -name 'prima-della-protezione-*' -printf ' archivio/%f')
  if [ -n "$prime" ]; then
    find -P "$archivio" -mindepth 1 -maxdepth 1 -name 'prima-della-protezione-*' \
      -exec mv -t "$in_corso/archivio" -- {} +
    spostati=$spostati$prime
  fi
  if [ -f "$archivio/raccolte.txt" ] && [ ! -L "$archivio/raccolte.txt" ]; then
    cp --preserve=mode,timestamps -- "$archivio/raccolte.txt" "$in_corso/archivio/raccolte.txt"
    spostati="$spostati archivio/raccolte.txt"
  fi
  mv -T -- "$in_corso" "$anno"
  lascia_blocco
  if [ -n "$spostati" ]; then
    echo "Anno $ANNO archiviato in $anno/:${spostati}."
  else
    echo "Anno $ANNO archiviato in $anno/: non c'era nessuna tabella."
  fi
  echo "Le tabelle della cartella ripartono vuote: il primo risultato le crea. Il registro apre l'anno archiviato con File → Apri cartella del corso… ($anno/)."
}

# What a name is, in words, for the messages.
descrivi() {
  d_tipo=$(stat -c %F -- "$1")
  d_di=$(stat -c %U -- "$1")
  case $d_tipo in
  "symbolic link") echo "un collegamento simbolico a «$(readlink -- "$1")», di $d_di" ;;
  fifo) echo "una FIFO, di $d_di" ;;
  directory) echo "una cartella, di $d_di" ;;
  socket) echo "un socket, di $d_di" ;;
  "character special file" | "block special file") echo "un dispositivo, di $d_di" ;;
  "regular file" | "regular empty file")
    echo "un file con $(stat -c %h -- "$1") nomi, di $d_di" ;;
  *) echo "$d_tipo, di $d_di" ;;
  esac
}

# A name that is not what it should be goes, itself and never what it
# points to, into archivio/messi-da-parte with the time; nothing is lost.
metti_da_parte() {
  sorgente=$1
  nome=$2
  parte=$CARTELLA/archivio/messi-da-parte
  if [ ! -d "$parte" ]; then
    mkdir "$parte"
    metti_archivio "$parte"
  fi
  meta=$parte/$nome.$adesso
  n=1
  while [ -e "$meta" ] || [ -L "$meta" ]; do
    n=$((n + 1))
    meta=$parte/$nome.$adesso-$n
  done
  com=$(descrivi "$sorgente")
  mv -T -- "$sorgente" "$meta"
  echo "$CARTELLA/$nome era $com: il nome è messo da parte in $meta"
  # A table someone else also names: its rows are all there.
  if [ -f "$meta" ] && [ ! -L "$meta" ]; then
    echo "  Se è la tabella della classe, rimettetela al suo posto e rieseguite questo comando:"
    echo "    cp -- '$meta' '$CARTELLA/$nome'"
  fi
  cambiato=si
}

# A managed folder (archivio, consegne) is a real folder of root's; anything
# else at its name was left by someone else.
cartella_di_root() {
  [ -d "$1" ] && [ ! -L "$1" ] && [ "$(stat -c %U -- "$1")" = root ]
}

prepara_protetta() {
  convertita=no
  if [ -d "$CARTELLA" ]; then
    [ "$(stato "$CARTELLA")" = "$(atteso_cartella)" ] || convertita=si
    vecchio=$(stat -L -c '%U %G %a' -- "$CARTELLA")
  else
    mkdir -p "$CARTELLA"
  fi
  # First of all nobody but root and the teachers may add, rename or remove
  # a name in the folder: what is looked at below stays as it was seen.
  metti_cartella "$CARTELLA"

  # The archive, where the copies and whatever is moved aside go. A name
  # "archivio" left by a pupil waits beside it, then goes in.
  archivio=$CARTELLA/archivio
  estraneo=
  if { [ -e "$archivio" ] || [ -L "$archivio" ]; } && ! cartella_di_root "$archivio"; then
    estraneo=$CARTELLA/.archivio-da-mettere-da-parte.$$
    mv -T -- "$archivio" "$estraneo"
  fi
  if [ ! -d "$archivio" ]; then
    mkdir "$archivio"
    cambiato=si
  fi
  metti_archivio "$archivio"
  [ -z "$estraneo" ] || metti_da_parte "$estraneo" archivio
  metti_dentro_archivio "$archivio"

  # The rows as they were, before anything of the tables changes. A file
  # with a second name is not copied: it may be someone else's file.
  if [ "$convertita" = si ]; then
    copiati=
    for nome in $TABELLE; do
      f=$CARTELLA/$nome
      if [ -f "$f" ] && [ ! -L "$f" ] && [ "$(stat -c %h -- "$f")" -eq 1 ]; then
        copiati="$copiati $nome"
      fi
    done
    if [ -n "$copiati" ]; then
      copia=$archivio/prima-della-protezione-$adesso
      mkdir "$copia"
      metti_archivio "$copia"
      for nome in $copiati; do
        cp --preserve=mode,timestamps -- "$CARTELLA/$nome" "$copia/$nome"
        metti_file "$copia/$nome"
      done
      echo "Cartella $CARTELLA: era $vecchio; copia delle tabelle (${copiati# }) in $copia/"
    else
      echo "Cartella $CARTELLA: era $vecchio; nessuna tabella da copiare."
    fi
  fi

  # The managed names: a plain file with one name, or moved aside.
  for nome in $GESTITI; do
    f=$CARTELLA/$nome
    [ -e "$f" ] || [ -L "$f" ] || continue
    if [ -f "$f" ] && [ ! -L "$f" ] && [ "$(stat -c %h -- "$f")" -eq 1 ]; then
      metti_file "$f"
    else
      metti_da_parte "$f" "$nome"
    fi
  done

  # The drop folder.
  consegne=$CARTELLA/consegne
  if { [ -e "$consegne" ] || [ -L "$consegne" ]; } && ! cartella_di_root "$consegne"; then
    metti_da_parte "$consegne" consegne
  fi
  if [ ! -d "$consegne" ]; then
    mkdir "$consegne"
    cambiato=si
  fi
  metti_consegne "$consegne"

  # Whatever else is there stays, but is told: in a folder that was open
  # anyone of the class could have left it.
  altri=$(find -H "$CARTELLA" -mindepth 1 -maxdepth 1 \
    ! -name DatiLett.txt ! -name DatiLett.csv ! -name DatiTasti.csv \
    ! -name Registro-unioni.txt ! -name Registro-obiettivi.txt ! -name DatiLett.lock \
    ! -name consegne ! -name archivio \
    -printf '  %p (%u)\n' | sort)
  if [ -n "$altri" ]; then
    avviso "in $CARTELLA ci sono altri file, lasciati dove sono (guardateli e toglieteli se non servono):"
    echo "$altri" >&2
  fi

  # Without it a pupil can give another's drop a second name in consegne
  # (not read it), and the drop then looks planted.
  if [ "$(cat /proc/sys/fs/protected_hardlinks 2>/dev/null || echo 1)" = 0 ]; then
    avviso "fs.protected_hardlinks è 0: un alunno può dare un secondo nome alla consegna di un altro. Attivatelo: sysctl -w fs.protected_hardlinks=1 (e in /etc/sysctl.d/ per i prossimi avvii)."
  fi
  if [ "$cambiato" = si ]; then
    echo "Cartella $CARTELLA: protetta. Cartella root:$GRUPPO_DOCENTI 2770, consegne root:$GRUPPO 1730 con ACL, archivio e tabelle dei soli insegnanti ($GRUPPO_DOCENTI)."
  else
    echo "Cartella $CARTELLA: già protetta, nulla da cambiare."
  fi
}

