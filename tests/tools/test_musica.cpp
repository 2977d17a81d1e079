// SPDX-License-Identifier: GPL-3.0-or-later
// The background tune: a standard MIDI file that a strict reader accepts,
// whose notes all stop, which ends right at its last release on a bar line
// (the game loops it) and lasts about half a minute.

#include "FileBinari.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace tastiella {
namespace {

using prova::leggiFile;

// One parsed event. stato is the status byte, either read from the file or carried over by running
// status; meta stays -1 except for 0xFF events; dati holds the bytes after the status, and for
// meta and sysex events the bytes after the length.
struct EventoMidi {
    long tick = 0; // absolute
    std::uint8_t stato = 0;
    int meta = -1; // meta type for 0xFF events
    std::vector<std::uint8_t> dati;
};

struct Midi {
    int formato = -1, divisione = 0;
    std::vector<std::vector<EventoMidi>> tracce;
};

// Reads n bytes from i as one big-endian number, for example 0x01 0xE0 with n = 2 gives 480; it
// checks no bounds, so the caller must make sure i + n fits in b.
std::uint32_t be(const std::vector<std::uint8_t>& b, std::size_t i, int n)
{
    std::uint32_t v = 0;
    for (int k = 0; k < n; ++k)
        v = (v << 8) | b[i + k];
    return v;
}

// Decodes a variable-length number, seven bits per byte, with the high bit set on every byte but
// the last: 0x83 0x60 gives (3 << 7) | 0x60 = 480. It advances i past the number, and callers wrap
// it in ASSERT_NO_FATAL_FAILURE so a failed check here also stops them.
void leggiVlq(const std::vector<std::uint8_t>& b, std::size_t& i, std::size_t fine,
              std::uint32_t& valore)
{
    valore = 0;
    for (int n = 0;; ++n) {
        ASSERT_LT(n, 4) << "variable-length number longer than four bytes";
        ASSERT_LT(i, fine) << "variable-length number cut by the end of the track";
        const auto c = b[i++];
        valore = (valore << 7) | (c & 0x7f);
        if (!(c & 0x80))
            return;
    }
}

void leggiTraccia(const std::vector<std::uint8_t>& b, std::size_t inizio, std::size_t fine,
                  std::vector<EventoMidi>& eventi)
{
    std::size_t i = inizio;
    long tick = 0;
    // A byte without the high bit means the previous channel status repeats; only channel messages
    // set it, so meta and sysex events never become the running status.
    std::uint8_t corrente = 0; // running status
    bool finita = false;
    while (i < fine) {
        ASSERT_FALSE(finita) << "events after the end-of-track event";
        std::uint32_t delta;
        ASSERT_NO_FATAL_FAILURE(leggiVlq(b, i, fine, delta));
        tick += delta;
        ASSERT_LT(i, fine);
        EventoMidi e;
        e.tick = tick;
        if (b[i] & 0x80)
            e.stato = b[i++];
        else {
            ASSERT_NE(corrente, 0) << "running status with no status before it";
            e.stato = corrente;
        }
        // Lengths come three ways: a meta event has its type byte then a variable-length size, a
        // sysex has just the size, and a channel message has a fixed size, one byte for program
        // change (0xC0) and channel pressure (0xD0), two otherwise.
        std::uint32_t lunghezza = 0;
        if (e.stato == 0xff) {
            ASSERT_LT(i, fine);
            e.meta = b[i++];
            ASSERT_NO_FATAL_FAILURE(leggiVlq(b, i, fine, lunghezza));
        } else if (e.stato == 0xf0 || e.stato == 0xf7) {
            ASSERT_NO_FATAL_FAILURE(leggiVlq(b, i, fine, lunghezza));
        } else {
            ASSERT_LT(e.stato, 0xf0) << "system message inside a track";
            corrente = e.stato;
            const int tipo = e.stato & 0xf0;
            lunghezza = tipo == 0xc0 || tipo == 0xd0 ? 1 : 2;
        }
        // Checked before the copy, so assign never reads past the track.
        ASSERT_LE(i + lunghezza, fine) << "event runs past the end of its track";
        e.dati.assign(b.begin() + i, b.begin() + i + lunghezza);
        if (e.stato < 0xf0) {
            for (auto d : e.dati)
                ASSERT_LT(d, 0x80) << "data byte with the status bit set";
        }
        i += lunghezza;
        // End-of-track is still stored, so the last event of every parsed track is it; fineBrano
        // relies on this.
        if (e.meta == 0x2f) {
            ASSERT_EQ(lunghezza, 0u);
            finita = true;
        }
        eventi.push_back(std::move(e));
    }
    // The events must use up exactly the bytes the chunk header declares.
    ASSERT_EQ(i, fine) << "track length does not match its events";
    ASSERT_TRUE(finita) << "track does not end with end-of-track";
}

void leggiMidi(const std::filesystem::path& percorso, Midi& m)
{
    const auto b = leggiFile(percorso);
    ASSERT_GE(b.size(), 14u) << percorso;
    ASSERT_EQ(std::string(b.begin(), b.begin() + 4), "MThd");
    ASSERT_EQ(be(b, 4, 4), 6u);
    m.formato = be(b, 8, 2);
    const auto numero = be(b, 10, 2);
    m.divisione = be(b, 12, 2);
    ASSERT_TRUE(m.formato == 0 || m.formato == 1) << "format " << m.formato;
    if (m.formato == 0) {
        ASSERT_EQ(numero, 1u);
    }
    ASSERT_GT(m.divisione, 0);
    // A division with its high bit set counts SMPTE frames instead of ticks per quarter; only tick
    // timing is accepted.
    ASSERT_LT(m.divisione, 0x8000) << "SMPTE timing";
    std::size_t i = 14;
    for (std::uint32_t t = 0; t < numero; ++t) {
        ASSERT_LE(i + 8, b.size()) << "missing track " << t;
        ASSERT_EQ(std::string(b.begin() + i, b.begin() + i + 4), "MTrk");
        const std::size_t lunghezza = be(b, i + 4, 4);
        ASSERT_LE(i + 8 + lunghezza, b.size()) << "track " << t << " runs past the end";
        m.tracce.emplace_back();
        ASSERT_NO_FATAL_FAILURE(leggiTraccia(b, i + 8, i + 8 + lunghezza, m.tracce.back()));
        i += 8 + lunghezza;
    }
    ASSERT_EQ(i, b.size()) << "bytes after the last track";
}

bool accende(const EventoMidi& e)
{
    // A note-on with velocity zero is a release, so it is left to spegne; the status test
    // short-circuits before dati[1] is read.
    return (e.stato & 0xf0) == 0x90 && e.dati[1] > 0;
}
bool spegne(const EventoMidi& e)
{
    return (e.stato & 0xf0) == 0x80 || ((e.stato & 0xf0) == 0x90 && e.dati[1] == 0);
}

class Brano : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(leggiMidi(prova::cartellaDati() / "trentatre.mid", m));
    }
    std::vector<EventoMidi> tutti() const
    {
        std::vector<EventoMidi> v;
        for (const auto& t : m.tracce)
            v.insert(v.end(), t.begin(), t.end());
        // stable_sort keeps file order among events at the same tick, so a release stays ahead of
        // a strike of the same note at that tick.
        std::stable_sort(v.begin(), v.end(),
                         [](const auto& a, const auto& b) { return a.tick < b.tick; });
        return v;
    }
    long fineBrano() const
    {
        // Largest last tick over all tracks, which is each track's end-of-track event.
        long fine = 0;
        for (const auto& t : m.tracce)
            fine = std::max(fine, t.back().tick);
        return fine;
    }
    // Seconds from the start to a tick, following every tempo change.
    double secondi(long tick) const
    {
        // Each span between tempo changes is converted at the tempo in force; changes at or after
        // tick are skipped. At 468750 microseconds per quarter and division 480, 3840 ticks give
        // 3840 * 468750 / 480 / 1e6 = 3.75 s.
        double s = 0;
        long ora = 0;
        double tempo = 500000; // microseconds per quarter until told otherwise
        for (const auto& e : tutti()) {
            if (e.meta != 0x51 || e.tick >= tick)
                continue;
            s += (e.tick - ora) * tempo / m.divisione / 1e6;
            ora = e.tick;
            tempo = be(e.dati, 0, 3);
        }
        return s + (tick - ora) * tempo / m.divisione / 1e6;
    }
    Midi m;
};

