// SPDX-License-Identifier: GPL-3.0-or-later
// The register's window over the fixture course folder, read as a teacher
// reads it: through the class table's cells.
#include "registro/qt/Consegne.h"
#include "registro/qt/DialogoObiettivi.h"
#include "registro/qt/FinestraRegistro.h"
#include "registro/qt/ModelliRegistro.h"
#include "results/Cassetta.h"
#include "results/FilePosix.h"
#include "results/Righe.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace tastiella;

// Qt Test runs each private slot below as a separate test, and every test builds its own
// FinestraRegistro, so no window, filter or selection carries over from one test to the next.
class TestFinestraRegistro : public QObject {
    Q_OBJECT
private slots:
    void theClassTableShowsEveryPupil();
    void sortsFiltersAndSearches();
    void enterOpensThePupilsCard();
    void keepsUpWhilePupilsPlay();
    void everyControlHasAnAccessibleName();
    void toTickedAfterNewRowsShowsToday();
    void aScreenReaderHearsNameFiguresAndStatus();
    void needsAttentionLevelsAndTheClassReport();
    void theKeyboardMovesFromPupilToPupil();
    void aLargeFolderIsReadInTheBackground();
    void dropsAreGatheredWhileTheClassIsOpenAndLostRowsRestored();
    void theTargetsDialogWritesOnlyWhatTheTeacherChanged();
};

namespace {

// Reads one row as the view's model shows it, in display role, so figures come as formatted text
// (a decimal comma, empty cells) and rows follow whatever sort or filter the window has applied.
QStringList riga(QTableView* t, int r)
{
    QStringList celle;
    for (int c = 0; c < t->model()->columnCount(); ++c)
        celle << t->model()->index(r, c).data().toString();
    return celle;
}

// Reads one column top to bottom in the model's current order; the sort and filter checks below
// compare against exactly this order.
QStringList colonna(QTableView* t, int c)
{
    QStringList celle;
    for (int r = 0; r < t->model()->rowCount(); ++r)
        celle << t->model()->index(r, c).data().toString();
    return celle;
}

} // namespace

// Opens the fixture course folder synchronously and checks the summary table a teacher sees first.
void TestFinestraRegistro::theClassTableShowsEveryPupil()
{
    FinestraRegistro f;
    QVERIFY(f.apri(QStringLiteral(TASTIELLA_CORSO_PROVA)));
    f.show();
    auto* t = f.tabellaClasse();
    QCOMPARE(t->model()->rowCount(), 6);
    // Names appear as written in the rows, a leading "=" and an inner ";" included, and "Bianchi
    // Luca" and "Luca Bianchi" stay two separate pupils.
    QCOMPARE(colonna(t, ModelloClasse::cAlunno),
             (QStringList{"=Greco Anna", "Bianchi Luca", "D'Amico; Gino", "Luca Bianchi",
                          "Niccolò Esposito", "Rossi Mario"}));
    // Row 5 is Rossi Mario; the other cells are compared as the model formats them, e.g. "30,0"
    // with a comma and the last two cells empty.
    QCOMPARE(riga(t, 5), (QStringList{"Rossi Mario", "6", "3", "02/10/2025 09:00  liv. 3", "40",
                                      "40", "30,0", "2,5", "", ""}));
    // Two exercises at level 3: too few for a trend there.
    QCOMPARE(t->model()->index(5, ModelloClasse::cTendenza).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("troppo pochi esercizi"));
    // The background-reading test below uses this same "corso" check to tell which of two opened
    // folders the window ended up on.
    QVERIFY(f.windowTitle().contains(QStringLiteral("corso")));
}

