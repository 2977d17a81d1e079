#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A protected class folder with real accounts, end to end: a pupil, a
# classmate and a teacher made for the test and removed after.
#  - The pupil's account plays a whole level-1 exercise in the real game, in
#    a real X server, with real key presses; the result is delivered into
#    consegne/ as one drop, nothing is kept in the pupil's journal.
#  - The classmate's account can neither list the drops nor read the pupil's
#    pending one, and cannot read or change the tables once they exist.
#  - The teacher's account prints the class report, which gathers first and
#    names the pupil; a second gathering adds nothing; each table holds its
#    header and that one row, byte for byte the row the drop carried.
# Needs root (accounts, groups, owners): skipped (77) otherwise.
# Usage: ruoli_e2e.sh PREPARA_CLASSE TASTIELLA TASTIELLA_REGISTRO TASTIELLA_RACCOGLI
set -euo pipefail
uso="usage: ruoli_e2e.sh PREPARA_CLASSE TASTIELLA TASTIELLA_REGISTRO TASTIELLA_RACCOGLI"
comando=${1:?$uso}
programma=${2:?$uso}
registro=${3:?$uso}
raccogli=${4:?$uso}
assoluto() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
comando=$(assoluto "$comando")
programma=$(assoluto "$programma")
registro=$(assoluto "$registro")
raccogli=$(assoluto "$raccogli")
source "$(dirname "$0")/comune.sh"
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: needs root to make the test's groups and accounts"
  exit 77
fi
for p in setpriv useradd groupadd setfacl xhost; do
  command -v "$p" >/dev/null || { echo "SKIPPED: $p is missing"; exit 77; }
done
umask 022
inizio_prova=$SECONDS

