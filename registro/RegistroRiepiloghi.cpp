// SPDX-License-Identifier: GPL-3.0-or-later
// The register's summaries: each pupil's under the filter, kept while rows
// are only appended, and from them the class's per level and per month.
#include "registro/Registro.h"

#include "results/Righe.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace tastiella {
namespace {

// The pupil played on `giorno`: one exercise more that day.
void presente(std::vector<std::pair<int, int>>& giorni, int giorno)
{
    // Rows mostly come in order of time.
    if (giorni.empty() || giorni.back().first < giorno) {
        // Days are kept in ascending order, so a day later than the last one recorded starts a new
        // entry with one exercise, and no search is needed.
        giorni.emplace_back(giorno, 1);
        return;
    }
    // The count is always at least 1, so the pair with a count of 0 sorts before any entry for the
    // same day. This makes lower_bound land on that day's entry if there is one, or else on the
    // place to insert it.
    const auto it = std::lower_bound(giorni.begin(), giorni.end(), std::pair{giorno, 0});
    if (it != giorni.end() && it->first == giorno)
        ++it->second;
    else
        giorni.insert(it, {giorno, 1});
}

} // namespace

// Taken by value, because nth_element reorders its vector. An empty list gives 0.
double Mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    const auto meta = v.size() / 2;
    // After nth_element, v[meta] is the upper middle value and every element before it is no
    // larger. For an even count, the lower middle value is therefore the largest of those:
    // {4,1,3,2} gives 3 and 2, median 2.5.
    std::nth_element(v.begin(), v.begin() + meta, v.end());
    const double alto = v[meta];
    if (v.size() % 2 == 1)
        return alto;
    const double basso = *std::max_element(v.begin(), v.begin() + meta);
    return (basso + alto) / 2;
}

// Needs at least max(minimo, 4) rates, and they must be oldest first.
Tendenza TendenzaDi(const std::vector<int>& b, int minimo)
{
    if (b.size() < static_cast<std::size_t>(std::max(minimo, 4)))
        return Tendenza::Nessuna;
    // With 7 rates, k is 3: the last three are compared with the three before them, and the first
    // rate is ignored. From 10 rates on, k stays at 5.
    const std::size_t k = std::min<std::size_t>(5, b.size() / 2);
    const std::vector<double> recenti(b.end() - k, b.end());
    const std::vector<double> prima(b.end() - 2 * k, b.end() - k);
    const double ora = Mediana(recenti), allora = Mediana(prima);
    // The threshold is a tenth of the earlier median, and never less than 0.1. For example, an
    // earlier median of 40 gives a threshold of 4: a recent median of 44 is Su, but 37 is Stabile.
    const double soglia = std::max(allora, 1.0) / 10;
    if (ora - allora >= soglia)
        return Tendenza::Su;
    if (allora - ora >= soglia)
        return Tendenza::Giu;
    return Tendenza::Stabile;
}

// conti belongs to the table in use, so a spelling with no rows there is skipped. If every
// spelling is skipped, the name is left empty.
Registro::Nomi Registro::nomiDi(const std::vector<std::uint32_t>& grafie) const
{
    // How often, and how lately, each spelling was written; over every row,
    // so a filter never renames a pupil. Spellings of the pupil's own name
    // count first, so a merge shows the name the teacher kept.
    const auto& conti = fonte().conti;
    std::map<std::string, std::pair<int, std::int64_t>> propri, altri;
    for (const auto i : grafie) {
        if (i >= conti.size() || conti[i].first == 0)
            continue;
        // A spelling whose folded key is unchanged by the merges belongs to the pupil's own name;
        // a spelling that was merged in counts as another name. Spellings that look the same when
        // shown are added together.
        auto& c = (chiavi_[i] == finali_[i] ? propri : altri)[visibili_[i]];
        c.first += conti[i].first;
        c.second = std::max(c.second, conti[i].second);
    }
    Nomi n;
    const auto& scelta = propri.empty() ? altri : propri;
    const std::pair<int, std::int64_t>* migliore = nullptr;
    // Pairs compare by count first and then by latest moment, so the spelling with most rows wins
    // and a later use breaks a tie. On a full tie the strict comparison keeps the first in
    // alphabetical order.
    for (const auto& [nome, conto] : scelta)
        if (!migliore || conto > *migliore) {
            migliore = &conto;
            n.nome = nome;
        }
    for (const auto* m : {&propri, &altri})
        for (const auto& [nome, conto] : *m)
            if (nome != n.nome)
                n.altri.push_back(nome);
    std::sort(n.altri.begin(), n.altri.end());
    // The same shown spelling can appear both in propri and in altri, and unique drops the second
    // copy.
    n.altri.erase(std::unique(n.altri.begin(), n.altri.end()), n.altri.end());
    return n;
}

