#include "results/Percorso.h"

#include "common/Testo.h"
#include "results/Accoda.h"

namespace tastiella {
namespace {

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
    try {
        CreaSeManca(NomeEsistente(cartellaLavoro / std::string(kFilePercorso)),
                    kPercorsoPredefinito);
    } catch (...) {
    }
}

std::string DecodificaPercorso(std::string_view byte)
{
    if (utf8Valido(byte)) {
        if (byte.substr(0, 3) == "\xEF\xBB\xBF")
            byte.remove_prefix(3);
        return std::string(byte);
    }
    return cp1252AUtf8(byte);
}

std::string LeggiPercorso(const std::filesystem::path& cartellaLavoro)
{
    try {
        const auto riga =
            PrimaRiga(NomeEsistente(cartellaLavoro / std::string(kFilePercorso)), kMassimoRiga);
        return riga ? DecodificaPercorso(*riga) : std::string();
    } catch (...) {
        return {};
    }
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
