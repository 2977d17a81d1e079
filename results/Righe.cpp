#include "results/Righe.h"

#include "common/Testo.h"

#include <cstdio>

namespace tastiella {
namespace {

constexpr std::string_view kFineRiga = "\r\n";

// A line end inside a name would split a row of the fixed-width table.
std::string senzaFineRiga(std::string byte)
{
    for (char& c : byte)
        if (c == '\r' || c == '\n')
            c = ' ';
    return byte;
}

// Base letters of U+0100..U+017F (Latin Extended-A); '*' marks the two
// ligatures, which become two letters. Those the code page has (Œ œ Š š Ÿ
// Ž ž) never reach this table.
constexpr std::string_view kLatinoEsteso = "AaAaAaCcCcCcCcDd"
                                           "DdEeEeEeEeEeGgGg"
                                           "GgGgHhHhIiIiIiIi"
                                           "Ii**JjKkkLlLlLlL"
                                           "lLlNnNnNnnNnOoOo"
                                           "OoOoRrRrRrSsSsSs"
                                           "SsTtTtTtUuUuUuUu"
                                           "UuUuWwYyYZzZzZzs";
// U+01CD..U+01DC: the letters with caron and the pinyin ones.
constexpr std::string_view kCaron = "AaIiOoUuUuUuUuUu";

std::string_view traslitterazione(char32_t c)
{
    static const std::string_view ij[] = {"IJ", "ij"};
    if (c == 0x132 || c == 0x133)
        return ij[c - 0x132];
    if (c >= 0x100 && c <= 0x17F)
        return kLatinoEsteso.substr(c - 0x100, 1);
    if (c >= 0x1CD && c <= 0x1DC)
        return kCaron.substr(c - 0x1CD, 1);
    switch (c) {
    case 0x218: // Ș, Romanian
        return "S";
    case 0x219:
        return "s";
    case 0x21A: // Ț
        return "T";
    case 0x21B:
        return "t";
    case 0x180:
        return "b";
    case 0x197:
        return "I";
    case 0x1A0:
    case 0x1A2:
        return "O";
    case 0x1A1:
    case 0x1A3:
        return "o";
    case 0x1AF:
        return "U";
    case 0x1B0:
        return "u";
    case 0x1E9E:
        return "SS";
    case 0x2010:
    case 0x2011:
        return "-";
    default:
        return {};
    }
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

std::string IntestazioneTesto()
{
    std::string r;
    r += riempiByte("Nome alunno ", 25);
    r += riempiByte("Esercizio", 21);
    r += riempiByte("Punti-B/m ", 10);
    r += riempiByte("Errori", 10);
    r += riempiByte(std::string("Data") + "   " + "Ora", 20);
    r += riempiByte("Avanzamento", 5);
    r += kFineRiga;
    return r;
}

std::string RigaTesto(const EsitoEsercizio& e, const DataOra& quando)
{
    std::string r;
    r += riempiByte(spazi(nomeCp1252(e.NomeAlunno)), 25);
    r += riempiByte(senzaFineRiga(utf8ACp1252(e.NomeEsercizio)), 22);
    r += riempiByte("B/m:" + std::to_string(e.battuteMinuto), 9);
    r += riempiByte("Err:" + std::to_string(e.Errori), 10);
    r += riempiByte(dataOraRiga(quando), 20);
    r += riempiByte("Av:" + std::to_string(e.NumFrase), 5);
    r += kFineRiga;
    return r;
}

std::string IntestazioneCsv()
{
    return std::string("Nome alunno;Esercizio;Punti-B/m;Errori;Data;Avanzamento") +
           std::string(kFineRiga);
}

std::string campoCsv(std::string_view byte)
{
    if (byte.find_first_of(";\"\r\n") == std::string_view::npos)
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
    if (!byte.empty() && std::string_view("=+-@\t\r").find(byte.front()) != std::string_view::npos)
        return campoCsv("'" + spazi(std::string(byte)));
    return campoCsv(spazi(std::string(byte)));
}

std::string RigaCsv(const EsitoEsercizio& e, const DataOra& quando)
{
    std::string r;
    r += campoNomeCsv(nomeCp1252(e.NomeAlunno));
    r += ';';
    r += campoCsv(utf8ACp1252(e.NomeEsercizio));
    r += ';';
    r += std::to_string(e.battuteMinuto);
    r += ';';
    r += std::to_string(e.Errori);
    r += ';';
    r += dataOraRiga(quando);
    r += ';';
    r += std::to_string(e.NumFrase);
    r += kFineRiga;
    return r;
}

} // namespace tastiella
