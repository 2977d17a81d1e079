// SPDX-License-Identifier: GPL-3.0-or-later
// The file system as the recording of results needs it: a handful of
// descriptor-level calls, each answering 0 or an errno value. The program
// passes the POSIX implementation (results/FilePosix.h); tests pass one that
// injects faults (short writes, a full disk, I/O errors, a lock that is not
// honoured, a stale end of file) so every error path can be walked through
// without privileges or special file systems.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tastiella {

// How a file is opened. Every mode refuses to follow a link as the last part
// of the name and never blocks on a FIFO or a device.
enum class Apertura {
    Lettura,        // read only, existing file
    Scrittura,      // read and write, existing file
    CreaEsclusivo,  // read and write, created now: fails with EEXIST if anything has the name
    AggiuntaCreando // append only, created when missing (a private log)
};

enum class TipoFile { Regolare, Cartella, Collegamento, Fifo, Altro };

struct InfoFile {
    TipoFile tipo = TipoFile::Altro;
    std::int64_t dimensione = 0;
    unsigned proprietario = 0;
    unsigned permessi = 0;       // the low twelve mode bits
    std::int64_t modificato = 0; // last change, seconds since 1970 by the file system's clock
    std::uint64_t nomi = 1;      // how many names (hard links) the file has
};

class FileSistema {
public:
    virtual ~FileSistema() = default;

    // A new private file (0600) gets exactly that; a new shared one (0664,
    // group-writable) gets that or more, never less than the account's umask
    // lets through (a umask of 000 gives 0666). Its group follows the
    // folder's rules (a setgid folder gives its own).
    virtual int apri(const std::filesystem::path& file, Apertura modo, unsigned permessi,
                     int& fd) = 0;
    virtual void chiudi(int fd) = 0;
    virtual int info(int fd, InfoFile& i) = 0;
    // About the name itself, not what a link points to.
    virtual int infoNome(const std::filesystem::path& file, InfoFile& i) = 0;
    // Reads and writes at an offset; they may do fewer bytes than asked.
    virtual int leggiA(int fd, char* dati, std::size_t n, std::int64_t posizione,
                       std::size_t& letti) = 0;
    virtual int scriviA(int fd, const char* dati, std::size_t n, std::int64_t posizione,
                        std::size_t& scritti) = 0;
    // Appends through a descriptor opened with AggiuntaCreando.
    virtual int accoda(int fd, const char* dati, std::size_t n, std::size_t& scritti) = 0;
    virtual int sincronizza(int fd) = 0;
    virtual int tronca(int fd, std::int64_t dimensione) = 0;
    // An exclusive lock on the whole file, without waiting: EAGAIN when
    // another holds it; ENOLCK, EOPNOTSUPP or EINVAL where there are none.
    virtual int provaBlocco(int fd) = 0;
    virtual void sblocca(int fd) = 0;

    virtual int rinomina(const std::filesystem::path& da, const std::filesystem::path& a) = 0;
    virtual int rimuovi(const std::filesystem::path& file) = 0;
    // The folder and its missing parents, private to the account (0700).
    virtual int creaCartelle(const std::filesystem::path& cartella) = 0;
    // One folder shared with the group (0770, whatever the umask; its
    // parent's set-group-ID and default ACL still apply). An existing
    // folder is left as it is.
    virtual int creaCartellaCondivisa(const std::filesystem::path& cartella) = 0;
    // Makes the names created, renamed or removed in the folder durable.
    virtual int sincronizzaCartella(const std::filesystem::path& cartella) = 0;
    // Makes everything written to the file system that holds the open file
    // durable: for a folder this account may write in but not read (a drop
    // folder), whose own flush it cannot ask for.
    virtual int sincronizzaFileSistema(int fd) { return sincronizza(fd); }
    virtual int elenca(const std::filesystem::path& cartella, std::vector<std::string>& nomi) = 0;

    // Who is asking, for the lock file left beside a shared file.
    virtual std::string macchina() = 0;
    // What tells this running system from any other, even one with the same
    // host name (a lab cloned from one disk image, a container): process
    // numbers mean something only where this is the same. Empty when unknown.
    virtual std::string identita() = 0;
    virtual long processo() = 0;
    // The account this program writes as, and an account's name by its
    // number (empty when unknown), for whoever reads a dropped result.
    virtual unsigned utente() = 0;
    virtual std::string nomeUtente(unsigned uid) = 0;
    // Whether a process of this system still runs.
    virtual bool processoVivo(long pid) = 0;
    // Wall-clock seconds since 1970, written for the teacher into lock files and the log.
    virtual std::int64_t secondiEpoca() = 0;
    // Monotonic seconds, for how long a lock has been seen unchanged.
    virtual double monotono() = 0;
    virtual void dormi(double secondi) = 0;
};

// Writes every byte at the offset, going on after short writes; 0 or the
// error. A write that makes no progress is an I/O error, never a loop.
inline int ScriviTuttoA(FileSistema& fs, int fd, std::string_view dati, std::int64_t pos)
{
    while (!dati.empty()) {
        std::size_t scritti = 0;
        if (const int e = fs.scriviA(fd, dati.data(), dati.size(), pos, scritti))
            return e;
        if (scritti == 0)
            return EIO;
        dati.remove_prefix(scritti);
        pos += static_cast<std::int64_t>(scritti);
    }
    return 0;
}

// Up to n bytes from pos, going on after short reads; fewer only at the end
// of the file. 0 or the error.
inline int LeggiFinoA(FileSistema& fs, int fd, std::int64_t pos, std::size_t n, std::string& out)
{
    out.clear();
    std::string buf(std::min<std::size_t>(n, 64 * 1024), '\0');
    while (out.size() < n) {
        std::size_t letti = 0;
        const std::size_t chiesti = std::min(buf.size(), n - out.size());
        if (const int e = fs.leggiA(fd, buf.data(), chiesti, pos, letti))
            return e;
        if (letti == 0)
            break;
        out.append(buf.data(), letti);
        pos += static_cast<std::int64_t>(letti);
    }
    return 0;
}

// A file replaced whole, so a reader sees the old content or the new, never
// a part: the content written to `provvisorio` (created now, beside `file`,
// with `permessi` as FileSistema::apri gives them), flushed, renamed over
// `file`, and the folder flushed so the rename lasts. Until the rename the
// old file is untouched; a failure before it leaves no provisional file.
struct EsitoSostituzione {
    enum class Passo { Fatto, Creazione, Scrittura, Rinomina, Cartella };
    Passo passo = Passo::Fatto; // where it stopped
    int errore = 0;             // 0, or the errno value of that step
    bool ok() const { return errore == 0; }
};
EsitoSostituzione SostituisciFile(FileSistema& fs, const std::filesystem::path& file,
                                  const std::filesystem::path& provvisorio,
                                  std::string_view contenuto, unsigned permessi);

} // namespace tastiella
