// Tastiella: typing practice for beginners. Builds the run's services, the
// two windows and the sound devices, and hands over to the main window.
#include "common/Casuale.h"
#include "common/Dichiarazioni.h"
#include "mainwindow/Volume.h"
#include "mainwindow/qt/EsercizioQt.h"
#include "mainwindow/qt/frmMain.h"
#include "platform/AudioSdl.h"
#include "platform/Caratteri.h"
#include "platform/CicloQt.h"
#include "platform/DialoghiQt.h"
#include "platform/MixerAlsa.h"
#include "platform/OrologioSistema.h"
#include "results/Chiusura.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaObject>
#include <QTimer>
#include <QTranslator>

#include <filesystem>
#include <memory>

int main(int argc, char** argv)
{
    using namespace tastiella;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tastiella"));
    QApplication::setApplicationDisplayName(QString());
    // Only "Esci", Esc or the main window's frame end the run.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every window, the message boxes too, carries the program icon.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/immagini/icona.svg")));
    installaSostituzioniCaratteri();
    // The toolkit's own texts (the name box's context menu) in Italian too.
    QTranslator traduzioneQt;
    if (traduzioneQt.load(QLocale(QLocale::Italian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&traduzioneQt);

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

    ServiziPrincipale servizi{
        .d = d,
        .orologio = orologio,
        .casuale = casuale,
        .ciclo = ciclo,
        .dialoghi = dialoghi,
        .Mci33 = *Mci33,
        .cartellaLavoro = cartellaLavoro,
        .ApriMixer = [&] { ApriMixer(d, mixer, dialoghi); },
        .Knob2_PositionChanged =
            [&](std::int16_t posizione) { Knob2_PositionChanged(d, mixer, posizione); },
        .creaEsercizio = [&](frmMain& f) -> std::unique_ptr<FinestraEsercizio> {
            return std::make_unique<EsercizioQt>(f, d, orologio, casuale, ciclo, dialoghi,
                                                 DispositiviEsercizio{.Mci33 = *Mci33,
                                                                      .MciApplausi = *MciApplausi,
                                                                      .MciClick = *MciClick,
                                                                      .MciPing = *MciPing},
                                                 cartellaLavoro);
        },
        // Ending is immediate: no question, nothing saved.
        .Termina = [] { QCoreApplication::exit(0); },
    };

    frmMain finestra(std::move(servizi));
    finestra.Form_Load();
    finestra.show();
    // Results that earlier runs could not deliver, once the window is up.
    QTimer::singleShot(0, &finestra, [cartellaLavoro] { ConsegnaAllAvvio(cartellaLavoro); });
    return QApplication::exec();
}
