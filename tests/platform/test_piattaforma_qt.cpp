// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt adapters: waits that sleep in an event loop, the status bar.
#include "platform/AmbienteGrafico.h"
#include "platform/BarraStato.h"
#include "platform/CicloQt.h"
#include "platform/OrologioSistema.h"
#include "platform/Pittura.h"
#include "platform/Stile.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <numeric>

using namespace tastiella;

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name.
class TestPiattaformaQt : public QObject {
    Q_OBJECT
private slots:
    void attendiFinoNeverReturnsEarlyAndHandlesEvents();
    void attendiFotogrammaKeepsThePace();
    void eventiPendentiNeverWaits();
    void aWaitNestedInAHandlerEnds();
    void theClockIsMonotonicAndTheTimeLocal();
    void widthsNeverFallBelowTheMinimum_data();
    void widthsNeverFallBelowTheMinimum();
    void theDatePanelAndTheTexts();
    void textsAsTheToolkitLaysThemOut();
    void anItalianDateWithoutTheLocale_data();
    void anItalianDateWithoutTheLocale();
    void repaintsOnlyTheChangedPanel_data();
    void repaintsOnlyTheChangedPanel();
    void ambienteGraficoLeavesTheUsersChoice_data();
    void ambienteGraficoLeavesTheUsersChoice();
    void ambienteGraficoChoosesXWaylandOnlyWhereItIs_data();
    void ambienteGraficoChoosesXWaylandOnlyWhereItIs();
    void ambienteGraficoAsksForNoBusWithoutASession_data();
    void ambienteGraficoAsksForNoBusWithoutASession();
    void boxButtonsShowNoIcons();
};

void TestPiattaformaQt::attendiFinoNeverReturnsEarlyAndHandlesEvents()
{
    OrologioSistema o;
    CicloQt c(o);
    bool scattato = false;
    // This fires 30 ms into a 200 ms wait, so it runs only if the wait handles events.
    QTimer::singleShot(30, [&] { scattato = true; });
    const double fine = o.monotono() + 0.2;
    c.attendiFino(fine);
    QVERIFY(o.monotono() >= fine);
    QVERIFY(scattato);
    // A deadline already passed returns after handling what is pending.
    bool pendente = false;
    // A zero-time timer is already pending when the wait starts with a deadline in the past.
    QTimer::singleShot(0, [&] { pendente = true; });
    c.attendiFino(o.monotono() - 1);
    QVERIFY(pendente);
}

void TestPiattaformaQt::attendiFotogrammaKeepsThePace()
{
    OrologioSistema o;
    // The 60 is the frame rate that the test's own comment below gives for the 30 frames.
    CicloQt c(o, 60);
    int tick = 0;
    QTimer t;
    QObject::connect(&t, &QTimer::timeout, [&] { ++tick; });
    // Over about half a second a 20 ms timer fires about 25 times. Requiring 15 shows that events
    // run between frames while leaving some margin.
    t.start(20);
    const double inizio = o.monotono();
    for (int i = 0; i < 30; ++i)
        c.attendiFotogramma();
    const double durata = o.monotono() - inizio;
    // 30 frames at 60 Hz: half a second, give or take one frame.
    QVERIFY2(durata > 0.45, qPrintable(QString::number(durata)));
    QVERIFY(tick >= 15);
}

void TestPiattaformaQt::eventiPendentiNeverWaits()
{
    OrologioSistema o;
    CicloQt c(o);
    bool fatto = false;
    // The queued call goes to the application object, so it runs only when the event queue is
    // processed.
    QMetaObject::invokeMethod(
        qApp, [&] { fatto = true; }, Qt::QueuedConnection);
    c.eventiPendenti();
    QVERIFY(fatto);
}

void TestPiattaformaQt::aWaitNestedInAHandlerEnds()
{
    OrologioSistema o;
    CicloQt c(o);
    double finitoDentro = 0;
    // This fires 10 ms into the outer 50 ms wait and starts a 100 ms wait of its own inside the
    // handler.
    QTimer::singleShot(10, [&] {
        c.attendiFino(o.monotono() + 0.1);
        finitoDentro = o.monotono();
    });
    const double fine = o.monotono() + 0.05;
    c.attendiFino(fine);
    // The outer wait cannot return while the nested one is still sleeping.
    QVERIFY(finitoDentro > 0);
    QVERIFY(o.monotono() >= finitoDentro);
}

