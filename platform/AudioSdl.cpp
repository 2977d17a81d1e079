#include "platform/AudioSdl.h"

#include "common/Midi.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace tastiella {

namespace {

using Tempo = std::chrono::steady_clock;

constexpr int kFrequenza = 44100;
constexpr int kCampioniBuffer = 512; // about 12 ms: a click starts at once
constexpr int kCanaliIniziali = 16;
constexpr int kCanaliMassimi = 256;
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Completion codes of a play.
constexpr int kRiuscito = 1;
constexpr int kSostituito = 2;
constexpr int kInterrotto = 4;

std::string minuscolo(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool eMidi(const std::filesystem::path& percorso)
{
    const auto est = minuscolo(percorso.extension().string());
    return est == ".mid" || est == ".midi";
}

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

class DispositivoSdl;

} // namespace

// State shared by the devices, the mixer's callbacks (audio thread) and the
// timer thread. Everything not marked otherwise belongs to the interface
// thread.
struct AudioSdl::Nucleo : std::enable_shared_from_this<AudioSdl::Nucleo> {
    std::function<void(std::function<void()>)> posta;
    std::vector<std::filesystem::path> cartelle;
    bool aperto = false;
    bool sdlIniziato = false;
    std::string driver;

    // Which play each channel and the music are running, read by the audio
    // thread when a sound ends so a late notice is never taken for a newer play.
    std::array<std::atomic<std::uint64_t>, kCanaliMassimi> gettoniCanale{};
    std::atomic<std::uint64_t> gettoneMusica{0};

    std::uint64_t ultimoGettone = 0;
    std::uint64_t ultimoId = 0;
    int canaliAllocati = 0;
    int prossimoCanale = 0;
    std::vector<int> canaliLiberi;
    std::map<std::uint64_t, DispositivoSdl*> dispositivi;
    std::array<DispositivoSdl*, kCanaliMassimi> perCanale{};
    DispositivoSdl* proprietarioMusica = nullptr;

    // Timer thread: deadlines by id, each posting a call when due.
    std::mutex mTempo;
    std::condition_variable cvTempo;
    struct Scadenza {
        Tempo::time_point quando;
        std::function<void()> azione;
    };
    std::map<std::uint64_t, Scadenza> scadenze;
    std::uint64_t ultimaScadenza = 0;
    bool fine = false;

    std::uint64_t nuovoGettone() { return ++ultimoGettone; }
    int assegnaCanale(DispositivoSdl* d);
    void liberaCanale(int canale);
    void consegna(std::uint64_t id, int codice);
    void fineCanale(int canale, std::uint64_t gettone);
    void fineMusica(std::uint64_t gettone);
    std::uint64_t programma(Tempo::time_point quando, std::function<void()> azione);
    void annulla(std::uint64_t scadenza);
    void cicloTempo();
};

namespace {

std::mutex gMutexRichiami;
std::shared_ptr<AudioSdl::Nucleo> gNucleo; // the open output, for the mixer's callbacks

std::shared_ptr<AudioSdl::Nucleo> nucleoAttivo()
{
    std::lock_guard l(gMutexRichiami);
    return gNucleo;
}

// Audio thread (or inside a halt): only hand the news over.
void SDLCALL canaleFinito(int canale)
{
    auto n = nucleoAttivo();
    if (!n || canale < 0 || canale >= kCanaliMassimi)
        return;
    const std::uint64_t g = n->gettoniCanale[static_cast<std::size_t>(canale)].load();
    try {
        n->posta([n, canale, g] { n->fineCanale(canale, g); });
    } catch (...) {
    }
}

void SDLCALL musicaFinita()
{
    auto n = nucleoAttivo();
    if (!n)
        return;
    const std::uint64_t g = n->gettoneMusica.load();
    try {
        n->posta([n, g] { n->fineMusica(g); });
    } catch (...) {
    }
}

class DispositivoSdl final : public DispositivoMci {
public:
    DispositivoSdl(std::shared_ptr<AudioSdl::Nucleo> n, std::string nome)
        : n_(std::move(n)), nome_(std::move(nome)), id_(++n_->ultimoId)
    {
        n_->dispositivi[id_] = this;
    }

    ~DispositivoSdl() override
    {
        scarica();
        if (canale_ >= 0)
            n_->liberaCanale(canale_);
        n_->dispositivi.erase(id_);
    }

    void FileName(const std::string& nome) override
    {
        if (nome == nome_)
            return;
        scarica();
        nome_ = nome;
        tentato_ = false;
    }

    void Command(const std::string& comando) override
    {
        const auto c = minuscolo(comando);
        if (c == "open")
            carica();
        else if (c == "play")
            play();
        else if (c == "prev")
            prev();
        else if (c == "stop" || c == "pause")
            ferma();
    }

