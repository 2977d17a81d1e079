// SPDX-License-Identifier: GPL-3.0-or-later
#include "phrases/LivelliM.h"

#include <array>
#include <cmath>
#include <string>

namespace tastiella {
namespace {

// Slot 1 first. Repeated slots are deliberate: a phrase in three slots is
// drawn three times as often.
// clang-format off
const std::vector<std::string_view> kBanca01{
    "sala falsa",
    "dalla sala",
    "falsa falla",
    "salda la falla",
    "salsa salda",
    "falsa la salsa",
    "la falla salda",
    "fa la sala",
    "la fa dalla sala",
    "la salsa falsa",
    "fa la salsa",
    "la salsa salda",
    "falla salda la salsa",
    "la falda salsa",
    "sala da salsa",
    "salga la falda",
    "fa la glassa",
    "la daga falsa",
    "la daga a galla",
    "allaga la sala",
    "falsa la glassa",
    "la glassa falsa",
    "a galla",
    "falso gas",
    "fa la falsa",
    "la falla",
};

const std::vector<std::string_view> kBanca02{
    "ha la salsa",
    "salga la falda",
    "ha la salsa",
    "fa la glassa",
    "ha la salsa",
    "la daga falsa",
    "la daga a galla",
    "ah la glassa",
    "allaga la sala",
    "ah la glassa",
    "falsa la glassa",
    "ah la glassa",
    "la glassa falsa",
    "a galla",
    "ha la daga",
    "falso gas",
    "ha la falla",
    "fa la falsa",
    "ha la falla",
    "la falla",
    "ha la daga falsa",
};

const std::vector<std::string_view> kBanca03{
    "ha la glassa salsa",
    "ah la glassa falsa",
    "ha la daga",
    "ha la falla",
    "i dadi lisi",
    "fili di giada",
    "ha sali fini",
    "salsa gialla",
    "falsi saggi",
    "dadi di ghisa",
    "figlia saggia",
    "fila di laghi",
    "la giada falsa",
    "i fidi asili",
    "i gigli gialli",
    "la dalia gialla",
    "ha dadi fissi",
    "i fili fissi",
    "i falsi affissi",
    "falsi figli",
    "falsi assilli",
    "figli di faggi",
    "fili di ghisa",
    "gli dissi",
    "i fili gialli",
};

const std::vector<std::string_view> kBanca04{
    "soldi falsi",
    "la glassa fa gola",
    "loda la folla",
    "filo di olio",
    "falso saggio",
    "foglia di faggio",
    "dado di ghisa",
    "odio il giglio",
    "salgo da solo",
    "odia i fagioli",
    "loda la folla",
    "la sfoglia fa gola",
    "il figlio soffia",
    "odio i dadi",
    "oggi ha lodato",
    "saggia follia",
    "assaggia i fagioli",
    "ha solo lodi",
    "aglio o olio",
    "i soldi gialli",
    "soldi falsi",
    "lodi di figlia",
    "il figlio sloggia",
    "il foglio giallo",
};

const std::vector<std::string_view> kBanca05{
    "le foglie dei faggi",
    "sedie di faggio",
    "la sedia di ghisa",
    "le figlie fedeli",
    "le sedie delle figlie",
    "egli ha fede",
    "leghe di ghisa",
    "le sedi delle leghe",
    "idea fedele",
    "seggio fisso",
    "le folli daghe",
    "egli fa follie",
    "giogo folle",
    "ha delle false lodi",
    "le foglie folli",
    "il sole e la foglia",
    "sei fedeli segugi",
    "ella si siede",
    "se si sedesse",
    "egli fa fallo",
    "sei sedie gialle",
};

const std::vector<std::string_view> kBanca06{
    "palla di ghisa",
    "olio e seppie",
    "pelle di pollo",
    "il pollo passa",
    "gli passo la palla",
    "si posa la foglia",
    "seppie e pollo",
    "i passi folli",
    "olio a galla",
    "le spalle della sposa",
    "la palla galleggia",
    "la sedia di paglia",
    "il piede del figlio",
    "la sposa fedele",
    "egli ha la pialla",
    "egli ha la pila",
    "il poggiolo fisso",
    "il figlio pallido",
    "giallo pallido",
    "la palla gialla",
    "pila di fogli",
    "polpa di pollo",
    "la foglia di pioppo",
    "pioppi e faggi",
    "doppio fallo",
    "osso di seppia",
    "salsa di pollo",
};

const std::vector<std::string_view> kBanca07{
    "olio e lardo per friggere",
    "perdere la palla per il fallo",
    "le farfalle sopra i gigli",
    "fiori gialli tra le rose",
    "saper perdere la gara",
    "il paggio del re",
    "era il regalo del re",
    "orrore per il freddo",
    "freddo e gelo alla sera",
    "il grosso pioppo",
    "era pallido e fragile",
    "dire delle frasi assai serie",
    "sorridere ai fiori",
    "sei di fiori",
    "le farfalle gialle",
    "presi dal desiderio",
    "frasi per pregare",
    "perdere a dadi",
    "fare dei progressi",
    "progredire e salire",
    "il golf grigio perla",
    "freddo polare",
    "pregare di sera",
};

const std::vector<std::string_view> kBanca08{
    "troppi grappoli nel piatto",
    "le proteste dei tifosi",
    "le trote del lago",
    "la grotta dei pipistrelli",
    "trippe e fagioli",
    "lo sparo della pistola",
    "egli le apre la porta",
    "il pregio del posto",
    "la serata era gelida",
    "fare delle ripide salite",
    "petrolio greggio",
    "trasportare dei grossi sassi",
    "il fragile trasporto",
    "ripido tratto di salita",
    "tradire per i soldi",
    "essere triste e poi lieto",
    "in attesa della paga",
    "la talpa sta sotto terra",
    "essere di fretta",
    "la trappola per i topi",
    "il tetto di paglia",
    "il posto di ristoro",
    "il gelato alla fragola",
    "la torta alle fragole",
    "lo stato estero",
    "era la stessa storia",
    "errore di tiro",
    "il test era errato",
    "il settore dello stadio",
    "il passero solitario",
};

const std::vector<std::string_view> kBanca09{
    "fuggire di sera",
    "il passato e il futuro",
    "il gusto di leggere",
    "autore del furto",
    "la lunga giostra",
    "il fusto del pioppo",
    "la foglia sulla strada",
    "auto proprio lurida",
    "luogo di preghiera",
    "era proprio tutta sudata",
    "era ladro e truffatore",
    "opera di autore russo",
    "perdere tutto ai dadi",
    "i trulli pugliesi",
    "sul fiore o sulla foglia",
    "il tratto superiore",
    "freddo da lupi",
    "odio e furore",
    "arrestato per truffa",
    "profugo dalla russia",
    "gruppo di pugili",
    "il luogo dei giusti",
    "resti di frustate alle spalle",
    "luoghi luridi e fetidi",
    "il prete e la suora",
};

const std::vector<std::string_view> kBanca10{
    "tanti panni stesi",
    "un pugnale affilato",
    "funghi saporiti",
    "lunghe file alle poste",
    "il ponte non regge",
    "polenta e funghi",
    "un lungo ponte",
    "lontano dalla gente",
    "una nonna proprio generosa",
    "una figlia gentile",
    "una gustosa frittella",
    "dare in prestito",
    "un piede ingessato",
    "un testo assai interessante",
    "una idea geniale",
    "un ingenuo figliolo",
    "un trucco infantile",
    "prendere tutto sul serio",
    "uno spettatore incredulo",
    "un pasto frugale",
    "una pioggia assai fastidiosa",
    "non aspettare in piedi",
    "pantaloni tutti infangati",
    "una alunna interessata",
    "lei non sta attenta",
    "un passerotto infreddolito",
    "insoddisfatto del suo postino",
    "non sentire niente",
    "insensibile al dolore",
    "il progetto di un ingegnere",
};
// clang-format on

const std::array<const std::vector<std::string_view>*, 10> kBanche{
    &kBanca01, &kBanca02, &kBanca03, &kBanca04, &kBanca05,
    &kBanca06, &kBanca07, &kBanca08, &kBanca09, &kBanca10,
};

} // namespace

const std::vector<std::string_view>& Banca(int livello)
{
    static const std::vector<std::string_view> vuota;
    if (livello < 1 || livello > 10)
        return vuota;
    return *kBanche[static_cast<std::size_t>(livello - 1)];
}

std::string_view FraseDellaBanca(int livello, double r)
{
    const auto& banca = Banca(livello);
    if (banca.empty())
        return {};
    auto slot = static_cast<std::size_t>(std::trunc(r * static_cast<double>(banca.size()))) + 1;
    if (slot > banca.size()) // only for r outside [0, 1)
        slot = banca.size();
    return banca[slot - 1];
}

std::string_view FrasiLiv01(Casuale& c)
{
    return FraseDellaBanca(1, c.rnd());
}
std::string_view FrasiLiv02(Casuale& c)
{
    return FraseDellaBanca(2, c.rnd());
}
std::string_view FrasiLiv03(Casuale& c)
{
    return FraseDellaBanca(3, c.rnd());
}
std::string_view FrasiLiv04(Casuale& c)
{
    return FraseDellaBanca(4, c.rnd());
}
std::string_view FrasiLiv05(Casuale& c)
{
    return FraseDellaBanca(5, c.rnd());
}
std::string_view FrasiLiv06(Casuale& c)
{
    return FraseDellaBanca(6, c.rnd());
}
std::string_view FrasiLiv07(Casuale& c)
{
    return FraseDellaBanca(7, c.rnd());
}
std::string_view FrasiLiv08(Casuale& c)
{
    return FraseDellaBanca(8, c.rnd());
}
std::string_view FrasiLiv09(Casuale& c)
{
    return FraseDellaBanca(9, c.rnd());
}
std::string_view FrasiLiv10(Casuale& c)
{
    return FraseDellaBanca(10, c.rnd());
}

void ScegliFrase(ServiziFrasi& s, int livello)
{
    s.LivelliCmb.ListIndex(livello - 1 >= 0 && livello <= 10 ? livello - 1 : -1);
    s.casuale.randomize(s.orologio.secondiDaMezzanotte());
    using Banco = std::string_view (*)(Casuale&);
    static constexpr std::array<Banco, 10> banche{
        FrasiLiv01, FrasiLiv02, FrasiLiv03, FrasiLiv04, FrasiLiv05,
        FrasiLiv06, FrasiLiv07, FrasiLiv08, FrasiLiv09, FrasiLiv10,
    };
    if (livello >= 1 && livello <= 10) {
        s.d.FraseScelta = std::string(banche[static_cast<std::size_t>(livello - 1)](s.casuale));
    } else {
        s.dialoghi.MsgBox("Scegli il livello");
        s.d.FraseScelta.clear();
    }
}

} // namespace tastiella
