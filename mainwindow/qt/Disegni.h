// SPDX-License-Identifier: GPL-3.0-or-later
// Widgets of the main window that paint themselves: the picture area OUT with
// its transparent labels, and images stretched to their control.
#pragma once

#include "mainwindow/Istruzioni.h"

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>

namespace tastiella {

// An image showing a picture stretched to the whole control.
class Immagine : public QWidget {
    Q_OBJECT
public:
    Immagine(const QString& risorsa, QWidget* parent);
    ~Immagine() override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString nome_;
};

// OUT: a sunken 3-D border around the town at night, the program icon in
// its corner (Image1(0)) and, over them, Label2, Label3(0) and Label3(1) in
// that order, so the light cyan text lies in front of its black shadow.
// What is shown survives being covered: it is painted from the labels.
class AreaOUT : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBordo = 2; // pixels of the sunken border

    explicit AreaOUT(QWidget* parent);
    ~AreaOUT() override;

    EtichettaOUT Label2{{-60, -60, 5655, 3015}};
    EtichettaOUT Label3_0{{0, 2160, 5625, 3735}};
    EtichettaOUT Label3_1{{0, 0, 5625, 3735}};

    // Labels in painting order, back to front.
    std::array<const EtichettaOUT*, 3> etichette() const { return {&Label2, &Label3_0, &Label3_1}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    // Tab stops here: the focus shows, so the pupil sees where it is.
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // What a screen reader reads: the instructions or the report.
    void descrivi();
};

// Label text as the painter wants it: every CR LF, lone CR or lone LF is one
// line end.
QString RigheEtichetta(const std::string& testo);

// The font a label's text is painted in: its own, made smaller only when
// the text, wrapped at word breaks, would not fit the label whole.
QFont CarattereCheEntra(const QString& righe, QFont carattere, const QSizeF& spazio);

} // namespace tastiella