// d.righe must not be empty and must be in time order, because the last index is read as the
// latest exercise. pronta calls this only for pupils that have rows.
void Registro::riassumi(const std::string& chiave, DatiAlunno& d, const Nomi& nomi,
                        const SoglieDaSeguire& soglie) const
{
    const auto& tutte = fonte().righe;
    const auto& righe = d.righe;
    RiepilogoAlunno a;
    a.chiave = chiave;
    a.esercizi = static_cast<int>(righe.size());
    std::vector<int> battute;
    battute.reserve(righe.size());
    long long errori = 0;
    using Valori = std::pair<std::vector<double>, std::vector<double>>; // B/m, errors
    std::vector<Valori> perLivello;
    // (level, month): rows in time order come in runs of one month.
    std::map<std::pair<int, int>, Valori> perMese;
    Valori* mese = nullptr;
    std::pair<int, int> chiaveMese{-1, -1};
    for (const auto i : righe) {
        const auto& r = tutte[i];
        a.livelloMassimo = std::max<int>(a.livelloMassimo, r.livello);
        a.battuteMigliori = std::max(a.battuteMigliori, r.battute);
        battute.push_back(r.battute);
        errori += r.errori;
        if (r.livello >= perLivello.size())
            perLivello.resize(r.livello + 1u);
        perLivello[r.livello].first.push_back(r.battute);
        perLivello[r.livello].second.push_back(r.errori);
        // Dividing a yyyymmddhhmmss moment by 10^8 leaves yyyymm; dividing by 10^6, as further
        // down, leaves yyyymmdd.
        const std::pair<int, int> questo{r.livello, static_cast<int>(r.istante / 100000000)};
        // The map is looked up only when the level or the month changes from the previous row, so
        // a long run pays for one lookup.
        if (questo != chiaveMese) {
            chiaveMese = questo;
            mese = &perMese[questo];
        }
        mese->first.push_back(r.battute);
        mese->second.push_back(r.errori);
    }
    const auto& ultima = tutte[righe.back()];
    a.ultimo = DataDi(ultima.istante);
    a.livelloUltimo = ultima.livello;
    a.battuteUltime = ultima.battute;
    // With fewer than five exercises, the median is taken over all of them.
    const std::size_t cinque = std::min<std::size_t>(5, battute.size());
    a.battuteMediana5 = Mediana(std::vector<double>(battute.end() - cinque, battute.end()));
    a.erroriPerEsercizio = static_cast<double>(errori) / static_cast<double>(righe.size());
    for (std::size_t livello = 0; livello < perLivello.size(); ++livello) {
        auto& l = perLivello[livello];
        if (!l.first.empty())
            a.livelli[static_cast<int>(livello)] = {static_cast<int>(l.first.size()),
                                                    Mediana(std::move(l.first)),
                                                    Mediana(std::move(l.second))};
    }
    d.mesi.clear();
    for (auto& [lm, v] : perMese)
        d.mesi.push_back(
            {lm.first, lm.second, Mediana(std::move(v.first)), Mediana(std::move(v.second))});
    std::vector<int> stessoLivello;
    // The walk goes back from the newest row while the level stays that of the last exercise. It
    // is then reversed so TendenzaDi gets the rates oldest first.
    for (auto it = righe.rbegin(); it != righe.rend() && tutte[*it].livello == ultima.livello; ++it)
        stessoLivello.push_back(tutte[*it].battute);
    a.stessoLivello = static_cast<int>(stessoLivello.size());
    std::reverse(stessoLivello.begin(), stessoLivello.end());
    a.tendenza = TendenzaDi(stessoLivello, soglie.eserciziTendenza);
    // Key-mashing among the latest exercises: the newest one is named.
    const auto recenti =
        std::min<std::size_t>(righe.size(), static_cast<std::size_t>(soglie.eserciziRecenti));
    // Only the newest suspicious exercise among the recent ones is flagged, so this adds at most
    // one flag.
    for (auto it = righe.rbegin(); it != righe.rbegin() + static_cast<std::ptrdiff_t>(recenti);
         ++it) {
        const auto& r = tutte[*it];
        if (auto s = BattuteImpossibili(r.livello, r.battute, r.errori, r.frasi,
                                        static_cast<int>(r.istante / 1000000), soglie)) {
            a.segnalazioni.push_back(std::move(*s));
            break;
        }
    }
    a.nome = nomi.nome;
    a.altriNomi = nomi.altri;
    d.base = std::move(a);
}

