#pragma once
// The task panel and the task grid's selection without the window.
//
// The panel shows the current task (TaskPanel_Edit fills TaskPanelState from
// it) and every control writes its value at once into the task's columns
// (the TaskPanel_* handlers). While the panel is being filled the shared
// loading flag (sys().Sys_Loading) is 0 and every handler returns at once,
// so filling writes nothing back. The view applies TaskPanelState to its
// controls without raising their handlers and calls the handlers for what
// the operator does.
//
// Two texts are handled more strictly than a plain column write: a play
// count above 999 stores 999 (not its first three digits), and a name or
// a file holding a double quote is refused with a message, the task
// keeping what it had (the task file cannot store the quote).

#include "net/controller/tasks.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace qm::netctl {

// Picker indices: 0 date, 1 time, 2 start time, 3 play duration, 4 film time.
inline constexpr int TaskPanel_Pickers = 5;

struct TaskPanelState {
    bool visible = false;        // the panel is shown
    // What the controls show; "" is an empty picker.
    int16_t status = 0;          // ComboNet(0): 0 play, 1 stop, 2 time
    bool timedShown = false;     // DTPickerMode(0), (1) and SSCmdMode(0)
    std::array<QString, TaskPanel_Pickers> picker; // "YYYY-MM-DD" for 0, "HH:mm:ss" else
    QString name;                // ComboNet(1)
    QStringList names;           // its list (Net_NameList's lines)
    int16_t function = 0;        // ComboNet(2): 0 play a file, 1 send a command
    bool commandShown = false;   // ComboNet(5) shown; file box, file kind and file button hidden
    QString path;                // ComboNet(3)
    int16_t fileKind = 0;        // ComboNet(4)
    int16_t command = 0;         // ComboNet(5)
    int16_t playMode = 0;        // OptMode(0..2)
    bool countEnabled = true;    // ComboNet(6)
    bool durationEnabled = false; // DTPickerMode(3)
    QString count = QStringLiteral("1"); // ComboNet(6)
    int32_t screen = 1;          // ComboScreen (1-based)
    // The name-list editor SspMode(0).
    bool editorShown = false;
    QString editorText;
    // The grid's tool tip ("3/10").
    QString gridToolTip;
};
TaskPanelState &taskPanel();

// The list entries of the panel's choices.
QStringList TaskPanel_StatusItems();
QStringList TaskPanel_FunctionItems();
QStringList TaskPanel_FileKindItems();
QStringList TaskPanel_CommandItems();
QStringList TaskPanel_CountItems(); // "1" .. "50", "999"
// The default name list (five names, CRLF separated).
QString TaskPanel_DefaultNames();

// The panel shows task Net_TaskCur (loading flag 0 meanwhile, then back as
// it was): its values into TaskPanelState, the task's screen chosen (one
// outside the screens stored as "001"), and the distribution tree re-ticked
// from the task's players.
void TaskPanel_Edit();

// The operator changed a control (nothing while loading). Each marks the
// table changed, redraws the task's row and, with timed distribution on,
// checks the rows again; the play-mode options only redraw.
void TaskPanel_Status(int16_t s);
// False (and a message) when the text holds a double quote: nothing changes.
bool TaskPanel_Name(const QString &name);
void TaskPanel_Function(int16_t f);
bool TaskPanel_File(const QString &path);
void TaskPanel_FileKind(int16_t k);
void TaskPanel_Command(int16_t c);
void TaskPanel_Count(const QString &text);
// A picker's value; an invalid QDateTime is an empty picker.
void TaskPanel_Picker(int index, const QDateTime &value);
void TaskPanel_Mode(int16_t m);
// The screen choice of the panel: the task's screen (three digits), which
// becomes the window's screen.
void TaskPanel_Screen(int32_t screen);
// The count box's value as stored: leading number, rounded, 0..999.
QString TaskPanel_CountText(const QString &text);

// The name box refilled from Net_NameList (the default when empty); its
// text becomes the current task's name, which (outside loading) is written
// again.
void QM_ZNet_NameList_Fill();
// The name-list editor: open with Net_NameList; CmdNo 1 keeps the edit and
// refills the name box, 0 discards it; both close it.
void TaskPanel_NameEditOpen();
void TaskPanel_NameEditText(const QString &text);
void CmdNo_Click(int16_t index);

// Showing and hiding: the grid's and the play-mode frame's double-click
// toggle, the panel's own double-click and its close button hide.
void TaskPanel_Toggle();
void TaskPanel_Hide();

// A click on grid row (0 the title row): a task row that is not current
// becomes current and is shown; a row holding no task only disables the
// tool bar's delete, up and down. True when the current task changed.
bool GridNet_Click(int32_t row);

} // namespace qm::netctl
