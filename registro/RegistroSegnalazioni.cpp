// SPDX-License-Identifier: GPL-3.0-or-later
// Why the teacher should look at a pupil, which needs the whole class: its
// lessons (for absence and practice), its figures per level and the targets
// in force.
#include "registro/Registro.h"

#include "common/Dichiarazioni.h"

#include <algorithm>
#include <map>

namespace tastiella {
namespace {

// The class's lessons: the days on which the pupils shown played, at any
// level, in order.
std::vector<int>
lezioniDi(const std::vector<RiepilogoAlunno>& classe,
          const std::unordered_map<std::string, std::vector<std::pair<int, int>>>& presenze)
{
    // A mark per day from the first: a school's year of pupils without a
    // sort of all their days.
    int primo = 0, ultimo = 0;
    for (const auto& a : classe) {
        const auto& p = presenze.at(a.chiave);
        primo = primo == 0 ? p.front().first : std::min(primo, p.front().first);
        ultimo = std::max(ultimo, p.back().first);
    }
    if (primo == 0)
        return {};
    std::vector<int> giocato(static_cast<std::size_t>(GiorniTra(primo, ultimo)) + 1);
    for (const auto& a : classe)
        for (const auto& [giorno, esercizi] : presenze.at(a.chiave))
            giocato[static_cast<std::size_t>(GiorniTra(primo, giorno))] = giorno;
    std::erase(giocato, 0);
    return giocato;
}

ObiettivoImpostato impostato(const std::map<std::string, ObiettiviDi>& obiettivi,
                             const std::string& chiave, int livello)
{
    const auto di = obiettivi.find(chiave);
    if (di == obiettivi.end())
        return {};
    const auto it = di->second.livelli.find(livello);
    return it == di->second.livelli.end() ? ObiettivoImpostato{} : it->second;
}

// The pupil's own figure, else the class's, else the register's.
Obiettivo inVigore(const Obiettivo& proposto, const ObiettivoImpostato& classe,
                   const ObiettivoImpostato& alunno)
{
    return {alunno.battute.value_or(classe.battute.value_or(proposto.battute)),
            alunno.errori.value_or(classe.errori.value_or(proposto.errori))};
}

} // namespace

void Registro::segnala(std::vector<RiepilogoAlunno>& out, const FiltroRegistro& filtro,
                       Cache& c) const
{
    const auto& soglie = filtro.soglie;
    // What the class is like: where it is now, and its figures per level.
    std::vector<double> livelliAttuali;
    std::map<int, std::pair<std::vector<double>, std::vector<double>>> perLivello; // B/m, errors
    for (const auto& a : out) {
        livelliAttuali.push_back(a.livelloUltimo);
        for (const auto& [livello, f] : a.livelli) {
            perLivello[livello].first.push_back(f.battute);
            perLivello[livello].second.push_back(f.errori);
        }
    }
    const double livelloMediano = Mediana(livelliAttuali);
    // Once per level, not per pupil: a school has thousands.
    struct Livello {
        int compagni = 0;
        double battute = 0, errori = 0; // medians
        Obiettivo proposto;
    };
    std::map<int, Livello> livelli;
    for (const auto& [livello, figure] : perLivello)
        livelli[livello] = {static_cast<int>(figure.first.size()), Mediana(figure.first),
                            Mediana(figure.second),
                            ObiettivoProposto(livello, figure.first, figure.second, soglie)};
    const auto obiettivi = obiettiviRisolti();
    const auto lezioni = lezioniDi(out, c.presenze);
    // The stretches of weeks compared for rising errors, by the weeks in
    // which the class had lessons: a holiday is no week.
    std::vector<int> settimane;
    for (const int g : lezioni)
        if (settimane.empty() || settimane.back() != SettimanaDi(g))
            settimane.push_back(SettimanaDi(g));
    const auto k = static_cast<std::size_t>(std::max(soglie.settimaneAumento, 1));
    const bool confronta = settimane.size() >= 2 * k;
    const int inizioDopo = confronta ? settimane[settimane.size() - k] : 0;
    const int inizioPrima = confronta ? settimane[settimane.size() - 2 * k] : 0;
    // Practice over the class's latest lessons.
    const int inizioEsercizio =
        lezioni.empty()
            ? 0
            : lezioni[lezioni.size() -
                      std::min<std::size_t>(lezioni.size(), std::max(soglie.lezioniEsercizio, 1))];
    struct Pratica {
        int esercizi = 0, lezioni = 0;
    };
    std::vector<Pratica> pratica(out.size());
    std::vector<double> perLezione;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto& p = c.presenze.at(out[i].chiave);
        const int dal = std::max(inizioEsercizio, p.front().first);
        auto& x = pratica[i];
        x.lezioni =
            static_cast<int>(lezioni.end() - std::lower_bound(lezioni.begin(), lezioni.end(), dal));
        for (auto it = p.rbegin(); it != p.rend() && it->first >= dal; ++it)
            x.esercizi += it->second;
        if (x.lezioni >= soglie.lezioniMinime && x.lezioni > 0)
            perLezione.push_back(static_cast<double>(x.esercizi) / x.lezioni);
    }
    const double esercizioClasse = Mediana(perLezione);
    const auto& tutte = fonte().righe;
    // The letters an exercise asked for, from the level's phrases once per
    // level.
    std::map<int, double> perFrase;
    auto attese = [&](const Riga& r) {
        auto it = perFrase.find(r.livello);
        if (it == perFrase.end())
            it = perFrase.emplace(r.livello, BattuteAttese(r.livello, 1)).first;
        return it->second * std::max<int>(r.frasi, 1);
    };
    auto credibile = [&](const Riga& r) { return r.errori < attese(r) * soglie.erroriPerBattuta; };

