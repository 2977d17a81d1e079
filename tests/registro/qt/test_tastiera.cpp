// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard of wrong keys, drawn as a teacher sees it and as a page
// prints it in black and white; the "Lettere" tab as a teacher and a
// screen reader get it; the class report's pages of letters.
#include "registro/qt/FinestraRegistro.h"
#include "registro/qt/Stampa.h"
#include "registro/qt/Tastiera.h"
#include "registro/qt/VistaTasti.h"
#include "results/Righe.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace tastiella;

class TestTastiera : public QObject {
    Q_OBJECT
private slots:
    void aWrongKeyShowsInBlackAndWhiteToo();
    void aKeyAskedTooSeldomIsNotColoured();
    void aKeysCountsOnRequest();
    void theLettersTabShowsTheClassFromTheThirdTable();
    void theLettersTabTellsWhatItLeftOutAndWhy();
    void accuracySortsByNumber();
    void theReportsLettersGoOnPastOnePage();
};

namespace {

RiepilogoTasti riepilogo()
{
    RiepilogoTasti r;
    r.lettere = {{'a', 10, 5}, {'b', 2, 1}, {'l', 12, 0}};
    r.confusioni = {{'a', 'd', 1}, {'a', 's', 4}, {'b', 'n', 1}};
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

QImage disegnata(int minimo)
{
    QImage colori(kDove.size().toSize(), QImage::Format_RGB32);
    colori.fill(Qt::white);
    QPainter p(&colori);
    TastieraErrori::disegna(p, kDove, riepilogo(), minimo);
    return colori;
}

// Mean grey over the middle of a key, 0 black to 255 white.
long grigio(const QImage& colori, const QPointF& c)
{
    const QImage grigi = colori.convertToFormat(QImage::Format_Grayscale8);
    long somma = 0, n = 0;
    for (int dy = -15; dy <= 15; ++dy)
        for (int dx = -15; dx <= 15; ++dx, ++n)
            somma += qGray(grigi.pixel(c.toPoint() + QPoint(dx, dy)));
    return somma / n;
}

bool rossa(const QImage& colori, const QPointF& c)
{
    const QColor x = colori.pixelColor(c.toPoint() + QPoint(0, -15));
    return x.red() > x.green() + 20;
}

void scrivi(const QString& file, const std::string& testo)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(testo.data(), static_cast<qint64>(testo.size()));
}

// An exercise of level 1 on Monday 7 December 2026: `giuste` places of "l"
// typed right at once, `sbagliate` more with a "k" before the "l".
std::pair<EsitoEsercizio, DataOra> esito(const char* nome, int giuste, int sbagliate,
                                         int giorno = 7)
{
    EsitoEsercizio e{nome, " Tastiella Liv1", 40, 0, 4, 0, 60, {}};
    long posto = 0;
    for (int i = 0; i < giuste + sbagliate; ++i) {
        ++posto;
        if (i >= giuste) {
            e.Tasti.Tasto('l', posto, 'k', false);
            ++e.Errori;
        }
        e.Tasti.Tasto('l', posto, 'l', true);
        ++e.Battute;
    }
    return {e, {2026, 12, giorno, 9, 0, 0}};
}

void scriviCartella(const QTemporaryDir& cartella,
                    const std::vector<std::pair<EsitoEsercizio, DataOra>>& esercizi,
                    bool ancheTasti = true)
{
    std::string csv = IntestazioneCsv(), tasti = IntestazioneTasti();
    for (const auto& [e, q] : esercizi) {
        csv += RigaCsv(e, q);
        tasti += RigaTasti(e, q);
    }
    scrivi(cartella.filePath(QStringLiteral("DatiLett.csv")), csv);
    if (ancheTasti)
        scrivi(cartella.filePath(QStringLiteral("DatiTasti.csv")), tasti);
}

} // namespace

// A key with wrong keys in its place is darker than one without, and keeps
// a pattern and its share once the colours are gone.
void TestTastiera::aWrongKeyShowsInBlackAndWhiteToo()
{
    const QImage colori = disegnata(kMinimoChiesteAlunno);
    const QPointF a = centro(QStringLiteral("a")), l = centro(QStringLiteral("l"));
    QVERIFY(!a.isNull() && !l.isNull());
    QVERIFY2(
        grigio(colori, a) + 40 < grigio(colori, l),
        qPrintable(QStringLiteral("a %1, l %2").arg(grigio(colori, a)).arg(grigio(colori, l))));
    QVERIFY(rossa(colori, a));
}

