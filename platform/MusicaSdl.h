// SPDX-License-Identifier: GPL-3.0-or-later
// The tune of a device: a MIDI file played by the synthesiser behind
// SDL_mixer (FluidSynth, with the tune's instruments from TimGM6mb) as the
// mixer's only music stream, which one device holds at a time. Its end is
// timed from the tune's length read from the file. Interface thread only.
#pragma once

#include "platform/UscitaSdl.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tastiella {

class MusicaSdl {
public:
    MusicaSdl(UscitaSdl& uscita, DispositivoSdl& dispositivo, std::uint64_t id)
        : u_(uscita), d_(dispositivo), id_(id)
    {
    }

    bool caricata() const { return musica_ != nullptr; }
    // A tune must be a readable MIDI file with some length: the synthesiser
    // "plays" anything, and an empty tune restarted on every completion
    // would keep the interface thread busy.
    bool carica(const std::filesystem::path& percorso);
    void scarica();
    // Plays from the beginning, taking the stream from the device that held
    // it; gettone becomes the mark of this play's end notice. False when the
    // mixer refused.
    bool avvia(std::uint64_t& gettone);
    // False when the paused tune had in fact ended.
    bool riprendi();
    // Pauses, keeping the position for riprendi().
    void sospendi();
    // Stops the stream, when this device holds it.
    void interrompi();
    // Back to the beginning, no end awaited.
    void azzera();
    // Whether the deadline that came is the one awaited (it is then spent).
    bool scadenzaAttesa(std::uint64_t scadenza);
    bool possiedeFlusso() const;

private:
    void programmaFine();
    void annullaFine();

    UscitaSdl& u_;
    DispositivoSdl& d_;
    const std::uint64_t id_;
    Mix_Music* musica_ = nullptr;
    std::optional<double> durata_;
    std::uint64_t scadenza_ = 0;
    double posizione_ = 0; // seconds of music played before the current stretch
    UscitaSdl::Tempo::time_point inizioTratto_{};
};

} // namespace tastiella
