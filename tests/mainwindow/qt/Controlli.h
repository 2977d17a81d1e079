// SPDX-License-Identifier: GPL-3.0-or-later
// A window's controls as a test finds them: by the names they carry, as a
// screen reader or a designer would, not through accessors of their own.
#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>

namespace tastiella::test {

template <class T> T* controllo(const QObject& finestra, const QString& nome)
{
    T* c = finestra.findChild<T*>(nome);
    if (!c)
        throw std::logic_error("no control named " + nome.toStdString());
    return c;
}

} // namespace tastiella::test
