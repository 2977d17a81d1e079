// SPDX-License-Identifier: GPL-3.0-or-later
// A status bar of text panels, numbered from 1, with widths in twips.
#pragma once

#include <string>

namespace tastiella {

class BarraPannelli {
public:
    virtual ~BarraPannelli() = default;
    virtual int Count() const = 0;
    virtual double Width(int pannello) const = 0;
    // A width below the panel's minimum is kept at the minimum, so a panel
    // never gets a negative width.
    virtual void Width(int pannello, double twips) = 0;
    virtual double MinWidth(int pannello) const = 0;
    // The width of the whole bar, twips.
    virtual double WidthBarra() const = 0;
    virtual void Text(int pannello, const std::string& testo) = 0;
    virtual std::string Text(int pannello) const = 0;
};

} // namespace tastiella
