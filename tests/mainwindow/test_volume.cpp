// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/Volume.h"
#include "tests/support/Finti.h"
#include "tests/support/MixerFinto.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tastiella {
namespace {

using test::MixerFinto;

// The fake mixer opens and finds the line and control unless one of its esito fields is set to a
// failure; d receives all the state that ApriMixer and the knob handler share.
struct Avvio : ::testing::Test {
    Dichiarazioni d;
    MixerFinto mixer;
    test::DialoghiFinti dialoghi;
};

// 4369 is 65535 / 15, the starting volume, and it is also sent to the mixer at once as the only
// setting.
TEST_F(Avvio, FindsTheSpeakersVolumeAndSetsAFifteenthOfTheMaximum)
{
    ApriMixer(d, mixer, dialoghi);

    EXPECT_EQ(dialoghi.messaggi, std::vector<std::string>{});
    EXPECT_EQ(d.MixerHandle, MixerFinto::kHandle);
    EXPECT_EQ(mixer.tipiLinea, std::vector<std::uint32_t>{4u});
    ASSERT_EQ(mixer.richiesteControllo.size(), 1u);
    EXPECT_EQ(mixer.richiesteControllo[0].idLinea, 31u);
    EXPECT_EQ(mixer.richiesteControllo[0].tipo, 0x50030001u);
    EXPECT_TRUE(d.VolumeTrovato);
    EXPECT_EQ(d.ControlloVolume.dwControlID, 77u);
    EXPECT_EQ(d.ControlloVolume.lMaximum, 65535);
    EXPECT_EQ(d.VolumeValore, 4369);
    EXPECT_EQ(d.EsitoMixer, 0);
    EXPECT_EQ(mixer.impostazioni,
              (std::vector<MixerFinto::Impostazione>{{MixerFinto::kHandle, 77, 4369}}));
}

// With opening failed, the maximum stays 0, so every turn maps to value 0 and goes to handle 0 and
// control 0 without a second message.
TEST_F(Avvio, WithoutAMixerSaysSoOnceAndLaterTurnsStaySilent)
{
    mixer.esitoApertura = 2;
    ApriMixer(d, mixer, dialoghi);
    EXPECT_EQ(dialoghi.messaggi, std::vector<std::string>{"Non trovo il mixer."});
    EXPECT_EQ(mixer.tipiLinea.size(), 0u);
    EXPECT_EQ(mixer.impostazioni.size(), 0u);
    EXPECT_EQ(d.EsitoMixer, 2);

    for (std::int16_t posizione : {20, 150, 0})
        Knob2_PositionChanged(d, mixer, posizione);

    EXPECT_EQ(dialoghi.messaggi, std::vector<std::string>{"Non trovo il mixer."});
    // Each turn still asks, on the unopened handle, and the failure is kept.
    EXPECT_EQ(mixer.impostazioni,
              (std::vector<MixerFinto::Impostazione>{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
    EXPECT_NE(d.EsitoMixer, 0);
}

// A failed line lookup skips the control request and leaves the description zeroed; the two
// settings are the one from ApriMixer and the one from the knob at 150, both 0 because the maximum
// is 0.
TEST_F(Avvio, ALineThatIsNotFoundLeavesTheDescriptionAndAsksForControlZero)
{
    mixer.esitoLinea = 1024;
    ApriMixer(d, mixer, dialoghi);
    EXPECT_FALSE(d.VolumeTrovato);
    EXPECT_EQ(mixer.richiesteControllo.size(), 0u);
    EXPECT_EQ(d.ControlloVolume.cbStruct, 0u);
    Knob2_PositionChanged(d, mixer, 150);
    EXPECT_EQ(dialoghi.messaggi, std::vector<std::string>{});
    EXPECT_EQ(mixer.impostazioni, (std::vector<MixerFinto::Impostazione>{
                                      {MixerFinto::kHandle, 0, 0}, {MixerFinto::kHandle, 0, 0}}));
}

// The description ends with its size of 152 set but its id and maximum still zero, so the single
// setting from ApriMixer goes to control 0 with value 0.
TEST_F(Avvio, AControlThatIsNotFoundKeepsOnlyTheSizeAndAsksForControlZero)
{
    mixer.esitoControllo = 1025;
    ApriMixer(d, mixer, dialoghi);
    EXPECT_FALSE(d.VolumeTrovato);
    ASSERT_EQ(mixer.richiesteControllo.size(), 1u);
    EXPECT_EQ(mixer.richiesteControllo[0].cbStructDelBuffer, 0u); // a fresh, zeroed buffer
    EXPECT_EQ(d.ControlloVolume.cbStruct, 152u);
    EXPECT_EQ(d.ControlloVolume.dwControlID, 0u);
    EXPECT_EQ(d.ControlloVolume.lMaximum, 0);
    EXPECT_EQ(mixer.impostazioni,
              (std::vector<MixerFinto::Impostazione>{{MixerFinto::kHandle, 0, 0}}));
}

// The first entry comes from ApriMixer. Position 10 gives 65535 × 10 / 150 = 4369 and 75 gives
// 32767.5, which rounds to 32768; repeated positions are not filtered out.
TEST_F(Avvio, EveryPositionEventSendsOneRequestEvenWithAnUnchangedValue)
{
    ApriMixer(d, mixer, dialoghi);
    for (std::int16_t posizione : {10, 10, 75, 75})
        Knob2_PositionChanged(d, mixer, posizione);
    EXPECT_EQ(mixer.impostazioni,
              (std::vector<MixerFinto::Impostazione>{{MixerFinto::kHandle, 77, 4369},
                                                     {MixerFinto::kHandle, 77, 4369},
                                                     {MixerFinto::kHandle, 77, 4369},
                                                     {MixerFinto::kHandle, 77, 32768},
                                                     {MixerFinto::kHandle, 77, 32768}}));
}

// One case: the maximum the fake mixer reports, a knob position, and the volume value expected for
// it.
struct CasoManopola {
    std::int32_t massimo;
    std::int16_t posizione;
    std::int32_t atteso;
};

// Lets the test framework print a failing case as its maximum and knob position, not as raw bytes.
void PrintTo(const CasoManopola& c, std::ostream* os)
{
    *os << "max " << c.massimo << " knob " << c.posizione;
}

class Mappatura : public ::testing::TestWithParam<CasoManopola> {};

// ApriMixer makes the first setting, so the knob's setting is the second and last entry.
TEST_P(Mappatura, KnobPositionGivesTheRoundedShareOfTheMaximum)
{
    const auto c = GetParam();
    Dichiarazioni d;
    MixerFinto mixer;
    mixer.massimo = c.massimo;
    test::DialoghiFinti dialoghi;
    ApriMixer(d, mixer, dialoghi);

    Knob2_PositionChanged(d, mixer, c.posizione);

    EXPECT_EQ(d.VolumeValore, c.atteso);
    ASSERT_EQ(mixer.impostazioni.size(), 2u);
    // The stored value is unsigned, so a negative expected value such as -437 is compared after
    // the same conversion.
    EXPECT_EQ(mixer.impostazioni.back().valore, static_cast<std::uint32_t>(c.atteso));
}

// These bounds show what happens when the product of maximum and position leaves the 32-bit range.
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();

// Every expected value is maximum × position / 150, rounded half to even and clamped to the 32-bit
// range: 100 × 1 / 150 = 0.67 gives 1, kMax32 × 300 / 150 clamps to kMax32, and kMax32 × -32768 /
// 150 clamps to kMin32.
INSTANTIATE_TEST_SUITE_P(
    Casi, Mappatura,
    ::testing::Values(CasoManopola{65535, 10, 4369}, CasoManopola{65535, 150, 65535},
                      CasoManopola{65535, 0, 0}, CasoManopola{65535, 1, 437},
                      CasoManopola{65535, 75, 32768},  // 32767.5: half to even, up
                      CasoManopola{65535, 225, 98302}, // 98302.5: half to even, down
                      CasoManopola{100, 3, 2}, CasoManopola{100, 15, 10}, CasoManopola{100, 1, 1},
                      CasoManopola{0, 150, 0}, CasoManopola{65535, -1, -437},
                      // Products past 32 bits neither wrap nor change sign.
                      CasoManopola{kMax32, 150, kMax32}, CasoManopola{kMax32, 75, 1073741824},
                      CasoManopola{kMax32, 300, kMax32}, CasoManopola{1000000, 32767, 218446667},
                      CasoManopola{kMax32, -32768, kMin32}));

} // namespace
} // namespace tastiella
