// SPDX-License-Identifier: GPL-3.0-or-later
// The application's style: the desktop's own, less what costs start-up time
// and never shows.
#pragma once

#include <QProxyStyle>

namespace tastiella {

// Every menu bar makes an overflow button, which never shows in the game's
// fixed-size windows. The style reads its icon from files that the image
// reader can only identify by loading every image plugin installed: a good
// part of the start-up time, for a picture nobody sees. Here the button
// gets no icon.
//
// The buttons of the message and name boxes ("OK", "Annulla") carry their
// words only, as the game's boxes always have: looking up the desktop's icon
// theme for them cost a quarter of the start-up on a machine whose first
// window is the box about the mixer. Everything else is the desktop's style.
class StileApplicazione : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap quale, const QStyleOption* opzione = nullptr,
                       const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint quale, const QStyleOption* opzione = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* risposta = nullptr) const override;
};

} // namespace tastiella