void TestPiattaformaQt::theClockIsMonotonicAndTheTimeLocal()
{
    OrologioSistema o;
    const double a = o.monotono();
    const double b = o.monotono();
    QVERIFY(b >= a);
    const auto d = o.adesso();
    const QDate oggi = QDate::currentDate();
    QCOMPARE(d.anno, oggi.year());
    QCOMPARE(d.mese, oggi.month());
    const double s = o.secondiDaMezzanotte();
    // Seconds since midnight always fall within one day.
    QVERIFY(s >= 0 && s < 86400);
    const double daOra = d.ora * 3600.0 + d.minuto * 60 + d.secondo;
    // A gap above 86000 accepts a midnight falling between the two readings.
    QVERIFY(std::abs(s - daOra) < 2 || std::abs(s - daOra) > 86000);
}

void TestPiattaformaQt::widthsNeverFallBelowTheMinimum_data()
{
    QTest::addColumn<int>("pannello");
    QTest::addColumn<double>("chiesta");
    QTest::addColumn<double>("attesa");
    // mm scales panel 7's expected minimum, which is written as 2303 times mm.
    const double mm = 1440.0 / 2540.0;
    QTest::newRow("wider") << 1 << 2000.0 << 2000.0;
    // A request below panel 1's minimum of 1440 is raised to that minimum, and so is a negative
    // request. Panel 8 lies outside the seven panels and reads as 0.
    QTest::newRow("narrowerThanDesign") << 1 << 1000.0 << 1440.0;
    QTest::newRow("negative") << 7 << -500.0 << 2303 * mm;
    QTest::newRow("fractional") << 4 << 1594.52 << 1594.52;
    QTest::newRow("outOfRangePanel") << 8 << 100.0 << 0.0;
}

void TestPiattaformaQt::widthsNeverFallBelowTheMinimum()
{
    QFETCH(int, pannello);
    QFETCH(double, chiesta);
    QFETCH(double, attesa);
    BarraStato b(BarraStato::larghezzeEsercizio(), 1);
    b.Width(pannello, chiesta);
    QCOMPARE(b.Width(pannello), attesa);
    // Panels are numbered from 1, hence the index pannello - 1. Panel 8 has no entry in the list.
    if (pannello <= 7)
        QCOMPARE(b.MinWidth(pannello), BarraStato::larghezzeEsercizio()[pannello - 1]);
}

void TestPiattaformaQt::theDatePanelAndTheTexts()
{
    BarraStato b(BarraStato::larghezzeEsercizio(), 1);
    QCOMPARE(b.Count(), 7);
    const auto w = BarraStato::larghezzeEsercizio();
    QCOMPARE(w[0], 1440.0);
    QVERIFY(std::abs(w[2] - 1306) < 1);
    QVERIFY(std::abs(w[3] - 1259) < 1);
    b.resize(792, b.height());
    // 792 pixels give 11880 here, which is 15 per pixel.
    QCOMPARE(b.WidthBarra(), 11880.0);
    QCOMPARE(b.height(), 33);
    b.Text(3, "sec:  0038 ");
    QCOMPARE(QString::fromStdString(b.Text(3)), QString("sec:  0038 "));
    QCOMPARE(b.testoMostrato(3), QString("sec:  0038 "));
    // Panel 1 holds the current date in the short format of localeData().
    QCOMPARE(b.testoMostrato(1),
             BarraStato::localeData().toString(QDate::currentDate(), QLocale::ShortFormat));
    QCOMPARE(b.font().family(), QString("Liberation Sans"));
    QVERIFY(b.font().bold());
    QCOMPARE(b.font().pointSizeF(), 9.75);
    b.show();
    QVERIFY(!b.grab().isNull());
}

