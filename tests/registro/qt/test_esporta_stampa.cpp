// SPDX-License-Identifier: GPL-3.0-or-later
// What the teacher saves (the class report and a pupil's card as PDF, the
// table as CSV) may be saved where pupils can write too, a class folder
// among them: a link planted at the name never leads the writing elsewhere,
// a FIFO there never makes it wait (a wait fails by the harness's timeout),
// and the file under the name is always a whole one of the teacher's.
#include "registro/Registro.h"
#include "registro/qt/EsportaStampa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <sys/stat.h>

using namespace tastiella;

class TestEsportaStampa : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void whatIsAtTheNameIsReplacedNeverWrittenThrough_data();
    void whatIsAtTheNameIsReplacedNeverWrittenThrough();
    void aFileThatCannotBeWrittenIsToldAndLeavesNothing();

private:
    std::unique_ptr<Registro> registro_;
    std::vector<RiepilogoAlunno> classe_;
    std::vector<ProvaRegistrata> storia_;
    std::unique_ptr<EsportaStampa> esporta_;
};

namespace {

using Salva = std::function<bool(const EsportaStampa&, const QString&, QString*)>;

QByteArray leggi(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void TestEsportaStampa::initTestCase()
{
    registro_ = std::make_unique<Registro>(TASTIELLA_CORSO_PROVA);
    registro_->aggiorna();
    classe_ = registro_->riepilogo();
    QVERIFY(!classe_.empty());
    storia_ = registro_->storia(classe_.front().chiave);
    esporta_ = std::make_unique<EsportaStampa>(nullptr, [this] {
        EsportaStampa::Vista v;
        v.registro = registro_.get();
        v.descrizione = QStringLiteral("Cartella del corso: prova");
        v.classe = &classe_;
        for (std::size_t i = 0; i < classe_.size(); ++i)
            v.ordine.push_back(i);
        v.alunno = &classe_.front();
        v.storia = &storia_;
        return v;
    });
}

void TestEsportaStampa::whatIsAtTheNameIsReplacedNeverWrittenThrough_data()
{
    QTest::addColumn<Salva>("salva");
    QTest::addColumn<QByteArray>("inizio"); // how the file written begins
    QTest::addColumn<bool>("fifo");         // a FIFO at the name, not a link
    const Salva classe = [](const EsportaStampa& e, const QString& f, QString* m) {
        return e.salvaPdfClasse(f, m);
    };
    const Salva scheda = [](const EsportaStampa& e, const QString& f, QString* m) {
        return e.salvaPdfScheda(f, m);
    };
    const Salva csv = [](const EsportaStampa& e, const QString& f, QString* m) {
        return e.salvaCsv(f, m);
    };
    QTest::newRow("class report") << classe << QByteArray("%PDF-") << false;
    QTest::newRow("pupil card") << scheda << QByteArray("%PDF-") << false;
    QTest::newRow("CSV") << csv << QByteArray("\xEF\xBB\xBF") << false;
    QTest::newRow("class report over a FIFO") << classe << QByteArray("%PDF-") << true;
    QTest::newRow("CSV over a FIFO") << csv << QByteArray("\xEF\xBB\xBF") << true;
}

void TestEsportaStampa::whatIsAtTheNameIsReplacedNeverWrittenThrough()
{
    QFETCH(Salva, salva);
    QFETCH(QByteArray, inizio);
    QFETCH(bool, fifo);
    QTemporaryDir cartella, altrove;
    const QString nome = cartella.filePath(QStringLiteral("Resoconto della classe"));
    const QString bersaglio = altrove.filePath(QStringLiteral("del maestro.txt"));
    const QByteArray intatto("i voti del maestro, da non toccare\n");
    {
        QFile f(bersaglio);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(intatto);
    }
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(nome).constData(), 0666), 0);
    else
        QVERIFY(QFile::link(bersaglio, nome));

    QString motivo;
    QVERIFY2(salva(*esporta_, nome, &motivo), qPrintable(motivo));
    QCOMPARE(leggi(bersaglio), intatto);
    const QFileInfo scritto(nome);
    QVERIFY(!scritto.isSymLink());
    QVERIFY(scritto.isFile());
    QVERIFY(leggi(nome).startsWith(inizio));
    // It tells of pupils: the teacher's account alone reads it.
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(nome).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
    // Nothing beside it.
    QCOMPARE(
        QDir(cartella.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QFileInfo(nome).fileName()});
}

void TestEsportaStampa::aFileThatCannotBeWrittenIsToldAndLeavesNothing()
{
    QTemporaryDir cartella;
    const QString dentro = cartella.filePath(QStringLiteral("manca/resoconto.pdf"));
    QString motivo;
    QVERIFY(!esporta_->salvaPdfClasse(dentro, &motivo));
    QVERIFY(!motivo.isEmpty());
    // A folder by the name stays a folder, with what it held.
    const QString cartellaAlNome = cartella.filePath(QStringLiteral("tabella.csv"));
    QVERIFY(QDir().mkpath(cartellaAlNome + QStringLiteral("/dentro")));
    motivo.clear();
    QVERIFY(!esporta_->salvaCsv(cartellaAlNome, &motivo));
    QVERIFY(!motivo.isEmpty());
    QVERIFY(QFileInfo(cartellaAlNome + QStringLiteral("/dentro")).isDir());
    QCOMPARE(
        QDir(cartella.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("tabella.csv")});
}

QTEST_MAIN(TestEsportaStampa)
#include "test_esporta_stampa.moc"
