#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prepares a working folder for `make run`: a course folder beside it and a
# percorso.txt that names it, so the result rows of a finished exercise land
# in <folder>/corso/. An existing percorso.txt is left as it is.
set -euo pipefail
cartella=${1:?usage: prepara-cartella.sh FOLDER}
mkdir -p "$cartella/corso"
cartella=$(cd "$cartella" && pwd)
if [ ! -e "$cartella/percorso.txt" ]; then
  printf '%s/corso/\r\n' "$cartella" > "$cartella/percorso.txt"
fi
echo "Working folder: $cartella (results in $(head -n1 "$cartella/percorso.txt" | tr -d '\r'))"
