#pragma once
// The task table's operations without the window: the grid rows as texts,
// add, delete, move, new, open and save as with the save question, the row
// check of the timed distribution, its switch, and the distribution menu
// and task tool bar. The window shows netCtl().Net_Grid and answers the
// questions through NetCtlHooks.

#include "net/controller/tasks.h"

#include <QString>

#include <array>
#include <cstdint>

namespace qm::netctl {

inline constexpr int Net_GridCols = 10;

// The grid titles (row 0).
std::array<QString, Net_GridCols> Net_GridTitles();
// Fills grid row i from task i (columns 0 and 2-9; column 1, the run cell,
// is the runs'). A screen outside the screen choice is stored as "001".
void QM_ZNet_Team_Row(int32_t i);
// The play-command entries ("0." + play ... "5." + next page).
QString Task_CommandText(int32_t n);
// The run cell (column 1) of grid row i: what the runs write there, shown
// at once (NetCtlHooks::Team_Row) and kept for the clock tick's drawing.
void QM_ZNet_Team_RunCell(int32_t i, const QString &text);

void QM_ZNet_Team_Add();
void QM_ZNet_Team_Delete();
void QM_ZNet_Team_Move(int16_t direction); // 0 up, else down
// The save question before new, open and exit: true to go on.
bool Net_Team_SaveAsk();
void QM_ZNet_Team_New();
void QM_ZNet_Team_Open(int16_t mode = 0);
void QM_ZNet_Team_SaveAs();

// The panel's name and layout-document entries for the current task: a text
// holding a double quote is refused (text 32050) and nothing changes;
// otherwise the task takes it, the row is refreshed and the table marked.
bool Net_Task_SetName(const QString &name);
bool Net_Task_SetPath(const QString &path);

// Row check: each task's run mark (column 1), trigger cleared (2), and the
// run cell ("X " + reason for a task that cannot run).
void QM_ZNet_Team_Check();
// Timed distribution on or off; win 0 from a command (off also stops the
// run), 1 from the stop.
void QM_Playing_NetFile(int16_t win);
// The distribution menu (0 the task panel shown or hidden, 1 test, 2 send,
// 3 stop, 4 timed on/off) and the
// task tool bar (1-5 as the menu's 0-4, 9 new, 10 open, 11 save as, 13 add,
// 14 delete after its question, 15 up, 16 down).
void IDD_NET_Click(int16_t index);
void ToolbarNet_ButtonClick(int16_t button);
// What the main window's timer does at start in work mode 4 with automatic
// play: timed distribution on, the window minimised.
void Net_AutoPlay();

} // namespace qm::netctl
