// The master volume of the sound card, turned by the knob of the main window.
// The sound card's mixer is reached through the narrow interface Mixer, so the
// procedures below run the same over ALSA (platform/MixerAlsa.h) and over a
// recording fake in tests.
#pragma once

#include "common/Dichiarazioni.h"
#include "common/Servizi.h"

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
constexpr int kDivisoreManopola = 150;                  // knob position giving the maximum
constexpr std::int16_t kPosizioneIniziale = 10;         // volume applied at start-up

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
