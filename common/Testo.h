// SPDX-License-Identifier: GPL-3.0-or-later
// Text helpers. Inside the program text is UTF-8; the 8-bit character set of
// keys and of the files shared with other machines is Windows-1252.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tastiella {

// Number of characters (code points) of a UTF-8 text; an invalid byte counts
// as one character.
std::size_t LunghezzaCaratteri(std::string_view utf8);

// Cut or filled with spaces at the end to exactly n characters.
std::string Riempi(std::string_view utf8, std::size_t n);

// The text without its first character (empty stays empty).
std::string SenzaPrimo(std::string_view utf8);

// Windows-1252 code of the first character, or -1 for an empty text; a
// character outside Windows-1252 gives '?' (63).
int PrimoCodiceCp1252(std::string_view utf8);

bool Utf8Valido(std::string_view byte);

// Decodes the code point at byte i; returns its length in bytes. Strict: an
// overlong form, a surrogate, a value past U+10FFFF, a stray or missing
// continuation byte each read as U+FFFD and one byte, so every later byte is
// looked at again. The one decoder of the program.
std::size_t Decodifica(std::string_view s, std::size_t i, char32_t& c);

// Appends the UTF-8 bytes of one character.
void Codifica(char32_t c, std::string& out);

// UTF-8 to Windows-1252: one byte per character, '?' for a character that
// Windows-1252 cannot hold (and for invalid UTF-8 bytes).
std::string Utf8ACp1252(std::string_view utf8);
// Windows-1252 to UTF-8; the five unassigned codes map to U+FFFD.
std::string Cp1252AUtf8(std::string_view byte);

// The Unicode character of a Windows-1252 code (0..255), 0xFFFD if unassigned.
char32_t UnicodeDaCp1252(unsigned char codice);
// The Windows-1252 code of a Unicode character, or -1.
int Cp1252DaUnicode(char32_t c);

// Upper case of a Windows-1252 code the way Windows does it for that code
// page: a-z, the accented small letters, š œ ž ÿ. Codes 0..255 only.
int MaiuscolaCp1252(int codice);

} // namespace tastiella
