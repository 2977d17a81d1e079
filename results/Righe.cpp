// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Righe.h"

#include "common/Testo.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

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

// The transliterators in the order they apply: the BGN romanisation for
// Cyrillic (what Italian schools' Russian and Ukrainian names are written
// with), every other script to Latin, Latin letters with marks to plain
// ones, and marks left alone dropped.
constexpr const char* kTraslitterazione =
    "Russian-Latin/BGN; Any-Latin; Latin-ASCII; [:Nonspacing Mark:] Remove";

// Made once, on the first name that needs it (that takes milliseconds), and
// used by one thread at a time: the game records on a thread of its own.
// Null when ICU's data is missing: then every such character is "?".
// `sempre`: the code page's letters too, else a run the code page holds
// whole stays as it is.
std::u32string traslitterato(const std::u32string& corsa, bool sempre)
{
    static std::mutex guardia;
    static std::unique_ptr<icu::Transliterator> traslitteratore = [] {
        UErrorCode esito = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8(kTraslitterazione), UTRANS_FORWARD, esito));
        return U_SUCCESS(esito) ? std::move(t) : nullptr;
    }();
    icu::UnicodeString testo = icu::UnicodeString::fromUTF32(
        reinterpret_cast<const UChar32*>(corsa.data()), static_cast<std::int32_t>(corsa.size()));
    // Letters typed as a base and its marks are first put together: what
    // the code page then holds stays as it is.
    UErrorCode esitoNfc = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(esitoNfc);
    if (U_SUCCESS(esitoNfc)) {
        icu::UnicodeString composto = nfc->normalize(testo, esitoNfc);
        if (U_SUCCESS(esitoNfc))
            testo = composto;
    }
    bool tuttoNelCodice = true;
    for (std::int32_t i = 0; i < testo.length(); i = testo.moveIndex32(i, 1))
        tuttoNelCodice =
            tuttoNelCodice && Cp1252DaUnicode(static_cast<char32_t>(testo.char32At(i))) >= 0;
    if (!tuttoNelCodice && !traslitteratore)
        return std::u32string(corsa.size(), U'?');
    if (traslitteratore && (sempre || !tuttoNelCodice)) {
        const std::lock_guard<std::mutex> blocco(guardia);
        traslitteratore->transliterate(testo);
    }
    std::u32string uscita(static_cast<std::size_t>(testo.countChar32()), U'\0');
    UErrorCode esito = U_ZERO_ERROR;
    testo.toUTF32(reinterpret_cast<UChar32*>(uscita.data()),
                  static_cast<std::int32_t>(uscita.size()), esito);
    return U_SUCCESS(esito) ? uscita : std::u32string(corsa.size(), U'?');
}

// C1 controls and the Unicode line separators count as controls.
bool controllo(char32_t c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// One character of UTF-8 at the start of the text, through the program's one
// decoder: its code and length, or length 0 for an invalid byte (which that
// decoder reads as a one-byte U+FFFD; a real U+FFFD has three).
std::size_t carattere(std::string_view s, char32_t& c)
{
    const std::size_t n = Decodifica(s, 0, c);
    return c == 0xFFFD && n == 1 ? 0 : n;
}

// Every run of the characters that do not pass as they are written through
// the transliterators: those Windows-1252 lacks, or with `ancheCp1252` every
// one outside ASCII.
std::string traslitteraCorse(std::string_view utf8, bool ancheCp1252)
{
    std::string out;
    std::u32string corsa;
    // A whole run at once: some scripts are written by context (a Greek
    // final sigma, Korean syllables), and a letter with a mark the code page
    // lacks may be followed by more marks.
    const auto svuota = [&] {
        if (corsa.empty())
            return;
        for (const char32_t c : traslitterato(corsa, ancheCp1252)) {
            if (Cp1252DaUnicode(c) >= 0 && !controllo(c))
                Codifica(c, out);
            else
                out += '?';
        }
        corsa.clear();
    };
    // Where the last character passed as it was starts, and which it is.
    std::size_t inizioUltima = 0;
    char32_t ultima = 0;
    while (!utf8.empty()) {
        char32_t c = 0;
        const std::size_t n = carattere(utf8, c);
        if (n == 0) {
            svuota();
            out += utf8.front();
            ultima = 0;
            utf8.remove_prefix(1);
            continue;
        }
        const bool marchio = c >= 0x300 && c <= 0x36F;
        const bool passa = controllo(c) || (ancheCp1252 ? c < 0x80 : Cp1252DaUnicode(c) >= 0);
        if (!marchio && passa) {
            svuota();
            inizioUltima = out.size();
            ultima = controllo(c) ? 0 : c;
            out.append(utf8.substr(0, n));
        } else {
            // A mark joins the letter before it: together they may be a
            // letter of the code page ("o" + U+0300 is "ò") or not ("e" +
            // U+0303).
            if (marchio && corsa.empty() && ultima != 0) {
                corsa += ultima;
                out.resize(inizioUltima);
            }
            ultima = 0;
            corsa += c;
        }
        utf8.remove_prefix(n);
    }
    svuota();
    return out;
}

} // namespace