// "b" at 50% from one slip in two places: not coloured until asked as often
// as the minimum, and its counts say why.
void TestTastiera::aKeyAskedTooSeldomIsNotColoured()
{
    const QPointF b = centro(QStringLiteral("b"));
    QVERIFY(!b.isNull());
    QVERIFY(!rossa(disegnata(kMinimoChiesteAlunno), b));
    QVERIFY(rossa(disegnata(1), b));
    QCOMPARE(TastieraErrori::descrizioneTasto(kDove, b, riepilogo()),
             QStringLiteral("b: chiesta 2 volte, 1 errori (50%), troppo poche volte per dirlo "
                            "(ne servono 10). Al suo posto: n 1"));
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

// The "Lettere" tab over a folder whose third table two pupils filled: the
// class's figures and the week they are of, its hardest letter with the
// pupils who miss it, and a row per pupil; a pupil only the older tables
// know has no row there. A screen reader hears every figure.
void TestTastiera::theLettersTabShowsTheClassFromTheThirdTable()
{
    QTemporaryDir cartella;
    scriviCartella(cartella, {esito("Rossi Mario", 8, 12), esito("Bianchi Anna", 9, 11)});
    // Verdi's exercise is in the older tables only.
    {
        const auto [e, q] = esito("Verdi Luca", 20, 0);
        QFile csv(cartella.filePath(QStringLiteral("DatiLett.csv")));
        QVERIFY(csv.open(QIODevice::Append));
        csv.write(QByteArray::fromStdString(RigaCsv(e, q)));
    }
    // The weekly practice goal: the class's, and Bianchi's own.
    scrivi(cartella.filePath(QStringLiteral("Registro-obiettivi.txt")),
           "settimana\t30\nsettimana\t45\tBianchi Anna\n");
    FinestraRegistro f;
    QVERIFY(f.apri(cartella.path()));
    const VistaTasti* v = f.tastiClasse();
    const QString cifre = v->cifre()->text();
    QVERIFY2(cifre.contains(QStringLiteral("2 esercizi")), qPrintable(cifre));
    QVERIFY(cifre.contains(QStringLiteral("Precisione (battute giuste su tutte): 63%")));
    QVERIFY(
        cifre.contains(QStringLiteral("2 min nella settimana dal 7/12, 2 min nel mese 12/2026")));
    QVERIFY(v->cifre()->accessibleName().contains(QStringLiteral("63%")));
    const QString riga = QStringLiteral("l: 23 errori su 40 (57%), 2 alunni");
    QVERIFY2(v->elenchi()->text().contains(riga), qPrintable(v->elenchi()->text()));
    QVERIFY(v->elenchi()->text().contains(QStringLiteral("l \u2192 k: 23 volte")));
    QVERIFY(v->elenchi()->accessibleName().contains(riga));
    QVERIFY(v->elenchi()->accessibleName().contains(QStringLiteral("l \u2192 k: 23 volte")));
    QCOMPARE(v->tabella()->rowCount(), 2);
    QStringList tempi;
    for (int r = 0; r < 2; ++r)
        tempi << v->tabella()->item(r, 0)->text() + QStringLiteral(": ") +
                     v->tabella()->item(r, 3)->text();
    tempi.sort();
    QCOMPARE(tempi, (QStringList{
                        QStringLiteral("Bianchi Anna: 1 min nella settimana dal 7/12 (obiettivo 45 "
                                       "min), 1 min nel mese 12/2026"),
                        QStringLiteral("Rossi Mario: 1 min nella settimana dal 7/12 (obiettivo 30 "
                                       "min), 1 min nel mese 12/2026")}));
}

// One pupil held a key down: the figures leave that exercise out and say
// so. A third table whose lines are all garbage is told as such, not as a
// table the older games do not write.
void TestTastiera::theLettersTabTellsWhatItLeftOutAndWhy()
{
    QTemporaryDir cartella;
    auto pestone = esito("Rossi Mario", 10, 0, 8);
    pestone.first.NomeEsercizio = " Tastiella Liv5";
    for (int i = 0; i < 1675; ++i) {
        pestone.first.Tasti.Tasto('s', 99, 'k', false);
        ++pestone.first.Errori;
    }
    scriviCartella(cartella, {esito("Rossi Mario", 8, 12), esito("Bianchi Anna", 9, 11), pestone});
    {
        FinestraRegistro f;
        QVERIFY(f.apri(cartella.path()));
        const QString cifre = f.tastiClasse()->cifre()->text();
        QVERIFY2(cifre.contains(QStringLiteral("2 esercizi con le battute")), qPrintable(cifre));
        QVERIFY(cifre.contains(QStringLiteral("1 esercizio non credibile")));
        QVERIFY(!f.tastiClasse()->elenchi()->text().contains(QStringLiteral("s \u2192 k")));
    }
    scrivi(cartella.filePath(QStringLiteral("DatiTasti.csv")),
           IntestazioneTasti() + "questa non è una riga\r\n;;;\r\n");
    FinestraRegistro f;
    QVERIFY(f.apri(cartella.path()));
    const QString cifre = f.tastiClasse()->cifre()->text();
    QVERIFY2(cifre.contains(QStringLiteral("DatiTasti.csv non ha righe leggibili")),
             qPrintable(cifre));
    QVERIFY(cifre.contains(QStringLiteral("2 righe illeggibili")));
    QVERIFY(!cifre.contains(QStringLiteral("più vecchi")));
}

// 9% comes before 89%, not after 89% and 90% as text would have it.
void TestTastiera::accuracySortsByNumber()
{
    // Wrong keys between the phrases of long exercises, so each is believable.
    auto conErrori = [](const char* nome, int giuste, int errori) {
        auto e = esito(nome, giuste, 0);
        e.first.Errori = errori;
        e.first.NumFrase = 20;
        return e;
    };
    QTemporaryDir cartella;
    scriviCartella(cartella, {conErrori("Alfa", 89, 11), conErrori("Beta", 10, 100),
                              conErrori("Gamma", 90, 10)});
    FinestraRegistro f;
    QVERIFY(f.apri(cartella.path()));
    QTableWidget* t = f.tastiClasse()->tabella();
    t->sortByColumn(1, Qt::AscendingOrder);
    QStringList ordine;
    for (int r = 0; r < t->rowCount(); ++r)
        ordine << t->item(r, 1)->text();
    QCOMPARE(ordine,
             (QStringList{QStringLiteral("9%"), QStringLiteral("89%"), QStringLiteral("90%")}));
}

namespace {

// A PDF that counts its pages.
class PdfContato : public QPdfWriter {
public:
    using QPdfWriter::QPdfWriter;
    bool newPage() override
    {
        ++pagine;
        return QPdfWriter::newPage();
    }
    int pagine = 1;
};

int pagineDelResoconto(int alunni)
{
    std::vector<RiepilogoAlunno> classe;
    TastiAlunni tasti;
    for (int i = 0; i < alunni; ++i) {
        RiepilogoAlunno a;
        a.chiave = "alunno " + std::to_string(i);
        a.nome = "Alunno " + std::to_string(i);
        classe.push_back(a);
        tasti[a.chiave].aggiungi({2026, 12, 7}, 1, 1, 4, {60, 40, {{'l', 20, 1}}, {{'l', 'k', 1}}});
    }
    QTemporaryDir cartella;
    PdfContato pdf(cartella.filePath(QStringLiteral("resoconto.pdf")));
    StampaClasse(pdf, classe, {}, {}, tasti, QStringLiteral("prova"));
    return pdf.pagine;
}

} // namespace

// Every pupil's row of letters is printed, on as many pages as it takes.
void TestTastiera::theReportsLettersGoOnPastOnePage()
{
    const int poche = pagineDelResoconto(10), molte = pagineDelResoconto(200);
    QCOMPARE(poche, 3);
    QVERIFY2(molte >= poche + 4, qPrintable(QString::number(molte)));
}

QTEST_MAIN(TestTastiera)
#include "test_tastiera.moc"
