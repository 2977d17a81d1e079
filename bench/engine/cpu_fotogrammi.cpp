// CPU share of one core while a phrase falls and comes to rest for 10 s in
// the exercise window, with frames paced at 60 Hz and, for comparison, with
// the unpaced loop that redraws as often as the machine allows.
// Needs a display: xvfb-run -a build-engine/bench/engine/cpu_fotogrammi
#include "common/Casuale.h"
#include "engine/qt/OUTFrm01.h"
#include "platform/AreaTesto.h"
#include "platform/CicloQt.h"
#include "platform/OrologioSistema.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

using namespace tastiella;

namespace {

class Muto : public DispositivoMci {
public:
    void FileName(const std::string&) override {}
    void Command(const std::string&) override {}
    void OnDone(std::function<void(int)>) override {}
};
class NessunDialogo : public Dialoghi {
public:
    std::optional<std::string> InputBox(const std::string&, const std::string&,
                                        const std::string&) override
    {
        return std::nullopt;
    }
    void MsgBox(const std::string&) override {}
};
class Livello1 : public ComboLivelli {
public:
    int ListIndex() const override { return 0; }
    void ListIndex(int) override {}
};

// The loop as it would be without pacing: handle events and go on at once.
class CicloSenzaPasso : public CicloEventi {
public:
    explicit CicloSenzaPasso(CicloQt& q) : q_(q) {}
    void eventiPendenti() override { q_.eventiPendenti(); }
    void attendiFotogramma() override { q_.eventiPendenti(); }
    void attendiFino(double t) override { q_.attendiFino(t); }

private:
    CicloQt& q_;
};

double cpuSecondi()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

struct Misura {
    double cpu = 0, durata = 0;
    int fotogrammi = 0;
};

class ContaDipinti : public QObject {
public:
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++n;
        return false;
    }
};

Misura misura(bool conPasso, double secondi)
{
    OrologioSistema orologio;
    CicloQt cicloQt(orologio);
    CicloSenzaPasso senzaPasso(cicloQt);
    CicloEventi& ciclo = conPasso ? static_cast<CicloEventi&>(cicloQt) : senzaPasso;
    GeneratoreCasuale casuale;
    Dichiarazioni d;
    d.NomeAlunno = "Prova";
    NessunDialogo dialoghi;
    Livello1 livelli;
    Muto m33, ma, mc, mp;
    OUTFrm01 f(ServiziEsercizio{d, orologio, casuale, ciclo, dialoghi, livelli, m33, ma, mc, mp,
                                [](int) {}});
    ContaDipinti conta;
    f.OUTpct().installEventFilter(&conta);

    Misura m;
    double cpu0 = 0, t0 = 0;
    int dipinti0 = 0;
    // The phrase starts after the one-second pause.
    QTimer::singleShot(1500, &f, [&] {
        cpu0 = cpuSecondi();
        t0 = orologio.monotono();
        dipinti0 = conta.n;
    });
    QTimer::singleShot(static_cast<int>(1500 + secondi * 1000), &f, [&] {
        m.cpu = cpuSecondi() - cpu0;
        m.durata = orologio.monotono() - t0;
        m.fotogrammi = conta.n - dipinti0;
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
        QCoreApplication::sendEvent(&f.OUTpct(), &esc);
    });
    f.mostraModale(nullptr);
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const double secondi = argc > 1 ? std::atof(argv[1]) : 10.0;
    std::printf("command: %s%s%s  (platform %s)\n", argv[0], argc > 1 ? " " : "",
                argc > 1 ? argv[1] : "", qPrintable(QGuiApplication::platformName()));
    for (const bool conPasso : {true, false}) {
        const Misura m = misura(conPasso, secondi);
        std::printf("%-28s %5.1f%% of one core over %.1f s, %d frames painted (%.0f/s)\n",
                    conPasso ? "paced frames (60 Hz):" : "unpaced frames (spinning):",
                    100.0 * m.cpu / m.durata, m.durata, m.fotogrammi, m.fotogrammi / m.durata);
    }
    return 0;
}
