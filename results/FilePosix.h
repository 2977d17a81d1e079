// SPDX-License-Identifier: GPL-3.0-or-later
// The file layer over POSIX calls, as the program uses it.
#pragma once

#include "common/FileSistema.h"

namespace tastiella {

// Each call returning int gives 0 or an errno value (EIO when errno was left unset), so callers
// compare it with ENOENT, EEXIST and the like directly.
class FilePosix : public FileSistema {
public:
    // Reads the umask once, from /proc/self/status where the kernel gives it, so opening files
    // never has to change it.
    FilePosix();
    // Opens with O_NOFOLLOW; a failed exclusive create whose name exists afterwards is reported as
    // EEXIST.
    int apri(const std::filesystem::path& file, Apertura modo, unsigned permessi, int& fd) override;
    void chiudi(int fd) override;
    int info(int fd, InfoFile& i) override;
    int infoNome(const std::filesystem::path& file, InfoFile& i) override;
    int leggiA(int fd, char* dati, std::size_t n, std::int64_t posizione,
               std::size_t& letti) override;
    int scriviA(int fd, const char* dati, std::size_t n, std::int64_t posizione,
                std::size_t& scritti) override;
    int accoda(int fd, const char* dati, std::size_t n, std::size_t& scritti) override;
    int sincronizza(int fd) override;
    int tronca(int fd, std::int64_t dimensione) override;
    // Takes a write lock on the whole file without waiting: a lock held elsewhere gives EAGAIN,
    // and a kernel without open-file-description locks falls back to process locks.
    int provaBlocco(int fd) override;
    void sblocca(int fd) override;
    int rinomina(const std::filesystem::path& da, const std::filesystem::path& a) override;
    int rimuovi(const std::filesystem::path& file) override;
    int creaCartelle(const std::filesystem::path& cartella) override;
    int creaCartellaCondivisa(const std::filesystem::path& cartella) override;
    int sincronizzaCartella(const std::filesystem::path& cartella) override;
    int sincronizzaFileSistema(int fd) override;
    int elenca(const std::filesystem::path& cartella, std::vector<std::string>& nomi) override;
    std::string macchina() override;
    // Empty when the boot id or the PID namespace cannot be read.
    std::string identita() override;
    long processo() override;
    unsigned utente() override;
    std::string nomeUtente(unsigned uid) override;
    bool processoVivo(long pid) override;
    std::int64_t secondiEpoca() override;
    double monotono() override;
    void dormi(double secondi) override;

private:
    // Kept from construction: a group-writable exclusive create is widened to 0666 less this mask.
    unsigned umask_;
};

} // namespace tastiella
