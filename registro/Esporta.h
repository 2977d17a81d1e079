// SPDX-License-Identifier: GPL-3.0-or-later
// The register's tables as CSV for a spreadsheet: UTF-8 with a byte-order
// mark (so it is not taken for the system's 8-bit code page), ";" between
// fields and a decimal comma as an Italian spreadsheet expects, dates as
// yyyy-mm-dd hh:mm:ss, names kept from being taken for formulas.
#pragma once

#include "registro/Registro.h"

#include <string>
#include <vector>

namespace tastiella {

// "2006-03-07 09:05:30"
std::string DataIso(const DataOra& d);
// "12,5": one decimal, comma.
std::string NumeroDecimale(double v);
// The trend as a word: "in crescita", "stabile", "in calo", "".
std::string NomeTendenza(Tendenza t);

std::string CsvClasse(const std::vector<RiepilogoAlunno>& alunni);
std::string CsvStoria(const std::string& nome, const std::vector<ProvaRegistrata>& storia);

} // namespace tastiella
