// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/qt/EsportaStampa.h"

#include "registro/Esporta.h"
#include "registro/qt/Stampa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace tastiella {
namespace {

// This file's texts for the translator.
class Testi {
    // Gives Testi a static tr under the EsportaStampa context, so the free functions of this file
    // can translate their texts.
    Q_DECLARE_TR_FUNCTIONS(EsportaStampa)
};

QString daStd(const std::string& s)
{
    return QString::fromStdString(s);
}

// The class per level on paper: the whole class, whatever the search.
std::vector<StatisticheLivello> perLivelloStampa(const EsportaStampa::Vista& v)
{
    // A copy of the window's filter with the search text and the follow-only flag cleared, so the
    // per-level figures cover every pupil while the other filter settings still apply.
    auto f = v.filtro;
    f.cerca.clear();
    f.soloDaSeguire = false;
    return v.registro->perLivello(f);
}

void disegnaScheda(QPagedPaintDevice& foglio, const EsportaStampa::Vista& v)
{
    const auto& f = v.filtro;
    // Everything on the card is read from the register under the view's filter: the pupil's
    // history, the medians, the monthly medians with the flag both false and true, and the keys.
    StampaScheda(foglio, *v.alunno, v.registro->storia(v.alunno->chiave, f), v.registro->mediane(f),
                 v.registro->medianeMensili(f, false), v.registro->medianeMensili(f, true),
                 v.registro->tasti(f), v.descrizione);
}

// The table as the teacher sees it, and the name proposed for it.
std::pair<std::string, QString> tabellaCsv(const EsportaStampa::Vista& v)
{
    // The pupil's history is exported only when that page is in front and a pupil is on show;
    // otherwise the class table is exported.
    if (v.suAlunno && v.alunno)
        return {CsvStoria(v.alunno->nome, *v.storia),
                Testi::tr("Scheda %1.csv").arg(daStd(v.alunno->nome))};
    // The table as the teacher sorted it.
    std::vector<RiepilogoAlunno> inOrdine;
    // ordine lists model rows in the order shown. Example: if the sorted table shows model row 2
    // first, the CSV starts with that pupil.
    for (const auto r : v.ordine)
        inOrdine.push_back((*v.classe)[r]);
    return {CsvClasse(inOrdine), Testi::tr("Registro della classe.csv")};
}

// Where to save: a link at the name chosen stays a name to replace, not a
// way to somewhere else.
QString salvaCome(QWidget* finestra, const QString& titolo, const QString& proposta,
                  const QString& filtro)
{
    // Proposes the name in the home folder. An empty result means the teacher cancelled.
    return QFileDialog::getSaveFileName(finestra, titolo, QDir(QDir::homePath()).filePath(proposta),
                                        filtro, nullptr, QFileDialog::DontResolveSymlinks);
}

} // namespace

EsportaStampa::EsportaStampa(QWidget* finestra, std::function<Vista()> vista)
    : finestra_(finestra), vista_(std::move(vista))
{
}

// With no register open it returns false and leaves motivo untouched.
bool EsportaStampa::salvaCsv(const QString& file, QString* motivo) const
{
    const auto v = vista_();
    if (!v.registro)
        return false;
    return SalvaByte(file, tabellaCsv(v).first, motivo);
}

void EsportaStampa::esportaCsv() const
{
    const auto v = vista_();
    if (!v.registro)
        return;
    const auto [testo, proposta] = tabellaCsv(v);
    const QString file = salvaCome(finestra_, Testi::tr("Esporta in CSV"), proposta,
                                   Testi::tr("Tabelle CSV (*.csv)"));
    QString motivo;
    // An empty name means cancelled, so nothing is written and no warning is shown.
    if (!file.isEmpty() && !SalvaByte(file, testo, &motivo))
        QMessageBox::warning(
            finestra_, Testi::tr("Esporta in CSV"),
            Testi::tr("Non riesco a scrivere %1: %2").arg(QDir::toNativeSeparators(file), motivo));
}

bool EsportaStampa::salvaPdfClasse(const QString& file, QString* motivo) const
{
    const auto v = vista_();
    if (!v.registro)
        return false;
    return PdfClasse(file, *v.classe, v.registro->mediane(v.filtro), perLivelloStampa(v),
                     v.registro->tasti(v.filtro), v.descrizione, motivo);
}

bool EsportaStampa::salvaPdfScheda(const QString& file, QString* motivo) const
{
    const auto v = vista_();
    if (!v.registro || !v.alunno)
        return false;
    // At the resolution a printer's PDF has, as the card was laid out for.
    constexpr int kRisoluzione = 1200;
    return SalvaPdf(
        file, Testi::tr("Scheda di %1").arg(daStd(v.alunno->nome)), kRisoluzione,
        [&](QPagedPaintDevice& foglio) { disegnaScheda(foglio, v); }, motivo);
}

void EsportaStampa::stampaClasse() const
{
    const auto v = vista_();
    if (!v.registro)
        return;
    // The document is drawn only if the teacher accepts the print dialog; cancelling prints
    // nothing.
    QPrinter stampante(QPrinter::HighResolution);
    stampante.setDocName(Testi::tr("Resoconto della classe"));
    QPrintDialog dialogo(&stampante, finestra_);
    dialogo.setWindowTitle(Testi::tr("Stampa il resoconto della classe"));
    if (dialogo.exec() == QDialog::Accepted)
        StampaClasse(stampante, *v.classe, v.registro->mediane(v.filtro), perLivelloStampa(v),
                     v.registro->tasti(v.filtro), v.descrizione);
}

void EsportaStampa::stampaScheda() const
{
    const auto v = vista_();
    if (!v.registro || !v.alunno)
        return;
    QPrinter stampante(QPrinter::HighResolution);
    stampante.setDocName(Testi::tr("Scheda di %1").arg(daStd(v.alunno->nome)));
    QPrintDialog dialogo(&stampante, finestra_);
    dialogo.setWindowTitle(Testi::tr("Stampa la scheda dell'alunno"));
    if (dialogo.exec() == QDialog::Accepted)
        disegnaScheda(stampante, v);
}

void EsportaStampa::pdfClasse() const
{
    // Checks for an open register before asking where to save. salvaPdfClasse reads the view again
    // after the dialog closes.
    if (!vista_().registro)
        return;
    const QString file =
        salvaCome(finestra_, Testi::tr("Salva il resoconto della classe"),
                  Testi::tr("Resoconto della classe.pdf"), Testi::tr("Documenti PDF (*.pdf)"));
    QString motivo;
    if (!file.isEmpty() && !salvaPdfClasse(file, &motivo))
        QMessageBox::warning(
            finestra_, Testi::tr("Salva in PDF"),
            Testi::tr("Non riesco a scrivere %1: %2").arg(QDir::toNativeSeparators(file), motivo));
}

void EsportaStampa::pdfScheda() const
{
    const auto v = vista_();
    // The view is read again inside salvaPdfScheda once a name is chosen.
    if (!v.alunno)
        return;
    const QString file = salvaCome(finestra_, Testi::tr("Salva la scheda dell'alunno"),
                                   Testi::tr("Scheda %1.pdf").arg(daStd(v.alunno->nome)),
                                   Testi::tr("Documenti PDF (*.pdf)"));
    QString motivo;
    if (!file.isEmpty() && !salvaPdfScheda(file, &motivo))
        QMessageBox::warning(
            finestra_, Testi::tr("Salva in PDF"),
            Testi::tr("Non riesco a scrivere %1: %2").arg(QDir::toNativeSeparators(file), motivo));
}

} // namespace tastiella
