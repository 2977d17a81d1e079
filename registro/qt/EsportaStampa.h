// SPDX-License-Identifier: GPL-3.0-or-later
// What the register sends out of the window: the table as CSV, the class
// report and a pupil's card on a printer or into a PDF, with the dialogs that
// ask where and the warnings when a file cannot be written.
#pragma once

#include "registro/Registro.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace tastiella {

class EsportaStampa {
public:
    // The window as it stands when the teacher asks: read at each request,
    // used at once (the pointers point into the window).
    struct Vista {
        const Registro* registro = nullptr; // none while no folder is open
        FiltroRegistro filtro;
        QString descrizione; // the folder and the filters, for printouts
        // The class table's rows in the model's order, and that order as
        // the teacher sorted it.
        const std::vector<RiepilogoAlunno>* classe = nullptr;
        std::vector<std::size_t> ordine;
        const RiepilogoAlunno* alunno = nullptr;              // the pupil on show
        const std::vector<ProvaRegistrata>* storia = nullptr; // their rows on show
        bool suAlunno = false; // the pupil's page is the one in front
    };

    EsportaStampa(QWidget* finestra, std::function<Vista()> vista);

    // The printouts as PDF files, and the table on show (the class's, or the
    // pupil's when that page is in front) as CSV; false, with the system's
    // reason in `motivo`, when the file cannot be written. Each replaces
    // the file whole and never writes through a link at the name.
    bool salvaPdfClasse(const QString& file, QString* motivo = nullptr) const;
    bool salvaPdfScheda(const QString& file, QString* motivo = nullptr) const;
    bool salvaCsv(const QString& file, QString* motivo = nullptr) const;

    // The menu's commands: each asks where, then writes or prints.
    void esportaCsv() const;
    void stampaClasse() const;
    void pdfClasse() const;
    void stampaScheda() const;
    void pdfScheda() const;

private:
    QWidget* finestra_;
    std::function<Vista()> vista_;
};

} // namespace tastiella
