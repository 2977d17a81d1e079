// SPDX-License-Identifier: GPL-3.0-or-later
// Sound output over SDL2_mixer: one media player device per sound file. WAV
// cues each own a mixer channel, so they sound over one another; a MIDI file
// plays as the mixer's music. Completion news is handed to the interface
// thread through the posting function given at construction. The output
// itself is UscitaSdl, a device DispositivoSdl (with EffettoSdl for a cue
// and MusicaSdl for a tune).
#pragma once

#include "common/Servizi.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tastiella {

struct UscitaSdl;

class AudioSdl {
public:
    // postaAlThreadInterfaccia must queue the call for the interface thread and
    // return at once (it is called from the audio thread, from a timer thread
    // and from inside the commands); it must never run the call inline.
    // Sound files are looked for in the working folder first, then in each
    // data folder in turn.
    AudioSdl(std::function<void(std::function<void()>)> postaAlThreadInterfaccia,
             std::vector<std::filesystem::path> cartelleDati);
    ~AudioSdl();
    AudioSdl(const AudioSdl&) = delete;
    AudioSdl& operator=(const AudioSdl&) = delete;

    // A device bound to one file. Devices may outlive this object: they then
    // fall silent. Use from the interface thread only.
    std::unique_ptr<DispositivoMci> creaDispositivo(const std::string& nomeFile);

    // The output opens when a sound must first really play, not before:
    // the program starts without waiting for SDL, the mixer or the
    // synthesiser. Opens it now and tells whether an audio output opened
    // (possibly SDL's silent dummy output); otherwise every device is a
    // silent stub.
    bool attivo() const;
    // Name of the SDL audio driver in use, empty when none opened.
    std::string driver() const;
    // Opens the output and loads the devices' tunes on a thread of its own,
    // ahead of a Play that may come soon; plays asked for meanwhile start
    // when it is done.
    void preparaInSottofondo();

private:
    std::shared_ptr<UscitaSdl> uscita_;
};

// Finds a file by name, letter case ignored (an exact match wins): in the
// working folder first, then in each folder in turn.
std::optional<std::filesystem::path>
TrovaFileAudio(const std::string& nome, const std::vector<std::filesystem::path>& cartelle);

} // namespace tastiella
