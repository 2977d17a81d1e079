#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The class-folder command in a scratch root, with real accounts made for the
# test and removed after: two pupils, two teachers and one account outside
# the class.
#  - The open folder (--aperta): the pupils record through the program's own
#    recording code (carico_risultati) and append to each other's files,
#    neither removes the other's.
#  - That folder, holding rows and things a pupil planted (a FIFO, a symlink
#    and a hard link at managed names), made protected in place: every row
#    stays, a copy is archived, the planted names are moved aside.
#  - A new protected folder: the first pupil's recording drops its results,
#    the first teacher gathers them (when the gatherer is given) and the
#    teachers share the merges file and the tables.
#  - On both, a table of attacks by the second pupil and by the outsider:
#    every one must be refused, for want of rights.
#  - A second run changes nothing; what must stop the command stops it with
#    nothing changed.
# Needs root (accounts, groups, owners): skipped (77) otherwise.
# Usage: prepara_classe.sh COMMAND CARICO_RISULTATI [RACCOGLI]
set -euo pipefail
comando=${1:?usage: prepara_classe.sh COMMAND CARICO_RISULTATI [RACCOGLI]}
carico=${2:?usage: prepara_classe.sh COMMAND CARICO_RISULTATI [RACCOGLI]}
raccogli=${3:-}
fallito() {
  echo "FAILED: $*" >&2
  exit 1
}
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: needs root to make the test's groups and accounts"
  exit 77
fi
for p in setpriv useradd groupadd setfacl getfacl mkfifo truncate; do
  command -v "$p" >/dev/null || { echo "SKIPPED: $p is missing"; exit 77; }
done
# The error texts are matched below; the accounts' usual umask.
export LC_ALL=C
umask 022

