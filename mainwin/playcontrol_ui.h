#pragma once
// The main window's side of the play control (mainwin/playcontrol.h) and
// of the timers (mainwin/timers.h): the play-out windows placed, shown,
// hidden, covered black; the main window hidden and shown; the editing
// controls locked; the play entries of the menus and tool bar (system menu
// 0, 3, 4, 5, the play options, the play menu, button 16 and its drop-down);
// the play keys of the editor (F7 preview, F8 play, F9 play every screen);
// what a press on a play-out window reads and opens (the play menu, the play
// options); the status bar's marquee and the mouse state for the idle
// pointer.

class QM__MDI;

namespace qm::mainwin {

// Installs the play control (PlayControl_Install) and every window hook
// above on the main window. Once, after the window's own Hooks_Install.
void PlayControl_Window_Install(QM__MDI &mdi);

} // namespace qm::mainwin
