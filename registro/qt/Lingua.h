// SPDX-License-Identifier: GPL-3.0-or-later
// The register's language: the reader's first language for programs where
// the register has a translation for it (English), Italian (the language it
// is written in) for everyone else. The translations are built in.
#pragma once

#include <QLocale>

class QTranslator;

namespace tastiella {

// Loads the register's translation for `lingua` into `traduzione`; false
// when the register stays Italian (nothing to load).
bool CaricaTraduzione(QTranslator& traduzione, const QLocale& lingua = QLocale::system());

} // namespace tastiella
