// SPDX-License-Identifier: GPL-3.0-or-later
// The tune's own soundfont, made at build time from Debian's: FluidSynth
// (the synthesiser behind SDL_mixer, opened here as the mixer opens it)
// must find in it every instrument the tune plays and sound each exactly as
// the whole soundfont does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The few entry points of FluidSynth used here.
struct FluidSynth {
    void* lib = dlopen("libfluidsynth.so.3", RTLD_NOW | RTLD_LOCAL);
    template <typename F> F f(const char* nome) { return reinterpret_cast<F>(dlsym(lib, nome)); }
    void* (*nuoveImpostazioni)() = f<void* (*)()>("new_fluid_settings");
    void* (*nuovoSynth)(void*) = f<void* (*)(void*)>("new_fluid_synth");
    int (*carica)(void*, const char*,
                  int) = f<int (*)(void*, const char*, int)>("fluid_synth_sfload");
    int (*programma)(void*, int, int) = f<int (*)(void*, int, int)>("fluid_synth_program_change");
    int (*suona)(void*, int, int, int) = f<int (*)(void*, int, int, int)>("fluid_synth_noteon");
    int (*scrivi)(void*, int, void*, int, int, void*, int, int) =
        f<int (*)(void*, int, void*, int, int, void*, int, int)>("fluid_synth_write_s16");
    void (*eliminaSynth)(void*) = f<void (*)(void*)>("delete_fluid_synth");
    void (*eliminaImpostazioni)(void*) = f<void (*)(void*)>("delete_fluid_settings");
};

// What a note of a program sounds like with a soundfont: the first tenth
// of a second, interleaved; empty when the soundfont lacks the program.
std::vector<std::int16_t> nota(FluidSynth& f, const fs::path& soundFont, int programma)
{
    void* impostazioni = f.nuoveImpostazioni();
    void* synth = f.nuovoSynth(impostazioni);
    std::vector<std::int16_t> campioni;
    if (f.carica(synth, soundFont.c_str(), 1) >= 0 && f.programma(synth, 0, programma) == 0 &&
        f.suona(synth, 0, 60, 100) == 0) {
        campioni.resize(2 * 4410);
        f.scrivi(synth, 4410, campioni.data(), 0, 2, campioni.data(), 1, 2);
    }
    f.eliminaSynth(synth);
    f.eliminaImpostazioni(impostazioni);
    return campioni;
}

class Strumenti : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs_.lib)
            GTEST_SKIP() << "FluidSynth is not installed";
    }
    FluidSynth fs_;
    const fs::path piccolo_ = fs::path(TASTIELLA_DATI) / "strumenti.sf2";
};

// Clarinet, piano and tuba: the programs the tune chooses (tools/genera_musica).
TEST_F(Strumenti, EveryInstrumentOfTheTuneSoundsAsInTheWholeSoundfont)
{
    EXPECT_LT(fs::file_size(piccolo_), fs::file_size(TASTIELLA_SOUNDFONT_GM) / 10);
    for (const int programma : {71, 0, 58}) {
        const auto piccola = nota(fs_, piccolo_, programma);
        ASSERT_FALSE(piccola.empty()) << "program " << programma;
        EXPECT_NE(piccola, std::vector<std::int16_t>(piccola.size(), 0)) << "program " << programma;
        EXPECT_EQ(piccola, nota(fs_, TASTIELLA_SOUNDFONT_GM, programma)) << "program " << programma;
    }
}

// FluidSynth plays a missing program with the piano.
TEST_F(Strumenti, AnInstrumentTheTuneDoesNotPlayIsLeftOut)
{
    EXPECT_NE(nota(fs_, piccolo_, 40), nota(fs_, TASTIELLA_SOUNDFONT_GM, 40)); // the violin
}

// A tune asking for an instrument the soundfont lacks must stop the build,
// not leave a tune that plays silent notes.
TEST(RiduciSoundfont, RefusesATuneWhoseInstrumentIsMissing)
{
    const fs::path cartella = fs::temp_directory_path() / ("riduci-" + std::to_string(getpid()));
    fs::create_directories(cartella);
    // One track: the violin (program 40), then one note.
    const std::vector<unsigned char> brano{
        'M', 'T',  'h', 'd', 0,    0,  0,   6,  0,    0,  0, 1, 0,    96, // format 0, one track
        'M', 'T',  'r', 'k', 0,    0,  0,   15,                           // its length
        0,   0xc0, 40,  0,   0x90, 60, 100, 96, 0x80, 60, 0, 0, 0xff, 0x2f, 0}; // violin, one note
    {
        std::ofstream out(cartella / "violino.mid", std::ios::binary);
        out.write(reinterpret_cast<const char*>(brano.data()), static_cast<long>(brano.size()));
    }
    const fs::path piccolo = fs::path(TASTIELLA_DATI) / "strumenti.sf2";
    const std::string comando = std::string(TASTIELLA_RIDUCI_SOUNDFONT) + " " + piccolo.string() +
                                " " + (cartella / "violino.mid").string() + " " +
                                (cartella / "uscita.sf2").string() + " 2>/dev/null";
    EXPECT_NE(std::system(comando.c_str()), 0);
    fs::remove_all(cartella);
}

} // namespace
