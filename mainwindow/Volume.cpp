// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/Volume.h"

#include "common/Messaggio.h"

#include <cstring>
#include <limits>

namespace tastiella {

// If the mixer fails to open, the message is shown and nothing else runs. Otherwise the start-up
// volume is applied even when the control lookup failed, using whatever ControlloVolume then
// holds.
void ApriMixer(Dichiarazioni& d, Mixer& mixer, Dialoghi& dialoghi)
{
    d.EsitoMixer = mixer.ApriDispositivo(d.MixerHandle);
    if (d.EsitoMixer != 0) {
        dialoghi.MsgBox(DA_TRADURRE("Volume", "Non trovo il mixer."));
        return;
    }
    d.VolumeTrovato = TrovaControlloVolume(mixer, d.MixerHandle, kLineaAltoparlanti,
                                           kControlloVolume, d.ControlloVolume);
    Knob2_PositionChanged(d, mixer, kPosizioneIniziale);
}

bool TrovaControlloVolume(Mixer& mixer, std::uintptr_t handle, std::uint32_t tipoComponente,
                          std::uint32_t tipoControllo, DescrizioneControllo& controllo)
{
    std::uint32_t idLinea = 0;
    // A failed line lookup returns before the description is written at all.
    if (mixer.LineaPerTipo(handle, tipoComponente, idLinea) != 0)
        return false;
    // The mixer fills a zeroed buffer; the description takes it only on success.
    DescrizioneControllo buffer{};
    // On a failed control lookup below, only cbStruct has changed in the description.
    controllo.cbStruct = sizeof(DescrizioneControllo);
    if (mixer.ControlloPerTipo(handle, idLinea, tipoControllo, buffer) != 0)
        return false;
    // The whole buffer is copied, so cbStruct ends up holding what the mixer wrote there.
    std::memcpy(&controllo, &buffer, sizeof buffer);
    return true;
}

bool ImpostaVolume(Dichiarazioni& d, Mixer& mixer, std::uintptr_t handle,
                   const DescrizioneControllo& controllo, std::int32_t valore)
{
    std::uint32_t dettaglio = 0;
    // The signed value keeps its bit pattern in the unsigned detail; a negative value is not
    // clamped to zero.
    std::memcpy(&dettaglio, &valore, sizeof dettaglio);
    d.EsitoMixer = mixer.ImpostaDettagli(handle, controllo.dwControlID, dettaglio);
    return d.EsitoMixer == 0;
}

// Worked numbers: position 10 with maximum 65535 gives 655350 / 150 = 4369 exactly. Position 3
// with maximum 75 gives 225 / 150 = 1.5, and q = 1 is odd, so the result is 2. A product of 75
// gives 0.5, and q = 0 is even, so the result stays 0.
std::int32_t ValoreDaPosizione(std::int16_t nPosition, std::int32_t lMaximum)
{
    // Exact integer rounding: no dependence on the floating-point mode.
    const std::int64_t p = std::int64_t{nPosition} * lMaximum;
    std::int64_t q = p / kDivisoreManopola;
    // The quotient is truncated toward zero, so for a negative product the rounding step moves one
    // further below zero.
    const std::int64_t r = p % kDivisoreManopola; // same sign as p
    const std::int64_t doppioResto = 2 * (r < 0 ? -r : r);
    if (doppioResto > kDivisoreManopola || (doppioResto == kDivisoreManopola && q % 2 != 0))
        q += p < 0 ? -1 : 1;
    constexpr std::int64_t minimo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t massimo = std::numeric_limits<std::int32_t>::max();
    // The clamp is reachable: 32767 × 2147483647 / 150 is far above the 32-bit range.
    if (q < minimo)
        return static_cast<std::int32_t>(minimo);
    if (q > massimo)
        return static_cast<std::int32_t>(massimo);
    return static_cast<std::int32_t>(q);
}

void Knob2_PositionChanged(Dichiarazioni& d, Mixer& mixer, std::int16_t nPosition)
{
    d.VolumeValore = ValoreDaPosizione(nPosition, d.ControlloVolume.lMaximum);
    // The result is dropped; a refused value is left only in EsitoMixer, and the next knob event
    // tries again.
    ImpostaVolume(d, mixer, d.MixerHandle, d.ControlloVolume, d.VolumeValore);
}

} // namespace tastiella
