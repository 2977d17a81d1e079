# SPDX-License-Identifier: GPL-3.0-or-later
# Part of tastiella-prepara-classe, sourced by it in place, with its
# variables and helpers: not a program of its own.
# shellcheck shell=sh disable=SC2034,SC2154
#
# The class folder itself: what one is, its lock, its roles, its copy and
# its restore.
# ---------------------------------------------------------------------------
# What a class folder is: the drop folder, a table or the archive in it.
cartella_del_corso() {
  [ -d "$1" ] && [ ! -L "$1" ] || return 1
  for n in consegne archivio DatiLett.txt DatiLett.csv DatiTasti.csv; do
    [ ! -e "$1/$n" ] && [ ! -L "$1/$n" ] || return 0
  done
  return 1
}
# The class folders inside a folder (three levels down), one a line: such a
# folder holds classes and is never made one itself.
classi_dentro() {
  find -P "$1" -mindepth 1 -maxdepth 3 \( -name archivio -o -name consegne \) -prune -o -type d -print 2>/dev/null |
    while IFS= read -r d; do
      if cartella_del_corso "$d"; then printf '  %s\n' "$d"; fi
    done
}
rifiuta_contenitore() {
  dentro=$(classi_dentro "$1")
  [ -z "$dentro" ] ||
    errore "$1 contiene cartelle del corso: è la cartella che raccoglie le classi, non una classe, e non la cambio. Indicate la cartella di una classe, per esempio $(echo "$dentro" | head -n 1 | sed 's/^ *//'). Le cartelle che contiene:
$dentro"
}

# The folder's lock, as the game and the gatherer take it ("host pid time"
# with CR LF): while it is held nobody appends to the tables. One nobody
# renews for longer than the others wait (10 s) was left by a dead writer.
BLOCCO=
prendi_blocco() {
  BLOCCO=$CARTELLA/DatiLett.lock
  visto=
  fermo=0
  attesa=0
  while ! (set -C && printf '%s %s %s root\r\n' "$(hostname)" $$ "$(date +%s)" >"$BLOCCO") 2>/dev/null; do
    if [ ! -e "$BLOCCO" ] && [ ! -L "$BLOCCO" ]; then
      [ -w "$CARTELLA" ] || errore "non riesco a scrivere in $CARTELLA"
      continue
    fi
    ora=$(cat -- "$BLOCCO" 2>/dev/null || true)
    if [ "$ora" = "$visto" ]; then fermo=$((fermo + 1)); else fermo=0; visto=$ora; fi
    if [ "$fermo" -ge 12 ]; then
      rm -f -- "$BLOCCO"
      continue
    fi
    attesa=$((attesa + 1))
    [ "$attesa" -lt 120 ] ||
      errore "la cartella $CARTELLA è occupata da due minuti (blocco: $(printf '%s' "$ora" | tr -d '\r')): riprovate a gioco chiuso. Nulla è stato cambiato."
    sleep 1
  done
  trap 'rm -f -- "$BLOCCO"' EXIT
}
lascia_blocco() {
  rm -f -- "$BLOCCO"
  trap - EXIT
}

# The roles of a folder already prepared, read from it: in a protected
# folder the folder's group is the teachers' and the drop folder's the
# pupils'; an open folder (sticky) has the class's group only.
leggi_ruoli() {
  g_cartella=$(stat -c %G -- "$CARTELLA")
  [ "$g_cartella" != UNKNOWN ] && [ "$g_cartella" != root ] ||
    errore "non capisco i gruppi di $CARTELLA (gruppo $g_cartella): indicateli con --gruppo e --gruppo-docenti"
  if [ -d "$CARTELLA/consegne" ] && [ ! -L "$CARTELLA/consegne" ] && [ ! -k "$CARTELLA" ]; then
    g_consegne=$(stat -c %G -- "$CARTELLA/consegne")
    [ "$g_consegne" != UNKNOWN ] && [ "$g_consegne" != root ] && [ "$g_consegne" != "$g_cartella" ] ||
      errore "non capisco il gruppo degli alunni di $CARTELLA/consegne ($g_consegne): indicatelo con --gruppo"
    [ -n "$GRUPPO" ] || GRUPPO=$g_consegne
    [ -n "$GRUPPO_DOCENTI" ] || GRUPPO_DOCENTI=$g_cartella
  elif [ -k "$CARTELLA" ]; then
    APERTA=si
    [ -n "$GRUPPO" ] || GRUPPO=$g_cartella
  else
    errore "$CARTELLA non è stata preparata con $NOME: preparatela prima (con --gruppo, --alunni, --docenti)"
  fi
}