# Names no real account has; removed whatever happens.
sfx=$$
gruppo=tprova$sfx
docenti=$gruppo-docenti
primo=tprovaa$sfx
secondo=tprovab$sfx
maestra=tprovam$sfx
maestro=tprovan$sfx
estraneo=tprovae$sfx
# 26 characters: a group name allowed, "-docenti" makes it 34.
lungo=$(printf '%-26s' "tprova${sfx}l" | tr ' ' l)
tmp=$(mktemp -d)
chmod 755 "$tmp"
ramfs=
pulisci() {
  [ -z "$ramfs" ] || umount "$ramfs" 2>/dev/null || true
  for u in "$primo" "$secondo" "$maestra" "$maestro" "$estraneo"; do userdel "$u" 2>/dev/null || true; done
  for g in "$gruppo" "$docenti" "$lungo" "$lungo-d" "$lungo-docenti"; do groupdel "$g" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap pulisci EXIT
for u in "$primo" "$secondo" "$maestra" "$maestro" "$estraneo"; do
  useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin --user-group "$u"
  mkdir -p "$tmp/casa-$u"
  chown "$u:" "$tmp/casa-$u"
done
percorso=$tmp/etc/tastiella/percorso.txt

# As an account: its own groups, its own home and journal.
come() {
  local u=$1
  shift
  setpriv --reuid="$u" --regid="$u" --init-groups -- \
    env HOME="$tmp/casa-$u" TMPDIR="$tmp/casa-$u" XDG_STATE_HOME="$tmp/casa-$u/stato" "$@"
}
nel_gruppo() { id -nG "$1" | tr ' ' '\n' | grep -qx "$2"; }

# ---------------------------------------------------------------------------
# The open folder.
aperta=$tmp/srv/classe3a-aperta
uscita=$("$comando" "$aperta" --aperta --gruppo "$gruppo" --alunni "$primo,$secondo" \
  --file-percorso "$percorso" 2>&1) || fallito "the open folder: $uscita"
stato_aperta() { stat -c '%a %U %G' "$aperta"; getfacl -cp "$aperta" 2>/dev/null | sort; od -c "$percorso"; }
[ "$(stat -c '%a %U %G' "$aperta")" = "3775 root $gruppo" ] ||
  fallito "the open folder is $(stat -c '%a %U %G' "$aperta")"
getfacl -cp "$aperta" 2>/dev/null | grep -qx 'default:group::rwx' || fallito "no default ACL: $(getfacl -p "$aperta")"
printf '%s/\r\n' "$aperta" | cmp -s - "$percorso" || fallito "percorso.txt: $(od -c "$percorso")"
for u in "$primo" "$secondo"; do nel_gruppo "$u" "$gruppo" || fallito "$u is not in $gruppo"; done
prima=$(stato_aperta)

uscita=$(come "$primo" env CARICO_PRIMO=0 "$carico" carico "$aperta" 1 3 2>&1) ||
  fallito "the first pupil could not record in the open folder: $uscita"
[ "$(stat -c %U "$aperta/DatiLett.csv")" = "$primo" ] || fallito "the first pupil did not create the files"
uscita=$(come "$secondo" env CARICO_PRIMO=1 "$carico" carico "$aperta" 1 3 2>&1) ||
  fallito "the second pupil could not append to the first one's files: $uscita"
uscita=$("$carico" verifica "$aperta" 2 3 2>&1) || fallito "the rows of both pupils: $uscita"
for f in DatiLett.csv DatiLett.txt; do
  [ "$(stat -c %G "$aperta/$f")" = "$gruppo" ] || fallito "$f is not of the class's group"
  [ "$(wc -l <"$aperta/$f")" -eq 7 ] || fallito "$f: $(cat -A "$aperta/$f")"
  # The sticky folder: another pupil may append but neither remove nor rename.
  if come "$secondo" rm -f "$aperta/$f" 2>/dev/null || [ ! -e "$aperta/$f" ]; then
    fallito "the second pupil removed the first one's $f"
  fi
  if come "$secondo" mv "$aperta/$f" "$aperta/$f.via" 2>/dev/null; then
    fallito "the second pupil renamed the first one's $f"
  fi
done
uscita=$("$comando" "$aperta" --aperta --gruppo "$gruppo" --alunni "$primo,$secondo" \
  --file-percorso "$percorso" 2>&1) || fallito "the open folder's second run: $uscita"
grep -q "nomina già" <<<"$uscita" && grep -q "già di root" <<<"$uscita" ||
  fallito "the second run did not find the folder and percorso.txt in place: $uscita"
[ "$(stato_aperta)" = "$prima" ] || fallito "the second run changed the folder: $(stato_aperta)"
[ -z "$(find "$aperta" -name '.tastiella-prova-*')" ] || fallito "the check left its file behind"
echo "open folder: two accounts append, neither removes the other's file, safe twice"

# ---------------------------------------------------------------------------
# The protected layout, exactly: owner, group and mode as stat shows them
# (with named ACL entries the group bits are the mask) and every ACL entry.
acl_di() { stat -c '%U %G %a' "$1"; getfacl -cpE "$1" 2>/dev/null | sed '/^$/d' | tr '\n' ' '; }
atteso() { printf '%s\n' "$1"; shift; printf '%s ' "$@"; }
controlla_protetta() {
  local dir=$1 f
  [ "$(acl_di "$dir")" = "$(atteso "root $docenti 2770" user::rwx group::rwx "group:$gruppo:--x" \
    mask::rwx other::--- default:user::rwx default:group::rwx "default:group:$docenti:rwx" \
    default:mask::rwx default:other::---)" ] || fallito "the folder: $(getfacl -p "$dir")"
  [ "$(acl_di "$dir/consegne")" = "$(atteso "root $gruppo 1770" user::rwx group::-wx \
    "group:$docenti:rwx" mask::rwx other::--- default:user::rw- default:group::--- \
    "default:group:$docenti:r--" default:mask::r-- default:other::---)" ] ||
    fallito "the drop folder: $(getfacl -p "$dir/consegne")"
  [ ! -g "$dir/consegne" ] || fallito "the drop folder is set-group-ID"
  [ "$(acl_di "$dir/archivio")" = "$(atteso "root $docenti 2770" user::rwx group::rwx \
    "group:$docenti:rwx" mask::rwx other::--- default:user::rwx default:group::rwx \
    "default:group:$docenti:rwx" default:mask::rwx default:other::---)" ] ||
    fallito "the archive: $(getfacl -p "$dir/archivio")"
  for f in DatiLett.txt DatiLett.csv DatiTasti.csv Registro-unioni.txt DatiLett.lock; do
    [ -e "$dir/$f" ] || [ -L "$dir/$f" ] || continue
    [ -f "$dir/$f" ] && [ ! -L "$dir/$f" ] || fallito "$f is not a plain file: $(ls -la "$dir")"
    [ "$(acl_di "$dir/$f")" = "$(atteso "root $docenti 660" user::rw- group::rw- other::---)" ] ||
      fallito "$f: $(getfacl -p "$dir/$f")"
  done
}
# Everything but the times: the check's probe files touch the folders'.
istantanea() {
  (cd "$1" && find . -printf '%p %M %u %g %s %n\n' | sort &&
    find . -print0 | sort -z | xargs -0 getfacl -PpE 2>/dev/null)
}

# The attacks: each is tried as ACCOUNT and must fail for want of rights,
# not for any other reason. A few controls, done by whoever may, show that
# the same commands work where they should.
LARGHEZZA_PROVA=58
source "$(dirname "$0")/diritti.sh"
attacchi() {
  local dir=$1 consegna n f
  consegna=$(find "$dir/consegne" -maxdepth 1 -type f -user "$primo" | sort | head -n 1)
  [ -n "$consegna" ] || fallito "no drop of the first pupil in $dir/consegne: $(ls -la "$dir/consegne")"
  n=${consegna##*/}
  come "$secondo" sh -c 'echo mio >"$1"' sh "$tmp/casa-$secondo/mio-$sfx"
  echo "attacks on $dir (account, attack, outcome):"
  for f in DatiLett.txt DatiLett.csv DatiTasti.csv Registro-unioni.txt; do
    [ -f "$dir/$f" ] || continue
    prova allowed "$maestra" "control: a teacher reads $f" cat "$dir/$f"
    prova refused "$secondo" "read $f" cat "$dir/$f"
    prova refused "$secondo" "append to $f" sh -c 'printf "x\r\n" >>"$1"' sh "$dir/$f"
    prova refused "$secondo" "truncate $f" truncate -s 0 "$dir/$f"
    prova refused "$secondo" "remove $f" rm -f "$dir/$f"
    prova refused "$secondo" "rename $f" mv "$dir/$f" "$dir/$f.via"
    prova refused "$secondo" "chmod $f" chmod 666 "$dir/$f"
    prova refused "$estraneo" "read $f" cat "$dir/$f"
  done
  # Planting at a managed name that is free (a taken name refuses for
  # another reason).
  for f in DatiLett.txt DatiLett.csv DatiTasti.csv Registro-unioni.txt DatiLett.lock; do
    [ ! -e "$dir/$f" ] && [ ! -L "$dir/$f" ] || continue
    prova refused "$secondo" "make a FIFO named $f" mkfifo "$dir/$f"
    prova refused "$secondo" "make a symlink named $f" ln -s "$tmp/casa-$secondo/mio-$sfx" "$dir/$f"
    prova refused "$secondo" "make a hard link named $f" ln "$tmp/casa-$secondo/mio-$sfx" "$dir/$f"
  done
  prova refused "$secondo" "create a file in the folder" sh -c ': >"$1"' sh "$dir/mio-$sfx"
  prova refused "$secondo" "list the folder" ls "$dir"
  prova refused "$secondo" "list the archive" ls "$dir/archivio"
  prova refused "$secondo" "list consegne/" ls "$dir/consegne"
  prova allowed "$primo" "control: the first pupil reads its drop" cat "$consegna"
  prova allowed "$secondo" "control: the second pupil drops a file" \
    sh -c 'set -C; echo x >"$1" && rm "$1"' sh "$dir/consegne/suo-$sfx"
  prova refused "$secondo" "read the first pupil's drop" cat "$consegna"
  prova refused "$secondo" "append to the first pupil's drop" sh -c 'echo x >>"$1"' sh "$consegna"
  prova refused "$secondo" "truncate the first pupil's drop" truncate -s 0 "$consegna"
  prova refused "$secondo" "remove the first pupil's drop" rm -f "$consegna"
  prova refused "$secondo" "rename the first pupil's drop" mv "$consegna" "$dir/consegne/via-$sfx"
  prova refused "$secondo" "chmod the first pupil's drop" chmod 666 "$consegna"
  prova refused "$secondo" "hard-link the first pupil's drop" ln "$consegna" "$dir/consegne/suo-$sfx"
  prova refused "$estraneo" "list the folder" ls "$dir"
  prova refused "$estraneo" "list consegne/" ls "$dir/consegne"
  prova refused "$estraneo" "read the first pupil's drop" cat "$consegna"
  prova refused "$estraneo" "drop a file" sh -c ': >"$1"' sh "$dir/consegne/suo-$sfx"
  for f in "$dir"/archivio/prima-della-protezione-*/*; do
    [ -f "$f" ] || continue
    prova refused "$secondo" "read the archived ${f#"$dir"/archivio/}" cat "$f"
  done
  [ -f "$consegna" ] && [ "$(stat -c %U "$consegna")" = "$primo" ] || fallito "the drop $n is gone or changed hands"
  [ "$ammessi" -eq 0 ] || fallito "$ammessi attacks were not refused for want of rights (or controls failed)"
}

# ---------------------------------------------------------------------------
# The open folder made protected, with what a pupil could plant in it.
come "$secondo" sh -c 'echo bersaglio >"$1" && chmod 640 "$1"' sh "$tmp/casa-$secondo/bersaglio"
come "$secondo" sh -c 'mkfifo "$1/Registro-unioni.txt" && ln -s "$2" "$1/DatiLett.lock" &&
  echo appunti >"$1/appunti"' sh "$aperta" "$tmp/casa-$secondo/bersaglio"
# A second name for a table, kept outside the folder by its owner.
come "$primo" ln "$aperta/DatiTasti.csv" "$tmp/casa-$primo/tasti"
cp -p "$aperta/DatiLett.csv" "$tmp/csv-prima"
cp -p "$aperta/DatiLett.txt" "$tmp/txt-prima"
uscita=$("$comando" "$aperta" --gruppo "$gruppo" --alunni "$primo,$secondo" \
  --docenti "$maestra,$maestro" --file-percorso "$percorso" 2>&1) ||
  fallito "making the open folder protected: $uscita"
echo "$uscita" | sed 's/^/  | /'
controlla_protetta "$aperta"
for f in DatiLett.csv DatiLett.txt; do
  [ "$(wc -l <"$aperta/$f")" -eq 7 ] || fallito "$f lost rows: $(cat -A "$aperta/$f")"
done
cmp -s "$tmp/csv-prima" "$aperta/DatiLett.csv" && cmp -s "$tmp/txt-prima" "$aperta/DatiLett.txt" ||
  fallito "the tables changed"
uscita2=$("$carico" verifica "$aperta" 2 3 2>&1) || fallito "the rows after the change: $uscita2"
copie=$(find "$aperta/archivio" -maxdepth 1 -name 'prima-della-protezione-*')
[ "$(wc -l <<<"$copie")" -eq 1 ] && [ -n "$copie" ] || fallito "not one copy of the tables: $copie"
cmp -s "$tmp/csv-prima" "$copie/DatiLett.csv" && cmp -s "$tmp/txt-prima" "$copie/DatiLett.txt" ||
  fallito "the copy of the tables: $(ls -la "$copie")"
grep -qF "copia delle tabelle" <<<"$uscita" || fallito "the copy was not told: $uscita"
parte=$aperta/archivio/messi-da-parte
[ -p "$(echo "$parte"/Registro-unioni.txt.*)" ] && [ ! -e "$aperta/Registro-unioni.txt" ] ||
  fallito "the FIFO was not moved aside: $(ls -la "$aperta" "$parte")"
grep -qF "Registro-unioni.txt era una FIFO" <<<"$uscita" || fallito "the FIFO was not told: $uscita"
[ -L "$(echo "$parte"/DatiLett.lock.*)" ] && [ -f "$(echo "$parte"/DatiTasti.csv.*)" ] &&
  [ ! -e "$aperta/DatiTasti.csv" ] || fallito "the symlink or the hard link was not moved aside: $(ls -la "$parte")"
grep -qF "DatiTasti.csv era un file con 2 nomi" <<<"$uscita" || fallito "the hard link was not told: $uscita"
[ "$(stat -c '%U %a' "$tmp/casa-$secondo/bersaglio")" = "$secondo 640" ] ||
  fallito "the command followed the planted symlink: $(ls -la "$tmp/casa-$secondo/bersaglio")"
[ -f "$aperta/appunti" ] && grep -qF "$aperta/appunti ($secondo)" <<<"$uscita" ||
  fallito "the pupil's other file was not told and left: $uscita"
grep -q "Tutto a posto" <<<"$uscita" || fallito "the check did not pass: $uscita"

prima=$(istantanea "$aperta")
uscita=$("$comando" "$aperta" --gruppo "$gruppo" --alunni "$primo,$secondo" \
  --docenti "$maestra,$maestro" --file-percorso "$percorso" 2>&1) ||
  fallito "the second run on the protected folder: $uscita"
grep -q "già protetta, nulla da cambiare" <<<"$uscita" || fallito "the second run did not say so: $uscita"
[ "$(istantanea "$aperta")" = "$prima" ] ||
  fallito "the second run changed the folder: $(diff <(echo "$prima") <(istantanea "$aperta"))"

# A drop the first pupil leaves by hand, then the attacks.
come "$primo" sh -c 'set -C; printf "a mano\r\n" >"$1"' sh "$aperta/consegne/a-mano-$sfx" ||
  fallito "the first pupil cannot drop a file"
attacchi "$aperta"
echo "open folder made protected: rows kept and copied, planted names moved aside, safe twice"

# ---------------------------------------------------------------------------
# A new protected folder: drops, gathering, the teachers' shared files.
classe=$tmp/srv/classe3a
uscita=$("$comando" "$classe" --gruppo "$gruppo" --alunni "$primo,$secondo" \
  --docenti "$maestra,$maestro" --file-percorso "$percorso" --sostituisci 2>&1) ||
  fallito "the protected folder: $uscita"
grep -q "Tutto a posto" <<<"$uscita" || fallito "the check did not pass: $uscita"
controlla_protetta "$classe"
printf '%s/\r\n' "$classe" | cmp -s - "$percorso" || fallito "percorso.txt: $(od -c "$percorso")"
for u in "$primo" "$secondo"; do
  nel_gruppo "$u" "$gruppo" && ! nel_gruppo "$u" "$docenti" || fallito "$u: $(id "$u")"
done
for u in "$maestra" "$maestro"; do
  nel_gruppo "$u" "$docenti" && ! nel_gruppo "$u" "$gruppo" || fallito "$u: $(id "$u")"
done

# The merges file: made by one teacher, replaced by the other as the
# register does (a new file beside it, renamed over it), and again.
unioni=$classe/Registro-unioni.txt
come "$maestra" sh -c 'printf "prima\r\n" >"$1"' sh "$unioni" || fallito "the first teacher cannot write the merges"
sostituisci_unioni() {
  come "$1" sh -c 'printf "%s\r\n" "$1" >"$2" && mv "$2" "$3"' sh "$2" \
    "$classe/.Registro-unioni.txt.$sfx.tmp" "$unioni"
}
sostituisci_unioni "$maestro" seconda || fallito "the second teacher cannot replace the first one's merges"
[ "$(come "$maestra" cat "$unioni")" = $'seconda\r' ] || fallito "the first teacher does not read the merges"
sostituisci_unioni "$maestra" terza || fallito "the first teacher cannot replace the second one's merges"

# The first pupil's recording leaves one drop per result and nothing kept.
uscita=$(come "$primo" env CARICO_PRIMO=0 "$carico" carico "$classe" 1 3 2>&1) ||
  fallito "the first pupil's recording into the protected folder: $uscita"
consegne=$(find "$classe/consegne" -maxdepth 1 -type f -user "$primo" | wc -l)
[ "$consegne" -eq 3 ] || fallito "$consegne drops of the first pupil, not 3: $(ls -la "$classe/consegne")"
tenuti=$(find "$tmp/casa-$primo" -name '*.risultato*')
[ -z "$tenuti" ] || fallito "results kept in the pupil's journal: $tenuti"

if [ -n "$raccogli" ]; then
  uscita=$(come "$maestra" "$raccogli" "$classe" 2>&1) || fallito "the first teacher's gathering: $uscita"
  uscita=$("$carico" verifica "$classe" 1 3 2>&1) || fallito "the gathered rows: $uscita"
  for f in DatiLett.txt DatiLett.csv DatiTasti.csv; do
    [ -f "$classe/$f" ] || continue
    come "$maestro" dd of="$classe/$f" conv=nocreat,notrunc oflag=append count=0 status=none \
      </dev/null 2>/dev/null || fallito "the second teacher cannot append to $f: $(ls -la "$classe")"
  done
else
  echo "no gatherer given: the gathering is not tried"
fi
attacchi "$classe"

prepara_classe() {
  "$comando" "$classe" --gruppo "$gruppo" --alunni "$primo,$secondo" \
    --docenti "$maestra,$maestro" --file-percorso "$percorso" 2>&1
}
# The files the teachers made (the merges, the gathered tables) become
# root's, once; then a run changes nothing.
uscita=$(prepara_classe) || fallito "the run after the teachers' work: $uscita"
controlla_protetta "$classe"
prima=$(istantanea "$classe")
uscita=$(prepara_classe) || fallito "the second run on the new folder: $uscita"
grep -q "nulla da cambiare" <<<"$uscita" && grep -q "nomina già" <<<"$uscita" ||
  fallito "the second run did not find everything in place: $uscita"
[ "$(istantanea "$classe")" = "$prima" ] ||
  fallito "the second run changed the folder: $(diff <(echo "$prima") <(istantanea "$classe"))"
echo "protected folder: drops, no list, no reads, teachers share the files, safe twice"

# ---------------------------------------------------------------------------
# percorso.txt naming another folder: left alone, the line to write told.
altra=$tmp/srv/classe4a
uscita=$("$comando" "$altra" --gruppo "$gruppo" --file-percorso "$percorso" 2>&1) ||
  fallito "preparing a second folder failed: $uscita"
printf '%s/\r\n' "$classe" | cmp -s - "$percorso" || fallito "percorso.txt was overwritten"
grep -qF "printf '%s\\r\\n' '$altra/' > $percorso" <<<"$uscita" || fallito "the line to write was not told: $uscita"
uscita=$("$comando" "$altra" --gruppo "$gruppo" --file-percorso "$percorso" --sostituisci 2>&1) ||
  fallito "--sostituisci failed: $uscita"
printf '%s/\r\n' "$altra" | cmp -s - "$percorso" || fallito "--sostituisci did not rewrite percorso.txt"

# What must stop the command stops it before anything changes: no folder,
# no group made. A file system without ACLs (ramfs) and a machine without
# setfacl; a teachers' group name too long; one account in both roles.
ramfs=$tmp/ramfs
mkdir "$ramfs"
mount -t ramfs tastiella-prova "$ramfs" || ramfs=
senza_acl=$tmp/senza-acl
mkdir "$senza_acl"
cp -sn /usr/sbin/* /usr/bin/* "$senza_acl/" 2>/dev/null || true
rm -f "$senza_acl/setfacl" "$senza_acl/getfacl"
casi=(
  "a file system without ACLs|$ramfs/classe|--gruppo $lungo --gruppo-docenti $lungo-d|non accetta gli ACL"
  "no setfacl|$tmp/srv/senza|--gruppo $lungo --gruppo-docenti $lungo-d|installate il pacchetto acl"
  "a teachers' group name over 32 characters|$tmp/srv/lungo|--gruppo $lungo|al massimo se ne usano 32"
  "an account in both roles|$tmp/srv/ruoli|--gruppo $lungo --alunni $primo --docenti $primo|sia tra gli alunni sia tra gli insegnanti"
)
for caso in "${casi[@]}"; do
  IFS='|' read -r nome dir opzioni testo <<<"$caso"
  if [ "$nome" = "a file system without ACLs" ] && [ -z "$ramfs" ]; then
    echo "no ramfs here: $nome not tried"
    continue
  fi
  percorso_shell=$PATH
  [ "$nome" != "no setfacl" ] || percorso_shell=$senza_acl
  esito=0
  # shellcheck disable=SC2086 # the options are words
  uscita=$(PATH=$percorso_shell "$comando" "$dir" $opzioni --file-percorso "$tmp/altro-percorso.txt" 2>&1) ||
    esito=$?
  [ "$esito" -eq 1 ] && grep -qF "$testo" <<<"$uscita" || fallito "$nome: exit $esito: $uscita"
  [ ! -e "$dir" ] && [ ! -e "$tmp/altro-percorso.txt" ] || fallito "$nome: something was made"
  ! getent group "$lungo" >/dev/null && ! getent group "$lungo-d" >/dev/null ||
    fallito "$nome: a group was made"
  [ -z "$ramfs" ] || [ -z "$(ls -A "$ramfs")" ] || fallito "$nome: left $(ls -A "$ramfs")"
done

# Wrong command lines and a non-root caller.
esito=0
"$comando" --non-esiste >/dev/null 2>&1 || esito=$?
[ "$esito" -eq 2 ] || fallito "an unknown option ended with $esito"
esito=0
"$comando" relativa >/dev/null 2>&1 || esito=$?
[ "$esito" -eq 1 ] || fallito "a relative folder ended with $esito"
esito=0
uscita=$(come "$primo" "$comando" "$tmp/srv/classe5a" 2>&1) || esito=$?
[ "$esito" -eq 1 ] && grep -q "come root" <<<"$uscita" || fallito "run by a pupil: $esito $uscita"
[ ! -e "$tmp/srv/classe5a" ] || fallito "a pupil's run made a folder"
echo "class folder: open and protected layouts, attacks refused, safe twice, stops before changing"
