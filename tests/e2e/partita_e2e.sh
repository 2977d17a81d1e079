#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A pupil's session with the real program in a real X server, from the
# keyboard alone: once the main window has the keyboard, START, a name with an
# accented letter, a whole level-1 exercise typed by hand (the alphabet round
# and round: the test never reads the phrase from inside the program), then
# both result files checked byte by byte. Every window the program opens must
# take the keyboard by itself: nothing is clicked, the pointer never moves. A
# second session abandons with ESC during the first pause and must leave no
# row. Esc on the main window ends the program. Given the register too, its
# class report over the folder this real game filled must name the letters
# the pupil stumbled on.
set -euo pipefail
programma=${1:?usage: partita_e2e.sh PATH/TO/tastiella [PATH/TO/tastiella-registro]}
programma=$(cd "$(dirname "$programma")" && pwd)/$(basename "$programma")
registro=${2:-}
source "$(dirname "$0")/comune.sh"

lavoro=$(mktemp -d)
trap 'kill "${PID:-}" 2>/dev/null || true; ferma_x; rm -rf "$lavoro"' EXIT
mkdir -p "$lavoro/corso" "$lavoro/stato"
printf '%s/corso/\r\n' "$lavoro" > "$lavoro/percorso.txt"
export SDL_AUDIODRIVER=dummy
# Whatever the program keeps for the user stays in this run's folder, so no
# other run's leftovers reach this one's result files.
export XDG_STATE_HOME="$lavoro/stato"
avvia_x
# The ò of the name gets a key of its own for the whole run.
lega_o_accentata

TITOLO='^Tastiella Liv\.1-10 v\.01 settembre 2005$'

# Starts the program and answers the start-up message box if one shows (no
# mixer on a machine without a sound card). With no window manager, the new
# window is given the keyboard as a desktop would: the only focus given from
# outside in the whole test.
avvia_programma() {
  avvia_e_attendi "$lavoro" "$programma" "$TITOLO" || fallito "the main window did not show"
  PRINCIPALE=$FINESTRA
  xdotool windowfocus --sync "$PRINCIPALE"
}

# ---- Session 1: a whole level-1 exercise --------------------------------
avvia_programma
nome='Nicolò Bianchi'
premi_start_e_nome "$nome"
aspetta_esercizio
batti_fino_a test -s "$lavoro/corso/DatiLett.csv"
durata_ms=$((($(date +%s%N) - AVVIO_NS) / 1000000))
durata=$((durata_ms / 1000))
annulla_nomi_vaganti
echo "session 1: typed about $tasti keys in ${durata}s"

txt="$lavoro/corso/DatiLett.txt"
csv="$lavoro/corso/DatiLett.csv"
[ -f "$txt" ] || fallito "DatiLett.txt missing"

# One header and one row in each, CR LF, Windows-1252.
intestazione_txt=$'Nome alunno              Esercizio            Punti-B/m Errori    Data   Ora          Avanz\r'
intestazione_csv=$'Nome alunno;Esercizio;Punti-B/m;Errori;Data;Avanzamento\r'
[ "$(wc -l < "$txt")" -eq 2 ] || fallito "DatiLett.txt should hold 2 lines: $(cat -A "$txt")"
[ "$(wc -l < "$csv")" -eq 2 ] || fallito "DatiLett.csv should hold 2 lines: $(cat -A "$csv")"
[ "$(head -n1 "$txt")" = "$intestazione_txt" ] || fallito "text header: $(head -n1 "$txt" | cat -A)"
[ "$(head -n1 "$csv")" = "$intestazione_csv" ] || fallito "CSV header: $(head -n1 "$csv" | cat -A)"

riga_txt=$(sed -n 2p "$txt")
riga_csv=$(sed -n 2p "$csv")
nome_1252=$(printf '%s' "$nome" | iconv -f UTF-8 -t WINDOWS-1252)

