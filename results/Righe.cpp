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

} // namespace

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
        senzaFineRiga(utf8ACp1252(e.NomeAlunno)),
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
    if (!byte.empty() && kInizioFormula.find(byte.front()) != std::string_view::npos)
        return campoCsv(kDisinnesco + std::string(byte));
    return campoCsv(byte);
}

std::string RigaCsv(const EsitoEsercizio& e, const DataOra& quando)
{
    std::string r;
    r += campoNomeCsv(utf8ACp1252(e.NomeAlunno));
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
