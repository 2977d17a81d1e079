// SPDX-License-Identifier: GPL-3.0-or-later
// The exercise window: the picture area where the letters fall, the info line
// in its only menu, the status bar and the 250 ms clock. It forwards its
// events to the Esercizio and paints what the Esercizio records.
#pragma once

#include "common/Barra.h"
#include "common/Superficie.h"
#include "engine/Esercizio.h"

#include <QWidget>

#include <memory>
#include <string>

class QMenuBar;
class QMenu;
class QTimer;
class QStyle;

namespace tastiella {

class AreaTesto;
class BarraStato;

class OUTFrm01 : public QWidget {
    Q_OBJECT
public:
    explicit OUTFrm01(ServiziEsercizio servizi, QWidget* parent = nullptr);
    ~OUTFrm01() override;

    Esercizio& esercizio();
    BarraPannelli& Sb1();
    // The window's own line surface in twips of the client area (below the
    // menu bar); painted under the child controls.
    SuperficieLinee& superficie();
    // Outer rectangle of OUTpct in the window's twips.
    Rettangolo OUTpctRettangolo() const;
    void spostaOUTpct(double leftTwips, double topTwips);
    void Caption(const std::string& testo);
    // Shows the window modally over its owner; returns once it has been
    // hidden again (end of the exercise or ESC). The exercise runs inside.
    void mostraModale(QWidget* proprietario);

    // For tests and the painter.
    AreaTesto& OUTpct();
    QMenu& vuota();
    QTimer& Timer1();

signals:
    // The window was hidden by the program (end of the exercise or ESC).
    void nascosta();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    class Vista;
    class Linee;
    void disponi();
    // Tells the picture area which phrase it shows and how much is typed.
    void descriviFrase();
    int altezzaMenu() const;
    // Sets Timer1 for the exercise clock's next useful quarter.
    void programmaOrologio();

    ServiziEsercizio servizi_;
    QMenuBar* menuBar_ = nullptr;
    QMenu* vuota_ = nullptr;
    AreaTesto* OUTpct_ = nullptr;
    BarraStato* Sb1_ = nullptr;
    QTimer* Timer1_ = nullptr;
    std::unique_ptr<QStyle> stileMenu_;
    std::unique_ptr<Linee> linee_;
    std::unique_ptr<Vista> vista_;
    std::unique_ptr<Esercizio> esercizio_;
    double OUTpctLeft_ = 120, OUTpctTop_ = 300;
    int altezzaMenu_ = 0;
    bool attivazioneInCoda_ = false;
    bool orologioInMoto_ = false;
};

} // namespace tastiella
