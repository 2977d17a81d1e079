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
    int a = yyyymmdd / 10000;
    const int m = yyyymmdd / 100 % 100, g = yyyymmdd % 100;
    a -= m <= 2;
    const long era = (a >= 0 ? a : a - 399) / 400;
    const long annoEra = a - era * 400;
    const long giornoAnno = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + g - 1;
    const long giornoEra = annoEra * 365 + annoEra / 4 - annoEra / 100 + giornoAnno;
    return era * 146097 + giornoEra;
}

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
    const double pos = q * static_cast<double>(ordinati.size() - 1);
    const auto i = static_cast<std::size_t>(std::floor(pos));
    const auto j = std::min(i + 1, ordinati.size() - 1);
    return ordinati[i] + (ordinati[j] - ordinati[i]) * (pos - static_cast<double>(i));
}

} // namespace

Quartili QuartiliDi(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    return {quantile(v, 0.25), quantile(v, 0.5), quantile(v, 0.75)};
}

int GiorniTra(int da, int a)
{
    return static_cast<int>(giornoCivile(a) - giornoCivile(da));
}

std::string GiornoItaliano(int g)
{
    char t[16];
    std::snprintf(t, sizeof t, "%02d/%02d/%04d", g % 100, g / 100 % 100, g / 10000);
    return t;
}

std::optional<Segnalazione> Assente(int ultimoAlunno, int ultimoCartella, const SoglieDaSeguire& s)
{
    const int giorni = GiorniTra(ultimoAlunno, ultimoCartella);
    if (s.giorniAssenza <= 0 || giorni < s.giorniAssenza)
        return std::nullopt;
    return Segnalazione{Motivo::Assente,
                        {"Classe",
                         DA_TRADURRE("Classe", "non si vede da %1 giorni (ultimo esercizio il %2)"),
                         {std::to_string(giorni), GiornoItaliano(ultimoAlunno)}}};
}

std::optional<Segnalazione> Fermo(int livello, int stessoLivello, double livelloMedianoClasse,
                                  const SoglieDaSeguire& s)
{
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
    if (errori < BattuteAttese(livello, frasi) * s.erroriPerBattuta)
        return std::nullopt;
    return Segnalazione{
        Motivo::BattuteImpossibili,
        {"Classe",
         DA_TRADURRE("Classe", "battute non credibili: %1 B/m con %2 errori il %3 (tasti premuti "
                               "a caso?)"),
         {std::to_string(battuteMinuto), std::to_string(errori), GiornoItaliano(giorno)}}};
}

} // namespace tastiella