void TestFinestraRegistro::sortsFiltersAndSearches()
{
    FinestraRegistro f;
    QVERIFY(f.apri(QStringLiteral(TASTIELLA_CORSO_PROVA)));
    auto* t = f.tabellaClasse();
    // By rate, best first: numbers, not texts ("40" after "36", "12" last).
    t->sortByColumn(ModelloClasse::cBattuteMigliori, Qt::DescendingOrder);
    QCOMPARE(colonna(t, ModelloClasse::cBattuteMigliori),
             (QStringList{"40", "36", "33", "25", "15", "12"}));

    auto* livello = f.findChild<QComboBox*>();
    QVERIFY(livello);
    QCOMPARE(livello->count(), 4); // every level, 1, 2, 3
    // findData picks the entry by its data, not its position or label, so level 2 is chosen even
    // if the list's labels change.
    livello->setCurrentIndex(livello->findData(2));
    // Sorts again by name so the expected list no longer depends on the rate order set above.
    t->sortByColumn(ModelloClasse::cAlunno, Qt::AscendingOrder);
    QCOMPARE(colonna(t, ModelloClasse::cAlunno),
             (QStringList{"Luca Bianchi", "Niccolò Esposito", "Rossi Mario"}));
    // Rossi Mario had 6 exercises unfiltered but shows 2 here, so the level filter recounts each
    // pupil's figures rather than only hiding rows.
    QCOMPARE(colonna(t, ModelloClasse::cEsercizi), (QStringList{"1", "2", "2"}));

    // Index 0 brings back every level, so the search that follows runs over the whole class.
    livello->setCurrentIndex(0);
    auto* cerca = f.findChild<QLineEdit*>();
    QVERIFY(cerca);
    // Upper case and no accent still find "Niccolò", so the search folds both case and accents.
    QTest::keyClicks(cerca, QStringLiteral("NICCOLO"));
    QCOMPARE(colonna(t, ModelloClasse::cAlunno), QStringList{"Niccolò Esposito"});
}

void TestFinestraRegistro::enterOpensThePupilsCard()
{
    FinestraRegistro f;
    QVERIFY(f.apri(QStringLiteral(TASTIELLA_CORSO_PROVA)));
    f.show();
    auto* t = f.tabellaClasse();
    t->setFocus();
    // Row 4 in the unsorted order of the table is Niccolò Esposito, as the first test's column
    // list shows.
    t->setCurrentIndex(t->model()->index(4, 0)); // Niccolò Esposito
    QTest::keyClick(t, Qt::Key_Return);
    auto* s = f.tabellaStoria();
    QCOMPARE(s->model()->rowCount(), 3);
    // Newest first.
    QCOMPARE(colonna(s, 2), (QStringList{"25", "22", "18"}));
    // One row spells the name without the accent yet sits in the same card, so history rows are
    // grouped by a key that folds accents.
    QCOMPARE(colonna(s, 5),
             (QStringList{"Niccolò Esposito", "Niccolo Esposito", "Niccolò Esposito"}));

    // The pupil's card, charts included, as a one-page PDF.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("scheda.pdf"));
    QVERIFY(f.salvaPdfScheda(pdf));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray byte = file.readAll();
    QVERIFY(byte.startsWith("%PDF"));
    // The newline after "/Type /Page" keeps "/Type /Pages" from matching, so this counts page
    // objects only: a single page.
    QCOMPARE(byte.count("/Type /Page\n"), 1);
}

