// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Cassetta.h"

#include "results/BloccoCartella.h"
#include "results/Lettura.h"
#include "results/Percorso.h"
#include "results/Righe.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace tastiella {
namespace {

// Names tried before giving up when classmates took them first: a pupil
// who guesses a name (it holds no secret but the fingerprint) gains nothing
// but a few more tries of the game.
constexpr int kAltriNomi = 8;
constexpr std::string_view kFineProvvisoria = ".nuovo";

std::uint64_t impronta(std::string_view testo)
{
    // FNV-1a: the name only has to be unguessable without the result's
    // figures, and the same for the same result on every retry.
    std::uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : testo) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

bool stessoContenuto(FileSistema& fs, int fd, std::string_view testo)
{
    std::string letto;
    return LeggiFinoA(fs, fd, 0, testo.size() + 1, letto) == 0 && letto == testo;
}

} // namespace

// A row of the game is far shorter; a longer one is no row.
constexpr std::size_t kMassimoRiga = 16 * 1024;

// Whether the rows are a whole result of the game, one of each table, all
// of one exercise; its end moment, or why not.
std::optional<DataOra> ControllaRisultato(const Risultato& r, std::string& motivo)
{
    std::optional<RigaRisultato> testo, csv, tasti;
    for (const RigaPerFile& riga : r.righe) {
        std::string_view corpo = riga.riga;
        if (corpo.size() > kMassimoRiga || !corpo.ends_with(kFineRiga)) {
            motivo = "riga di " + riga.file + " non intera";
            return std::nullopt;
        }
        corpo.remove_suffix(kFineRiga.size());
        if (corpo.find_first_of("\r\n") != std::string_view::npos) {
            motivo = "riga di " + riga.file + " spezzata";
            return std::nullopt;
        }
        std::optional<RigaRisultato>* posto = riga.file == kFileTesto   ? &testo
                                              : riga.file == kFileCsv   ? &csv
                                              : riga.file == kFileTasti ? &tasti
                                                                        : nullptr;
        if (!posto || posto->has_value()) {
            motivo = posto ? riga.file + " due volte" : "file sconosciuto " + riga.file;
            return std::nullopt;
        }
        *posto = riga.file == kFileTesto ? LeggiRigaTesto(corpo)
                 : riga.file == kFileCsv ? LeggiRigaCsv(corpo)
                                         : LeggiRigaTasti(corpo);
        if (!posto->has_value()) {
            motivo = "riga di " + riga.file + " illeggibile";
            return std::nullopt;
        }
    }
    if (!testo || !csv) {
        motivo = "mancano le righe di " + std::string(kFileTesto) + " e " + std::string(kFileCsv);
        return std::nullopt;
    }
    const auto stesso = [&](const RigaRisultato& x) {
        return x.quando == csv->quando && x.esercizio == csv->esercizio;
    };
    if (!stesso(*testo) || (tasti && (!stesso(*tasti) || tasti->nome != csv->nome)) ||
        testo->battuteMinuto != csv->battuteMinuto || testo->errori != csv->errori) {
        motivo = "righe di esercizi diversi";
        return std::nullopt;
    }
    return csv->quando;
}

std::optional<Consegna> EsaminaConsegna(std::string_view nome, unsigned uid, std::string_view testo,
                                        std::string& motivo)
{
    motivo.clear();
    const auto nomeUid = UtenteDelNome(nome);
    if (!nomeUid) {
        motivo = "nome che il gioco non dà";
        return std::nullopt;
    }
    if (*nomeUid != uid) {
        motivo = "nome di un altro account (uid " + std::to_string(*nomeUid) + ")";
        return std::nullopt;
    }
    if (testo.size() > static_cast<std::size_t>(kMassimoConsegna)) {
        motivo = "troppo grande";
        return std::nullopt;
    }
    auto r = LeggiTestoVoce(testo);
    if (!r) {
        motivo = "non è un risultato del gioco";
        return std::nullopt;
    }
    const auto fine = ControllaRisultato(*r, motivo);
    if (!fine)
        return std::nullopt;
    Consegna c;
    c.nome = std::string(nome);
    c.uid = uid;
    c.risultato = std::move(*r);
    c.fine = *fine;
    return c;
}

std::optional<std::filesystem::path> CassettaDelCorso(FileSistema& fs, std::string_view corso,
                                                      std::string& motivo)
{
    motivo.clear();
    const auto cassetta = FileNelCorso("/", corso, kCartellaConsegne);
    if (!cassetta)
        return std::nullopt;
    InfoFile c;
    if (fs.infoNome(*cassetta, c) != 0)
        return std::nullopt;
    const auto cartella =
        cassetta->parent_path().empty() ? std::filesystem::path("/") : cassetta->parent_path();
    InfoFile k;
    if (c.tipo != TipoFile::Cartella) {
        motivo = cassetta->string() + ": " + DescriviTipo(c.tipo) + ", non è una cassetta";
        return std::nullopt;
    }
    if (fs.infoNome(cartella, k) != 0 || k.proprietario != c.proprietario) {
        motivo =
            cassetta->string() +
            ": non è di chi possiede la cartella del corso, non ci consegno (proprietario uid " +
            std::to_string(c.proprietario) + ")";
        return std::nullopt;
    }
    return cassetta;
}

