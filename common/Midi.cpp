// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Midi.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tastiella {

std::optional<double> DurataMidi(std::span<const std::uint8_t> dati)
{
    std::size_t p = 0;
    auto resta = [&](std::size_t n) { return p <= dati.size() && dati.size() - p >= n; };
    auto u32 = [&] {
        const std::uint32_t v = std::uint32_t{dati[p]} << 24 | std::uint32_t{dati[p + 1]} << 16 |
                                std::uint32_t{dati[p + 2]} << 8 | dati[p + 3];
        p += 4;
        return v;
    };
    auto u16 = [&] {
        const auto v = static_cast<std::uint16_t>(dati[p] << 8 | dati[p + 1]);
        p += 2;
        return v;
    };
    auto etichetta = [&](const char* t) { return resta(4) && std::equal(t, t + 4, &dati[p]); };

    if (!etichetta("MThd"))
        return std::nullopt;
    p += 4;
    if (!resta(4))
        return std::nullopt;
    const std::uint32_t lungTesta = u32();
    if (lungTesta < 6 || !resta(lungTesta))
        return std::nullopt;
    const std::size_t dopoTesta = p + lungTesta;
    u16(); // format
    const std::uint16_t tracce = u16();
    const std::uint16_t divisione = u16();
    p = dopoTesta;

    double secondiPerTick = 0; // SMPTE time: fixed
    double tickPerSemiminima = 0;
    if (divisione & 0x8000) {
        const int fps = -static_cast<std::int8_t>(divisione >> 8);
        const int perFotogramma = divisione & 0xff;
        if (fps <= 0 || perFotogramma == 0)
            return std::nullopt;
        secondiPerTick = 1.0 / ((fps == 29 ? 29.97 : fps) * perFotogramma);
    } else {
        if (divisione == 0)
            return std::nullopt;
        tickPerSemiminima = divisione;
    }

    std::vector<std::pair<std::uint64_t, std::uint32_t>> tempi; // tick, microseconds per quarter
    std::uint64_t ultimoTick = 0;
    for (int t = 0; t < tracce; ++t) {
        // Skip chunks of other kinds up to the next track.
        while (resta(8) && !etichetta("MTrk")) {
            p += 4;
            const std::uint32_t l = u32();
            if (!resta(l))
                return std::nullopt;
            p += l;
        }
        if (!resta(8))
            return std::nullopt;
        p += 4;
        const std::uint32_t lung = u32();
        if (!resta(lung))
            return std::nullopt;
        const std::size_t fineTraccia = p + lung;
        auto vlq = [&](std::uint32_t& v) {
            v = 0;
            for (int i = 0; i < 4; ++i) {
                if (p >= fineTraccia)
                    return false;
                const std::uint8_t b = dati[p++];
                v = v << 7 | (b & 0x7f);
                if (!(b & 0x80))
                    return true;
            }
            return false;
        };
        std::uint64_t tick = 0;
        std::uint8_t stato = 0;
        while (p < fineTraccia) {
            std::uint32_t delta;
            if (!vlq(delta))
                return std::nullopt;
            tick += delta;
            if (p >= fineTraccia)
                return std::nullopt;
            if (dati[p] & 0x80)
                stato = dati[p++];
            if (stato == 0xff) {
                if (p >= fineTraccia)
                    return std::nullopt;
                const std::uint8_t tipo = dati[p++];
                std::uint32_t l;
                if (!vlq(l) || fineTraccia - p < l)
                    return std::nullopt;
                if (tipo == 0x51 && l == 3)
                    tempi.emplace_back(tick, std::uint32_t{dati[p]} << 16 |
                                                 std::uint32_t{dati[p + 1]} << 8 | dati[p + 2]);
                p += l;
                stato = 0;
                if (tipo == 0x2f)
                    break;
            } else if (stato == 0xf0 || stato == 0xf7) {
                std::uint32_t l;
                if (!vlq(l) || fineTraccia - p < l)
                    return std::nullopt;
                p += l;
                stato = 0;
            } else if (stato >= 0x80 && stato < 0xf0) {
                const std::size_t n = (stato & 0xf0) == 0xc0 || (stato & 0xf0) == 0xd0 ? 1 : 2;
                if (fineTraccia - p < n)
                    return std::nullopt;
                p += n;
            } else {
                return std::nullopt; // data byte with no running status
            }
        }
        ultimoTick = std::max(ultimoTick, tick);
        p = fineTraccia;
    }

    if (secondiPerTick > 0)
        return static_cast<double>(ultimoTick) * secondiPerTick;
    std::stable_sort(tempi.begin(), tempi.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    double secondi = 0;
    std::uint64_t tickPrec = 0;
    std::uint32_t tempo = 500000; // 120 beats per minute until told otherwise
    for (const auto& [tick, nuovo] : tempi) {
        if (tick >= ultimoTick)
            break;
        secondi += static_cast<double>(tick - tickPrec) * tempo / (1e6 * tickPerSemiminima);
        tickPrec = tick;
        tempo = nuovo;
    }
    secondi += static_cast<double>(ultimoTick - tickPrec) * tempo / (1e6 * tickPerSemiminima);
    return secondi;
}

} // namespace tastiella
