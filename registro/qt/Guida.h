// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's guide (LEGGIMI.md, in Italian, with its screenshots), built
// into the register so that Aiuto -> Guida and F1 show it on any machine,
// installed or not.
#pragma once

#include <QUrl>

class QWidget;
class QTextBrowser;

namespace tastiella {

// Where the built-in guide lives.
QUrl IndirizzoGuida();

// Shows the guide in a window of its own beside the register (one only: a
// second call brings it to the front). Gives the browser, for tests.
QTextBrowser* MostraGuida(QWidget* registro, const QUrl& guida = IndirizzoGuida());

} // namespace tastiella
