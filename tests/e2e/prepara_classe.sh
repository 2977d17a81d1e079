#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The class-folder command in a scratch root, with a group and two pupil
# accounts made for the test and removed after: it prepares the folder and
# percorso.txt; one account records results through the program's own
# recording code (carico_risultati), the second appends to the files the
# first created and cannot remove them; a second run changes nothing; a
# percorso.txt that names another folder is left alone, with the line to
# write. Needs root (accounts, groups, owners): skipped (77) otherwise.
# Usage: prepara_classe.sh COMMAND CARICO_RISULTATI
set -euo pipefail
comando=${1:?usage: prepara_classe.sh COMMAND CARICO_RISULTATI}
carico=${2:?usage: prepara_classe.sh COMMAND CARICO_RISULTATI}
fallito() {
  echo "FAILED: $*" >&2
  exit 1
}
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: needs root to make the test's group and accounts"
  exit 77
fi
for p in setpriv useradd groupadd setfacl getfacl; do
  command -v "$p" >/dev/null || { echo "SKIPPED: $p is missing"; exit 77; }
done

# Names no real account has; removed whatever happens.
sfx=$$
gruppo=tprova$sfx
primo=tprovaa$sfx
secondo=tprovab$sfx
tmp=$(mktemp -d)
chmod 755 "$tmp"
pulisci() {
  userdel "$primo" 2>/dev/null || true
  userdel "$secondo" 2>/dev/null || true
  groupdel "$gruppo" 2>/dev/null || true
  rm -rf "$tmp"
}
trap pulisci EXIT
for u in "$primo" "$secondo"; do
  useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin --user-group "$u"
  mkdir -p "$tmp/casa-$u"
  chown "$u:" "$tmp/casa-$u"
done
classe=$tmp/srv/classe3a
percorso=$tmp/etc/tastiella/percorso.txt
prepara() { "$comando" "$classe" --gruppo "$gruppo" --alunni "$primo,$secondo" --file-percorso "$percorso" "$@"; }

uscita=$(prepara 2>&1) || fallito "the first run failed: $uscita"
echo "$uscita"
stato() { stat -c '%a %U %G' "$classe"; getfacl -cp "$classe" 2>/dev/null | sort; od -c "$percorso"; }
[ "$(stat -c '%a %U %G' "$classe")" = "3775 root $gruppo" ] ||
  fallito "the folder is $(stat -c '%a %U %G' "$classe")"
getfacl -cp "$classe" 2>/dev/null | grep -qx 'default:group::rwx' || fallito "no default ACL: $(getfacl -p "$classe")"
printf '%s/\r\n' "$classe" | cmp -s - "$percorso" || fallito "percorso.txt: $(od -c "$percorso")"
for u in "$primo" "$secondo"; do
  id -nG "$u" | tr ' ' '\n' | grep -qx "$gruppo" || fallito "$u is not in $gruppo"
done
prima=$(stato)

# As each pupil: the account's own groups, its own home and journal.
come() {
  local u=$1
  shift
  setpriv --reuid="$u" --regid="$u" --init-groups -- \
    env HOME="$tmp/casa-$u" TMPDIR="$tmp/casa-$u" XDG_STATE_HOME="$tmp/casa-$u/stato" "$@"
}
uscita=$(come "$primo" env CARICO_PRIMO=0 "$carico" carico "$classe" 1 3 2>&1) ||
  fallito "the first pupil could not record: $uscita"
[ "$(stat -c %U "$classe/DatiLett.csv")" = "$primo" ] || fallito "the first pupil did not create the files"
uscita=$(come "$secondo" env CARICO_PRIMO=1 "$carico" carico "$classe" 1 3 2>&1) ||
  fallito "the second pupil could not append to the first one's files: $uscita"
echo "second account: $uscita"
uscita=$("$carico" verifica "$classe" 2 3 2>&1) || fallito "the rows of both pupils: $uscita"
for f in DatiLett.csv DatiLett.txt; do
  [ "$(stat -c %G "$classe/$f")" = "$gruppo" ] || fallito "$f is not of the class's group"
  [ "$(wc -l <"$classe/$f")" -eq 7 ] || fallito "$f: $(cat -A "$classe/$f")"
  # The sticky folder: another pupil may append but neither remove nor rename.
  if come "$secondo" rm -f "$classe/$f" 2>/dev/null || [ ! -e "$classe/$f" ]; then
    fallito "the second pupil removed the first one's $f"
  fi
  if come "$secondo" mv "$classe/$f" "$classe/$f.via" 2>/dev/null; then
    fallito "the second pupil renamed the first one's $f"
  fi
done

# A second run changes nothing and says so.
uscita=$(prepara 2>&1) || fallito "the second run failed: $uscita"
grep -q "nomina già" <<<"$uscita" && grep -q "già di root" <<<"$uscita" ||
  fallito "the second run did not find the folder and percorso.txt in place: $uscita"
[ "$(stato)" = "$prima" ] || fallito "the second run changed the folder: $(stato)"
[ "$(wc -l <"$classe/DatiLett.csv")" -eq 7 ] || fallito "the second run touched the results"
[ -z "$(find "$classe" -name '.tastiella-prova-*')" ] || fallito "the check left its file behind"

# percorso.txt naming another folder: left alone, the line to write told.
altra=$tmp/srv/classe4a
uscita=$("$comando" "$altra" --gruppo "$gruppo" --file-percorso "$percorso" 2>&1) ||
  fallito "preparing a second folder failed: $uscita"
printf '%s/\r\n' "$classe" | cmp -s - "$percorso" || fallito "percorso.txt was overwritten"
grep -qF "printf '%s\\r\\n' '$altra/' > $percorso" <<<"$uscita" || fallito "the line to write was not told: $uscita"
uscita=$("$comando" "$altra" --gruppo "$gruppo" --file-percorso "$percorso" --sostituisci 2>&1) ||
  fallito "--sostituisci failed: $uscita"
printf '%s/\r\n' "$altra" | cmp -s - "$percorso" || fallito "--sostituisci did not rewrite percorso.txt"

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
echo "class folder: prepared, two accounts append, neither removes the other's file, safe twice"
