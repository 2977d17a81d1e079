// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/FileSistema.h"

namespace tastiella {

EsitoSostituzione SostituisciFile(FileSistema& fs, const std::filesystem::path& file,
                                  const std::filesystem::path& provvisorio,
                                  std::string_view contenuto, unsigned permessi)
{
    using Passo = EsitoSostituzione::Passo;
    int fd = -1;
    // A name already taken is somebody else's: it is left alone.
    if (const int e = fs.apri(provvisorio, Apertura::CreaEsclusivo, permessi, fd))
        return {Passo::Creazione, e};
    int e = ScriviTuttoA(fs, fd, contenuto, 0);
    if (!e)
        e = fs.sincronizza(fd);
    fs.chiudi(fd);
    Passo passo = Passo::Scrittura;
    if (!e) {
        passo = Passo::Rinomina;
        e = fs.rinomina(provvisorio, file);
    }
    if (e) {
        fs.rimuovi(provvisorio);
        return {passo, e};
    }
    if (const int e2 = fs.sincronizzaCartella(file.parent_path()))
        return {Passo::Cartella, e2};
    return {};
}

} // namespace tastiella
