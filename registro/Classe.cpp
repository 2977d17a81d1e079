// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/Classe.h"

#include "phrases/LivelliM.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tastiella {
namespace {

// Days since 1 March of year 0, for differences between dates.
long giornoCivile(int yyyymmdd)
{
    // Years start in March, so January and February count in the year before and a leap day is the
    // year's last. Each 400-year era holds 146097 days and is floored for negative years.
    // (153*mp+2)/5 gives the month's first day: March 0, January 306, February 337.
    int a = yyyymmdd / 10000;
    const int m = yyyymmdd / 100 % 100, g = yyyymmdd % 100;
    a -= m <= 2;
    const long era = (a >= 0 ? a : a - 399) / 400;
    const long annoEra = a - era * 400;
    const long giornoAnno = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + g - 1;
    const long giornoEra = annoEra * 365 + annoEra / 4 - annoEra / 100 + giornoAnno;
    return era * 146097 + giornoEra;
}

// One decimal with a comma for the messages: 12.34 gives "12,3".
std::string decimale(double v)
{
    char t[32];
    std::snprintf(t, sizeof t, "%.1f", v);
    std::string s(t);
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// Linear between the two nearest ranks.
double quantile(const std::vector<double>& ordinati, double q)
{
    // ordinati must be sorted and not empty, or its size minus one wraps. With {10, 20, 30, 40}
    // and q 0.25, pos is 0.75, giving 17.5; at q 1 j stays on the last rank.
    const double pos = q * static_cast<double>(ordinati.size() - 1);
    const auto i = static_cast<std::size_t>(std::floor(pos));
    const auto j = std::min(i + 1, ordinati.size() - 1);
    return ordinati[i] + (ordinati[j] - ordinati[i]) * (pos - static_cast<double>(i));
}

} // namespace

Quartili QuartiliDi(std::vector<double> v)
{
    // v is a copy, so the caller's order stays. {40, 10, 30, 20} gives 17.5, 25 and 32.5.
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    return {quantile(v, 0.25), quantile(v, 0.5), quantile(v, 0.75)};
}

int GiorniTra(int da, int a)
{
    // Days are yyyymmdd numbers; the result is negative when a comes before da.
    return static_cast<int>(giornoCivile(a) - giornoCivile(da));
}

std::string GiornoItaliano(int g)
{
    char t[16];
    std::snprintf(t, sizeof t, "%02d/%02d/%04d", g % 100, g / 100 % 100, g / 10000);
    return t;
}

int SettimanaDi(int giorno)
{
    // 1 January 1970 was a Thursday: three days on, the weeks start on Monday.
    constexpr long kGiovedi = 719468;
    // giornoCivile of that Thursday is kGiovedi, so it gives 3 and the Monday before it 0; a
    // negative count is floored, -1 giving week -1. The result is a running week number, not a
    // week of the year.
    const long g = giornoCivile(giorno) - kGiovedi + 3;
    return static_cast<int>(g >= 0 ? g / 7 : (g - 6) / 7);
}

std::optional<Segnalazione> Assente(int lezioniPerse, int ultimoAlunno, const SoglieDaSeguire& s)
{
    // A threshold of zero or less turns this off; the singular wording is reached only with a
    // threshold of 1.
    if (s.lezioniAssenza <= 0 || lezioniPerse < s.lezioniAssenza)
        return std::nullopt;
    if (lezioniPerse == 1)
        return Segnalazione{
            Motivo::Assente,
            {"Classe",
             DA_TRADURRE("Classe",
                         "assente all'ultima lezione della classe (ultimo esercizio il %1)"),
             {GiornoItaliano(ultimoAlunno)}}};
    return Segnalazione{
        Motivo::Assente,
        {"Classe",
         DA_TRADURRE("Classe", "assente da %1 lezioni della classe (ultimo esercizio il %2)"),
         {std::to_string(lezioniPerse), GiornoItaliano(ultimoAlunno)}}};
}

std::optional<Segnalazione> Fermo(int livello, int stessoLivello, double livelloMedianoClasse,
                                  const SoglieDaSeguire& s)
{
    // Only a class median strictly above the pupil's level counts: level 3 held for 8 exercises,
    // threshold 6, median 4.5, flags and shows "4,5".
    if (stessoLivello < s.eserciziFermo || livelloMedianoClasse <= livello)
        return std::nullopt;
    return Segnalazione{
        Motivo::Fermo,
        {"Classe",
         DA_TRADURRE("Classe", "fermo al livello %1 da %2 esercizi, la classe è più "
                               "avanti (livello mediano %3)"),
         {std::to_string(livello), std::to_string(stessoLivello), decimale(livelloMedianoClasse)}}};
}

std::optional<Segnalazione> TroppiErrori(int livello, const FigureLivello& a, double mediana,
                                         int compagni, const SoglieDaSeguire& s)
{
    // Both margins must hold, so a tiny median flags no small difference: with median 2, times 2
    // and plus 3, it takes 5 errors.
    if (compagni < s.compagniMinimi || a.esercizi < s.eserciziMinimi ||
        a.errori < mediana * s.volteMediana || a.errori < mediana + s.piuErrori)
        return std::nullopt;
    return Segnalazione{
        Motivo::TroppiErrori,
        {"Classe",
         DA_TRADURRE("Classe", "molti errori al livello %1: %2 per esercizio, la classe %3"),
         {std::to_string(livello), decimale(a.errori), decimale(mediana)}}};
}

double BattuteAttese(int livello, int frasi)
{
    // The banks' mean phrase length; a level the game no longer has counts
    // as a short phrase, so the rule errs on the side of silence.
    constexpr double kLettereSenzaBanca = 10;
    // The mean f.size() of the bank's entries; zero phrases count as one. Sizes 8 and 12 give 10,
    // and 3 phrases expect 30.
    const auto& banca = Banca(livello);
    double lettere = kLettereSenzaBanca;
    if (!banca.empty()) {
        double somma = 0;
        for (auto f : banca)
            somma += static_cast<double>(f.size());
        lettere = somma / static_cast<double>(banca.size());
    }
    return lettere * std::max(frasi, 1);
}

std::optional<Segnalazione> BattuteImpossibili(int livello, int battuteMinuto, int errori,
                                               int frasi, int giorno, const SoglieDaSeguire& s)
{
    // Only errors decide: with 30 expected and a ratio of 0.5, 15 errors flag; speed and day serve
    // the message.
    if (errori < BattuteAttese(livello, frasi) * s.erroriPerBattuta)
        return std::nullopt;
    return Segnalazione{
        Motivo::BattuteImpossibili,
        {"Classe",
         DA_TRADURRE("Classe", "battute non credibili: %1 B/m con %2 errori il %3 (tasti premuti "
                               "a caso?)"),
         {std::to_string(battuteMinuto), std::to_string(errori), GiornoItaliano(giorno)}}};
}

namespace {

// A level past the table's end (a bank added later) takes the last level's
// figure until the table grows.
template <std::size_t N> int dallaTabella(const int (&tabella)[N], int livello)
{
    // Levels below 1 take the first figure.
    return tabella[std::clamp(livello, 1, static_cast<int>(N)) - 1];
}

int arrotondato(double v)
{
    // Halves round away from zero: 2.5 gives 3.
    return static_cast<int>(std::lround(v));
}

} // namespace

Obiettivo ObiettivoProposto(int livello, const std::vector<double>& battute,
                            const std::vector<double>& errori, const SoglieDaSeguire& s)
{
    // The table's figures are a floor. With quartiles 80 and 100 and quotaBattute 0.7, speed comes
    // to min(80, 70) = 70, kept only above the table's figure.
    Obiettivo o{dallaTabella(kBattuteMinime, livello), dallaTabella(kErroriConcessi, livello)};
    // Measured against the slower pupils of the class, and only when well
    // behind its middle: a close-knit class flags nobody for a few B/m.
    if (static_cast<int>(battute.size()) >= s.compagniObiettivo) {
        const auto q = QuartiliDi(battute);
        o.battute = std::max(o.battute, arrotondato(std::min(q.primo, q.mediana * s.quotaBattute)));
    }
    // The allowance takes the larger of the third quartile and median times quotaErrori, then the
    // table's figure if larger still.
    if (static_cast<int>(errori.size()) >= s.compagniObiettivo) {
        const auto q = QuartiliDi(errori);
        o.errori = std::max(o.errori, arrotondato(std::max(q.terzo, q.mediana * s.quotaErrori)));
    }
    return o;
}

namespace {

double medianaDi(std::vector<double> v)
{
    return QuartiliDi(std::move(v)).mediana;
}

double medianaInteri(const std::vector<int>& v)
{
    return medianaDi(std::vector<double>(v.begin(), v.end()));
}

} // namespace

std::optional<Segnalazione> SottoObiettivo(int livello, const std::vector<int>& ultime,
                                           int obiettivo, std::optional<double> classe,
                                           const SoglieDaSeguire& s)
{
    // Off when eserciziObiettivo is zero or less. Every result must be strictly below the target,
    // so one at it clears the flag; the message counts all of ultime.
    if (s.eserciziObiettivo <= 0 || static_cast<int>(ultime.size()) < s.eserciziObiettivo ||
        std::any_of(ultime.begin(), ultime.end(), [&](int b) { return b >= obiettivo; }))
        return std::nullopt;
    // classe picks the wording with or without the class figure.
    const auto battute = std::to_string(arrotondato(medianaInteri(ultime)));
    if (!classe)
        return Segnalazione{
            Motivo::SottoObiettivo,
            {"Classe",
             DA_TRADURRE("Classe",
                         "%1 B/m al livello %2: obiettivo %3 (ultimi %4 esercizi tutti sotto)"),
             {battute, std::to_string(livello), std::to_string(obiettivo),
              std::to_string(ultime.size())}}};
    return Segnalazione{
        Motivo::SottoObiettivo,
        {"Classe",
         DA_TRADURRE("Classe", "%1 B/m al livello %2: obiettivo %3, la classe %4 (ultimi %5 "
                               "esercizi tutti sotto)"),
         {battute, std::to_string(livello), std::to_string(obiettivo),
          std::to_string(arrotondato(*classe)), std::to_string(ultime.size())}}};
}

std::optional<Segnalazione> ErroriSopraObiettivo(int livello, const std::vector<int>& ultime,
                                                 int obiettivo, std::optional<double> classe,
                                                 const SoglieDaSeguire& s)
{
    // Every result must be strictly above the allowance; one at it clears the flag, and the median
    // shows one decimal.
    if (s.eserciziObiettivo <= 0 || static_cast<int>(ultime.size()) < s.eserciziObiettivo ||
        std::any_of(ultime.begin(), ultime.end(), [&](int e) { return e <= obiettivo; }))
        return std::nullopt;
    const auto errori = decimale(medianaInteri(ultime));
    if (!classe)
        return Segnalazione{
            Motivo::ErroriSopraObiettivo,
            {"Classe",
             DA_TRADURRE("Classe", "%1 errori per esercizio al livello %2: obiettivo al massimo "
                                   "%3 (ultimi %4 esercizi tutti sopra)"),
             {errori, std::to_string(livello), std::to_string(obiettivo),
              std::to_string(ultime.size())}}};
    return Segnalazione{
        Motivo::ErroriSopraObiettivo,
        {"Classe",
         DA_TRADURRE("Classe", "%1 errori per esercizio al livello %2: obiettivo al massimo %3, "
                               "la classe %4 (ultimi %5 esercizi tutti sopra)"),
         {errori, std::to_string(livello), std::to_string(obiettivo), decimale(*classe),
          std::to_string(ultime.size())}}};
}

std::optional<Segnalazione> ErroriInAumento(const ErroriPeriodo& prima, const ErroriPeriodo& dopo,
                                            const SoglieDaSeguire& s)
{
    // At least one exercise per period, so the errori medians never come from an empty list.
    const auto minimo = static_cast<std::size_t>(std::max(s.eserciziAumento, 1));
    if (s.settimaneAumento <= 0 || prima.errori.size() < minimo || dopo.errori.size() < minimo)
        return std::nullopt;
    const double allora = medianaDi(prima.errori), ora = medianaDi(dopo.errori);
    const double perLetteraAllora = medianaDi(prima.perLettera);
    const double perLetteraOra = medianaDi(dopo.perLettera);
    // Errors must rise by the factor and the margin, and the per-letter median by the factor too.
    // With 2 before, times 1.5 and plus 1, it takes 3.
    if (ora < allora * s.volteAumento || ora < allora + s.piuAumento ||
        perLetteraOra < perLetteraAllora * s.volteAumento)
        return std::nullopt;
    return Segnalazione{
        Motivo::ErroriInAumento,
        {"Classe",
         DA_TRADURRE("Classe", "errori in aumento: %1 per esercizio nelle ultime %2 settimane di "
                               "lezione, %3 nelle %2 prima"),
         {decimale(ora), std::to_string(s.settimaneAumento), decimale(allora)}}};
}

std::optional<Segnalazione> PocoEsercizio(int esercizi, int lezioni, double medianaClasse,
                                          int compagni, const SoglieDaSeguire& s)
{
    // lezioni is at least 1 past here, so the division never divides by zero.
    if (lezioni < std::max(s.lezioniMinime, 1) || compagni < s.compagniMinimi)
        return std::nullopt;
    const double perLezione = static_cast<double>(esercizi) / lezioni;
    // 6 exercises over 4 lessons is 1.5; a class median of 4 with quotaEsercizio 0.5 sets the bar
    // at 2, so it flags and shows "1,5".
    if (perLezione >= medianaClasse * s.quotaEsercizio)
        return std::nullopt;
    return Segnalazione{
        Motivo::PocoEsercizio,
        {"Classe",
         DA_TRADURRE("Classe", "poco esercizio: %1 esercizi per lezione nelle ultime %2 lezioni "
                               "della classe, la classe %3"),
         {decimale(perLezione), std::to_string(lezioni), decimale(medianaClasse)}}};
}

} // namespace tastiella
