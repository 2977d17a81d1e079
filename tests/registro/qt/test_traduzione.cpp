// SPDX-License-Identifier: GPL-3.0-or-later
// The register in English (this test runs with LANG=en_US.UTF-8): every
// text marked in its sources has a finished translation that keeps the
// marks its source fills in, and under an English locale the window and
// the command line speak English.
#include "registro/qt/FinestraRegistro.h"
#include "registro/qt/Lingua.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

using namespace tastiella;

// QtTest runs each private slot below as one test, and a slot whose name ends in _data supplies
// the rows that the slot of the same name without it runs once per row.
class TestTraduzione : public QObject {
    Q_OBJECT
private slots:
    void everyTextHasItsTranslation();
    void theLanguageIsTheSystems_data();
    void theLanguageIsTheSystems();
    void underAnEnglishLanguageTheWindowSpeaksEnglish();
    void theProgramAnswersInTheSystemsLanguage_data();
    void theProgramAnswersInTheSystemsLanguage();
};

namespace {

// One message of a .ts file: the context name, the source text, the translated text and the
// translation's type attribute, which is empty once a translation is finished.
struct Voce {
    QString contesto, sorgente, traduzione, tipo;
};

// Returns an empty list when the file cannot be opened. Each context's <name> is remembered and
// stamped on every <message> after it, and each <source> and <translation> is stored on the last
// message appended. The loop relies on the .ts layout putting both inside their message.
QList<Voce> leggiTs(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<Voce> voci;
    QXmlStreamReader x(&f);
    QString contesto;
    // readNextStartElement returns false on a closing tag as well as at the end, so the atEnd test
    // keeps the loop going through the whole document instead of stopping at the first closing
    // tag.
    while (x.readNextStartElement() || !x.atEnd()) {
        // After a false readNextStartElement the reader sits on a closing tag, with nothing to
        // read there.
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("name")) {
            contesto = x.readElementText();
        } else if (x.name() == QLatin1String("message")) {
            voci.append({contesto, {}, {}, {}});
        } else if (x.name() == QLatin1String("source")) {
            voci.last().sorgente = x.readElementText();
        } else if (x.name() == QLatin1String("translation")) {
            // Elements not named here, such as <location>, are passed over. With
            // IncludeChildElements, the text of every plural form inside a translation is joined
            // into one string.
            voci.last().tipo = x.attributes().value(QLatin1String("type")).toString();
            // A text with a number (%n) has one form per number.
            voci.last().traduzione = x.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    return voci;
}

// The marks %1, %2... a text fills in, in order.
QStringList segni(const QString& t)
{
    QStringList s;
    // The marks are sorted, so a translation may reorder them but must keep each one as many times
    // as the source. "%1 di %2" and "%2 of %1" both give [%1, %2], while "%1 %1" and "%1" differ.
    // %n is not matched, since the pattern needs a digit.
    for (const auto& m : QRegularExpression(QStringLiteral("%\\d+")).globalMatch(t))
        s << m.captured();
    s.sort();
    return s;
}

QStringList dividi(const char* lista)
{
    // Empty pieces are dropped, so an empty list gives no arguments and "a||b" gives two.
    return QString::fromUtf8(lista).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

} // namespace

// The shipped translations brought up to date with the sources, as the
// `traduzioni` target does: a text added, changed or marked since comes out
// unfinished.
void TestTraduzione::everyTextHasItsTranslation()
{
    // lupdate rewrites the files it is given, so it works on copies in a temporary folder and the
    // shipped translations stay as they are.
    QTemporaryDir cartella;
    const QDir traduzioni(QStringLiteral(TASTIELLA_TRADUZIONI));
    QStringList ts;
    for (const auto& nome : traduzioni.entryList({QStringLiteral("*.ts")}, QDir::Files)) {
        ts << cartella.filePath(nome);
        QVERIFY(QFile::copy(traduzioni.filePath(nome), ts.last()));
    }
    // Without the English file the loop below could pass over no translations at all.
    QVERIFY(ts.contains(cartella.filePath(QStringLiteral("tastiella-registro_en.ts"))));
    QProcess lupdate;
    lupdate.setWorkingDirectory(QStringLiteral(TASTIELLA_SORGENTI));
    // lupdate runs from the source folder with its options, then the marked sources, then -ts and
    // every copy, and it updates each copy in place.
    lupdate.start(QStringLiteral(TASTIELLA_LUPDATE), dividi(TASTIELLA_LUPDATE_OPZIONI) +
                                                         dividi(TASTIELLA_TESTI_REGISTRO) +
                                                         QStringList{QStringLiteral("-ts")} + ts);
    // waitForFinished is false if lupdate did not start or took longer than 60 seconds.
    QVERIFY(lupdate.waitForFinished(60000));
    QVERIFY2(lupdate.exitCode() == 0, lupdate.readAllStandardError().constData());

    QStringList mancano, segniDiversi;
    for (const auto& file : ts) {
        const auto voci = leggiTs(file);
        // More than 200 messages per file catches a reader that returns nothing, for example when
        // the file failed to open.
        QVERIFY(voci.size() > 200);
        for (const auto& v : voci) {
            const QString dove = QFileInfo(file).fileName() + QStringLiteral(" ") + v.contesto +
                                 QStringLiteral(": ") + v.sorgente;
            // Any type attribute (unfinished, vanished, obsolete) or an empty text counts as
            // missing. The marks are compared only for finished translations, so one text is never
            // listed twice.
            if (!v.tipo.isEmpty() || v.traduzione.isEmpty())
                mancano << dove;
            else if (segni(v.sorgente) != segni(v.traduzione))
                segniDiversi << dove;
            // lupdate names a file's texts after its own helper class when it
            // loses track of the file's context: the program would not find them.
            QVERIFY2(v.contesto != QLatin1String("Testi"), qPrintable(dove));
        }
    }
    QVERIFY2(mancano.isEmpty(), qPrintable(QStringLiteral("Without a translation:\n") +
                                           mancano.join(QLatin1Char('\n'))));
    QVERIFY2(segniDiversi.isEmpty(),
             qPrintable(QStringLiteral("Translated with other marks than the source's:\n") +
                        segniDiversi.join(QLatin1Char('\n'))));
}

// Each row gives a locale and whether a translation should load: only English locales have one, so
// French and C load nothing and the Italian sources stay.
void TestTraduzione::theLanguageIsTheSystems_data()
{
    QTest::addColumn<QString>("lingua");
    QTest::addColumn<bool>("inglese");
    QTest::newRow("American English") << QStringLiteral("en_US") << true;
    QTest::newRow("British English") << QStringLiteral("en_GB") << true;
    QTest::newRow("Italian") << QStringLiteral("it_IT") << false;
    QTest::newRow("Swiss Italian") << QStringLiteral("it_CH") << false;
    QTest::newRow("French, no translation: Italian") << QStringLiteral("fr_FR") << false;
    QTest::newRow("C") << QStringLiteral("C") << false;
}

void TestTraduzione::theLanguageIsTheSystems()
{
    QFETCH(QString, lingua);
    QFETCH(bool, inglese);
    QTranslator t;
    // The returned flag and whether the translator holds anything must agree: a false result
    // leaves the translator empty.
    QCOMPARE(CaricaTraduzione(t, QLocale(lingua)), inglese);
    QCOMPARE(t.isEmpty(), !inglese);
}

// Every text the window shows at rest, a pupil's page filled: none is an
// Italian text the translation changes (one in the wrong context would be).
void TestTraduzione::underAnEnglishLanguageTheWindowSpeaksEnglish()
{
    // The call below gets no locale, so it has to find English from the system.
    QCOMPARE(QLocale::system().language(), QLocale::English);
    QTranslator traduzione;
    QVERIFY(CaricaTraduzione(traduzione));
    // The translator is installed before the window is built, so texts set while it is constructed
    // come out translated.
    QVERIFY(QCoreApplication::installTranslator(&traduzione));

    FinestraRegistro f;
    QVERIFY(f.apri(QStringLiteral(TASTIELLA_CORSO_PROVA)));
    f.show();
    f.alunnoVicino(1);
    QVERIFY(f.windowTitle().startsWith(QStringLiteral("Tastiella Register — ")));
    auto* schede = f.findChild<QTabWidget*>();
    QVERIFY(schede);
    QCOMPARE(schede->tabText(0), QStringLiteral("&Class"));
    QCOMPARE(schede->tabText(1), QStringLiteral("&Pupil"));

    // Collects every text a user or a screen reader meets: titles, accessible names and
    // descriptions, tooltips, and each widget kind's own texts.
    QStringList testi{f.windowTitle()};
    for (const QWidget* w : f.findChildren<QWidget*>()) {
        testi << w->windowTitle() << w->accessibleName() << w->accessibleDescription()
              << w->toolTip();
        if (const auto* l = qobject_cast<const QLabel*>(w))
            testi << l->text();
        if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            testi << b->text();
        if (const auto* e = qobject_cast<const QLineEdit*>(w))
            testi << e->placeholderText();
        if (const auto* s = qobject_cast<const QSpinBox*>(w))
            testi << s->specialValueText();
        if (const auto* c = qobject_cast<const QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                testi << c->itemText(i);
        if (const auto* m = qobject_cast<const QMenu*>(w))
            testi << m->title();
        if (const auto* t = qobject_cast<const QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i)
                testi << t->tabText(i);
        // For item views, every header and every cell of the model are collected, so table
        // contents are checked too.
        if (const auto* v = qobject_cast<const QAbstractItemView*>(w); v && v->model())
            for (int c = 0; c < v->model()->columnCount(); ++c) {
                testi << v->model()->headerData(c, Qt::Horizontal).toString();
                for (int r = 0; r < v->model()->rowCount(); ++r)
                    testi << v->model()->index(r, c).data().toString();
            }
    }
    // Actions are not widgets, so their texts are gathered separately.
    for (const QAction* a : f.findChildren<QAction*>())
        testi << a->text();

    // Only Italian sources that the English file changes are kept. A source identical to its
    // translation reads the same in both languages and cannot show a missed translation.
    QSet<QString> italiani;
    for (const auto& v : leggiTs(QStringLiteral(TASTIELLA_TS_INGLESE)))
        if (v.traduzione != v.sorgente)
            italiani.insert(v.sorgente);
    QStringList rimasti;
    for (const auto& t : testi)
        if (italiani.contains(t))
            rimasti << t;
    QVERIFY2(rimasti.isEmpty(),
             qPrintable(QStringLiteral("Still Italian: ") + rimasti.join(QStringLiteral(" | "))));
    // These positive checks keep the test from passing on a collection that missed the window's
    // texts.
    QVERIFY(testi.contains(QStringLiteral("Highest level")));
    QVERIFY(testi.contains(QStringLiteral("Sea&rch:")));

    QCoreApplication::removeTranslator(&traduzione);
}

// Each row gives a LANG value and the expected start of --help. German and C have no translation,
// so they get the Italian source text.
void TestTraduzione::theProgramAnswersInTheSystemsLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("inizio");
    QTest::newRow("English") << QStringLiteral("en_US.UTF-8")
                             << QStringLiteral("Usage: tastiella-registro [OPTIONS] [FOLDER]");
    QTest::newRow("Italian") << QStringLiteral("it_IT.UTF-8")
                             << QStringLiteral("Uso: tastiella-registro [OPZIONI] [CARTELLA]");
    QTest::newRow("German: Italian")
        << QStringLiteral("de_DE.UTF-8") << QStringLiteral("Uso: tastiella-registro");
    QTest::newRow("C: Italian") << QStringLiteral("C") << QStringLiteral("Uso: tastiella-registro");
}

// The real program's help, read before any window: its main installs the
// translation itself.
void TestTraduzione::theProgramAnswersInTheSystemsLanguage()
{
    QFETCH(QString, lang);
    QFETCH(QString, inizio);
    QProcess p;
    auto ambiente = QProcessEnvironment::systemEnvironment();
    // LC_ALL, LC_MESSAGES and LANGUAGE take precedence over LANG when a locale is chosen, so they
    // are removed and LANG alone decides.
    for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        ambiente.remove(QString::fromLatin1(v));
    ambiente.insert(QStringLiteral("LANG"), lang);
    p.setProcessEnvironment(ambiente);
    p.start(QStringLiteral(TASTIELLA_PROGRAMMA), {QStringLiteral("--help")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QString uscita = QString::fromUtf8(p.readAllStandardOutput());
    // On a mismatch, the whole output becomes the failure message.
    QVERIFY2(uscita.startsWith(inizio), qPrintable(uscita));
}

// QTEST_MAIN creates the application and runs every slot. The moc file is included because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestTraduzione)
#include "test_traduzione.moc"
