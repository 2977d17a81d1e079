// SPDX-License-Identifier: GPL-3.0-or-later
// One-page printouts: the class report (landscape) and a pupil's card
// (portrait), on a printer or into a PDF.
#pragma once

#include "registro/Registro.h"

#include <QPagedPaintDevice>
#include <QString>

namespace tastiella {

// `sottotitolo`: the course folder and the filters in force.
void StampaClasse(QPagedPaintDevice& foglio, const std::vector<RiepilogoAlunno>& alunni,
                  const MedianeClasse& mediane, const QString& sottotitolo);
void StampaScheda(QPagedPaintDevice& foglio, const RiepilogoAlunno& alunno,
                  const std::vector<ProvaRegistrata>& storia, const MedianeClasse& mediane,
                  const QString& sottotitolo);

// Writes a PDF; false when the file cannot be written.
bool PdfClasse(const QString& file, const std::vector<RiepilogoAlunno>& alunni,
               const MedianeClasse& mediane, const QString& sottotitolo);

} // namespace tastiella
