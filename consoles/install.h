#pragma once

// Wiring of the operator consoles into a program: each console fills the
// hooks of the main window and its neighbours that it answers, chaining
// QM__MDI::Command_Later for the menu entries it opens.

class QM__MDI; // mainwin/mainwindow.h

namespace qm::consoles {

void PlayBar_Install(QM__MDI &mdi); // the floating play bar and its command codes
void FileList_Install(QM__MDI &mdi); // the file panel and the layout file list
void MediaWin_Install(QM__MDI &mdi); // the media player window
void TextConsole_Install(QM__MDI &mdi); // the console frame and the stage-text console window
void TextPlay_Install(QM__MDI &mdi); // the stage-text grid and its play
void ViewConsole_Install(QM__MDI &mdi); // the live-broadcast console
void QueueCall_Install(QM__MDI &mdi); // the queue-calling console
void Match_Install(QM__MDI &mdi); // the sports-match console
void Notice_Install(QM__MDI &mdi); // the notice manager

// All of them, in the order above. Once per program run, after the
// main window's own hooks and the editor's modules are installed.
void Consoles_Install(QM__MDI &mdi);

} // namespace qm::consoles
