// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Italiano.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tastiella {

bool InstallaItaliano(QTranslator& traduzioneQt)
{
    // Looks in Qt's translations folder for the Italian qtbase file, such as qtbase_it.qm, and
    // installs it only when loading succeeded; either step failing gives false.
    return traduzioneQt.load(QLocale(QLocale::Italian), QStringLiteral("qtbase"),
                             QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
           QCoreApplication::installTranslator(&traduzioneQt);
}

} // namespace tastiella
