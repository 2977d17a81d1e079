// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/UscitaSdl.h"

#include "platform/AudioSdl.h"
#include "platform/DispositivoSdl.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>

namespace tastiella {

namespace {

constexpr int kFrequenza = 44100;
constexpr int kCampioniBuffer = 512; // about 12 ms: a click starts at once
constexpr int kCanaliIniziali = 16;
// The tune's instruments alone, taken from Debian's soundfont at build time
// (a few hundred kilobytes to load rather than megabytes); the whole
// soundfont when they are missing.
constexpr const char* kStrumenti = "strumenti.sf2";
constexpr const char* kSoundFontCompleto = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// How long a Play made before the output opened may still be taken back.
constexpr auto kRipensamento = std::chrono::milliseconds(40);

std::mutex gMutexRichiami;
std::shared_ptr<UscitaSdl> gUscita; // the open output, for the mixer's callbacks

std::shared_ptr<UscitaSdl> uscitaAttiva()
{
    std::lock_guard l(gMutexRichiami);
    return gUscita;
}

// What a callback of the mixer or a thread of the output caught, called
// from its catch: it goes no further (the mixer's thread and the timer's go
// on), and is written to standard error, the log this floor has.
void annotaEccezione(const char* dove) noexcept
{
    try {
        throw;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tastiella: audio, %s: %s\n", dove, e.what());
    } catch (...) {
        std::fprintf(stderr, "tastiella: audio, %s: errore sconosciuto\n", dove);
    }
}

// Audio thread (or inside a halt): only hand the news over.
void SDLCALL canaleFinito(int canale)
{
    try {
        auto n = uscitaAttiva();
        if (!n || canale < 0 || canale >= kCanaliMassimi)
            return;
        const std::uint64_t g = n->gettoniCanale[static_cast<std::size_t>(canale)].load();
        n->posta([n, canale, g] { n->fineCanale(canale, g); });
    } catch (...) {
        annotaEccezione("fine di un suono");
    }
}

void SDLCALL musicaFinita()
{
    try {
        auto n = uscitaAttiva();
        if (!n)
            return;
        const std::uint64_t g = n->gettoneMusica.load();
        n->posta([n, g] { n->fineMusica(g); });
    } catch (...) {
        annotaEccezione("fine della musica");
    }
}

// Drivers whose device is fed by SDL's own audio thread.
bool suFiloSdl(const std::string& driver)
{
    for (const char* d : {"pulseaudio", "alsa", "disk", "dummy", "dsp", "sndio"})
        if (driver == d)
            return true;
    return false;
}

// ALSA's messages as its own handler writes them, but for the underrun a
// device held through a silence reports when it starts again: expected, and
// not worth a line of the log for every key.
void erroreAlsa(const char* file, int riga, const char* funzione, int err, const char* fmt, ...)
{
    if (funzione && std::strcmp(funzione, "snd_pcm_recover") == 0)
        return;
    std::va_list argomenti;
    va_start(argomenti, fmt);
    std::fprintf(stderr, "ALSA lib %s:%i:(%s) ", file, riga, funzione);
    std::vfprintf(stderr, fmt, argomenti);
    va_end(argomenti);
    if (err != 0)
        std::fprintf(stderr, ": %s", snd_strerror(err));
    std::fputc('\n', stderr);
}

// The mixer is process-wide: only one AudioSdl may own the output.
std::atomic<bool> gUscitaPresa{false};

// Brings up SDL's audio, the mixer and the tunes named; runs on the
// interface thread or on the opening thread, never both at once.
void apriUscita(UscitaSdl::Preparato& p, const std::string& soundFont,
                const std::vector<std::string>& brani)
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
    gSdl.Mix_SetSoundFonts(soundFont.c_str());
    SenzaLavorantiOpenMP();
    for (const auto& b : brani)
        if (Mix_Music* m = gSdl.Mix_LoadMUS(b.c_str()))
            p.brani[b] = m;
    p.riuscita = true;
}

} // namespace

int UscitaSdl::assegnaCanale(DispositivoSdl* d)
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

void UscitaSdl::liberaCanale(int canale)
{
    perCanale[static_cast<std::size_t>(canale)] = nullptr;
    canaliLiberi.push_back(canale);
}

void UscitaSdl::consegna(std::uint64_t id, int codice)
{
    // Notices arrive as events, never inside the command that caused them.
    posta([self = shared_from_this(), id, codice] {
        const auto it = self->dispositivi.find(id);
        if (it != self->dispositivi.end())
            it->second->notifica(codice);
    });
}

void UscitaSdl::fineCanale(int canale, std::uint64_t gettone)
{
    if (auto* d = perCanale[static_cast<std::size_t>(canale)])
        d->fineNaturale(gettone);
}

void UscitaSdl::fineMusica(std::uint64_t gettone)
{
    if (proprietarioMusica)
        proprietarioMusica->fineNaturale(gettone);
}

std::uint64_t UscitaSdl::programma(Tempo::time_point quando, std::function<void()> azione)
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

void UscitaSdl::annulla(std::uint64_t scadenza)
{
    std::lock_guard l(mTempo);
    scadenze.erase(scadenza);
}

void UscitaSdl::cicloTempo()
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
            annotaEccezione("scadenza");
        }
        l.lock();
    }
}