// Within the file watch's time: sooner than the look every few seconds.
void TestFinestraRegistro::keepsUpWhilePupilsPlay()
{
    // A copy of the fixture is used so the appends below never change the shared folder other
    // tests read.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const auto* nome : {"DatiLett.csv", "DatiLett.txt"})
        QVERIFY(QFile::copy(QDir(QStringLiteral(TASTIELLA_CORSO_PROVA)).filePath(nome),
                            dir.filePath(nome)));
    FinestraRegistro f;
    QVERIFY(f.apri(dir.path()));
    auto* t = f.tabellaClasse();
    QCOMPARE(t->model()->rowCount(), 6);
    // Appends raw bytes; the QFile is closed when the lambda returns, so the data reaches the file
    // before the window is expected to notice it.
    auto accoda = [&](const QString& file, const std::string& byte) {
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::Append));
        csv.write(byte.data(), qint64(byte.size()));
    };
    // The torn last line is completed and a new pupil finishes.
    accoda(dir.filePath("DatiLett.csv"),
           "o; Tastiella Liv3;27;3;10-03-2025 09:00:00;5\r\n" +
               RigaCsv({"Neri Carla", " Tastiella Liv1", 10, 8, 4}, {2025, 10, 3, 9, 5, 0}));
    // Six pupils become eight: the one whose torn line is now complete and Neri Carla. The
    // three-second limit is shorter than the periodic look, so only the file watch can pass it.
    QTRY_COMPARE_WITH_TIMEOUT(t->model()->rowCount(), 8, 3000);

    // The file replaced by a new one (renamed over it) is still watched.
    const QString nuovo = dir.filePath("nuovo.csv");
    // Copy and rename put a new file under the old name; a watch bound to the replaced file would
    // see nothing of the append that follows.
    QVERIFY(QFile::copy(dir.filePath("DatiLett.csv"), nuovo));
    QVERIFY(::rename(nuovo.toLocal8Bit().constData(),
                     dir.filePath("DatiLett.csv").toLocal8Bit().constData()) == 0);
    // Lets the event loop run so the window can take up the replaced file before more rows are
    // appended to it.
    QTest::qWait(600);
    accoda(dir.filePath("DatiLett.csv"),
           RigaCsv({"Gialli Piero", " Tastiella Liv1", 10, 8, 4}, {2025, 10, 3, 9, 6, 0}));
    // Gialli Piero is a ninth pupil, seen only if the watch followed the file that was renamed
    // over the old one.
    QTRY_COMPARE_WITH_TIMEOUT(t->model()->rowCount(), 9, 3000);
}

void TestFinestraRegistro::everyControlHasAnAccessibleName()
{
    FinestraRegistro f;
    QVERIFY(f.apri(QStringLiteral(TASTIELLA_CORSO_PROVA)));
    f.show();
    QStringList senzaNome;
    for (auto* w : f.findChildren<QWidget*>()) {
        // Skips widgets that never take focus (a focus policy of NoFocus is zero) and Qt's inner
        // parts: scroll bars, headers, tab bars, the menu bar, the editors inside spin and combo
        // boxes, and "qt_" internals.
        if (!w->focusPolicy() || w->inherits("QScrollBar") || w->inherits("QHeaderView") ||
            w->inherits("QTabBar") || w->inherits("QMenuBar") ||
            w->parent()->inherits("QAbstractSpinBox") || w->parent()->inherits("QComboBox") ||
            w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // A scroll area's viewport is spoken of by the area itself.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w->parent());
            area && area->viewport() == w)
            continue;
        // Class names are gathered, not failed on one by one, so a single failure lists every
        // unnamed control.
        if (w->accessibleName().isEmpty())
            senzaNome << QString::fromLatin1(w->metaObject()->className());
    }
    QVERIFY2(senzaNome.isEmpty(), qPrintable(senzaNome.join(QStringLiteral(", "))));
}

// The end date is the last day with rows when "Al" is ticked, even when that
// day came after the window opened.
void TestFinestraRegistro::toTickedAfterNewRowsShowsToday()
{
    QTemporaryDir dir;
    QVERIFY(QFile::copy(QDir(QStringLiteral(TASTIELLA_CORSO_PROVA)).filePath("DatiLett.csv"),
                        dir.filePath("DatiLett.csv")));
    FinestraRegistro f;
    QVERIFY(f.apri(dir.path()));
    {
        // The leading CRLF puts Neri's row on a line of its own, dated after every row the folder
        // had when it was opened.
        QFile csv(dir.filePath("DatiLett.csv"));
        QVERIFY(csv.open(QIODevice::Append));
        const auto riga =
            "\r\n" + RigaCsv({"Neri Carla", " Tastiella Liv1", 10, 8, 4}, {2025, 11, 20, 9, 5, 0});
        csv.write(riga.data(), qint64(riga.size()));
    }
    // Rereads the files at once instead of waiting for the file watch, so the count below does not
    // depend on timing.
    f.aggiornaDaiFile();
    auto* t = f.tabellaClasse();
    QCOMPARE(t->model()->rowCount(), 7);
    // Finds the box by its label, mnemonic "&" included; a change to that label leaves al null and
    // fails the next check.
    QCheckBox* al = nullptr;
    for (auto* c : f.findChildren<QCheckBox*>())
        if (c->text() == QStringLiteral("&Al"))
            al = c;
    QVERIFY(al);
    al->setChecked(true);
    // Neri's only row falls after every earlier one, so seven rows remain only if ticking "Al" set
    // the end date to that later day.
    QCOMPARE(t->model()->rowCount(), 7);
}

