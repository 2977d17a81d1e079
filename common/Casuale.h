// SPDX-License-Identifier: GPL-3.0-or-later
// The program's random generator: a 64-bit mixing generator whose reseed
// folds the seed into the running state, so two reseeds with the same clock
// reading still draw different numbers.
#pragma once

#include "common/Servizi.h"

#include <cstdint>

namespace tastiella {

class GeneratoreCasuale final : public Casuale {
public:
    explicit GeneratoreCasuale(std::uint64_t stato = 0x853c49e6748fea9bULL) : stato_(stato) {}
    double rnd() override;
    void randomize(double seme) override;

private:
    std::uint64_t prossimo();
    std::uint64_t stato_;
};

} // namespace tastiella
