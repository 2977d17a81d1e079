// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AudioSdl.h"

#include "common/Midi.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

namespace tastiella {

namespace {

using Tempo = std::chrono::steady_clock;

constexpr int kFrequenza = 44100;
constexpr int kCampioniBuffer = 512; // about 12 ms: a click starts at once
constexpr int kCanaliIniziali = 16;
constexpr int kCanaliMassimi = 256;
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// How long a Play made before the output opened may still be taken back.
constexpr auto kRipensamento = std::chrono::milliseconds(40);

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

bool eMidiNome(const std::string& nome)
{
    return eMidi(std::filesystem::path(nome));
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

// The FluidSynth behind SDL_mixer loads its soundfont in OpenMP parallel
// stretches, whose workers by default spin for a while after each one. The
// OpenMP runtime is already up when the program starts (the toolkit brings
// it), too early for its environment: the thread that loads a tune asks for
// no workers at all instead.
void senzaLavorantiOpenMP()
{
    using Imposta = void (*)(int);
    static const auto imposta =
        reinterpret_cast<Imposta>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
    if (imposta)
        imposta(1);
}

// SDL2 and SDL2_mixer are opened when sound is first needed, not when the
// program starts: with them come FluidSynth and its dependencies, whose
// loading and initialisers the first window need not wait for.
struct Sdl {
#define TASTIELLA_SDL(nome) decltype(&::nome) nome = nullptr;
#define TASTIELLA_SDL_ELENCO                                                                       \
    TASTIELLA_SDL(SDL_SetHint)                                                                     \
    TASTIELLA_SDL(SDL_Init)                                                                        \
    TASTIELLA_SDL(SDL_AudioInit)                                                                   \
    TASTIELLA_SDL(SDL_GetCurrentAudioDriver)                                                       \
    TASTIELLA_SDL(SDL_QuitSubSystem)                                                               \
    TASTIELLA_SDL(SDL_WasInit)                                                                     \
    TASTIELLA_SDL(SDL_Quit)                                                                        \
    TASTIELLA_SDL(SDL_PauseAudioDevice)                                                            \
    TASTIELLA_SDL(SDL_GetAudioDeviceStatus)                                                        \
    TASTIELLA_SDL(SDL_RWFromFile)                                                                  \
    TASTIELLA_SDL(Mix_Init)                                                                        \
    TASTIELLA_SDL(Mix_Quit)                                                                        \
    TASTIELLA_SDL(Mix_OpenAudio)                                                                   \
    TASTIELLA_SDL(Mix_CloseAudio)                                                                  \
    TASTIELLA_SDL(Mix_AllocateChannels)                                                            \
    TASTIELLA_SDL(Mix_SetSoundFonts)                                                               \
    TASTIELLA_SDL(Mix_ChannelFinished)                                                             \
    TASTIELLA_SDL(Mix_HookMusicFinished)                                                           \
    TASTIELLA_SDL(Mix_LoadMUS)                                                                     \
    TASTIELLA_SDL(Mix_FreeMusic)                                                                   \
    TASTIELLA_SDL(Mix_LoadWAV_RW)                                                                  \
    TASTIELLA_SDL(Mix_FreeChunk)                                                                   \
    TASTIELLA_SDL(Mix_HaltChannel)                                                                 \
    TASTIELLA_SDL(Mix_HaltMusic)                                                                   \
    TASTIELLA_SDL(Mix_PlayChannelTimed)                                                            \
    TASTIELLA_SDL(Mix_PlayMusic)                                                                   \
    TASTIELLA_SDL(Mix_ResumeMusic)                                                                 \
    TASTIELLA_SDL(Mix_Resume)                                                                      \
    TASTIELLA_SDL(Mix_Pause)                                                                       \
    TASTIELLA_SDL(Mix_PauseMusic)                                                                  \
    TASTIELLA_SDL(Mix_Playing)                                                                     \
    TASTIELLA_SDL(Mix_PlayingMusic)
    TASTIELLA_SDL_ELENCO
#undef TASTIELLA_SDL

    // False when the libraries are missing: there is then no sound at all.
    bool carica()
    {
        std::lock_guard l(m_);
        if (tentato_)
            return pronte_;
        tentato_ = true;
        void* mixer = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!mixer)
            return false;
        bool tutte = true;
#define TASTIELLA_SDL(nome)                                                                        \
    nome = reinterpret_cast<decltype(nome)>(dlsym(mixer, #nome));                                  \
    tutte = tutte && nome;
        TASTIELLA_SDL_ELENCO
#undef TASTIELLA_SDL
        pronte_ = tutte;
        return pronte_;
    }

    Mix_Chunk* LoadWAV(const char* file)
    {
        return Mix_LoadWAV_RW(SDL_RWFromFile(file, "rb"), 1);
    }
    int PlayChannel(int canale, Mix_Chunk* c)
    {
        return Mix_PlayChannelTimed(canale, c, 0, -1);
    }

private:
    std::mutex m_;
    bool tentato_ = false;
    bool pronte_ = false;
};
#undef TASTIELLA_SDL_ELENCO

Sdl gSdl;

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

    // The output opens when a sound must really play, or earlier in the
    // background when the pupil heads for the menus (preparaInSottofondo).
    enum class Uscita { Chiusa, InApertura, Aperta, Fallita };
    Uscita uscita = Uscita::Chiusa;
    bool chiuso = false;         // the AudioSdl is gone
    bool possiedeUscita = false; // this one took the process's output
    // What the opening thread made; read once it has been joined.
    struct Preparato {
        bool riuscita = false;
        bool sdlIniziato = false;
        std::string driver;
        int canali = 0;
        SDL_AudioDeviceID dispositivo = 0;
        std::map<std::string, Mix_Music*> brani;
    };
    Preparato preparato;
    std::thread apertura;
    std::map<std::string, Mix_Music*> braniPronti; // tunes loaded ahead, by path
    SDL_AudioDeviceID dispositivoAudio = 0;
    bool avvioInCoda = false;
    bool silenzioInCoda = false;
    std::thread tempo; // the timer thread, from the first deadline on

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

    // Opens the output now (waiting for a background opening in progress).
    bool apri();
    void preparaInSottofondo(std::vector<std::string> brani);
    void completaApertura();
    // Plays asked for before the output was open start a moment later, so
    // a Play taken back at once (Play, then Pause, with events handled in
    // between) never opens anything.
    void richiediAvvio();
    void avviaInAttesa();
    // The output runs only while something plays: a paused device is not
    // mixed. Checked from the event loop, after the command that may have
    // stopped the last sound, so a stop followed by a play leaves no gap.
    void suona();
    void controllaSilenzio();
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
        if (n_->aperto)
            n_->controllaSilenzio();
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
        n_->controllaSilenzio();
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
        gSdl.Mix_HaltMusic();
        n_->controllaSilenzio();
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

    // A Play asked for before the output was open.
    bool inAttesa() const { return inAttesa_ && stato_ == Stato::InCorso; }
    void avviaOra()
    {
        if (!carica()) {
            chiudiPlay(); // silent, as a Play of a missing file always was
            return;
        }
        avvia();
    }
    bool suonando() const { return stato_ == Stato::InCorso && !inAttesa_; }
    // The tune this device would play, when it is a MIDI file.
    std::optional<std::filesystem::path> brano() const
    {
        if (musica_ || !eMidiNome(nome_))
            return std::nullopt;
        return TrovaFileAudio(nome_, n_->cartelle);
    }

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
            const auto pronto = n_->braniPronti.find(percorso->string());
            if (pronto != n_->braniPronti.end()) {
                musica_ = pronto->second;
                n_->braniPronti.erase(pronto);
                return musica_ != nullptr;
            }
            senzaLavorantiOpenMP();
            musica_ = gSdl.Mix_LoadMUS(percorso->string().c_str());
            return musica_ != nullptr;
        }
        if (canale_ < 0)
            canale_ = n_->assegnaCanale(this);
        if (canale_ < 0)
            return false;
        chunk_ = gSdl.LoadWAV(percorso->string().c_str());
        return chunk_ != nullptr;
    }