void TestFinestraRegistro::aScreenReaderHearsNameFiguresAndStatus()
{
    FinestraRegistro f;
    QVERIFY(f.apri(QStringLiteral(TASTIELLA_CORSO_PROVA)));
    // mostraAlunno takes the pupil's key, the lower-case form, not the name as shown.
    f.mostraAlunno(QStringLiteral("rossi mario"));
    // Returns the accessible name of the first label that begins with the given text, or an empty
    // string when no label does.
    auto detto = [&](const QString& inizio) {
        for (auto* l : f.findChildren<QLabel*>())
            if (l->accessibleName().startsWith(inizio))
                return l->accessibleName();
        return QString();
    };
    // The label must also carry the name in upper case; the failure message prints what was
    // actually spoken.
    QVERIFY2(detto(QStringLiteral("Alunno: Rossi Mario")).contains(QStringLiteral("ROSSI MARIO")),
             qPrintable(detto(QStringLiteral("Alunno"))));
    QVERIFY2(detto(QStringLiteral("Cifre dell'alunno: Esercizi: 6"))
                 .contains(QStringLiteral("migliore 40")),
             qPrintable(detto(QStringLiteral("Cifre"))));
    // Only the presence of a status label with these totals is checked; the size test just means
    // one was found.
    QVERIFY2(detto(QStringLiteral("Stato del registro: 6 alunni, 14 esercizi")).size() > 0,
             qPrintable(detto(QStringLiteral("Stato"))));
}

// The class of a school year: the flagged pupils, the filter, the table per
// level and the class report's second page.
void TestFinestraRegistro::needsAttentionLevelsAndTheClassReport()
{
    FinestraRegistro f;
    QVERIFY(f.apri(QStringLiteral(TASTIELLA_CLASSE_PROVA)));
    auto* t = f.tabellaClasse();
    QCheckBox* solo = nullptr;
    for (auto* c : f.findChildren<QCheckBox*>())
        if (c->text() == QStringLiteral("Solo da s&eguire"))
            solo = c;
    QVERIFY(solo);
    // With only flagged pupils shown, five of the class folder's pupils remain, in name order.
    solo->setChecked(true);
    QCOMPARE(
        colonna(t, ModelloClasse::cAlunno),
        (QStringList{"Conti Aldo", "Ferri Franco", "Greco Elena", "Marino Pino", "Ricci Sara"}));
    // The fourth flagged pupil, Marino Pino, must have the count of errors in the reason given.
    QVERIFY(colonna(t, ModelloClasse::cDaSeguire)[3].contains(QStringLiteral("1675 errori")));

    auto* l = f.tabellaLivelli();
    // The per-level table has five rows; row 1 is level 2 and its column 7 names Ferri Franco.
    QCOMPARE(l->model()->rowCount(), 5);
    QCOMPARE(l->model()->index(1, 0).data().toString(), QStringLiteral("2"));
    QCOMPARE(l->model()->index(1, 7).data().toString(), QStringLiteral("Ferri Franco"));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("classe.pdf"));
    QVERIFY(f.salvaPdfClasse(pdf));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The class report takes two pages here, the second holding what the class folder adds,
    // counted as at the card's PDF.
    QCOMPARE(file.readAll().count("/Type /Page\n"), 2);
}

