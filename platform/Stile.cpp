// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Stile.h"

#include <QIcon>

namespace tastiella {

QIcon StileApplicazione::standardIcon(StandardPixmap quale, const QStyleOption* opzione,
                                      const QWidget* widget) const
{
    // Both toolbar extension buttons get an empty icon instead of the desktop style's.
    if (quale == SP_ToolBarHorizontalExtensionButton || quale == SP_ToolBarVerticalExtensionButton)
        return {};
    return QProxyStyle::standardIcon(quale, opzione, widget);
}

int StileApplicazione::styleHint(StyleHint quale, const QStyleOption* opzione,
                                 const QWidget* widget, QStyleHintReturn* risposta) const
{
    // Returning 0 makes dialog buttons show text without icons. Every other hint comes from the
    // base style.
    if (quale == SH_DialogButtonBox_ButtonsHaveIcons)
        return 0;
    return QProxyStyle::styleHint(quale, opzione, widget, risposta);
}

} // namespace tastiella
