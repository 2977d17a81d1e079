// SPDX-License-Identifier: GPL-3.0-or-later
// The state the two windows share for one run of the program, and the small
// helpers used from several places. One Dichiarazioni lives for the whole
// run (owned by main); tests make a fresh one per case.
#pragma once

#include "common/ContaTasti.h"
#include "common/Servizi.h"
#include "common/Superficie.h"

#include <array>
#include <cstdint>
#include <string>

namespace tastiella {

// The mixer's description of the master-volume control, laid out as the
// mixer hands it over: 152 bytes.
struct DescrizioneControllo {
    std::uint32_t cbStruct = 0;
    std::uint32_t dwControlID = 0;
    std::uint32_t dwControlType = 0;
    std::uint32_t fdwControl = 0;
    std::uint32_t cMultipleItems = 0;
    char szShortName[16] = {};
    char szName[64] = {};
    std::int32_t lMinimum = 0;
    std::int32_t lMaximum = 0;
    std::uint32_t dwReserved[11] = {};
};
static_assert(sizeof(DescrizioneControllo) == 152);

constexpr int kMaxLettere = 100; // longest phrase the letter tables hold
constexpr int kSlotFrasiUsate = 36;

struct Dichiarazioni {
    std::string NomeAlunno; // UTF-8, exactly as typed
    int Livello = 0;        // 1..10, 0 when no level is selected
    std::int16_t TotFrasi = 0;
    int NumFrase = 0;
    std::string FraseScelta; // UTF-8
    std::string Residuo;     // UTF-8 tail of FraseScelta still to type
    bool FraseInCorso = false;
    bool Abbandono = false;
    int Errori = 0;
    int Battute = 0;
    double Secondi = 0;
    ContaTasti Tasti; // the keys of the exercise in play, letter by letter
    std::array<std::string, kSlotFrasiUsate> FrasiUsate{};
    std::array<Colore, kMaxLettere + 1> ColoriLettere{};
    std::int16_t SuonoAttivo = 0; // 0 off, -1 on; any non-zero counts as on
    std::string NomeEsercizio;

    // Master volume.
    std::uintptr_t MixerHandle = 0;
    DescrizioneControllo ControlloVolume{};
    std::int32_t EsitoMixer = 0;
    bool VolumeTrovato = false;
    std::int32_t VolumeValore = 0;
};

// A one-line text box (the pupil's name box AlunnoTxt).
class CasellaTesto {
public:
    virtual ~CasellaTesto() = default;
    virtual std::string Text() const = 0;
    virtual void Text(const std::string& testo) = 0;
};

// A text label of the main window.
class Etichetta {
public:
    virtual ~Etichetta() = default;
    virtual void Caption(const std::string& testo) = 0;
    virtual std::string Caption() const = 0;
};

// The level list LivelliCmb: selected item index, -1 when none.
class ComboLivelli {
public:
    virtual ~ComboLivelli() = default;
    virtual int ListIndex() const = 0;
    // Selects an item (or none with -1) and repaints; runs no change handler.
    virtual void ListIndex(int indice) = 0;
};

// Carriage return and line feed.
std::string ACapo();

// Asks the pupil's name, proposing the name box's text; the answer (empty
// when cancelled) goes to NomeAlunno and back into the name box.
void ChiediAlunno(Dichiarazioni& d, CasellaTesto& AlunnoTxt, Dialoghi& dialoghi);

// Waits the given seconds while events keep being handled; sleeps, never spins.
void Pausa(CicloEventi& ciclo, const Orologio& orologio, double secondi);

// A bevel around a control lying on the window, 8 units outside it on every
// side: light edges left and top, dark edges right and bottom (the other way
// round when sunken). The window's pen colour and width are restored.
void Cornice3D(SuperficieLinee& finestra, const Rettangolo& controllo, bool rialzata, int spessore);

} // namespace tastiella
