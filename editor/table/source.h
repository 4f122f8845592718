#pragma once
// The source tabs of the table editors, without widgets: the table text tab
// (tab 2 of the table editor, table-text items "19") and the database tab
// (tab 3 of the table editor for a table filled from a database, tab 2 of the
// database editor). The tab widgets (textsourcepage.h, dbsourcepage.h) show
// what these return and forward their events here.
//
// Every handler re-reads the current item first: a timer may have drawn
// another table between two events and left its source in the shared
// working copy. Handlers trap their errors (the plain warning box) and do
// nothing while a window fills its controls.
//
// What reaches the desktop: the table-text view opens a regular file with
// the desktop's program for it (never a command line); the database tool
// opens an Access file the same way after its ending is checked, and the
// ODBC administrator is the program named by the key "OdbcAdmin" of section
// "Linux" of qmplay.ini (none by default: a message says where unixODBC
// keeps its data sources). A password typed into a connection string is
// stored only after a warning that layouts carry it readable.

#include "editor/table/tableedit.h"
#include "tables/dbsource.h"
#include "tables/tabletext.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace qm::editor::table {

// Own texts of the source tabs.
enum : int32_t {
    Text_DatabaseTab = 30640,     // the table editor's database tab
    Text_NoOdbcAdmin = 30641,     // no administrator program is set; where unixODBC keeps its files
    Text_OdbcAdminFailed = 30642, // %1 could not be started
    Text_PasswordWarning = 30643, // a password goes readable into the layout
};

// What the tabs need of the desktop and of the dialogs; unset entries do
// nothing (a question unanswered counts as No, a dialog as cancelled).
struct SourceHooks {
    std::function<bool(const QUrl &url)> Open_Url; // QDesktopServices::openUrl
    std::function<int64_t(const QString &program, const QStringList &arguments)> Process_Start;
    std::function<void(int32_t text)> Help_Info;
    // The open dialog of the table-text file; the chosen full path or "".
    std::function<QString(const qm::TableTextFileChoice &choice)> Choose_TextFile;
    // The open dialog of an Access file (title, filter, start file); the path or "".
    std::function<QString(const QString &title, const QString &filter, const QString &file)> Choose_DbFile;
    // Our ODBC connection dialog; the connection string or "" (cancelled).
    std::function<QString(const QString &current)> Odbc_Prompt;
    // A Yes/No question (No the default), title text 7.
    std::function<bool(const QString &text)> Ask;
    // The password warning (text 30643); true: store it all the same.
    std::function<bool(const QString &text)> Warn_Password;
    // An information message (the plain box).
    std::function<void(const QString &text)> Inform;
};

// ---- The table text tab ---------------------------------------------------

// What the tab shows: the boxes and which of its controls are visible.
struct TextSourceView {
    qm::TableTextTab tab;
    bool fixedControls = false;    // record length, field count, field length and list shown
    int32_t separatorLabel = 1471; // label of the separator combo or the record length box
};

// The tab filled from the current item's source.
TextSourceView TextSource_Load();
// The record mark chosen (0 CR LF, 1 LF, 2 fixed length): stored, and the
// controls the mark shows.
TextSourceView TextSource_Mark(int16_t index);
// The separator combo's text: its first character, unless that is a
// control character (which no source part may hold).
void TextSource_Separator(const QString &comboText);
// The data file box: stored without control characters.
void TextSource_File(const QString &boxText);
void TextSource_RecordLength(const QString &boxText);
std::optional<QStringList> TextSource_FieldCount(const QString &boxText);
std::optional<QString> TextSource_FieldLength(int32_t chosenField, const QString &boxText);
QString TextSource_ChosenLength(int32_t chosenField);
// The file button: the open dialog; the path for the box, or nothing on cancel.
std::optional<QString> TextSource_ChooseFile();
// The view button: the file opened with the desktop's program for it; an
// empty box does nothing, a name that is not a regular file says so (text
// 221 and the path).
void TextSource_View(const QString &boxText);
void TextSource_Help();
void TextSource_Preview();

// ---- The database tab -----------------------------------------------------

// The tab's controls of a window (the database editor's tab acts as the
// database editor).
qm::DbTab &DbSource_Tab(GridWin w);

// The tab loaded for the current item.
void DbSource_Load(GridWin w);
// The database button: an Access file through the open dialog, or an ODBC
// source through our dialog; then the tables are listed and the first run.
void DbSource_Choose(GridWin w);
// The connection box edited (its masked text: a password still shown as
// "***" keeps its value).
void DbSource_ConnectEdited(GridWin w, const QString &shown);
// The password box (its text never shown): the password of the connection
// string set, added, or with an empty box removed.
void DbSource_Password(GridWin w, const QString &password);
QString DbSource_WithPassword(const QString &connect, const QString &password);
// Enter in the connection box, the run button. This and every other step
// that stores the connection box first asks about a password that the item
// does not hold yet (declined: the box takes the stored string again and
// nothing runs).
void DbSource_Open(GridWin w);
// CmdPlay: 0 run, 1 clear table (asked first), 2 database tool.
void DbSource_Command(GridWin w, int16_t index);
// A table chosen in the table list (its list index): its whole-table query runs.
void DbSource_Table(GridWin w, int index);
void DbSource_Toolbar(GridWin w, int button);
void DbSource_Option(GridWin w, int16_t index);
void DbSource_Tick(GridWin w, int field, bool ticked);
void DbSource_Query(GridWin w, const QString &text);

// The database tool's program for the ODBC source: the key's program and
// options (quotes group words, no shell reads it); empty when none is set.
QStringList DbSource_OdbcAdmin();

struct SourceState {
    SourceHooks hooks;
    std::array<qm::DbTab, GridWin_Count> db{}; // by GridWin
    // The pages shown again after Source_Load (set by the page widgets).
    std::array<std::function<void()>, GridWin_Count> Db_PageRefresh{};
    std::function<void()> Text_PageRefresh;
};

SourceState &source();

// Fills the source entries of tableEdit().hooks and the desktop side of
// the source hooks that are still empty (Source_InstallDesktop: the file
// dialogs, our ODBC dialog, the questions, QDesktopServices, starting a
// program). Help_Info is left to the program, which reaches the help window.
void Source_Install();
void Source_InstallDesktop();

} // namespace qm::editor::table
