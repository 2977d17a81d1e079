// SPDX-License-Identifier: GPL-3.0-or-later
// Media devices on SDL's silent output ("dummy") and on its file output
// ("disk"), which lets a test count the samples that were really played.
#include "platform/AudioSdl.h"
#include "tests/support/FileMidi.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <unistd.h>

namespace tastiella {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Tempo = std::chrono::steady_clock;
using test::midi;
using test::nota;
using test::tempo;
using test::unisci;

// The interface thread of the test: calls posted from any thread wait here
// until the test runs them, sleeping on a condition variable meanwhile.
class CodaInterfaccia {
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

    // Runs posted calls until the condition holds or the time is up.
    bool attendi(const std::function<bool()>& condizione, std::chrono::milliseconds limite)
    {
        const auto scadenza = Tempo::now() + limite;
        for (;;) {
            esegui();
            if (condizione())
                return true;
            std::unique_lock l(m_);
            if (!cv_.wait_until(l, scadenza, [this] { return !coda_.empty(); }))
                break;
        }
        esegui();
        return condizione();
    }

    // Runs whatever is posted during the given time.
    void lascia(std::chrono::milliseconds durata)
    {
        attendi([] { return false; }, durata);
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

constexpr int kFrequenza = 44100;
constexpr std::int16_t kAmpiezza = 6000;

// A stereo 16-bit WAV at the output's own rate holding a square wave that is
// never zero, so every frame the mixer plays shows in the output file.
void scriviWav(const fs::path& percorso, double secondi)
{
    const auto frame = static_cast<std::uint32_t>(secondi * kFrequenza);
    const std::uint32_t byteDati = frame * 4;
    std::ofstream out(percorso, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + byteDati);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(kFrequenza);
    u32(kFrequenza * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(byteDati);
    for (std::uint32_t i = 0; i < frame; ++i) {
        const std::int16_t v = (i / 50) % 2 ? kAmpiezza : -kAmpiezza;
        out.write(reinterpret_cast<const char*>(&v), 2);
        out.write(reinterpret_cast<const char*>(&v), 2);
    }
}

// A working folder and a data folder of one test, with the output chosen by
// the test; the working directory is restored afterwards.
class Suoni : public ::testing::Test {
protected:
    void SetUp() override
    {
        radice_ = fs::temp_directory_path() /
                  ("tastiella-audio-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(radice_);
        lavoro_ = radice_ / "lavoro";
        dati_ = radice_ / "dati";
        fs::create_directories(lavoro_);
        fs::create_directories(dati_);
        precedente_ = fs::current_path();
        fs::current_path(lavoro_);
    }
    void TearDown() override
    {
        audio_.reset();
        fs::current_path(precedente_);
        std::error_code ec;
        fs::remove_all(radice_, ec);
    }

    void apri(const char* driver = "dummy")
    {
        setenv("SDL_AUDIODRIVER", driver, 1);
        setenv("SDL_DISKAUDIOFILE", (radice_ / "uscita.raw").c_str(), 1);
        audio_ = std::make_unique<AudioSdl>(ui_.posta(), std::vector<fs::path>{dati_});
        ASSERT_TRUE(audio_->attivo());
    }

    // A device that records its completion codes.
    std::unique_ptr<DispositivoMci> dispositivo(const std::string& nome, std::vector<int>& codici)
    {
        auto d = audio_->creaDispositivo(nome);
        d->OnDone([&codici](int c) { codici.push_back(c); });
        return d;
    }

    bool attendiCodice(const std::vector<int>& codici, int codice,
                       std::chrono::milliseconds limite = 5s)
    {
        return ui_.attendi(
            [&] { return std::find(codici.begin(), codici.end(), codice) != codici.end(); },
            limite);
    }

    // Frames of the disk output that carry sound, and those louder than one
    // square wave can be (two sounds on top of each other).
    struct Uscita {
        long sonori = 0, sovrapposti = 0;
    };
    Uscita leggiUscita()
    {
        audio_.reset(); // closing the output flushes its file
        std::ifstream in(radice_ / "uscita.raw", std::ios::binary);
        Uscita u;
        std::int16_t frame[2];
        while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) {
            if (frame[0] != 0 || frame[1] != 0)
                ++u.sonori;
            if (std::abs(frame[0]) > kAmpiezza || std::abs(frame[1]) > kAmpiezza)
                ++u.sovrapposti;
        }
        return u;
    }
    long frameSonori() { return leggiUscita().sonori; }

    CodaInterfaccia ui_;
    fs::path radice_, lavoro_, dati_, precedente_;
    std::unique_ptr<AudioSdl> audio_;
};

TEST_F(Suoni, ACueThatPlaysToItsEndReportsSuccessOnce)
{
    scriviWav(lavoro_ / "Ping.wav", 0.2);
    apri();
    std::vector<int> codici;
    auto ping = dispositivo("Ping.wav", codici);
    ping->Command("Open");
    ping->Command("Prev");
    ping->Command("Play");
    ASSERT_TRUE(attendiCodice(codici, 1));
    ui_.lascia(300ms);
    EXPECT_EQ(codici, std::vector<int>{1});
}

TEST_F(Suoni, OpeningAnOpenDeviceAgainLeavesItReady)
{
    scriviWav(lavoro_ / "CLICK.WAV", 0.1);
    apri();
    std::vector<int> codici;
    auto click = dispositivo("CLICK.WAV", codici);
    for (int giro = 0; giro < 2; ++giro) {
        click->Command("Open");
        click->Command("Open");
        click->Command("Prev");
        click->Command("Play");
        ASSERT_TRUE(ui_.attendi([&] { return codici.size() == std::size_t(giro) + 1; }, 5s));
    }
    EXPECT_EQ(codici, (std::vector<int>{1, 1}));
}

// Start-up plays the tune and pauses it at once, with events handled in
// between: that must not bring up the sound output at all. A Play that
// stands opens it, and the sound then plays from its beginning to its end.
TEST_F(Suoni, APlayTakenBackAtOnceOpensNoOutputAndOneThatStandsPlaysWhole)
{
    scriviWav(lavoro_ / "Ping.wav", 0.2);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (radice_ / "uscita.raw").c_str(), 1);
    audio_ = std::make_unique<AudioSdl>(ui_.posta(), std::vector<fs::path>{dati_});
    std::vector<int> codici;
    auto ping = dispositivo("Ping.wav", codici);
    for (const char* c : {"Open", "Prev", "Play"})
        ping->Command(c);
    ui_.lascia(0ms);
    ping->Command("Pause");
    ui_.lascia(300ms);
    EXPECT_FALSE(fs::exists(radice_ / "uscita.raw")) << "the output was opened";
    EXPECT_EQ(codici, std::vector<int>{4});

    ping->Command("Play");
    ASSERT_TRUE(attendiCodice(codici, 1));
    EXPECT_EQ(codici, (std::vector<int>{4, 1}));
    // All of the cue, not a resumed tail of it.
    EXPECT_NEAR(static_cast<double>(frameSonori()), 0.2 * 44100, 0.02 * 44100);
}

class Interruzione : public Suoni, public ::testing::WithParamInterface<const char*> {};

TEST_P(Interruzione, CuttingAPlayShortNeverReportsSuccess)
{
    scriviWav(lavoro_ / "applauso.wav", 1.0);
    apri();
    std::vector<int> codici;
    auto applausi = dispositivo("applauso.wav", codici);
    applausi->Command("Open");
    applausi->Command("Play");
    ui_.lascia(150ms);
    applausi->Command(GetParam());
    ui_.lascia(1200ms); // longer than what was left of the file
    EXPECT_EQ(std::count(codici.begin(), codici.end(), 1), 0);
    EXPECT_EQ(codici.size(), 1u); // the play that was cut reports so, once
}

INSTANTIATE_TEST_SUITE_P(Comandi, Interruzione, ::testing::Values("Stop", "Pause", "Prev"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(Suoni, PlayAfterPauseGoesOnFromThePlaceAndThenEnds)
{
    scriviWav(lavoro_ / "applauso.wav", 1.0);
    apri("disk");
    std::vector<int> codici;
    auto applausi = dispositivo("applauso.wav", codici);
    applausi->Command("Open");
    applausi->Command("Play");
    ui_.lascia(200ms);
    applausi->Command("Pause");
    ui_.lascia(1000ms); // longer than what was left of the file
    applausi->Command("Play");
    ASSERT_TRUE(attendiCodice(codici, 1));
    EXPECT_EQ(codici, (std::vector<int>{4, 1}));
    // The file sounded once in all: resumed, not started over.
    EXPECT_NEAR(frameSonori(), 1.0 * kFrequenza, 512);
}

TEST_F(Suoni, PrevThenPlayStartsTheSoundOverCuttingItsOwnSound)
{
    scriviWav(lavoro_ / "CLICK.WAV", 1.0);
    apri("disk");
    std::vector<int> codici;
    auto click = dispositivo("CLICK.WAV", codici);
    click->Command("Open");
    click->Command("Prev");
    click->Command("Play");
    ui_.lascia(300ms);
    click->Command("Prev");
    click->Command("Play");
    ASSERT_TRUE(attendiCodice(codici, 1));
    EXPECT_EQ(codici, (std::vector<int>{2, 1}));
    // Some of the first play, then the whole second one, never on top of it.
    const auto uscita = leggiUscita();
    EXPECT_GT(uscita.sonori, long(1.1 * kFrequenza));
    EXPECT_LT(uscita.sonori, long(2.0 * kFrequenza));
    EXPECT_EQ(uscita.sovrapposti, 0);
}

TEST_F(Suoni, CuesOfDifferentDevicesSoundTogether)
{
    scriviWav(lavoro_ / "applauso.wav", 0.5);
    scriviWav(lavoro_ / "CLICK.WAV", 0.1);
    apri();
    std::vector<int> codiciApplausi, codiciClick;
    auto applausi = dispositivo("applauso.wav", codiciApplausi);
    auto click = dispositivo("CLICK.WAV", codiciClick);
    applausi->Command("Open");
    click->Command("Open");
    applausi->Command("Play");
    click->Command("Play");
    ASSERT_TRUE(attendiCodice(codiciClick, 1));
    EXPECT_EQ(codiciApplausi, std::vector<int>{}); // the click did not cut the applause
    ASSERT_TRUE(attendiCodice(codiciApplausi, 1));
}

// Wakes so far of the output's own threads (SDL names them SDLAudio...).
long sveglieAudio()
{
    long n = 0;
    for (const auto& t : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(t.path() / "comm");
        std::string nome;
        std::getline(comm, nome);
        if (nome.rfind("SDLAudio", 0) != 0)
            continue;
        std::ifstream status(t.path() / "status");
        for (std::string riga; std::getline(status, riga);)
            if (riga.find("voluntary_ctxt_switches:") != std::string::npos)
                n += std::stol(riga.substr(riga.find(':') + 1));
    }
    return n;
}

// The disk output wakes every 12 ms like a sound card, and a paused SDL
// device goes on waking to write silence: between two cues the output's
// thread must sleep, and the next cue must still sound whole.
TEST_F(Suoni, TheOutputSleepsBetweenCuesAndWakesForTheNext)
{
    scriviWav(lavoro_ / "CLICK.WAV", 0.1);
    apri("disk");
    std::vector<int> codici;
    auto click = dispositivo("CLICK.WAV", codici);
    click->Command("Open");
    click->Command("Play");
    ASSERT_TRUE(attendiCodice(codici, 1));
    ui_.lascia(100ms);
    const long prima = sveglieAudio();
    ui_.lascia(1s);
    EXPECT_LE(sveglieAudio() - prima, 2);
    click->Command("Prev");
    click->Command("Play");
    ASSERT_TRUE(ui_.attendi([&] { return codici.size() == 2; }, 5s));
    EXPECT_EQ(codici, (std::vector<int>{1, 1}));
    EXPECT_GE(frameSonori(), long(0.2 * kFrequenza) - 1);
}

struct CasoRicerca {
    const char* nomeSuDisco;
    bool inDati;
    const char* nomeChiesto;
};

void PrintTo(const CasoRicerca& c, std::ostream* os)
{
    *os << c.nomeChiesto << " as " << c.nomeSuDisco << (c.inDati ? " in data" : " here");
}

class Ricerca : public Suoni, public ::testing::WithParamInterface<CasoRicerca> {};

TEST_P(Ricerca, TheFileIsFoundWhateverItsLetterCase)
{
    const auto c = GetParam();
    scriviWav((c.inDati ? dati_ : lavoro_) / c.nomeSuDisco, 0.1);
    apri();
    std::vector<int> codici;
    auto d = dispositivo(c.nomeChiesto, codici);
    d->Command("Open");
    d->Command("Prev");
    d->Command("Play");
    EXPECT_TRUE(attendiCodice(codici, 1));
}

INSTANTIATE_TEST_SUITE_P(Casi, Ricerca,
                         ::testing::Values(CasoRicerca{"click.wav", false, "CLICK.WAV"},
                                           CasoRicerca{"CLICK.WAV", false, "CLICK.WAV"},
                                           CasoRicerca{"ping.WAV", false, "Ping.wav"},
                                           CasoRicerca{"Ping.wav", true, "Ping.wav"},
                                           CasoRicerca{"click.wav", true, "CLICK.WAV"}),
                         [](const auto& info) {
                             std::string n = std::string(info.param.inDati ? "Dati_" : "Lavoro_") +
                                             info.param.nomeSuDisco + "_" + info.param.nomeChiesto;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

TEST_F(Suoni, TheWorkingFolderComesBeforeTheDataFolders)
{
    const auto altra = radice_ / "altra";
    fs::create_directories(altra);
    for (const auto& c : {dati_, altra})
        std::ofstream(c / "Ping.wav") << "x";
    std::ofstream(altra / "solo.wav") << "x";
    std::ofstream(lavoro_ / "ping.wav") << "x";

    EXPECT_EQ(TrovaFileAudio("Ping.wav", {dati_, altra}), fs::current_path() / "ping.wav");
    fs::remove(lavoro_ / "ping.wav");
    EXPECT_EQ(TrovaFileAudio("Ping.wav", {dati_, altra}), dati_ / "Ping.wav");
    EXPECT_EQ(TrovaFileAudio("SOLO.WAV", {dati_, altra}), altra / "solo.wav");
    EXPECT_EQ(TrovaFileAudio("manca.wav", {dati_, altra}), std::nullopt);
    EXPECT_EQ(TrovaFileAudio("", {dati_}), std::nullopt);
}

TEST_F(Suoni, AMissingOrBrokenFileLeavesTheDeviceSilentAndHarmless)
{
    std::ofstream(lavoro_ / "rotto.wav") << "not a sound";
    std::ofstream(lavoro_ / "rotto.mid") << "not a tune";
    const auto vuoto = midi(480, {{0x00, 0xff, 0x2f, 0x00}});
    std::ofstream(lavoro_ / "vuoto.mid", std::ios::binary)
        .write(reinterpret_cast<const char*>(vuoto.data()), static_cast<long>(vuoto.size()));
    apri();
    std::vector<int> codici;
    std::vector<std::unique_ptr<DispositivoMci>> dispositivi;
    for (const char* nome : {"manca.wav", "rotto.wav", "rotto.mid", "vuoto.mid", "manca.mid"})
        dispositivi.push_back(dispositivo(nome, codici));
    for (auto& d : dispositivi)
        for (const char* c : {"Open", "Prev", "Play", "Pause", "Play", "Stop", "Open", "Play"})
            d->Command(c);
    ui_.lascia(300ms);
    EXPECT_EQ(codici, std::vector<int>{});
}

TEST_F(Suoni, WithoutAnyAudioOutputDevicesAreSilentStubs)
{
    scriviWav(lavoro_ / "Ping.wav", 0.1);
    setenv("SDL_AUDIODRIVER", "nessuno", 1);
    audio_ = std::make_unique<AudioSdl>(ui_.posta(), std::vector<fs::path>{});
    EXPECT_FALSE(audio_->attivo());
    EXPECT_EQ(audio_->driver(), "");
    std::vector<int> codici;
    auto ping = dispositivo("Ping.wav", codici);
    for (const char* c : {"Open", "Prev", "Play"})
        ping->Command(c);
    ui_.lascia(300ms);
    EXPECT_EQ(codici, std::vector<int>{});
}

TEST_F(Suoni, ADeviceOutlivingTheOutputFallsSilent)
{
    scriviWav(lavoro_ / "Ping.wav", 0.3);
    apri();
    std::vector<int> codici;
    auto ping = dispositivo("Ping.wav", codici);
    ping->Command("Open");
    ping->Command("Play");
    audio_.reset();
    for (const char* c : {"Pause", "Prev", "Play", "Stop", "Open"})
        ping->Command(c);
    ping->FileName("altro.wav");
    ping->Command("Play");
    ui_.lascia(500ms);
    EXPECT_EQ(std::count(codici.begin(), codici.end(), 1), 0);
}

// A tune of whole beats at 120 beats per minute, half a second each; the
// synthesiser adds a silent tail of about two seconds after its end.
void scriviBrano(const fs::path& percorso, int battute)
{
    const auto dati =
        midi(480, {unisci(tempo(500000), nota(static_cast<std::uint16_t>(480 * battute)))});
    std::ofstream(percorso, std::ios::binary)
        .write(reinterpret_cast<const char*>(dati.data()), static_cast<long>(dati.size()));
}

TEST_F(Suoni, MusicLoopsAtTheTrueEndOfTheTune)
{
    scriviBrano(lavoro_ / "trentatre.mid", 1);
    apri();
    std::vector<int> codici;
    auto mci33 = audio_->creaDispositivo("x.mid");
    mci33->OnDone([&](int c) {
        codici.push_back(c);
        if (c == 1) {
            mci33->Command("Prev");
            mci33->Command("Play");
        }
    });
    mci33->FileName("trentatre.mid");
    mci33->Command("Open");
    mci33->Command("Prev");
    mci33->Command("Play");
    // Three passes well before a single pass plus the synthesiser's tail.
    EXPECT_TRUE(ui_.attendi([&] { return codici.size() >= 3; }, 2400ms));
    EXPECT_EQ(codici, (std::vector<int>{1, 1, 1}));
    mci33->Command("Pause");
    ui_.lascia(1200ms);
    EXPECT_EQ(codici, (std::vector<int>{1, 1, 1, 4})); // a paused tune never restarts itself
}

TEST_F(Suoni, MusicStoppedGoesOnFromThePlaceWithPlay)
{
    scriviBrano(lavoro_ / "trentatre.mid", 4);
    apri();
    std::vector<int> codici;
    auto mci33 = dispositivo("trentatre.mid", codici);
    mci33->Command("Open");
    mci33->Command("Prev");
    mci33->Command("Play");
    ui_.lascia(1000ms);
    mci33->Command("Stop");
    ui_.lascia(500ms);
    EXPECT_EQ(codici, std::vector<int>{4});
    const auto ripresa = Tempo::now();
    mci33->Command("Play");
    ASSERT_TRUE(attendiCodice(codici, 1));
    // What was left of the two-second tune (about one second), not all of it.
    EXPECT_LT(Tempo::now() - ripresa, 1600ms);
    EXPECT_EQ(codici, (std::vector<int>{4, 1}));
}

} // namespace
} // namespace tastiella
