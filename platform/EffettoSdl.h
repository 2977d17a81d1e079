// SPDX-License-Identifier: GPL-3.0-or-later
// The sound effect of a device (the WAV cues: a key's click, the ping, the
// applause) on a mixer channel of its own, so effects sound over one
// another. The channel stays the device's until it goes. Interface thread
// only.
#pragma once

#include "platform/UscitaSdl.h"

#include <cstdint>
#include <filesystem>

namespace tastiella {

class EffettoSdl {
public:
    EffettoSdl(UscitaSdl& uscita, DispositivoSdl& dispositivo) : u_(uscita), d_(dispositivo) {}

    bool caricato() const { return chunk_ != nullptr; }
    // False when no channel is left or the file is not a sound.
    bool carica(const std::filesystem::path& percorso);
    void scarica();
    // Plays from the beginning; gettone becomes the mark of this play's end
    // notice. False when the mixer refused.
    bool avvia(std::uint64_t& gettone);
    // False when the paused sound had in fact ended.
    bool riprendi();
    void sospendi();
    void interrompi();
    // The device is going: its channel goes back to the output.
    void liberaCanale();

private:
    UscitaSdl& u_;
    DispositivoSdl& d_;
    int canale_ = -1;
    Mix_Chunk* chunk_ = nullptr;
};

} // namespace tastiella