TEST_F(Brano, EveryNoteStopsAndNoneIsStruckTwiceWhileSounding)
{
    std::map<std::pair<int, int>, int> suonano;
    int note = 0;
    for (const auto& e : tutti()) {
        // Meta events with no data, such as end-of-track, fall back to note 0 instead of reading
        // dati[0].
        const std::pair<int, int> chiave{e.stato & 0x0f, e.dati.empty() ? 0 : e.dati[0]};
        if (accende(e)) {
            // Per channel and note, the count must go from 0 to 1 on a strike and from 1 to 0 on a
            // release.
            EXPECT_EQ(suonano[chiave], 0)
                << "note " << chiave.second << " struck again at " << e.tick;
            ++suonano[chiave];
            ++note;
        } else if (spegne(e)) {
            EXPECT_EQ(suonano[chiave], 1) << "release without a note at " << e.tick;
            --suonano[chiave];
        }
    }
    for (const auto& [chiave, n] : suonano)
        EXPECT_EQ(n, 0) << "channel " << chiave.first << " note " << chiave.second << " hangs";
    EXPECT_GE(note, 100) << "a tune of half a minute, written note by note";
}

// The game starts the tune again the moment it ends: a silent tail or a cut
// note would break the beat at every round.
TEST_F(Brano, EndsRightAfterTheLastReleaseOnABarLine)
{
    long ultimoRilascio = 0;
    // The time signature comes from a 0x58 meta event at tick 0, defaulting to 4/4; its second
    // byte is the power of two of the denominator.
    int numeratore = 4, denominatore = 4;
    for (const auto& e : tutti()) {
        if (spegne(e))
            ultimoRilascio = std::max(ultimoRilascio, e.tick);
        if (e.meta == 0x58 && e.tick == 0) {
            numeratore = e.dati[0];
            denominatore = 1 << e.dati[1];
        }
    }
    EXPECT_EQ(fineBrano(), ultimoRilascio);
    // Ticks per bar: divisione * 4 * numerator / denominator, so 480 * 4 * 4 / 4 = 1920 for 4/4
    // and 480 * 4 * 6 / 8 = 1440 for 6/8.
    const long battuta = static_cast<long>(m.divisione) * 4 * numeratore / denominatore;
    EXPECT_EQ(fineBrano() % battuta, 0) << "ends " << fineBrano() % battuta << " ticks into a bar";
}

