// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Testo.h"

#include <array>

namespace tastiella {
namespace {

// Codes 0x80..0x9F of Windows-1252; 0xFFFD where the code page has a hole.
constexpr std::array<char32_t, 32> kAlti{
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

} // namespace

std::size_t Decodifica(std::string_view s, std::size_t i, char32_t& c)
{
    // The caller must ensure i < s.size(); the byte is read without a check.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    // The lead byte fixes the length, and minimo rejects overlong forms: C0 80 decodes to 0, which
    // is below 0x80.
    std::size_t n = 0;
    char32_t v = 0;
    char32_t minimo = 0;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        v = b0 & 0x1F;
        minimo = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        v = b0 & 0x0F;
        minimo = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        v = b0 & 0x07;
        minimo = 0x10000;
    } else {
        // A continuation byte (0x80..0xBF) or 0xF8..0xFF cannot start a sequence.
        c = 0xFFFD;
        return 1;
    }
    // A sequence cut short by the end of the text.
    if (i + n > s.size()) {
        c = 0xFFFD;
        return 1;
    }
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            c = 0xFFFD;
            return 1;
        }
        v = (v << 6) | (b & 0x3F);
    }
    // ED A0 80 decodes to 0xD800, a surrogate, and is rejected as one byte.
    if (v < minimo || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
        c = 0xFFFD;
        return 1;
    }
    c = v;
    return n;
}

void Codifica(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // Two bytes up to U+07FF: U+00E9 becomes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t UnicodeDaCp1252(unsigned char codice)
{
    // Only 0x80..0x9F differ from Latin-1; every other code equals its code point.
    if (codice >= 0x80 && codice <= 0x9F)
        return kAlti[codice - 0x80];
    return codice;
}

int Cp1252DaUnicode(char32_t c)
{
    // U+0080..U+009F are not in this range and not in the table, so they give -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (std::size_t i = 0; i < kAlti.size(); ++i)
        if (kAlti[i] == c && c != 0xFFFD)
            return static_cast<int>(0x80 + i);
    return -1;
}

std::size_t LunghezzaCaratteri(std::string_view utf8)
{
    std::size_t n = 0;
    char32_t c;
    // Each step advances at least one byte, so the loop ends and every invalid byte counts once.
    for (std::size_t i = 0; i < utf8.size(); i += Decodifica(utf8, i, c))
        ++n;
    return n;
}

std::string Riempi(std::string_view utf8, std::size_t n)
{
    std::string out;
    std::size_t contati = 0;
    char32_t c;
    std::size_t i = 0;
    while (i < utf8.size() && contati < n) {
        const std::size_t l = Decodifica(utf8, i, c);
        // Copies the original bytes, so an invalid byte is kept rather than replaced.
        out.append(utf8.substr(i, l));
        i += l;
        ++contati;
    }
    // With "abc" and n = 5, two spaces are added; a longer text gets none.
    out.append(n - contati, ' ');
    return out;
}

std::string SenzaPrimo(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    char32_t c;
    // Drops one code point, or a single invalid byte.
    return std::string(utf8.substr(Decodifica(utf8, 0, c)));
}

int PrimoCodiceCp1252(std::string_view utf8)
{
    if (utf8.empty())
        return -1;
    char32_t c;
    Decodifica(utf8, 0, c);
    const int codice = Cp1252DaUnicode(c);
    // An invalid first byte decodes to U+FFFD, which has no code, so it also gives '?'.
    return codice < 0 ? '?' : codice;
}

bool Utf8Valido(std::string_view byte)
{
    char32_t c;
    for (std::size_t i = 0; i < byte.size();) {
        const std::size_t l = Decodifica(byte, i, c);
        // A genuine encoded U+FFFD (EF BF BD) is valid; any other U+FFFD marks a decoding error.
        if (c == 0xFFFD && !(l == 3 && byte.substr(i, 3) == "\xEF\xBF\xBD"))
            return false;
        i += l;
    }
    return true;
}

std::string Utf8ACp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    char32_t c;
    for (std::size_t i = 0; i < utf8.size();) {
        i += Decodifica(utf8, i, c);
        const int codice = Cp1252DaUnicode(c);
        // Each invalid byte becomes its own '?'.
        out += codice < 0 ? '?' : static_cast<char>(codice);
    }
    return out;
}

std::string Cp1252AUtf8(std::string_view byte)
{
    std::string out;
    // Twice the size is only a hint; three-byte characters such as the euro sign make the string
    // grow.
    out.reserve(byte.size() * 2);
    for (char b : byte)
        Codifica(UnicodeDaCp1252(static_cast<unsigned char>(b)), out);
    return out;
}

int MaiuscolaCp1252(int codice)
{
    if (codice >= 'a' && codice <= 'z')
        return codice - 32;
    // 0xDF (ß) lies outside this range and is left unchanged.
    if (codice >= 0xE0 && codice <= 0xFE && codice != 0xF7)
        return codice - 32; // à..þ to À..Þ, but not the division sign
    switch (codice) {
    case 0x9A:
        return 0x8A; // š
    case 0x9C:
        return 0x8C; // œ
    case 0x9E:
        return 0x8E; // ž
    case 0xFF:
        // ÿ has its capital in the 0x80..0x9F block, not 32 codes lower.
        return 0x9F; // ÿ
    default:
        return codice;
    }
}

} // namespace tastiella
