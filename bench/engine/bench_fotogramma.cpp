// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of one frame of a 29-letter phrase: the exercise's part (clear, move
// and print every letter) and the picture area's paint (background pixmap
// plus the letters) into its backing store.
// Run: QT_QPA_PLATFORM=offscreen build-engine/bench/engine/bench_fotogramma
//      QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 build-engine/bench/engine/bench_fotogramma
#include "common/Testo.h"
#include "engine/Lettere.h"
#include "phrases/LivelliM.h"
#include "platform/AreaTesto.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace tastiella;

namespace {

std::string fraseLunga()
{
    std::string lunga;
    for (int l = 1; l <= 10; ++l)
        for (auto f : Banca(l))
            if (f.size() > lunga.size())
                lunga = std::string(f);
    return lunga;
}

// Prints the letters the way the exercise does, at a mid-fall instant.
void stampaFotogramma(SuperficieTesto& s, const std::string& frase, std::vector<Lettera>& l,
                      double adesso)
{
    GeometriaFrase g{s.ScaleWidth(), s.ScaleHeight(), s.FontSize(), static_cast<int>(frase.size())};
    s.Cls();
    for (int k = 1; k <= g.L; ++k) {
        MuoviLettera(l[static_cast<std::size_t>(k - 1)], adesso, g.fondo());
        s.CurrentX(g.x(k));
        s.CurrentY(l[static_cast<std::size_t>(k - 1)].PosY);
        s.ForeColor(k % 3 ? QBColor(15) : QBColor(1));
        s.Print(frase.substr(static_cast<std::size_t>(k - 1), 1));
    }
}

void prepara(AreaTesto& a, const std::string& frase)
{
    auto& s = a.superficie();
    s.ScaleMode(4);
    s.FontName("Courier New");
    s.FontSize(CorpoRichiesto(s.ScaleWidth(), static_cast<int>(frase.size())));
    s.FontBold(true);
}

void BM_FotogrammaEsercizio(benchmark::State& st)
{
    AreaTesto a;
    const std::string frase = fraseLunga();
    prepara(a, frase);
    std::vector<Lettera> l(frase.size());
    double t = 0;
    for (auto _ : st) {
        stampaFotogramma(a.superficie(), frase, l, t += 1.0 / 60);
        benchmark::DoNotOptimize(a.superficie().glifi().data());
    }
    st.SetLabel(std::to_string(frase.size()) + " letters");
}
BENCHMARK(BM_FotogrammaEsercizio);

// Painted as the window paints it: into the widget's backing store, at the
// display scale of the process (QT_SCALE_FACTOR=2 for a doubled display).
void BM_FotogrammaDipinto(benchmark::State& st)
{
    AreaTesto a;
    a.resize(a.sizeHint());
    a.show();
    if (!QTest::qWaitForWindowExposed(&a)) {
        st.SkipWithError("the window was never exposed");
        return;
    }
    const std::string frase = fraseLunga();
    prepara(a, frase);
    std::vector<Lettera> l(frase.size());
    stampaFotogramma(a.superficie(), frase, l, 1.0);
    a.mostra();
    a.repaint(); // background and letters cached before timing
    const bool soloLettere = st.range(0) != 0;
    double t = 1.0;
    QRect prima = a.ingombro();
    for (auto _ : st) {
        stampaFotogramma(a.superficie(), frase, l, t += 1.0 / 60);
        a.mostra(); // takes the letters to paint
        // The window repaints where the letters were and are; the whole
        // area is the worst case (a first showing or an uncovered window).
        const QRect ora = a.ingombro();
        if (soloLettere)
            a.repaint(ora.united(prima));
        else
            a.repaint();
        prima = ora;
    }
    st.SetLabel(std::to_string(frase.size()) + " letters, scale " +
                std::to_string(a.devicePixelRatioF()) + ", " +
                (soloLettere ? "letters' band" : "whole area"));
}
BENCHMARK(BM_FotogrammaDipinto)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("command: QT_QPA_PLATFORM=%s QT_SCALE_FACTOR=%s %s\n",
                qPrintable(QGuiApplication::platformName()),
                qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")
                    ? "1"
                    : qgetenv("QT_SCALE_FACTOR").constData(),
                argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
