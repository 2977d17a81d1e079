// SPDX-License-Identifier: GPL-3.0-or-later
// Small Standard MIDI Files built byte by byte, for the tests that read or
// play a tune.
#pragma once

#include <cstdint>
#include <vector>

namespace tastiella::test {

// A Standard MIDI File made of tracks of raw events (delta times included).
inline std::vector<std::uint8_t> midi(std::uint16_t divisione,
                                      const std::vector<std::vector<std::uint8_t>>& tracce)
{
    std::vector<std::uint8_t> d{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    auto u16 = [&](std::uint16_t v) {
        d.push_back(static_cast<std::uint8_t>(v >> 8));
        d.push_back(static_cast<std::uint8_t>(v));
    };
    u16(static_cast<std::uint16_t>(tracce.size()));
    u16(divisione);
    for (const auto& t : tracce) {
        d.insert(d.end(), {'M', 'T', 'r', 'k'});
        const auto n = static_cast<std::uint32_t>(t.size());
        d.insert(d.end(), {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                           static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
        d.insert(d.end(), t.begin(), t.end());
    }
    return d;
}

// Events of one note lasting the given delta (a two-byte variable length).
inline std::vector<std::uint8_t> nota(std::uint16_t durata)
{
    return {0x00,
            0x90,
            60,
            100,
            static_cast<std::uint8_t>(0x80 | (durata >> 7)),
            static_cast<std::uint8_t>(durata & 0x7f),
            0x80,
            60,
            0,
            0x00,
            0xff,
            0x2f,
            0x00};
}

inline std::vector<std::uint8_t> unisci(std::vector<std::uint8_t> a,
                                        const std::vector<std::uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// tempo in microseconds per quarter note, at delta 0
inline std::vector<std::uint8_t> tempo(std::uint32_t us)
{
    return {0x00,
            0xff,
            0x51,
            0x03,
            static_cast<std::uint8_t>(us >> 16),
            static_cast<std::uint8_t>(us >> 8),
            static_cast<std::uint8_t>(us)};
}

} // namespace tastiella::test