// The search is not part of the cache key. A change of level, days, thresholds, structure counter
// or table in use starts the cache afresh, and so does a table holding fewer rows than were
// already seen. Otherwise only the rows added since the last call are processed.
const Registro::Cache& Registro::pronta(const FiltroRegistro& f) const
{
    const auto& righe = fonte().righe;
    if (!cache_ || cache_->livello != f.livello || cache_->dal != f.dal || cache_->al != f.al ||
        !(cache_->soglie == f.soglie) || cache_->struttura != struttura_ ||
        cache_->fonte != &fonte() || cache_->righeViste > righe.size()) {
        cache_ = std::make_unique<Cache>();
        cache_->livello = f.livello;
        cache_->dal = f.dal;
        cache_->al = f.al;
        cache_->soglie = f.soglie;
        cache_->struttura = struttura_;
        cache_->fonte = &fonte();
    }
    auto& c = *cache_;
    // The spellings of each pupil, for the names shown.
    if (c.nomiVisti != finali_.size()) {
        c.grafie.clear();
        for (std::size_t i = 0; i < finali_.size(); ++i)
            c.grafie[finali_[i]].push_back(static_cast<std::uint32_t>(i));
        c.nomiVisti = finali_.size();
    }
    // Rows appended since: into their pupils, in time order (they mostly
    // come last); only the pupils they touch are summarised again. Each
    // spelling's pupil is looked up once, not once a row.
    std::vector<DatiAlunno*> perNome(finali_.size(), nullptr);
    for (std::size_t i = c.righeViste; i < righe.size(); ++i) {
        const auto& r = righe[i];
        const auto& chiave = finali_[r.nome];
        const int giorno = static_cast<int>(r.istante / 1000000);
        // Days played are recorded before the level test, because the class's lessons count play
        // at any level. Only the days filter applies to them.
        const bool neiGiorni = !(f.dal && giorno < *f.dal) && !(f.al && giorno > *f.al);
        if (neiGiorni) {
            if (r.nome >= c.presenzePerNome.size())
                c.presenzePerNome.resize(r.nome + 1u, nullptr);
            auto*& p = c.presenzePerNome[r.nome];
            if (!p)
                p = &c.presenze[chiave];
            presente(*p, giorno);
        }
        // A row outside the filter still changes its spelling's counts in nomiDi, so a pupil
        // already present is summarised again. Such a row never creates a pupil.
        if (!neiGiorni || (f.livello != 0 && r.livello != f.livello)) {
            // Its name may still change how the pupil is called.
            if (perNome[r.nome])
                perNome[r.nome]->daRifare = true;
            else if (const auto it = c.alunni.find(chiave); it != c.alunni.end())
                it->second.daRifare = true;
            continue;
        }
        auto*& dati = perNome[r.nome];
        if (!dati)
            dati = &c.alunni[chiave];
        auto& d = *dati;
        // Rows from several machines interleave by time of writing; the file
        // order breaks ties.
        if (d.righe.empty() || righe[d.righe.back()].istante <= r.istante) {
            d.righe.push_back(static_cast<std::uint32_t>(i));
        } else {
            // upper_bound places the row after any with the same moment, so rows with equal
            // moments stay in file order.
            const auto dove = std::upper_bound(
                d.righe.begin(), d.righe.end(), r.istante,
                [&](std::int64_t istante, std::uint32_t j) { return istante < righe[j].istante; });
            d.righe.insert(dove, static_cast<std::uint32_t>(i));
        }
        d.daRifare = true;
    }
    // The class list is rebuilt when rows were appended or the targets changed, even if no pupil
    // was marked for a new summary.
    if (c.righeViste != righe.size() || c.obiettivi != versioneObiettivi_) {
        c.righeViste = righe.size();
        c.obiettivi = versioneObiettivi_;
        c.classe.reset();
    }
    for (auto& [chiave, d] : c.alunni)
        if (d.daRifare && !d.righe.empty()) {
            riassumi(chiave, d, nomiDi(c.grafie[chiave]), f.soglie);
            d.daRifare = false;
            // Resetting this lets the next segnala judge this pupil's rising errors again from the
            // new summary.
            d.settimaneAumento = {-1, -1};
        }
    if (!c.classe) {
        c.classe.emplace();
        // The list is made of copies of each pupil's base summary, and segnala then adds the flags
        // that need the whole class to them.
        for (const auto& [chiave, d] : c.alunni)
            if (!d.righe.empty())
                c.classe->push_back(d.base);
        if (!c.classe->empty())
            segnala(*c.classe, f, c);
    }
    return c;
}

