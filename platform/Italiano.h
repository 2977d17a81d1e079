// SPDX-License-Identifier: GPL-3.0-or-later
// The game speaks Italian under every locale: it is an Italian typing
// course. Its own texts show as written (they are marked for Qt's tools so
// they can be found, and no translation of them is ever installed); the
// toolkit's own texts (a field's context menu, dialog buttons) come in
// Italian too.
#pragma once

class QTranslator;

namespace tastiella {

// Loads the toolkit's Italian texts into `traduzioneQt` and installs it
// (the application must exist); false when the system has none.
bool InstallaItaliano(QTranslator& traduzioneQt);

} // namespace tastiella
