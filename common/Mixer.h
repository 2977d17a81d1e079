// SPDX-License-Identifier: GPL-3.0-or-later
// The sound card's mixer, reached through four narrow operations, so the
// master volume runs the same over ALSA (platform/MixerAlsa.h) and over a
// recording fake in tests.
#pragma once

#include "common/Dichiarazioni.h"

#include <cstdint>

namespace tastiella {

// The four mixer operations the program relies on. Every operation returns a
// result code: 0 on success, anything else on failure.
class Mixer {
public:
    virtual ~Mixer() = default;
    // Opens mixer device 0 and hands back its handle (non-zero when opened).
    virtual std::int32_t ApriDispositivo(std::uintptr_t& handle) = 0;
    // Looks up the destination line of the given component type.
    virtual std::int32_t LineaPerTipo(std::uintptr_t handle, std::uint32_t tipoComponente,
                                      std::uint32_t& idLinea) = 0;
    // Fills the description of the control of the given type on the line.
    virtual std::int32_t ControlloPerTipo(std::uintptr_t handle, std::uint32_t idLinea,
                                          std::uint32_t tipoControllo,
                                          DescrizioneControllo& controllo) = 0;
    // Sets the control to one value for all channels.
    virtual std::int32_t ImpostaDettagli(std::uintptr_t handle, std::uint32_t idControllo,
                                         std::uint32_t valore) = 0;
};

constexpr std::uint32_t kLineaAltoparlanti = 4;         // destination line: speakers
constexpr std::uint32_t kControlloVolume = 0x50030001u; // control type: volume fader

} // namespace tastiella