// The panels place their one line by hand, not through Qt's rectangle
// layout, which lays out paragraphs on every paint. The pupil must see the
// texts where that layout puts them, to the pixel, and cut at the panel's
// edge when too long.
void TestPiattaformaQt::textsAsTheToolkitLaysThemOut()
{
    BarraStato b(BarraStato::larghezzeEsercizio(), 1);
    b.resize(792, b.height());
    const QStringList testi{"00:07:20",     "sec:  0005 ", "err.: 0128 ",
                            "batt.: 0007 ", " Liv.: 01 ",  "frase: 12/13 WWWWWWWWWW"};
    for (int p = 2; p <= 7; ++p)
        b.Text(p, testi[p - 2].toStdString());
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    // Both images are converted to RGB32 so that the comparison does not depend on the grab's
    // pixel format.
    const QImage vista = b.grab().toImage().convertToFormat(QImage::Format_RGB32);

    QImage attesa(vista.size(), QImage::Format_RGB32);
    // A matching device pixel ratio makes the reference's logical coordinates fall on the same
    // pixels as the grab's.
    attesa.setDevicePixelRatio(vista.devicePixelRatio());
    attesa.fill(QColor(192, 192, 192));
    {
        QPainter pt(&attesa);
        pt.setFont(b.font());
        for (int p = 1; p <= b.Count(); ++p) {
            const QRect r = b.rettangoloPannello(p);
            BordoIncavato(pt, r, 1);
            pt.setPen(Qt::black);
            // Without Qt::TextDontClip, drawText clips to this rectangle, which inset 3 pixels on
            // the left and 2 on the right. That is the cut the long sixth text must match.
            pt.drawText(r.adjusted(3, 0, -2, 0),
                        Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, b.testoMostrato(p));
        }
    }
    // The comparison is pixel for pixel, including panel 1's date and every border.
    QCOMPARE(vista, attesa);
}

// The date panel follows the system's short date, but a machine with no
// locale set would show "13 Dec 2026" to Italian pupils.
void TestPiattaformaQt::anItalianDateWithoutTheLocale_data()
{
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lcTime");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("italiana");
    // A null string stands for an unset variable, and "" stands for one that is set but empty.
    const QString unset; // a null string: the variable is not set
    QTest::newRow("nothingSet") << unset << unset << unset << true;
    QTest::newRow("allEmpty") << ""
                              << ""
                              << "" << true;
    QTest::newRow("langC") << unset << unset << "C" << true;
    QTest::newRow("langPosix") << unset << unset << "POSIX" << true;
    QTest::newRow("langCUtf8") << unset << unset << "C.UTF-8" << true;
    QTest::newRow("langGerman") << unset << unset << "de_DE.UTF-8" << false;
    QTest::newRow("langItalian") << unset << unset << "it_IT.UTF-8" << false;
    QTest::newRow("lcTimeOverLang") << unset << "en_GB.UTF-8"
                                    << "C" << false;
    QTest::newRow("lcTimeCOverLang") << unset << "C"
                                     << "en_GB.UTF-8" << true;
    // LC_ALL outranks LC_TIME, which outranks LANG, and an empty LC_ALL counts as unset. Only C,
    // POSIX, C.UTF-8 or nothing at all selects the Italian date. Any real locale, even an Italian
    // one, is left to the system.
    QTest::newRow("lcAllOverAll") << "POSIX"
                                  << "en_GB.UTF-8"
                                  << "de_DE" << true;
    QTest::newRow("lcAllSystem") << "fr_FR"
                                 << "C"
                                 << "C" << false;
    QTest::newRow("emptyLcAllIsUnset") << "" << unset << "en_US" << false;
}

void TestPiattaformaQt::anItalianDateWithoutTheLocale()
{
    QFETCH(QString, lcAll);
    QFETCH(QString, lcTime);
    QFETCH(QString, lang);
    QFETCH(bool, italiana);
    std::map<std::string, QByteArray> ambiente;
    // Only the non-null values enter the map, so the reader below sees the others as unset.
    for (auto [nome, valore] :
         {std::pair{"LC_ALL", lcAll}, std::pair{"LC_TIME", lcTime}, std::pair{"LANG", lang}})
        if (!valore.isNull())
            ambiente[nome] = valore.toUtf8();
    // The reader behaves like getenv, returning nullptr for a missing name.
    const auto leggi = [&](const char* nome) -> const char* {
        const auto it = ambiente.find(nome);
        return it == ambiente.end() ? nullptr : it->second.constData();
    };
    // dataItaliana reads through the lambda, so the rows never touch the process environment.
    QCOMPARE(BarraStato::dataItaliana(leggi), italiana);
    if (QTest::currentDataTag() == QLatin1String("lcAllOverAll")) {
        // The panel itself, on a machine whose locale is POSIX.
        const QByteArray prima = qgetenv("LC_ALL");
        qputenv("LC_ALL", "POSIX");
        BarraStato b(BarraStato::larghezzeEsercizio(), 1);
        const QString mostrato = b.testoMostrato(1);
        // The variable is restored before QCOMPARE, because a failing comparison returns and would
        // otherwise leave LC_ALL changed.
        prima.isNull() ? qunsetenv("LC_ALL") : qputenv("LC_ALL", prima);
        QCOMPARE(mostrato, QDate::currentDate().toString("dd/MM/yy"));
    }
    // What the Italian date panel shows for 13 December 2026.
    QCOMPARE(QLocale(QLocale::Italian, QLocale::Italy)
                 .toString(QDate(2026, 12, 13), QLocale::ShortFormat),
             QString("13/12/26"));
}