std::string NomeConsegna(std::string_view nomeVoce, unsigned uid, std::string_view testo, int altro)
{
    std::string_view base = nomeVoce;
    if (base.ends_with(kEstensioneVoce))
        base.remove_suffix(kEstensioneVoce.size());
    char coda[48];
    std::snprintf(coda, sizeof coda, "-u%u-%016llx", uid,
                  static_cast<unsigned long long>(impronta(testo)));
    std::string nome = std::string(base) + coda;
    if (altro > 0)
        nome += "-" + std::to_string(altro);
    return nome + std::string(kEstensioneVoce);
}

std::optional<unsigned> UtenteDelNome(std::string_view nome)
{
    if (!nome.ends_with(kEstensioneVoce))
        return std::nullopt;
    const auto u = nome.rfind("-u");
    if (u == std::string_view::npos)
        return std::nullopt;
    std::uint64_t uid = 0;
    std::size_t i = u + 2, cifre = 0;
    for (; i < nome.size() && nome[i] >= '0' && nome[i] <= '9' && cifre < 10; ++i, ++cifre)
        uid = uid * 10 + static_cast<unsigned>(nome[i] - '0');
    if (cifre == 0 || i >= nome.size() || nome[i] != '-' || uid > 0xffffffffu)
        return std::nullopt;
    return static_cast<unsigned>(uid);
}

EsitoAccoda ImbucaRisultato(FileSistema& fs, const std::filesystem::path& cassetta,
                            std::string_view nomeVoce, const Risultato& r)
{
    const std::string testo = TestoVoce(r);
    const unsigned io = fs.utente();
    const auto fallito = [](const std::filesystem::path& file, const std::string& perche) {
        return EsitoAccoda{false, false, file.string() + ": " + perche};
    };
    for (int altro = 0; altro < kAltriNomi; ++altro) {
        const std::string nome = NomeConsegna(nomeVoce, io, testo, altro);
        const auto finale = cassetta / nome;
        InfoFile i;
        if (const int e = fs.infoNome(finale, i); e == 0) {
            if (i.proprietario != io)
                continue; // a classmate's file: the sticky folder keeps it theirs, and ours
                          // elsewhere
            int fd = -1;
            if (i.tipo == TipoFile::Regolare && fs.apri(finale, Apertura::Lettura, 0, fd) == 0) {
                const bool gia = stessoContenuto(fs, fd, testo);
                fs.chiudi(fd);
                if (gia)
                    return {true, true, {}}; // dropped before a crash kept it in the journal
            }
            // Ours but not this result whole: replaced below.
        } else if (e != ENOENT && e != EACCES) {
            // EACCES: a share that looks for the name in other letter cases
            // by listing the folder, which a pupil may not; the rename below
            // still never replaces another account's file.
            return fallito(finale, DescriviErrore(e));
        }

        const auto provvisorio =
            cassetta / (std::string(1, kInizioProvvisorio) + nome + std::string(kFineProvvisoria));
        InfoFile p;
        if (fs.infoNome(provvisorio, p) == 0 && (p.proprietario != io || fs.rimuovi(provvisorio)))
            continue; // what a crash of ours left, and it will not go: another name
        // Readable by its owner; the folder's default ACL lets the teachers in.
        const EsitoSostituzione s = SostituisciFile(fs, finale, provvisorio, testo, 0640);
        using Passo = EsitoSostituzione::Passo;
        if (s.passo == Passo::Rinomina && (s.errore == EPERM || s.errore == EACCES))
            continue; // a classmate took the name meanwhile
        if (!s.ok() && s.passo != Passo::Cartella)
            return fallito(s.passo == Passo::Creazione ? provvisorio : finale,
                           DescriviErrore(s.errore));
        // Read back as the teachers will find it, and made durable: the
        // drop's folder cannot be flushed by an account that cannot read
        // it, the file system holding it can.
        int fd = -1;
        if (const int e = fs.apri(finale, Apertura::Lettura, 0, fd))
            return fallito(finale, "rilettura: " + DescriviErrore(e));
        InfoFile f;
        int e = fs.info(fd, f);
        if (!e && (f.proprietario != io || f.tipo != TipoFile::Regolare || f.nomi != 1))
            e = EPERM;
        if (!e && !stessoContenuto(fs, fd, testo))
            e = EIO;
        if (!e && s.passo == Passo::Cartella)
            e = fs.sincronizzaFileSistema(fd);
        fs.chiudi(fd);
        if (e)
            return fallito(finale, "rilettura: " + DescriviErrore(e));
        return {true, false, {}};
    }
    return fallito(cassetta, "i nomi per questo risultato sono presi da altri account");
}

} // namespace tastiella