# Fixed-width row: 25 + 22 + 9 + 10 + 20 + 5 characters, then CR.
LC_ALL=C
[ "${#riga_txt}" -eq 92 ] || fallito "text row is ${#riga_txt} bytes: $(printf '%s' "$riga_txt" | cat -A)"
[ "${riga_txt:0:25}" = "$(printf '%-25s' "$nome_1252")" ] || fallito "name field: $(printf '%s' "${riga_txt:0:25}" | od -c | head -3)"
[ "${riga_txt:25:22}" = "$(printf '%-22s' ' Tastiella Liv1')" ] || fallito "exercise field: '${riga_txt:25:22}'"
[[ "${riga_txt:47:9}" =~ ^B/m:([0-9]+)\ *$ ]] || fallito "rate field: '${riga_txt:47:9}'"
velocita=${BASH_REMATCH[1]}
[[ "${riga_txt:56:10}" =~ ^Err:([0-9]+)\ *$ ]] || fallito "errors field: '${riga_txt:56:10}'"
errori=${BASH_REMATCH[1]}
[[ "${riga_txt:66:20}" =~ ^[01][0-9]-[0-3][0-9]-20[0-9][0-9]\ [0-2][0-9]:[0-5][0-9]:[0-5][0-9]\ $ ]] ||
  fallito "date field: '${riga_txt:66:20}'"
[ "$(date +%m-%d-%Y)" = "${riga_txt:66:10}" ] || fallito "date is not today as mm-dd-yyyy: ${riga_txt:66:10}"
[ "${riga_txt:86:6}" = $'Av:4 \r' ] || fallito "progress field: '${riga_txt:86:6}'"

IFS=';' read -r c_nome c_eserc c_vel c_err c_data c_av <<<"$riga_csv"
[ "$c_nome" = "$nome_1252" ] || fallito "CSV name: $(printf '%s' "$c_nome" | od -c | head -2)"
[ "$c_eserc" = ' Tastiella Liv1' ] || fallito "CSV exercise: '$c_eserc'"
[ "$c_vel" = "$velocita" ] || fallito "CSV rate $c_vel vs text rate $velocita"
[ "$c_err" = "$errori" ] || fallito "CSV errors $c_err vs text errors $errori"
[[ "$c_data" =~ ^[01][0-9]-[0-3][0-9]-20[0-9][0-9]\ [0-2][0-9]:[0-5][0-9]:[0-5][0-9]$ ]] || fallito "CSV date '$c_data'"
[ "$c_av" = $'4\r' ] || fallito "CSV progress '$c_av'"
# The accented letter is one Windows-1252 byte (ò = 0xF2).
grep -q $'Nicol\xf2 Bianchi;' "$csv" || fallito "the accented letter is not one Windows-1252 byte"

# Keystrokes: the four phrases of level 1 hold at least 28 characters. The
# exercise clock counts the ticks it handled since START, never more than the
# time that passed since then (give or take the timer's 5 %), so the rate
# over the time measured from that same moment bounds the count from above.
# The stopwatch used to start only once the test had found the exercise
# window: on a loaded machine that took seconds, the clock was ahead of it
# and a short draw of phrases failed. Nor is the rate bounded from below by
# the measured time: late ticks collapse into one, the clock falls behind
# and the rate grows. Five seconds of rests are counted in any case, which
# caps it for the 80 characters at most.
battute_max=$(( velocita * (durata_ms * 105 / 100 + 500) / 60000 + 1 ))
[ "$battute_max" -ge 28 ] || fallito "rate $velocita over ${durata}s is too low for four level-1 phrases"
[ "$velocita" -le $((60 * 80 / 5)) ] || fallito "rate $velocita is more than 80 keys in 5 seconds"
[ "$errori" -gt 0 ] || fallito "typing the alphabet must have made errors"
echo "session 1: rate $velocita keys/min, $errori errors: rows well formed"

# The third table: the same pupil, exercise and moment, the judging's own
# counts, and letter by letter what the alphabet typed against the phrases
# made of it.
tasti_csv="$lavoro/corso/DatiTasti.csv"
fine=$((SECONDS + 20))
while [ "$(wc -l < "$tasti_csv" 2>/dev/null || echo 0)" -lt 2 ] && [ $SECONDS -lt $fine ]; do sleep 0.1; done
[ "$(wc -l < "$tasti_csv")" -eq 2 ] || fallito "DatiTasti.csv should hold 2 lines: $(cat -A "$tasti_csv")"
[ "$(head -n1 "$tasti_csv")" = $'Nome alunno;Esercizio;Data;Secondi;Battute;Errori;Frasi;Lettere;Confusioni\r' ] ||
  fallito "keys header: $(head -n1 "$tasti_csv" | cat -A)"
