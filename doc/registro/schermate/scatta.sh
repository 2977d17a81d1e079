#!/usr/bin/env bash
# The register under Xvfb over the class of classe28.py: "Solo da seguire"
# ticked (Alt+E), then the Lettere tab (Alt+L); and the Lettere tab of the
# same class without the key-masher's exercise. Pictures by ImageMagick's
# import of the register's window.
#   scatta.sh REGISTRO OUT_DIR
set -euo pipefail
registro=$1; uscita=$2
qui=$(cd "$(dirname "$0")" && pwd)
source "$(dirname "$0")/../../../tools/x-di-prova.sh"
tmp=$(mktemp -d)
trap 'kill "${PID:-}" 2>/dev/null || true; ferma_x; rm -rf "$tmp"' EXIT
python3 "$qui/classe28.py" "$tmp/classe" >/dev/null
python3 "$qui/classe28.py" "$tmp/senza" --senza-pestatore >/dev/null
XVFB_OPZIONI="-screen 0 1680x1000x24" avvia_x
export HOME=$tmp LANG=it_IT.UTF-8
apri() {
  "$registro" "$1" >/dev/null 2>&1 &
  PID=$!
  FIN=$(aspetta_finestra 'Registro di Tastiella' 30)
  xdotool windowsize "$FIN" 1660 960
  sleep 2
  metti_a_fuoco "$FIN"
  xdotool mousemove 0 0
}
apri "$tmp/classe"
xdotool key alt+e; sleep 1
import -window "$FIN" "png:$uscita/a-da-seguire.png"
xdotool mousemove --window "$FIN" 245 32 click 1; sleep 0.5; xdotool mousemove 0 0; sleep 1.5
import -window "$FIN" "png:$uscita/b-lettere-con-pestatore.png"
kill "$PID"; wait "$PID" 2>/dev/null || true
apri "$tmp/senza"
xdotool mousemove --window "$FIN" 245 32 click 1; sleep 0.5; xdotool mousemove 0 0; sleep 1.5
import -window "$FIN" "png:$uscita/c-lettere-senza-pestatore.png"
kill "$PID"; wait "$PID" 2>/dev/null || true
PID=""
