// SPDX-License-Identifier: GPL-3.0-or-later
// Tastiella: typing practice for beginners. Builds the run's services, the
// two windows and the sound devices, and hands over to the main window.
#include "common/Casuale.h"
#include "common/Dichiarazioni.h"
#include "mainwindow/Volume.h"
#include "mainwindow/qt/EsercizioQt.h"
#include "mainwindow/qt/frmMain.h"
#include "platform/AmbienteGrafico.h"
#include "platform/AudioSdl.h"
#include "platform/Caratteri.h"
#include "platform/CicloQt.h"
#include "platform/DialoghiQt.h"
#include "platform/Immagini.h"
#include "platform/Italiano.h"
#include "platform/MixerAlsa.h"
#include "platform/OrologioSistema.h"
#include "platform/Stile.h"
#include "results/Chiusura.h"
#include "results/Giornale.h"
#include "results/Postino.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QMetaObject>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

// The game speaks Italian whatever the desktop's language: its texts are
// marked for Qt's tools so they can be found, and no translation of them is
// ever installed.
constexpr const char* kAiuto =
    QT_TRANSLATE_NOOP("main", "Uso: tastiella [-h | --help | -v | --version]\n"
                              "Esercizio alla tastiera per principianti.\n"
                              "\n"
                              "La prima riga di percorso.txt nella cartella da cui si avvia (o di\n"
                              "/etc/tastiella/percorso.txt) nomina la cartella del corso: lì ogni\n"
                              "esercizio finito lascia una riga in DatiLett.txt e DatiLett.csv.\n"
                              "\n"
                              "  -h, --help     mostra questo aiuto ed esce\n"
                              "  -v, --version  mostra la versione ed esce\n"
                              "\n"
                              "Guida completa: man tastiella\n");

constexpr const char* kVersione = "tastiella " TASTIELLA_VERSIONE "\n";
constexpr const char* kLicenza =
    QT_TRANSLATE_NOOP("main", "Licenza GPLv3+: GNU GPL versione 3 o successiva "
                              "<https://gnu.org/licenses/gpl.html>.\n"
                              "Questo è software libero: siete liberi di modificarlo e "
                              "ridistribuirlo.\n"
                              "Non c'è ALCUNA GARANZIA, nei limiti permessi dalla legge.\n");

