// SPDX-License-Identifier: GPL-3.0-or-later
// A test's own class: a working folder whose percorso.txt names a course
// folder, the pupil's state folder, and the file layer that injects faults,
// as the recording of results sees them.
#pragma once

#include "results/Giornale.h"
#include "tests/support/CartellaTemporanea.h"
#include "tests/support/FileFinto.h"

#include <filesystem>

namespace tastiella::test {

struct CorsoDiProva {
    CorsoDiProva()
    {
        std::filesystem::create_directories(lavoro);
        std::filesystem::create_directories(corso);
        scriviTutto(lavoro / "percorso.txt", corso.string() + "/\r\n");
    }

    CartellaTemporanea radice;
    std::filesystem::path lavoro = radice.percorso() / "lavoro";
    std::filesystem::path corso = radice.percorso() / "corso";
    std::filesystem::path stato = radice.percorso() / "stato" / "tastiella";
    FileFinto file;
    AmbienteRisultati a{file, stato,
                        CartelleCorso{radice.percorso() / "etc" / "percorso.txt",
                                      radice.percorso() / "dati" / "CorsoComputer"},
                        false};
};

} // namespace tastiella::test
