// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a small SoundFont 2 holding only the instruments a MIDI file plays,
// taken from a full General MIDI soundfont: the synthesiser then loads a few
// hundred kilobytes of presets and samples instead of the whole bank.
//
//   riduci_soundfont FULL.sf2 TUNE.mid OUT.sf2
//
// The presets kept are the programs the tune selects on each channel that
// plays notes (program 0 where it selects none; the drum kit of bank 128 for
// channel 10), with the instruments and samples they use, byte for byte,
// and an empty drum kit when the tune has no drums.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Byte = std::vector<std::uint8_t>;

// Builds a small SoundFont 2 holding only the presets a MIDI tune uses, taken from a full
// soundfont. programmiDelBrano scans the tune's tracks for the (bank, program) pairs that sound
// notes. main then finds the soundfont's INFO, sdta and pdta lists, copies each matching preset
// header with its zones, generators and modulators, and renumbers the instruments they name. It
// copies those instruments and the samples they name in the same way, giving each sample new
// offsets in a fresh smpl block. Every copied index is rewritten to a position in the new tables,
// closing records are appended, and the result is written as a RIFF sfbk file; any failure throws
// and is reported once in main.
Byte leggi(const char* percorso)
{
    std::ifstream in(percorso, std::ios::binary);
    if (!in)
        throw std::runtime_error(std::string("cannot read ") + percorso);
    return Byte{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The top byte is cast before shifting by 24 so the result stays unsigned; bytes 10 00 00 00 give
// 16.
std::uint32_t le32(const std::uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
// Writes the low 16 bits of v little-endian; metti32 writes the high half two bytes further on.
void metti16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void metti32(std::uint8_t* p, std::uint32_t v)
{
    metti16(p, v);
    metti16(p + 2, v >> 16);
}

// (bank, program) pairs the tune plays.
std::set<std::pair<int, int>> programmiDelBrano(const Byte& midi)
{
    // 14 bytes is the MThd chunk: an 8-byte chunk header plus a 6-byte body.
    if (midi.size() < 14 || std::memcmp(midi.data(), "MThd", 4) != 0)
        throw std::runtime_error("not a MIDI file");
    // Current program per channel (0 until a program change) and whether that channel has sounded
    // a note yet.
    int programma[16] = {};
    bool suona[16] = {};
    std::set<std::pair<int, int>> scelti;
    // The header chunk's big-endian length sits in bytes 4 to 7, so pos lands on the first chunk
    // after it.
    std::size_t pos =
        8 + (static_cast<std::size_t>(midi[4]) << 24 | midi[5] << 16 | midi[6] << 8 | midi[7]);
    while (pos + 8 <= midi.size()) {
        const std::size_t lunghezza = static_cast<std::size_t>(midi[pos + 4]) << 24 |
                                      midi[pos + 5] << 16 | midi[pos + 6] << 8 | midi[pos + 7];
        const bool traccia = std::memcmp(&midi[pos], "MTrk", 4) == 0;
        std::size_t p = pos + 8;
        // fine clamps a track to the file's end so a declared length that overruns it cannot read
        // past the buffer; pos still moves by the declared length, which then ends the outer loop.
        const std::size_t fine = std::min(midi.size(), p + lunghezza);
        pos = p + lunghezza;
        if (!traccia)
            continue;
        // Reads a MIDI variable-length number, seven bits per byte with the high bit set on all
        // but the last: 81 00 gives 128. It never reads past fine.
        auto vlq = [&] {
            std::uint32_t v = 0;
            while (p < fine) {
                const auto b = midi[p++];
                v = v << 7 | (b & 0x7f);
                if (!(b & 0x80))
                    break;
            }
            return v;
        };
        // Running status: when a data byte stands where a status byte is expected, the last status
        // is reused.
        std::uint8_t stato = 0;
        while (p < fine) {
            // The delta time is read only to be skipped; when a program sounds does not matter
            // here.
            vlq();
            if (p >= fine)
                break;
            if (midi[p] & 0x80)
                stato = midi[p++];
            // Meta event: one type byte, then a length and that many bytes.
            if (stato == 0xff) {
                ++p; // type
                p += vlq();
                continue;
            }
            if (stato == 0xf0 || stato == 0xf7) {
                p += vlq();
                continue;
            }
            const int canale = stato & 0x0f;
            switch (stato & 0xf0) {
            // Before the channel has played, a program change only records the program for its
            // first note; afterwards the new pair is added at once. Channel index 9 (MIDI channel
            // 10) maps to bank 128, every other channel to bank 0.
            case 0xc0:
                programma[canale] = midi[p];
                if (suona[canale])
                    scelti.insert({canale == 9 ? 128 : 0, programma[canale]});
                p += 1;
                break;
            case 0xd0:
                p += 1;
                break;
            case 0x90:
                // A note-on with velocity 0 acts as a note-off, so only a positive velocity marks
                // the channel as playing, inserting its current program at the first such note.
                if (p + 1 < fine && midi[p + 1] > 0 && !suona[canale]) {
                    suona[canale] = true;
                    scelti.insert({canale == 9 ? 128 : 0, programma[canale]});
                }
                p += 2;
                break;
            // Note-off, key pressure, controller and pitch-bend messages carry two data bytes;
            // controllers, bank select included, are not interpreted.
            default:
                p += 2;
            }
        }
    }
    return scelti;
}

// A view into a loaded buffer; it is valid only while that buffer lives.
struct Pezzo {
    const std::uint8_t* dati = nullptr;
    std::uint32_t dimensione = 0;
};

// The sub-chunks of a LIST chunk's body, by id.
std::map<std::string, Pezzo> pezzi(const std::uint8_t* p, std::uint32_t dimensione)
{
    std::map<std::string, Pezzo> r;
    // Sub-chunks have an 8-byte header and a body padded to even length: a body of 7 bytes
    // advances i by 16. A repeated id keeps the last one.
    std::uint32_t i = 4; // the list's type
    while (i + 8 <= dimensione) {
        const std::uint32_t n = le32(p + i + 4);
        if (i + 8 + n > dimensione)
            throw std::runtime_error("truncated chunk");
        r[std::string(reinterpret_cast<const char*>(p + i), 4)] = {p + i + 8, n};
        i += 8 + n + (n & 1);
    }
    return r;
}

// The size field holds the unpadded length; the pad byte keeps the next chunk at an even offset.
void aggiungi(Byte& out, const char* id, const Byte& corpo)
{
    out.insert(out.end(), id, id + 4);
    std::uint8_t n[4];
    metti32(n, static_cast<std::uint32_t>(corpo.size()));
    out.insert(out.end(), n, n + 4);
    out.insert(out.end(), corpo.begin(), corpo.end());
    if (corpo.size() & 1)
        out.push_back(0);
}

// Returns the body of a LIST chunk (type, then the children in the given order); the caller wraps
// it with aggiungi.
Byte lista(const char* tipo, const std::vector<std::pair<const char*, Byte>>& figli)
{
    Byte corpo(tipo, tipo + 4);
    for (const auto& [id, b] : figli)
        aggiungi(corpo, id, b);
    return corpo;
}

// A table of fixed-size records (the last one ends the table).
struct Tabella {
    const std::uint8_t* p;
    std::uint32_t misura;
    std::uint32_t n;
    // The count is the size divided by the record size, any remainder ignored; a table must hold
    // at least its closing record, which is read as n - 1.
    Tabella(const Pezzo& pz, std::uint32_t m) : p(pz.dati), misura(m), n(pz.dimensione / m)
    {
        if (n == 0)
            throw std::runtime_error("empty table");
    }
    const std::uint8_t* operator[](std::uint32_t i) const { return p + i * misura; }
};

// SoundFont generator ids: 41 names an instrument and 53 a sample. A generator record is a 2-byte
// id then a 2-byte amount.
constexpr int kGenStrumento = 41;
constexpr int kGenCampione = 53;
constexpr std::uint32_t kZeriDopoCampione = 46; // the format asks for them

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: riduci_soundfont FULL.sf2 TUNE.mid OUT.sf2\n");
        return 2;
    }
    try {
        const Byte sf = leggi(argv[1]);
        const auto voluti = programmiDelBrano(leggi(argv[2]));
        if (voluti.empty())
            throw std::runtime_error("the tune plays no note");
        if (sf.size() < 12 || std::memcmp(sf.data(), "RIFF", 4) != 0 ||
            std::memcmp(sf.data() + 8, "sfbk", 4) != 0)
            throw std::runtime_error("not a SoundFont 2");
        std::map<std::string, Pezzo> liste;
        // Walks the top-level chunks after the 12-byte RIFF header, keeping each LIST by its type
        // and skipping other chunks with the same padding rule as pezzi.
        for (std::size_t i = 12; i + 12 <= sf.size();) {
            const std::uint32_t n = le32(&sf[i + 4]);
            if (i + 8 + n > sf.size())
                throw std::runtime_error("truncated list");
            if (std::memcmp(&sf[i], "LIST", 4) == 0)
                liste[std::string(reinterpret_cast<const char*>(&sf[i + 8]), 4)] = {&sf[i + 8], n};
            i += 8 + n + (n & 1);
        }
        if (!liste.count("INFO") || !liste.count("sdta") || !liste.count("pdta"))
            throw std::runtime_error("a list is missing");
        const auto sdta = pezzi(liste["sdta"].dati, liste["sdta"].dimensione);
        const auto pdta = pezzi(liste["pdta"].dati, liste["pdta"].dimensione);
        const Pezzo smpl = sdta.at("smpl");
        // Fixed record sizes of the pdta tables, in bytes.
        const Tabella phdr(pdta.at("phdr"), 38), pbag(pdta.at("pbag"), 4),
            pmod(pdta.at("pmod"), 10), pgen(pdta.at("pgen"), 4), inst(pdta.at("inst"), 22),
            ibag(pdta.at("ibag"), 4), imod(pdta.at("imod"), 10), igen(pdta.at("igen"), 4),
            shdr(pdta.at("shdr"), 46);

        Byte nPhdr, nPbag, nPmod, nPgen, nInst, nIbag, nImod, nIgen, nShdr, nSmpl;
        // ordineStrumenti and ordineCampioni keep first-seen order, so an old index's position in
        // them equals its new index in the maps.
        std::map<std::uint32_t, std::uint32_t> strumenti, campioni; // old index → new
        std::vector<std::uint32_t> ordineStrumenti, ordineCampioni;
        // Appends a copy of a record and returns a pointer to it for patching; each pointer is
        // used before the next append to that table, since growth can move the buffer.
        auto record = [](Byte& t, const std::uint8_t* r, std::uint32_t m) {
            t.insert(t.end(), r, r + m);
            return t.data() + t.size() - m;
        };

        // Presets, their zones and the instruments those name.
        std::set<std::pair<int, int>> trovati;
        for (std::uint32_t i = 0; i + 1 < phdr.n; ++i) {
            // A preset header holds the preset number at 20, the bank at 22 and its first bag at
            // 24; the key is (bank, program) to match programmiDelBrano.
            const std::pair<int, int> chiave{le16(phdr[i] + 22), le16(phdr[i] + 20)};
            if (!voluti.count(chiave))
                continue;
            trovati.insert(chiave);
            auto* r = record(nPhdr, phdr[i], 38);
            metti16(r + 24, static_cast<std::uint32_t>(nPbag.size() / 4));
            // A preset's zones run from its bag index up to the next header's, which is why the
            // loop stops before the last record.
            for (std::uint32_t b = le16(phdr[i] + 24); b < le16(phdr[i + 1] + 24); ++b) {
                auto* z = record(nPbag, pbag[b], 4);
                metti16(z, static_cast<std::uint32_t>(nPgen.size() / 4));
                metti16(z + 2, static_cast<std::uint32_t>(nPmod.size() / 10));
                for (std::uint32_t g = le16(pbag[b]); g < le16(pbag[b + 1]); ++g) {
                    auto* gr = record(nPgen, pgen[g], 4);
                    if (le16(gr) == kGenStrumento) {
                        const auto vecchio = le16(gr + 2);
                        // The new index is the map's size before insertion: old 57 becomes 0, old
                        // 12 then becomes 1, and old 57 again keeps 0.
                        auto [it, nuovo] = strumenti.emplace(vecchio, strumenti.size());
                        if (nuovo)
                            ordineStrumenti.push_back(vecchio);
                        metti16(gr + 2, it->second);
                    }
                }
                for (std::uint32_t m = le16(pbag[b] + 2); m < le16(pbag[b + 1] + 2); ++m)
                    record(nPmod, pmod[m], 10);
            }
        }
        if (trovati != voluti)
            throw std::runtime_error("the soundfont lacks a program the tune plays");
        // The synthesiser gives channel 10 the drum kit from the start and
        // complains when there is none: a tune without drums gets an empty one.
        if (!voluti.count({128, 0}))
            for (std::uint32_t i = 0; i + 1 < phdr.n; ++i)
                if (le16(phdr[i] + 22) == 128 && le16(phdr[i] + 20) == 0) {
                    metti16(record(nPhdr, phdr[i], 38) + 24,
                            static_cast<std::uint32_t>(nPbag.size() / 4));
                    break;
                }

        // The instruments, their zones and the samples those name.
        auto campione = [&](std::uint32_t vecchio) {
            auto [it, nuovo] = campioni.emplace(vecchio, campioni.size());
            if (nuovo)
                ordineCampioni.push_back(vecchio);
            return it->second;
        };
        // Instruments go out in first-seen order so each lands at its new index; the next
        // instrument's bag index bounds the zones, as for presets.
        for (const auto i : ordineStrumenti) {
            auto* r = record(nInst, inst[i], 22);
            metti16(r + 20, static_cast<std::uint32_t>(nIbag.size() / 4));
            for (std::uint32_t b = le16(inst[i] + 20); b < le16(inst[i + 1] + 20); ++b) {
                auto* z = record(nIbag, ibag[b], 4);
                metti16(z, static_cast<std::uint32_t>(nIgen.size() / 4));
                metti16(z + 2, static_cast<std::uint32_t>(nImod.size() / 10));
                for (std::uint32_t g = le16(ibag[b]); g < le16(ibag[b + 1]); ++g) {
                    auto* gr = record(nIgen, igen[g], 4);
                    if (le16(gr) == kGenCampione)
                        metti16(gr + 2, campione(le16(gr + 2)));
                }
                for (std::uint32_t m = le16(ibag[b] + 2); m < le16(ibag[b + 1] + 2); ++m)
                    record(nImod, imod[m], 10);
            }
        }
        // A stereo sample names its other half: that comes along.
        for (std::size_t k = 0; k < ordineCampioni.size(); ++k) {
            const auto* s = shdr[ordineCampioni[k]];
            if (le16(s + 44) & 0x06)
                campione(le16(s + 42));
        }

        // The samples' data, each followed by its zeros; points move with it.
        for (const auto c : ordineCampioni) {
            auto* r = record(nShdr, shdr[c], 46);
            // Offsets count 16-bit sample points, hence the doubling into bytes.
            const std::uint32_t inizio = le32(r + 20), fine = le32(r + 24);
            if (inizio > fine || fine * 2ull > smpl.dimensione)
                throw std::runtime_error("a sample lies outside the data");
            const auto nuovoInizio = static_cast<std::uint32_t>(nSmpl.size() / 2);
            nSmpl.insert(nSmpl.end(), smpl.dati + inizio * 2, smpl.dati + fine * 2);
            nSmpl.insert(nSmpl.end(), kZeriDopoCampione * 2, 0);
            // Start, end and loop points shift together: start 1000, end 1500, loop 1100 to 1400
            // at nuovoInizio 0 become 0, 500, 100, 400; with 46 zeros nSmpl then holds 546 points,
            // where the next sample starts.
            for (int campo : {20, 24, 28, 32})
                metti32(r + campo, le32(r + campo) - inizio + nuovoInizio);
            // at() finds the partner because the loop above added every linked sample.
            if (le16(r + 44) & 0x06)
                metti16(r + 42, campioni.at(le16(r + 42)));
        }

        // The tables' closing records.
        auto chiudi = [&](Byte& t, const std::uint8_t* ultimo, std::uint32_t m) {
            return record(t, ultimo, m);
        };
        // The closing records' indexes are set to the totals so the last real preset, zone and
        // instrument end where their tables end.
        metti16(chiudi(nPhdr, phdr[phdr.n - 1], 38) + 24,
                static_cast<std::uint32_t>(nPbag.size() / 4));
        {
            auto* z = chiudi(nPbag, pbag[pbag.n - 1], 4);
            metti16(z, static_cast<std::uint32_t>(nPgen.size() / 4));
            metti16(z + 2, static_cast<std::uint32_t>(nPmod.size() / 10));
        }
        chiudi(nPmod, pmod[pmod.n - 1], 10);
        chiudi(nPgen, pgen[pgen.n - 1], 4);
        metti16(chiudi(nInst, inst[inst.n - 1], 22) + 20,
                static_cast<std::uint32_t>(nIbag.size() / 4));
        {
            auto* z = chiudi(nIbag, ibag[ibag.n - 1], 4);
            metti16(z, static_cast<std::uint32_t>(nIgen.size() / 4));
            metti16(z + 2, static_cast<std::uint32_t>(nImod.size() / 10));
        }
        chiudi(nImod, imod[imod.n - 1], 10);
        chiudi(nIgen, igen[igen.n - 1], 4);
        chiudi(nShdr, shdr[shdr.n - 1], 46);

        // The INFO body, type included, is copied unchanged.
        const Byte info(liste["INFO"].dati, liste["INFO"].dati + liste["INFO"].dimensione);
        Byte corpo{'s', 'f', 'b', 'k'};
        aggiungi(corpo, "LIST", info);
        aggiungi(corpo, "LIST", lista("sdta", {{"smpl", nSmpl}}));
        aggiungi(corpo, "LIST",
                 lista("pdta", {{"phdr", nPhdr},
                                {"pbag", nPbag},
                                {"pmod", nPmod},
                                {"pgen", nPgen},
                                {"inst", nInst},
                                {"ibag", nIbag},
                                {"imod", nImod},
                                {"igen", nIgen},
                                {"shdr", nShdr}}));
        // RIFF sfbk with INFO, sdta and pdta in that order; every chunk size is computed by
        // aggiungi.
        Byte file;
        aggiungi(file, "RIFF", corpo);
        std::ofstream out(argv[3], std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()),
                  static_cast<std::streamsize>(file.size()));
        // A stream that failed to open or write fails the flush.
        if (!out.flush())
            throw std::runtime_error(std::string("cannot write ") + argv[3]);
    } catch (const std::exception& e) {
        // Failures exit with 1; a wrong argument count exits with 2.
        std::fprintf(stderr, "riduci_soundfont: %s\n", e.what());
        return 1;
    }
    return 0;
}
