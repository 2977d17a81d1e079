// SPDX-License-Identifier: GPL-3.0-or-later
// What the class stumbles on, from the third table: the class's accuracy and
// time on task, its keyboard of wrong keys, its hardest letters and most
// frequent confusions, and a row per pupil. Also the same for one pupil,
// shown on the pupil's page.
#pragma once

#include "registro/Registro.h"

#include <QWidget>

class QLabel;
class QTableWidget;

namespace tastiella {

class TastieraErrori;

class VistaTasti : public QWidget {
public:
    // `classe`: the class view (a table of pupils); otherwise one pupil's.
    explicit VistaTasti(bool classe, QWidget* genitore = nullptr);

    // The class (every pupil of `alunni`) or, with a key, one pupil.
    void imposta(const std::map<std::string, RiepilogoTasti>& tasti,
                 const std::vector<RiepilogoAlunno>& alunni, const std::string& chiave = {});

    QTableWidget* tabella() const { return tabella_; }
    QLabel* cifre() const { return cifre_; }
    QLabel* elenchi() const { return elenchi_; }

private:
    bool classe_;
    QLabel* cifre_ = nullptr;
    TastieraErrori* tastiera_ = nullptr;
    QLabel* elenchi_ = nullptr;
    QTableWidget* tabella_ = nullptr;
};

// The accuracy as "93%", or "–" without a keystroke.
QString TestoPrecisione(const RiepilogoTasti& r);
// Minutes of the latest week (ISO) and month in the figures, as text.
QString TestoTempo(const RiepilogoTasti& r);
// The lists as lines, for a page or the window.
QStringList RigheElenchi(const RiepilogoTasti& r, const std::vector<RiepilogoTasti>* alunni);

} // namespace tastiella
