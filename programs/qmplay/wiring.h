#pragma once
// The editor program's own part of the start-up: where its play-out windows
// wait and when they show. The main window gives the headless sequences
// (mainwin/startup.h, mainwin/shutdown.h, mainwin/filecmds.h) everything
// else they ask of it.

#include <QRect>

#include <cstdint>

class QM__MDI;

namespace qmplay {

// Adds the program's hooks to those of the main window (after its own
// Hooks_Install): the placing and showing of the play-out windows.
void Wire(QM__MDI &mdi);

// Installs the modules above the main window in the order the program
// needs them: the play control, the tree editor (in front of the play
// control's menu entries), the hosted media with their timers, and the
// canvas's links to the media, the play control and the tree editor.
// The editor program's start and its end-to-end tests share it.
void Modules_Install(QM__MDI &mdi);

// Places every enabled screen's play-out window on its rectangle; shows them
// (and hides the main window in the editor interface) when show is true,
// else leaves them hidden. A disabled screen's window is hidden.
void Playout_Place(QM__MDI &mdi, bool show);

// The rectangle of screen s from its record (display pixels).
QRect Screen_Rect(int16_t s);

} // namespace qmplay
