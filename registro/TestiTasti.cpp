// SPDX-License-Identifier: GPL-3.0-or-later
// The class's and a pupil's hardest letters and confusions as lines of text.
#include "registro/Tasti.h"

#include <string>

namespace tastiella {

// Turns the hard letters and the confusions into translatable lines, one per entry and in the
// order given. Each line picks its wording by count: a class's line chooses among four forms by
// one wrong key and one pupil, a pupil's line between two.
std::vector<Messaggio> RigheLettereDifficili(const std::vector<LetteraDifficile>& lettere,
                                             bool classe)
{
    // [one error][one pupil]; the class adds how many pupils.
    static constexpr const char* kRighe[2][2] = {
        {DA_TRADURRE("Tasti", "%1: %2 errori su %3 (%4%), %5 alunni"),
         DA_TRADURRE("Tasti", "%1: %2 errori su %3 (%4%), %5 alunno")},
        {DA_TRADURRE("Tasti", "%1: %2 errore su %3 (%4%), %5 alunni"),
         DA_TRADURRE("Tasti", "%1: %2 errore su %3 (%4%), %5 alunno")}};
    static constexpr const char* kRigheAlunno[2] = {
        DA_TRADURRE("Tasti", "%1: %2 errori su %3 (%4%)"),
        DA_TRADURRE("Tasti", "%1: %2 errore su %3 (%4%)")};
    std::vector<Messaggio> righe;
    for (const LetteraDifficile& l : lettere) {
        // True indexes the second row or entry, the singular "errore".
        const bool unErrore = l.sbagliata == 1;
        // The share is rounded half up to a whole percent: a quota of 0.125 gives 12.5 + 0.5,
        // truncated to 13. The pupil count goes along for a pupil's line too, whose wording has no
        // %5.
        righe.push_back(
            {"Tasti",
             classe ? kRighe[unErrore][l.alunni == 1] : kRigheAlunno[unErrore],
             {NomeTastoLeggibile(l.lettera), std::to_string(l.sbagliata), std::to_string(l.chiesta),
              std::to_string(static_cast<int>(l.quota * 100 + 0.5)), std::to_string(l.alunni)}});
    }
    return righe;
}

std::vector<Messaggio> RigheConfusioni(const std::vector<Confusione>& confusioni)
{
    std::vector<Messaggio> righe;
    // "volta" only for exactly one time; zero or more than one takes "volte".
    for (const Confusione& c : confusioni)
        righe.push_back({"Tasti",
                         c.volte == 1 ? DA_TRADURRE("Tasti", "%1 \u2192 %2: %3 volta")
                                      : DA_TRADURRE("Tasti", "%1 \u2192 %2: %3 volte"),
                         {NomeTastoLeggibile(c.lettera), NomeTastoLeggibile(c.tasto),
                          std::to_string(c.volte)}});
    return righe;
}

} // namespace tastiella
