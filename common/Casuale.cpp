// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Casuale.h"

#include <cstring>

namespace tastiella {

std::uint64_t GeneratoreCasuale::prossimo()
{
    // splitmix64
    std::uint64_t z = (stato_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double GeneratoreCasuale::rnd()
{
    // 53 random bits: uniform in [0, 1), never 1.
    return static_cast<double>(prossimo() >> 11) * 0x1.0p-53;
}

void GeneratoreCasuale::randomize(double seme)
{
    std::uint64_t bit = 0;
    static_assert(sizeof bit == sizeof seme);
    std::memcpy(&bit, &seme, sizeof bit);
    stato_ ^= bit * 0xff51afd7ed558ccdULL;
    prossimo();
}

} // namespace tastiella
