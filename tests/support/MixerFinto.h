// SPDX-License-Identifier: GPL-3.0-or-later
// A sound card mixer that records every request and answers as configured.
#pragma once

#include "common/Mixer.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace tastiella::test {

// Records every request; answers as configured.
class MixerFinto : public Mixer {
public:
    // Successful opens hand out this handle, and the other methods accept only this value.
    static constexpr std::uintptr_t kHandle = 0x5a;

    // On failure the handle is left untouched; aperture counts every attempt.
    std::int32_t ApriDispositivo(std::uintptr_t& handle) override
    {
        ++aperture;
        if (esitoApertura == 0)
            handle = kHandle;
        return esitoApertura;
    }
    // The type is recorded before any check. A failure returns esitoLinea when it is set, or 5 for
    // a wrong handle.
    std::int32_t LineaPerTipo(std::uintptr_t handle, std::uint32_t tipoComponente,
                              std::uint32_t& idLinea) override
    {
        tipiLinea.push_back(tipoComponente);
        if (handle != kHandle || esitoLinea != 0)
            return esitoLinea != 0 ? esitoLinea : 5;
        idLinea = 31;
        return 0;
    }
    std::int32_t ControlloPerTipo(std::uintptr_t handle, std::uint32_t idLinea,
                                  std::uint32_t tipoControllo,
                                  DescrizioneControllo& controllo) override
    {
        // The cbStruct set by the caller is recorded, so a test can check the structure size
        // passed in.
        richiesteControllo.push_back({idLinea, tipoControllo, controllo.cbStruct});
        if (handle != kHandle || esitoControllo != 0)
            return esitoControllo != 0 ? esitoControllo : 5;
        // On success the control id is fixed at 77, the requested type is echoed back, and the
        // maximum comes from massimo.
        controllo.dwControlID = 77;
        controllo.dwControlType = tipoControllo;
        controllo.lMaximum = massimo;
        return 0;
    }
    std::int32_t ImpostaDettagli(std::uintptr_t handle, std::uint32_t idControllo,
                                 std::uint32_t valore) override
    {
        // Every call is recorded, even with a wrong handle; only the handle decides success.
        impostazioni.push_back({handle, idControllo, valore});
        return handle == kHandle ? 0 : 5;
    }

    struct RichiestaControllo {
        std::uint32_t idLinea, tipo, cbStructDelBuffer;
    };
    struct Impostazione {
        std::uintptr_t handle;
        std::uint32_t id, valore;
        // The defaulted comparison lets tests compare whole vectors of settings.
        bool operator==(const Impostazione&) const = default;
    };
    std::int32_t esitoApertura = 0, esitoLinea = 0, esitoControllo = 0;
    std::int32_t massimo = 65535;
    int aperture = 0;
    std::vector<std::uint32_t> tipiLinea;
    std::vector<RichiestaControllo> richiesteControllo;
    std::vector<Impostazione> impostazioni;
};

// GoogleTest finds this function through argument-dependent lookup and uses it to print settings
// in failure messages.
inline void PrintTo(const MixerFinto::Impostazione& i, std::ostream* os)
{
    *os << "{handle " << i.handle << ", id " << i.id << ", valore " << i.valore << "}";
}

} // namespace tastiella::test