std::string UscitaSdl::soundFont() const
{
    const auto strumenti = TrovaFileAudio(kStrumenti, cartelle);
    return strumenti ? strumenti->string() : kSoundFontCompleto;
}

bool UscitaSdl::apri()
{
    if (stato == Stato::Chiusa && !chiuso) {
        if (gUscitaPresa.exchange(true)) {
            stato = Stato::Fallita; // another output owns the mixer
            return false;
        }
        possiedeUscita = true;
        stato = Stato::InApertura;
        apriUscita(preparato, soundFont(), {});
    }
    completaApertura();
    return aperto;
}

void UscitaSdl::preparaInSottofondo(std::vector<std::string> brani)
{
    if (stato != Stato::Chiusa || chiuso)
        return;
    if (gUscitaPresa.exchange(true)) {
        stato = Stato::Fallita;
        return;
    }
    possiedeUscita = true;
    stato = Stato::InApertura;
    apertura = std::thread([self = shared_from_this(), sf = soundFont(), brani = std::move(brani)] {
        try {
            apriUscita(self->preparato, sf, brani);
            self->posta([self] {
                self->completaApertura();
                self->avviaInAttesa();
            });
        } catch (...) {
            // The output is then taken for failed when it is next needed.
            annotaEccezione("apertura");
        }
    });
}

void UscitaSdl::completaApertura()
{
    if (stato != Stato::InApertura)
        return;
    if (apertura.joinable())
        apertura.join();
    sdlIniziato = preparato.sdlIniziato;
    if (!preparato.riuscita || chiuso) {
        stato = Stato::Fallita;
        return;
    }
    stato = Stato::Aperta;
    driver = preparato.driver;
    canaliAllocati = preparato.canali;
    dispositivoAudio = preparato.dispositivo;
    braniPronti = std::move(preparato.brani);
    aperto = true;
    {
        std::lock_guard l(gMutexRichiami);
        gUscita = shared_from_this();
    }
    gSdl.Mix_ChannelFinished(canaleFinito);
    gSdl.Mix_HookMusicFinished(musicaFinita);
    trattenibile = dispositivoAudio != 0 && suFiloSdl(driver);
    if (trattenibile && driver == "alsa")
        snd_lib_error_set_handler(erroreAlsa);
    taci();
}

void UscitaSdl::richiediAvvio()
{
    if (avvioInCoda)
        return;
    avvioInCoda = true;
    programma(Tempo::now() + kRipensamento, [self = shared_from_this()] {
        self->avvioInCoda = false;
        self->avviaInAttesa();
    });
}

void UscitaSdl::avviaInAttesa()
{
    std::vector<std::uint64_t> attesa;
    for (const auto& [id, d] : dispositivi)
        if (d->inAttesa())
            attesa.push_back(id);
    if (attesa.empty() || chiuso)
        return; // taken back before it sounded: nothing to open
    if (stato == Stato::Chiusa || stato == Stato::InApertura) {
        // The stack and the tunes come up off the interface thread; the
        // end of the opening calls this again.
        std::vector<std::string> brani;
        for (const auto id : attesa)
            if (auto b = dispositivi.at(id)->brano())
                brani.push_back(b->string());
        preparaInSottofondo(std::move(brani));
        if (stato == Stato::InApertura)
            return;
    }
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

void UscitaSdl::suona()
{
    if (dispositivoAudio == 0)
        return;
    gSdl.SDL_PauseAudioDevice(dispositivoAudio, 0);
    if (trattenuto) {
        trattenuto = false;
        gSdl.SDL_UnlockAudioDevice(dispositivoAudio);
    }
}

void UscitaSdl::taci()
{
    if (dispositivoAudio == 0)
        return;
    gSdl.SDL_PauseAudioDevice(dispositivoAudio, 1);
    if (trattenibile && !trattenuto) {
        // Waits for the mixing in progress, if any, to end.
        gSdl.SDL_LockAudioDevice(dispositivoAudio);
        trattenuto = true;
    }
}

void UscitaSdl::controllaSilenzio()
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
        self->taci();
    });
}

void UscitaSdl::chiudi()
{
    // An opening in progress ends first; then everything closes as usual.
    completaApertura();
    chiuso = true;
    if (aperto) {
        gSdl.Mix_ChannelFinished(nullptr);
        gSdl.Mix_HookMusicFinished(nullptr);
        {
            std::lock_guard l(gMutexRichiami);
            gUscita.reset();
        }
        for (auto& [id, d] : dispositivi)
            d->rilascia();
        for (auto& [percorso, m] : braniPronti)
            gSdl.Mix_FreeMusic(m);
        braniPronti.clear();
        aperto = false;
        if (trattenuto) {
            // Closing waits for the device's thread, which must run to end.
            trattenuto = false;
            gSdl.SDL_UnlockAudioDevice(dispositivoAudio);
        }
        gSdl.Mix_CloseAudio();
    }
    if (tempo.joinable()) {
        {
            std::lock_guard l(mTempo);
            fine = true;
            scadenze.clear();
        }
        cvTempo.notify_one();
        tempo.join();
    }
    if (sdlIniziato) {
        gSdl.Mix_Quit();
        gSdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (gSdl.SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            gSdl.SDL_Quit(); // nothing else uses SDL: drop its hints too
    }
    if (possiedeUscita)
        gUscitaPresa = false;
}

} // namespace tastiella
