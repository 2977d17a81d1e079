// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DispositivoSdl.h"

#include "platform/AudioSdl.h"

#include <vector>

namespace tastiella {

namespace {

// Completion codes of a play.
constexpr int kRiuscito = 1;
// Sent when a later command displaces a play still waiting for its notice.
constexpr int kSostituito = 2;
// Sent when Stop or Pause cuts a play still waiting for its notice.
constexpr int kInterrotto = 4;

// Lowercases ASCII letters only; any other byte, a UTF-8 sequence included, stays as it is, so
// file matching ignores case only for plain Latin letters.
std::string minuscolo(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Tune or effect is decided by the extension alone, in any case: "Tema.MID" is a tune.
bool eMidi(const std::filesystem::path& percorso)
{
    const auto est = minuscolo(percorso.extension().string());
    return est == ".mid" || est == ".midi";
}

} // namespace

// id_ is declared before musica_, so it already holds the new number when musica_ receives it; the
// entry in the output's map lets the output find this device by that number.
DispositivoSdl::DispositivoSdl(std::shared_ptr<UscitaSdl> uscita, std::string nome)
    : u_(std::move(uscita)), nome_(std::move(nome)), id_(++u_->ultimoId), effetto_(*u_, *this),
      musica_(*u_, *this, id_)
{
    u_->dispositivi[id_] = this;
}

// Sounds are stopped and freed before the channel goes back to the output, and the map entry is
// removed last.
DispositivoSdl::~DispositivoSdl()
{
    scarica();
    effetto_.liberaCanale();
    u_->dispositivi.erase(id_);
}

// The same name keeps the loaded sound and the play state; a new one drops the old sound and
// clears tentato_, so the next open tries the new file.
void DispositivoSdl::FileName(const std::string& nome)
{
    if (nome == nome_)
        return;
    scarica();
    nome_ = nome;
    tentato_ = false;
}

// Commands ignore case; an unknown one does nothing itself but still reaches the silence check
// while the output is open.
void DispositivoSdl::Command(const std::string& comando)
{
    const auto c = minuscolo(comando);
    if (c == "open")
        carica();
    else if (c == "play")
        play();
    else if (c == "prev")
        prev();
    else if (c == "stop" || c == "pause")
        Ferma();
    if (u_->aperto)
        u_->controllaSilenzio();
}

void DispositivoSdl::notifica(int codice)
{
    if (gestore_)
        gestore_(codice);
}

void DispositivoSdl::fineNaturale(std::uint64_t gettone)
{
    // A notice whose token is not the current play's belongs to an earlier play and changes
    // nothing.
    if (gettone != gettoneAudio_ || stato_ == Stato::Inattivo)
        return;
    // A pause that crossed the end in flight leaves nothing to resume.
    const bool avvisa = stato_ == Stato::InCorso && attesaNotifica_;
    chiudiPlay();
    u_->controllaSilenzio();
    if (avvisa)
        notifica(kRiuscito);
}

void DispositivoSdl::scadenzaMusica(std::uint64_t scadenza)
{
    // Deadlines that are not the one musica_ is waiting for are ignored.
    if (!musica_.scadenzaAttesa(scadenza))
        return;
    if (stato_ != Stato::InCorso || !musica_.possiedeFlusso())
        return;
    const bool avvisa = attesaNotifica_;
    chiudiPlay();
    musica_.interrompi();
    u_->controllaSilenzio();
    if (avvisa)
        notifica(kRiuscito);
}

void DispositivoSdl::musicaSottratta()
{
    // The displaced play is reported only if it was still waiting; either way it is forgotten.
    if (stato_ == Stato::InCorso && attesaNotifica_)
        u_->consegna(id_, kSostituito);
    chiudiPlay();
}

void DispositivoSdl::avviaOra()
{
    if (!carica()) {
        chiudiPlay(); // silent, as a Play of a missing file always was
        return;
    }
    avvia();
}

std::optional<std::filesystem::path> DispositivoSdl::brano() const
{
    // Null once the tune is loaded or for a file that is not MIDI; otherwise the path the search
    // would load.
    if (musica_.caricata() || !eMidi(nome_))
        return std::nullopt;
    return TrovaFileAudio(nome_, u_->cartelle);
}

bool DispositivoSdl::carica()
{
    // A sound already loaded is not looked for again.
    if (effetto_.caricato() || musica_.caricata())
        return true;
    if (!u_->aperto || tentato_)
        return false;
    tentato_ = true; // a broken file is not read again on every command
    const auto percorso = TrovaFileAudio(nome_, u_->cartelle);
    if (!percorso)
        return false;
    // The file found decides the player by its own extension.
    return eMidi(*percorso) ? musica_.carica(*percorso) : effetto_.carica(*percorso);
}

void DispositivoSdl::scarica()
{
    chiudiPlay();
    musica_.scarica();
    effetto_.scarica();
}

void DispositivoSdl::play()
{
    if (!u_->aperto) {
        // A failed output never opens, and a play already pending is not asked for twice.
        if (u_->stato == UscitaSdl::Stato::Fallita || stato_ == Stato::InCorso)
            return;
        // Nothing has sounded yet: the play starts from the beginning
        // as soon as the output is up.
        stato_ = Stato::InCorso;
        attesaNotifica_ = true;
        inAttesa_ = true;
        musica_.azzera();
        u_->richiediAvvio();
        return;
    }
    if (!carica())
        return;
    if (stato_ == Stato::InCorso)
        return;
    // Only a sound that truly started is resumed; a pending play that was stopped, or a paused
    // sound that has ended, starts over from the beginning.
    if (stato_ == Stato::Sospeso && !inAttesa_ && riprendi())
        return;
    avvia();
}

void DispositivoSdl::avvia()
{
    // Clearing first means a start the mixer refuses leaves the device Inattivo.
    chiudiPlay();
    const bool partito =
        effetto_.caricato() ? effetto_.avvia(gettoneAudio_) : musica_.avvia(gettoneAudio_);
    if (!partito)
        return;
    stato_ = Stato::InCorso;
    attesaNotifica_ = true;
    u_->suona();
}

// False when the paused sound had in fact ended: then it starts over.
bool DispositivoSdl::riprendi()
{
    if (!(effetto_.caricato() ? effetto_.riprendi() : musica_.riprendi()))
        return false;
    stato_ = Stato::InCorso;
    attesaNotifica_ = true;
    u_->suona();
    return true;
}

void DispositivoSdl::prev()
{
    if (stato_ == Stato::Inattivo)
        return;
    if (stato_ == Stato::InCorso && attesaNotifica_)
        u_->consegna(id_, kSostituito);
    // Read before chiudiPlay clears inAttesa_: a play that never started has nothing to halt.
    const bool partito = !inAttesa_;
    chiudiPlay();
    if (!partito)
        return;
    // The state is already Inattivo, so an end notice caused by this halt finds nothing to report.
    if (effetto_.caricato())
        effetto_.interrompi();
    else
        musica_.interrompi();
}

// Stop and Pause both keep the position: the next Play goes on from it.
void DispositivoSdl::Ferma()
{
    if (stato_ != Stato::InCorso)
        return;
    if (inAttesa_) {
        // Never started: the next Play starts from the beginning.
    } else if (effetto_.caricato()) {
        effetto_.sospendi();
    } else {
        musica_.sospendi();
    }
    stato_ = Stato::Sospeso;
    // attesaNotifica_ is cleared, so the later end of a paused sound sends no second notice.
    if (attesaNotifica_)
        u_->consegna(id_, kInterrotto);
    attesaNotifica_ = false;
}

void DispositivoSdl::chiudiPlay()
{
    musica_.azzera();
    stato_ = Stato::Inattivo;
    attesaNotifica_ = false;
    inAttesa_ = false;
}

std::optional<std::filesystem::path>
TrovaFileAudio(const std::string& nome, const std::vector<std::filesystem::path>& cartelle)
{
    namespace fs = std::filesystem;
    // An empty name is never found.
    if (nome.empty())
        return std::nullopt;
    std::error_code ec;
    std::vector<fs::path> dove;
    // The current folder is searched first, then each folder given, in order; if it cannot be read
    // the path is empty and skipped.
    dove.push_back(fs::current_path(ec));
    dove.insert(dove.end(), cartelle.begin(), cartelle.end());
    const auto cercato = minuscolo(nome);
    for (const auto& cartella : dove) {
        if (cartella.empty())
            continue;
        const auto esatto = cartella / nome;
        // An exact name wins; otherwise a case-blind scan finds, for "Ping.WAV", a file named
        // "ping.wav".
        if (fs::is_regular_file(esatto, ec))
            return esatto;
        for (fs::directory_iterator it(cartella, ec), fine; !ec && it != fine; it.increment(ec)) {
            if (minuscolo(it->path().filename().string()) == cercato &&
                fs::is_regular_file(it->path(), ec))
                return it->path();
        }
        // An error from one folder does not carry over into the next.
        ec.clear();
    }
    return std::nullopt;
}

} // namespace tastiella
