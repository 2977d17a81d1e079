// SPDX-License-Identifier: GPL-3.0-or-later
// A keyboard with the Italian layout, each key coloured by the share of
// wrong keys typed in its place: for a pupil or for the whole class. The
// share is also written on the key and told by a denser pattern, so the
// picture reads in black and white print; the counts show on demand.
#pragma once

#include "registro/Tasti.h"

#include <QWidget>

class QPainter;

namespace tastiella {

class TastieraErrori : public QWidget {
public:
    explicit TastieraErrori(QWidget* genitore = nullptr);

    // `chi` names whose keys they are, for a screen reader.
    void imposta(const RiepilogoTasti& r, const QString& chi);
    // A key is coloured once asked this often (a class's keyboard asks more).
    void setMinimo(int minimo) { minimo_ = minimo; }

    // Draws the keyboard into `dove`: the window and the printed page share it.
    static void disegna(QPainter& p, const QRectF& dove, const RiepilogoTasti& r,
                        int minimo = kMinimoChiesteAlunno);
    // The counts of the key at `punto` of a keyboard drawn into `dove`.
    static QString descrizioneTasto(const QRectF& dove, const QPointF& punto,
                                    const RiepilogoTasti& r, int minimo = kMinimoChiesteAlunno);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int larghezza) const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    RiepilogoTasti r_;
    int minimo_ = kMinimoChiesteAlunno;
};

} // namespace tastiella
