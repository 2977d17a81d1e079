// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Schermo.h"

#include <QByteArray>
#include <QtGlobal>

namespace tastiella {

namespace {
constexpr char kVariabile[] = "QT_XCB_NO_MITSHM";
}

FotogrammiNelSocket::FotogrammiNelSocket()
{
    if (qEnvironmentVariableIsSet(kVariabile))
        return;
    impostato_ = qputenv(kVariabile, QByteArrayLiteral("1"));
}

void FotogrammiNelSocket::applicazioneCreata()
{
    if (impostato_)
        qunsetenv(kVariabile);
    impostato_ = false;
}

} // namespace tastiella
