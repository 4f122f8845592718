#pragma once
// The controller's task table and its task files (".zff").
//
// A task names one layout document (or one play command), the players it
// goes to and how they play it. Its attribute string TaskInfo has 100 fixed
// columns (1-based; a column nobody wrote holds blanks):
//   1 run mark ("1" passed over by the timed run, else a copy of 4)
//   2 timed trigger ("0" idle, "1" due within the hour, "2" started)
//   3 status of files before "NOVK QMPLAY 0008.31" (moved to 4 on reading)
//   4 status ("0" in turn, "1" stopped, "2" timed)
//   5-14 date "YYYY-MM-DD" (blank: every day), 15-22 time "HH:mm:ss"
//   23-32 name, 33 function ("0" document, "1" play command, "2" insert)
//   34 file type ("0"), 35-37 play count "000".."999"
//   38-45 start time, 46-53 play duration, 54-61 film time ("HH:mm:ss")
//   62-63 play command "00".."05", 64 play mode ("0" count, "1" time,
//   "2" endless), 65-67 display screen (three digits), 68-100 unused.
// Dates and times are compared as texts.
//
// TaskPlayers: a three-digit count, then one "GGEE" per ticked player
// (group 1-based, entry 0-based, two digits each).
//
// Task file, comma-separated, CRLF lines, in the system code page (GBK);
// texts in double quotes exactly as held (no escape), numbers bare:
//   1  "product line, Net File","NOVK QMPLAY 0008.70","date time"
//   2  count,""
//   3+ position,"TaskInfo","TaskPath","TaskPlayers","TaskReserve","",""
// Files older than "NOVK QMPLAY 0008.31" have four fields per task line
// (position, TaskInfo, path, players) and the status in column 3.
//
// Because no escape exists, a double quote cannot be stored: the entry
// points refuse it (Task_TextAllowed). A count of 0 or below loads as one
// empty task; at most Max_List2 tasks are read or added.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

namespace qm::netctl {

inline constexpr int TaskInfo_Width = 100;
inline constexpr int32_t Max_List2 = 3000; // tasks in the table at most
inline constexpr int32_t Net_GridRows = 11; // task grid rows at least (title and ten tasks)

// One column range of TaskInfo (1-based start, width).
struct TaskColumn {
    int start;
    int width;
};

namespace task_col {
inline constexpr TaskColumn RunMark{1, 1};
inline constexpr TaskColumn Trigger{2, 1};
inline constexpr TaskColumn OldStatus{3, 1};
inline constexpr TaskColumn Status{4, 1};
inline constexpr TaskColumn Date{5, 10};
inline constexpr TaskColumn Time{15, 8};
inline constexpr TaskColumn Name{23, 10};
inline constexpr TaskColumn Function{33, 1};
inline constexpr TaskColumn FileType{34, 1};
inline constexpr TaskColumn PlayCount{35, 3};
inline constexpr TaskColumn StartTime{38, 8};
inline constexpr TaskColumn PlayDuration{46, 8};
inline constexpr TaskColumn FilmTime{54, 8};
inline constexpr TaskColumn PlayCommand{62, 2};
inline constexpr TaskColumn PlayMode{64, 1};
inline constexpr TaskColumn Screen{65, 3};
} // namespace task_col

// Status values (column 4), functions (33), play modes (64).
inline constexpr char Task_StatusTurn = '0';
inline constexpr char Task_StatusStopped = '1';
inline constexpr char Task_StatusTimed = '2';
inline constexpr char Task_FunctionDocument = '0';
inline constexpr char Task_FunctionCommand = '1';
inline constexpr char Task_FunctionInsert = '2';

struct NetTask {
    QString TaskInfo = QString(TaskInfo_Width, QLatin1Char(' '));
    QString TaskPath;    // full path of the layout document; empty for a command task
    QString TaskPlayers; // selection: "nnn" + "GGEE" per player
    QString TaskReserve; // kept and written back unchanged