// The command line, read before any window or sound device is opened: --help
// and --version answer on the terminal and end the run, anything unknown is
// told and ends it with 2. The toolkit's own options that a desktop or a
// user may pass (-platform, -display, -style, -reverse) are let through to
// it. Gives the exit code when the run ends here.
std::optional<int> rispondiAllaRigaDiComando(int argc, char** argv)
{
    QStringList argomenti;
    for (int i = 0; i < argc; ++i)
        argomenti << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    // "-platform xcb" as the toolkit writes it, not as six short options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption aiuto(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versione(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOptions({aiuto, versione});
    for (const char* nome : {"platform", "display", "style"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(nome), {}, QStringLiteral("x")));
    parser.addOption(QCommandLineOption(QStringLiteral("reverse")));
    if (!parser.parse(argomenti)) {
        const QStringList ignote = parser.unknownOptionNames();
        const QString motivo =
            ignote.isEmpty() ? parser.errorText()
                             : QStringLiteral(QT_TRANSLATE_NOOP("main", "opzione sconosciuta «%1»"))
                                   .arg(ignote.constFirst());
        std::fprintf(stderr, "tastiella: %s\n%s\n", motivo.toLocal8Bit().constData(),
                     QT_TRANSLATE_NOOP("main", "Prova «tastiella --help»."));
        return 2;
    }
    if (parser.isSet(aiuto)) {
        std::fputs(kAiuto, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (parser.isSet(versione)) {
        std::fputs(kVersione, stdout);
        std::fputs(kLicenza, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "tastiella: %s\n%s\n",
                     QString::fromUtf8(QT_TRANSLATE_NOOP("main", "argomento inatteso «%1»"))
                         .arg(parser.positionalArguments().constFirst())
                         .toLocal8Bit()
                         .constData(),
                     QT_TRANSLATE_NOOP("main", "Prova «tastiella --help»."));
        return 2;
    }
    return std::nullopt;
}
} // namespace

int main(int argc, char** argv)
{
    using namespace tastiella;

    if (const auto codice = rispondiAllaRigaDiComando(argc, argv))
        return *codice;

    AmbienteGrafico ambiente;
    QApplication app(argc, argv);
    ambiente.applicazioneCreata();
    QApplication::setStyle(new StileApplicazione);
    QApplication::setApplicationName(QStringLiteral("tastiella"));
    // Lets the desktop match the windows with the menu entry (and its icon).
    QGuiApplication::setDesktopFileName(QStringLiteral("it.tastiella.Tastiella"));
    QApplication::setApplicationDisplayName(QString());
    // Only "Esci", Esc or the main window's frame end the run.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every window, the message boxes too, carries the program icon.
    QApplication::setWindowIcon(IconaProgramma());
    InstallaSostituzioniCaratteri();
    // The toolkit's own texts (the name box's context menu) in Italian too.
    QTranslator traduzioneQt;
    InstallaItaliano(traduzioneQt);

    const std::filesystem::path cartellaLavoro = std::filesystem::current_path();
    // Sounds: the working folder first (the device looks there itself), then
    // the build tree's data folder next to the program, then the installed
    // one beside it (whatever the install prefix), then the configured one.
    const std::filesystem::path cartellaProgramma =
        QCoreApplication::applicationDirPath().toStdString();
    AudioSdl audio(
        [](std::function<void()> chiamata) {
            QMetaObject::invokeMethod(qApp, std::move(chiamata), Qt::QueuedConnection);
        },
        {cartellaProgramma / "data", cartellaProgramma / ".." / "share" / "tastiella",
         std::filesystem::path(TASTIELLA_DATADIR)});

    Dichiarazioni d;
    OrologioSistema orologio;
    GeneratoreCasuale casuale;
    CicloQt ciclo(orologio);
    DialoghiQt dialoghi;
    MixerAlsa mixer;

    const std::unique_ptr<DispositivoMci> Mci33 = audio.creaDispositivo("trentatre.mid");
    const std::unique_ptr<DispositivoMci> MciApplausi = audio.creaDispositivo("applauso.wav");
    const std::unique_ptr<DispositivoMci> MciClick = audio.creaDispositivo("CLICK.WAV");
    const std::unique_ptr<DispositivoMci> MciPing = audio.creaDispositivo("Ping.wav");

    // Results reach the course folder on a thread of their own; their
    // outcome comes back to the window's thread.
    Postino postino(AmbienteProgramma(), cartellaLavoro, [](std::function<void()> chiamata) {
        QMetaObject::invokeMethod(qApp, std::move(chiamata), Qt::QueuedConnection);
    });

    ServiziPrincipale servizi{
        .d = d,
        .orologio = orologio,
        .casuale = casuale,
        .ciclo = ciclo,
        .dialoghi = dialoghi,
        .Mci33 = *Mci33,
        .cartellaLavoro = cartellaLavoro,
        .ApriMixer =
            [&] {
                ApriMixer(d, mixer, dialoghi);
                // The knob does nothing then: the log tells the teacher why.
                if (d.EsitoMixer != 0)
                    Annota(AmbienteProgramma(),
                           "Non trovo il mixer: il dispositivo ALSA \"default\" non si apre "
                           "(codice " +
                               std::to_string(d.EsitoMixer) +
                               "); la manopola del volume non ha effetto.");
                else if (!d.VolumeTrovato)
                    Annota(AmbienteProgramma(),
                           "Il dispositivo ALSA \"default\" non ha un controllo del volume: "
                           "la manopola del volume non ha effetto.");
            },
        .Knob2_PositionChanged =
            [&](std::int16_t posizione) { Knob2_PositionChanged(d, mixer, posizione); },
        .creaEsercizio = [&](frmMain& f) -> std::unique_ptr<FinestraEsercizio> {
            return std::make_unique<EsercizioQt>(f, d, orologio, casuale, ciclo, dialoghi,
                                                 DispositiviEsercizio{.Mci33 = *Mci33,
                                                                      .MciApplausi = *MciApplausi,
                                                                      .MciClick = *MciClick,
                                                                      .MciPing = *MciPing},
                                                 cartellaLavoro, &postino);
        },
        // Ending is immediate: no question, nothing saved.
        .Termina = [] { QCoreApplication::exit(0); },
    };

    frmMain finestra(std::move(servizi));
    finestra.Form_Load();
    finestra.show();
    // Sound starts off and the instructions pause the tune at once: the
    // sound output, the mixer and the synthesiser come up, off the
    // interface thread, only when a sound first really plays.
    // Results that earlier runs could not deliver, once the window is up. One
    // still waiting (its class's folder cannot be reached) is said at every
    // start, so a teacher hears of it; the log says which folder and why.
    QTimer::singleShot(0, &finestra, [&postino, &dialoghi] {
        postino.ConsegnaAllAvvio([&dialoghi](Salvataggio s) {
            if (s == Salvataggio::Conservato)
                dialoghi.MsgBox(AvvisoSalvataggio(s) +
                                QT_TRANSLATE_NOOP("main", " Avvisa l'insegnante."));
        });
    });
    const int codice = QApplication::exec();
    finestra.hide();
    // A delivery under way stops at its next safe point; whatever it had not
    // done is still in the journal for the next start. One stuck in a call
    // to a share that no longer answers is left behind: ending now is as
    // safe as a crash, which the journal and the lock's stale rule are for.
    if (!postino.Ferma(1.0)) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(codice);
    }
    return codice;
}
