#pragma once
// The console frame: what the stage-text console (work mode 9) and the
// live-broadcast console (work mode 8) share, without a window.
//
//   settings file   three lines of comma-separated fields in the program folder:
//                   1 product line + suffix (", PlayText"), version, date (not read);
//                   2 the 50-column settings string, Sys_FileName;
//                   3 the memo text (a double quote stored as character 31), "" (not read)
//   settings string columns 1-20 window width, height, left, top (pixels, five
//                   zero-padded digits), 21 password lock ("1" on), 22 console level
//                   ("0" general, "1" standard, "2" professional); the stage text
//                   adds 23 play mode and 24-28 move-up points
//   place           left, top, width and height at start, checked against the display
//   frames          two fold-out frames over the window: 0 settings, 1 files; at
//                   most one shown
//   file frame      buttons 0 previous page, 1 next page, 2 play, 3 stop, on Cur_Screen;
//                   a listed document opened into the current screen
//   close           the window's close box runs the main window's exit command
//
// The settings file is read leniently: a missing, short or garbled file gives
// the defaults where it gave nothing (reported once, title text 223), never a
// crash; it is written whole or not at all.
//
// A console is one ConsoleFrame over its kind (its file and its two strings)
// and its window's hooks; the frame widgets of consoles/consoleframe_ui.h
// drive it.

#include <QByteArray>
#include <QDate>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

namespace qm::consoles {

inline constexpr int Console_Columns = 50;
// Window sizes in the stored twips become pixels at this fixed rate.
inline constexpr int Console_TwipsPerPixel = 15;

// The live state of the stage-text and the live-broadcast console (one value
// for both): 1 while the console plays or is live; set by the consoles,
// cleared by the main window at start-up and when it leaves play-out after
// the play bar's close.
struct ConsolePlayState {
    int16_t Play_Console = 0;
};
ConsolePlayState &consolePlay();

// What the consoles need of the rooms above them (the program's wiring fills it).
struct ConsoleHooks {
    // The help window with a numbered help text (admin's Help_Info).
    std::function<void(int32_t text)> Help_Info;
};
ConsoleHooks &consoleHooks();

// One console built from the frame.
struct ConsoleKind {
    QString cfgName;                       // "qmtext.cfg", "qmview.cfg"
    QString suffix;                        // ", PlayText", ", PlayView" (line 1)
    std::function<QString &()> settings;   // the 50-column settings string
    std::function<QString &()> memo;       // the line 3 text
};

// ---- settings file -----------------------------------------------------------------------

struct ConsoleCfg {
    QString settings; // 50 columns
    QString fileName; // Sys_FileName
    QString memo;     // line 3, quote escape turned back
};

struct ConsoleCfgRead {
    ConsoleCfg cfg;  // what was read; defaults (50 blanks, empty) where nothing was
    bool ok = false; // all three lines were there
    QString error;   // why not (the box's first line)
};

// The settings string padded with blanks or cut to 50 columns.
QString Console_Fit(const QString &settings);
// Reads the bytes of a settings file (ANSI code page, CR LF or LF lines).
// Lines beyond the third are ignored; fields beyond those used too.
ConsoleCfgRead Console_Cfg_Parse(const QByteArray &bytes);
// The bytes of a settings file; the memo's double quotes become character 31.
QByteArray Console_Cfg_Format(const ConsoleCfg &cfg, const QString &suffix, const QString &productLine,
                              const QString &versionText, const QDate &today);
// Sys_AppPath + the kind's file name.
QString Console_CfgPath(const ConsoleKind &kind);
// Reads the kind's file; a file that cannot be opened or read shows one box
// (the error, a line break and the path; title text 223; error icon).
ConsoleCfgRead Console_Cfg_Read(const ConsoleKind &kind);
// Writes the file whole (a temporary file renamed): false with the error
// when it could not be written; what was there before stays then.
bool Console_Cfg_Write(const ConsoleKind &kind, const ConsoleCfg &cfg, QString *error = nullptr);

// ---- settings string ---------------------------------------------------------------------

// Column 21: the password lock.
bool Console_Lock(const QString &settings);
void Console_Lock_Set(QString &settings, bool on);
// Column 22 as a level 0, 1 or 2 (anything else counts as 0).
int16_t Console_Level(const QString &settings);
void Console_Level_Set(QString &settings, int16_t level);

// The window's place at start from columns 1-20 on a display of that size:
// a left below 1 or at or beyond the display's width becomes (display width -
// designed width) / 2, a top likewise; a width not positive or beyond the
// display's width becomes 100, a height likewise 50 (the window's minimum
// size then applies).
QRect Console_Place(const QString &settings, const QSize &designed, const QSize &display);
// Columns 1-20 from the window's place in the normal state.
void Console_Place_Store(QString &settings, const QRect &normal);

// ---- the frame ---------------------------------------------------------------------------

// What the frame asks of its window and of the main window.
struct ConsoleFrameHooks {
    // Frame i (0 settings, 1 files) shown or hidden.
    std::function<void(int16_t index, bool shown)> Frame_Visible;
    // The lock box and the level options show the settings string.
    std::function<void(bool locked, int16_t level)> Settings_Show;
    // The console's own effect of a level on the main window (menus, bars),
    // after Sys_EditLevel[0] was set.
    std::function<void(int16_t level)> Level_Apply;
    // The window's place while it is in the normal state (not minimised,
    // not maximised); false otherwise.
    std::function<bool(QRect &pixels)> Window_Normal;
    // The main window's page turns of a screen (SpinWordPage_SpinDown / Up).
    std::function<void(int16_t screen, bool down)> Page_Spin;
    // The main window's open command (SSCmdOpen_Click: 1 Sys_FileToOpen, 0
    // the dialog). Without it mainwin's SSCmdOpen_Click.
    std::function<void(int16_t index)> Open;
    // After a document was opened from the list (the stage text plays it
    // when the screens play out).
    std::function<void(const QString &path)> Opened;
    // The Yes/No question before a delete: true for Yes.
    std::function<bool(const QString &text, const QString &title)> Ask_YesNo;
    // The plain error box (text, title, style); without it the program's box.
    std::function<void(const QString &text, const QString &title, int32_t style)> Plain_Box;
    // The main window's exit command; without it mainwin's IDD_EXIT_Click.
    std::function<void()> Main_Exit;
};

class ConsoleFrame {
public:
    explicit ConsoleFrame(ConsoleKind kind);