    void OnDone(std::function<void(int)> gestore) override { gestore_ = std::move(gestore); }

    void notifica(int codice)
    {
        if (gestore_)
            gestore_(codice);
    }

    // The sound of the play with this token came to its end.
    void fineNaturale(std::uint64_t gettone)
    {
        if (gettone != gettoneAudio_ || stato_ == Stato::Inattivo)
            return;
        // A pause that crossed the end in flight leaves nothing to resume.
        const bool avvisa = stato_ == Stato::InCorso && attesaNotifica_;
        chiudiPlay();
        if (avvisa)
            notifica(kRiuscito);
    }

    // The music reached the true end of its tune: the synthesiser would only
    // report it after a silent tail, which would leave a gap in the loop.
    void scadenzaMusica(std::uint64_t scadenza)
    {
        if (scadenza != scadenza_)
            return;
        scadenza_ = 0;
        if (stato_ != Stato::InCorso || n_->proprietarioMusica != this)
            return;
        const bool avvisa = attesaNotifica_;
        chiudiPlay();
        Mix_HaltMusic();
        if (avvisa)
            notifica(kRiuscito);
    }

    // Another device took the mixer's only music stream.
    void musicaSottratta()
    {
        if (stato_ == Stato::InCorso && attesaNotifica_)
            n_->consegna(id_, kSostituito);
        chiudiPlay();
    }

    // The output is closing: drop the sounds, stay silent from now on.
    void rilascia() { scarica(); }

private:
    enum class Stato { Inattivo, InCorso, Sospeso };

    bool carica()
    {
        if (chunk_ || musica_)
            return true;
        if (!n_->aperto || tentato_)
            return false;
        tentato_ = true; // a broken file is not read again on every command
        const auto percorso = TrovaFileAudio(nome_, n_->cartelle);
        if (!percorso)
            return false;
        if (eMidi(*percorso)) {
            // A tune must be a readable MIDI file with some length: the
            // synthesiser "plays" anything, and an empty tune restarted on
            // every completion would keep the interface thread busy.
            if (auto dati = leggiTutto(*percorso))
                durata_ = DurataMidi(*dati);
            if (!durata_ || *durata_ <= 0) {
                durata_.reset();
                return false;
            }
            musica_ = Mix_LoadMUS(percorso->string().c_str());
            return musica_ != nullptr;
        }
        if (canale_ < 0)
            canale_ = n_->assegnaCanale(this);
        if (canale_ < 0)
            return false;
        chunk_ = Mix_LoadWAV(percorso->string().c_str());
        return chunk_ != nullptr;
    }

    void scarica()
    {
        chiudiPlay();
        if (musica_) {
            if (n_->proprietarioMusica == this) {
                Mix_HaltMusic();
                n_->proprietarioMusica = nullptr;
            }
            Mix_FreeMusic(musica_);
            musica_ = nullptr;
        }
        if (chunk_) {
            Mix_HaltChannel(canale_);
            Mix_FreeChunk(chunk_);
            chunk_ = nullptr;
        }
        durata_.reset();
    }

    void play()
    {
        if (!carica())
            return;
        if (stato_ == Stato::InCorso)
            return;
        if (stato_ == Stato::Sospeso && riprendi())
            return;
        avvia();
    }

    void avvia()
    {
        chiudiPlay();
        if (chunk_) {
            // Halt first, so the notice of an earlier sound carries its own token.
            Mix_HaltChannel(canale_);
            gettoneAudio_ = n_->nuovoGettone();
            n_->gettoniCanale[static_cast<std::size_t>(canale_)] = gettoneAudio_;
            if (Mix_PlayChannel(canale_, chunk_, 0) < 0)
                return;
        } else {
            if (n_->proprietarioMusica && n_->proprietarioMusica != this)
                n_->proprietarioMusica->musicaSottratta();
            n_->proprietarioMusica = this;
            Mix_HaltMusic();
            gettoneAudio_ = n_->nuovoGettone();
            n_->gettoneMusica = gettoneAudio_;
            if (Mix_PlayMusic(musica_, 0) < 0)
                return;
            Mix_ResumeMusic(); // an earlier pause of the mixer's music must not hold this one
            posizione_ = 0;
            inizioTratto_ = Tempo::now();
            programmaFine();
        }
        stato_ = Stato::InCorso;
        attesaNotifica_ = true;
    }

    // False when the paused sound had in fact ended: then it starts over.
    bool riprendi()
    {
        if (chunk_) {
            if (!Mix_Playing(canale_))
                return false;
            Mix_Resume(canale_);
        } else {
            if (n_->proprietarioMusica != this || !Mix_PlayingMusic())
                return false;
            Mix_ResumeMusic();
            inizioTratto_ = Tempo::now();
            programmaFine();
        }
        stato_ = Stato::InCorso;
        attesaNotifica_ = true;
        return true;
    }

