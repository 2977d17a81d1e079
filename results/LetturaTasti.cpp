// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of "DatiTasti.csv": beside the exercise, its letters and the
// keys typed in their places. A school's year is a million of them, so the
// two lists as the game writes them are read in one pass; anything else is
// judged entry by entry.
#include "results/LetturaCampi.h"
#include "results/Righe.h"

#include <algorithm>
#include <iterator>

namespace tastiella {

std::optional<int> CodiceTasto(std::string_view nome)
{
    // A letter is a byte of its own, but the space ("_").
    if (nome.size() == 1 && nome[0] != '_')
        return static_cast<unsigned char>(nome[0]);
    for (const NomeTasto& n : kNomiTasti)
        if (nome == n.nelFile)
            return n.codice;
    if (nome.size() > 1 && nome[0] == '#')
        return lettura::numero(nome.substr(1));
    return std::nullopt;
}

namespace lettura {
namespace {

// Each entry of a field of entries separated by spaces; false as soon as
// one is refused.
template <typename F> bool perOgniVoce(std::string_view voci, F&& voce)
{
    while (!voci.empty()) {
        const auto spazio = std::min(voci.find(' '), voci.size());
        if (!voce(voci.substr(0, spazio)))
            return false;
        voci.remove_prefix(std::min(spazio + 1, voci.size()));
    }
    return true;
}

// Plain digits, all of [da, a) and at most nine of them, into v.
inline bool cifre(const char* da, const char* a, int& v)
{
    if (da == a || a - da > 9)
        return false;
    v = 0;
    for (; da < a; ++da) {
        if (*da < '0' || *da > '9')
            return false;
        v = v * 10 + (*da - '0');
    }
    return true;
}

// A key's code, -1 for a name that is none (a number, not an optional one:
// it is asked twenty times a row).
inline int codiceSvelto(const char* da, const char* a)
{
    if (a - da == 1 && *da != '_')
        return static_cast<unsigned char>(*da);
    const auto c = CodiceTasto(std::string_view(da, static_cast<std::size_t>(a - da)));
    return c && *c >= 0 ? *c : -1;
}

// The two lists of a row as the game writes them ("a:12/1 s:8/2" and
// "a>s:3 l>k:1"), read in one pass; false for anything else (a name with a
// ":" in it, say), which the general reading below then judges alike.
bool lettereSvelte(std::string_view voci, std::vector<TastiLetti::Lettera>& fuori)
{
    const char* p = voci.data();
    const char* const fine = p + voci.size();
    while (p < fine) {
        const char* nome = p;
        while (p < fine && *p != ':' && *p != ' ')
            ++p;
        if (p == fine || *p != ':')
            return false;
        const char* const fineNome = p++;
        const char* cifra = p;
        while (p < fine && *p != '/')
            ++p;
        int chiesta = 0, sbagliata = 0;
        if (p == fine || !cifre(cifra, p, chiesta))
            return false;
        cifra = ++p;
        while (p < fine && *p != ' ')
            ++p;
        if (!cifre(cifra, p, sbagliata))
            return false;
        const int lettera = codiceSvelto(nome, fineNome);
        if (lettera < 0)
            return false;
        fuori.push_back({lettera, chiesta, sbagliata});
        ++p; // the space
    }
    return true;
}

bool confusioniSvelte(std::string_view voci, std::vector<TastiLetti::Tasto>& fuori)
{
    const char* p = voci.data();
    const char* const fine = p + voci.size();
    while (p < fine) {
        const char* nome = p++;
        while (p < fine && *p != '>' && *p != ' ')
            ++p;
        if (p == fine || *p != '>')
            return false;
        const char* const fineNome = p++;
        const char* tasto = p;
        while (p < fine && *p != ':' && *p != ' ')
            ++p;
        if (p == fine || *p != ':')
            return false;
        const char* const fineTasto = p++;
        const char* cifra = p;
        while (p < fine && *p != ' ')
            ++p;
        int volte = 0;
        if (!cifre(cifra, p, volte))
            return false;
        const int lettera = codiceSvelto(nome, fineNome);
        const int codiceTasto = codiceSvelto(tasto, fineTasto);
        if (lettera < 0 || codiceTasto < 0)
            return false;
        fuori.push_back({lettera, codiceTasto, volte});
        ++p; // the space
    }
    return true;
}

} // namespace

bool leggiTasti(std::string_view record, RigaRisultato& r)
{
    thread_local std::vector<std::string_view> f;
    thread_local std::vector<std::string> copie;
    bool primoQuotato = false;
    if (!campi(senzaBom(record), f, copie, primoQuotato) ||
        f.size() != std::size(kIntestazioniTasti))
        return false;
    const auto secondi = numero(f[3]);
    const auto battute = numero(f[4]);
    if (!completaRiga(r, f[1], "0", f[5], f[2], f[6], false) || !secondi || !battute)
        return false;
    if (!r.tasti)
        r.tasti.emplace();
    TastiLetti& t = *r.tasti;
    t.secondi = *secondi;
    t.battute = *battute;
    t.lettere.clear();
    t.confusioni.clear();
    if (lettereSvelte(f[7], t.lettere) && confusioniSvelte(f[8], t.confusioni)) {
        nomeLetto(r.nome, f[0]);
        return true;
    }
    t.lettere.clear();
    t.confusioni.clear();
    // "a:12/1 s:8/2": a letter, the places that asked for it, the wrong keys there.
    const bool lettere = perOgniVoce(f[7], [&](std::string_view voce) {
        const auto duePunti = voce.rfind(':');
        const auto barra = voce.rfind('/');
        if (duePunti == std::string_view::npos || barra == std::string_view::npos ||
            barra < duePunti)
            return false;
        const auto lettera = CodiceTasto(voce.substr(0, duePunti));
        const auto chiesta = numero(voce.substr(duePunti + 1, barra - duePunti - 1));
        const auto sbagliata = numero(voce.substr(barra + 1));
        if (!lettera || !chiesta || !sbagliata || *lettera < 0 || *chiesta < 0 || *sbagliata < 0)
            return false;
        t.lettere.push_back({*lettera, *chiesta, *sbagliata});
        return true;
    });
    // "a>s:3": a letter, a key typed in its place, how often.
    const bool confusioni = perOgniVoce(f[8], [&](std::string_view voce) {
        const auto maggiore = voce.find('>', 1);
        const auto duePunti = voce.rfind(':');
        if (maggiore == std::string_view::npos || duePunti == std::string_view::npos ||
            duePunti < maggiore)
            return false;
        const auto lettera = CodiceTasto(voce.substr(0, maggiore));
        const auto tasto = CodiceTasto(voce.substr(maggiore + 1, duePunti - maggiore - 1));
        const auto volte = numero(voce.substr(duePunti + 1));
        if (!lettera || !tasto || !volte || *lettera < 0 || *tasto < 0 || *volte < 0)
            return false;
        t.confusioni.push_back({*lettera, *tasto, *volte});
        return true;
    });
    if (!lettere || !confusioni)
        return false;
    nomeLetto(r.nome, f[0]);
    return true;
}

} // namespace lettura

std::optional<RigaRisultato> LeggiRigaTasti(std::string_view record)
{
    return lettura::unaRiga<lettura::leggiTasti>(record);
}

} // namespace tastiella
