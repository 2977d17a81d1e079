// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Messaggio.h"

namespace tastiella {

std::string Messaggio::italiano() const
{
    return Componi(modello, valori);
}

std::string Componi(std::string_view modello, const std::vector<std::string>& valori)
{
    std::string out;
    out.reserve(modello.size());
    for (std::size_t i = 0; i < modello.size(); ++i) {
        const auto cifra = [&](std::size_t j) {
            return j < modello.size() && modello[j] >= '0' && modello[j] <= '9';
        };
        if (modello[i] != '%' || !cifra(i + 1)) {
            out += modello[i];
            continue;
        }
        std::size_t n = static_cast<std::size_t>(modello[i + 1] - '0');
        std::size_t fine = i + 2;
        if (cifra(fine)) {
            n = n * 10 + static_cast<std::size_t>(modello[fine] - '0');
            ++fine;
        }
        if (n == 0 || n > valori.size()) {
            out += modello.substr(i, fine - i);
        } else {
            out += valori[n - 1];
        }
        i = fine - 1;
    }
    return out;
}

} // namespace tastiella
