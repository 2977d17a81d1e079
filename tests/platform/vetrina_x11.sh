#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the picture area's test on a real X server.
set -euo pipefail
source "$(dirname "$0")/../../tools/x-di-prova.sh"
trap ferma_x EXIT
avvia_x
QT_QPA_PLATFORM=xcb "$1"