void TestPiattaformaQt::repaintsOnlyTheChangedPanel_data()
{
    QTest::addColumn<int>("pannello");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("ridipinge");
    // Panel 3 already shows this text, so setting it again must paint nothing.
    QTest::newRow("sameText") << 3 << "sec:  0001 " << false;
    QTest::newRow("clock") << 2 << "10:00:01" << true;
    QTest::newRow("seconds") << 3 << "sec:  0002 " << true;
    QTest::newRow("lastPanel") << 7 << "frase: 2/4" << true;
    QTest::newRow("longerThanPanel") << 4 << "err.: 0001 and much more than fits" << true;
}

// The exercise clock rewrites a panel or two every second: the bar must
// repaint that panel only, and what the screen then shows must be what a
// whole repaint would show (no stale text, no panel left half drawn).
void TestPiattaformaQt::repaintsOnlyTheChangedPanel()
{
    QFETCH(int, pannello);
    QFETCH(QString, testo);
    QFETCH(bool, ridipinge);
    BarraStato b(BarraStato::larghezzeEsercizio(), 1);
    b.resize(792, b.height());
    // The vector is indexed by p - 1, so its first, empty entry is never used. Panel 3's entry is
    // replaced just below by the text that the sameText row sets again.
    const std::vector<std::string> iniziali{
        "", "10:00:00", " s: 0001 ", "err.: 0000 ", "batt.: 0000 ", " Liv.: 01 ", "frase: 1/4"};
    for (int p = 2; p <= 7; ++p)
        b.Text(p, iniziali[static_cast<std::size_t>(p - 1)]);
    b.Text(3, "sec:  0001 ");
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    // Flushes the paints caused by showing the window, so the filter sees only those caused by the
    // change.
    QCoreApplication::processEvents();

    // Accumulates every paint region the bar receives. Returning false lets the bar still paint.
    struct Zone : QObject {
        QRegion dipinta;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                dipinta += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } zone;
    b.installEventFilter(&zone);
    b.Text(pannello, testo.toStdString());
    // Delivers the update requested by Text.
    QCoreApplication::processEvents();
    b.removeEventFilter(&zone);

    QCOMPARE(!zone.dipinta.isEmpty(), ridipinge);
    if (!ridipinge)
        return;
    // The painted area must lie inside the changed panel and touch no other panel.
    QVERIFY(b.rettangoloPannello(pannello).contains(zone.dipinta.boundingRect()));
    for (int p = 1; p <= b.Count(); ++p)
        if (p != pannello)
            QVERIFY2(!zone.dipinta.intersects(b.rettangoloPannello(p)),
                     qPrintable(QString("panel %1 repainted").arg(p)));
    // grabWindow reads what the window system shows, while grab() renders the whole widget anew.
    // Their equality shows that the partial repaint left the screen as a full repaint would.
    const QImage schermo =
        b.screen()->grabWindow(b.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage intero = b.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(schermo.size(), intero.size());
    QVERIFY(schermo == intero);
}

// Each choice is asked for while the application is made, and the setting
// does not outlive that; a value the user chose stays, whatever it is, and
// leaves the other choice as it would be.
void TestPiattaformaQt::ambienteGraficoLeavesTheUsersChoice_data()
{
    QTest::addColumn<QByteArray>("nome");
    QTest::addColumn<bool>("dellUtente");
    QTest::addColumn<QByteArray>("valore");
    // Each variable is tried unset, set to "1" and set empty.
    for (const char* nome : {"QT_XCB_NO_MITSHM", "QT_NO_GLIB"}) {
        QTest::addRow("%s not set", nome) << QByteArray(nome) << false << QByteArray();
        QTest::addRow("%s set by the user", nome) << QByteArray(nome) << true << QByteArray("1");
        QTest::addRow("%s set empty by the user", nome)
            << QByteArray(nome) << true << QByteArray("");
    }
}

void TestPiattaformaQt::ambienteGraficoLeavesTheUsersChoice()
{
    QFETCH(QByteArray, nome);
    QFETCH(bool, dellUtente);
    QFETCH(QByteArray, valore);
    const QByteArray altro = nome == "QT_NO_GLIB" ? "QT_XCB_NO_MITSHM" : "QT_NO_GLIB";
    struct Salvata {
        QByteArray nome;
        bool cera;
        QByteArray prima;
    };
    // Both variables are saved before anything changes, and the loop below restores them before
    // any check can fail and return.
    const Salvata salvate[] = {{nome, qEnvironmentVariableIsSet(nome), qgetenv(nome)},
                               {altro, qEnvironmentVariableIsSet(altro), qgetenv(altro)}};
    // The other variable always starts unset, so seeing it set during construction shows that
    // AmbienteGrafico set it.
    qunsetenv(altro);
    dellUtente ? qputenv(nome, valore) : qunsetenv(nome);

    AmbienteGrafico ambiente;
    // The setting is read after construction and again after applicazioneCreata. After that call
    // only a value the user set remains, unchanged even when empty.
    const bool durante = qEnvironmentVariableIsSet(nome);
    const QByteArray valoreDurante = qgetenv(nome);
    const bool altroDurante = qEnvironmentVariableIsSet(altro);
    ambiente.applicazioneCreata();
    const bool dopo = qEnvironmentVariableIsSet(nome);
    const QByteArray valoreDopo = qgetenv(nome);
    const bool altroDopo = qEnvironmentVariableIsSet(altro);
    for (const Salvata& v : salvate)
        v.cera ? qputenv(v.nome, v.prima) : qunsetenv(v.nome);

    QVERIFY(durante);
    QVERIFY(altroDurante);
    QCOMPARE(dopo, dellUtente);
    QVERIFY(!altroDopo);
    if (dellUtente) {
        QCOMPARE(valoreDurante, valore);
        QCOMPARE(valoreDopo, valore);
    }
}

// On a Wayland session the game runs through XWayland when it is there,
// unless the user chose a platform; the choice leaves the environment once
// the application exists.
void TestPiattaformaQt::ambienteGraficoChoosesXWaylandOnlyWhereItIs_data()
{
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("dellUtente");
    QTest::addColumn<QByteArray>("atteso");
    QTest::newRow("Wayland con XWayland")
        << QByteArray("wayland-0") << QByteArray(":0") << QByteArray() << QByteArray("xcb");
    QTest::newRow("Wayland senza XWayland")
        << QByteArray("wayland-0") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("X soltanto") << QByteArray() << QByteArray(":0") << QByteArray() << QByteArray();
    QTest::newRow("scelta dell'utente") << QByteArray("wayland-0") << QByteArray(":0")
                                        << QByteArray("wayland") << QByteArray("wayland");
}

void TestPiattaformaQt::ambienteGraficoChoosesXWaylandOnlyWhereItIs()
{
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, dellUtente);
    QFETCH(QByteArray, atteso);
    // An empty value unsets its variable, and each previous value is saved first so it can be
    // restored before the comparisons.
    const QByteArray nomi[] = {"WAYLAND_DISPLAY", "DISPLAY", "QT_QPA_PLATFORM"};
    const QByteArray valori[] = {wayland, display, dellUtente};
    QList<std::pair<bool, QByteArray>> prima;
    for (std::size_t i = 0; i < std::size(nomi); ++i) {
        prima.append({qEnvironmentVariableIsSet(nomi[i]), qgetenv(nomi[i])});
        valori[i].isEmpty() ? qunsetenv(nomi[i]) : qputenv(nomi[i], valori[i]);
    }

    AmbienteGrafico ambiente;
    // The value during construction is "xcb" only when both WAYLAND_DISPLAY and DISPLAY are set
    // and the user chose no platform. After applicazioneCreata only the user's value remains.
    const QByteArray durante = qgetenv("QT_QPA_PLATFORM");
    ambiente.applicazioneCreata();
    const QByteArray dopo = qgetenv("QT_QPA_PLATFORM");
    for (std::size_t i = 0; i < std::size(nomi); ++i)
        prima[i].first ? qputenv(nomi[i], prima[i].second) : qunsetenv(nomi[i]);

    QCOMPARE(durante, atteso);
    QCOMPARE(dopo, dellUtente);
}

