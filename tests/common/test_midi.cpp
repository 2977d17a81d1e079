// SPDX-License-Identifier: GPL-3.0-or-later
// The length of a tune, read from its Standard MIDI File.
#include "common/Midi.h"
#include "tests/support/FileMidi.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace tastiella {
namespace {

using test::midi;
using test::nota;
using test::tempo;
using test::unisci;

struct CasoMidi {
    const char* nome;
    std::vector<std::uint8_t> dati;
    // An empty secondi means DurataMidi must refuse the data.
    std::optional<double> secondi;
};

// gtest prints a failing case by its name rather than as its byte vector.
void PrintTo(const CasoMidi& c, std::ostream* os)
{
    *os << c.nome;
}

class DurataDelBrano : public ::testing::TestWithParam<CasoMidi> {};

TEST_P(DurataDelBrano, LastsUntilTheLatestEndOfTrack)
{
    const auto& c = GetParam();
    const auto durata = DurataMidi(c.dati);
    // Whether a length came back is compared first, so a refused file never has its value read.
    ASSERT_EQ(durata.has_value(), c.secondi.has_value());
    if (c.secondi) {
        EXPECT_NEAR(*durata, *c.secondi, 1e-9);
    }
}

// At the default tempo, one beat of 480 ticks at 480 ticks per beat lasts 0.5 s. With division 96
// and 0.25 s per beat set in the first track, the second track's 384 ticks are four beats, 1.0 s,
// although the first track ends at once. The SMPTE case counts 25 frames of 40 ticks, 1000 ticks a
// second, so 1000 ticks last 1.0 s.
INSTANTIATE_TEST_SUITE_P(
    Casi, DurataDelBrano,
    ::testing::
        Values(
            CasoMidi{"OneBeatAtTheDefaultTempo", midi(480, {nota(480)}), 0.5},
            CasoMidi{"TempoChangeHalfway",
                     // 480 ticks at 0.5 s per beat, then 480 ticks at 1 s per beat
                     midi(480, {unisci(unisci(tempo(500000),
                                              {0x83, 0x60, 0xff, 0x51, 0x03, 0x0f, 0x42, 0x40}),
                                       nota(480))}),
                     1.5},
            CasoMidi{"TempoInTheFirstTrackRulesTheLongerSecond",
                     midi(96, {unisci(tempo(250000), {0x00, 0xff, 0x2f, 0x00}), nota(384)}), 1.0},
            CasoMidi{
                "RunningStatusAndProgramChange",
                midi(
                    480, {{0x00, 0xc0, 0x05, 0x00, 0x90, 60, 100, 0x00, 64,   100,  0x83,
                           0x60, 0x80, 60,   0,    0x00, 64, 0,   0x00, 0xff, 0x2f, 0x00}}),
                0.5},
            CasoMidi{"SmpteTime25FramesOf40Ticks", midi(0xe728, {nota(1000)}), 1.0},
            CasoMidi{"NotAMidiFile", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, std::nullopt},
            CasoMidi{"HeaderCutShort", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}, std::nullopt},
            CasoMidi{
                "TrackCutShort",
                [] {
                    auto d = midi(480, {nota(480)});
                    // A track cut five bytes short must be refused rather than read as far as it
                    // goes.
                    d.resize(d.size() - 5);
                    return d;
                }(),
                std::nullopt},
            CasoMidi{"DataByteWithoutStatus", midi(480, {{0x00, 60, 100, 0x00, 0xff, 0x2f, 0x00}}),
                     std::nullopt}),
    [](const auto& info) { return std::string(info.param.nome); });

} // namespace
} // namespace tastiella
