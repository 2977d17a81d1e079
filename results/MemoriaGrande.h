// SPDX-License-Identifier: GPL-3.0-or-later
// Memory for the few large tables of a school's results (the rows read so
// far, the letters summed), asked of the system already zeroed and, where it
// has them, in pages of 2 MiB. Fresh memory costs a fault the first time
// each page of it is touched; in a virtual machine a fault on a page of
// 4 KiB costs as much as reading several KiB of a table, and a million rows
// touch tens of MiB.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace tastiella {

class MemoriaGrande {
public:
    MemoriaGrande() = default;
    // `byte` zeroed bytes; only memory running out throws (std::bad_alloc).
    explicit MemoriaGrande(std::size_t byte);
    ~MemoriaGrande();
    MemoriaGrande(MemoriaGrande&& altra) noexcept { *this = std::move(altra); }
    MemoriaGrande& operator=(MemoriaGrande&& altra) noexcept;
    MemoriaGrande(const MemoriaGrande&) = delete;
    MemoriaGrande& operator=(const MemoriaGrande&) = delete;

    void* dati() const { return dati_; }
    std::size_t byte() const { return byte_; }

private:
    void libera();
    void* dati_ = nullptr;
    std::size_t byte_ = 0;
    std::size_t mappati_ = 0; // 0: from the heap
};

// `n` values of a type whose zero bytes are a value (a free slot, a count
// of none), all zero at first.
template <typename T> class TabellaGrande {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    TabellaGrande() = default;
    explicit TabellaGrande(std::size_t n) : memoria_(n * sizeof(T)), n_(n) {}

    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    T* data() const { return static_cast<T*>(memoria_.dati()); }
    T* begin() const { return data(); }
    T* end() const { return data() + n_; }
    T& operator[](std::size_t i) const { return data()[i]; }

private:
    MemoriaGrande memoria_;
    std::size_t n_ = 0;
};

} // namespace tastiella
