// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/MemoriaGrande.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace tastiella {
namespace {

constexpr std::size_t kPaginaGrande = std::size_t{2} << 20;
// Below this the heap serves: it keeps what is given back for the next.
constexpr std::size_t kDalSistema = std::size_t{1} << 20;

} // namespace

MemoriaGrande::MemoriaGrande(std::size_t byte) : byte_(byte)
{
    if (byte == 0)
        return;
    if (byte < kDalSistema) {
        dati_ = std::calloc(byte, 1);
        if (!dati_)
            throw std::bad_alloc();
        return;
    }
    // Whole large pages, at a large page's boundary: the slack before and
    // after is given back at once.
    const std::size_t voluti = (byte + kPaginaGrande - 1) / kPaginaGrande * kPaginaGrande;
    const std::size_t chiesti = voluti + kPaginaGrande;
    void* p = ::mmap(nullptr, chiesti, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    const auto inizio = reinterpret_cast<std::uintptr_t>(p);
    const auto allineato = (inizio + kPaginaGrande - 1) / kPaginaGrande * kPaginaGrande;
    if (allineato > inizio)
        ::munmap(p, allineato - inizio);
    if (const auto dopo = inizio + chiesti - (allineato + voluti); dopo > 0)
        ::munmap(reinterpret_cast<void*>(allineato + voluti), dopo);
    dati_ = reinterpret_cast<void*>(allineato);
    mappati_ = voluti;
    // A hint: where the system has no large page free, small ones serve.
    ::madvise(dati_, mappati_, MADV_HUGEPAGE);
}

MemoriaGrande::~MemoriaGrande()
{
    libera();
}

MemoriaGrande& MemoriaGrande::operator=(MemoriaGrande&& altra) noexcept
{
    if (this != &altra) {
        libera();
        dati_ = std::exchange(altra.dati_, nullptr);
        byte_ = std::exchange(altra.byte_, 0);
        mappati_ = std::exchange(altra.mappati_, 0);
    }
    return *this;
}

void MemoriaGrande::libera()
{
    if (mappati_ > 0)
        ::munmap(dati_, mappati_);
    else
        std::free(dati_);
    dati_ = nullptr;
    byte_ = mappati_ = 0;
}

} // namespace tastiella
