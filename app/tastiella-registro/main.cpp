// SPDX-License-Identifier: GPL-3.0-or-later
// Registro di Tastiella: the teacher's view of a class's results. Opens the
// course folder named on the command line, else the one the game writes
// to, else asks for one.
#include "registro/qt/FinestraRegistro.h"
#include "registro/qt/Lingua.h"
#include "results/FilePosix.h"
#include "results/Percorso.h"
#include "results/Raccolta.h"
#include "results/Righe.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

namespace {

constexpr const char* kAiuto = QT_TRANSLATE_NOOP(
    "main", "Uso: tastiella-registro [OPZIONI] [CARTELLA]\n"
            "\n"
            "Il registro dell'insegnante: i risultati di Tastiella di tutta la classe,\n"
            "letti dalla cartella del corso (DatiLett.csv e DatiLett.txt), che non\n"
            "vengono mai modificati.\n"
            "\n"
            "CARTELLA è la cartella del corso. Senza, il registro apre la cartella in\n"
            "cui il gioco scrive (indicata da percorso.txt nella cartella di lavoro)\n"
            "o, se lì non ci sono risultati, chiede quale aprire.\n"
            "\n"
            "Opzioni:\n"
            "  --stampa-classe FILE.pdf  salva il resoconto della classe in FILE.pdf ed esce\n"
            "  -h, --help                mostra questo aiuto ed esce\n"
            "  -v, --version             mostra la versione ed esce\n");

// The folder the game started here would write its results to (its own
// percorso.txt, the system-wide default, or the local course folder), when
// it holds any.
QString cartellaDelGioco()
{
    using namespace tastiella;
    const auto lavoro = std::filesystem::current_path();
    const auto prefisso = PrefissoCorso(lavoro);
    const auto csv = FileNelCorso(lavoro, prefisso, kFileCsv);
    const auto txt = FileNelCorso(lavoro, prefisso, kFileTesto);
    for (const auto& f : {csv, txt})
        if (f && std::filesystem::exists(*f))
            return QString::fromStdString(f->parent_path().string());
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    // Read before the toolkit starts: the help and the errors come first.
    QTranslator traduzione;
    const bool inglese = tastiella::CaricaTraduzione(traduzione);
    const auto testo = [&](const char* italiano) {
        const QString t = traduzione.translate("main", italiano);
        return (t.isEmpty() ? QString::fromUtf8(italiano) : t).toLocal8Bit();
    };
    QString cartella, pdf;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(testo(kAiuto).constData(), stdout);
            return 0;
        }
        if (a == "-v" || a == "--version") {
            std::printf("%s %s\n",
                        testo(QT_TRANSLATE_NOOP("main", "Registro di Tastiella")).constData(),
                        TASTIELLA_VERSIONE);
            return 0;
        }
        if (a == "--stampa-classe" && i + 1 < argc) {
            pdf = QString::fromLocal8Bit(argv[++i]);
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "tastiella-registro: %s\n",
                         testo(QT_TRANSLATE_NOOP("main", "opzione sconosciuta «%1»\n"
                                                         "Prova «tastiella-registro --help»."))
                             .replace("%1", a.c_str())
                             .constData());
            return 2;
        } else if (cartella.isEmpty()) {
            cartella = QString::fromLocal8Bit(argv[i]);
        } else {
            std::fprintf(
                stderr, "tastiella-registro: %s\n",
                testo(QT_TRANSLATE_NOOP("main", "una cartella sola, per favore.")).constData());
            return 2;
        }
    }

    // A report printed from a script needs no screen: without one, the
    // toolkit draws off screen instead of giving up.
    if (!pdf.isEmpty() && !std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tastiella-registro"));
    QApplication::setOrganizationName(QStringLiteral("tastiella"));
    if (inglese)
        QApplication::installTranslator(&traduzione);
    QApplication::setApplicationDisplayName(
        QCoreApplication::translate("main", "Registro di Tastiella"));
    QApplication::setApplicationVersion(QStringLiteral(TASTIELLA_VERSIONE));
    QApplication::setDesktopFileName(QStringLiteral("it.tastiella.Registro"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("tastiella-registro"),
                                                 QIcon(QStringLiteral(":/registro/icona.svg"))));
    // In Italian, the toolkit's own texts (dialogs, buttons) and its dates
    // too; in English they are the toolkit's own already.
    QTranslator traduzioneQt;
    if (!inglese) {
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        if (traduzioneQt.load(QLocale(QLocale::Italian), QStringLiteral("qtbase"),
                              QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QApplication::installTranslator(&traduzioneQt);
    }

    tastiella::FinestraRegistro finestra;
    if (!cartella.isEmpty()) {
        if (!QFileInfo(cartella).isDir()) {
            std::fprintf(stderr, "tastiella-registro: %s\n",
                         QCoreApplication::translate("main", "«%1» non è una cartella.")
                             .arg(cartella)
                             .toLocal8Bit()
                             .constData());
            return 1;
        }
    } else {
        cartella = cartellaDelGioco();
    }
    if (cartella.isEmpty()) {
        cartella = QFileDialog::getExistingDirectory(
            nullptr, QCoreApplication::translate("main", "Apri la cartella del corso"),
            QDir::homePath());
        if (cartella.isEmpty())
            return 0;
    }
    // A report to print needs the rows at once: no reading in the background,
    // and what the pupils dropped gathered first.
    if (!pdf.isEmpty()) {
        tastiella::FilePosix fs;
        const std::string c = cartella.toStdString();
        if (tastiella::HaCassetta(fs, c)) {
            const auto r = tastiella::Raccogli(fs, c);
            if (!r.ok())
                std::fprintf(stderr, "tastiella-registro: %s\n", r.errore.c_str());
        }
    }
    finestra.apri(cartella, pdf.isEmpty() ? tastiella::FinestraRegistro::kSottofondoDa
                                          : std::numeric_limits<qint64>::max());
    finestra.show();

    if (!pdf.isEmpty()) {
        // Once the window is up, the report goes to the file and the run ends.
        QTimer::singleShot(0, &finestra, [&] {
            const bool ok = finestra.salvaPdfClasse(pdf);
            if (!ok)
                std::fprintf(stderr, "tastiella-registro: %s\n",
                             QCoreApplication::translate("main", "non riesco a scrivere «%1».")
                                 .arg(pdf)
                                 .toLocal8Bit()
                                 .constData());
            QApplication::exit(ok ? 0 : 1);
        });
    }
    return app.exec();
}
