// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/FilePosix.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace tastiella {
namespace {

InfoFile daStat(const struct stat& st)
{
    InfoFile i;
    if (S_ISREG(st.st_mode))
        i.tipo = TipoFile::Regolare;
    else if (S_ISDIR(st.st_mode))
        i.tipo = TipoFile::Cartella;
    else if (S_ISLNK(st.st_mode))
        i.tipo = TipoFile::Collegamento;
    else if (S_ISFIFO(st.st_mode))
        i.tipo = TipoFile::Fifo;
    i.dimensione = st.st_size;
    i.proprietario = st.st_uid;
    i.permessi = st.st_mode & 07777;
    i.modificato = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    i.nomi = static_cast<std::uint64_t>(st.st_nlink);
    return i;
}

int errore()
{
    return errno ? errno : EIO;
}

// The process's umask, read without changing it where the kernel tells it.
unsigned leggiUmask()
{
    std::ifstream stato("/proc/self/status");
    std::string riga;
    while (std::getline(stato, riga))
        if (riga.rfind("Umask:", 0) == 0)
            return static_cast<unsigned>(std::strtoul(riga.c_str() + 6, nullptr, 8)) & 0777;
    const mode_t u = ::umask(022);
    ::umask(u);
    return static_cast<unsigned>(u);
}

bool haAclPredefinito(const std::filesystem::path& cartella)
{
    const std::filesystem::path c = cartella.empty() ? std::filesystem::path(".") : cartella;
    return ::getxattr(c.c_str(), "system.posix_acl_default", nullptr, 0) > 0;
}

std::string primaRiga(const char* file)
{
    std::ifstream f(file);
    std::string riga;
    std::getline(f, riga);
    return riga;
}

} // namespace

FilePosix::FilePosix() : umask_(leggiUmask()) {}

int FilePosix::apri(const std::filesystem::path& file, Apertura modo, unsigned permessi, int& fd)
{
    // O_NONBLOCK only for the open itself: a FIFO by the name never hangs us.
    int flag = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    switch (modo) {
    case Apertura::Lettura:
        flag |= O_RDONLY;
        break;
    case Apertura::Scrittura:
        flag |= O_RDWR;
        break;
    case Apertura::CreaEsclusivo:
        flag |= O_RDWR | O_CREAT | O_EXCL;
        break;
    case Apertura::AggiuntaCreando:
        flag |= O_WRONLY | O_APPEND | O_CREAT;
        break;
    }
    do
        fd = ::open(file.c_str(), flag, static_cast<mode_t>(permessi));
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int e = errore();
        // SFTP has no "exists" answer: sshfs reports a lost exclusive create
        // as EPERM. Whoever holds the name, it is taken.
        struct stat st;
        if (modo == Apertura::CreaEsclusivo && e != EEXIST && ::lstat(file.c_str(), &st) == 0)
            return EEXIST;
        return e;
    }
    const int stato = ::fcntl(fd, F_GETFL);
    if (stato < 0 || ::fcntl(fd, F_SETFL, stato & ~O_NONBLOCK) != 0) {
        const int e = errore();
        ::close(fd);
        fd = -1;
        return e;
    }
    // The umask (022 for most accounts) would keep the class's group from
    // appending; the folder's group and default ACL still apply. A shared
    // file is never made less open than the umask asks: in a plain 1777
    // folder with no shared group, umask 000 is what lets a second account in.
    // A folder with a default ACL says itself who may do what with what is
    // made there (a protected class folder lets no other account in): a
    // mode set now would override it, so it is left to the ACL.
    if (modo == Apertura::CreaEsclusivo && !haAclPredefinito(file.parent_path())) {
        unsigned modoFile = permessi;
        if (permessi & S_IWGRP)
            modoFile |= 0666 & ~umask_;
        ::fchmod(fd, static_cast<mode_t>(modoFile));
    }
    return 0;
}

void FilePosix::chiudi(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

int FilePosix::info(int fd, InfoFile& i)
{
    // Asked of the server, not of what this machine remembers: a FUSE share
    // (sshfs) keeps a file's size for a second or more, and reads stop at
    // that size, so another machine's last rows would be invisible. Where the
    // call is missing, what fstat says.
    struct statx sx;
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC,
                STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_UID | STATX_SIZE | STATX_MTIME,
                &sx) == 0) {
        struct stat st {};
        st.st_mode = sx.stx_mode;
        st.st_nlink = sx.stx_nlink;
        st.st_uid = sx.stx_uid;
        st.st_size = static_cast<off_t>(sx.stx_size);
        st.st_mtim.tv_sec = sx.stx_mtime.tv_sec;
        i = daStat(st);
        return 0;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return errore();
    i = daStat(st);
    return 0;
}

int FilePosix::infoNome(const std::filesystem::path& file, InfoFile& i)
{
    struct stat st;
    if (::lstat(file.c_str(), &st) != 0)
        return errore();
    i = daStat(st);
    return 0;
}

int FilePosix::leggiA(int fd, char* dati, std::size_t n, std::int64_t posizione, std::size_t& letti)
{
    letti = 0;
    ssize_t r;
    do
        r = ::pread(fd, dati, n, static_cast<off_t>(posizione));
    while (r < 0 && errno == EINTR);
    if (r < 0)
        return errore();
    letti = static_cast<std::size_t>(r);
    return 0;
}

int FilePosix::scriviA(int fd, const char* dati, std::size_t n, std::int64_t posizione,
                       std::size_t& scritti)
{
    scritti = 0;
    ssize_t r;
    do
        r = ::pwrite(fd, dati, n, static_cast<off_t>(posizione));
    while (r < 0 && errno == EINTR);
    if (r < 0)
        return errore();
    scritti = static_cast<std::size_t>(r);
    return 0;
}

