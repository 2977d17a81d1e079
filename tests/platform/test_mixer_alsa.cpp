// SPDX-License-Identifier: GPL-3.0-or-later
// The ALSA mixer against a card of our own (an ALSA control plugin), so the
// real mixer code runs without a sound card.
#include "mainwindow/Volume.h"
#include "platform/MixerAlsa.h"
#include "tests/support/Finti.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace tastiella {
namespace {

namespace fs = std::filesystem;

// Points ALSA at a configuration written for one test, and restores the
// environment afterwards.
class SchedaDiProva : public ::testing::Test {
protected:
    // Each test gets a fresh directory under the system temporary directory and keeps whatever
    // ALSA_CONFIG_PATH held before, so TearDown can put it back.
    void SetUp() override
    {
        // The process id and the test's name keep concurrent runs and different tests apart. A
        // parameterised test's name contains a slash, so the path gains a subdirectory, which
        // create_directories makes.
        cartella_ = fs::temp_directory_path() /
                    ("tastiella-alsa-" + std::to_string(getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by an earlier run that had the same process id and test name.
        fs::remove_all(cartella_);
        fs::create_directories(cartella_);
        stato_ = cartella_ / "stato";
        // This is read before any scriviConfig call overwrites the variable.
        if (const char* v = std::getenv("ALSA_CONFIG_PATH"))
            configPrecedente_ = v;
    }
    // The variable is unset when it was not set before the test. The error_code overload of
    // remove_all keeps a failed deletion from throwing during teardown.
    void TearDown() override
    {
        if (configPrecedente_)
            setenv("ALSA_CONFIG_PATH", configPrecedente_->c_str(), 1);
        else
            unsetenv("ALSA_CONFIG_PATH");
        std::error_code ec;
        fs::remove_all(cartella_, ec);
    }

    // A card whose only control has the given name and range.
    void scheda(const std::string& nome, long min, long max, long valore = 0)
    {
        // Declares a control type loaded from the PLUGIN_PROVA library and makes it the default
        // control device. It hands the plugin the state file, the control's name, its range and
        // its starting value.
        scriviConfig("ctl_type.tastiella_prova { lib \"" PLUGIN_PROVA "\" }\n"
                     "ctl.default {\n  type tastiella_prova\n  file \"" +
                     stato_.string() + "\"\n  nome \"" + nome + "\"\n  min " + std::to_string(min) +
                     "\n  max " + std::to_string(max) + "\n  valore " + std::to_string(valore) +
                     "\n}\n");
    }

    // The temporary ofstream is destroyed at the end of its statement, so the file is flushed and
    // closed before ALSA is pointed at it.
    void scriviConfig(const std::string& testo)
    {
        const auto percorso = cartella_ / "asound.conf";
        std::ofstream(percorso) << testo;
        setenv("ALSA_CONFIG_PATH", percorso.c_str(), 1);
    }

    // The card's two channel values, as the plugin last wrote them.
    std::string valoriScheda() const
    {
        // Yields an empty string when the plugin has not written the state file yet.
        std::ifstream in(stato_);
        std::string riga;
        std::getline(in, riga);
        return riga;
    }

    fs::path cartella_, stato_;
    std::optional<std::string> configPrecedente_;
};

// dopoAvvio is the state expected after ApriMixer, and dopoManopola is the state expected after
// the knob moves to posizione.
struct CasoScheda {
    const char* nome;
    long min, max;
    std::string dopoAvvio;
    std::int16_t posizione;
    std::string dopoManopola;
};

// gtest uses this to name a failing case's parameter instead of printing its raw bytes.
void PrintTo(const CasoScheda& c, std::ostream* os)
{
    *os << c.nome << " " << c.min << ".." << c.max << " knob " << c.posizione;
}

class VolumeSullaScheda : public SchedaDiProva, public ::testing::WithParamInterface<CasoScheda> {};

TEST_P(VolumeSullaScheda, StartUpAndKnobSetTheCardsVolume)
{
    const auto c = GetParam();
    // Starting the card at its minimum makes the value written at start-up visible.
    scheda(c.nome, c.min, c.max, c.min);
    Dichiarazioni d;
    test::DialoghiFinti dialoghi;
    MixerAlsa mixer;

    ApriMixer(d, mixer, dialoghi);
    EXPECT_EQ(dialoghi.messaggi, std::vector<std::string>{});
    EXPECT_TRUE(d.VolumeTrovato);
    // The range is shifted to start at 0, so -50..50 gives 100.
    EXPECT_EQ(d.ControlloVolume.lMaximum, c.max - c.min);
    // In every case the start-up value is one fifteenth of the range: 65535/15 = 4369, 100/15
    // gives 7 and 255/15 = 17. For -50..50 it is -50 + 7 = -43.
    EXPECT_EQ(valoriScheda(), c.dopoAvvio);
    EXPECT_EQ(d.EsitoMixer, 0);

    // The knob maps 0..150 onto the range, so 15 on 0..100 gives 10 and 75 on 0..65535 gives
    // 32768.
    Knob2_PositionChanged(d, mixer, c.posizione);
    EXPECT_EQ(valoriScheda(), c.dopoManopola);
    EXPECT_EQ(d.EsitoMixer, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, VolumeSullaScheda,
    ::testing::Values(
        CasoScheda{"Master Playback Volume", 0, 65535, "4369 4369", 150, "65535 65535"},
        CasoScheda{"Master Playback Volume", 0, 65535, "4369 4369", 75, "32768 32768"},
        CasoScheda{"Master Playback Volume", 0, 65535, "4369 4369", 0, "0 0"},
        CasoScheda{"Master Playback Volume", 0, 100, "7 7", 15, "10 10"},
        // A range that does not start at 0 is shifted.
        CasoScheda{"Master Playback Volume", -50, 50, "-43 -43", 150, "50 50"},
        // Beyond the knob's top the card holds at its maximum.
        CasoScheda{"Master Playback Volume", 0, 100, "7 7", 300, "100 100"},
        // No "Master": the first playback volume serves.
        CasoScheda{"PCM Playback Volume", 0, 255, "17 17", 150, "255 255"}));

// The only control is a capture volume, so no playback volume is found.
TEST_F(SchedaDiProva, ACardWithoutAPlaybackVolumeIsOpenedButGetsControlZero)
{
    scheda("Mic Capture Volume", 0, 100, 40);
    Dichiarazioni d;
    test::DialoghiFinti dialoghi;
    MixerAlsa mixer;
    ApriMixer(d, mixer, dialoghi);
    EXPECT_EQ(dialoghi.messaggi, std::vector<std::string>{});
    EXPECT_FALSE(d.VolumeTrovato);
    EXPECT_NE(d.EsitoMixer, 0); // the request for control 0 is refused
    // The card keeps the starting value of 40.
    EXPECT_EQ(valoriScheda(), "40 40");
}

TEST_F(SchedaDiProva, NoCardMeansOneMessageAndNothingSetLater)
{
    // The default card is a hardware card that is not there.
    scriviConfig("ctl.default { type hw card 31 }\n");
    Dichiarazioni d;
    test::DialoghiFinti dialoghi;
    MixerAlsa mixer;
    ApriMixer(d, mixer, dialoghi);
    Knob2_PositionChanged(d, mixer, 150);
    Knob2_PositionChanged(d, mixer, 20);
    // There is exactly one message, so the knob moves made without a mixer add none.
    EXPECT_EQ(dialoghi.messaggi, std::vector<std::string>{"Non trovo il mixer."});
    EXPECT_EQ(d.MixerHandle, 0u);
    EXPECT_NE(d.EsitoMixer, 0);
}

TEST_F(SchedaDiProva, RequestsWithAForeignHandleOrUnknownIdsAreRefused)
{
    scheda("Master Playback Volume", 0, 100, 30);
    MixerAlsa mixer;
    std::uintptr_t handle = 0;
    ASSERT_EQ(mixer.ApriDispositivo(handle), 0);
    std::uint32_t linea = 0;
    // handle + 1 is not the handle that ApriDispositivo returned.
    EXPECT_NE(mixer.LineaPerTipo(handle + 1, kLineaAltoparlanti, linea), 0);
    EXPECT_NE(mixer.LineaPerTipo(handle, 5, linea), 0); // not the speakers
    ASSERT_EQ(mixer.LineaPerTipo(handle, kLineaAltoparlanti, linea), 0);
    DescrizioneControllo controllo;
    // This control type is not kControlloVolume.
    EXPECT_NE(mixer.ControlloPerTipo(handle, linea, 0x50030002u, controllo), 0);
    EXPECT_NE(mixer.ControlloPerTipo(handle, linea + 1, kControlloVolume, controllo), 0);
    // Control ID 0 and handle 0 are both refused.
    EXPECT_NE(mixer.ImpostaDettagli(handle, 0, 50), 0);
    EXPECT_NE(mixer.ImpostaDettagli(0, linea, 50), 0);
    // None of the refused calls changed the card.
    EXPECT_EQ(valoriScheda(), "30 30");
    ASSERT_EQ(mixer.ControlloPerTipo(handle, linea, kControlloVolume, controllo), 0);
    EXPECT_EQ(controllo.cbStruct, 152u);
    // The short name is "Master" even though the control's full name is longer.
    EXPECT_EQ(std::string(controllo.szShortName), "Master");
    EXPECT_EQ(mixer.ImpostaDettagli(handle, controllo.dwControlID, 50), 0);
    EXPECT_EQ(valoriScheda(), "50 50");
}

} // namespace
} // namespace tastiella
