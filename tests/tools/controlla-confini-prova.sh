#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The layout check on a tiny tree: each case plants one include in a clean
# tree and says whether the check must refuse it.
set -euo pipefail
controllo=${1:?usage: controlla-confini-prova.sh CHECK_SCRIPT}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
errori=0

# file | planted include | expected: ok or rifiuto
casi=(
  'engine/Pezzo.h|#include <QWidget>|rifiuto'
  'mainwindow/Pezzo.cpp|#include <SDL_mixer.h>|rifiuto'
  'results/Pezzo.cpp|#include <alsa/asoundlib.h>|rifiuto'
  'platform/Pezzo.h|#include "mainwindow/Volume.h"|rifiuto'
  'common/Pezzo.h|#include "phrases/LivelliM.h"|rifiuto'
  'engine/Pezzo.cpp|#include "mainwindow/Geometria.h"|rifiuto'
  'engine/Pezzo.cpp|#include "engine/qt/OUTFrm01.h"|rifiuto'
  'mainwindow/Pezzo.cpp|#include "platform/AreaTesto.h"|rifiuto'
  'engine/qt/Pezzo.cpp|#include "mainwindow/qt/frmMain.h"|rifiuto'
  'engine/Pezzo.cpp|#include "phrases/LivelliM.h"|ok'
  'engine/qt/Pezzo.cpp|#include <QWidget>|ok'
  'engine/qt/Pezzo.cpp|#include "platform/AreaTesto.h"|ok'
  'mainwindow/qt/Pezzo.cpp|#include "engine/qt/OUTFrm01.h"|ok'
  'platform/Pezzo.cpp|#include "common/Mixer.h"|ok'
  'app/tastiella/main.cpp|#include "mainwindow/qt/frmMain.h"|ok'
)
for caso in "${casi[@]}"; do
  IFS='|' read -r file riga atteso <<<"$caso"
  rm -rf "$tmp/albero"
  mkdir -p "$tmp/albero/common"
  printf '#include <string>\n' >"$tmp/albero/common/Base.h"
  mkdir -p "$tmp/albero/$(dirname "$file")"
  printf '#include "common/Base.h"\n%s\n' "$riga" >"$tmp/albero/$file"
  if bash "$controllo" "$tmp/albero" >/dev/null 2>&1; then ottenuto=ok; else ottenuto=rifiuto; fi
  if [ "$ottenuto" != "$atteso" ]; then
    echo "FAIL: $file with '$riga': expected $atteso, got $ottenuto"
    errori=$((errori + 1))
  fi
done
[ $errori -eq 0 ] && echo "all ${#casi[@]} cases as expected"
exit $((errori > 0))
