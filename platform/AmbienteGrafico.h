// SPDX-License-Identifier: GPL-3.0-or-later
// How the toolkit wakes and how frames reach the X server, chosen before the
// toolkit starts.
#pragma once

#include <array>

namespace tastiella {

// Three choices of the toolkit's, read from the environment when the
// application is made:
//
// - Frames go through the X connection's socket rather than a shared-memory
//   segment (QT_XCB_NO_MITSHM). With shared memory the toolkit must wait for
//   the server to have read a frame before it paints the next one into the
//   same memory: a round trip to the server, and two thread wakes, for every
//   frame of a falling phrase. Through the socket a frame is sent and the
//   program goes on; the pictures are small, so the copy costs less than the
//   wait. The exercise's picture area, which changes 60 times a second,
//   keeps its own shared memory and never waits (VetrinaX11).
// - The toolkit's own event loop rather than GLib's (QT_NO_GLIB). The game
//   uses nothing that needs GLib's loop, which adds bookkeeping of its own
//   to every wake: at 60 frames a second, and at four clock ticks a second
//   while the letters rest.
// - On a Wayland session with XWayland (WAYLAND_DISPLAY and DISPLAY both
//   set), the X platform (QT_QPA_PLATFORM=xcb): the exercise window is placed
//   exactly over the main window, which a Wayland client may not do.
//
// - Without a session bus (no DBUS_SESSION_BUS_ADDRESS and none at
//   $XDG_RUNTIME_DIR/bus: a lab machine started without a desktop session,
//   a kiosk), no bus (DBUS_SESSION_BUS_ADDRESS=disabled:). The toolkit's
//   accessibility bridge asks for the session bus at start-up, and the D-Bus
//   library would launch one of its own for the X display: a daemon and
//   about 20 ms, and a daemon left running, for a bus no screen reader
//   listens on (a screen reader finds programs through the session bus).
//   It stays for the whole run: the bridge may ask later.
//
// A variable the user has set is left as it is. Made before the
// QApplication; once the application exists, applicazioneCreata() takes the
// settings back out of the environment, so they are not passed on to other
// programs.
class AmbienteGrafico {
public:
    AmbienteGrafico();
    void applicazioneCreata();

private:
    std::array<bool, 3> impostate_{};
};

} // namespace tastiella
