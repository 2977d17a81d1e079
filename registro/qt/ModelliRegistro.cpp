// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/qt/ModelliRegistro.h"

#include "registro/Esporta.h"

#include <QLocale>

#include <QBrush>
#include <QColor>
#include <QCoreApplication>

namespace tastiella {
namespace {

// This file's texts for the translator.
class Testi {
    // Gives Testi::tr, which translates in the context "ModelliRegistro". This is the context
    // Quanti's words must be marked in.
    Q_DECLARE_TR_FUNCTIONS(ModelliRegistro)
};

} // namespace

QDateTime DataOraQt(const DataOra& d)
{
    return QDateTime(QDate(d.anno, d.mese, d.giorno), QTime(d.ora, d.minuto, d.secondo));
}

QString DataBreve(const DataOra& d)
{
    return DataOraQt(d).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString Decimale(double v)
{
    // A decimal comma in Italian, the reader's point in English.
    QString t = QString::fromStdString(NumeroDecimale(v));
    // In English every comma in NumeroDecimale's text becomes the locale's decimal point. In any
    // other language the text is kept as it is.
    if (QLocale().language() == QLocale::English)
        t.replace(QLatin1Char(','), QLocale().decimalPoint());
    return t;
}

QString Quanti(long long n, const char* uno, const char* molti)
{
    // Only n equal to 1 takes the singular, so 0 and 2 both take the plural.
    return QStringLiteral("%1 %2").arg(n).arg(Testi::tr(n == 1 ? uno : molti));
}

QString Tradotto(const char* contesto, const std::string& testo)
{
    return QCoreApplication::translate(contesto, testo.c_str());
}

QString Tradotto(const Messaggio& m)
{
    // Each value is translated in the message's own context. The translated template is then
    // filled in by Componi.
    std::vector<std::string> valori;
    for (const auto& v : m.valori)
        valori.push_back(Tradotto(m.contesto, v).toStdString());
    return QString::fromStdString(
        Componi(QCoreApplication::translate(m.contesto, m.modello).toStdString(), valori));
}

QString SegnoTendenza(Tendenza t)
{
    switch (t) {
    case Tendenza::Su:
        return QStringLiteral("▲");
    case Tendenza::Stabile:
        return QStringLiteral("=");
    case Tendenza::Giu:
        return QStringLiteral("▼");
    case Tendenza::Nessuna:
        break;
    }
    // Tendenza::Nessuna has no sign and shows an empty cell.
    return {};
}

QString ParoleTendenza(Tendenza t)
{
    const auto p = NomeTendenza(t);
    // An empty name from NomeTendenza means there is no trend, which is shown as too few
    // exercises.
    return p.empty() ? Testi::tr("troppo pochi esercizi") : Tradotto("Esporta", p);
}

QString Motivi(const RiepilogoAlunno& a, const QString& tra)
{
    QStringList m;
    for (const auto& s : a.segnalazioni)
        m << Tradotto(s.parole);
    return m.join(tra);
}

QStringList TitoliPerLivello()
{
    return {Testi::tr("Livello"),
            Testi::tr("Alunni al livello"),
            Testi::tr("Esercitati"),
            Testi::tr("B/m mediana"),
            Testi::tr("B/m 1°–3° quartile"),
            Testi::tr("Errori mediana"),
            Testi::tr("Errori 1°–3° quartile"),
            Testi::tr("Chi è al livello")};
}

// Eight cells, in the same order as the columns of TitoliPerLivello.
QStringList RigaPerLivello(const StatisticheLivello& l)
{
    QStringList nomi;
    for (const auto& n : l.alunni)
        nomi << QString::fromStdString(n);
    auto tra = [](const Quartili& q) {
        // A quartile range is shown as "first – third", with each number formatted by Decimale.
        return QStringLiteral("%1 – %2").arg(Decimale(q.primo), Decimale(q.terzo));
    };
    return {QString::number(l.livello),
            QString::number(l.alunni.size()),
            QString::number(l.esercitati),
            Decimale(l.battute.mediana),
            tra(l.battute),
            Decimale(l.errori.mediana),
            tra(l.errori),
            nomi.join(QStringLiteral(", "))};
}

void ModelloClasse::imposta(std::vector<RiepilogoAlunno> alunni)
{
    // A full reset, so views drop their old rows and selections before the new list takes their
    // place.
    beginResetModel();
    alunni_ = std::move(alunni);
    endResetModel();
}

QString ModelloClasse::titolo(int c)
{
    switch (c) {
    case cAlunno:
        return Testi::tr("Alunno");
    case cEsercizi:
        return Testi::tr("Esercizi");
    case cLivelloMassimo:
        return Testi::tr("Livello massimo");
    case cUltimo:
        return Testi::tr("Ultimo esercizio");
    case cBattuteUltime:
        return Testi::tr("B/m ultimo");
    case cBattuteMigliori:
        return Testi::tr("B/m migliore");
    case cMediana5:
        return Testi::tr("B/m mediana ultimi 5");
    case cErrori:
        return Testi::tr("Errori per esercizio");
    case cTendenza:
        return Testi::tr("Tendenza");
    case cDaSeguire:
        return Testi::tr("Da seguire");
    }
    return {};
}

QString ModelloClasse::testo(const RiepilogoAlunno& a, int c)
{
    switch (c) {
    case cAlunno:
        return a.nome.empty() ? Testi::tr("(senza nome)") : QString::fromStdString(a.nome);
    case cEsercizi:
        return QString::number(a.esercizi);
    case cLivelloMassimo:
        return QString::number(a.livelloMassimo);
    case cUltimo:
        return Testi::tr("%1  liv. %2").arg(DataBreve(a.ultimo)).arg(a.livelloUltimo);
    case cBattuteUltime:
        return QString::number(a.battuteUltime);
    case cBattuteMigliori:
        return QString::number(a.battuteMigliori);
    case cMediana5:
        return Decimale(a.battuteMediana5);
    case cErrori:
        return Decimale(a.erroriPerEsercizio);
    case cTendenza:
        return SegnoTendenza(a.tendenza);
    case cDaSeguire:
        return Motivi(a);
    }
    return {};
}

int ModelloClasse::rowCount(const QModelIndex& g) const
{
    return g.isValid() ? 0 : static_cast<int>(alunni_.size());
}

int ModelloClasse::columnCount(const QModelIndex& g) const
{
    return g.isValid() ? 0 : kColonne;
}

QVariant ModelloClasse::data(const QModelIndex& i, int ruolo) const
{
    // Out-of-range rows give an empty value and are never read from alunni_.
    if (!i.isValid() || i.row() >= rowCount())
        return {};
    const auto& a = alunni_[static_cast<std::size_t>(i.row())];
    switch (ruolo) {
    case Qt::DisplayRole:
        return testo(a, i.column());
    case Qt::AccessibleTextRole:
        // Screen readers hear the trend in words, not as the arrow shown on screen.
        if (i.column() == cTendenza)
            return ParoleTendenza(a.tendenza);
        return testo(a, i.column());
    case Qt::ToolTipRole:
        if (i.column() == cTendenza)
            return ParoleTendenza(a.tendenza);
        if (i.column() == cDaSeguire && !a.segnalazioni.empty())
            return Motivi(a, QStringLiteral("\n"));
        if (i.column() == cAlunno && !a.altriNomi.empty()) {
            QStringList altri;
            for (const auto& n : a.altriNomi)
                altri << QString::fromStdString(n);
            return Testi::tr("Scritto anche: %1").arg(altri.join(QStringLiteral(", ")));
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(i.column() == cAlunno || i.column() == cDaSeguire
                                       ? Qt::AlignLeft | Qt::AlignVCenter
                                       : Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (i.column() == cTendenza && a.tendenza == Tendenza::Su)
            return QBrush(QColor(0x1b, 0x7a, 0x2e));
        if (i.column() == cTendenza && a.tendenza == Tendenza::Giu)
            return QBrush(QColor(0xb0, 0x1c, 0x1c));
        if (i.column() == cDaSeguire)
            return QBrush(QColor(0xb0, 0x1c, 0x1c));
        return {};
    case RuoloChiave:
        return QString::fromStdString(a.chiave);
    // The values sorted on, which differ from the text shown. Pupils sort by key rather than by
    // name, and the date sorts by Istante.
    case RuoloOrdine:
        switch (i.column()) {
        case cAlunno:
            return QString::fromStdString(a.chiave);
        case cEsercizi:
            return a.esercizi;
        case cLivelloMassimo:
            return a.livelloMassimo;
        case cUltimo:
            return static_cast<qlonglong>(Istante(a.ultimo));
        case cBattuteUltime:
            return a.battuteUltime;
        case cBattuteMigliori:
            return a.battuteMigliori;
        case cMediana5:
            return a.battuteMediana5;
        case cErrori:
            return a.erroriPerEsercizio;
        case cTendenza:
            // Trends sort from worse to better: down 0, none 1, stable 2, up 3.
            return static_cast<int>(a.tendenza == Tendenza::Giu       ? 0
                                    : a.tendenza == Tendenza::Nessuna ? 1
                                    : a.tendenza == Tendenza::Stabile ? 2
                                                                      : 3);
        case cDaSeguire:
            // The to-follow column sorts by the number of flags.
            return static_cast<int>(a.segnalazioni.size());
        }
        return {};
    }
    return {};
}

QVariant ModelloClasse::headerData(int s, Qt::Orientation o, int ruolo) const
{
    if (o == Qt::Horizontal && (ruolo == Qt::DisplayRole || ruolo == Qt::AccessibleTextRole))
        return titolo(s);
    // A tooltip for the columns from cBattuteUltime to cMediana5, which relies on those columns
    // being numbered consecutively.
    if (o == Qt::Horizontal && ruolo == Qt::ToolTipRole && s >= cBattuteUltime && s <= cMediana5)
        return Testi::tr("Battute al minuto");
    return QAbstractTableModel::headerData(s, o, ruolo);
}

void ModelloStoria::imposta(std::vector<ProvaRegistrata> storia)
{
    beginResetModel();
    storia_ = std::move(storia);
    endResetModel();
}

QString ModelloStoria::titolo(int c)
{
    switch (c) {
    case cData:
        return Testi::tr("Data");
    case cLivello:
        return Testi::tr("Livello");
    case cBattute:
        return Testi::tr("B/m");
    case cErrori:
        return Testi::tr("Errori");
    case cFrasi:
        return Testi::tr("Frasi");
    case cNome:
        return Testi::tr("Nome scritto");
    case cAccount:
        return Testi::tr("Consegnato da");
    }
    return {};
}

QString ModelloStoria::testo(const ProvaRegistrata& e, int c)
{
    switch (c) {
    case cData:
        return DataBreve(e.quando);
    case cLivello:
        return QString::number(e.livello);
    case cBattute:
        return QString::number(e.battuteMinuto);
    case cErrori:
        return QString::number(e.errori);
    case cFrasi:
        return QString::number(e.frasi);
    case cNome:
        return QString::fromStdString(e.nome);
    case cAccount:
        return QString::fromStdString(e.account);
    }
    return {};
}

int ModelloStoria::rowCount(const QModelIndex& g) const
{
    return g.isValid() ? 0 : static_cast<int>(storia_.size());
}

int ModelloStoria::columnCount(const QModelIndex& g) const
{
    return g.isValid() ? 0 : kColonne;
}

QVariant ModelloStoria::data(const QModelIndex& i, int ruolo) const
{
    if (!i.isValid() || i.row() >= rowCount())
        return {};
    const auto& e = storia_[static_cast<std::size_t>(i.row())];
    switch (ruolo) {
    case Qt::DisplayRole:
    // Screen readers get the same text that is shown.
    case Qt::AccessibleTextRole:
        return testo(e, i.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(i.column() == cData || i.column() == cNome ||
                                           i.column() == cAccount
                                       ? Qt::AlignLeft | Qt::AlignVCenter
                                       : Qt::AlignRight | Qt::AlignVCenter);
    case RuoloOrdine:
        // An unknown column falls through to the empty value at the end.
        switch (i.column()) {
        case cData:
            return static_cast<qlonglong>(Istante(e.quando));
        case cLivello:
            return e.livello;
        case cBattute:
            return e.battuteMinuto;
        case cErrori:
            return e.errori;
        case cFrasi:
            return e.frasi;
        case cNome:
            return QString::fromStdString(e.nome);
        case cAccount:
            return QString::fromStdString(e.account);
        }
    }
    return {};
}

QVariant ModelloStoria::headerData(int s, Qt::Orientation o, int ruolo) const
{
    if (o == Qt::Horizontal && (ruolo == Qt::DisplayRole || ruolo == Qt::AccessibleTextRole))
        return titolo(s);
    return QAbstractTableModel::headerData(s, o, ruolo);
}

} // namespace tastiella
