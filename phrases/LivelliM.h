// SPDX-License-Identifier: GPL-3.0-or-later
// The phrase banks, one per level (assets/frasi.txt), and the random draw
// of a phrase.
#pragma once

#include "common/Dichiarazioni.h"
#include "common/Servizi.h"

#include <string_view>
#include <vector>

namespace tastiella {

// Phrases of a level in slot order (slot k is element k - 1); empty for a
// level outside 1..kNumeroLivelli.
const std::vector<std::string_view>& Banca(int livello);

// The phrase in slot floor(r * N) + 1 of the level's bank, r in [0, 1).
std::string_view FraseDellaBanca(int livello, double r);

std::string_view FrasiLiv01(Casuale& casuale);
std::string_view FrasiLiv02(Casuale& casuale);
std::string_view FrasiLiv03(Casuale& casuale);
std::string_view FrasiLiv04(Casuale& casuale);
std::string_view FrasiLiv05(Casuale& casuale);
std::string_view FrasiLiv06(Casuale& casuale);
std::string_view FrasiLiv07(Casuale& casuale);
std::string_view FrasiLiv08(Casuale& casuale);
std::string_view FrasiLiv09(Casuale& casuale);
std::string_view FrasiLiv10(Casuale& casuale);

// What ScegliFrase works with.
struct ServiziFrasi {
    Dichiarazioni& d;
    ComboLivelli& LivelliCmb;
    Casuale& casuale;
    const Orologio& orologio;
    Dialoghi& dialoghi;
};

// Makes the level current in the level list, reseeds chance from the clock
// and leaves a random phrase of the level in FraseScelta; for a level outside
// 1..kNumeroLivelli it says "Scegli il livello" and leaves the empty text.
void ScegliFrase(ServiziFrasi& s, int livello);

} // namespace tastiella
