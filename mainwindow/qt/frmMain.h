// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the picture area OUT with the instructions or the last
// report, the control strip (START, level list, name box, volume knob, sound
// picture) and the menus File, Modifica and "?".
#pragma once

#include "common/Dichiarazioni.h"
#include "common/Servizi.h"
#include "mainwindow/Geometria.h"
#include "mainwindow/Istruzioni.h"
#include "mainwindow/qt/FinestraEsercizio.h"
#include "phrases/LivelliM.h"

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDial;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace tastiella {

class frmMain;
class AreaOUT;
class Immagine;

struct ServiziPrincipale {
    Dichiarazioni& d;
    const Orologio& orologio;
    Casuale& casuale;
    CicloEventi& ciclo;
    Dialoghi& dialoghi;
    DispositivoMci& Mci33;
    // Where "percorso.txt" lives.
    std::filesystem::path cartellaLavoro;
    // Opens the mixer and sets the first volume (says so when there is none).
    std::function<void()> ApriMixer{};
    std::function<void(std::int16_t nPosition)> Knob2_PositionChanged{};
    // Makes the exercise window; called once, at start-up, with this window.
    std::function<std::unique_ptr<FinestraEsercizio>(frmMain&)> creaEsercizio{};
    // Ends the program at once.
    std::function<void()> Termina{};
    CorniceNominale cornice{};
};

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(ServiziPrincipale servizi, QWidget* parent = nullptr);
    ~frmMain() override;

    // Prepares the whole run; call once, before the window is shown.
    void Form_Load();

    // Handlers.
    void cmdLetItRain_Click();
    void mnuAlunno_Click();
    void smnuLiv_Click(int livello);
    void LivelliCmb_Change();
    void mnuInfo_Click();
    void Mnusuono_Click();
    void Mci33_Done(std::int16_t NotifyCode);
    void Form_KeyPress(std::int16_t KeyAscii);
    void mnuEsci_Click();

    // What the exercise and the closing of an exercise use.
    ComboLivelli& LivelliCmb();
    CasellaTesto& AlunnoTxt();
    Etichetta& Label1();
    EtichettaOUT& Label2();
    EtichettaOUT& Label3(int indice);
    FinestraEsercizio* esercizio() { return esercizio_.get(); }

    const GeometriaPrincipale& geometria() const { return geometria_; }
    SuperficieLinee& superficie();

    // The menu whose entries follow the sound's state as it opens.
    QMenu* MnuModifuca() const { return MnuModifuca_; }

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    class Cliente;
    class Combo;
    class Casella;
    class EtichettaQt;

    void creaControlli();
    void creaMenu();
    void disegnaCornice();
    ServiziFrasi serviziFrasi();

    ServiziPrincipale s_;
    GeometriaPrincipale geometria_;

    Cliente* cliente_ = nullptr;
    QFrame* Frame1_ = nullptr;
    QPushButton* cmdLetItRain_ = nullptr;
    QComboBox* LivelliCmb_ = nullptr;
    QLabel* Label4_ = nullptr;
    QLineEdit* AlunnoTxt_ = nullptr;
    QLabel* Label1_ = nullptr;
    QDial* Knob2_ = nullptr;
    std::array<Immagine*, 2> Suonoimg_{};
    AreaOUT* OUT_ = nullptr;

    QMenu* mnuFile_ = nullptr;
    QMenu* MnuModifuca_ = nullptr;
    QMenu* mnuLivello_ = nullptr;
    QAction* mnuEsci_ = nullptr;
    QAction* mnuAlunno_ = nullptr;
    QAction* Mnusuono_ = nullptr;
    QAction* mnuInfo_ = nullptr;

    std::unique_ptr<Combo> combo_;
    std::unique_ptr<Casella> casella_;
    std::unique_ptr<EtichettaQt> etichetta1_;
    std::unique_ptr<FinestraEsercizio> esercizio_;
    bool caricata_ = false;
};

} // namespace tastiella