# Names no real account has; removed whatever happens.
sfx=$$
gruppo=truoli$sfx
alunno=truolia$sfx
compagno=truolib$sfx
maestra=truolim$sfx
tmp=$(mktemp -d)
chmod 755 "$tmp"
pulisci() {
  kill "${PID:-}" 2>/dev/null || true
  ferma_x
  for u in "$alunno" "$compagno" "$maestra"; do userdel "$u" 2>/dev/null || true; done
  for g in "$gruppo" "$gruppo-docenti"; do groupdel "$g" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap pulisci EXIT
for u in "$alunno" "$compagno" "$maestra"; do
  useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin --user-group "$u"
  mkdir -p "$tmp/casa-$u/stato" "$tmp/casa-$u/run"
  chmod 700 "$tmp/casa-$u/run"
  chown -R "$u:" "$tmp/casa-$u"
done

# An account's session of its own: its groups, home, journal and runtime
# folder, nothing of root's environment but the path, the locale and the
# sanitizers' options (no display: a command that needs one says so). The
# command line is left in `sessione`.
sessione_di() {
  local u=$1 casa=$tmp/casa-$1 v
  sessione=(setpriv --reuid="$u" --regid="$u" --init-groups -- env -i "PATH=$PATH" "HOME=$casa"
    "USER=$u" "LOGNAME=$u" "TMPDIR=$casa" "XDG_STATE_HOME=$casa/stato" "XDG_RUNTIME_DIR=$casa/run")
  for v in LANG LC_ALL TZ ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [ -z "${!v:-}" ] || sessione+=("$v=${!v}")
  done
}
come() {
  sessione_di "$1"
  shift
  "${sessione[@]}" "$@"
}
for p in "$programma" "$registro" "$raccogli"; do
  come "$alunno" test -x "$p" || fallito "$p cannot be run by other accounts than root: the build folder is closed"
done

# ---- The class folder ----------------------------------------------------
# The lab's working folder is root's, as the IT person leaves it: its
# percorso.txt names the class folder.
classe=$tmp/srv/classe2b
aula=$tmp/aula
mkdir "$aula"
uscita=$("$comando" "$classe" --gruppo "$gruppo" --alunni "$alunno,$compagno" \
  --docenti "$maestra" --file-percorso "$aula/percorso.txt" 2>&1) ||
  fallito "preparing the class folder: $uscita"
grep -q "Tutto a posto" <<<"$uscita" || fallito "the class folder's check did not pass: $uscita"
printf '%s/\r\n' "$classe" | cmp -s - "$aula/percorso.txt" || fallito "percorso.txt: $(od -c "$aula/percorso.txt")"

# ---- The pupil's exercise ------------------------------------------------
avvia_x
lega_o_accentata
TITOLO='^Tastiella Liv\.1-10 v\.01 settembre 2005$'
# The game as the pupil's account, started from the lab's working folder,
# on the X server of the moment (a new one if the first is lost). That
# server is root's and lets in every local account: only root and the
# pupil's account are let in from then on.
gioco=$tmp/gioco-alunno
sessione_di "$alunno"
{
  echo '#!/usr/bin/env bash'
  echo 'set -e'
  printf 'xhost %q %q -LOCAL: >/dev/null\n' +SI:localuser:root "+SI:localuser:$alunno"
  printf 'exec'
  printf ' %q' "${sessione[@]}"
  # shellcheck disable=SC2016 # the display is the wrapper's own
  printf ' "DISPLAY=$DISPLAY" SDL_AUDIODRIVER=dummy %q\n' "$programma"
} >"$gioco"
chmod 700 "$gioco"
avvia_e_attendi "$aula" "$gioco" "$TITOLO" || fallito "the game's main window did not show"
PRINCIPALE=$FINESTRA
xdotool windowfocus --sync "$PRINCIPALE"
[ "$(stat -c %U "/proc/$PID")" = "$alunno" ] || fallito "the game runs as $(stat -c %U "/proc/$PID")"

consegne=$classe/consegne
giornale=$tmp/casa-$alunno/stato/tastiella
# The result is somewhere: dropped, or in the journal.
finito() { [ -n "$(find "$consegne" "$giornale" -maxdepth 1 -type f -name '[!.]*.risultato' 2>/dev/null)" ]; }
tenuti() { find "$giornale" -name '*.risultato*' 2>/dev/null || true; }
nome='Niccolò Verdi'
premi_start_e_nome "$nome"
aspetta_esercizio
batti_fino_a finito
durata=$((($(date +%s%N) - AVVIO_NS) / 1000000000))
annulla_nomi_vaganti
echo "the pupil's exercise: about $tasti keys typed in ${durata}s"

# Delivered, not kept: the journal entry leaves once the drop is in place.
fine=$((SECONDS + 10))
until [ -z "$(tenuti)" ] || [ $SECONDS -ge $fine ]; do sleep 0.1; done
tenuti=$(tenuti)
[ -z "$tenuti" ] || fallito "results kept in the pupil's journal: $tenuti; its log: $(cat "$giornale/tastiella.log" 2>&1)"
if [ -f "$giornale/tastiella.log" ]; then
  ! grep -E 'restano nel giornale|risultato perso|non ci consegno' "$giornale/tastiella.log" ||
    fallito "the game's log tells of a result not delivered"
fi
chiudi_con_esc
ferma_x
echo "consegne/ as root sees it:"
ls -lA "$consegne" | sed 's/^/  | /'
elenco=$(find "$consegne" -mindepth 1 -maxdepth 1)
[ "$(wc -l <<<"$elenco")" -eq 1 ] && [ -f "$elenco" ] || fallito "not one drop in consegne/: $elenco"
consegna=$elenco
n=${consegna##*/}
[[ $n =~ ^[0-9].*-u$(id -u "$alunno")-[0-9a-f]{16}\.risultato$ ]] || fallito "the drop's name: $n"
[ "$(stat -c '%U %a' "$consegna")" = "$alunno 640" ] || fallito "the drop: $(ls -l "$consegna")"

# ---- The classmate -------------------------------------------------------
# Each attempt must fail for want of rights, not for any other reason; the
# controls show the same commands work for whoever may.
LARGHEZZA_PROVA=44
source "$(dirname "$0")/diritti.sh"
prove_del_compagno() {
  local f
  echo "$1 (account, attempt, outcome):"
  for f in DatiLett.txt DatiLett.csv DatiTasti.csv; do
    [ -f "$classe/$f" ] || continue
    prova allowed "$maestra" "control: the teacher reads $f" cat "$classe/$f"
    prova refused "$compagno" "read $f" cat "$classe/$f"
    prova refused "$compagno" "append to $f" sh -c 'printf "x\r\n" >>"$1"' sh "$classe/$f"
    prova refused "$compagno" "truncate $f" truncate -c -s 0 "$classe/$f"
    prova refused "$compagno" "remove $f" rm -f "$classe/$f"
  done
  prova refused "$compagno" "list consegne/" ls "$consegne"
  prova allowed "$alunno" "control: the pupil reads its drop" cat "$consegna"
  prova refused "$compagno" "read the pupil's drop" cat "$consegna"
  prova refused "$compagno" "append to the pupil's drop" sh -c 'printf "x\r\n" >>"$1"' sh "$consegna"
  prova refused "$compagno" "remove the pupil's drop" rm -f "$consegna"
  [ "$ammessi" -eq 0 ] || fallito "$ammessi attempts were not refused for want of rights (or controls failed)"
}
prove_del_compagno "the classmate, the drop pending"

# ---- The teacher ---------------------------------------------------------
# The class report, with no display: it gathers the drop first.
pdf=$tmp/casa-$maestra/classe.pdf
uscita=$(come "$maestra" "$registro" --stampa-classe "$pdf" "$classe" 2>&1) ||
  fallito "the teacher's class report: $uscita"
testo=$(pdftotext -layout "$pdf" -)
grep -qF "$nome" <<<"$testo" || fallito "the class report does not name $nome: $testo"
echo "the teacher's class report names $nome"
uscita=$(come "$maestra" "$raccogli" "$classe" 2>&1) || fallito "the teacher's gathering: $uscita"
echo "  | $uscita"
grep -qF "0 risultati raccolti, 0 messi da parte." <<<"$uscita" ||
  fallito "the gathering after the report found more to gather: $uscita"

# Each table: its header, then the one row, as the game writes them.
export LC_ALL=C
declare -A intestazione=(
  [DatiLett.txt]=$'Nome alunno              Esercizio            Punti-B/m Errori    Data   Ora          Avanz\r\n'
  [DatiLett.csv]=$'Nome alunno;Esercizio;Punti-B/m;Errori;Data;Avanzamento\r\n'
  [DatiTasti.csv]=$'Nome alunno;Esercizio;Data;Secondi;Battute;Errori;Frasi;Lettere;Confusioni\r\n'
)
for f in DatiLett.txt DatiLett.csv DatiTasti.csv; do
  tabella=$classe/$f
  [ -f "$tabella" ] || fallito "$f was not made: $(ls -la "$classe")"
  # The row gathered is byte for byte the one the drop carried after its Tab.
  awk -F'\t' -v f="$f" '$1 == f { sub(/^[^\t]*\t/, ""); print }' "$consegna" >"$tmp/riga-consegna"
  [ "$(wc -l <"$tmp/riga-consegna")" -eq 1 ] || fallito "the drop holds not one row for $f: $(cat -A "$consegna")"
  echo "$f, the drop's row and the table's:"
  cat -A "$tmp/riga-consegna" | sed 's/^/  drop  | /'
  sed -n '2,$p' "$tabella" | cat -A | sed 's/^/  table | /'
  printf '%s' "${intestazione[$f]}" | cat - "$tmp/riga-consegna" | cmp - "$tabella" ||
    fallito "$f is not its header and the drop's row: $(cat -A "$tabella")"
done
nome_1252=$(printf '%s' "$nome" | iconv -f UTF-8 -t WINDOWS-1252)
[[ "$(sed -n 2p "$classe/DatiLett.csv")" == "$nome_1252; Tastiella Liv1;"* ]] ||
  fallito "the row names another pupil or exercise: $(sed -n 2p "$classe/DatiLett.csv" | cat -A)"

prove_del_compagno "the classmate, the tables gathered"
echo "protected class with real accounts: delivered, unreadable to the classmate, gathered once" \
  "($((SECONDS - inizio_prova))s)"
