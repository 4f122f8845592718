#pragma once
// The table-text source of a table-text item (kind "19"): which data file
// fills the item's cell tags and how its text is cut into records and fields.
// It is kept in the item's FilePath as
//   data file, char 1, separator part, char 2, record settings, char 3,
//   reserved part, char 4
// (the record settings' columns are read by services/tabletags.h). The
// drawing splits it into the working copy and reads the data file before it
// expands the cells; the table editor's source tab edits the working copy and
// stores it back after every change. The handlers below are that tab's
// headless side: the tab window shows what they return.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace qm {

// Largest data file read (64 MiB); a larger one is refused, not cut.
inline constexpr qint64 TableText_MaxDataBytes = qint64(64) * 1024 * 1024;

// Module state of the table-text source (reached through qm::ctx()). The
// texts of the working copy are the table tags' held state, reached through
// the accessors below, so that the cell expansion reads what was set here.
struct TableTextState {
    // Least widths to which the drawing fills the separator part, the record
    // settings and the reserved part with blanks; (3) not used.
    std::array<int32_t, 4> TableText_SetWidth{10, 20, 20, 0};
    int16_t TableText_Loaded = 0; // 1 while TableText_Data holds the data file's text
};

TableTextState &tableText();

// The working copy: the data file piece as stored; (0) separator part,
// (1) record settings, (2) reserved part, (3) not used; the whole text of the
// data file, its lines joined by CR LF.
QString &TableText_File();
std::array<QString, 4> &TableText_Set();
QString &TableText_Data();

// How reading a source ended.
enum class TableTextLoad : int16_t {
    Loaded = 0,     // the data file's text is in TableText_Data
    NoSource = 1,   // the FilePath holds no source
    Missing = 2,    // no data file named, or it is not a readable plain file
    TooLarge = 3,   // the file is larger than TableText_MaxDataBytes; nothing read
    Unreadable = 4, // the file could not be opened or read
};

// Splits a FilePath into the working copy: file, separator part, record
// settings; the reserved part is not read and becomes blanks. The three
// parts are then filled with blanks to TableText_SetWidth. A FilePath without
// char 1 holds no source: everything is left empty and false returned.
bool TableText_Split(const QString &filePath);

// The data file of the screen for opening: a name without a folder lies in
// the screen's data folder (Screen_Path); Windows paths are accepted. Empty
// for an empty name.
QString TableText_Path(int16_t screen, const QString &file);

// Reads the data file named by TableText_File for the screen into
// TableText_Data: the bytes in the ANSI code page, the lines (ended by CR LF
// or CR) joined by CR LF, none after the last; an LF alone stays in its line.
// TableText_Data is emptied first, so a missing or refused file leaves no
// earlier file's text behind; TableText_Loaded is 1 only after a read.
TableTextLoad TableText_LoadData(int16_t screen);

// What the drawing does before it expands the cells of a table-text item:
// split the item's FilePath into the working copy and read its data file.
TableTextLoad TableText_Read(int16_t screen, const QString &filePath);

// The item closes: the data is no longer current.
void TableText_Close();

// ---- The editor's source tab --------------------------------------------

// Record mark entries of the mark list, by index.
enum : int16_t { TableText_MarkCrLf = 0, TableText_MarkLf = 1, TableText_MarkFixed = 2 };

// What the tab shows.
struct TableTextTab {
    QString file;             // data file box
    QString separator;        // separator combo: the separator character (empty for a new item)
    int16_t recordMark = 0;   // index in the mark list
    QString recordLength;     // record length box
    QString fieldCount;       // field count box
    QString fieldLength;      // field length box: the length of the chosen field
    QStringList fields;       // the field list, one entry per field
    int32_t chosenField = -1; // chosen list entry (0 the first), -1 none
};

// Loads the tab from the working copy (after the drawing read the item): the
// separator part is kept at least 5 columns wide and the record settings at
// exactly 21 + 3 x field count columns (count 1 to 999).
TableTextTab TableText_TabLoad();

// Controls of a record mark: the fixed-width mark shows the record length,
// field count, field length and field list, the others the separator combo.
bool TableText_ShowsFixedControls(int16_t recordMark);
// Text number of the label beside the separator combo or record length box.
int32_t TableText_SeparatorLabel(int16_t recordMark);
// A field list entry: the field number as two digits, a point, a blank and
// the length ("01. 12").
QString TableText_FieldEntry(int32_t field, int32_t length);

// The tab's changes. Each does nothing while a window fills its controls
// (Sys_Loading 0); otherwise it changes the working copy and stores it into
// the current item of the current screen, marking that screen modified.
// Numbers are the leading number of the box's text, rounded; 0 for none;
// kept inside the columns (record length 0-9999, field count 1-999, field
// length 0-999).
void TableText_SetRecordMark(int16_t index);
void TableText_SetSeparator(const QString &comboText); // an empty text keeps the separator
void TableText_SetFile(const QString &boxText);
void TableText_SetRecordLength(const QString &boxText);
// Applies the field count; returns the refilled field list (the first entry
// is then chosen) or nothing while a window fills its controls.
std::optional<QStringList> TableText_SetFieldCount(const QString &boxText);
// Sets the length of the chosen field (0-based list index); returns the
// entry's new text, or nothing when no field is chosen.
std::optional<QString> TableText_SetFieldLength(int32_t chosenField, const QString &boxText);
// The length of the chosen field as the length box shows it (nothing stored).
QString TableText_ChosenLength(int32_t chosenField);

// The store step of every change.
void TableText_Store();

// The data file choice: what the open dialog is given. On OK the chosen path
// goes into the data file box, whose change stores it (TableText_SetFile);
// a cancel changes nothing.
struct TableTextFileChoice {
    QString title;    // text 726
    QString filter;   // text 728 and "|*.txt;*.ini"
    QString fileName; // TableText_File when the current item is a table-text item
    QString folder;   // folder of the current layout document
    bool mustExist = true;
};
TableTextFileChoice TableText_FileChoice();

// The file that the view button opens in a text editor: the box's text
// resolved on the screen's data folder; empty (nothing to open) when the box
// is empty.
QString TableText_ViewPath(int16_t screen, const QString &boxText);

// The preview button: the table is marked changed and the current item
// drawn again (the table model's redraw), which reads the source and the data
// file anew and shows the cells filled.
void TableText_Preview();

} // namespace qm
