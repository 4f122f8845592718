#pragma once
// The queue entry editor without its window: what the edit panel shows of
// the selected entry, what each of its controls writes into the entry, the
// grid's texts of an entry, adding, deleting and moving entries, the name
// list and the play-property check marks. Every edit goes straight into the
// selected entry of the queue (queue/queuestate.h) and marks the queue
// changed; the window (queue/playfile_ui.h) only shows and forwards.
//
// Typed texts never carry a double quote: the queue file stores its texts
// without the quote escape, so a quote would end the field in the file.
// A typed count is held within 1 .. 999.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <optional>

namespace qm::queue {

// The window's own values that the editor shares.
struct PlayFileState {
    int16_t Show_Screen = 1; // screen chosen in the screen list; the preview loads into it
    int16_t Row_Showing = 0; // -1 while an entry is being shown (the screen list writes nothing)
    int16_t Panel_Hot = 0;   // status-bar panel whose hot zone is under the pointer
    int16_t Split_Drag = 0;  // 0 none, 1 bar between the file lists, 2 bar beside the grid
    int16_t Name_Panel = 0;  // 1 while the name-list panel is open
};

PlayFileState &playFile();

// What the edit panel shows of one entry.
struct EntryPanel {
    int state = 0;                // ComboNet(0): 0 play, 1 stop, 2 time
    bool timeShown = false;       // date and time pickers shown (state 2)
    std::optional<QDate> date;    // DTPickerMode(0); none before 2004-01-01
    QTime timeOfDay{0, 0};        // DTPickerMode(1)
    QString name;                 // ComboNet(1), trimmed
    int kind = 0;                 // ComboNet(2): 0 play, 1 function
    bool command = false;         // kind "1": command list shown in place of the path controls
    QString path;                 // ComboNet(3)
    int fileType = 0;             // ComboNet(4)
    int commandCode = 0;          // ComboNet(5): 0 .. 5
    int playMode = 0;             // OptMode: 0 count, 1 time, 2 loop
    QString count;                // ComboNet(6), 1 when below 1
    bool countEnabled = true;     // ComboNet(6)
    bool playTimeEnabled = false; // DTPickerMode(3)
    QTime playTime{0, 0};         // DTPickerMode(3)
    QTime clipLength{0, 0};       // DTPickerMode(4)
    int16_t screen = 1;           // ComboScreen, corrected to 1 .. Screen_Count
};

// The panel's controls that write into the entry.
enum class EditField : int16_t {
    State,      // ComboNet(0): item index
    Name,       // ComboNet(1): text
    Kind,       // ComboNet(2): item index
    Path,       // ComboNet(3): text
    Command,    // ComboNet(5): item index
    Count,      // ComboNet(6): text
    Date,       // DTPickerMode(0)
    TimeOfDay,  // DTPickerMode(1)
    PlayTime,   // DTPickerMode(3)
    ClipLength, // DTPickerMode(4)
    PlayMode,   // OptMode: index
};

// A text the operator typed, without double quotes (the name list keeps
// its line ends).
QString Entry_TypedText(const QString &text);
// A typed count as stored: its number rounded half to even, held within
// 1 .. 999, as three digits ("1234" gives "999", "0" gives "001").
QString Entry_CountText(const QString &text);

// Fills the panel from entry Queue_CurRow; corrects an invalid screen
// number to "001" in the entry. Sys_Loading is 0 meanwhile and -1 after.
EntryPanel QM__PlayFile_Queue_Row_Show();
// The panel's enables of a kind and play mode.
void Entry_Enables(EntryPanel &panel);

// One edit of the selected entry. Returns false (nothing written) while
// Sys_Loading is 0 or without a selected entry. Text edits take text,
// list edits index, picker edits time or date (none: blanks).
bool Entry_Edit(EditField field, int index);
bool Entry_Edit(EditField field, const QString &text);
bool Entry_Edit(EditField field, const std::optional<QTime> &time);
bool Entry_EditDate(const std::optional<QDate> &date);
// The screen list's choice for the selected entry: screen s as "001"
// upwards, the path emptied.
bool Entry_Screen(int16_t s);

// The ten grid cells of entry n (cell 1, the run marker, empty).
QStringList QM__PlayFile_Queue_Grid_Texts(int32_t n);
// Corrects the screen of entry n (below 1 or above Screen_Count: "001").
void Entry_ScreenCheck(int32_t n);

// Adding, deleting, moving.
enum class AddResult { Added, Full };
AddResult QM__PlayFile_Queue_Add();
bool QM__PlayFile_Queue_Delete();            // false: nothing done (one entry)
bool QM__PlayFile_Queue_Move(int direction); // 0 up, 1 down; false at the end

// The name box's items from Queue_NameList (five defaults when empty).
QStringList QM__PlayFile_Name_List_Fill();
// The play-property entries (0 .. 9) that get a check mark at start; sets
// column 10 of Queue_OptString to "1".
QList<int> QM__PlayFile_Option_Marks();
// A play-property toggle (entries 0 to 3, 5, 6, 7): the new value (0 or 1).
int16_t PlayProperty_Toggle(int16_t index);

// Pattern of the layout file list for a file kind (0) or none (-1).
QString QM__PlayFile_FileBox_Pattern(int kind);

// The grid's column widths in twips for a window and grid width in twips:
// the base widths while the window is narrower than 16000, else scaled to
// the grid; columns from 10 on get 0.
QList<int> PlayFile_ColumnWidths(double windowTwips, double gridTwips, int columns);
// The status-bar panel hot zone: true from 100 to 500 twips (both
// excluded) right of the panel's left edge.
bool PlayFile_PanelHot(double twipsFromLeft);

// The entry texts the editor lists.
QStringList Entry_CommandItems(); // ComboNet(5): "0." + play .. "5." + next page
QStringList Entry_CountItems();   // ComboNet(6): "1" .. "50", "999"

} // namespace qm::queue
