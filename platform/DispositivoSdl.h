// SPDX-License-Identifier: GPL-3.0-or-later
// A media player device over SDL_mixer: the commands and completion notices
// of one sound file, played as a tune (MusicaSdl) when it is a MIDI file and
// as an effect (EffettoSdl) otherwise. Interface thread only.
#pragma once

#include "common/Servizi.h"
#include "platform/EffettoSdl.h"
#include "platform/MusicaSdl.h"
#include "platform/UscitaSdl.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tastiella {

class DispositivoSdl final : public DispositivoMci {
public:
    DispositivoSdl(std::shared_ptr<UscitaSdl> uscita, std::string nome);
    ~DispositivoSdl() override;

    void FileName(const std::string& nome) override;
    void Command(const std::string& comando) override;
    void OnDone(std::function<void(int)> gestore) override { gestore_ = std::move(gestore); }

    void notifica(int codice);
    // The sound of the play with this token came to its end.
    void fineNaturale(std::uint64_t gettone);
    // The music reached the true end of its tune.
    void scadenzaMusica(std::uint64_t scadenza);
    // Another device took the mixer's only music stream.
    void musicaSottratta();
    // The output is closing: drop the sounds, stay silent from now on.
    void rilascia() { scarica(); }

    // A Play asked for before the output was open.
    bool inAttesa() const { return inAttesa_ && stato_ == Stato::InCorso; }
    void avviaOra();
    bool suonando() const { return stato_ == Stato::InCorso && !inAttesa_; }
    // The tune this device would play, when it is a MIDI file.
    std::optional<std::filesystem::path> brano() const;

private:
    enum class Stato { Inattivo, InCorso, Sospeso };

    bool carica();
    void scarica();
    void play();
    void avvia();
    bool riprendi();
    void prev();
    void Ferma();
    void chiudiPlay();

    std::shared_ptr<UscitaSdl> u_;
    std::string nome_;
    const std::uint64_t id_;
    bool tentato_ = false;
    EffettoSdl effetto_;
    MusicaSdl musica_;
    Stato stato_ = Stato::Inattivo;
    bool attesaNotifica_ = false; // a Play is waiting for its completion notice
    bool inAttesa_ = false;       // played before the output was open: not started
    std::uint64_t gettoneAudio_ = 0;
    std::function<void(int)> gestore_;
};

} // namespace tastiella
