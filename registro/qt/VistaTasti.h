// SPDX-License-Identifier: GPL-3.0-or-later
// What the class stumbles on, from the third table: the class's accuracy and
// time on task, its keyboard of wrong keys, its hardest letters and most
// frequent confusions, and a row per pupil. Also the same for one pupil,
// shown on the pupil's page. Every figure shown is also in the accessible
// name of the widget that shows it, for a screen reader.
#pragma once

#include "registro/Registro.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QTableWidget;

namespace tastiella {

class TastieraErrori;

// The weekly practice goal of a pupil (minutes), when one is set.
using ObiettivoSettimana = std::function<std::optional<int>(const std::string& chiave)>;

class VistaTasti : public QWidget {
public:
    // `classe`: the class view (a table of pupils); otherwise one pupil's.
    explicit VistaTasti(bool classe, QWidget* genitore = nullptr);

    // The class (every pupil of `alunni`) or, with a key, one pupil.
    // `stato` tells a missing third table from one whose lines are no rows.
    void imposta(const std::map<std::string, RiepilogoTasti>& tasti,
                 const std::vector<RiepilogoAlunno>& alunni, const std::string& chiave = {},
                 const Registro::StatoTasti& stato = {});
    // Shown beside each pupil's time in the latest week.
    void impostaObiettivo(ObiettivoSettimana obiettivo) { obiettivo_ = std::move(obiettivo); }

    QTableWidget* tabella() const { return tabella_; }
    QLabel* cifre() const { return cifre_; }
    QLabel* elenchi() const { return elenchi_; }
    TastieraErrori* tastiera() const { return tastiera_; }

private:
    bool classe_;
    ObiettivoSettimana obiettivo_;
    QLabel* cifre_ = nullptr;
    TastieraErrori* tastiera_ = nullptr;
    QLabel* elenchi_ = nullptr;
    QTableWidget* tabella_ = nullptr;
};

// The latest week (its Monday, yyyymmdd) and month (yyyymm) with a
// believable exercise among the summaries: the time of every pupil is told
// for the same week and month. Zero when there is none.
struct Periodo {
    int settimana = 0, mese = 0;
};
Periodo UltimoPeriodo(const std::map<std::string, RiepilogoTasti>& tasti);

// The accuracy as "93%", or "–" without a keystroke.
QString TestoPrecisione(const RiepilogoTasti& r);
// Minutes in the week and the month of `periodo`, as text: "12 min nella
// settimana dal 7/12, 40 min nel mese 12/2026", with the weekly goal when
// there is one.
QString TestoTempo(const RiepilogoTasti& r, const Periodo& periodo,
                   std::optional<int> obiettivoMinuti = {});
// Seconds in the week of `periodo`.
std::int64_t SecondiSettimana(const RiepilogoTasti& r, const Periodo& periodo);
// How many exercises the figures leave out as not believable, as a
// sentence; empty for none.
QString TestoEsclusi(const RiepilogoTasti& r);
// The lists as lines, for a page or the window.
QStringList RigheElenchi(const RiepilogoTasti& r, const std::vector<RiepilogoTasti>* alunni);

} // namespace tastiella
