#pragma once
// Reading and writing a screen's layout document: QMF_Read_File and
// QMF_Write_File, called by the main window's members of the same names, by
// the consoles, the queue player, the network programs and the export. They
// need no window: what they do to the main window's views goes through the
// hooks below, which the windows install; without them nothing is shown.

#include "layout/document.h"

#include <QDateTime>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

namespace qm {

// What the layout documents need of the windows and the screen list.
struct LayoutHooks {
    // Width and height of the screen's rectangle (its ScreenRecord). Without
    // it documents are read unscaled and written with the design size that
    // Doc_ScreenText already holds.
    std::function<QSize(int16_t screen)> Screen_Size;
    // The main window's new document (QM__MDI_File_New); without it the
    // layout is emptied here and named "Noname." + the screen's extension.
    std::function<bool(int16_t screen)> File_New;
    // The standard modal Yes/No question with the question icon, No the
    // default; true for Yes. Without it the answer is No.
    std::function<bool(const QString &text, const QString &title)> Ask_YesNo;
    // Shows the screen's current page on its canvas (Win_PageList).
    std::function<void(int16_t screen)> Win_PageList;
    // Main window caption: Sys_CaptionHead followed by the document path.
    std::function<void(const QString &path)> Caption_Set;
    // Page tree of the layout editor: rebuild (Tools_Add_TreePage) and pass
    // its selected node to its click handler (TreeViewPage_NodeClick).
    std::function<void(int16_t screen)> Tools_Add_TreePage;
    std::function<void()> TreeViewPage_NodeClick;
    // First status-bar panel of the queue manager (work mode 3) or of the
    // network controller (work mode 4): the current layout document.
    std::function<void(const QString &path)> StatusBar_Document;
    // The renderer lays the text pages of the stage-text window out anew at
    // its next drawing (its page table's state 2); the stage-text console
    // reloads its line grid (work mode 9).
    std::function<void()> Text_PagesAnew;
    std::function<void()> LIST_UpDn_Refresh;
    // Date and time written into documents; without it the present moment.
    std::function<QDateTime()> Now;
};

LayoutHooks &layoutHooks();

// 1 when the editor interface is shown (work modes 0, 1, 7, 8 and 9), else the work mode.
int32_t Sys_EditMode();

namespace doc {
// Largest document read, in bytes.
inline constexpr qint64 MaxDocumentBytes = qint64(1) << 30;

// Reads a document file into a fresh layout (see readDocument). A file that
// is no regular file (a folder, a device, a pipe: refused before it is read,
// without waiting), that cannot be opened, or one above MaxDocumentBytes is
// an error.
ReadResult readDocumentFile(const QString &path, const ReadOptions &opt, ScreenLayout &out,
                            DocScreenFields &fields);
} // namespace doc

// Documents that failed to read in this run (damaged, refused, no regular
// file). No write replaces one of them, so that the layout left in memory by
// the failed read never goes over the file; the user lifts that by naming the
// file again in Save As (Doc_NameAgain). A document read whole later is
// writable again. Bare names are taken in the program folder.
bool Doc_IsUnread(const QString &fileName);
void Doc_NameAgain(const QString &fileName);

} // namespace qm

// Reads a layout document into the layout of a screen, scaled to the screen.
// The layout is replaced only when the document was read; a failed read
// reports the error, sets Sys_LoadError and keeps the previous layout and its
// modified flag. A missing document becomes a new one in the editor and the
// controller while nothing plays; elsewhere it is reported. Doc_LastRead
// tells the outcome. The caller names the document (Sys_FileName) before the
// read and takes the name back when it was not read: callers in the main
// window go through QM__MDI_Document_Read (mainwin/filecmds.h), which does.
void QMF_Read_File(const QString &fileName, int16_t screen);

// Writes a screen's layout document. index 10 and 11 write an export copy
// (the modified flag and the caption stay); any other index is a save. The
// document is replaced only once it was written whole (where its folder
// refuses the temporary file but the document may be written, it is written
// in place, with a run-log line); a failure reports the error and leaves the
// old document, the modified flag and the caption. A document that failed to
// read (Doc_IsUnread) is not written: text 30025 says so.
void QMF_Write_File(int16_t index, const QString &fileName, int16_t screen);

// Writes the document `from` as it is stored, read for screen s (its size,
// the widths of the layout's texts), into `to`: bare (paths cut to their
// names) when exportMode. The layout in memory is left alone, so what was
// done to it since its own read (the windows the display gives the text
// notice area) never reaches the copy. False, with the reader's or the
// writer's message in *error, when the document cannot be read or the copy
// not written.
bool QMF_Copy_File(const QString &from, const QString &to, int16_t screen, bool exportMode,
                   QString *error = nullptr);