// Without a session bus the game asks for none (the D-Bus library would
// start one of its own, for nobody); a desktop's bus, named or at its usual
// place, is left alone.
void TestPiattaformaQt::ambienteGraficoAsksForNoBusWithoutASession_data()
{
    QTest::addColumn<QByteArray>("sessione");
    QTest::addColumn<bool>("socketDellUtente");
    QTest::addColumn<QByteArray>("attesoSessione");
    const QByteArray desktop = "unix:path=/run/user/1000/bus";
    QTest::newRow("desktop") << desktop << false << desktop;
    QTest::newRow("user bus socket") << QByteArray() << true << QByteArray();
    QTest::newRow("kiosk") << QByteArray() << false << QByteArray("disabled:");
}

void TestPiattaformaQt::ambienteGraficoAsksForNoBusWithoutASession()
{
    QFETCH(QByteArray, sessione);
    QFETCH(bool, socketDellUtente);
    QFETCH(QByteArray, attesoSessione);
    const QByteArray nomi[] = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"};
    QList<std::pair<bool, QByteArray>> prima;
    for (const auto& n : nomi)
        prima.append({qEnvironmentVariableIsSet(n), qgetenv(n)});
    QTemporaryDir cartella;
    QVERIFY(cartella.isValid());
    // bind creates a socket file named "bus" in the temporary runtime directory. The file stays
    // after close, and its presence is what this row tests.
    if (socketDellUtente) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un indirizzo{};
        indirizzo.sun_family = AF_UNIX;
        const QByteArray percorso = QFile::encodeName(cartella.filePath(QStringLiteral("bus")));
        std::memcpy(indirizzo.sun_path, percorso.constData(), percorso.size());
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&indirizzo), sizeof indirizzo), 0);
        ::close(fd);
    }
    // XDG_RUNTIME_DIR points at the temporary directory, so the only bus socket there is the one
    // this row may have created.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(cartella.path()));
    sessione.isEmpty() ? qunsetenv("DBUS_SESSION_BUS_ADDRESS")
                       : qputenv("DBUS_SESSION_BUS_ADDRESS", sessione);
    {
        AmbienteGrafico ambiente;
        ambiente.applicazioneCreata();
    }
    const QByteArray sessioneDopo = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    for (std::size_t i = 0; i < std::size(nomi); ++i)
        prima[static_cast<qsizetype>(i)].first
            ? qputenv(nomi[i], prima[static_cast<qsizetype>(i)].second)
            : qunsetenv(nomi[i]);

    // The desktop address is kept unchanged, a socket in the runtime directory leaves the variable
    // unset, and with neither the variable becomes "disabled:".
    QCOMPARE(sessioneDopo, attesoSessione);
}

