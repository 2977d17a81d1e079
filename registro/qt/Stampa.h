// SPDX-License-Identifier: GPL-3.0-or-later
// One-page printouts: the class report (landscape) and a pupil's card
// (portrait), on a printer or into a PDF.
#pragma once

#include "registro/Registro.h"
#include "registro/qt/Grafici.h"

#include <QPagedPaintDevice>
#include <QString>

#include <functional>
#include <string_view>

namespace tastiella {

// `sottotitolo`: the course folder and the filters in force. The class
// report's second page says who needs help and why, and shows the class per
// level; a third, where the third table has exercises, the letters the class
// stumbles on. `tasti`: by pupil (Registro::tasti).
using TastiAlunni = std::map<std::string, RiepilogoTasti>;
void StampaClasse(QPagedPaintDevice& foglio, const std::vector<RiepilogoAlunno>& alunni,
                  const MedianeClasse& mediane, const std::vector<StatisticheLivello>& livelli,
                  const TastiAlunni& tasti, const QString& sottotitolo);
void StampaScheda(QPagedPaintDevice& foglio, const RiepilogoAlunno& alunno,
                  const std::vector<ProvaRegistrata>& storia, const MedianeClasse& mediane,
                  const MedianeMensili& classeBattute, const MedianeMensili& classeErrori,
                  const TastiAlunni& tasti, const QString& sottotitolo);

// Writes a PDF drawn by `disegna` as SalvaFile writes (never through a link
// at the name, never half-written under it), private to the teacher's
// account: it tells of pupils, even when saved where the pupils can read.
// False, with the system's reason in `motivo`, when it cannot.
bool SalvaPdf(const QString& file, const QString& titolo, int risoluzione,
              const std::function<void(QPagedPaintDevice&)>& disegna, QString* motivo = nullptr);

// The class report as a PDF; false when the file cannot be written.
bool PdfClasse(const QString& file, const std::vector<RiepilogoAlunno>& alunni,
               const MedianeClasse& mediane, const std::vector<StatisticheLivello>& livelli,
               const TastiAlunni& tasti, const QString& sottotitolo, QString* motivo = nullptr);

// Bytes the teacher saves (a CSV export) written the same way.
bool SalvaByte(const QString& file, std::string_view byte, QString* motivo = nullptr);

} // namespace tastiella