int FilePosix::accoda(int fd, const char* dati, std::size_t n, std::size_t& scritti)
{
    scritti = 0;
    ssize_t r;
    do
        r = ::write(fd, dati, n);
    while (r < 0 && errno == EINTR);
    if (r < 0)
        return errore();
    scritti = static_cast<std::size_t>(r);
    return 0;
}

int FilePosix::sincronizza(int fd)
{
    return ::fsync(fd) == 0 ? 0 : errore();
}

int FilePosix::tronca(int fd, std::int64_t dimensione)
{
    int r;
    do
        r = ::ftruncate(fd, static_cast<off_t>(dimensione));
    while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : errore();
}

int FilePosix::provaBlocco(int fd)
{
    struct flock l;
    std::memset(&l, 0, sizeof l);
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    // The open-file-description lock belongs to this descriptor alone, so
    // closing another descriptor of the same file never drops it.
    int comando = F_OFD_SETLK;
    for (;;) {
        if (::fcntl(fd, comando, &l) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno == EINVAL && comando == F_OFD_SETLK) {
            comando = F_SETLK;
            continue;
        }
        return errno == EACCES ? EAGAIN : errore();
    }
}

void FilePosix::sblocca(int fd)
{
    struct flock l;
    std::memset(&l, 0, sizeof l);
    l.l_type = F_UNLCK;
    l.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &l) != 0)
        ::fcntl(fd, F_SETLK, &l);
}

int FilePosix::rinomina(const std::filesystem::path& da, const std::filesystem::path& a)
{
    return ::rename(da.c_str(), a.c_str()) == 0 ? 0 : errore();
}

int FilePosix::rimuovi(const std::filesystem::path& file)
{
    return ::unlink(file.c_str()) == 0 ? 0 : errore();
}

int FilePosix::creaCartelle(const std::filesystem::path& cartella)
{
    std::filesystem::path parziale;
    for (const auto& parte : cartella) {
        parziale /= parte;
        if (parte.empty() || parte == "/" || parte == "." || parte == "..")
            continue;
        if (::mkdir(parziale.c_str(), 0700) != 0 && errno != EEXIST)
            return errore();
    }
    struct stat st;
    if (::stat(cartella.c_str(), &st) != 0)
        return errore();
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int FilePosix::creaCartellaCondivisa(const std::filesystem::path& cartella)
{
    if (::mkdir(cartella.c_str(), 0770) == 0) {
        // Made now: the umask may have taken the group's write away.
        struct stat st;
        if (::lstat(cartella.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            ::chmod(cartella.c_str(), (st.st_mode & S_ISGID) | 0770);
        return 0;
    }
    if (errno != EEXIST)
        return errore();
    struct stat st;
    if (::lstat(cartella.c_str(), &st) != 0)
        return errore();
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int FilePosix::sincronizzaCartella(const std::filesystem::path& cartella)
{
    const int fd = ::open(cartella.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errore();
    int r = ::fsync(fd) == 0 ? 0 : errore();
    // Some file systems cannot sync a folder; that is not a lost result.
    if (r == EINVAL || r == EROFS)
        r = 0;
    ::close(fd);
    return r;
}

int FilePosix::sincronizzaFileSistema(int fd)
{
    return ::syncfs(fd) == 0 ? 0 : errore();
}

int FilePosix::elenca(const std::filesystem::path& cartella, std::vector<std::string>& nomi)
{
    nomi.clear();
    DIR* d = ::opendir(cartella.c_str());
    if (!d)
        return errore();
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string nome = e->d_name;
        if (nome != "." && nome != "..")
            nomi.push_back(nome);
    }
    const int e = errno;
    ::closedir(d);
    return e;
}

std::string FilePosix::macchina()
{
    char nome[256] = {};
    if (::gethostname(nome, sizeof nome - 1) != 0)
        return "?";
    return nome;
}

std::string FilePosix::identita()
{
    // The boot id differs between two running machines made from one image
    // (/etc/machine-id need not); the PID namespace between containers of
    // one kernel. Either unknown: nothing, and no holder is judged by its
    // process number.
    const std::string avvio = primaRiga("/proc/sys/kernel/random/boot_id");
    char spazio[64] = {};
    const ssize_t n = ::readlink("/proc/self/ns/pid", spazio, sizeof spazio - 1);
    if (avvio.empty() || n <= 0)
        return {};
    std::string ns(spazio, static_cast<std::size_t>(n));
    // "pid:[4026531836]": the number alone.
    ns.erase(std::remove_if(ns.begin(), ns.end(), [](char c) { return c < '0' || c > '9'; }),
             ns.end());
    return avvio + "/" + ns;
}

long FilePosix::processo()
{
    return static_cast<long>(::getpid());
}

unsigned FilePosix::utente()
{
    return static_cast<unsigned>(::geteuid());
}

std::string FilePosix::nomeUtente(unsigned uid)
{
    struct passwd pw;
    struct passwd* trovato = nullptr;
    std::vector<char> spazio(16384);
    if (::getpwuid_r(static_cast<uid_t>(uid), &pw, spazio.data(), spazio.size(), &trovato) != 0 ||
        !trovato)
        return {};
    return pw.pw_name;
}

bool FilePosix::processoVivo(long pid)
{
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::int64_t FilePosix::secondiEpoca()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

double FilePosix::monotono()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

void FilePosix::dormi(double secondi)
{
    if (!(secondi > 0))
        return;
    timespec t{};
    t.tv_sec = static_cast<time_t>(secondi);
    t.tv_nsec = static_cast<long>((secondi - static_cast<double>(t.tv_sec)) * 1e9);
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

} // namespace tastiella
