#pragma once
// The shift counters of customer variant 24: one row per counting device and
// day in table LOG of the SQLite file "qmlcd24.db" in the program folder
// (made with its table when missing). The day has three shifts, 06:00-14:00
// (N1), 14:00-22:00 (N2) and 22:00-06:00 (N3); counts taken before 06:00
// belong to the day before (TimersState::Shift_Day).
//
// Columns by position: 0 ID, 1 日期, 2 Mark, 3 IDUser, 4 合计, 5 N1, 6 N2,
// 7 N3, 8 型号. 日期 is "yyyy-MM-dd" and is matched exactly; a row belongs to
// device Mark; every value goes in bound.

#include <QDate>
#include <QString>
#include <QTime>

#include <cstdint>

namespace qm::system {

struct ShiftState {
    QString Shift_Conn; // name of the open database connection; empty while closed
};

ShiftState &shiftState();

// Opens (creating when missing) the database file and its table LOG.
// False, with the reason in error, when it cannot.
bool Shift_OpenDb(const QString &path, QString *error = nullptr);
void Shift_CloseDb();
// The database file of the program folder.
QString Shift_DbPath();

// The column of the shift at time t: "N1", "N2" or "N3".
QString Shift_Column(const QTime &t);
// The day the counts belong to: Shift_Day in variant 24 (today when unset),
// else today; as stored in 日期.
QString Shift_DayText();

// Writes Counter_Text(Mark, screen) of each of the day's rows into the
// current shift's column.
void QM_ProPlay_LogDay_Count_Add(int16_t screen);
// The update under its own error trap.
void QM_ProPlay_LogDay_Check();
// Adds the day's missing device rows (1 .. Com_SlotMax) and recomputes
// Day_Sum (0 total, 1-3 the shift sums).
void QM_ProPlay_LogDay_Update();

// The start-up's open and update, the exit's close (LaterHooks).
void Sys_Shift_Install();

} // namespace qm::system
