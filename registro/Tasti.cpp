// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/Tasti.h"

#include "common/Testo.h"
#include "results/Righe.h"

#include <algorithm>

namespace tastiella {
namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t giorniDa1970(int y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = static_cast<int>(y - era * 400);
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void somma(std::map<int, ContaTasti::Lettera>& a, const std::map<int, ContaTasti::Lettera>& b)
{
    for (const auto& [codice, l] : b) {
        auto& s = a[codice];
        s.chiesta += l.chiesta;
        s.sbagliata += l.sbagliata;
        for (const auto& [tasto, volte] : l.tasti)
            s.tasti[tasto] += volte;
    }
}

bool manca(const ContaTasti::Lettera& l)
{
    return l.chiesta >= kMinimoChieste &&
           static_cast<double>(l.sbagliata) >= kQuotaDifficile * l.chiesta;
}

} // namespace

int SettimanaIso(const DataOra& d)
{
    const std::int64_t giorni = giorniDa1970(d.anno, d.mese, d.giorno);
    const int giornoSettimana = static_cast<int>(((giorni + 3) % 7 + 7) % 7); // 0 Monday
    // The week belongs to the year of its Thursday.
    const std::int64_t giovedi = giorni - giornoSettimana + 3;
    int anno = d.anno + 1;
    while (giorniDa1970(anno, 1, 1) > giovedi)
        --anno;
    const int settimana = static_cast<int>((giovedi - giorniDa1970(anno, 1, 1)) / 7 + 1);
    return anno * 100 + settimana;
}

void RiepilogoTasti::aggiungi(const DataOra& quando, int erroriRiga, const TastiLetti& t)
{
    ++esercizi;
    secondi += t.secondi;
    battute += t.battute;
    errori += erroriRiga;
    somma(lettere, t.lettere);
    secondiPerSettimana[SettimanaIso(quando)] += t.secondi;
    secondiPerMese[quando.anno * 100 + quando.mese] += t.secondi;
}

void RiepilogoTasti::aggiungi(const RiepilogoTasti& altro)
{
    esercizi += altro.esercizi;
    secondi += altro.secondi;
    battute += altro.battute;
    errori += altro.errori;
    somma(lettere, altro.lettere);
    for (const auto& [k, s] : altro.secondiPerSettimana)
        secondiPerSettimana[k] += s;
    for (const auto& [k, s] : altro.secondiPerMese)
        secondiPerMese[k] += s;
}

std::optional<double> RiepilogoTasti::precisione() const
{
    if (battute + errori <= 0)
        return std::nullopt;
    return static_cast<double>(battute) / static_cast<double>(battute + errori);
}

std::vector<LetteraDifficile> LettereDifficili(const RiepilogoTasti& r, std::size_t quante)
{
    std::vector<LetteraDifficile> v;
    for (const auto& [codice, l] : r.lettere)
        if (l.chiesta >= kMinimoChieste && l.sbagliata > 0)
            v.push_back(
                {codice, l.chiesta, l.sbagliata, static_cast<double>(l.sbagliata) / l.chiesta, 0});
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
        return a.quota != b.quota ? a.quota > b.quota : a.chiesta > b.chiesta;
    });
    if (v.size() > quante)
        v.resize(quante);
    return v;
}

std::vector<LetteraDifficile> LettereDifficiliClasse(const std::vector<RiepilogoTasti>& alunni,
                                                     std::size_t quante)
{
    RiepilogoTasti classe;
    for (const RiepilogoTasti& a : alunni)
        classe.aggiungi(a);
    auto v = LettereDifficili(classe, quante);
    for (LetteraDifficile& l : v)
        l.alunni = static_cast<int>(std::count_if(alunni.begin(), alunni.end(), [&](const auto& a) {
            const auto i = a.lettere.find(l.lettera);
            return i != a.lettere.end() && manca(i->second);
        }));
    return v;
}

std::vector<Confusione> ConfusioniFrequenti(const RiepilogoTasti& r, std::size_t quante)
{
    std::vector<Confusione> v;
    for (const auto& [codice, l] : r.lettere)
        for (const auto& [tasto, volte] : l.tasti)
            v.push_back({codice, tasto, volte});
    std::stable_sort(v.begin(), v.end(),
                     [](const auto& a, const auto& b) { return a.volte > b.volte; });
    if (v.size() > quante)
        v.resize(quante);
    return v;
}

std::string NomeTastoLeggibile(int codice)
{
    for (const NomeTasto& n : kNomiTasti)
        if (n.codice == codice)
            return std::string(n.leggibile);
    if (codice > ' ' && codice <= 0xFF && codice != 0x7F)
        return Cp1252AUtf8(std::string(1, static_cast<char>(codice)));
    return "#" + std::to_string(codice);
}

} // namespace tastiella

namespace tastiella {

std::vector<Messaggio> RigheLettereDifficili(const std::vector<LetteraDifficile>& lettere,
                                             bool classe)
{
    // [one error][one pupil]; the class adds how many pupils.
    static constexpr const char* kRighe[2][2] = {
        {DA_TRADURRE("Tasti", "%1: %2 errori su %3 (%4%), %5 alunni"),
         DA_TRADURRE("Tasti", "%1: %2 errori su %3 (%4%), %5 alunno")},
        {DA_TRADURRE("Tasti", "%1: %2 errore su %3 (%4%), %5 alunni"),
         DA_TRADURRE("Tasti", "%1: %2 errore su %3 (%4%), %5 alunno")}};
    static constexpr const char* kRigheAlunno[2] = {
        DA_TRADURRE("Tasti", "%1: %2 errori su %3 (%4%)"),
        DA_TRADURRE("Tasti", "%1: %2 errore su %3 (%4%)")};
    std::vector<Messaggio> righe;
    for (const LetteraDifficile& l : lettere) {
        const bool unErrore = l.sbagliata == 1;
        righe.push_back(
            {"Tasti",
             classe ? kRighe[unErrore][l.alunni == 1] : kRigheAlunno[unErrore],
             {NomeTastoLeggibile(l.lettera), std::to_string(l.sbagliata), std::to_string(l.chiesta),
              std::to_string(static_cast<int>(l.quota * 100 + 0.5)), std::to_string(l.alunni)}});
    }
    return righe;
}

std::vector<Messaggio> RigheConfusioni(const std::vector<Confusione>& confusioni)
{
    std::vector<Messaggio> righe;
    for (const Confusione& c : confusioni)
        righe.push_back({"Tasti",
                         c.volte == 1 ? DA_TRADURRE("Tasti", "%1 \u2192 %2: %3 volta")
                                      : DA_TRADURRE("Tasti", "%1 \u2192 %2: %3 volte"),
                         {NomeTastoLeggibile(c.lettera), NomeTastoLeggibile(c.tasto),
                          std::to_string(c.volte)}});
    return righe;
}

} // namespace tastiella
