// SPDX-License-Identifier: GPL-3.0-or-later
// The guides built into the register, so that the Help menu and F1 show
// them on any machine, installed or not: the register's own (Italian or
// English) and the teacher's guide to the whole game (LEGGIMI.md, in
// Italian, with its screenshots).
#pragma once

#include <QUrl>

class QWidget;
class QTextBrowser;

namespace tastiella {

// Where the built-in guide lives.
QUrl IndirizzoGuida();
// The register's own guide (its tabs, its reasons, its menus), in the
// register's language: what F1 opens.
QUrl IndirizzoGuidaRegistro();

// Shows the guide in a window of its own beside the register (one only: a
// second call brings it to the front). Gives the browser, for tests.
QTextBrowser* MostraGuida(QWidget* registro, const QUrl& guida = IndirizzoGuida());

} // namespace tastiella
