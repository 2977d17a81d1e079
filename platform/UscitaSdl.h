// SPDX-License-Identifier: GPL-3.0-or-later
// The process's one audio output over SDL2_mixer, shared by the devices, the
// mixer's callbacks (audio thread) and the timer thread: opening it (when a
// sound must really play, or ahead on a thread of its own), closing it, the
// mixer's channels, the device paused while nothing sounds, the mixer's end
// notices and the deadlines the devices set. Everything not marked otherwise
// belongs to the interface thread.
#pragma once

#include "platform/LibreriaSdl.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tastiella {

class DispositivoSdl;

constexpr int kCanaliMassimi = 256;

struct UscitaSdl : std::enable_shared_from_this<UscitaSdl> {
    using Tempo = std::chrono::steady_clock;

    std::function<void(std::function<void()>)> posta;
    std::vector<std::filesystem::path> cartelle;
    bool aperto = false;
    bool sdlIniziato = false;
    std::string driver;

    enum class Stato { Chiusa, InApertura, Aperta, Fallita };
    Stato stato = Stato::Chiusa;
    bool chiuso = false;         // the AudioSdl is gone
    bool possiedeUscita = false; // this one took the process's output
    // What the opening thread made; read once it has been joined.
    struct Preparato {
        bool riuscita = false;
        bool sdlIniziato = false;
        std::string driver;
        int canali = 0;
        SDL_AudioDeviceID dispositivo = 0;
        std::map<std::string, Mix_Music*> brani;
    };
    Preparato preparato;
    std::thread apertura;
    std::map<std::string, Mix_Music*> braniPronti; // tunes loaded ahead, by path
    SDL_AudioDeviceID dispositivoAudio = 0;
    // A paused SDL device still wakes at every period to write silence.
    // Where the device runs on SDL's own thread, holding the device's lock
    // parks that thread until a sound starts; a driver that brings a thread
    // of its own (PipeWire's, which serves other programs too) is only
    // paused.
    bool trattenibile = false;
    bool trattenuto = false; // the interface thread holds the device's lock
    bool avvioInCoda = false;
    bool silenzioInCoda = false;
    std::thread tempo; // the timer thread, from the first deadline on

    // Which play each channel and the music are running, read by the audio
    // thread when a sound ends so a late notice is never taken for a newer play.
    std::array<std::atomic<std::uint64_t>, kCanaliMassimi> gettoniCanale{};
    std::atomic<std::uint64_t> gettoneMusica{0};

    std::uint64_t ultimoGettone = 0;
    std::uint64_t ultimoId = 0;
    int canaliAllocati = 0;
    int prossimoCanale = 0;
    std::vector<int> canaliLiberi;
    std::map<std::uint64_t, DispositivoSdl*> dispositivi;
    std::array<DispositivoSdl*, kCanaliMassimi> perCanale{};
    DispositivoSdl* proprietarioMusica = nullptr;

    // Timer thread: deadlines by id, each posting a call when due.
    std::mutex mTempo;
    std::condition_variable cvTempo;
    struct Scadenza {
        Tempo::time_point quando;
        std::function<void()> azione;
    };
    std::map<std::uint64_t, Scadenza> scadenze;
    std::uint64_t ultimaScadenza = 0;
    bool fine = false;

    std::uint64_t nuovoGettone() { return ++ultimoGettone; }
    int assegnaCanale(DispositivoSdl* d);
    void liberaCanale(int canale);
    void consegna(std::uint64_t id, int codice);
    void fineCanale(int canale, std::uint64_t gettone);
    void fineMusica(std::uint64_t gettone);
    std::uint64_t programma(Tempo::time_point quando, std::function<void()> azione);
    void annulla(std::uint64_t scadenza);
    void cicloTempo();

    // The soundfont the synthesiser loads.
    std::string soundFont() const;
    // Opens the output now (waiting for a background opening in progress).
    bool apri();
    void preparaInSottofondo(std::vector<std::string> brani);
    void completaApertura();
    // Plays asked for before the output was open start a moment later, so
    // a Play taken back at once (Play, then Pause, with events handled in
    // between) never opens anything.
    void richiediAvvio();
    void avviaInAttesa();
    // The output runs only while something plays: a paused device is not
    // mixed. Checked from the event loop, after the command that may have
    // stopped the last sound, so a stop followed by a play leaves no gap.
    void suona();
    void controllaSilenzio();
    void taci();
    // The AudioSdl is going: an opening in progress ends first, the devices
    // fall silent, the timer thread stops and the output is given back.
    void chiudi();
};

} // namespace tastiella
