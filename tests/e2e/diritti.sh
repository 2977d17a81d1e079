# SPDX-License-Identifier: GPL-3.0-or-later
# One attempt by a real account, judged: `prova ATTESO ACCOUNT WHAT COMMAND...`
# runs COMMAND through the caller's `come ACCOUNT`, prints a row of the
# attack table, and counts in `ammessi` every attempt that came out other
# than ATTESO (allowed or refused). A refusal counts only when it is for want
# of rights, never another failure. The caller sets `sfx` (the suffix of the
# test's account names, cut from the rows) and may set LARGHEZZA_PROVA.
ammessi=0
prova() {
  local atteso=$1 chi=$2 cosa=$3 errori esito
  shift 3
  errori=$(come "$chi" env LC_ALL=C "$@" 2>&1 >/dev/null) && esito=allowed || esito=refused
  case $atteso/$esito in
  refused/refused)
    grep -qE 'Permission denied|Operation not permitted' <<<"$errori" ||
      { esito="refused for another reason: $errori"; ammessi=$((ammessi + 1)); } ;;
  refused/allowed) esito=ALLOWED; ammessi=$((ammessi + 1)) ;;
  allowed/refused) esito="REFUSED (a control): $errori"; ammessi=$((ammessi + 1)) ;;
  esac
  printf "  %-9s %-${LARGHEZZA_PROVA:-58}s %s\n" "${chi%"$sfx"}" "$cosa" "$esito"
}
