// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Righe.h"

#include "common/Testo.h"

#include <cstdio>

namespace tastiella {
namespace {

// A line end inside a name would split a row of the fixed-width table.
std::string senzaFineRiga(std::string byte)
{
    for (char& c : byte)
        if (c == '\r' || c == '\n')
            c = ' ';
    return byte;
}

// Characters Windows-1252 cannot hold, written with the letters they are
// made of; a hyphen that is not the ASCII one becomes that one.
std::string_view traslitterazione(char32_t c)
{
    if (c == 0x2010 || c == 0x2011)
        return "-";
    return letteraBase(c);
}

// One character of UTF-8 at the start of the text: its code and length, or
// length 0 for an invalid byte.
std::size_t decodifica(std::string_view s, char32_t& c)
{
    const auto b = static_cast<unsigned char>(s[0]);
    std::size_t n = 0;
    if (b < 0x80) {
        c = b;
        return 1;
    }
    if ((b & 0xE0) == 0xC0) {
        c = b & 0x1F;
        n = 2;
    } else if ((b & 0xF0) == 0xE0) {
        c = b & 0x0F;
        n = 3;
    } else if ((b & 0xF8) == 0xF0) {
        c = b & 0x07;
        n = 4;
    } else {
        return 0;
    }
    if (s.size() < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        const auto t = static_cast<unsigned char>(s[i]);
        if ((t & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (t & 0x3F);
    }
    const char32_t minimo[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < minimo[n] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
        return 0;
    return n;
}

bool cifra(char c)
{
    return c >= '0' && c <= '9';
}

// "mm-dd-yyyy hh:mm:ss"
bool dataOra(std::string_view s)
{
    static constexpr std::string_view modello = "00-00-0000 00:00:00";
    if (s.size() != modello.size())
        return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (modello[i] == '0' ? !cifra(s[i]) : s[i] != modello[i])
            return false;
    return true;
}

} // namespace

std::string nomeCp1252(std::string_view utf8)
{
    std::string out;
    while (!utf8.empty()) {
        char32_t c = 0;
        const std::size_t n = decodifica(utf8, c);
        if (n == 0) {
            out += '?';
            utf8.remove_prefix(1);
            continue;
        }
        utf8.remove_prefix(n);
        // C1 controls and the Unicode line separators count as controls.
        if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
            out += '\x1B';
            continue;
        }
        if (const int b = cp1252DaUnicode(c); b >= 0) {
            out += static_cast<char>(b);
            continue;
        }
        const auto t = traslitterazione(c);
        out += t.empty() ? std::string_view("?") : t;
    }
    return out;
}

std::string spazi(std::string byte)
{
    for (char& c : byte)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return byte;
}

bool rigaInteraTesto(std::string_view r)
{
    const std::string intestazione = IntestazioneTesto();
    if (r == std::string_view(intestazione).substr(0, intestazione.size() - 2))
        return true;
    return r.size() == 91 && r.substr(47, 4) == "B/m:" && r.substr(56, 4) == "Err:" &&
           dataOra(r.substr(66, 19)) && r.substr(86, 3) == "Av:";
}

bool rigaInteraCsv(std::string_view r)
{
    const std::string intestazione = IntestazioneCsv();
    if (r == std::string_view(intestazione).substr(0, intestazione.size() - 2))
        return true;
    const auto ultimo = r.rfind(';');
    if (ultimo == std::string_view::npos || ultimo + 1 == r.size() || ultimo < 20)
        return false;
    for (char c : r.substr(ultimo + 1))
        if (!cifra(c))
            return false;
    return r[ultimo - 20] == ';' && dataOra(r.substr(ultimo - 19, 19));
}

std::string riempiByte(std::string_view byte, std::size_t n)
{
    std::string out(byte.substr(0, n));
    out.append(n - out.size(), ' ');
    return out;
}

std::string dataOraRiga(const DataOra& q)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d %02d:%02d:%02d", q.mese, q.giorno, q.anno, q.ora,
                  q.minuto, q.secondo);
    return buf;
}

std::optional<DataOra> leggiDataOra(std::string_view t)
{
    // Digits where "mm-dd-yyyy hh:mm:ss" has them, its separators elsewhere.
    constexpr std::string_view forma = "00-00-0000 00:00:00";
    static_assert(forma.size() == kLunghezzaDataOra);
    if (t.size() != forma.size())
        return std::nullopt;
    for (std::size_t i = 0; i < forma.size(); ++i) {
        const bool cifra = t[i] >= '0' && t[i] <= '9';
        if (forma[i] == '0' ? !cifra : t[i] != forma[i])
            return std::nullopt;
    }
    auto numero = [&](std::size_t da, std::size_t n) {
        int v = 0;
        for (std::size_t i = da; i < da + n; ++i)
            v = v * 10 + (t[i] - '0');
        return v;
    };
    DataOra d;
    d.mese = numero(0, 2);
    d.giorno = numero(3, 2);
    d.anno = numero(6, 4);
    d.ora = numero(11, 2);
    d.minuto = numero(14, 2);
    d.secondo = numero(17, 2);
    const bool bisestile = (d.anno % 4 == 0 && d.anno % 100 != 0) || d.anno % 400 == 0;
    constexpr int giorni[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.mese < 1 || d.mese > 12 || d.giorno < 1 ||
        d.giorno > giorni[d.mese - 1] + (d.mese == 2 && bisestile ? 1 : 0) || d.ora > 23 ||
        d.minuto > 59 || d.secondo > 59)
        return std::nullopt;
    return d;
}

std::string IntestazioneTesto()
{
    std::string r;
    for (const auto& c : kColonneTesto)
        r += riempiByte(c.intestazione, c.larghezzaIntestazione);
    r += kFineRiga;
    return r;
}

std::string RigaTesto(const EsitoEsercizio& e, const DataOra& quando)
{
    const std::string campi[kNumColonne] = {
        spazi(nomeCp1252(e.NomeAlunno)),
        senzaFineRiga(utf8ACp1252(e.NomeEsercizio)),
        std::string(kColonneTesto[cBattute].etichetta) + std::to_string(e.battuteMinuto),
        std::string(kColonneTesto[cErrori].etichetta) + std::to_string(e.Errori),
        dataOraRiga(quando),
        std::string(kColonneTesto[cAvanzamento].etichetta) + std::to_string(e.NumFrase)};
    std::string r;
    for (int i = 0; i < kNumColonne; ++i)
        r += riempiByte(campi[i], kColonneTesto[i].larghezzaDati);
    r += kFineRiga;
    return r;
}

std::string IntestazioneCsv()
{
    std::string r;
    for (int i = 0; i < kNumColonne; ++i) {
        if (i > 0)
            r += kSeparatoreCsv;
        r += kIntestazioniCsv[i];
    }
    r += kFineRiga;
    return r;
}

std::string campoCsv(std::string_view byte)
{
    constexpr char daQuotare[] = {kSeparatoreCsv, '"', '\r', '\n', '\0'};
    if (byte.find_first_of(daQuotare) == std::string_view::npos)
        return std::string(byte);
    std::string out = "\"";
    for (char c : byte) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string campoNomeCsv(std::string_view byte)
{
    if (!byte.empty() && (kInizioFormula.find(byte.front()) != std::string_view::npos ||
                          byte.front() == '\t' || byte.front() == '\r'))
        return campoCsv(kDisinnesco + spazi(std::string(byte)));
    return campoCsv(spazi(std::string(byte)));
}

std::string RigaCsv(const EsitoEsercizio& e, const DataOra& quando)
{
    std::string r;
    r += campoNomeCsv(nomeCp1252(e.NomeAlunno));
    r += kSeparatoreCsv;
    r += campoCsv(utf8ACp1252(e.NomeEsercizio));
    r += kSeparatoreCsv;
    r += std::to_string(e.battuteMinuto);
    r += kSeparatoreCsv;
    r += std::to_string(e.Errori);
    r += kSeparatoreCsv;
    r += dataOraRiga(quando);
    r += kSeparatoreCsv;
    r += std::to_string(e.NumFrase);
    r += kFineRiga;
    return r;
}

} // namespace tastiella
