// SPDX-License-Identifier: GPL-3.0-or-later
// "DatiTasti.csv": the keys of each exercise, letter by letter.
#include "results/Righe.h"

#include "common/Testo.h"

#include <algorithm>
#include <vector>

namespace tastiella {
namespace {

// A key or a letter as a name that holds none of the field's separators.
std::string nomeTasto(int codice)
{
    // Named keys are checked first, so a space becomes "_" and Backspace, Tab, Enter and Esc get
    // their file names before the letter test.
    for (const NomeTasto& n : kNomiTasti)
        if (n.codice == codice)
            return std::string(n.nelFile);
    // Only ASCII letters, digits and the code page's 0xC0–0xFF letters pass as one byte, so no
    // name can hold ";", space, ":", ">" or "/".
    const bool semplice = (codice >= 'a' && codice <= 'z') || (codice >= 'A' && codice <= 'Z') ||
                          (codice >= '0' && codice <= '9') || (codice >= 0xC0 && codice <= 0xFF);
    if (semplice)
        return std::string(1, static_cast<char>(codice));
    // Anything else goes by its code, e.g. ";" (59) is written "#59".
    return "#" + std::to_string(codice);
}

} // namespace

std::string IntestazioneTasti()
{
    std::string r;
    for (const std::string_view campo : kIntestazioniTasti) {
        if (!r.empty())
            r += kSeparatoreCsv;
        r += campo;
    }
    r += kFineRiga;
    return r;
}

std::string RigaTasti(const EsitoEsercizio& e, const DataOra& quando)
{
    std::string lettere, confusioni;
    for (const auto& [codice, l] : e.Tasti.lettere) {
        if (!lettere.empty())
            lettere += ' ';
        lettere +=
            nomeTasto(codice) + ":" + std::to_string(l.chiesta) + "/" + std::to_string(l.sbagliata);
        // The keys most often typed in its place, most first.
        std::vector<std::pair<int, int>> tasti(l.tasti.begin(), l.tasti.end());
        // Most frequent first; stable_sort keeps tied keys in the order l.tasti gives them.
        std::stable_sort(tasti.begin(), tasti.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        // Only the first kConfusioniPerLettera (3) survive: five confused keys write three.
        if (tasti.size() > kConfusioniPerLettera)
            tasti.resize(kConfusioniPerLettera);
        for (const auto& [tasto, volte] : tasti) {
            if (!confusioni.empty())
                confusioni += ' ';
            confusioni += nomeTasto(codice) + ">" + nomeTasto(tasto) + ":" + std::to_string(volte);
        }
    }
    std::string r;
    r += CampoNomeCsv(NomeCp1252(e.NomeAlunno));
    r += kSeparatoreCsv;
    r += CampoCsv(Utf8ACp1252(e.NomeEsercizio));
    r += kSeparatoreCsv;
    r += DataOraRiga(quando);
    r += kSeparatoreCsv;
    // The cast truncates the seconds toward zero: 59.9 becomes "59".
    r += std::to_string(static_cast<long long>(e.Secondi));
    r += kSeparatoreCsv;
    r += std::to_string(e.Battute);
    r += kSeparatoreCsv;
    r += std::to_string(e.Errori);
    r += kSeparatoreCsv;
    r += std::to_string(e.NumFrase);
    r += kSeparatoreCsv;
    // The two lists skip CampoCsv: their parts are nomeTasto names, digits, spaces, ":", "/" and
    // ">", with no ";" or quote.
    r += lettere;
    r += kSeparatoreCsv;
    r += confusioni;
    r += kFineRiga;
    return r;
}

} // namespace tastiella
