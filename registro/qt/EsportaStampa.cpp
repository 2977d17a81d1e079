// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/qt/EsportaStampa.h"

#include "registro/Esporta.h"
#include "registro/qt/Stampa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>

namespace tastiella {
namespace {

// This file's texts for the translator.
class Testi {
    Q_DECLARE_TR_FUNCTIONS(EsportaStampa)
};

QString daStd(const std::string& s)
{
    return QString::fromStdString(s);
}

// The class per level on paper: the whole class, whatever the search.
std::vector<StatisticheLivello> perLivelloStampa(const EsportaStampa::Vista& v)
{
    auto f = v.filtro;
    f.cerca.clear();
    f.soloDaSeguire = false;
    return v.registro->perLivello(f);
}

void disegnaScheda(QPrinter& stampante, const EsportaStampa::Vista& v)
{
    const auto& f = v.filtro;
    StampaScheda(stampante, *v.alunno, v.registro->storia(v.alunno->chiave, f),
                 v.registro->mediane(f), v.registro->medianeMensili(f, false),
                 v.registro->medianeMensili(f, true), v.registro->tasti(f), v.descrizione);
}

} // namespace

EsportaStampa::EsportaStampa(QWidget* finestra, std::function<Vista()> vista)
    : finestra_(finestra), vista_(std::move(vista))
{
}

void EsportaStampa::esportaCsv() const
{
    const auto v = vista_();
    if (!v.registro)
        return;
    std::string testo;
    QString proposta;
    if (v.suAlunno && v.alunno) {
        testo = CsvStoria(v.alunno->nome, *v.storia);
        proposta = Testi::tr("Scheda %1.csv").arg(daStd(v.alunno->nome));
    } else {
        // The table as the teacher sorted it.
        std::vector<RiepilogoAlunno> inOrdine;
        for (const auto r : v.ordine)
            inOrdine.push_back((*v.classe)[r]);
        testo = CsvClasse(inOrdine);
        proposta = Testi::tr("Registro della classe.csv");
    }
    const QString file = QFileDialog::getSaveFileName(finestra_, Testi::tr("Esporta in CSV"),
                                                      QDir(QDir::homePath()).filePath(proposta),
                                                      Testi::tr("Tabelle CSV (*.csv)"));
    if (file.isEmpty())
        return;
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(testo.data(), static_cast<qint64>(testo.size())) != qint64(testo.size()) ||
        !f.commit())
        QMessageBox::warning(finestra_, Testi::tr("Esporta in CSV"),
                             Testi::tr("Non riesco a scrivere %1: %2")
                                 .arg(QDir::toNativeSeparators(file), f.errorString()));
}

bool EsportaStampa::salvaPdfClasse(const QString& file) const
{
    const auto v = vista_();
    if (!v.registro)
        return false;
    return PdfClasse(file, *v.classe, v.registro->mediane(v.filtro), perLivelloStampa(v),
                     v.registro->tasti(v.filtro), v.descrizione);
}

bool EsportaStampa::salvaPdfScheda(const QString& file) const
{
    const auto v = vista_();
    if (!v.registro || !v.alunno)
        return false;
    QPrinter stampante(QPrinter::HighResolution);
    stampante.setOutputFormat(QPrinter::PdfFormat);
    stampante.setOutputFileName(file);
    stampante.setDocName(Testi::tr("Scheda di %1").arg(daStd(v.alunno->nome)));
    disegnaScheda(stampante, v);
    return QFileInfo(file).size() > 0;
}

void EsportaStampa::stampaClasse() const
{
    const auto v = vista_();
    if (!v.registro)
        return;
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
    if (!vista_().registro)
        return;
    const QString file = QFileDialog::getSaveFileName(
        finestra_, Testi::tr("Salva il resoconto della classe"),
        QDir(QDir::homePath()).filePath(Testi::tr("Resoconto della classe.pdf")),
        Testi::tr("Documenti PDF (*.pdf)"));
    if (!file.isEmpty() && !salvaPdfClasse(file))
        QMessageBox::warning(
            finestra_, Testi::tr("Salva in PDF"),
            Testi::tr("Non riesco a scrivere %1.").arg(QDir::toNativeSeparators(file)));
}

void EsportaStampa::pdfScheda() const
{
    const auto v = vista_();
    if (!v.alunno)
        return;
    const QString file = QFileDialog::getSaveFileName(
        finestra_, Testi::tr("Salva la scheda dell'alunno"),
        QDir(QDir::homePath()).filePath(Testi::tr("Scheda %1.pdf").arg(daStd(v.alunno->nome))),
        Testi::tr("Documenti PDF (*.pdf)"));
    if (!file.isEmpty() && !salvaPdfScheda(file))
        QMessageBox::warning(
            finestra_, Testi::tr("Salva in PDF"),
            Testi::tr("Non riesco a scrivere %1.").arg(QDir::toNativeSeparators(file)));
}

} // namespace tastiella
