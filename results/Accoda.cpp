#include "results/Accoda.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstring>

namespace tastiella {

#ifdef _WIN32

namespace {

struct Maniglia {
    HANDLE h;
    ~Maniglia()
    {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};

bool scriviTutto(HANDLE h, std::string_view dati)
{
    while (!dati.empty()) {
        const DWORD pezzo = dati.size() > 0x40000000u ? 0x40000000u : DWORD(dati.size());
        DWORD scritti = 0;
        if (!WriteFile(h, dati.data(), pezzo, &scritti, nullptr) || scritti == 0)
            return false;
        dati.remove_prefix(scritti);
    }
    return true;
}

} // namespace

bool AccodaRiga(const std::filesystem::path& file, std::string_view intestazione,
                std::string_view riga) noexcept
{
    try {
        // Appending through FILE_APPEND_DATA puts every write at the end.
        Maniglia m{CreateFileW(file.c_str(), GENERIC_READ | FILE_APPEND_DATA,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
        if (m.h == INVALID_HANDLE_VALUE || GetFileType(m.h) != FILE_TYPE_DISK)
            return false;
        OVERLAPPED ov{};
        const bool bloccato =
            LockFileEx(m.h, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &ov) != 0;
        LARGE_INTEGER dimensione{};
        bool ok = GetFileSizeEx(m.h, &dimensione) != 0;
        if (ok) {
            std::string dati;
            if (dimensione.QuadPart == 0)
                dati.append(intestazione);
            dati.append(riga);
            ok = scriviTutto(m.h, dati);
        }
        if (bloccato) {
            OVERLAPPED ov2{};
            UnlockFileEx(m.h, 0, MAXDWORD, MAXDWORD, &ov2);
        }
        return ok;
    } catch (...) {
        return false;
    }
}

bool CreaSeManca(const std::filesystem::path& file, std::string_view contenuto) noexcept
{
    try {
        Maniglia m{CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr)};
        if (m.h == INVALID_HANDLE_VALUE)
            return false;
        return scriviTutto(m.h, contenuto);
    } catch (...) {
        return false;
    }
}

std::optional<std::string> PrimaRiga(const std::filesystem::path& file,
                                     std::size_t massimo) noexcept
{
    try {
        Maniglia m{CreateFileW(file.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
        if (m.h == INVALID_HANDLE_VALUE || GetFileType(m.h) != FILE_TYPE_DISK)
            return std::nullopt;
        std::string riga;
        char buf[4096];
        while (riga.size() < massimo) {
            DWORD letti = 0;
            if (!ReadFile(m.h, buf, sizeof buf, &letti, nullptr))
                return std::nullopt;
            if (letti == 0)
                break;
            std::string_view pezzo(buf, letti);
            const auto fine = pezzo.find_first_of("\r\n");
            riga.append(pezzo.substr(0, fine));
            if (fine != std::string_view::npos)
                break;
        }
        if (riga.size() > massimo)
            riga.resize(massimo);
        return riga;
    } catch (...) {
        return std::nullopt;
    }
}

#else

namespace {

class Descrittore {
public:
    explicit Descrittore(int fd) : fd_(fd) {}
    ~Descrittore()
    {
        if (fd_ >= 0)
            ::close(fd_); // closing also drops the lock
    }
    Descrittore(const Descrittore&) = delete;
    Descrittore& operator=(const Descrittore&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

int apri(const std::filesystem::path& file, int flag, mode_t modo = 0)
{
    int fd;
    do
        fd = ::open(file.c_str(), flag | O_CLOEXEC | O_NOCTTY, modo);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Opened without blocking, so a FIFO or a device by that name can never hang
// the program; only a regular file is used.
bool fileRegolare(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int stato = ::fcntl(fd, F_GETFL);
    return stato >= 0 && ::fcntl(fd, F_SETFL, stato & ~O_NONBLOCK) == 0;
}

bool scriviTutto(int fd, std::string_view dati)
{
    while (!dati.empty()) {
        const ssize_t n = ::write(fd, dati.data(), dati.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        dati.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

enum class Blocco { Preso, NonDisponibile, Fallito };

// A lock on the whole file. The open-file-description lock belongs to this
// descriptor alone; where the kernel lacks it, the per-process lock does the
// same job for a single-threaded writer.
Blocco blocca(int fd)
{
    struct flock l;
    std::memset(&l, 0, sizeof l);
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 0;
    int comando = F_SETLKW;
#ifdef F_OFD_SETLKW
    comando = F_OFD_SETLKW;
#endif
    for (;;) {
        if (::fcntl(fd, comando, &l) == 0)
            return Blocco::Preso;
        if (errno == EINTR)
            continue;
#ifdef F_OFD_SETLKW
        if (errno == EINVAL && comando == F_OFD_SETLKW) {
            comando = F_SETLKW;
            continue;
        }
#endif
        // A file system without locks: the row is still worth writing.
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL)
            return Blocco::NonDisponibile;
        return Blocco::Fallito;
    }
}

} // namespace

bool AccodaRiga(const std::filesystem::path& file, std::string_view intestazione,
                std::string_view riga) noexcept
{
    try {
        Descrittore f(apri(file, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0666));
        if (f.fd() < 0 || !fileRegolare(f.fd()))
            return false;
        if (blocca(f.fd()) == Blocco::Fallito)
            return false;
        // Under the lock: only now is "is it new?" a question with a lasting answer.
        struct stat st;
        if (::fstat(f.fd(), &st) != 0)
            return false;
        std::string dati;
        dati.reserve(intestazione.size() + riga.size());
        if (st.st_size == 0)
            dati.append(intestazione);
        dati.append(riga);
        return scriviTutto(f.fd(), dati);
    } catch (...) {
        return false;
    }
}

bool CreaSeManca(const std::filesystem::path& file, std::string_view contenuto) noexcept
{
    try {
        // O_EXCL: an existing file, or a link by that name, is never opened.
        Descrittore f(apri(file, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666));
        if (f.fd() < 0)
            return false;
        return scriviTutto(f.fd(), contenuto);
    } catch (...) {
        return false;
    }
}

std::optional<std::string> PrimaRiga(const std::filesystem::path& file,
                                     std::size_t massimo) noexcept
{
    try {
        Descrittore f(apri(file, O_RDONLY | O_NONBLOCK));
        if (f.fd() < 0 || !fileRegolare(f.fd()))
            return std::nullopt;
        std::string riga;
        char buf[4096];
        while (riga.size() < massimo) {
            const ssize_t n = ::read(f.fd(), buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return std::nullopt;
            }
            if (n == 0)
                break;
            std::string_view pezzo(buf, static_cast<std::size_t>(n));
            const auto fine = pezzo.find_first_of("\r\n");
            riga.append(pezzo.substr(0, fine));
            if (fine != std::string_view::npos)
                break;
        }
        if (riga.size() > massimo)
            riga.resize(massimo);
        return riga;
    } catch (...) {
        return std::nullopt;
    }
}

#endif

} // namespace tastiella
