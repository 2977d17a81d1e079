// SPDX-License-Identifier: GPL-3.0-or-later
// The one UTF-8 decoder: strict, each invalid byte a U+FFFD of its own.
#include "common/Testo.h"

#include <gtest/gtest.h>

#include <vector>

namespace tastiella {
namespace {

// Decodifica returns how many bytes it read and sets c; the loop advances by that count, so each
// bad byte that yields its own U+FFFD shows up as one entry.
std::vector<char32_t> codici(std::string_view s)
{
    std::vector<char32_t> v;
    char32_t c = 0;
    for (std::size_t i = 0; i < s.size();) {
        i += Decodifica(s, i, c);
        v.push_back(c);
    }
    return v;
}

TEST(Decodifica, IsStrictAndReadsEachBadByteAlone)
{
    const struct {
        const char* nome;
        std::string byte;
        std::vector<char32_t> codici;
    } casi[] = {
        {"ascii", "ab", {'a', 'b'}},
        {"twoBytes", "\xC3\xB2", {0xF2}},
        {"threeBytes", "\xE2\x82\xAC", {0x20AC}},
        {"fourBytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"overlongSlash", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"overlongThree", "\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"pastTheLast", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"strayContinuation",
         "\x80"
         "a",
         {0xFFFD, 'a'}},
        {"cutShortAtTheEnd", "a\xC3", {'a', 0xFFFD}},
        {"missingContinuation",
         "\xC3"
         "a",
         {0xFFFD, 'a'}},
        {"windows1252Byte", "Nicol\xF2", {'N', 'i', 'c', 'o', 'l', 0xFFFD}},
    };
    // Overlong forms, a surrogate and code points past U+10FFFF are refused byte by byte. A lead
    // byte without its continuation gives up only itself, so the 'a' after it is still read.
    for (const auto& c : casi)
        EXPECT_EQ(codici(c.byte), c.codici) << c.nome;
}

} // namespace
} // namespace tastiella
