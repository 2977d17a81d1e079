// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Schermo.h"

#include <QByteArray>
#include <QtGlobal>

#include <utility>

namespace tastiella {

namespace {
constexpr std::array<const char*, 2> kVariabili = {"QT_XCB_NO_MITSHM", "QT_NO_GLIB"};
}

// Each variable is set to "1" only when it is absent, and impostate_ records which ones this
// object set.
AmbienteGrafico::AmbienteGrafico()
{
    for (std::size_t i = 0; i < kVariabili.size(); ++i)
        if (!qEnvironmentVariableIsSet(kVariabili[i]))
            impostate_[i] = qputenv(kVariabili[i], QByteArrayLiteral("1"));
}

void AmbienteGrafico::applicazioneCreata()
{
    // std::exchange clears each flag as it goes, so a second call removes nothing. Variables the
    // user had set themselves are never removed.
    for (std::size_t i = 0; i < kVariabili.size(); ++i)
        if (std::exchange(impostate_[i], false))
            qunsetenv(kVariabili[i]);
}

} // namespace tastiella
