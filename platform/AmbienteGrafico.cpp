// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AmbienteGrafico.h"

#include <QByteArray>
#include <QtGlobal>

#include <filesystem>
#include <string_view>
#include <utility>

namespace tastiella {

namespace {
struct Variabile {
    const char* nome;
    const char* valore;
};
// Each entry's index is also its flag's index in impostate_.
constexpr std::array<Variabile, 3> kVariabili = {
    {{"QT_XCB_NO_MITSHM", "1"}, {"QT_NO_GLIB", "1"}, {"QT_QPA_PLATFORM", "xcb"}}};

bool impostata(const char* nome)
{
    return !qEnvironmentVariableIsEmpty(nome);
}

// The user's bus, which the D-Bus library finds on its own when
// DBUS_SESSION_BUS_ADDRESS is unset.
bool busDellUtente()
{
    const QByteArray cartella = qgetenv("XDG_RUNTIME_DIR");
    if (cartella.isEmpty())
        return false;
    std::error_code e;
    return std::filesystem::is_socket(std::filesystem::path(cartella.toStdString()) / "bus", e);
}
} // namespace

AmbienteGrafico::AmbienteGrafico()
{
    // The address is written only when the variable is empty and no "bus" socket exists under
    // XDG_RUNTIME_DIR. It is not in kVariabili, so applicazioneCreata leaves it set.
    if (!impostata("DBUS_SESSION_BUS_ADDRESS") && !busDellUtente())
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("disabled:"));
    // XWayland only on a Wayland session that has it.
    const bool suXWayland = impostata("WAYLAND_DISPLAY") && impostata("DISPLAY");
    for (std::size_t i = 0; i < kVariabili.size(); ++i) {
        const auto& v = kVariabili[i];
        // QT_QPA_PLATFORM is set only when both WAYLAND_DISPLAY and DISPLAY are non-empty.
        if (std::string_view(v.nome) == "QT_QPA_PLATFORM" && !suXWayland)
            continue;
        // Variables the user already set, even empty ones, are left alone. impostate_ records only
        // what this constructor wrote.
        if (!qEnvironmentVariableIsSet(v.nome))
            impostate_[i] = qputenv(v.nome, QByteArray(v.valore));
    }
}

void AmbienteGrafico::applicazioneCreata()
{
    for (std::size_t i = 0; i < kVariabili.size(); ++i)
        if (std::exchange(impostate_[i], false))
            qunsetenv(kVariabili[i].nome);
}

} // namespace tastiella
