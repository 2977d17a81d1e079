// SPDX-License-Identifier: GPL-3.0-or-later
// The register's window over a large course folder (written by
// bench_registro --solo-cartella): how long from opening the folder until
// the class table is shown, then the CPU of each keystroke typed in Cerca
// (the class table, the letters and the pupil's page redone as the window
// does). Run under QT_QPA_PLATFORM=offscreen or in Xvfb.
//
//   bench_finestra_registro FOLDER [TEXT]

#include "registro/qt/FinestraRegistro.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace {

double cpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: bench_finestra_registro CARTELLA [TESTO]\n");
        return 2;
    }
    const QString testo =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("rossi mario");
    tastiella::FinestraRegistro f;
    f.resize(1100, 700);
    f.show();
    QApplication::processEvents();

    QElapsedTimer orologio;
    orologio.start();
    const double c0 = cpuMs();
    f.apri(QString::fromLocal8Bit(argv[1]));
    QApplication::processEvents();
    const double primaVista = static_cast<double>(orologio.nsecsElapsed()) / 1e6;
    while (f.staLeggendo() || f.tabellaClasse()->model()->rowCount() == 0) {
        // Waiting as a window waits: asleep until an event or 5 ms.
        QEventLoop attesa;
        QTimer::singleShot(5, &attesa, &QEventLoop::quit);
        attesa.exec();
        if (!f.staLeggendo() && f.tabellaClasse()->model()->rowCount() == 0 &&
            orologio.elapsed() > 600000)
            break;
    }
    QApplication::processEvents();
    const double tabella = static_cast<double>(orologio.nsecsElapsed()) / 1e6;
    const double tabellaCpu = cpuMs() - c0;
    const int alunni = f.tabellaClasse()->model()->rowCount();

    QLineEdit* cerca = nullptr;
    for (auto* e : f.findChildren<QLineEdit*>())
        if (e->accessibleName() == QStringLiteral("Cerca un alunno"))
            cerca = e;
    std::vector<double> tasti;
    if (cerca)
        for (const QChar c : testo) {
            const double t = cpuMs();
            cerca->insert(QString(c));
            QApplication::processEvents();
            tasti.push_back(cpuMs() - t);
        }
    std::printf("window: status and progress shown %.0f ms after opening; class table of %d "
                "pupils shown after %.0f ms wall, %.0f ms CPU\n",
                primaVista, alunni, tabella, tabellaCpu);
    if (!tasti.empty()) {
        auto ordinati = tasti;
        std::sort(ordinati.begin(), ordinati.end());
        std::printf("window: a keystroke in Cerca (\"%s\", %zu keys): median %.1f ms CPU, max %.1f "
                    "ms\n",
                    testo.toLocal8Bit().constData(), tasti.size(), ordinati[ordinati.size() / 2],
                    ordinati.back());
    }
    rusage uso{};
    ::getrusage(RUSAGE_SELF, &uso);
    std::printf("window: peak memory %.0f MiB\n", static_cast<double>(uso.ru_maxrss) / 1024);
    return 0;
}
