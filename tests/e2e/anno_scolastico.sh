#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The teacher's guide's school-year, backup and restore commands, taken out
# of LEGGIMI.md and run as they are written, as root, on a class folder at
# the guide's own path: /srv and /var/backups are scratch file systems in a
# mount namespace of the test's own, the accounts are made for the test.
#  - Before the new year: rows gathered into the tables, the merges file,
#    and one pupil's result waiting in the pupil's journal (the pupil was
#    out of the class's group when the exercise ended).
#  - The new year: the year's tables byte for byte in archivio/2025-2026,
#    none of their rows in the live tables, roles and ACLs as prepared; the
#    waiting result then arrives in the new tables. Run again: nothing moves.
#  - The backup, the folder damaged, the restore: rows, owners and ACLs back,
#    what was there kept aside. A folder that holds classes is refused.
#  - A class folder copied in by root (root's 0644 files): mended, and the
#    teachers can gather into it again.
# Needs root, unshare and the class's group names free: skipped (77) otherwise.
# Usage: anno_scolastico.sh COMMAND CARICO_RISULTATI RACCOGLI LEGGIMI
set -euo pipefail
uso="usage: anno_scolastico.sh COMMAND CARICO_RISULTATI RACCOGLI LEGGIMI"
comando=${1:?$uso}
carico=${2:?$uso}
raccogli=${3:?$uso}
leggimi=${4:?$uso}
fallito() {
  echo "FAILED: $*" >&2
  exit 1
}
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: needs root to make the test's groups and accounts"
  exit 77
fi
for p in setpriv useradd groupadd setfacl getfacl unshare tar; do
  command -v "$p" >/dev/null || { echo "SKIPPED: $p is missing"; exit 77; }
done
# The guide's group names: a machine that has them is a real school's.
for g in classe3a classe3a-docenti; do
  if getent group "$g" >/dev/null; then
    echo "SKIPPED: the group $g exists here; the guide's commands would change it"
    exit 77
  fi
done
if [ -z "${ANNO_SCOLASTICO_DENTRO:-}" ]; then
  unshare -m --propagation private true 2>/dev/null || { echo "SKIPPED: no mount namespace"; exit 77; }
  exec unshare -m --propagation private env ANNO_SCOLASTICO_DENTRO=1 bash "$0" "$@"
fi
export LC_ALL=C
umask 022
mount -t tmpfs -o mode=755 tastiella-srv /srv
mount -t tmpfs -o mode=755 tastiella-copie /var/backups

