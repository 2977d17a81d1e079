// SPDX-License-Identifier: GPL-3.0-or-later
// The exercise window with a falling phrase, as the pupil's machine runs it:
// CPU share of one core and frames painted per second while the letters fall
// and once they all rest, and the time from a key to its letter painted blue.
// Needs a display: xvfb-run -a build/bench/engine/cpu_fotogrammi [SECONDS]
// SECONDS (default 10) is how long the letters are watched at rest: the
// share there is small, and a longer window steadies it. Each figure's
// window is printed on the system's monotonic clock, with the process id,
// so a proxy on the X connection (bench/x/spia_x) can count what the same
// frames sent.
#include "engine/qt/OUTFrm01.h"
#include "phrases/LivelliM.h"
#include "platform/AmbienteGrafico.h"
#include "platform/AreaTesto.h"
#include "platform/CicloQt.h"
#include "platform/OrologioSistema.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <vector>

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
// Always the longest phrase of level 1 and the largest loss at each bounce,
// so the letters come to rest within about ten seconds and every run is alike.
class CasualeFisso : public Casuale {
public:
    double rnd() override
    {
        if (primo_) {
            primo_ = false;
            const auto& banca = Banca(1);
            const auto lunga = std::max_element(banca.begin(), banca.end(),
                                                [](auto a, auto b) { return a.size() < b.size(); });
            return (static_cast<double>(lunga - banca.begin()) + 0.5) /
                   static_cast<double>(banca.size());
        }
        return 0.99;
    }
    void randomize(double) override {}

private:
    bool primo_ = true;
};

double monotono()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double cpuSecondi()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Counts the frames the picture area shows and times the first frame after
// a key.
class Osservatore : public QObject {
public:
    explicit Osservatore(const Orologio& o) : o_(o) {}
    int dipinti = 0;
    double tastoInviato = -1;
    bool tastoGestito = false;
    std::vector<double> latenze;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && tastoInviato >= 0)
            tastoGestito = true;
        return false;
    }
    void fotogramma()
    {
        ++dipinti;
        // Only a frame after the key was handled can show it blue.
        if (tastoGestito) {
            tastoGestito = false;
            latenze.push_back((o_.monotono() - tastoInviato) * 1000);
            tastoInviato = -1;
        }
    }

private:
    const Orologio& o_;
};

struct Tratto {
    double cpu = 0, durata = 0;
    double da = 0, a = 0; // CLOCK_MONOTONIC
    int dipinti = 0;
    int sveglie = 0; // times the thread woke from its wait
};

double mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    // As the game connects to the display.
    AmbienteGrafico ambiente;
    QApplication app(argc, argv);
    ambiente.applicazioneCreata();
    const double secondiRiposo = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
    OrologioSistema orologio;
    CicloQt ciclo(orologio);
    CasualeFisso casuale;
    Dichiarazioni d;
    d.NomeAlunno = "Prova";
    NessunDialogo dialoghi;
    Livello1 livelli;
    Muto m33, ma, mc, mp;
    OUTFrm01 f(ServiziEsercizio{d, orologio, casuale, ciclo, dialoghi, livelli, m33, ma, mc, mp,
                                [](int) {}});
    Osservatore oss(orologio);
    f.OUTpct().installEventFilter(&oss);
    f.OUTpct().suFotogramma([&oss] { oss.fotogramma(); });
    int sveglie = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &f,
                     [&sveglie] { ++sveglie; });

    Tratto caduta, riposo;
    std::vector<double> latenzeCaduta, latenzeRiposo;
    auto misura = [&](Tratto& t, double secondi, std::function<void()> poi) {
        const double c0 = cpuSecondi(), t0 = orologio.monotono();
        const int p0 = oss.dipinti, s0 = sveglie;
        t.da = monotono();
        QTimer::singleShot(static_cast<int>(secondi * 1000), &f, [&, c0, t0, p0, s0, poi] {
            t.a = monotono();
            t.cpu = cpuSecondi() - c0;
            t.durata = orologio.monotono() - t0;
            t.dipinti = oss.dipinti - p0;
            t.sveglie = sveglie - s0;
            poi();
        });
    };
    // The next letter's key, sent through the event queue like a real one.
    auto premi = [&] {
        if (d.Residuo.size() < 3)
            return;
        const QString testo = QString(QLatin1Char(d.Residuo.front()));
        oss.tastoInviato = orologio.monotono();
        QCoreApplication::postEvent(&f.OUTpct(),
                                    new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, testo));
    };
    // Keys at a pace that never lines up with the frames.
    auto tasti = [&](int n, int ogniMs, std::vector<double>& dove, std::function<void()> poi) {
        auto conta = std::make_shared<int>(0);
        auto timer = new QTimer(&f);
        QObject::connect(timer, &QTimer::timeout, &f, [&, conta, timer, n, poi] {
            if (!oss.latenze.empty())
                dove.insert(dove.end(), oss.latenze.begin(), oss.latenze.end());
            oss.latenze.clear();
            if ((*conta)++ == n) {
                timer->deleteLater();
                poi();
                return;
            }
            premi();
        });
        timer->start(ogniMs);
    };
    auto tuttiFermi = [&] {
        if (f.esercizio().lettere().empty())
            return false;
        // Lying still for good, not only down between two small bounces.
        const double adesso = orologio.monotono();
        for (const auto& l : f.esercizio().lettere()) {
            // As the exercise judges it after a frame, whatever phase flag
            // the frame in flight has raised.
            Lettera dopo = l;
            dopo.CambioFase = false;
            if (!Ferma(dopo, adesso, f.esercizio().geometria().fondo()))
                return false;
        }
        return true;
    };
    auto fine = [&] {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
        QCoreApplication::sendEvent(&f.OUTpct(), &esc);
    };
    auto aRiposo = [&] {
        misura(riposo, secondiRiposo, [&] { tasti(8, 263, latenzeRiposo, fine); });
    };
    auto attendiRiposo = [&] {
        auto controllo = new QTimer(&f);
        QObject::connect(controllo, &QTimer::timeout, &f, [&, controllo] {
            if (!tuttiFermi())
                return;
            controllo->deleteLater();
            QTimer::singleShot(500, &f, aRiposo);
        });
        controllo->start(100);
    };
    // The phrase starts after the one-second pause; it lands 2.16 s later.
    QTimer::singleShot(
        1200, &f, [&] { misura(caduta, 2, [&] { tasti(8, 97, latenzeCaduta, attendiRiposo); }); });
    f.mostraModale(nullptr);

    std::vector<double> tutte = latenzeCaduta;
    tutte.insert(tutte.end(), latenzeRiposo.begin(), latenzeRiposo.end());
    std::printf("command: %s  (platform %s)\n", argv[0],
                qPrintable(QGuiApplication::platformName()));
    auto riga = [](const char* nome, const Tratto& t) {
        std::printf("%-10s cpu %.2f%% of one core, %.1f frames/s painted (%.1f s), %.1f wakes/s, "
                    "%d frames, %.0f us CPU per frame, window %.6f %.6f pid %ld\n",
                    nome, t.durata > 0 ? 100.0 * t.cpu / t.durata : 0,
                    t.durata > 0 ? t.dipinti / t.durata : 0, t.durata,
                    t.durata > 0 ? t.sveglie / t.durata : 0, t.dipinti,
                    t.dipinti > 0 ? 1e6 * t.cpu / t.dipinti : 0, t.da, t.a,
                    static_cast<long>(getpid()));
    };
    riga("falling:", caduta);
    riga("at rest:", riposo);
    std::printf("key->blue: median %.1f ms, max %.1f ms over %zu keys (falling median %.1f, at "
                "rest median %.1f)\n",
                mediana(tutte), tutte.empty() ? 0 : *std::max_element(tutte.begin(), tutte.end()),
                tutte.size(), mediana(latenzeCaduta), mediana(latenzeRiposo));
    return 0;
}