    void scarica()
    {
        chiudiPlay();
        if (musica_) {
            if (n_->proprietarioMusica == this) {
                gSdl.Mix_HaltMusic();
                n_->proprietarioMusica = nullptr;
            }
            gSdl.Mix_FreeMusic(musica_);
            musica_ = nullptr;
        }
        if (chunk_) {
            gSdl.Mix_HaltChannel(canale_);
            gSdl.Mix_FreeChunk(chunk_);
            chunk_ = nullptr;
        }
        durata_.reset();
    }

    void play()
    {
        if (!n_->aperto) {
            if (n_->uscita == AudioSdl::Nucleo::Uscita::Fallita || stato_ == Stato::InCorso)
                return;
            // Nothing has sounded yet: the play starts from the beginning
            // as soon as the output is up.
            stato_ = Stato::InCorso;
            attesaNotifica_ = true;
            inAttesa_ = true;
            posizione_ = 0;
            n_->richiediAvvio();
            return;
        }
        if (!carica())
            return;
        if (stato_ == Stato::InCorso)
            return;
        if (stato_ == Stato::Sospeso && !inAttesa_ && riprendi())
            return;
        avvia();
    }

    void avvia()
    {
        chiudiPlay();
        if (chunk_) {
            // Halt first, so the notice of an earlier sound carries its own token.
            gSdl.Mix_HaltChannel(canale_);
            gettoneAudio_ = n_->nuovoGettone();
            n_->gettoniCanale[static_cast<std::size_t>(canale_)] = gettoneAudio_;
            if (gSdl.PlayChannel(canale_, chunk_) < 0)
                return;
        } else {
            if (n_->proprietarioMusica && n_->proprietarioMusica != this)
                n_->proprietarioMusica->musicaSottratta();
            n_->proprietarioMusica = this;
            gSdl.Mix_HaltMusic();
            gettoneAudio_ = n_->nuovoGettone();
            n_->gettoneMusica = gettoneAudio_;
            if (gSdl.Mix_PlayMusic(musica_, 0) < 0)
                return;
            gSdl.Mix_ResumeMusic(); // an earlier pause of the mixer's music must not hold this one
            posizione_ = 0;
            inizioTratto_ = Tempo::now();
            programmaFine();
        }
        stato_ = Stato::InCorso;
        attesaNotifica_ = true;
        n_->suona();
    }