sfx=$$
alunno=tprovaa$sfx
ritardo=tprovab$sfx
maestra=tprovam$sfx
tmp=$(mktemp -d)
chmod 755 "$tmp"
pulisci() {
  for u in "$alunno" "$ritardo" "$maestra"; do userdel "$u" 2>/dev/null || true; done
  for g in classe3a classe3a-docenti; do groupdel "$g" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap pulisci EXIT
for u in "$alunno" "$ritardo" "$maestra"; do
  useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin --user-group "$u"
  mkdir -p "$tmp/casa-$u"
  chown "$u:" "$tmp/casa-$u"
done
# The guide's commands by their installed names; sudo is root already.
bin=$tmp/bin
mkdir "$bin"
ln -s "$comando" "$bin/tastiella-prepara-classe"
ln -s "$raccogli" "$bin/tastiella-raccogli"
printf '#!/bin/sh\nexec "$@"\n' >"$bin/sudo"
chmod 755 "$bin/sudo" "$tmp"
export PATH=$bin:$PATH

# As an account, with its groups ("--clear-groups": none of them).
come() {
  local u=$1 gruppi=--init-groups
  shift
  if [ "$1" = --senza-gruppi ]; then gruppi=--clear-groups; shift; fi
  setpriv --reuid="$u" --regid="$u" "$gruppi" -- \
    env HOME="$tmp/casa-$u" TMPDIR="$tmp/casa-$u" "$@"
}
classe=/srv/tastiella/classe3a
# One result of writer N, as the pupil's game records it: journaled in the
# pupil's state folder, then delivered (exit 3: it waits in the journal).
gioca() {
  local u=$1
  shift
  come "$u" "${@:1:$#-1}" "$carico" giornale "$classe" "$tmp/casa-$u/stato" "${@: -1}"
}
raccogli_come_docente() {
  come "$maestra" "$raccogli" "$classe" >/dev/null 2>&1 || fallito "the teacher's gathering failed"
}

# The guide's command blocks of a section (with its subsections), each
# ended by a NUL, their indent taken off.
blocchi() {
  awk -v titolo="$1" '
    /^## / { dentro = ($0 == "## " titolo); next }
    !dentro { next }
    !blocco && /^ *```sh$/ { blocco = 1; rientro = index($0, "`") - 1; testo = ""; next }
    blocco && /^ *```$/ { printf "%s%c", testo, 0; blocco = 0; next }
    blocco { testo = testo substr($0, rientro + 1) "\n" }
  ' "$leggimi"
}
mapfile -d '' anno < <(blocchi "Un nuovo anno scolastico")
mapfile -d '' copie < <(blocchi "Copie di sicurezza")
printf '%s' "${anno[@]}" | grep -q -- --nuovo-anno || fallito "no --nuovo-anno block in the guide's school year"
printf '%s' "${copie[@]}" | grep -q -- --copia || fallito "no --copia block in the guide's backups"
printf '%s' "${copie[@]}" | grep -q -- --ripristina || fallito "no --ripristina block in the guide's backups"
# Each block as the guide writes it; what they all said, in `detto`.
detto=
esegui() {
  local uscita
  echo "  \$ ${1%$'\n'}" | sed '2,$s/^/  \$ /'
  uscita=$(sh -e -c "$1" 2>&1) || fallito "the guide's block failed: $1$uscita"
  echo "$uscita" | sed 's/^/  | /'
  detto=$detto$uscita$'\n'
}

# The protected layout, exactly: owner, group, mode, every ACL entry.
acl_di() { stat -c '%U %G %a' "$1"; getfacl -cpE "$1" 2>/dev/null | sed '/^$/d' | tr '\n' ' '; }
atteso() { printf '%s\n' "$1"; shift; printf '%s ' "$@"; }
archivio_acl=$(atteso "root classe3a-docenti 2770" user::rwx group::rwx "group:classe3a-docenti:rwx" \
  mask::rwx other::--- default:user::rwx default:group::rwx "default:group:classe3a-docenti:rwx" \
  default:mask::rwx default:other::---)
file_acl=$(atteso "root classe3a-docenti 660" user::rw- group::rw- other::---)
controlla_ruoli() {
  local dir=$1 d f
  [ "$(acl_di "$dir")" = "$(atteso "root classe3a-docenti 2770" user::rwx group::rwx \
    group:classe3a:--x mask::rwx other::--- default:user::rwx default:group::rwx \
    default:group:classe3a-docenti:rwx default:mask::rwx default:other::---)" ] ||
    fallito "the folder: $(getfacl -p "$dir")"
  [ "$(acl_di "$dir/consegne")" = "$(atteso "root classe3a 1770" user::rwx group::-wx \
    group:classe3a-docenti:rwx mask::rwx other::--- default:user::rw- default:group::--- \
    default:group:classe3a-docenti:r-- default:mask::r-- default:other::---)" ] ||
    fallito "the drop folder: $(getfacl -p "$dir/consegne")"
  while IFS= read -r d; do
    [ "$(acl_di "$d")" = "$archivio_acl" ] || fallito "$d: $(getfacl -p "$d")"
  done < <(find "$dir/archivio" -type d)
  while IFS= read -r f; do
    [ "$(acl_di "$f")" = "$file_acl" ] || fallito "$f: $(getfacl -p "$f")"
  done < <(find "$dir" -maxdepth 1 -type f; find "$dir/archivio" -type f)
}
# What is there and its bytes, whoever owns it.
contenuto() {
  (cd "$1" && find . -printf '%p %y\n' | sort && find . -type f -print0 | sort -z | xargs -0 -r md5sum)
}
istantanea() {
  (cd "$1" && find . -printf '%p %M %u %g %s %n\n' | sort &&
    find . -print0 | sort -z | xargs -0 getfacl -PpE 2>/dev/null &&
    find . -type f -print0 | sort -z | xargs -0 -r md5sum)
}

# ---------------------------------------------------------------------------
# A class at work: two results gathered, the merges file, one result waiting.
uscita=$(tastiella-prepara-classe "$classe" --gruppo classe3a --alunni "$alunno,$ritardo" \
  --docenti "$maestra" --file-percorso "$tmp/percorso.txt" 2>&1) || fallito "preparing: $uscita"
for n in 5 6; do
  gioca "$alunno" "$n" >/dev/null || fallito "the pupil's result $n was not dropped"
done
raccogli_come_docente
come "$maestra" sh -c 'printf "Rossi Mario\tRossi M.\r\n" >"$1"' sh "$classe/Registro-unioni.txt"
esito=0
gioca "$ritardo" --senza-gruppi 0 >/dev/null || esito=$?
[ "$esito" -eq 3 ] || fallito "the late pupil's result did not wait in the journal (exit $esito)"
[ -n "$(find "$tmp/casa-$ritardo/stato" -name '*.risultato')" ] || fallito "nothing in the late pupil's journal"
uscita=$(tastiella-prepara-classe "$classe" --gruppo classe3a --file-percorso "$tmp/percorso.txt" 2>&1) ||
  fallito "preparing again: $uscita"
mkdir "$tmp/anno"
for f in DatiLett.txt DatiLett.csv DatiTasti.csv Registro-unioni.txt; do
  [ -s "$classe/$f" ] || fallito "no $f before the new year"
  cp "$classe/$f" "$tmp/anno/$f"
done
[ "$(grep -c 'Scrittore' "$tmp/anno/DatiLett.csv")" -eq 2 ] || fallito "the year's rows: $(cat -A "$tmp/anno/DatiLett.csv")"

# ---------------------------------------------------------------------------
echo "LEGGIMI, Un nuovo anno scolastico:"
detto=
for b in "${anno[@]}"; do esegui "$b"; done
grep -q "Tutto a posto" <<<"$detto" || fallito "the new year's check did not pass"
vecchio=$classe/archivio/2025-2026
for f in DatiLett.txt DatiLett.csv DatiTasti.csv Registro-unioni.txt; do
  cmp -s "$tmp/anno/$f" "$vecchio/$f" || fallito "archivio/2025-2026/$f is not the year's $f"
done
for f in DatiLett.txt DatiLett.csv DatiTasti.csv; do
  [ ! -e "$classe/$f" ] || fallito "the live $f is still there: $(cat -A "$classe/$f")"
done
[ -n "$(ls -A "$vecchio/archivio/consegne")" ] && [ -z "$(ls -A "$classe/archivio/consegne" 2>/dev/null)" ] ||
  fallito "the year's gathered drops did not go with it"
controlla_ruoli "$classe"
come "$maestra" cat "$vecchio/DatiLett.csv" >/dev/null || fallito "a teacher cannot read the archived year"
! come "$alunno" cat "$vecchio/DatiLett.csv" >/dev/null 2>&1 || fallito "a pupil reads the archived year"
# The register must not offer to put the old year's rows back.
uscita=$(come "$maestra" "$raccogli" --controlla "$classe" 2>&1) ||
  fallito "the live tables are said to miss rows: $uscita"
grep -q ": 0 righe dell'archivio mancano" <<<"$uscita" || fallito "the check of the live tables: $uscita"
# The archived year is a whole course folder: its tables hold its archive.
uscita=$(come "$maestra" "$raccogli" --controlla "$vecchio" 2>&1) ||
  fallito "the archived year is said to miss rows: $uscita"

# The late pupil, back in the class: the waiting result arrives in the new
# year's tables, and no row of the old year comes back.
gioca "$ritardo" 1 >/dev/null || fallito "the late pupil's results did not go in"
[ -z "$(find "$tmp/casa-$ritardo/stato" -name '*.risultato')" ] || fallito "a result still waits in the journal"
raccogli_come_docente
uscita=$("$carico" verifica "$classe" 2 1 2>&1) || fallito "the new year's rows: $uscita"
tail -n +2 "$tmp/anno/DatiLett.csv" | while IFS= read -r riga; do
  ! grep -qxF -- "$riga" "$classe/DatiLett.csv" || fallito "an old row is in the new year: $riga"
done
echo "new year: the year archived byte for byte, roles kept, the waiting result in the new tables"

# Run again: nothing moves, nothing is lost; the new year's files the
# teacher's gathering made become root's, as every preparation does.
prima=$(contenuto "$classe")
detto=
for b in "${anno[@]}"; do esegui "$b"; done
grep -q "già archiviato" <<<"$detto" || fallito "the second run did not say the year is archived"
[ "$(contenuto "$classe")" = "$prima" ] ||
  fallito "the second run changed the folder: $(diff <(echo "$prima") <(contenuto "$classe"))"
controlla_ruoli "$classe"
echo "new year, run again: nothing moved, roles kept"

# ---------------------------------------------------------------------------
echo "LEGGIMI, Copie di sicurezza:"
cp "$classe/DatiLett.csv" "$tmp/csv-copiato"
prima=$(istantanea "$classe")
for b in "${copie[@]}"; do
  if grep -q -- --ripristina <<<"$b"; then
    # Damage to undo: a table gone, the drop folder's ACL stripped, a stray file.
    rm "$classe/DatiLett.csv"
    setfacl -b "$classe/consegne"
    echo estraneo >"$classe/estraneo"
  fi
  esegui "$b"
done
copia=/var/backups/tastiella/classe3a-$(date +%F).tar.gz
[ "$(stat -c '%U %a' "$copia")" = "root 600" ] || fallito "the backup is $(stat -c '%U %a' "$copia")"
# The copy itself carries owners and ACLs (the restore mends them anyway).
mkdir "$tmp/estratta"
tar -C "$tmp/estratta" --acls --same-owner -xf "$copia"
for d in classe3a classe3a/consegne classe3a/archivio/2025-2026; do
  [ "$(acl_di "$tmp/estratta/$d")" = "$(acl_di "$classe/${d#classe3a}")" ] ||
    fallito "the backup's $d: $(getfacl -p "$tmp/estratta/$d")"
done
cmp -s "$tmp/csv-copiato" "$classe/DatiLett.csv" || fallito "the restored DatiLett.csv"
[ ! -e "$classe/estraneo" ] || fallito "the restore kept the stray file in the folder"
controlla_ruoli "$classe"
[ "$(istantanea "$classe")" = "$prima" ] ||
  fallito "the restored folder: $(diff <(echo "$prima") <(istantanea "$classe"))"
parte=$(find /srv/tastiella -maxdepth 1 -name 'classe3a.prima-del-ripristino-*')
[ -n "$parte" ] && [ -f "$parte/estraneo" ] && [ -z "$(find "$parte" -maxdepth 0 -perm /077)" ] ||
  fallito "what was there is not kept aside: $(ls -la /srv/tastiella)"
gioca "$alunno" 7 >/dev/null || fallito "a pupil cannot drop into the restored folder"
raccogli_come_docente
echo "backup and restore: rows, owners and ACLs back, the old folder kept aside"

# What is not a class is never made one.
prima=$(istantanea /srv/tastiella)
for caso in "/srv/tastiella|contiene cartelle del corso" "/srv|contiene cartelle del corso"; do
  dir=${caso%%|*}
  esito=0
  uscita=$(tastiella-prepara-classe "$dir" --ripristina "$copia" 2>&1) || esito=$?
  [ "$esito" -eq 1 ] && grep -qF "${caso#*|}" <<<"$uscita" || fallito "restoring onto $dir: $esito $uscita"
  esito=0
  uscita=$(tastiella-prepara-classe "$dir" --gruppo classe3a --file-percorso "$tmp/percorso.txt" 2>&1) || esito=$?
  [ "$esito" -eq 1 ] && grep -qF "${caso#*|}" <<<"$uscita" || fallito "preparing $dir: $esito $uscita"
done
mkdir -p /srv/altro && echo appunti >/srv/altro/appunti
esito=0
uscita=$(tastiella-prepara-classe /srv/altro --ripristina "$copia" 2>&1) || esito=$?
[ "$esito" -eq 1 ] && grep -q "non è una cartella del corso" <<<"$uscita" || fallito "restoring onto a folder of notes: $uscita"
[ "$(ls -A /srv/altro)" = appunti ] || fallito "the folder of notes changed"
rm -r /srv/altro
[ "$(istantanea /srv/tastiella)" = "$prima" ] || fallito "a refused command changed something"
echo "restore: a folder of classes and a folder of other files refused, nothing changed"

# ---------------------------------------------------------------------------
# An open folder's new year: the tables archived, the class reads the
# archive and nobody but root changes it; the next result starts new tables.
aperta=/srv/tastiella/classe3a-aperta
uscita=$(tastiella-prepara-classe "$aperta" --aperta --gruppo classe3a \
  --file-percorso "$tmp/percorso.txt" 2>&1) || fallito "the open folder: $uscita"
classe=$aperta
gioca "$alunno" 9 >/dev/null || fallito "the pupil could not append to the open folder"
cp "$aperta/DatiLett.csv" "$tmp/aperta.csv"
uscita=$(tastiella-prepara-classe "$aperta" --nuovo-anno --anno 2025-2026 2>&1) ||
  fallito "the open folder's new year: $uscita"
grep -q "Tutto a posto" <<<"$uscita" || fallito "the open folder's check: $uscita"
cmp -s "$tmp/aperta.csv" "$aperta/archivio/2025-2026/DatiLett.csv" && [ ! -e "$aperta/DatiLett.csv" ] ||
  fallito "the open folder's year: $(ls -laR "$aperta")"
[ "$(stat -c '%U %G %a' "$aperta/archivio/2025-2026" "$aperta/archivio/2025-2026/DatiLett.csv")" = \
  "root classe3a 2755"$'\n'"root classe3a 644" ] || fallito "the open archive: $(ls -laR "$aperta/archivio")"
come "$alunno" cat "$aperta/archivio/2025-2026/DatiLett.csv" >/dev/null || fallito "the class cannot read its archive"
! come "$alunno" sh -c 'echo x >>"$1"' sh "$aperta/archivio/2025-2026/DatiLett.csv" 2>/dev/null ||
  fallito "a pupil changes the archived year"
gioca "$alunno" 10 >/dev/null || fallito "the pupil could not start the new year's tables"
[ "$(grep -c Scrittore "$aperta/DatiLett.csv")" -eq 1 ] || fallito "the open folder's new tables: $(cat -A "$aperta/DatiLett.csv")"
echo "an open folder's new year: archived, read by the class, new tables from the next result"

# ---------------------------------------------------------------------------
# A class folder copied in by root: everything root's, 0644 and 0755.
copiata=/srv/tastiella/classe3b
cp -r /srv/tastiella/classe3a "$copiata"
find "$copiata" -exec setfacl -b {} + -exec chown root:root {} +
find "$copiata" -type d -exec chmod 755 {} +
find "$copiata" -type f -exec chmod 644 {} +
uscita=$(tastiella-prepara-classe "$copiata" --gruppo classe3a --file-percorso "$tmp/percorso.txt" 2>&1) ||
  fallito "preparing the copied folder: $uscita"
grep -q "Tutto a posto" <<<"$uscita" || fallito "the copied folder's check: $uscita"
controlla_ruoli "$copiata"
classe=$copiata
gioca "$alunno" 8 >/dev/null || fallito "a pupil cannot drop into the copied folder"
come "$maestra" "$raccogli" "$copiata" >/dev/null 2>&1 || fallito "a teacher cannot gather in the copied folder"
grep -q "Scrittore 8" "$copiata/DatiLett.csv" || fallito "the drop did not reach the copied folder's tables"
echo "a folder copied in by root: mended, and results reach its tables"