    void prev()
    {
        if (stato_ == Stato::Inattivo)
            return;
        if (stato_ == Stato::InCorso && attesaNotifica_)
            n_->consegna(id_, kSostituito);
        chiudiPlay();
        if (chunk_)
            Mix_HaltChannel(canale_);
        else if (musica_ && n_->proprietarioMusica == this)
            Mix_HaltMusic();
    }

    // Stop and Pause both keep the position: the next Play goes on from it.
    void ferma()
    {
        if (stato_ != Stato::InCorso)
            return;
        if (chunk_) {
            Mix_Pause(canale_);
        } else {
            Mix_PauseMusic();
            posizione_ += std::chrono::duration<double>(Tempo::now() - inizioTratto_).count();
            annullaFine();
        }
        stato_ = Stato::Sospeso;
        if (attesaNotifica_)
            n_->consegna(id_, kInterrotto);
        attesaNotifica_ = false;
    }

    void chiudiPlay()
    {
        annullaFine();
        stato_ = Stato::Inattivo;
        attesaNotifica_ = false;
        posizione_ = 0;
    }

    void programmaFine()
    {
        annullaFine();
        if (!durata_)
            return;
        const double resto = std::max(0.0, *durata_ - posizione_);
        const auto quando = inizioTratto_ + std::chrono::duration_cast<Tempo::duration>(
                                                std::chrono::duration<double>(resto));
        auto n = n_;
        const auto id = id_;
        auto scadenza = std::make_shared<std::uint64_t>(0);
        scadenza_ = n_->programma(quando, [n, id, scadenza] {
            const auto it = n->dispositivi.find(id);
            if (it != n->dispositivi.end())
                it->second->scadenzaMusica(*scadenza);
        });
        *scadenza = scadenza_;
    }

    void annullaFine()
    {
        if (scadenza_ != 0)
            n_->annulla(scadenza_);
        scadenza_ = 0;
    }

    std::shared_ptr<AudioSdl::Nucleo> n_;
    std::string nome_;
    const std::uint64_t id_;
    int canale_ = -1;
    bool tentato_ = false;
    Mix_Chunk* chunk_ = nullptr;
    Mix_Music* musica_ = nullptr;
    std::optional<double> durata_;
    Stato stato_ = Stato::Inattivo;
    bool attesaNotifica_ = false; // a Play is waiting for its completion notice
    std::uint64_t gettoneAudio_ = 0;
    std::uint64_t scadenza_ = 0;
    double posizione_ = 0; // seconds of music played before the current stretch
    Tempo::time_point inizioTratto_{};
    std::function<void(int)> gestore_;
};

} // namespace

int AudioSdl::Nucleo::assegnaCanale(DispositivoSdl* d)
{
    int canale = -1;
    if (!canaliLiberi.empty()) {
        canale = canaliLiberi.back();
        canaliLiberi.pop_back();
    } else if (prossimoCanale < kCanaliMassimi) {
        canale = prossimoCanale++;
        if (canale >= canaliAllocati) {
            canaliAllocati =
                std::min(kCanaliMassimi, std::max(kCanaliIniziali, 2 * canaliAllocati));
            canaliAllocati = Mix_AllocateChannels(canaliAllocati);
            if (canale >= canaliAllocati)
                return -1;
        }
    }
    if (canale >= 0)
        perCanale[static_cast<std::size_t>(canale)] = d;
    return canale;
}

void AudioSdl::Nucleo::liberaCanale(int canale)
{
    perCanale[static_cast<std::size_t>(canale)] = nullptr;
    canaliLiberi.push_back(canale);
}

void AudioSdl::Nucleo::consegna(std::uint64_t id, int codice)
{
    // Notices arrive as events, never inside the command that caused them.
    posta([self = shared_from_this(), id, codice] {
        const auto it = self->dispositivi.find(id);
        if (it != self->dispositivi.end())
            it->second->notifica(codice);
    });
}

void AudioSdl::Nucleo::fineCanale(int canale, std::uint64_t gettone)
{
    if (auto* d = perCanale[static_cast<std::size_t>(canale)])
        d->fineNaturale(gettone);
}

void AudioSdl::Nucleo::fineMusica(std::uint64_t gettone)
{
    if (proprietarioMusica)
        proprietarioMusica->fineNaturale(gettone);
}

std::uint64_t AudioSdl::Nucleo::programma(Tempo::time_point quando, std::function<void()> azione)
{
    std::uint64_t id;
    {
        std::lock_guard l(mTempo);
        id = ++ultimaScadenza;
        scadenze[id] = {quando, std::move(azione)};
    }
    cvTempo.notify_one();
    return id;
}

void AudioSdl::Nucleo::annulla(std::uint64_t scadenza)
{
    std::lock_guard l(mTempo);
    scadenze.erase(scadenza);
}

void AudioSdl::Nucleo::cicloTempo()
{
    std::unique_lock l(mTempo);
    while (!fine) {
        if (scadenze.empty()) {
            cvTempo.wait(l);
            continue;
        }
        auto prima =
            std::min_element(scadenze.begin(), scadenze.end(), [](const auto& a, const auto& b) {
                return a.second.quando < b.second.quando;
            });
        // A copy: the deadline may be cancelled while the lock is released.
        const auto quando = prima->second.quando;
        if (Tempo::now() < quando) {
            cvTempo.wait_until(l, quando);
            continue;
        }
        auto azione = std::move(prima->second.azione);
        scadenze.erase(prima);
        l.unlock();
        try {
            posta(std::move(azione));
        } catch (...) {
        }
        l.lock();
    }
}

AudioSdl::AudioSdl(std::function<void(std::function<void()>)> postaAlThreadInterfaccia,
                   std::vector<std::filesystem::path> cartelleDati)
    : nucleo_(std::make_shared<Nucleo>())
{
    auto& n = *nucleo_;
    n.posta = std::move(postaAlThreadInterfaccia);
    n.cartelle = std::move(cartelleDati);
    if (nucleoAttivo())
        return; // the mixer is process-wide: a second output stays silent

    // The toolkit handles SIGINT and SIGTERM; SDL must not take them over.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        // No driver starts at all: the silent one keeps the timing of sounds.
        // A driver named in the environment still wins over this hint.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (SDL_Init(SDL_INIT_AUDIO) != 0)
            return;
    }
    n.sdlIniziato = true;
    Mix_Init(MIX_INIT_MID);
    if (Mix_OpenAudio(kFrequenza, AUDIO_S16SYS, 2, kCampioniBuffer) != 0) {
        // No usable sound card: keep the timing of sounds on a silent output.
        if (SDL_AudioInit("dummy") != 0 ||
            Mix_OpenAudio(kFrequenza, AUDIO_S16SYS, 2, kCampioniBuffer) != 0)
            return;
    }
    if (const char* d = SDL_GetCurrentAudioDriver())
        n.driver = d;
    n.canaliAllocati = Mix_AllocateChannels(kCanaliIniziali);
    Mix_SetSoundFonts(kSoundFont);
    n.aperto = true;
    {
        std::lock_guard l(gMutexRichiami);
        gNucleo = nucleo_;
    }
    Mix_ChannelFinished(canaleFinito);
    Mix_HookMusicFinished(musicaFinita);
    temporizzatore_ = std::thread([nucleo = nucleo_] { nucleo->cicloTempo(); });
}

