// SPDX-License-Identifier: GPL-3.0-or-later
// A status bar of text panels with widths in twips; one panel may be a date
// panel that keeps itself current.
#pragma once

#include "common/Barra.h"

#include <QLocale>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QTimer;

namespace tastiella {

class BarraStato : public QWidget, public BarraPannelli {
    Q_OBJECT
public:
    // Design widths in twips, which are also the panels' minimum widths;
    // pannelloData is the 1-based date panel, 0 for none.
    explicit BarraStato(std::vector<double> larghezzeDesign, int pannelloData = 0,
                        QWidget* parent = nullptr);

    // The exercise window's seven panels: date, time, seconds, errors,
    // keystrokes, level, phrase.
    static std::vector<double> larghezzeEsercizio();

    int Count() const override;
    double Width(int pannello) const override;
    void Width(int pannello, double twips) override;
    double MinWidth(int pannello) const override;
    double WidthBarra() const override;
    void Text(int pannello, const std::string& testo) override;
    std::string Text(int pannello) const override;

    // What the panel shows: its text, or today's short date on the date panel.
    QString testoMostrato(int pannello) const;
    // Where the panel lies, in the bar's pixels.
    QRect rettangoloPannello(int pannello) const;
    // What each panel is about, for a screen reader (its text is its name).
    void descrizioni(std::vector<QString> testi) { descrizioni_ = std::move(testi); }
    QString descrizione(int pannello) const;

    // Whether the date follows the system's short form, or is Italian: a
    // machine with no locale set (C or POSIX) still shows Italian dates.
    // `ambiente` reads an environment variable (null when unset).
    static bool dataItaliana(const std::function<const char*(const char*)>& ambiente);
    // The locale the date panel writes in.
    static QLocale localeData();
    // Design height, twips.
    static constexpr double kAltezza = 495;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void armaMezzanotte();
    void annunciaPannello(int pannello);
    bool valido(int pannello) const { return pannello >= 1 && pannello <= Count(); }

    struct Pannello {
        double larghezza;
        double minima;
        std::string testo;
    };
    std::vector<Pannello> pannelli_;
    std::vector<QString> descrizioni_;
    int pannelloData_;
    QTimer* mezzanotte_ = nullptr;
};

} // namespace tastiella
