#pragma once
// The file commands of the main window without the window: new document,
// open, save, save as, the file menu and the nine recent layout documents
// of the settings INI (section "Open File", keys "QmPlay_File1" to
// "QmPlay_File9", the most recent first).
//
// The window shows what these decide through FileHooks: the standard modal
// question box, the open and save dialogs, the recent entries of the file
// menu. Without a hook a question takes its default button, a dialog is
// cancelled and nothing is shown, so the commands run headless in tests.
//
// Every command that reads a document (open, the start-up, the screen list)
// names it only once the reader has read it (QM__MDI_Document_Read): a
// document that could not be read (damaged, refused, no regular file) leaves
// Sys_FileName and the caption on the layout still in memory. The writer
// never writes over a document that failed to read (Doc_IsUnread); save and
// the keep-or-save question take save as for it, where the user names the
// file again.

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace qm::mainwin {

// Answers and button sets of the standard modal question box.
enum class Answer { Yes, No, Cancel };
enum class Buttons { YesNo, YesNoCancel };

// One question: text, title, buttons, the default button; question icon.
struct Question {
    QString text;
    QString title;
    Buttons buttons = Buttons::YesNoCancel;
    Answer defaultAnswer = Answer::Cancel;
};

// The common dialog for opening or saving a layout document. The filter is
// written the stored program's way: description and patterns, each followed
// by "|" ("makeup file(*.zpp)|*.zpp;|all files|*.zp?").
struct FileDialog {
    bool save = false; // false: open (the file must exist); true: save (asks before replacing)
    QString filter;
    QString title;
    QString initDir;
    QString fileName;
    QString defaultExt; // save: the extension (without its dot) a name typed without one gets
};

struct FileHooks {
    // The standard modal question box; without it the default answer.
    std::function<Answer(const Question &)> Ask;
    // The open or save dialog: the chosen path, or nothing when cancelled.
    // Without it every dialog is cancelled.
    std::function<std::optional<QString>(const FileDialog &)> Dialog;
    // The standard modal message box (text, title, style). Without it the
    // program's message box is used.
    std::function<void(const QString &text, const QString &title, int32_t style)> Message;
    // Recent entry i (0 .. 8) of the file menu's history submenu: its
    // caption ("&1 path") and whether it is shown.
    std::function<void(int16_t entry, const QString &caption, bool visible)> Memo_Entry;
};

FileHooks &fileHooks();

// Module state of the file commands.
struct FileCmdState {
    QString Sys_FileToOpen;              // document the open command takes without its dialog
    std::array<QString, 9> Memo_Caption; // captions of the recent entries 0 .. 8
    std::array<bool, 9> Memo_Visible{};  // entries shown
    int16_t Tree_PageIndex = 0;          // page tree selection after a new document
};

FileCmdState &fileCmds();

// Asks a question through FileHooks::Ask (the default answer without it).
Answer Ask(const Question &q);

// Reads a document into screen s as its current document: Sys_FileName is
// name during the read (the reader's views show it); when the document was
// not read (missing and reported, damaged, refused, no regular file) it
// becomes unreadName again, in the caption too when the views follow. True
// when the screen holds the document (read, or new in its place when missing).
bool QM__MDI_Document_Read(int16_t screen, const QString &name, const QString &unreadName);

// The keep-or-save question before a command replaces the screen's layout.
// True when the command may go on (No, or Yes and the document was saved).
// extraBreak adds one more line break at the end of the text (the open command).
bool QM__MDI_File_Keep(int16_t screen, bool extraBreak);

// A new empty document on the screen; false when cancelled, when saving the
// old document failed or on an error.
bool QM__MDI_File_New(int16_t screen);
// Index 1 opens Sys_FileToOpen, any other value lets the user choose. The
// current screen.
void SSCmdOpen_Click(int16_t index);
// Save as, through the save dialog, for the current screen.
void QM__MDI_File_SaveAs();
// Save as for screen s (its record's name when it is not the current one);
// true when a name was chosen and the document written.
bool QM__MDI_File_SaveAs(int16_t s);
// True when a document of that name is saved only under a name asked for:
// an empty name, a bare new name ("Noname." and the extension), a document
// that failed to read.
bool File_NeedsName(const QString &name);
// Save; a bare "Noname." document and one that failed to read go to save as.
void QM__MDI_File_Save();
// The file menu: 0 new, 1 open, 2 save, 3 save as, 5 USB-disk export,
// 10 the demo of the current language, 13 exit. Other entries do nothing.
void I_FILE_Click(int16_t index);
// The recent-files submenu: 0 .. 8 open that document, 9 clears the list.
void I_FILE_Memo_Click(int16_t index);
// Mode 0 loads the menu entries from the INI; mode 1 puts file at the top
// of the list (an entry already in the list moves up, no duplicate is kept).
void QM__MDI_File_Memo_List(int16_t mode, const QString &file);

// The recent list as the INI holds it (up to the first empty key).
std::array<QString, 9> QM__MDI_File_Memo_Read();

// Filters of the dialogs for the current screen.
QString File_OpenFilter();
QString File_SaveFilter();
// A filter of the stored program's form as Qt dialogs want it
// ("makeup file(*.zpp) (*.zpp);;all files (*.zp?)").
QString File_FilterToQt(const QString &filter);
// The picture types of the editors' file choosers, three of them, each
// described by `caption` (text 419 or 548): "caption(*.bmp;...)|*.bmp;...;|"
// all pictures, then the common ones, then the drawings, without a closing
// "|". PNG is ours among the common ones.
QString File_PictureFilter(const QString &caption);

// Installs the file commands as the new-document hook of the layout reader
// and the file and recent-file commands of the main window's view, where none
// is installed.
void QM_FileCmds_Install();

} // namespace qm::mainwin
