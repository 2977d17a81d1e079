// SPDX-License-Identifier: GPL-3.0-or-later
// SDL2 and SDL2_mixer, opened when sound is first needed, not when the
// program starts: with them come FluidSynth and its dependencies, whose
// loading and initialisers the first window need not wait for. Only their
// headers are used at build time.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <mutex>

namespace tastiella {

#define TASTIELLA_SDL_ELENCO                                                                       \
    TASTIELLA_SDL(SDL_SetHint)                                                                     \
    TASTIELLA_SDL(SDL_Init)                                                                        \
    TASTIELLA_SDL(SDL_AudioInit)                                                                   \
    TASTIELLA_SDL(SDL_GetCurrentAudioDriver)                                                       \
    TASTIELLA_SDL(SDL_QuitSubSystem)                                                               \
    TASTIELLA_SDL(SDL_WasInit)                                                                     \
    TASTIELLA_SDL(SDL_Quit)                                                                        \
    TASTIELLA_SDL(SDL_PauseAudioDevice)                                                            \
    TASTIELLA_SDL(SDL_LockAudioDevice)                                                             \
    TASTIELLA_SDL(SDL_UnlockAudioDevice)                                                           \
    TASTIELLA_SDL(SDL_GetAudioDeviceStatus)                                                        \
    TASTIELLA_SDL(SDL_RWFromFile)                                                                  \
    TASTIELLA_SDL(Mix_Init)                                                                        \
    TASTIELLA_SDL(Mix_Quit)                                                                        \
    TASTIELLA_SDL(Mix_OpenAudio)                                                                   \
    TASTIELLA_SDL(Mix_CloseAudio)                                                                  \
    TASTIELLA_SDL(Mix_AllocateChannels)                                                            \
    TASTIELLA_SDL(Mix_SetSoundFonts)                                                               \
    TASTIELLA_SDL(Mix_ChannelFinished)                                                             \
    TASTIELLA_SDL(Mix_HookMusicFinished)                                                           \
    TASTIELLA_SDL(Mix_LoadMUS)                                                                     \
    TASTIELLA_SDL(Mix_FreeMusic)                                                                   \
    TASTIELLA_SDL(Mix_LoadWAV_RW)                                                                  \
    TASTIELLA_SDL(Mix_FreeChunk)                                                                   \
    TASTIELLA_SDL(Mix_HaltChannel)                                                                 \
    TASTIELLA_SDL(Mix_HaltMusic)                                                                   \
    TASTIELLA_SDL(Mix_PlayChannelTimed)                                                            \
    TASTIELLA_SDL(Mix_PlayMusic)                                                                   \
    TASTIELLA_SDL(Mix_ResumeMusic)                                                                 \
    TASTIELLA_SDL(Mix_Resume)                                                                      \
    TASTIELLA_SDL(Mix_Pause)                                                                       \
    TASTIELLA_SDL(Mix_PauseMusic)                                                                  \
    TASTIELLA_SDL(Mix_Playing)                                                                     \
    TASTIELLA_SDL(Mix_PlayingMusic)

// The entry points used, each null until carica() found it.
struct LibreriaSdl {
#define TASTIELLA_SDL(nome) decltype(&::nome) nome = nullptr;
    TASTIELLA_SDL_ELENCO
#undef TASTIELLA_SDL

    // False when the libraries are missing: there is then no sound at all.
    bool carica();

    Mix_Chunk* LoadWAV(const char* file)
    {
        return Mix_LoadWAV_RW(SDL_RWFromFile(file, "rb"), 1);
    }
    int PlayChannel(int canale, Mix_Chunk* c)
    {
        return Mix_PlayChannelTimed(canale, c, 0, -1);
    }

private:
    std::mutex m_;
    bool tentato_ = false;
    bool pronte_ = false;
};

extern LibreriaSdl gSdl;

// The FluidSynth behind SDL_mixer loads its soundfont in OpenMP parallel
// stretches, whose workers by default spin for a while after each one. The
// OpenMP runtime is already up when the program starts (the toolkit brings
// it), too early for its environment: the thread that loads a tune asks for
// no workers at all instead.
void SenzaLavorantiOpenMP();

} // namespace tastiella