// The boxes' buttons show their words only; the style asks no icon theme
// for them, whichever the desktop's style would.
void TestPiattaformaQt::boxButtonsShowNoIcons()
{
    // The desktop's style as the platform would have it with icons on.
    class ConIcone : public QProxyStyle {
    public:
        // The hint says the buttons have icons. Every other hint comes from the base style.
        int styleHint(StyleHint quale, const QStyleOption* o, const QWidget* w,
                      QStyleHintReturn* r) const override
        {
            return quale == SH_DialogButtonBox_ButtonsHaveIcons
                       ? 1
                       : QProxyStyle::styleHint(quale, o, w, r);
        }
    };
    ConIcone desktop;
    StileApplicazione nostro;
    // QProxyStyle takes ownership of the base style, so the new ConIcone is deleted together with
    // nostro.
    nostro.setBaseStyle(new ConIcone);
    for (QStyle* stile : {static_cast<QStyle*>(&desktop), static_cast<QStyle*>(&nostro)}) {
        QDialogButtonBox box;
        box.setStyle(stile);
        box.setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // This is true only if both buttons carry an icon.
        const bool icone = !box.button(QDialogButtonBox::Ok)->icon().isNull() &&
                           !box.button(QDialogButtonBox::Cancel)->icon().isNull();
        // The desktop style shows icons, while StileApplicazione, wrapping the same style, must
        // show none.
        QCOMPARE(icone, stile == &desktop);
    }
}

// QTEST_MAIN creates the application object and runs the slots. The moc include is needed because
// the class with Q_OBJECT lives in this .cpp file.
QTEST_MAIN(TestPiattaformaQt)
#include "test_piattaforma_qt.moc"
