// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/Esporta.h"

#include "results/Righe.h"

#include <cmath>
#include <cstdio>

namespace tastiella {
namespace {

// Every table opens with this mark before its header row, as the header file asks; CsvClasse and
// CsvStoria each put it first.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Joins the fields with kSeparatoreCsv and ends the row with kFineRiga. Only the first field goes
// through CampoNomeCsv, because both tables put the pupil's name first; every other field goes
// through CampoCsv. An empty vector yields kFineRiga alone.
std::string riga(const std::vector<std::string>& campi)
{
    std::string r;
    for (std::size_t i = 0; i < campi.size(); ++i) {
        if (i > 0)
            r += kSeparatoreCsv;
        r += i == 0 ? CampoNomeCsv(campi[i]) : CampoCsv(campi[i]);
    }
    r += kFineRiga;
    return r;
}

} // namespace

std::string DataIso(const DataOra& d)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.anno, d.mese, d.giorno, d.ora,
                  d.minuto, d.secondo);
    return buf;
}

std::string NumeroDecimale(double v)
{
    char buf[64];
    // Rounds to tenths before formatting, then turns the point into a comma. For example, 12.46
    // becomes round(124.6) = 125, then 12.5, then "12,5".
    std::snprintf(buf, sizeof buf, "%.1f", std::round(v * 10) / 10);
    std::string s = buf;
    for (char& c : s)
        if (c == '.')
            c = ',';
    return s;
}

std::string NomeTendenza(Tendenza t)
{
    switch (t) {
    case Tendenza::Su:
        return DA_TRADURRE("Esporta", "in crescita");
    case Tendenza::Stabile:
        return DA_TRADURRE("Esporta", "stabile");
    case Tendenza::Giu:
        return DA_TRADURRE("Esporta", "in calo");
    // Nessuna falls through to the empty string, so the trend cell stays blank.
    case Tendenza::Nessuna:
        break;
    }
    return {};
}

static std::string motivi(const RiepilogoAlunno& a)
{
    std::string m;
    // Reasons are joined with "; " and always in their Italian wording, so the export is the same
    // on any machine.
    for (const auto& s : a.segnalazioni)
        m += (m.empty() ? "" : "; ") + s.parole.italiano();
    return m;
}

std::string CsvClasse(const std::vector<RiepilogoAlunno>& alunni)
{
    std::string t(kBom);
    t += riga({std::begin(kIntestazioniCsvClasse), std::end(kIntestazioniCsvClasse)});
    // The order of these eleven fields must match kIntestazioniCsvClasse.
    for (const auto& a : alunni)
        t += riga({a.nome, std::to_string(a.esercizi), std::to_string(a.livelloMassimo),
                   DataIso(a.ultimo), std::to_string(a.livelloUltimo),
                   std::to_string(a.battuteUltime), std::to_string(a.battuteMigliori),
                   NumeroDecimale(a.battuteMediana5), NumeroDecimale(a.erroriPerEsercizio),
                   NomeTendenza(a.tendenza), motivi(a)});
    return t;
}

std::string CsvStoria(const std::string& nome, const std::vector<ProvaRegistrata>& storia)
{
    std::string t(kBom);
    t += riga({std::begin(kIntestazioniCsvStoria), std::end(kIntestazioniCsvStoria)});
    // The name is repeated on every row, so each row stands alone once sorted or filtered in a
    // spreadsheet.
    for (const auto& e : storia)
        t += riga({nome, DataIso(e.quando), std::to_string(e.livello),
                   std::to_string(e.battuteMinuto), std::to_string(e.errori),
                   std::to_string(e.frasi)});
    return t;
}

} // namespace tastiella