    for (std::size_t i = 0; i < out.size(); ++i) {
        auto& a = out[i];
        auto& d = c.alunni.at(a.chiave);
        const auto& righe = d.righe;
        std::vector<Segnalazione> s;
        // Absence, in the class's lessons since the pupil's last exercise at
        // any level.
        const int ultimoGiorno = c.presenze.at(a.chiave).back().first;
        const int perse = static_cast<int>(
            lezioni.end() - std::upper_bound(lezioni.begin(), lezioni.end(), ultimoGiorno));
        auto assente = Assente(perse, ultimoGiorno, soglie);
        if (assente)
            s.push_back(std::move(*assente));
        if (auto x = Fermo(a.livelloUltimo, a.stessoLivello, livelloMediano, soglie))
            s.push_back(std::move(*x));
        const auto& l = livelli[a.livelloUltimo];
        auto troppi =
            TroppiErrori(a.livelloUltimo, a.livelli[a.livelloUltimo], l.errori, l.compagni, soglie);
        // Against the targets: the latest believable exercises at the level.
        std::vector<int> battute, errori;
        for (auto it = righe.rbegin();
             it != righe.rend() && static_cast<int>(battute.size()) < soglie.eserciziObiettivo;
             ++it) {
            const auto& r = tutte[*it];
            if (r.livello == a.livelloUltimo && credibile(r)) {
                battute.push_back(r.battute);
                errori.push_back(r.errori);
            }
        }
        // The class's figure beside the pupil's, unless the pupil is alone.
        auto classe = [&](double mediana) {
            return l.compagni > 1 ? std::optional<double>(mediana) : std::nullopt;
        };
        const auto o = inVigore(l.proposto, impostato(obiettivi, {}, a.livelloUltimo),
                                impostato(obiettivi, a.chiave, a.livelloUltimo));
        if (auto x = SottoObiettivo(a.livelloUltimo, battute, o.battute, classe(l.battute), soglie))
            s.push_back(std::move(*x));
        // Many errors against the class already says it.
        if (troppi)
            s.push_back(std::move(*troppi));
        else if (auto x = ErroriSopraObiettivo(a.livelloUltimo, errori, o.errori, classe(l.errori),
                                               soglie))
            s.push_back(std::move(*x));
        if (confronta && d.settimaneAumento != std::pair{inizioPrima, inizioDopo}) {
            ErroriPeriodo prima, dopo;
            for (auto it = righe.rbegin(); it != righe.rend(); ++it) {
                const auto& r = tutte[*it];
                const int settimana = SettimanaDi(static_cast<int>(r.istante / 1000000));
                if (settimana < inizioPrima)
                    break;
                if (!credibile(r))
                    continue;
                auto& periodo = settimana >= inizioDopo ? dopo : prima;
                periodo.errori.push_back(r.errori);
                periodo.perLettera.push_back(r.errori / attese(r));
            }
            d.aumento = ErroriInAumento(prima, dopo, soglie);
            d.settimaneAumento = {inizioPrima, inizioDopo};
        }
        if (confronta && d.aumento)
            s.push_back(*d.aumento);
        // An absent pupil practises little: the absence says why.
        if (!assente)
            if (auto x = PocoEsercizio(pratica[i].esercizi, pratica[i].lezioni, esercizioClasse,
                                       static_cast<int>(perLezione.size()), soglie))
                s.push_back(std::move(*x));
        s.insert(s.end(), a.segnalazioni.begin(), a.segnalazioni.end());
        a.segnalazioni = std::move(s);
    }
}

