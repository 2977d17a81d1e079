// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard of wrong keys, drawn as a teacher sees it and as a page
// prints it in black and white.
#include "registro/qt/FinestraRegistro.h"
#include "registro/qt/Tastiera.h"
#include "registro/qt/VistaTasti.h"
#include "results/Righe.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace tastiella;

class TestTastiera : public QObject {
    Q_OBJECT
private slots:
    void aWrongKeyShowsInBlackAndWhiteToo();
    void aKeysCountsOnRequest();
    void theLettersTabShowsTheClassFromTheThirdTable();
};

namespace {

RiepilogoTasti riepilogo()
{
    RiepilogoTasti r;
    r.lettere['a'] = {10, 5, {{'s', 4}, {'d', 1}}};
    r.lettere['l'] = {8, 0, {}};
    return r;
}

const QRectF kDove(0, 0, 650, 250);

// The centre of a key found by its description: the mean of the points of
// a fine grid that fall on it.
QPointF centro(const QString& inizio)
{
    QPointF somma;
    int n = 0;
    for (int y = 1; y < 250; y += 2)
        for (int x = 1; x < 650; x += 2)
            if (TastieraErrori::descrizioneTasto(kDove, QPointF(x, y), riepilogo())
                    .startsWith(inizio + QLatin1Char(':'))) {
                somma += QPointF(x, y);
                ++n;
            }
    return n ? somma / n : QPointF();
}

} // namespace

// A key with wrong keys in its place is darker than one without, and keeps
// a pattern and its share once the colours are gone.
void TestTastiera::aWrongKeyShowsInBlackAndWhiteToo()
{
    QImage colori(kDove.size().toSize(), QImage::Format_RGB32);
    colori.fill(Qt::white);
    {
        QPainter p(&colori);
        TastieraErrori::disegna(p, kDove, riepilogo());
    }
    const QImage grigi = colori.convertToFormat(QImage::Format_Grayscale8);
    // Mean grey over the middle of a key, 0 black to 255 white.
    const auto grigio = [&](const QPointF& c) {
        long somma = 0, n = 0;
        for (int dy = -15; dy <= 15; ++dy)
            for (int dx = -15; dx <= 15; ++dx, ++n)
                somma += qGray(grigi.pixel(c.toPoint() + QPoint(dx, dy)));
        return somma / n;
    };
    const QPointF a = centro(QStringLiteral("a")), l = centro(QStringLiteral("l"));
    QVERIFY(!a.isNull() && !l.isNull());
    QVERIFY2(grigio(a) + 40 < grigio(l),
             qPrintable(QStringLiteral("a %1, l %2").arg(grigio(a)).arg(grigio(l))));
    QVERIFY(colori.pixelColor(a.toPoint() + QPoint(0, -15)).red() >
            colori.pixelColor(a.toPoint() + QPoint(0, -15)).green());
}

void TestTastiera::aKeysCountsOnRequest()
{
    QCOMPARE(TastieraErrori::descrizioneTasto(kDove, centro(QStringLiteral("a")), riepilogo()),
             QStringLiteral("a: chiesta 10 volte, 5 errori (50%). Al suo posto: d 1, s 4"));
    QCOMPARE(TastieraErrori::descrizioneTasto(kDove, centro(QStringLiteral("z")), riepilogo()),
             QStringLiteral("z: mai chiesta"));
    TastieraErrori t;
    t.imposta(riepilogo(), QStringLiteral("Rossi Mario"));
    QCOMPARE(t.accessibleDescription(),
             QStringLiteral("Lettere più difficili per Rossi Mario: a: 5 errori su 10 (50%)"));
}

namespace {

void scrivi(const QString& file, const std::string& testo)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(testo.data(), static_cast<qint64>(testo.size()));
}

} // namespace

// The "Lettere" tab over a folder whose third table two pupils filled: the
// class's figures, its hardest letter with the pupils who miss it, and a
// row per pupil; a pupil only the older tables know has no row there.
void TestTastiera::theLettersTabShowsTheClassFromTheThirdTable()
{
    QTemporaryDir cartella;
    const DataOra quando{2026, 12, 7, 9, 0, 0};
    auto esito = [](const char* nome, int sbagliate) {
        EsitoEsercizio e{nome, " Tastiella Liv1", 40, sbagliate, 4, 0, 60, {}};
        for (long posto = 1; posto <= 5; ++posto) {
            for (int k = 0; k < (posto <= sbagliate ? 1 : 0); ++k)
                e.Tasti.Tasto('l', posto, 'k', false);
            e.Tasti.Tasto('l', posto, 'l', true);
            ++e.Battute;
        }
        return e;
    };
    const auto rossi = esito("Rossi Mario", 2), bianchi = esito("Bianchi Anna", 1),
               verdi = esito("Verdi Luca", 0);
    scrivi(cartella.filePath(QStringLiteral("DatiLett.csv")),
           IntestazioneCsv() + RigaCsv(rossi, quando) + RigaCsv(bianchi, quando) +
               RigaCsv(verdi, quando));
    scrivi(cartella.filePath(QStringLiteral("DatiTasti.csv")),
           IntestazioneTasti() + RigaTasti(rossi, quando) + RigaTasti(bianchi, quando));
    FinestraRegistro f;
    QVERIFY(f.apri(cartella.path()));
    const VistaTasti* v = f.tastiClasse();
    QVERIFY(v->cifre()->text().contains(QStringLiteral("2 esercizi")));
    QVERIFY(
        v->cifre()->text().contains(QStringLiteral("Precisione (battute giuste su tutte): 77%")));
    QVERIFY2(v->elenchi()->text().contains(QStringLiteral("l: 3 errori su 10 (30%), 2 alunni")),
             qPrintable(v->elenchi()->text()));
    QVERIFY(v->elenchi()->text().contains(QStringLiteral("l \u2192 k: 3 volte")));
    QCOMPARE(v->tabella()->rowCount(), 2);
}

QTEST_MAIN(TestTastiera)
#include "test_tastiera.moc"