bool Registro::corrisponde(const RiepilogoAlunno& a, const std::string& cerca) const
{
    // The search is already folded. It matches the pupil's folded key or any of the other names,
    // each folded here, and an empty search matches every pupil.
    if (cerca.empty() || a.chiave.find(cerca) != std::string::npos)
        return true;
    return std::any_of(a.altriNomi.begin(), a.altriNomi.end(), [&](const std::string& n) {
        return ChiaveAlunno(n).find(cerca) != std::string::npos;
    });
}

std::vector<RiepilogoAlunno> Registro::riepilogo(const FiltroRegistro& filtro) const
{
    std::vector<RiepilogoAlunno> out;
    const auto cerca = ChiaveAlunno(filtro.cerca);
    for (const auto& a : *pronta(filtro).classe)
        if (corrisponde(a, cerca) && (!filtro.soloDaSeguire || !a.segnalazioni.empty()))
            out.push_back(a);
    return out;
}

std::vector<StatisticheLivello> Registro::perLivello(const FiltroRegistro& filtro) const
{
    std::map<int, StatisticheLivello> livelli;
    std::map<int, std::pair<std::vector<double>, std::vector<double>>> figure;
    // esercitati counts pupils, not exercises, and the quartiles are taken over each pupil's
    // median at that level. A pupil is listed only under the level of their last exercise.
    for (const auto& a : *pronta(filtro).classe) {
        for (const auto& [livello, f] : a.livelli) {
            auto& l = livelli[livello];
            l.livello = livello;
            ++l.esercitati;
            figure[livello].first.push_back(f.battute);
            figure[livello].second.push_back(f.errori);
        }
        livelli[a.livelloUltimo].alunni.push_back(a.nome);
    }
    std::vector<StatisticheLivello> out;
    for (auto& [livello, l] : livelli) {
        l.battute = QuartiliDi(figure[livello].first);
        l.errori = QuartiliDi(figure[livello].second);
        out.push_back(std::move(l));
    }
    return out;
}

