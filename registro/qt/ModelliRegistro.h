// SPDX-License-Identifier: GPL-3.0-or-later
// The register's tables as Qt item models: the class (one row per pupil)
// and a pupil's history. Qt::DisplayRole is the text shown, RuoloOrdine the
// value sorted by, Qt::AccessibleTextRole what a screen reader says.
#pragma once

#include "registro/Registro.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tastiella {

inline constexpr int RuoloOrdine = Qt::UserRole + 1;
inline constexpr int RuoloChiave = Qt::UserRole + 2;

QDateTime DataOraQt(const DataOra& d);
// "02/10/2025 09:05", as an Italian reader expects.
QString DataBreve(const DataOra& d);
// "12,5"
QString Decimale(double v);
// "1 alunno", "6 alunni".
// `uno` and `molti` marked in this file's context, translated here.
QString Quanti(long long n, const char* uno, const char* molti);
// A text of the register's logic in the reader's language. Values that are
// themselves marked texts of the message's context (a key's name) are
// translated too; the others (names, figures) go in as they are.
QString Tradotto(const Messaggio& m);
QString Tradotto(const char* contesto, const std::string& testo);
// The trend as a mark and in words.
QString SegnoTendenza(Tendenza t);
QString ParoleTendenza(Tendenza t);
// The reasons to look at a pupil, one after the other.
QString Motivi(const RiepilogoAlunno& a, const QString& tra = QStringLiteral("; "));

// The class per level, as a table: the headers and one level's cells.
QStringList TitoliPerLivello();
QStringList RigaPerLivello(const StatisticheLivello& l);

class ModelloClasse : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Colonna {
        cAlunno,
        cEsercizi,
        cLivelloMassimo,
        cUltimo,
        cBattuteUltime,
        cBattuteMigliori,
        cMediana5,
        cErrori,
        cTendenza,
        cDaSeguire,
        kColonne
    };
    using QAbstractTableModel::QAbstractTableModel;

    void imposta(std::vector<RiepilogoAlunno> alunni);
    const std::vector<RiepilogoAlunno>& alunni() const { return alunni_; }
    static QString titolo(int colonna);

    int rowCount(const QModelIndex& genitore = {}) const override;
    int columnCount(const QModelIndex& genitore = {}) const override;
    QVariant data(const QModelIndex& indice, int ruolo) const override;
    QVariant headerData(int sezione, Qt::Orientation o, int ruolo) const override;

    // The cell's text for a printed report.
    static QString testo(const RiepilogoAlunno& a, int colonna);

private:
    std::vector<RiepilogoAlunno> alunni_;
};

class ModelloStoria : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Colonna { cData, cLivello, cBattute, cErrori, cFrasi, cNome, cAccount, kColonne };
    using QAbstractTableModel::QAbstractTableModel;

    void imposta(std::vector<ProvaRegistrata> storia);
    const std::vector<ProvaRegistrata>& storia() const { return storia_; }
    static QString titolo(int colonna);
    static QString testo(const ProvaRegistrata& e, int colonna);

    int rowCount(const QModelIndex& genitore = {}) const override;
    int columnCount(const QModelIndex& genitore = {}) const override;
    QVariant data(const QModelIndex& indice, int ruolo) const override;
    QVariant headerData(int sezione, Qt::Orientation o, int ruolo) const override;

private:
    std::vector<ProvaRegistrata> storia_;
};

} // namespace tastiella
