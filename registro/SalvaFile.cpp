// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/SalvaFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace tastiella {

EsitoSostituzione SalvaFile(FileSistema& fs, const std::filesystem::path& file,
                            std::string_view contenuto, unsigned permessi)
{
    // Hidden beside the file, named after it (cut short, so the name stays
    // within the file system's limit) with the process and a random part: a
    // name taken by anything, a link included, is left alone for another.
    constexpr int kProve = 8;
    constexpr std::size_t kMassimoNome = 200;
    std::random_device caso;
    const auto nome = file.filename().string().substr(0, kMassimoNome);
    EsitoSostituzione e;
    for (int prova = 0; prova < kProve; ++prova) {
        char parte[24];
        std::snprintf(parte, sizeof parte, "%08x%08x", caso(), caso());
        const auto provvisorio =
            file.parent_path() /
            ("." + nome + "." + std::to_string(fs.processo()) + "-" + parte + ".tmp");
        e = SostituisciFile(fs, file, provvisorio, contenuto, permessi);
        if (e.passo != EsitoSostituzione::Passo::Creazione || e.errore != EEXIST)
            break;
    }
    return e;
}

std::string SalvaFileDellaClasse(FileSistema& fs, const std::filesystem::path& file,
                                 std::string_view contenuto)
{
    using Passo = EsitoSostituzione::Passo;
    const auto e = SalvaFile(fs, file, contenuto, 0664);
    if (e.ok() || e.passo == Passo::Cartella)
        return {};
    const char* cosa = e.passo == Passo::Rinomina ? "sostituire" : "scrivere";
    return std::string("Non riesco a ") + cosa + " " + file.string() + ": " +
           std::strerror(e.errore);
}

} // namespace tastiella