std::map<int, std::vector<std::pair<int, double>>>
Registro::medianeMensili(const FiltroRegistro& filtro, bool errori) const
{
    // Each pupil's median in the month first, so a pupil who played much
    // weighs as one.
    std::map<std::pair<int, int>, std::vector<double>> perMese; // (level, month)
    // The map is ordered by (level, month), so each level's list comes out in month order.
    for (const auto& [chiave, d] : pronta(filtro).alunni)
        if (!d.righe.empty())
            for (const auto& m : d.mesi)
                perMese[{m.livello, m.mese}].push_back(errori ? m.errori : m.battute);
    std::map<int, std::vector<std::pair<int, double>>> out;
    for (auto& [chiaveMese, v] : perMese)
        out[chiaveMese.first].emplace_back(chiaveMese.second, Mediana(std::move(v)));
    return out;
}

MedianeClasse Registro::mediane(const FiltroRegistro& filtro) const
{
    std::vector<double> battute, errori;
    // With no pupils under the filter, both medians are 0.
    for (const auto& a : *pronta(filtro).classe) {
        battute.push_back(a.battuteMediana5);
        errori.push_back(a.erroriPerEsercizio);
    }
    return {Mediana(battute), Mediana(errori)};
}

const std::map<std::string, RiepilogoTasti>& Registro::tasti(const FiltroRegistro& filtro) const
{
    // The window asks at every refresh and search keystroke: summed again
    // only when the filter's level or days, the merges or the whole table
    // changed.
    if (cacheTasti_ && cacheTasti_->livello == filtro.livello && cacheTasti_->dal == filtro.dal &&
        cacheTasti_->al == filtro.al && cacheTasti_->rifatti == rifattiTasti_ &&
        cacheTasti_->struttura == struttura_)
        return cacheTasti_->alunni;
    std::map<std::string, RiepilogoTasti> alunni;
    std::vector<RiepilogoTasti*> perNome(finali_.size(), nullptr);
    // The callback is called once per key of spelling, level and day. Returning nullptr leaves
    // that key out; otherwise it names the summary the key is added into, shared by every spelling
    // of one pupil after merges.
    sommeTasti_.somma([&](const SommeTasti::Chiave& k) -> RiepilogoTasti* {
        if ((filtro.livello != 0 && k.livello != filtro.livello) ||
            (filtro.dal && k.giorno < *filtro.dal) || (filtro.al && k.giorno > *filtro.al))
            return nullptr;
        // Pointers into the std::map stay valid as other pupils are added.
        auto*& r = perNome[k.nome];
        if (!r)
            r = &alunni[finali_[k.nome]];
        return r;
    });
    // Summed a day at a time, the lists grew by doubling: a school's
    // thousands of pupils keep only what they hold.
    for (auto& [chiave, t] : alunni) {
        t.lettere.shrink_to_fit();
        t.confusioni.shrink_to_fit();
        t.secondiPerSettimana.shrink_to_fit();
        t.secondiPerMese.shrink_to_fit();
    }
    // leggiTasti adds appended rows straight into this cache, so it remains current until a key
    // value changes.
    cacheTasti_ = CacheTasti{filtro.livello, filtro.dal, filtro.al,
                             rifattiTasti_,  struttura_, std::move(alunni)};
    return cacheTasti_->alunni;
}

std::vector<ProvaRegistrata> Registro::storia(const std::string& chiave,
                                              const FiltroRegistro& filtro) const
{
    std::vector<ProvaRegistrata> out;
    const auto& alunni = pronta(filtro).alunni;
    // A pupil with no rows under the filter, or a key that is not folded and resolved by merges,
    // gives an empty history.
    const auto it = alunni.find(chiave);
    if (it == alunni.end())
        return out;
    for (const auto i : it->second.righe) {
        const auto& r = fonte().righe[i];
        // The account is found by moment, level, rate and errors, not by name. A row with no
        // match, such as one appended by the game, gets an empty account.
        const auto chi = account_.find({r.istante, r.livello, r.battute, r.errori});
        out.push_back({DataDi(r.istante), static_cast<int>(r.livello), r.battute, r.errori,
                       static_cast<int>(r.frasi), visibili_[r.nome],
                       chi == account_.end() ? std::string() : chi->second});
    }
    return out;
}

} // namespace tastiella
