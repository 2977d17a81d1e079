// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Caratteri.h"

#include "common/Superficie.h"

#include <array>

namespace tastiella {

namespace {

// Pairs a designed font name with the free family that stands in for it.
struct Sostituzione {
    const char* progetto;
    const char* libero;
};

// The one table that both the installed substitutions and FamigliaLibera read, so the two mappings
// stay the same; names are compared exactly, letter case included.
constexpr std::array<Sostituzione, 4> kSostituzioni{{
    {"MS Sans Serif", "Liberation Sans"},
    {"Arial", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},
    {"Times New Roman", "Liberation Serif"},
}};

} // namespace

void InstallaSostituzioniCaratteri()
{
    for (const Sostituzione& s : kSostituzioni)
        QFont::insertSubstitution(QString::fromLatin1(s.progetto), QString::fromLatin1(s.libero));
}

QString FamigliaLibera(const std::string& nome)
{
    for (const Sostituzione& s : kSostituzioni)
        if (nome == s.progetto)
            return QString::fromLatin1(s.libero);
    // A name no entry matches passes through unchanged, read as UTF-8, while the table's names are
    // read as Latin-1.
    return QString::fromUtf8(nome);
}

QFont Carattere(const QString& nome, double punti, bool grassetto)
{
    QFont f(nome);
    // The pixel size is truncated: at the 96 dots per inch named in the header, 8 points is 10.67
    // pixels and is set as 10.
    f.setPixelSize(static_cast<int>(PixelDaPunti(punti)));
    f.setBold(grassetto);
    return f;
}

} // namespace tastiella
