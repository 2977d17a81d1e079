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
// gets no icon; everything else is the desktop's style.
class StileApplicazione : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap quale, const QStyleOption* opzione = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace tastiella
