// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Midi.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tastiella {

namespace {

// A cursor over the file's bytes; numbers are big-endian.
struct Lettore {
    std::span<const std::uint8_t> dati;
    std::size_t p = 0;

    bool resta(std::size_t n) const { return p <= dati.size() && dati.size() - p >= n; }
    std::uint32_t u32()
    {
        const std::uint32_t v = std::uint32_t{dati[p]} << 24 | std::uint32_t{dati[p + 1]} << 16 |
                                std::uint32_t{dati[p + 2]} << 8 | dati[p + 3];
        p += 4;
        return v;
    }
    std::uint16_t u16()
    {
        const auto v = static_cast<std::uint16_t>(dati[p] << 8 | dati[p + 1]);
        p += 2;
        return v;
    }
    bool etichetta(const char* t) const { return resta(4) && std::equal(t, t + 4, &dati[p]); }
    // A variable-length quantity inside a track that ends at fine.
    bool vlq(std::size_t fine, std::uint32_t& v)
    {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            if (p >= fine)
                return false;
            const std::uint8_t b = dati[p++];
            v = v << 7 | (b & 0x7f);
            if (!(b & 0x80))
                return true;
        }
        return false;
    }
};

// What a tick lasts: fixed under SMPTE time, otherwise a fraction of a
// quarter note, whose length the tempo changes set.
struct Divisione {
    double secondiPerTick = 0; // SMPTE time
    double tickPerSemiminima = 0;
};

struct Testa {
    std::uint16_t tracce = 0;
    Divisione divisione;
};

// Tempo changes: tick, microseconds per quarter note.
using MappaTempi = std::vector<std::pair<std::uint64_t, std::uint32_t>>;

std::optional<Divisione> leggiDivisione(std::uint16_t divisione)
{
    Divisione d;
    if (divisione & 0x8000) {
        const int fps = -static_cast<std::int8_t>(divisione >> 8);
        const int perFotogramma = divisione & 0xff;
        if (fps <= 0 || perFotogramma == 0)
            return std::nullopt;
        d.secondiPerTick = 1.0 / ((fps == 29 ? 29.97 : fps) * perFotogramma);
    } else {
        if (divisione == 0)
            return std::nullopt;
        d.tickPerSemiminima = divisione;
    }
    return d;
}

// The header chunk; leaves the cursor after it.
std::optional<Testa> leggiTesta(Lettore& l)
{
    if (!l.etichetta("MThd"))
        return std::nullopt;
    l.p += 4;
    if (!l.resta(4))
        return std::nullopt;
    const std::uint32_t lungTesta = l.u32();
    if (lungTesta < 6 || !l.resta(lungTesta))
        return std::nullopt;
    const std::size_t dopoTesta = l.p + lungTesta;
    l.u16(); // format
    Testa t;
    t.tracce = l.u16();
    const std::uint16_t divisione = l.u16();
    l.p = dopoTesta;
    const auto d = leggiDivisione(divisione);
    if (!d)
        return std::nullopt;
    t.divisione = *d;
    return t;
}

// Skips chunks of other kinds up to the next track and enters it: the
// track's end, or nothing when no whole track follows.
std::optional<std::size_t> apriTraccia(Lettore& l)
{
    while (l.resta(8) && !l.etichetta("MTrk")) {
        l.p += 4;
        const std::uint32_t n = l.u32();
        if (!l.resta(n))
            return std::nullopt;
        l.p += n;
    }
    if (!l.resta(8))
        return std::nullopt;
    l.p += 4;
    const std::uint32_t lung = l.u32();
    if (!l.resta(lung))
        return std::nullopt;
    return l.p + lung;
}

enum class Evento { Avanti, FineTraccia, Guasto };

// One event after its delta time, under the running status; a tempo change
// joins the map at its tick.
Evento leggiEvento(Lettore& l, std::size_t fine, std::uint64_t tick, std::uint8_t& stato,
                   MappaTempi& tempi)
{
    const auto& dati = l.dati;
    if (l.p >= fine)
        return Evento::Guasto;
    if (dati[l.p] & 0x80)
        stato = dati[l.p++];
    if (stato == 0xff) {
        if (l.p >= fine)
            return Evento::Guasto;
        const std::uint8_t tipo = dati[l.p++];
        std::uint32_t n;
        if (!l.vlq(fine, n) || fine - l.p < n)
            return Evento::Guasto;
        if (tipo == 0x51 && n == 3)
            tempi.emplace_back(tick, std::uint32_t{dati[l.p]} << 16 |
                                         std::uint32_t{dati[l.p + 1]} << 8 | dati[l.p + 2]);
        l.p += n;
        stato = 0;
        return tipo == 0x2f ? Evento::FineTraccia : Evento::Avanti;
    }
    if (stato == 0xf0 || stato == 0xf7) {
        std::uint32_t n;
        if (!l.vlq(fine, n) || fine - l.p < n)
            return Evento::Guasto;
        l.p += n;
        stato = 0;
        return Evento::Avanti;
    }
    if (stato >= 0x80 && stato < 0xf0) {
        const std::size_t n = (stato & 0xf0) == 0xc0 || (stato & 0xf0) == 0xd0 ? 1 : 2;
        if (fine - l.p < n)
            return Evento::Guasto;
        l.p += n;
        return Evento::Avanti;
    }
    return Evento::Guasto; // data byte with no running status
}

// Walks one track up to its end-of-track event or its chunk's end: the tick
// it ends at.
std::optional<std::uint64_t> percorriTraccia(Lettore& l, std::size_t fine, MappaTempi& tempi)
{
    std::uint64_t tick = 0;
    std::uint8_t stato = 0;
    while (l.p < fine) {
        std::uint32_t delta;
        if (!l.vlq(fine, delta))
            return std::nullopt;
        tick += delta;
        const auto e = leggiEvento(l, fine, tick, stato, tempi);
        if (e == Evento::Guasto)
            return std::nullopt;
        if (e == Evento::FineTraccia)
            break;
    }
    return tick;
}

// Seconds from the start to the last tick, through the tempo changes.
double secondiFino(std::uint64_t ultimoTick, const Divisione& d, MappaTempi tempi)
{
    if (d.secondiPerTick > 0)
        return static_cast<double>(ultimoTick) * d.secondiPerTick;
    std::stable_sort(tempi.begin(), tempi.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    double secondi = 0;
    std::uint64_t tickPrec = 0;
    std::uint32_t tempo = 500000; // 120 beats per minute until told otherwise
    for (const auto& [tick, nuovo] : tempi) {
        if (tick >= ultimoTick)
            break;
        secondi += static_cast<double>(tick - tickPrec) * tempo / (1e6 * d.tickPerSemiminima);
        tickPrec = tick;
        tempo = nuovo;
    }
    secondi += static_cast<double>(ultimoTick - tickPrec) * tempo / (1e6 * d.tickPerSemiminima);
    return secondi;
}

} // namespace

std::optional<double> DurataMidi(std::span<const std::uint8_t> dati)
{
    Lettore l{dati};
    const auto testa = leggiTesta(l);
    if (!testa)
        return std::nullopt;
    MappaTempi tempi;
    std::uint64_t ultimoTick = 0;
    for (int t = 0; t < testa->tracce; ++t) {
        const auto fine = apriTraccia(l);
        if (!fine)
            return std::nullopt;
        const auto tick = percorriTraccia(l, *fine, tempi);
        if (!tick)
            return std::nullopt;
        ultimoTick = std::max(ultimoTick, *tick);
        l.p = *fine;
    }
    return secondiFino(ultimoTick, testa->divisione, std::move(tempi));
}

} // namespace tastiella