IFS=';' read -r t_nome t_eserc t_data t_sec t_bat t_err t_frasi t_lettere t_conf <<<"$(sed -n 2p "$tasti_csv")"
[ "$t_nome" = "$nome_1252" ] && [ "$t_eserc" = ' Tastiella Liv1' ] && [ "$t_data" = "$c_data" ] ||
  fallito "keys row names another result: $(sed -n 2p "$tasti_csv" | cat -A)"
[ "$t_err" = "$errori" ] && [ "$t_frasi" = 4 ] || fallito "keys row: errors $t_err (table $errori), phrases $t_frasi"
[ "$t_bat" -ge 28 ] && [ "$t_sec" -ge 1 ] || fallito "keys row: $t_bat keys in $t_sec s"
chieste=0 sbagliate=0
for voce in $t_lettere; do
  [[ "$voce" =~ ^[a-z_]:([0-9]+)/([0-9]+)$ ]] || fallito "letter entry '$voce'"
  chieste=$((chieste + BASH_REMATCH[1])) sbagliate=$((sbagliate + BASH_REMATCH[2]))
done
[ "$chieste" -ge "$t_bat" ] && [ "$chieste" -le $((t_bat + 1)) ] || fallito "letters asked $chieste for $t_bat right keys"
[ "$sbagliate" -le "$t_err" ] && [ "$sbagliate" -gt 0 ] || fallito "wrong keys by letter $sbagliate, errors $t_err"
[[ "${t_conf%$'\r'}" =~ ^([a-z_]\>[^:\ ]+:[0-9]+\ ?)+$ ]] || fallito "confusions '$t_conf'"
echo "session 1: keys row well formed ($chieste letters asked, $sbagliate wrong in place)"
# The folder as this real game left it, for the register at the end.
cp -a "$lavoro/corso" "$lavoro/corso-sessione1"

# ---- Session 2: ESC during the first pause writes nothing ---------------
rm -f "$txt" "$csv" "$tasti_csv"
premi_start_e_nome "$nome"
aspetta_esercizio
xdotool key Escape
fine=$((SECONDS + 20))
while finestra_esercizio >/dev/null && [ $SECONDS -lt $fine ]; do sleep 0.1; done
! finestra_esercizio >/dev/null || fallito "ESC did not hide the exercise window"
sleep 2 # time enough for a first phrase, had the ESC not ended the exercise
[ ! -e "$txt" ] && [ ! -e "$csv" ] && [ ! -e "$tasti_csv" ] || fallito "an abandoned exercise wrote a row"
echo "session 2: ESC in the first pause wrote nothing"

# ---- Esc on the main window ends the program ----------------------------
chiudi_con_esc

# ---- The register over the folder session 1 filled ----------------------
# Off the X server: a program of its own that never takes the keyboard.
if [ -n "$registro" ]; then
  QT_QPA_PLATFORM=offscreen "$registro" --stampa-classe "$lavoro/classe.pdf" \
    "$lavoro/corso-sessione1" 2>"$lavoro/registro.err" ||
    fallito "the register's class report failed: $(cat "$lavoro/registro.err")"
  pagine=$(pdftotext -layout "$lavoro/classe.pdf" -)
  grep -q 'Le lettere della classe' <<<"$pagine" || fallito "the class report has no page of letters"
  # Session 1 typed the alphabet over and over: more wrong keys than its
  # phrases hold letters. Such an exercise says nothing about any letter, so
  # the report leaves it out of the letters and says so.
  grep -q '1 esercizio non credibile' <<<"$pagine" ||
    fallito "the class report does not say the mashed exercise is left out: $(grep -A8 'Lettere più difficili' <<<"$pagine")"
  ! grep -qE '^ *[a-z]: [0-9]+ error[ei] su [0-9]+ \([0-9]+%\), 1 alunno' <<<"$pagine" ||
    fallito "the mashed exercise made a hard letter: $(grep -A8 'Lettere più difficili' <<<"$pagine")"
  echo "the register's class report over session 1 leaves the mashed exercise out of the letters, and says so"
fi