std::string TraslitteraNome(std::string_view utf8)
{
    return traslitteraCorse(utf8, false);
}

std::string NomeSenzaSegni(std::string_view utf8)
{
    return traslitteraCorse(utf8, true);
}

std::string NomeCp1252(std::string_view utf8)
{
    const std::string latino = TraslitteraNome(utf8);
    std::string_view resto = latino;
    std::string out;
    while (!resto.empty()) {
        char32_t c = 0;
        const std::size_t n = carattere(resto, c);
        if (n == 0) {
            out += '?';
            resto.remove_prefix(1);
            continue;
        }
        resto.remove_prefix(n);
        if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
            out += '\x1B';
            continue;
        }
        const int b = Cp1252DaUnicode(c);
        out += b >= 0 ? static_cast<char>(b) : '?';
    }
    return out;
}

std::string Spazi(std::string byte)
{
    for (char& c : byte)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return byte;
}

std::string RiempiByte(std::string_view byte, std::size_t n)
{
    std::string out(byte.substr(0, n));
    out.append(n - out.size(), ' ');
    return out;
}

std::string DataOraRiga(const DataOra& q)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d %02d:%02d:%02d", q.mese, q.giorno, q.anno, q.ora,
                  q.minuto, q.secondo);
    return buf;
}

std::optional<DataOra> LeggiDataOra(std::string_view t)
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
        r += RiempiByte(c.intestazione, c.larghezzaIntestazione);
    r += kFineRiga;
    return r;
}

std::string RigaTesto(const EsitoEsercizio& e, const DataOra& quando)
{
    const std::string campi[kNumColonne] = {
        Spazi(NomeCp1252(e.NomeAlunno)),
        senzaFineRiga(Utf8ACp1252(e.NomeEsercizio)),
        std::string(kColonneTesto[cBattute].etichetta) + std::to_string(e.battuteMinuto),
        std::string(kColonneTesto[cErrori].etichetta) + std::to_string(e.Errori),
        DataOraRiga(quando),
        std::string(kColonneTesto[cAvanzamento].etichetta) + std::to_string(e.NumFrase)};
    std::string r;
    for (int i = 0; i < kNumColonne; ++i)
        r += RiempiByte(campi[i], kColonneTesto[i].larghezzaDati);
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

std::string CampoCsv(std::string_view byte)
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

std::string CampoNomeCsv(std::string_view byte)
{
    if (!byte.empty() && (kInizioFormula.find(byte.front()) != std::string_view::npos ||
                          byte.front() == '\t' || byte.front() == '\r'))
        return CampoCsv(kDisinnesco + Spazi(std::string(byte)));
    return CampoCsv(Spazi(std::string(byte)));
}

std::string RigaCsv(const EsitoEsercizio& e, const DataOra& quando)
{
    std::string r;
    r += CampoNomeCsv(NomeCp1252(e.NomeAlunno));
    r += kSeparatoreCsv;
    r += CampoCsv(Utf8ACp1252(e.NomeEsercizio));
    r += kSeparatoreCsv;
    r += std::to_string(e.battuteMinuto);
    r += kSeparatoreCsv;
    r += std::to_string(e.Errori);
    r += kSeparatoreCsv;
    r += DataOraRiga(quando);
    r += kSeparatoreCsv;
    r += std::to_string(e.NumFrase);
    r += kFineRiga;
    return r;
}

} // namespace tastiella
