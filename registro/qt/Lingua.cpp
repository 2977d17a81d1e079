// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/qt/Lingua.h"

#include <QTranslator>

namespace tastiella {

bool CaricaTraduzione(QTranslator& traduzione, const QLocale& lingua)
{
    // The first language only: a reader who puts a language the register
    // lacks first gets the source language, not their second choice.
    const QStringList lingue = lingua.uiLanguages();
    if (lingue.isEmpty())
        return false;
    const QLocale prima(lingue.constFirst());
    if (prima.language() == QLocale::Italian || prima.language() == QLocale::C)
        return false;
    const QString codice = prima.name().section(QLatin1Char('_'), 0, 0);
    return traduzione.load(QStringLiteral(":/traduzioni/tastiella-registro_%1.qm").arg(codice));
}

} // namespace tastiella
