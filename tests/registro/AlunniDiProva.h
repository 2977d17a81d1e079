// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a summarised class in the register's tests: a pupil by name, and
// the reasons they are to be followed.
#pragma once

#include "registro/Registro.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace tastiella::test {

inline std::vector<Motivo> motivi(const RiepilogoAlunno& a)
{
    std::vector<Motivo> m;
    for (const auto& x : a.segnalazioni)
        m.push_back(x.motivo);
    return m;
}

inline const RiepilogoAlunno& alunno(const std::vector<RiepilogoAlunno>& classe,
                                     const std::string& nome)
{
    for (const auto& a : classe)
        if (a.nome == nome)
            return a;
    throw std::runtime_error("manca " + nome);
}

} // namespace tastiella::test
