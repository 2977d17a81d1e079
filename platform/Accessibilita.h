// SPDX-License-Identifier: GPL-3.0-or-later
// What the game paints, told to screen readers: the phrase in the exercise's
// picture area with how much of it is typed, and each panel of a status bar.
#pragma once

namespace tastiella {

// Installs the factory of the game's accessible interfaces; call once, after
// the application object exists. Calling it again does nothing.
void InstallaAccessibilita();

} // namespace tastiella
