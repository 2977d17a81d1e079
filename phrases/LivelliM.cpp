// SPDX-License-Identifier: GPL-3.0-or-later
#include "phrases/LivelliM.h"

#include "common/Messaggio.h"

#include "phrases/TestoFrasi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tastiella {
namespace {

// The banks as read from the built-in text, level 1 first; each phrase a
// view into that text.
std::vector<std::vector<std::string_view>> leggiBanche()
{
    // Index k holds the phrases of level k + 1. The vector is sized to kNumeroLivelli even when
    // the text has fewer sections, so those levels keep an empty bank.
    std::vector<std::vector<std::string_view>> banche(kNumeroLivelli);
    // Points at the bank of the last valid section header. It is null before any header and after
    // a header with an out-of-range number, so lines there are dropped.
    std::vector<std::string_view>* banca = nullptr;
    std::string_view testo = kTestoFrasi;
    while (!testo.empty()) {
        // With no newline left, find returns npos and min clamps it to the size, so the last line
        // is taken whole.
        const auto fine = std::min(testo.find('\n'), testo.size());
        std::string_view riga = testo.substr(0, fine);
        // The + 1 skips the newline. It is clamped so a final line without one empties the text
        // instead of running past its end.
        testo.remove_prefix(std::min(fine + 1, testo.size()));
        // A trailing '\r' is stripped, so "[Livello 3]\r" still ends in ']' and phrases carry no
        // carriage return.
        if (!riga.empty() && riga.back() == '\r')
            riga.remove_suffix(1);
        // Blank lines and lines starting with '#' are skipped in every section, not only before
        // the first header.
        if (riga.empty() || riga.front() == '#')
            continue;
        constexpr std::string_view kSezione = "[Livello ";
        if (riga.substr(0, kSezione.size()) == kSezione && riga.back() == ']') {
            // atoi reads the leading digits and stops at ']'. For example, "[Livello 3]" gives 3,
            // and a header with no digits gives 0, which falls outside 1..kNumeroLivelli.
            const int livello = std::atoi(std::string(riga.substr(kSezione.size())).c_str());
            banca = livello >= 1 && livello <= kNumeroLivelli
                        ? &banche[static_cast<std::size_t>(livello - 1)]
                        : nullptr;
            continue;
        }
        if (banca)
            banca->push_back(riga);
    }
    return banche;
}

} // namespace

const std::vector<std::string_view>& Banca(int livello)
{
    // The text is parsed once, on the first call. The views point into kTestoFrasi, so they stay
    // valid for the whole run.
    static const auto banche = leggiBanche();
    static const std::vector<std::string_view> vuota;
    if (livello < 1 || livello > kNumeroLivelli)
        return vuota;
    return banche[static_cast<std::size_t>(livello - 1)];
}

std::string_view FraseDellaBanca(int livello, double r)
{
    const auto& banca = Banca(livello);
    if (banca.empty())
        return {};
    // For example, with 4 phrases and r = 0.6, trunc(2.4) + 1 gives slot 3, which is element 2.
    // Any r in [0, 1) lands in 1..N.
    auto slot = static_cast<std::size_t>(std::trunc(r * static_cast<double>(banca.size()))) + 1;
    if (slot > banca.size()) // only for r outside [0, 1)
        slot = banca.size();
    return banca[slot - 1];
}

std::string_view FrasiLiv01(Casuale& c)
{
    return FraseDellaBanca(1, c.rnd());
}
std::string_view FrasiLiv02(Casuale& c)
{
    return FraseDellaBanca(2, c.rnd());
}
std::string_view FrasiLiv03(Casuale& c)
{
    return FraseDellaBanca(3, c.rnd());
}
std::string_view FrasiLiv04(Casuale& c)
{
    return FraseDellaBanca(4, c.rnd());
}
std::string_view FrasiLiv05(Casuale& c)
{
    return FraseDellaBanca(5, c.rnd());
}
std::string_view FrasiLiv06(Casuale& c)
{
    return FraseDellaBanca(6, c.rnd());
}
std::string_view FrasiLiv07(Casuale& c)
{
    return FraseDellaBanca(7, c.rnd());
}
std::string_view FrasiLiv08(Casuale& c)
{
    return FraseDellaBanca(8, c.rnd());
}
std::string_view FrasiLiv09(Casuale& c)
{
    return FraseDellaBanca(9, c.rnd());
}
std::string_view FrasiLiv10(Casuale& c)
{
    return FraseDellaBanca(10, c.rnd());
}

void ScegliFrase(ServiziFrasi& s, int livello)
{
    const bool valido = livello >= 1 && livello <= kNumeroLivelli;
    // Level 1 is list index 0. An invalid level passes -1.
    s.LivelliCmb.ListIndex(valido ? livello - 1 : -1);
    // The seed is set here, before the draw below, so each call draws from a freshly seeded
    // sequence.
    s.casuale.randomize(s.orologio.secondiDaMezzanotte());
    // FrasiLiv01..FrasiLiv10 are this very draw, one level each.
    if (valido) {
        // The phrase is copied into FraseScelta as an owned string. An empty bank gives the empty
        // text.
        s.d.FraseScelta = std::string(FraseDellaBanca(livello, s.casuale.rnd()));
    } else {
        s.dialoghi.MsgBox(DA_TRADURRE("LivelliM", "Scegli il livello"));
        s.d.FraseScelta.clear();
    }
}

} // namespace tastiella
