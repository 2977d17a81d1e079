// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/LeggiFile.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tastiella {
namespace {

Rifiuto tipoRifiutato(mode_t modo)
{
    if (S_ISREG(modo))
        return Rifiuto::Nessuno;
    if (S_ISLNK(modo))
        return Rifiuto::Collegamento;
    if (S_ISFIFO(modo))
        return Rifiuto::Fifo;
    if (S_ISDIR(modo))
        return Rifiuto::Cartella;
    return Rifiuto::Speciale;
}

} // namespace

FileInLettura::FileInLettura(const std::filesystem::path& file, std::uint64_t massimo)
{
    // What the name is, before anything is opened: a FIFO or a device is
    // never opened at all (an open can wake whoever waits at its other end).
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        esito_.rifiuto = errno == ENOENT || errno == ENOTDIR ? Rifiuto::Manca : Rifiuto::Errore;
        esito_.errore = errno;
        return;
    }
    esito_.rifiuto = tipoRifiutato(st.st_mode);
    if (esito_.rifiuto != Rifiuto::Nessuno)
        return;
    // The name may be swapped between the look and the open: the open
    // itself neither follows a link nor waits, and what it opened is
    // checked again.
    int fd;
    do
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int e = errno;
        esito_.rifiuto = e == ELOOP    ? Rifiuto::Collegamento
                         : e == ENOENT ? Rifiuto::Manca
                                       : Rifiuto::Errore;
        esito_.errore = e;
        return;
    }
    if (::fstat(fd, &st) != 0) {
        esito_ = {Rifiuto::Errore, errno, 0};
        ::close(fd);
        return;
    }
    esito_.rifiuto = tipoRifiutato(st.st_mode);
    esito_.dimensione = static_cast<std::uint64_t>(st.st_size);
    if (esito_.rifiuto == Rifiuto::Nessuno && esito_.dimensione > massimo)
        esito_.rifiuto = Rifiuto::TroppoGrande;
    // A regular file's reads never wait anyway; some network file systems
    // pass the flag on, so it goes.
    const int stato = ::fcntl(fd, F_GETFL);
    if (esito_.rifiuto == Rifiuto::Nessuno &&
        (stato < 0 || ::fcntl(fd, F_SETFL, stato & ~O_NONBLOCK) != 0))
        esito_ = {Rifiuto::Errore, errno, esito_.dimensione};
    if (esito_.rifiuto != Rifiuto::Nessuno) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    dispositivo_ = static_cast<std::uint64_t>(st.st_dev);
    inode_ = static_cast<std::uint64_t>(st.st_ino);
}

FileInLettura::~FileInLettura()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t FileInLettura::leggiA(std::uint64_t pos, char* dati, std::size_t n) const
{
    std::size_t fatti = 0;
    while (fd_ >= 0 && fatti < n) {
        const auto r = ::pread(fd_, dati + fatti, n - fatti, static_cast<off_t>(pos + fatti));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        fatti += static_cast<std::size_t>(r);
    }
    return fatti;
}

std::string FileInLettura::leggiA(std::uint64_t pos, std::size_t n) const
{
    std::string buf(n, '\0');
    buf.resize(leggiA(pos, buf.data(), n));
    return buf;
}

TestoLetto LeggiFilePiccolo(const std::filesystem::path& file, std::size_t massimo)
{
    TestoLetto t;
    const FileInLettura f(file, massimo);
    t.esito = f.esito();
    if (!f.aperto())
        return t;
    // Up to the end, whatever the size said: a file that grew past the
    // bound meanwhile is refused once one byte too many is in.
    t.byte.resize(static_cast<std::size_t>(f.dimensione()) + 1);
    std::size_t letti = 0;
    for (;;) {
        const auto n = f.leggiA(letti, t.byte.data() + letti, t.byte.size() - letti);
        letti += n;
        if (letti < t.byte.size() || letti > massimo)
            break;
        t.byte.resize(std::min(massimo + 1, 2 * t.byte.size()));
    }
    t.byte.resize(letti);
    if (t.byte.size() > massimo) {
        t.esito.rifiuto = Rifiuto::TroppoGrande;
        t.esito.dimensione = t.byte.size();
        t.byte.clear();
    }
    return t;
}

} // namespace tastiella