void TestFinestraRegistro::theKeyboardMovesFromPupilToPupil()
{
    FinestraRegistro f;
    QVERIFY(f.apri(QStringLiteral(TASTIELLA_CORSO_PROVA)));
    f.show();
    // Waits until the window is really shown, so key events reach the views and visibility checks
    // mean something.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    auto* t = f.tabellaClasse();
    t->setFocus();
    t->setCurrentIndex(t->model()->index(0, 0)); // =Greco Anna
    QTest::keyClick(t, Qt::Key_Return);
    auto* s = f.tabellaStoria();
    // Opening the card may switch views after the key event, so visibility is polled rather than
    // checked once.
    QTRY_VERIFY(s->isVisible());
    // Alt+Right moves the class table's current row to the next pupil and reloads the card:
    // bianchi luca, with two exercises.
    QTest::keyClick(s, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(t->currentIndex().data(RuoloChiave).toString(), QStringLiteral("bianchi luca"));
    QCOMPARE(s->model()->rowCount(), 2);
    QTest::keyClick(s, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(t->currentIndex().data(RuoloChiave).toString(), QStringLiteral("=greco anna"));
    // Escape leaves the card; focus must return to the class table so the keyboard user keeps
    // their place.
    QTest::keyClick(s, Qt::Key_Escape);
    QTRY_VERIFY(t->isVisible());
    QVERIFY(t->hasFocus());
}

// Read in a worker (here whatever its size); a folder opened meanwhile wins
// over the one still being read.
void TestFinestraRegistro::aLargeFolderIsReadInTheBackground()
{
    FinestraRegistro f;
    // With 0 as the second argument the folder is read in the worker whatever its size, so rows
    // arrive only later.
    QVERIFY(f.apri(QStringLiteral(TASTIELLA_CLASSE_PROVA), 0));
    auto* t = f.tabellaClasse();
    QTRY_COMPARE(t->model()->rowCount(), 13);
    QVERIFY(!f.staLeggendo());

    // A background read of the class folder is left running while the course folder is opened
    // directly.
    QVERIFY(f.apri(QStringLiteral(TASTIELLA_CLASSE_PROVA), 0));
    QVERIFY(f.apri(QStringLiteral(TASTIELLA_CORSO_PROVA)));
    QCOMPARE(t->model()->rowCount(), 6);
    // Gives the abandoned read time to finish; the count still being six shows its late result was
    // thrown away.
    QTest::qWait(300);
    QCOMPARE(t->model()->rowCount(), 6);
    QVERIFY(f.windowTitle().contains(QStringLiteral("corso")));
}

// A protected class folder: the pupils' results wait in the drop until the
// teacher's register, open on the class, gathers them; the pupil's page
// tells which account dropped each; rows someone removes from the tables
// are noticed and put back from the archive on the teacher's word.
void TestFinestraRegistro::dropsAreGatheredWhileTheClassIsOpenAndLostRowsRestored()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::filesystem::path cartella = dir.path().toStdString();
    std::filesystem::create_directory(cartella / "consegne");
    FilePosix fs;
    // Drops one exercise for a pupil at the given minute: the text, CSV and keys lines together,
    // with a rate of 30 plus the minute and a file name built from that minute.
    const auto imbuca = [&](const std::string& nome, int minuto) {
        const DataOra q{2026, 12, 14, 9, minuto, 0};
        const EsitoEsercizio e{nome, " Tastiella Liv2", 30 + minuto, 2, 4};
        const Risultato r{cartella.string() + "/",
                          {{std::string(kFileTesto), RigaTesto(e, q)},
                           {std::string(kFileCsv), RigaCsv(e, q)},
                           {std::string(kFileTasti), RigaTasti(e, q)}}};
        const auto esito =
            ImbucaRisultato(fs, cartella / "consegne",
                            "20261214-09" + std::to_string(minuto) + "00-1.risultato", r);
        QVERIFY2(esito.ok, esito.motivo.c_str());
    };
    imbuca("Rossi Anna", 10);
    imbuca("Verdi Luca", 11);

    FinestraRegistro f;
    QVERIFY(f.apri(dir.path()));
    f.show();
    auto* t = f.tabellaClasse();
    // The two drops made before the window opened are gathered once the class is open.
    QTRY_COMPARE_WITH_TIMEOUT(t->model()->rowCount(), 2, 5000);
    imbuca("Rossi Anna", 12);
    f.consegne()->raccogliOra();
    // The exercise counts of both rows are summed, so three is expected whichever pupil the table
    // lists first.
    QTRY_COMPARE_WITH_TIMEOUT(f.tabellaClasse()->model()->index(0, 1).data().toInt() +
                                  f.tabellaClasse()->model()->index(1, 1).data().toInt(),
                              3, 5000);
    // The gathering must have ended before the card and the tables are read again.
    QTRY_VERIFY(!f.consegne()->inCorso());

    f.mostraAlunno(QStringLiteral("rossi anna"));
    auto* s = f.tabellaStoria();
    QTRY_COMPARE(s->model()->rowCount(), 2);
    QVERIFY(!s->isColumnHidden(ModelloStoria::cAccount));
    // The drops were made by the account running the test, so that account is expected on both of
    // Rossi Anna's rows.
    const QString account = QString::fromStdString(fs.nomeUtente(fs.utente()));
    QCOMPARE(colonna(s, ModelloStoria::cAccount), (QStringList{account, account}));

    // A pupil's row removed from both tables.
    const QByteArray csv = [&] {
        QFile c(dir.filePath("DatiLett.csv"));
        return c.open(QIODevice::ReadOnly) ? c.readAll() : QByteArray();
    }();
    for (const char* nome : {"DatiLett.csv", "DatiLett.txt"}) {
        QFile file(dir.filePath(nome));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<QByteArray> righe = file.readAll().split('\n');
        file.close();
        // Drops the second line of each table, then rewrites the file from the start with
        // Truncate.
        righe.removeAt(1);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(righe.join('\n'));
    }
    f.consegne()->raccogliOra();
    QMessageBox* offerta = nullptr;
    // Polls the top-level widgets for a visible message box, since the offer to restore appears
    // only after the gathering runs.
    QTRY_VERIFY_WITH_TIMEOUT((offerta =
                                  [] {
                                      for (auto* w : QApplication::topLevelWidgets())
                                          if (auto* b = qobject_cast<QMessageBox*>(w);
                                              b && b->isVisible())
                                              return b;
                                      return static_cast<QMessageBox*>(nullptr);
                                  }()) != nullptr,
                             5000);
    // One line went from each of the two tables, so the offer names 2 lines.
    QVERIFY(offerta->text().contains(QStringLiteral("2 righe")));
    QVERIFY(f.consegne()->etichetta()->text().contains(QStringLiteral("mancano")));
    offerta->buttons().first()->click(); // Ripristina
    // Waits until the label reports three gathered results and no longer reports missing rows.
    QTRY_VERIFY_WITH_TIMEOUT(
        f.consegne()->etichetta()->text().contains(QStringLiteral("3 raccolte")) &&
            !f.consegne()->etichetta()->text().contains(QStringLiteral("mancano")),
        5000);
    // The restored row comes back at the end: the same rows, in another order.
    QFile c(dir.filePath("DatiLett.csv"));
    QVERIFY(c.open(QIODevice::ReadOnly));
    QList<QByteArray> prima = csv.split('\n'), dopo = c.readAll().split('\n');
    // Both line lists are sorted because the restored row is written at the end, not back in its
    // old place.
    std::sort(prima.begin(), prima.end());
    std::sort(dopo.begin(), dopo.end());
    QCOMPARE(dopo, prima);
    // Closes any message box still open so none outlives the test.
    for (auto* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w))
            b->close();
}

