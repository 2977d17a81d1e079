// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MusicaSdl.h"

#include "common/Midi.h"
#include "platform/DispositivoSdl.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace tastiella {

namespace {

using Tempo = UscitaSdl::Tempo;

// Returns the whole file as bytes. It gives nullopt when the file cannot be opened or a read error
// occurs; an empty file gives an empty vector.
std::optional<std::vector<std::uint8_t>> leggiTutto(const std::filesystem::path& percorso)
{
    std::ifstream in(percorso, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::uint8_t> dati{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    return dati;
}

} // namespace

bool MusicaSdl::carica(const std::filesystem::path& percorso)
{
    if (auto dati = leggiTutto(percorso))
        durata_ = DurataMidi(*dati);
    // A missing or non-positive length resets durata_, so no end is ever scheduled for this tune.
    if (!durata_ || *durata_ <= 0) {
        durata_.reset();
        return false;
    }
    // A tune loaded during the background opening is taken over and removed from braniPronti. From
    // then on this object alone frees it.
    const auto pronto = u_.braniPronti.find(percorso.string());
    if (pronto != u_.braniPronti.end()) {
        musica_ = pronto->second;
        u_.braniPronti.erase(pronto);
        return musica_ != nullptr;
    }
    SenzaLavorantiOpenMP();
    musica_ = gSdl.Mix_LoadMUS(percorso.string().c_str());
    return musica_ != nullptr;
}

void MusicaSdl::scarica()
{
    if (musica_) {
        // The stream is halted, and its ownership dropped, only when this device holds it. Another
        // device's playback is never cut off.
        if (u_.proprietarioMusica == &d_) {
            gSdl.Mix_HaltMusic();
            u_.proprietarioMusica = nullptr;
        }
        gSdl.Mix_FreeMusic(musica_);
        musica_ = nullptr;
    }
    durata_.reset();
}

bool MusicaSdl::avvia(std::uint64_t& gettone)
{
    // The previous holder is told before ownership moves.
    if (u_.proprietarioMusica && u_.proprietarioMusica != &d_)
        u_.proprietarioMusica->musicaSottratta();
    u_.proprietarioMusica = &d_;
    // Halt first, so the notice of an earlier tune carries its own token.
    gSdl.Mix_HaltMusic();
    // musicaFinita reads gettoneMusica when the end arrives. Storing the token after the halt
    // means the halt's own notice still carries the old token.
    gettone = u_.nuovoGettone();
    u_.gettoneMusica = gettone;
    if (gSdl.Mix_PlayMusic(musica_, 0) < 0)
        return false;
    gSdl.Mix_ResumeMusic(); // an earlier pause of the mixer's music must not hold this one
    posizione_ = 0;
    inizioTratto_ = Tempo::now();
    programmaFine();
    return true;
}

bool MusicaSdl::riprendi()
{
    // Returns false when another device has taken the stream, or when the mixer's music is no
    // longer playing.
    if (u_.proprietarioMusica != &d_ || !gSdl.Mix_PlayingMusic())
        return false;
    gSdl.Mix_ResumeMusic();
    inizioTratto_ = Tempo::now();
    programmaFine();
    return true;
}

void MusicaSdl::sospendi()
{
    gSdl.Mix_PauseMusic();
    // The elapsed time of the current stretch is added to the position. For example, a position of
    // 10 s and a stretch begun 3.5 s ago gives 13.5 s.
    posizione_ += std::chrono::duration<double>(Tempo::now() - inizioTratto_).count();
    annullaFine();
}

void MusicaSdl::interrompi()
{
    if (musica_ && u_.proprietarioMusica == &d_)
        gSdl.Mix_HaltMusic();
}

void MusicaSdl::azzera()
{
    annullaFine();
    posizione_ = 0;
}

// A deadline that was cancelled or replaced does not match and is ignored. A match is consumed, so
// it counts only once.
bool MusicaSdl::scadenzaAttesa(std::uint64_t scadenza)
{
    if (scadenza != scadenza_)
        return false;
    scadenza_ = 0;
    return true;
}

bool MusicaSdl::possiedeFlusso() const
{
    return u_.proprietarioMusica == &d_;
}

// The synthesiser would report the end only after a silent tail, which
// would leave a gap in a loop: the end comes from the tune's own length.
void MusicaSdl::programmaFine()
{
    annullaFine();
    if (!durata_)
        return;
    // Only the part not yet played is scheduled. For example, a 120 s tune at position 30 s ends
    // 90 s after inizioTratto_.
    const double resto = std::max(0.0, *durata_ - posizione_);
    const auto quando = inizioTratto_ + std::chrono::duration_cast<Tempo::duration>(
                                            std::chrono::duration<double>(resto));
    // The action looks the device up by id, so a device removed in the meantime is skipped.
    auto n = u_.shared_from_this();
    const auto id = id_;
    // The deadline id is not known until programma returns. The action reaches this thread through
    // posta, so the shared cell is filled before the action runs.
    auto scadenza = std::make_shared<std::uint64_t>(0);
    scadenza_ = u_.programma(quando, [n, id, scadenza] {
        const auto it = n->dispositivi.find(id);
        if (it != n->dispositivi.end())
            it->second->scadenzaMusica(*scadenza);
    });
    *scadenza = scadenza_;
}

void MusicaSdl::annullaFine()
{
    // Zero means no deadline is pending.
    if (scadenza_ != 0)
        u_.annulla(scadenza_);
    scadenza_ = 0;
}

} // namespace tastiella
