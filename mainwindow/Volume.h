// SPDX-License-Identifier: GPL-3.0-or-later
// The master volume of the sound card, turned by the knob of the main window.
// The sound card's mixer is reached through the narrow interface Mixer
// (common/Mixer.h).
#pragma once

#include "common/Dichiarazioni.h"
#include "common/Mixer.h"
#include "common/Servizi.h"

#include <cstdint>

namespace tastiella {

constexpr int kDivisoreManopola = 150;          // knob position giving the maximum
constexpr std::int16_t kPosizioneIniziale = 10; // volume applied at start-up

// Opens the mixer, looks up the master-volume control and sets the start-up
// volume. Without a mixer it says "Non trovo il mixer." once and returns.
void ApriMixer(Dichiarazioni& d, Mixer& mixer, Dialoghi& dialoghi);

// True when the control was found and copied into the description; on a
// failed line lookup the description is left untouched.
bool TrovaControlloVolume(Mixer& mixer, std::uintptr_t handle, std::uint32_t tipoComponente,
                          std::uint32_t tipoControllo, DescrizioneControllo& controllo);

// Asks the mixer to set the control (only its dwControlID is used); the
// result code lands in EsitoMixer. True when the mixer accepted the value.
bool ImpostaVolume(Dichiarazioni& d, Mixer& mixer, std::uintptr_t handle,
                   const DescrizioneControllo& controllo, std::int32_t valore);

// The value a knob position asks for: position x maximum / 150, rounded to
// the nearest whole number with halves to the even neighbour. The product is
// taken in 64 bits so large maxima cannot wrap; the result is held to the
// 32-bit range.
std::int32_t ValoreDaPosizione(std::int16_t nPosition, std::int32_t lMaximum);

// Knob handler: one set request per position event, never suppressed.
void Knob2_PositionChanged(Dichiarazioni& d, Mixer& mixer, std::int16_t nPosition);

} // namespace tastiella
