// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/engine/Banco.h"

#include "common/Testo.h"
#include "phrases/LivelliM.h"

#include <algorithm>
#include <stdexcept>

namespace tastiella::test {

int Banco::primoCodice() const
{
    // Gives the Windows-1252 code of the first character still to type, or -1 once nothing
    // remains.
    return PrimoCodiceCp1252(d.Residuo);
}

double valorePer(int livello, const std::string& frase)
{
    const auto& banca = Banca(livello);
    const auto it = std::find(banca.begin(), banca.end(), frase);
    if (it == banca.end())
        throw std::invalid_argument("not in the bank: " + frase);
    // Index i of n gives the middle of its slice, (i+0.5)/n: the third of four phrases gives 2.5/4
    // = 0.625.
    return (static_cast<double>(it - banca.begin()) + 0.5) / static_cast<double>(banca.size());
}

} // namespace tastiella::test