    bool operator==(const NetTask &) const = default;
};

// A column's text (exactly its width; blanks where nothing was written).
QString Task_Col(const NetTask &t, TaskColumn c);
// Writes a column: the value is padded with blanks or cut to the width.
void Task_SetCol(NetTask &t, TaskColumn c, const QString &value);
// Leading-digits value of a column (blank or non-digit: 0).
int32_t Task_ColNumber(const NetTask &t, TaskColumn c);
// A number into a column, zero-padded to its width (clamped to what fits).
void Task_SetColNumber(NetTask &t, TaskColumn c, int32_t value);
// TaskInfo laid into 100 columns (padded with blanks or cut).
QString Task_InfoFixed(const QString &info);

// By meaning.
inline QChar Task_Status(const NetTask &t) { return t.TaskInfo.at(task_col::Status.start - 1); }
inline QString Task_Name(const NetTask &t) { return Task_Col(t, task_col::Name).trimmed(); }
inline QChar Task_Function(const NetTask &t) { return t.TaskInfo.at(task_col::Function.start - 1); }
inline QChar Task_PlayMode(const NetTask &t) { return t.TaskInfo.at(task_col::PlayMode.start - 1); }
// Play count as shown and sent: at least 1.
int32_t Task_PlayCount(const NetTask &t);
// Display screen (1-based); outside 1..screenCount gives 1.
int32_t Task_Screen(const NetTask &t, int32_t screenCount);
// Number of ticked players (the selection's first three digits; 0 when
// empty or not digits).
int32_t Task_PlayerCount(const QString &players);
// The players of a selection as (group, entry) pairs, at most its count
// and at most the entries the text holds.
struct TaskPlayer {
    int16_t group;
    int16_t entry;
    bool operator==(const TaskPlayer &) const = default;
};
std::vector<TaskPlayer> Task_Players(const QString &players);
// A selection text of players (count capped at 999).
QString Task_PlayersText(const std::vector<TaskPlayer> &players);

// A text the operator types for a task (name, path): false when it holds a
// double quote, which the file cannot store.
bool Task_TextAllowed(const QString &text);
// A text as the file stores it: a double quote that still got in (a file
// read with an unquoted field holding one, a chosen path) is written as "'",
// so that the file stays readable.
QString Task_Storable(const QString &text);

// ---- the task file -------------------------------------------------------

inline const QString Task_CurrentVersion = QStringLiteral("NOVK QMPLAY 0008.70");
inline const QString Task_SevenFieldVersion = QStringLiteral("NOVK QMPLAY 0008.31");

struct TaskFileRead {
    bool ok = false;           // the whole file was read
    QString errText;           // why not
    QString version;           // version text of line 1
    std::vector<NetTask> tasks; // what was read (up to the failure), at most Max_List2
};
// Reads task-file bytes (GBK). Never more than Max_List2 tasks; a count of 0
// or below gives one empty task and ok.
TaskFileRead Task_FileRead(QByteArrayView bytes);
// The bytes of a file holding the tasks in order (first element task 1).
QByteArray Task_FileWrite(const std::vector<NetTask> &tasks, const QString &productLine, const QString &dateText,
                          const QString &versionText = Task_CurrentVersion);
// Largest task file read (bytes).
inline constexpr qint64 Task_FileMaxBytes = qint64(64) << 20;

// ---- the table's file commands (on netCtl()) -----------------------------

// A bare name (no separator) is taken from the program folder.
QString Task_FilePath(const QString &path);
// Writes the table to path (through a temporary file); empty path: nothing.
// Success clears Net_TaskModified and sets the caption; a failure shows
// text 217 + path + the error under text 239 and keeps the flag. True when
// the file was written.
bool QM_ZNet_Team_Save(const QString &path);
// Replaces the table with the file's tasks; empty path: nothing. The file's
// folder becomes the current screen's data folder once the file opened. A
// failure shows text 217 + path + the error under text 236; what was read
// before it stays (an unopened file leaves the table as it was) and a file
// that opened but failed to read is kept beside it as path + ".bad". In
// every case task 1 becomes current and is shown. True on success.
bool QM_ZNet_Team_Load(const QString &path);

} // namespace qm::netctl