    ConsoleFrameHooks hooks;
    const ConsoleKind &Kind() const { return kind_; }
    QString &Settings() const { return kind_.settings(); }

    // Start: the settings file into the settings string, Sys_FileName and the
    // memo (the box of a failed read shown once).
    ConsoleCfgRead Cfg_Load();
    // The exit (IDD_EXIT_Click): columns 1-20 from the window's place when it
    // is in the normal state, then the file written; a failure shows the error
    // box (text 1) and the exit goes on. False when it failed.
    bool IDD_EXIT_Click();

    // The lock box and the level options from the settings string.
    void LIST_UpDn();
    // Sys_EditLevel[0] from column 22, then the console's own Level_Apply.
    void Level_Set();
    // The lock box and the level options (ignored while Sys_Loading is 0).
    void CheckSet_Click(bool ticked);
    void OptSet_Click(int16_t index);

    // Frame i toggled, the other hidden; -1 when none is shown.
    void Frame_Show(int16_t index);
    void Frame_Hide(int16_t index);
    int16_t Frame_Shown() const { return shown_; }

    // File frame buttons 0 previous page, 1 next page, 2 play, 3 stop, on Cur_Screen.
    void CmdPlay_Click(int16_t index);
    // A chosen document of the list's folder (double-click, Enter, the open
    // file button): Sys_FileName and Sys_FileToOpen, then the main window's
    // open command; nothing without a name. Opened follows when it was read.
    void File_Open(const QString &folder, const QString &name);
    // Delete in the list: after the question (text 413 and the path, title
    // text 7), removes the chosen name only when it is a regular file (no
    // link, no folder) directly inside folder. True when removed.
    bool File_Delete(const QString &folder, const QString &name);

    // The close box: the main window's exit command decides (the close itself
    // is always refused).
    void Close_Request();

private:
    ConsoleKind kind_;
    int16_t shown_ = -1;
};

// A name that stays inside its folder: not empty, no separator, not "." or "..".
bool Console_PlainName(const QString &name);

} // namespace qm::consoles
