// SPDX-License-Identifier: GPL-3.0-or-later
// The sound card's mixer over the ALSA simple mixer: the master volume of the
// "default" card, offered through the mixer operations the volume module uses.
#pragma once

#include "common/Mixer.h"

#include <string>
#include <vector>

struct _snd_mixer;
struct _snd_mixer_elem;

namespace tastiella {

class MixerAlsa final : public Mixer {
public:
    // The card is named as ALSA names it; the game uses "default".
    explicit MixerAlsa(std::string scheda = "default");
    ~MixerAlsa() override;
    MixerAlsa(const MixerAlsa&) = delete;
    MixerAlsa& operator=(const MixerAlsa&) = delete;

    // Result codes: 0 success, 1 other failure, 2 no such card, 5 bad handle,
    // 1024 no such line, 1025 no such control.
    std::int32_t ApriDispositivo(std::uintptr_t& handle) override;
    // Only the speakers line (component type 4) exists: the "Master" playback
    // volume, or else the first element with a playback volume.
    std::int32_t LineaPerTipo(std::uintptr_t handle, std::uint32_t tipoComponente,
                              std::uint32_t& idLinea) override;
    // Only the volume fader exists; its range is reported from 0 up.
    std::int32_t ControlloPerTipo(std::uintptr_t handle, std::uint32_t idLinea,
                                  std::uint32_t tipoControllo,
                                  DescrizioneControllo& controllo) override;
    // Values above the top of the range set the top.
    std::int32_t ImpostaDettagli(std::uintptr_t handle, std::uint32_t idControllo,
                                 std::uint32_t valore) override;

private:
    _snd_mixer_elem* elemento(std::uint32_t id) const;

    std::string scheda_;
    _snd_mixer* mixer_ = nullptr;
    std::vector<_snd_mixer_elem*> linee_; // id n is linee_[n - 1]
};

} // namespace tastiella
