// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LibreriaSdl.h"

#include <dlfcn.h>

namespace tastiella {

LibreriaSdl gSdl;

bool LibreriaSdl::carica()
{
    // The lock keeps the attempt to one across threads; tentato_ is set before any outcome, so a
    // failed open is not retried and later calls return the result of the first.
    std::lock_guard l(m_);
    if (tentato_)
        return pronte_;
    tentato_ = true;
    // dlsym on this handle also searches the libraries the mixer depends on, which is how the SDL2
    // entry points are found.
    void* mixer = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!mixer)
        return false;
    bool tutte = true;
// Each entry point is looked up by its own name; a single missing one leaves pronte_ false, even
// though the others stay set.
#define TASTIELLA_SDL(nome)                                                                        \
    nome = reinterpret_cast<decltype(nome)>(dlsym(mixer, #nome));                                  \
    tutte = tutte && nome;
    TASTIELLA_SDL_ELENCO
#undef TASTIELLA_SDL
    pronte_ = tutte;
    return pronte_;
}

void SenzaLavorantiOpenMP()
{
    using Imposta = void (*)(int);
    // Looked up once; with no OpenMP runtime loaded the symbol is absent and nothing is done.
    static const auto imposta =
        reinterpret_cast<Imposta>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
    if (imposta)
        imposta(1);
}

} // namespace tastiella