# A copy of the whole folder, owners, modes and ACLs with it, taken under
# the folder's lock so no table is caught half-appended.
fai_copia() {
  cartella_del_corso "$CARTELLA" || errore "$CARTELLA non è una cartella del corso: niente da copiare"
  case $FILE_COPIA in
  /*) ;;
  *) FILE_COPIA=$(pwd)/$FILE_COPIA ;;
  esac
  case $FILE_COPIA in
  "$CARTELLA"/*) errore "la copia non può stare dentro la cartella che copia" ;;
  esac
  case $FILE_COPIA in
  *.tar) comprimi= ;;
  *.tar.xz | *.txz) comprimi=--xz ;;
  *.tar.zst) comprimi=--zstd ;;
  *) comprimi=--gzip ;;
  esac
  mkdir -p -- "$(dirname -- "$FILE_COPIA")"
  nuova=$(mktemp "$FILE_COPIA.XXXXXX") || errore "non riesco a scrivere in $(dirname -- "$FILE_COPIA")"
  chmod 0600 "$nuova"
  base=$(basename -- "$CARTELLA")
  prendi_blocco
  esito=0
  tar -C "$(dirname -- "$CARTELLA")" --acls --xattrs $comprimi --format=posix \
    --exclude="$base/DatiLett.lock" --exclude="$base/.tastiella-prova*" \
    -cf "$nuova" -- "$base" || esito=$?
  lascia_blocco
  # 1: a drop came or went while it was read; the copy is whole all the same.
  if [ "$esito" -gt 1 ]; then
    rm -f -- "$nuova"
    errore "la copia di $CARTELLA non è riuscita (tar: $esito). Nulla è stato cambiato."
  fi
  if [ -e "$FILE_COPIA" ]; then c=sostituita; else c=scritta; fi
  mv -f -- "$nuova" "$FILE_COPIA"
  echo "Copia di $CARTELLA $c in $FILE_COPIA ($(tar -tf "$FILE_COPIA" | wc -l) nomi, con proprietari, permessi e ACL)."
  echo "Per rimetterla: $NOME $CARTELLA --ripristina $FILE_COPIA"
}

# A copy put back: checked, unpacked beside the folder, then put in its
# place; whatever was there is kept aside, never overwritten.
ripristina() {
  [ -f "$FILE_COPIA" ] || errore "la copia $FILE_COPIA non c'è"
  [ ! -L "$CARTELLA" ] || errore "$CARTELLA è un collegamento simbolico: indicate la cartella vera"
  [ ! -e "$CARTELLA" ] || [ -d "$CARTELLA" ] || errore "$CARTELLA c'è già e non è una cartella"
  if [ -d "$CARTELLA" ]; then
    rifiuta_contenitore "$CARTELLA"
    if [ -n "$(ls -A -- "$CARTELLA")" ] && ! cartella_del_corso "$CARTELLA"; then
      errore "$CARTELLA non è vuota e non è una cartella del corso: non ci rimetto una copia. Indicate la cartella della classe (nuova, vuota o quella da sostituire). Nulla è stato cambiato."
    fi
  fi
  nomi=$(tar -tf "$FILE_COPIA" 2>/dev/null) || errore "$FILE_COPIA non è una copia leggibile (tar)"
  cima=$(printf '%s\n' "$nomi" | sed 's|^\./||; s|/.*||' | sort -u)
  [ -n "$cima" ] && [ "$(printf '%s\n' "$cima" | wc -l)" -eq 1 ] && [ "$cima" != . ] && [ "$cima" != .. ] ||
    errore "$FILE_COPIA non è la copia di una cartella sola (contiene: $(printf '%s' "$cima" | tr '\n' ' ')). Le copie di $NOME --copia hanno una cartella sola; una copia di più classi si estrae a mano in una cartella a parte. Nulla è stato cambiato."
  printf '%s\n' "$nomi" | sed 's|^\./||' | grep -qE "^$cima/(consegne|archivio|DatiLett\.txt|DatiLett\.csv|DatiTasti\.csv)/?\$" ||
    errore "$FILE_COPIA non contiene una cartella del corso (né consegne né tabelle in $cima/). Nulla è stato cambiato."
  sotto=$(printf '%s\n' "$nomi" | sed 's|^\./||' | grep -E "^$cima/[^/]+/(consegne|DatiLett\.csv)/?\$" | grep -vE "^$cima/(archivio|consegne)/" || true)
  [ -z "$sotto" ] || errore "$FILE_COPIA contiene altre cartelle del corso dentro $cima ($(echo "$sotto" | head -n 1)): non ne faccio una classe. Nulla è stato cambiato."
  genitore=$(dirname -- "$CARTELLA")
  mkdir -p -- "$genitore"
  estratta=$(mktemp -d "$genitore/.tastiella-ripristino.XXXXXX")
  chmod 0700 "$estratta"
  if ! tar -C "$estratta" --acls --xattrs --xattrs-include='*' --same-owner --preserve-permissions \
    -xf "$FILE_COPIA"; then
    rm -rf -- "$estratta"
    errore "$FILE_COPIA non si estrae. Nulla è stato cambiato."
  fi
  if [ -d "$CARTELLA" ] && [ -n "$(ls -A -- "$CARTELLA")" ]; then
    parte=$CARTELLA.prima-del-ripristino-$adesso
    mv -T -- "$CARTELLA" "$parte"
    # Nobody but root reads what was there.
    chmod 0700 "$parte"
    echo "La cartella di prima è messa da parte in $parte (solo root la legge)."
  fi
  if [ -d "$CARTELLA" ]; then
    # An empty folder (perhaps a mount point) is filled, not replaced.
    find "$estratta/$cima" -mindepth 1 -maxdepth 1 -exec mv -t "$CARTELLA" -- {} +
    rmdir -- "$estratta/$cima"
  else
    mv -T -- "$estratta/$cima" "$CARTELLA"
  fi
  rmdir -- "$estratta"
  echo "Copia $FILE_COPIA rimessa in $CARTELLA ($(printf '%s\n' "$nomi" | wc -l) nomi)."
}
