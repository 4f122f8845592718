#pragma once
// The window side of the start-up, the shut-down and the file commands of
// the editor program: what the headless sequences (mainwin/startup.h,
// mainwin/shutdown.h, mainwin/filecmds.h) ask of the main window, its
// question boxes and dialogs, and of the play-out windows.

#include <QRect>

#include <cstdint>

class QM__MDI;

namespace qmplay {

// Installs every hook on the main window (after its own Hooks_Install).
void Wire(QM__MDI &mdi);

// Places every enabled screen's play-out window on its rectangle; shows them
// (and hides the main window in the editor interface) when show is true,
// else leaves them hidden. A disabled screen's window is hidden.
void Playout_Place(QM__MDI &mdi, bool show);

// The rectangle of screen s from its record (display pixels).
QRect Screen_Rect(int16_t s);

} // namespace qmplay
