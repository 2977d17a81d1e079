// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Percorso.h"

#include "common/Testo.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tastiella {

namespace {

class Descrittore {
public:
    explicit Descrittore(int fd) : fd_(fd) {}
    ~Descrittore()
    {
        if (fd_ >= 0)
            ::close(fd_);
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

// Creates the file with the given contents only if nothing by that name
// exists; an existing file (or link) is left untouched. Whether it
// created and wrote the whole file.
bool creaSeManca(const std::filesystem::path& file, std::string_view contenuto) noexcept
{
    // O_EXCL: an existing file, or a link by that name, is never opened.
    Descrittore f(apri(file, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666));
    if (f.fd() < 0)
        return false;
    return scriviTutto(f.fd(), contenuto);
}

// The first bytes of a regular file, at most `massimo`; nothing when it
// cannot be opened or is not a regular file.
std::optional<std::string> inizioFile(const std::filesystem::path& file, std::size_t massimo)
{
    Descrittore f(apri(file, O_RDONLY | O_NONBLOCK));
    if (f.fd() < 0 || !fileRegolare(f.fd()))
        return std::nullopt;
    std::string byte;
    char buf[4096];
    while (byte.size() < massimo) {
        const ssize_t n = ::read(f.fd(), buf, std::min(sizeof buf, massimo - byte.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        byte.append(buf, static_cast<std::size_t>(n));
    }
    return byte;
}

// Far longer than any path a system accepts; a longer line names nothing.
constexpr std::size_t kMassimoRiga = 64 * 1024;

bool ugualeSenzaMaiuscole(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto minuscola = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (minuscola(a[i]) != minuscola(b[i]))
            return false;
    }
    return true;
}

} // namespace

std::filesystem::path NomeEsistente(const std::filesystem::path& file)
{
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
        return file;
    const auto nome = file.filename().string();
    if (nome.empty())
        return file;
    const auto cartella = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::filesystem::path trovato;
    for (std::filesystem::directory_iterator it(cartella, ec), fine; !ec && it != fine;
         it.increment(ec)) {
        const auto candidato = it->path().filename();
        // The first by name when several differ only in case: always the same one.
        if (ugualeSenzaMaiuscole(candidato.string(), nome) &&
            (trovato.empty() || candidato < trovato.filename()))
            trovato = it->path();
    }
    return trovato.empty() ? file : trovato;
}

void CreaPercorso(const std::filesystem::path& cartellaLavoro)
{
    creaSeManca(NomeEsistente(cartellaLavoro / std::string(kFilePercorso)), kPercorsoPredefinito);
}

std::string DecodificaPercorso(std::string_view byte)
{
    if (Utf8Valido(byte)) {
        if (byte.substr(0, 3) == "\xEF\xBB\xBF")
            byte.remove_prefix(3);
        return std::string(byte);
    }
    return Cp1252AUtf8(byte);
}

namespace {

// UTF-16 up to the first line end, as UTF-8; an unpaired surrogate is U+FFFD.
std::string primaRigaUtf16(std::string_view byte, bool grandeFinale)
{
    std::string out;
    auto unita = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(byte[i]);
        const auto b = static_cast<unsigned char>(byte[i + 1]);
        return grandeFinale ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
    };
    for (std::size_t i = 0; i + 1 < byte.size(); i += 2) {
        char32_t c = unita(i);
        if (c == '\r' || c == '\n')
            break;
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < byte.size()) {
            const char32_t d = unita(i + 2);
            if (d >= 0xDC00 && d < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
                i += 2;
            } else {
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c == 0)
            break; // a NUL names no file
        Codifica(c, out);
    }
    return out;
}

std::optional<std::string> primaRigaDi(const std::filesystem::path& file)
{
    const auto byte = inizioFile(NomeEsistente(file), kMassimoRiga);
    if (!byte)
        return std::nullopt;
    return PrimaRigaTesto(*byte);
}

} // namespace

std::string PrimaRigaTesto(std::string_view byte)
{
    if (byte.substr(0, 2) == "\xFF\xFE")
        return primaRigaUtf16(byte.substr(2), false);
    if (byte.substr(0, 2) == "\xFE\xFF")
        return primaRigaUtf16(byte.substr(2), true);
    // UTF-16 without its byte-order mark (some editors and scripts save it
    // so): a NUL byte beside the first character, which no 8-bit text of a
    // path ever has.
    if (byte.size() >= 2 && byte[0] != '\0' && byte[1] == '\0')
        return primaRigaUtf16(byte, false);
    if (byte.size() >= 2 && byte[0] == '\0' && byte[1] != '\0')
        return primaRigaUtf16(byte, true);
    return DecodificaPercorso(byte.substr(0, byte.find_first_of("\r\n")));
}

std::string LeggiPercorso(const std::filesystem::path& cartellaLavoro)
{
    return primaRigaDi(cartellaLavoro / std::string(kFilePercorso)).value_or(std::string());
}

CartelleCorso CartelleCorsoPredefinite()
{
    CartelleCorso c;
    std::filesystem::path dati;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* casa = std::getenv("HOME");
    // Only an absolute XDG_DATA_HOME counts, as the XDG rules say.
    if (xdg && xdg[0] == '/')
        dati = xdg;
    else if (casa && casa[0])
        dati = std::filesystem::path(casa) / ".local" / "share";
    if (!dati.empty())
        c.corsoLocale = dati / "tastiella" / "CorsoComputer";
    return c;
}

bool PercorsoWindows(std::string_view riga)
{
    const auto lettera = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return riga.size() >= 2 && lettera(riga[0]) && riga[1] == ':' &&
           (riga.size() == 2 || riga[2] == '\\' || riga[2] == '/');
}

std::string PrefissoCorso(const std::filesystem::path& cartellaLavoro)
{
    return PrefissoCorso(cartellaLavoro, CartelleCorsoPredefinite());
}

std::string PrefissoCorso(const std::filesystem::path& cartellaLavoro,
                          const CartelleCorso& cartelle)
{
    std::optional<std::string> riga = primaRigaDi(cartellaLavoro / std::string(kFilePercorso));
    std::optional<std::string> sistema;
    if (!cartelle.percorsoSistema.empty())
        sistema = primaRigaDi(cartelle.percorsoSistema);
    if (!riga)
        riga = sistema;
    if (riga && PercorsoWindows(*riga)) {
        if (sistema && !sistema->empty() && !PercorsoWindows(*sistema))
            return *sistema;
        if (cartelle.corsoLocale.empty())
            return *riga; // no home: nowhere else to go, and nothing is written
        std::error_code ec;
        std::filesystem::create_directories(cartelle.corsoLocale, ec);
        std::string locale = cartelle.corsoLocale.string();
        if (locale.empty() || locale.back() != '/')
            locale += '/';
        return locale;
    }
    return riga.value_or(std::string());
}

std::optional<std::filesystem::path> FileNelCorso(const std::filesystem::path& cartellaLavoro,
                                                  std::string_view prefisso, std::string_view nome)
{
    std::string unito(prefisso);
    unito.append(nome);
    if (unito.find('\0') != std::string::npos)
        return std::nullopt;
#ifndef _WIN32
    for (char& c : unito)
        if (c == '\\')
            c = '/';
#endif
    const std::u8string u8(unito.begin(), unito.end());
    return NomeEsistente(cartellaLavoro / std::filesystem::path(u8));
}

} // namespace tastiella
