// SPDX-License-Identifier: GPL-3.0-or-later
// A pupil's progress as a chart: one line per level over time, and the
// class median as a dashed reference line.
#pragma once

#include "registro/Registro.h"

#include <QChart>

namespace tastiella {

enum class Misura { Battute, Errori };

// A new chart, owned by the caller (or by the view it is given to).
QChart* GraficoAlunno(const std::vector<ProvaRegistrata>& storia, Misura misura,
                      double medianaClasse);

} // namespace tastiella
