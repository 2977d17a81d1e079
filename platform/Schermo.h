// SPDX-License-Identifier: GPL-3.0-or-later
// How frames reach the X server, chosen before the toolkit connects to it.
#pragma once

namespace tastiella {

// Frames go through the X connection's socket rather than a shared-memory
// segment. With shared memory the toolkit must wait for the server to have
// read a frame before it paints the next one into the same memory: a round
// trip to the server, and two thread wakes, for every frame of a falling
// phrase. Through the socket a frame is sent and the program goes on; the
// pictures are small, so the copy costs less than the wait. A
// QT_XCB_NO_MITSHM the user has set is left as it is.
//
// Made before the QApplication; once the application exists,
// applicazioneCreata() takes the setting back out of the environment, so it
// is not passed on to other programs.
class FotogrammiNelSocket {
public:
    FotogrammiNelSocket();
    void applicazioneCreata();

private:
    bool impostato_ = false;
};

} // namespace tastiella