AudioSdl::~AudioSdl()
{
    auto& n = *nucleo_;
    if (n.aperto) {
        Mix_ChannelFinished(nullptr);
        Mix_HookMusicFinished(nullptr);
        {
            std::lock_guard l(gMutexRichiami);
            gNucleo.reset();
        }
        for (auto& [id, d] : n.dispositivi)
            d->rilascia();
        n.aperto = false;
        Mix_CloseAudio();
    }
    if (temporizzatore_.joinable()) {
        {
            std::lock_guard l(n.mTempo);
            n.fine = true;
            n.scadenze.clear();
        }
        n.cvTempo.notify_one();
        temporizzatore_.join();
    }
    if (n.sdlIniziato) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit(); // nothing else uses SDL: drop its hints too
    }
}

std::unique_ptr<DispositivoMci> AudioSdl::creaDispositivo(const std::string& nomeFile)
{
    return std::make_unique<DispositivoSdl>(nucleo_, nomeFile);
}

bool AudioSdl::attivo() const
{
    return nucleo_->aperto;
}

std::string AudioSdl::driver() const
{
    return nucleo_->aperto ? nucleo_->driver : std::string{};
}

std::optional<std::filesystem::path>
TrovaFileAudio(const std::string& nome, const std::vector<std::filesystem::path>& cartelle)
{
    namespace fs = std::filesystem;
    if (nome.empty())
        return std::nullopt;
    std::error_code ec;
    std::vector<fs::path> dove;
    dove.push_back(fs::current_path(ec));
    dove.insert(dove.end(), cartelle.begin(), cartelle.end());
    const auto cercato = minuscolo(nome);
    for (const auto& cartella : dove) {
        if (cartella.empty())
            continue;
        const auto esatto = cartella / nome;
        if (fs::is_regular_file(esatto, ec))
            return esatto;
        for (fs::directory_iterator it(cartella, ec), fine; !ec && it != fine; it.increment(ec)) {
            if (minuscolo(it->path().filename().string()) == cercato &&
                fs::is_regular_file(it->path(), ec))
                return it->path();
        }
        ec.clear();
    }
    return std::nullopt;
}

} // namespace tastiella
