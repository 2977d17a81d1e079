#include "results/Percorso.h"

#include "common/Testo.h"
#include "results/Accoda.h"

namespace tastiella
{
namespace
{

// Far longer than any path a system accepts; a longer line names nothing.
constexpr std::size_t kMassimoRiga = 64 * 1024;

} // namespace

void CreaPercorso(const std::filesystem::path& cartellaLavoro)
{
    try {
        CreaSeManca(cartellaLavoro / std::string(kFilePercorso), kPercorsoPredefinito);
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
        const auto riga = PrimaRiga(cartellaLavoro / std::string(kFilePercorso), kMassimoRiga);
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
    return cartellaLavoro / std::filesystem::path(u8);
}

} // namespace tastiella