std::map<std::string, ObiettiviDi> Registro::obiettiviRisolti() const
{
    // A pupil's line under their own name stands; one under a name merged
    // into them fills in only what theirs leaves empty.
    std::map<std::string, ObiettiviDi> out;
    for (const bool propri : {true, false})
        for (const auto& [chiave, d] : obiettivi_.tutti()) {
            const auto finale = chiave.empty() ? chiave : unioni_.risolvi(chiave);
            if ((finale == chiave) != propri)
                continue;
            auto& o = out[finale];
            for (const auto& [livello, x] : d.livelli) {
                auto& y = o.livelli[livello];
                y.battute = y.battute ? y.battute : x.battute;
                y.errori = y.errori ? y.errori : x.errori;
            }
            if (!o.minutiSettimana)
                o.minutiSettimana = d.minutiSettimana;
        }
    return out;
}

std::vector<ObiettiviLivello> Registro::obiettiviPer(const std::string& chiave,
                                                     const FiltroRegistro& filtro) const
{
    std::map<int, std::pair<std::vector<double>, std::vector<double>>> perLivello;
    for (int l = 1; l <= kNumeroLivelli; ++l)
        perLivello[l];
    if (!fonte().righe.empty())
        for (const auto& a : *pronta(filtro).classe)
            for (const auto& [livello, f] : a.livelli) {
                perLivello[livello].first.push_back(f.battute);
                perLivello[livello].second.push_back(f.errori);
            }
    const auto obiettivi = obiettiviRisolti();
    std::vector<ObiettiviLivello> out;
    for (const auto& [livello, figure] : perLivello) {
        if (livello < 1 || livello > Obiettivi::kMassimoLivello)
            continue;
        ObiettiviLivello o;
        o.livello = livello;
        o.proposto = ObiettivoProposto(livello, figure.first, figure.second, filtro.soglie);
        o.classe = impostato(obiettivi, {}, livello);
        if (!chiave.empty())
            o.alunno = impostato(obiettivi, chiave, livello);
        o.inVigore = inVigore(o.proposto, o.classe, o.alunno);
        out.push_back(o);
    }
    return out;
}

MinutiSettimana Registro::minutiSettimana(const std::string& chiave) const
{
    const auto obiettivi = obiettiviRisolti();
    MinutiSettimana m;
    if (const auto it = obiettivi.find({}); it != obiettivi.end())
        m.classe = it->second.minutiSettimana;
    if (const auto it = obiettivi.find(chiave); !chiave.empty() && it != obiettivi.end())
        m.alunno = it->second.minutiSettimana;
    return m;
}

} // namespace tastiella
