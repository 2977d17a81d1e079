// SPDX-License-Identifier: GPL-3.0-or-later
// The sound output as the game uses it, on SDL's disk output (a device that
// wakes like hardware; SDL_AUDIODRIVER chooses another): how late a cue's
// first sound leaves the mixer after its Play, how often the process's
// threads wake while nothing sounds, and what the tune costs in memory.
//
//   bench_suono [PLAYS]
//
// The latency is taken from the Play command to the first mixer buffer that
// carries sound (SDL_mixer's post-mix hook, on the audio thread).
#include "platform/AudioSdl.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <dlfcn.h>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tastiella;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Tempo = std::chrono::steady_clock;

namespace {

// The interface thread: calls posted from any thread run here.
class Coda {
public:
    std::function<void(std::function<void()>)> posta()
    {
        return [this](std::function<void()> f) {
            {
                std::lock_guard l(m_);
                coda_.push_back(std::move(f));
            }
            cv_.notify_one();
        };
    }
    // Runs posted calls until the condition holds or the time is up,
    // looking at it again every step when nothing was posted.
    bool attendi(const std::function<bool()>& fatto, Tempo::duration limite,
                 Tempo::duration passo = 1ms)
    {
        const auto fine = Tempo::now() + limite;
        for (;;) {
            esegui();
            if (fatto())
                return true;
            std::unique_lock l(m_);
            if (!cv_.wait_until(l, std::min(fine, Tempo::now() + passo),
                                [this] { return !coda_.empty(); }) &&
                Tempo::now() >= fine)
                return fatto();
        }
    }
    void lascia(Tempo::duration durata)
    {
        attendi([] { return false; }, durata, durata);
    }

private:
    void esegui()
    {
        for (;;) {
            std::function<void()> f;
            {
                std::lock_guard l(m_);
                if (coda_.empty())
                    return;
                f = std::move(coda_.front());
                coda_.pop_front();
            }
            f();
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> coda_;
};

// A short click: stereo 16-bit at the output's rate, never zero.
void scriviClick(const fs::path& percorso)
{
    const std::uint32_t frame = 44100 / 20;
    std::ofstream out(percorso, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frame * 4);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(frame * 4);
    for (std::uint32_t i = 0; i < frame; ++i) {
        const std::int16_t v = (i / 50) % 2 ? 4000 : -4000;
        out.write(reinterpret_cast<const char*>(&v), 2);
        out.write(reinterpret_cast<const char*>(&v), 2);
    }
}

std::atomic<long long> gPrimoSuono{0}; // ns on the steady clock, 0 until heard

void SDLCALL dopoMix(void*, Uint8* flusso, int lunghezza)
{
    if (gPrimoSuono.load() != 0)
        return;
    for (int i = 0; i < lunghezza; ++i)
        if (flusso[i] != 0) {
            gPrimoSuono = Tempo::now().time_since_epoch().count();
            return;
        }
}

// Wakes (voluntary and forced switches) and CPU of each thread so far.
struct Filo {
    std::string nome;
    long sveglie = 0;
    long long ns = 0;
};
std::map<std::string, Filo> fili()
{
    std::map<std::string, Filo> r;
    for (const auto& t : fs::directory_iterator("/proc/self/task")) {
        Filo f;
        std::ifstream comm(t.path() / "comm");
        std::getline(comm, f.nome);
        std::ifstream status(t.path() / "status");
        for (std::string riga; std::getline(status, riga);)
            if (riga.find("voluntary_ctxt_switches:") != std::string::npos)
                f.sveglie += std::stol(riga.substr(riga.find(':') + 1));
        std::ifstream sched(t.path() / "schedstat");
        sched >> f.ns;
        r[t.path().filename()] = f;
    }
    return r;
}

long rssKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string riga; std::getline(status, riga);)
        if (riga.rfind("VmRSS:", 0) == 0)
            return std::stol(riga.substr(6));
    return 0;
}

void riposo(Coda& ui, const char* quando)
{
    ui.lascia(300ms); // the output falls silent
    const auto prima = fili();
    const auto t0 = Tempo::now();
    ui.lascia(3s);
    const double s = std::chrono::duration<double>(Tempo::now() - t0).count();
    const auto dopo = fili();
    double totale = 0, cpu = 0;
    std::string perFilo;
    for (const auto& [tid, f] : dopo) {
        const auto it = prima.find(tid);
        const long sv = f.sveglie - (it == prima.end() ? 0 : it->second.sveglie);
        cpu += static_cast<double>(f.ns - (it == prima.end() ? 0 : it->second.ns));
        totale += static_cast<double>(sv);
        if (sv > 0) {
            char pezzo[96];
            std::snprintf(pezzo, sizeof pezzo, " %s %.1f/s", f.nome.c_str(),
                          static_cast<double>(sv) / s);
            perFilo += pezzo;
        }
    }
    std::printf("at rest (%s): %.1f wakes/s, %.3f %% of one core, threads that woke:%s\n", quando,
                totale / s, cpu / 1e7 / s, perFilo.empty() ? " none" : perFilo.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const int prove = argc > 1 ? std::atoi(argv[1]) : 20;
    setenv("SDL_AUDIODRIVER", "disk", 0);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
    const fs::path cartella =
        fs::temp_directory_path() / ("bench-suono-" + std::to_string(getpid()));
    fs::create_directories(cartella);
    scriviClick(cartella / "CLICK.WAV");

    Coda ui;
    const long rssIniziale = rssKiB();
    {
        AudioSdl audio(ui.posta(), {cartella, fs::path(TASTIELLA_BUILD_DATADIR)});
        auto click = audio.creaDispositivo("CLICK.WAV");
        auto tune = audio.creaDispositivo("trentatre.mid");
        bool finito = false;
        click->OnDone([&finito](int) { finito = true; });

        // The tune, played a moment as the main window does.
        tune->Command("Open");
        tune->Command("Play");
        ui.lascia(1500ms);
        tune->Command("Stop");
        std::printf("tune: VmRSS %ld KiB before, %ld KiB once the output opened and the tune "
                    "played 1.5 s (driver %s)\n",
                    rssIniziale, rssKiB(), audio.driver().c_str());

        void* mixer = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
        auto postMix =
            mixer ? reinterpret_cast<decltype(&Mix_SetPostMix)>(dlsym(mixer, "Mix_SetPostMix"))
                  : nullptr;
        if (!postMix) {
            std::fprintf(stderr, "bench_suono: no SDL_mixer\n");
            return 1;
        }
        postMix(dopoMix, nullptr);
        click->Command("Open");
        riposo(ui, "after the tune stopped");

        std::vector<double> ms;
        for (int i = 0; i < prove; ++i) {
            ui.lascia(std::chrono::milliseconds(200 + 37 * (i % 7))); // silence, then a key
            gPrimoSuono = 0;
            finito = false;
            const auto inizio = Tempo::now();
            click->Command("Prev");
            click->Command("Play");
            if (!ui.attendi([] { return gPrimoSuono.load() != 0; }, 1s)) {
                std::fprintf(stderr, "bench_suono: the click never sounded\n");
                return 1;
            }
            ms.push_back(
                static_cast<double>(gPrimoSuono.load() - inizio.time_since_epoch().count()) / 1e6);
            ui.attendi([&finito] { return finito; }, 1s);
        }
        std::sort(ms.begin(), ms.end());
        std::printf("Play → first sound out of the mixer: median %.2f ms, max %.2f ms over %d "
                    "cues after silence\n",
                    ms[ms.size() / 2], ms.back(), prove);
        riposo(ui, "between cues");
        postMix(nullptr, nullptr);
    }
    fs::remove_all(cartella);
    return 0;
}