TEST_F(Brano, LastsAboutHalfAMinute)
{
    const double durata = secondi(fineBrano());
    EXPECT_GE(durata, 25.0);
    EXPECT_LE(durata, 40.0);
}

// A melody over an accompaniment, each voice with its General MIDI
// instrument chosen before it plays.
TEST_F(Brano, EveryVoiceChoosesItsInstrumentBeforeItPlays)
{
    // map::operator[] yields false for channels not yet seen, so a strike before any program
    // change fails.
    std::map<int, bool> programma, suona;
    for (const auto& e : tutti()) {
        const int canale = e.stato & 0x0f;
        if ((e.stato & 0xf0) == 0xc0)
            programma[canale] = true;
        // Channel 9 is skipped because General MIDI reserves it for percussion, which needs no
        // program.
        if (accende(e) && canale != 9) {
            EXPECT_TRUE(programma[canale]) << "channel " << canale << " plays before choosing";
            suona[canale] = true;
        }
    }
    EXPECT_GE(suona.size(), 2u);
}

TEST(GeneratoreMusica, WritesTheSameBytesEveryTime)
{
    const auto altrove = prova::cartellaTemporanea("musica");
    ASSERT_EQ(prova::esegui(TASTIELLA_GENERA_MUSICA, altrove / "trentatre.mid"), 0);
    EXPECT_EQ(leggiFile(altrove / "trentatre.mid"),
              leggiFile(prova::cartellaDati() / "trentatre.mid"));
    std::filesystem::remove_all(altrove);
}

} // namespace
} // namespace tastiella
