#pragma once
// The layout file list QM_FileOpen without its window: the documents of a
// folder ("*.zpp") in a file panel, and the play of the chosen one on the
// screens that the play bar has chosen (its screen choice, 0 all screens,
// n screen n, whether the bar is shown or not).
//
// The play (a double-click or Enter on a listed document, and the open
// button's follow-up for the document it opened):
//  1. every addressed screen whose layout is modified (disabled screens are
//     not played and not asked for) gets the keep-or-save question naming
//     its own document; cancel ends, yes saves it (a failed save ends), no
//     goes on;
//  2. the document is the chosen entry of the list (a double-click, Enter)
//     or the one the open button opened: Sys_FileListName takes its name,
//     the window's caption too;
//  3. the play command of a file record whose columns 65-67 hold the
//     choice reads it into each addressed screen and plays them. A document
//     that is not there is reported by it, and Sys_FileName stays on the
//     layout still in memory.
// Enter or a double-click without a chosen entry does nothing.

#include "consoles/filepanel.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QM__MDI;

namespace qm::consoles {

class QM_FileOpen;

// What the play asks of the window.
struct FileListHooks {
    // The window's caption.
    std::function<void(const QString &caption)> Caption_Set;
};

// Module state of the layout file list (qm::ctx()).
struct FileListState {
    FileListHooks hooks;
    QPointer<QM_FileOpen> window; // created at its first showing, then kept
};

FileListState &fileList();

// The play bar's screen choice as the file list takes it: the bar's choice
// once the bar is loaded; before that the main window's stand-in (its
// choice while shown, else Play_BarScreen). 0 all screens.
int16_t FileList_Choice();
// The screens a choice addresses, in order (0 or one above the screen
// count: every screen), disabled ones left out.
std::vector<int16_t> FileList_Screens(int16_t choice);
// The 150-column entry of the play: only columns 65-67 set, the choice as
// three digits.
QString FileList_Entry(int16_t choice);
// Step 1 above for the screens of a choice; false when the play must end.
bool FileList_KeepScreens(int16_t choice);

// Form_Load: the panel starts in Sys_FilePath (without writing it), and
// Sys_FileListName becomes Sys_FileName.
void FileList_Load(FilePanelModel &panel);
// FileOpenBox_DblClick and Enter in the list: plays the chosen entry;
// false when nothing was played (no entry chosen, the question cancelled,
// a failed save, a missing document).
bool FileList_DblClick(FilePanelModel &panel);
// The open button's follow-up: plays the document just opened (path).
bool FileList_OpenFollow(const QString &path);
// Plays folder + name on the bar's choice (steps 1 to 3).
bool FileList_Play(const QString &folder, const QString &name);

// I_PLAY_Show entry 1: the window shown (created at its first showing).
void FileList_Show(QM__MDI &mdi);
// The open file list's panel read again (documents saved or removed).
void FileList_Refresh();

} // namespace qm::consoles
