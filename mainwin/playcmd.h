#pragma once
// The per-screen play command: the one way in which every play control
// outside the main window's own buttons (play bar, queue manager, consoles,
// the network receiver's commands, the settings dialogs) plays, pauses,
// stops, blacks and turns the pages of one display screen or of all of them.
//
// Codes (QM_ProPlay_Screen_Play_Key):
//    0 play      the screen's request is released; while the system plays a
//                stopped screen starts again (its cover hidden); while
//                nothing plays every screen starts through the main window
//    1 pause     request 1: the engine leaves the screen where it stands
//    2 stop      request 2, Play_StopMark 2: the screen stops at its next
//                step and is shown again
//    3 black     request 2, Play_StopMark 3: the screen stops and stays
//                black; while nothing plays it is covered black at once
//    4, 5        previous and next page, at once
//   99 toggle    0 or 2 by the play state
// Any other code changes nothing. Screen 0 addresses every screen; a
// disabled screen (ScreenInfo column 25 "1") is never touched.
//
// Requests go through the engine (engine/playstart.h Play_Request), which
// keeps a stop that a screen has not carried out yet: a later pause or
// release never replaces it, so no stop or black screen is lost.
//
// What the command needs of the main window comes through PlayCmdHooks, so
// that the command runs headless; the main window's play control installs
// them.

#include "mainwin/screenlist.h" // Screen_Disabled

#include <cstdint>
#include <functional>

namespace qm {

// The main window's operations that the command calls.
struct PlayCmdHooks {
    // Play control: all enabled screens in their play-out windows (mode 0),
    // and the editor's play of its current screen (index 0).
    std::function<void(int16_t mode, int16_t screen)> QM_Playing;
    std::function<void(int16_t index)> SSCmdPlay_Click;
    // Black screen while nothing plays: request 2 and the black cover.
    std::function<void(int16_t screen)> Screen_Black;
    // The play-out window of a screen (created when missing) hides its cover.
    std::function<void(int16_t screen)> Cover_Hide;
    // Page turns of a screen. Without them the page list turns and the
    // screen is shown again.
    std::function<void(int16_t screen)> SpinWordPage_SpinDown;
    std::function<void(int16_t screen)> SpinWordPage_SpinUp;
    // The screen's play timer looks at the screen again at once (a request
    // changed); without it the next tick of the timer sees the change.
    std::function<void(int16_t screen)> PlayTimer_Wake;
};

PlayCmdHooks &playCmdHooks();

// The pending stop of the system (1 stop all and return to the editor,
// 2 stop, 3 black screen, 0 none); the system timer completes it. One value
// with the globals' Play_StopMode.
int32_t &Play_StopMark();

} // namespace qm

// The per-screen play command (codes above); screen 0 = all screens. It
// returns without running the event loop: the screens act on it at their
// next step.
void QM_ProPlay_Screen_Play_Key(int16_t code, int16_t screen);