    // False when the paused sound had in fact ended: then it starts over.
    bool riprendi()
    {
        if (chunk_) {
            if (!gSdl.Mix_Playing(canale_))
                return false;
            gSdl.Mix_Resume(canale_);
        } else {
            if (n_->proprietarioMusica != this || !gSdl.Mix_PlayingMusic())
                return false;
            gSdl.Mix_ResumeMusic();
            inizioTratto_ = Tempo::now();
            programmaFine();
        }
        stato_ = Stato::InCorso;
        attesaNotifica_ = true;
        n_->suona();
        return true;
    }

    void prev()
    {
        if (stato_ == Stato::Inattivo)
            return;
        if (stato_ == Stato::InCorso && attesaNotifica_)
            n_->consegna(id_, kSostituito);
        const bool partito = !inAttesa_;
        chiudiPlay();
        if (!partito)
            return;
        if (chunk_)
            gSdl.Mix_HaltChannel(canale_);
        else if (musica_ && n_->proprietarioMusica == this)
            gSdl.Mix_HaltMusic();
    }

    // Stop and Pause both keep the position: the next Play goes on from it.
    void ferma()
    {
        if (stato_ != Stato::InCorso)
            return;
        if (inAttesa_) {
            // Never started: the next Play starts from the beginning.
        } else if (chunk_) {
            gSdl.Mix_Pause(canale_);
        } else {
            gSdl.Mix_PauseMusic();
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
        inAttesa_ = false;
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
    bool inAttesa_ = false;       // played before the output was open: not started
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
            canaliAllocati = gSdl.Mix_AllocateChannels(canaliAllocati);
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
    if (!tempo.joinable())
        tempo = std::thread([self = shared_from_this()] { self->cicloTempo(); });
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

namespace {

// The mixer is process-wide: only one AudioSdl may own the output.
std::atomic<bool> gUscitaPresa{false};

// Brings up SDL's audio, the mixer and the tunes named; runs on the
// interface thread or on the opening thread, never both at once.
void apriUscita(AudioSdl::Nucleo::Preparato& p, const std::vector<std::string>& brani)
{
    if (!gSdl.carica())
        return;
    // The toolkit handles SIGINT and SIGTERM; SDL must not take them over.
    gSdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (gSdl.SDL_Init(SDL_INIT_AUDIO) != 0) {
        // No driver starts at all: the silent one keeps the timing of sounds.
        // A driver named in the environment still wins over this hint.
        gSdl.SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (gSdl.SDL_Init(SDL_INIT_AUDIO) != 0)
            return;
    }
    p.sdlIniziato = true;
    gSdl.Mix_Init(MIX_INIT_MID);
    if (gSdl.Mix_OpenAudio(kFrequenza, AUDIO_S16SYS, 2, kCampioniBuffer) != 0) {
        // No usable sound card: keep the timing of sounds on a silent output.
        if (gSdl.SDL_AudioInit("dummy") != 0 ||
            gSdl.Mix_OpenAudio(kFrequenza, AUDIO_S16SYS, 2, kCampioniBuffer) != 0)
            return;
    }
    if (const char* d = gSdl.SDL_GetCurrentAudioDriver())
        p.driver = d;
    // The mixer opens its device playing; it waits paused until a sound
    // starts. Ours is the only device of the process.
    for (SDL_AudioDeviceID id = 1; id < 64; ++id)
        if (gSdl.SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) {
            p.dispositivo = id;
            gSdl.SDL_PauseAudioDevice(id, 1);
            break;
        }
    p.canali = gSdl.Mix_AllocateChannels(kCanaliIniziali);
    gSdl.Mix_SetSoundFonts(kSoundFont);
    senzaLavorantiOpenMP();
    for (const auto& b : brani)
        if (Mix_Music* m = gSdl.Mix_LoadMUS(b.c_str()))
            p.brani[b] = m;
    p.riuscita = true;
}

} // namespace

bool AudioSdl::Nucleo::apri()
{
    if (uscita == Uscita::Chiusa && !chiuso) {
        if (gUscitaPresa.exchange(true)) {
            uscita = Uscita::Fallita; // another output owns the mixer
            return false;
        }
        possiedeUscita = true;
        uscita = Uscita::InApertura;
        apriUscita(preparato, {});
    }
    completaApertura();
    return aperto;
}

void AudioSdl::Nucleo::preparaInSottofondo(std::vector<std::string> brani)
{
    if (uscita != Uscita::Chiusa || chiuso)
        return;
    if (gUscitaPresa.exchange(true)) {
        uscita = Uscita::Fallita;
        return;
    }
    possiedeUscita = true;
    uscita = Uscita::InApertura;
    apertura = std::thread([self = shared_from_this(), brani = std::move(brani)] {
        apriUscita(self->preparato, brani);
        try {
            self->posta([self] {
                self->completaApertura();
                self->avviaInAttesa();
            });
        } catch (...) {
        }
    });
}

void AudioSdl::Nucleo::completaApertura()
{
    if (uscita != Uscita::InApertura)
        return;
    if (apertura.joinable())
        apertura.join();
    sdlIniziato = preparato.sdlIniziato;
    if (!preparato.riuscita || chiuso) {
        uscita = Uscita::Fallita;
        return;
    }
    uscita = Uscita::Aperta;
    driver = preparato.driver;
    canaliAllocati = preparato.canali;
    dispositivoAudio = preparato.dispositivo;
    braniPronti = std::move(preparato.brani);
    aperto = true;
    {
        std::lock_guard l(gMutexRichiami);
        gNucleo = shared_from_this();
    }
    gSdl.Mix_ChannelFinished(canaleFinito);
    gSdl.Mix_HookMusicFinished(musicaFinita);
}

void AudioSdl::Nucleo::richiediAvvio()
{
    if (avvioInCoda)
        return;
    avvioInCoda = true;
    programma(Tempo::now() + kRipensamento, [self = shared_from_this()] {
        self->avvioInCoda = false;
        self->avviaInAttesa();
    });
}

void AudioSdl::Nucleo::avviaInAttesa()
{
    std::vector<std::uint64_t> attesa;
    for (const auto& [id, d] : dispositivi)
        if (d->inAttesa())
            attesa.push_back(id);
    if (attesa.empty() || chiuso)
        return; // taken back before it sounded: nothing to open
    const bool ok = apri();
    for (const auto id : attesa) {
        const auto it = dispositivi.find(id);
        if (it == dispositivi.end() || !it->second->inAttesa())
            continue;
        if (ok)
            it->second->avviaOra();
        else
            it->second->rilascia();
    }
}

void AudioSdl::Nucleo::suona()
{
    if (dispositivoAudio != 0)
        gSdl.SDL_PauseAudioDevice(dispositivoAudio, 0);
}

void AudioSdl::Nucleo::controllaSilenzio()
{
    if (silenzioInCoda || dispositivoAudio == 0)
        return;
    silenzioInCoda = true;
    posta([self = shared_from_this()] {
        self->silenzioInCoda = false;
        if (!self->aperto)
            return;
        for (const auto& [id, d] : self->dispositivi)
            if (d->suonando())
                return;
        gSdl.SDL_PauseAudioDevice(self->dispositivoAudio, 1);
    });
}

AudioSdl::AudioSdl(std::function<void(std::function<void()>)> postaAlThreadInterfaccia,
                   std::vector<std::filesystem::path> cartelleDati)
    : nucleo_(std::make_shared<Nucleo>())
{
    auto& n = *nucleo_;
    n.posta = std::move(postaAlThreadInterfaccia);
    n.cartelle = std::move(cartelleDati);
}

AudioSdl::~AudioSdl()
{
    auto& n = *nucleo_;
    // An opening in progress ends first; then everything closes as usual.
    n.completaApertura();
    n.chiuso = true;
    if (n.aperto) {
        gSdl.Mix_ChannelFinished(nullptr);
        gSdl.Mix_HookMusicFinished(nullptr);
        {
            std::lock_guard l(gMutexRichiami);
            gNucleo.reset();
        }
        for (auto& [id, d] : n.dispositivi)
            d->rilascia();
        for (auto& [percorso, m] : n.braniPronti)
            gSdl.Mix_FreeMusic(m);
        n.braniPronti.clear();
        n.aperto = false;
        gSdl.Mix_CloseAudio();
    }
    if (n.tempo.joinable()) {
        {
            std::lock_guard l(n.mTempo);
            n.fine = true;
            n.scadenze.clear();
        }
        n.cvTempo.notify_one();
        n.tempo.join();
    }
    if (n.sdlIniziato) {
        gSdl.Mix_Quit();
        gSdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (gSdl.SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            gSdl.SDL_Quit(); // nothing else uses SDL: drop its hints too
    }
    if (n.possiedeUscita)
        gUscitaPresa = false;
}

std::unique_ptr<DispositivoMci> AudioSdl::creaDispositivo(const std::string& nomeFile)
{
    return std::make_unique<DispositivoSdl>(nucleo_, nomeFile);
}

bool AudioSdl::attivo() const
{
    return nucleo_->apri();
}

std::string AudioSdl::driver() const
{
    return nucleo_->apri() ? nucleo_->driver : std::string{};
}

void AudioSdl::preparaInSottofondo()
{
    std::vector<std::string> brani;
    for (const auto& [id, d] : nucleo_->dispositivi)
        if (auto b = d->brano())
            brani.push_back(b->string());
    nucleo_->preparaInSottofondo(std::move(brani));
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