// The targets of a pupil and of the class, set in one dialog while another
// teacher sets some of their own: both teachers' targets stand, the empty
// fields show what applies instead, and the class table follows.
void TestFinestraRegistro::theTargetsDialogWritesOnlyWhatTheTeacherChanged()
{
    QTemporaryDir dir;
    QVERIFY(QFile::copy(QDir(QStringLiteral(TASTIELLA_GIUDIZIO_PROVA)).filePath("DatiLett.csv"),
                        dir.filePath("DatiLett.csv")));
    const std::filesystem::path cartella = dir.path().toStdString();
    Registro r(cartella);
    r.aggiorna();
    {
        // OK with nothing changed makes no file.
        DialogoObiettivi nulla(r, {}, {}, {});
        nulla.accept();
        QCOMPARE(nulla.result(), int(QDialog::Accepted));
        // Accepting with no field changed must leave the targets file absent rather than write an
        // empty one.
        QVERIFY(!QFileInfo::exists(dir.filePath("Registro-obiettivi.txt")));
    }
    DialogoObiettivi d(r, {}, {{"lenti paolo", "Lenti Paolo"}, {"rossi mario", "Rossi Mario"}},
                       "lenti paolo");
    QCOMPARE(d.per()->currentText(), QStringLiteral("Lenti Paolo"));
    QVERIFY(d.battute(10)->text().isEmpty());
    // An empty field shows, as placeholder, the figure that applies to the pupil instead.
    QCOMPARE(d.battute(10)->placeholderText(), QStringLiteral("77"));
    d.battute(10)->setText(QStringLiteral("30"));
    d.per()->setCurrentIndex(0); // the class
    // Switching to the class shows the class's own empty field; the 30 typed for Lenti Paolo is
    // kept, as the file read below shows.
    QVERIFY(d.battute(10)->text().isEmpty());
    d.minuti()->setText(QStringLiteral("60"));

    // Meanwhile, on another machine.
    Registro altro(cartella);
    // A second register on the same folder writes a class target at level 3; an empty returned
    // message means the write succeeded.
    QCOMPARE(QString::fromStdString(altro.cambiaObiettivi([](Obiettivi& o) {
                 o.imposta("", 3, {33, std::nullopt});
             })),
             QString());

    // Accepting writes only the fields this dialog changed, so the other register's level-3 figure
    // is kept beside the 60 minutes and the pupil's 30.
    d.accept();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    const auto o = LeggiObiettivi(cartella);
    QVERIFY(o.di("") && o.di("Lenti Paolo"));
    QCOMPARE(o.di("")->livelli.at(3).battute, std::optional<int>(33));
    QCOMPARE(o.di("")->minutiSettimana, std::optional<int>(60));
    QCOMPARE(o.di("Lenti Paolo")->livelli.at(10).battute, std::optional<int>(30));
    // Errors at level 10 were never typed, so no value is stored for them.
    QCOMPARE(o.di("Lenti Paolo")->livelli.at(10).errori, std::optional<int>());

    // Opened again for the pupil: the class's figure is the one shown
    // under an empty field.
    DialogoObiettivi ancora(r, {}, {{"lenti paolo", "Lenti Paolo"}}, "lenti paolo");
    QCOMPARE(ancora.battute(10)->text(), QStringLiteral("30"));
    // Under the pupil's empty fields the class's figures show: 33 at level 3 and 60 minutes.
    QCOMPARE(ancora.battute(3)->placeholderText(), QStringLiteral("33"));
    QCOMPARE(ancora.minuti()->placeholderText(), QStringLiteral("60"));

    FinestraRegistro f;
    QVERIFY(f.apri(dir.path()));
    QCheckBox* solo = nullptr;
    for (auto* c : f.findChildren<QCheckBox*>())
        if (c->text() == QStringLiteral("Solo da s&eguire"))
            solo = c;
    QVERIFY(solo);
    solo->setChecked(true);
    // With his own target on file, Lenti Paolo is not among the pupils shown as needing attention.
    QVERIFY(!colonna(f.tabellaClasse(), ModelloClasse::cAlunno).contains("Lenti Paolo"));
    // The pupil's page says what the pupil is held to.
    f.mostraAlunno(QStringLiteral("lenti paolo"));
    QString cifre;
    for (auto* l : f.findChildren<QLabel*>())
        if (l->accessibleName().startsWith(QStringLiteral("Cifre dell'alunno")))
            cifre = l->accessibleName();
    // The pupil's figures state the targets he is held to: his own level-10 rate and the class's
    // weekly minutes.
    QVERIFY2(cifre.contains(QStringLiteral("Obiettivo al livello 10: almeno 30 battute al minuto, "
                                           "al massimo 6 errori per esercizio · esercizio: 60 "
                                           "minuti a settimana")),
             qPrintable(cifre));
}

// Builds the application object the widgets need and runs every slot declared in
// TestFinestraRegistro.
QTEST_MAIN(TestFinestraRegistro)
#include "test_finestra_registro.moc"
