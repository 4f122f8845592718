#pragma once
// The play log: while the run-log option is on, every start of a play and
// every command carried out adds a row per display screen concerned to table
// "play" of the SQLite database "qmdata/qmlog.db" below the program folder,
// and the end of a play completes each screen's play row with its end time
// and the whole seconds played. QM_ProPlay_PlayLog_Add is the one writer;
// the log manager only reads.
//
// Table "play": ID (auto number), timebegin and timeend ("YYYY-MM-DD
// HH:NN:SS"), mark ("Play" a layout play, "Work" a command, + " Net" when
// the command came from the play-control block), info (the layout path, or
// the command's label), timeone (play count), timeplay (seconds played),
// user, screen ("2." + the screen's name), netplayer (the network peer).
//
// The database and its table are created when missing; a file that lacks
// the table or a column is reported (title text 1551 + text 1) and nothing
// is written. Values are bound, each call is one transaction, a locked
// database is waited for up to 2 s.
//
// An end completes the play row of each screen only: a command row never
// takes its place, and a play row that is gone (deleted in the log manager)
// is left gone, no row is added for it.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace qm {

// What the play log reads of the screens and the operator (the main window
// installs them; without one: one screen, enabled, unnamed, no layout, no
// operator).
struct PlayLogHooks {
    std::function<int16_t()> Screen_Count;
    std::function<bool(int16_t screen)> Screen_Disabled; // ScreenInfo column 25 "1"
    std::function<QString(int16_t screen)> Screen_Name;
    std::function<QString()> Sys_FileName; // the current layout document
    std::function<QString()> User_Name;    // current operator (columns 1-10 of User_Rec), trimmed
    std::function<int16_t()> Cur_User;     // its number; 0 the super administrator
};

PlayLogHooks &playLogHooks();

// The play row a screen's next end completes.
struct PlayLogRow {
    int32_t row = 0;   // ID of the screen's last play row (0 none)
    int64_t start = 0; // clock (ms) at the start of that play
};

struct PlayLogState {
    // Per screen 0 .. Screen_CountDim, sized afresh by the screen tables'
    // re-size (layout/screentables.h).
    std::vector<PlayLogRow> PlayLog_Row;

    // Hand-over between the play starts, the play timer and the ends
    // (PlayLog_StartPending, PlayLog_Entry, PlayLog_EntryLast,
    // PlayLog_TimeStart and PlayLog_TimeNow of the play log's callers).
    int16_t Play_LogPending = 0; // 1: a play start whose start record is not written yet
    QString Play_LogText;        // the queue entry the next start record describes (150 columns)
    QString Play_LogTextLast;    // copy taken when the start record is written
    uint64_t Play_LogStart = 0;  // clock at the play start
    uint64_t Play_LogStop = 0;   // clock taken just before an end is logged

    QString dbPath; // the database file; empty: program folder + "qmdata/qmlog.db"
};

PlayLogState &playLog();

// The database file the log writes.
QString PlayLog_Path();

// The label of a command code (the info of a command row): "play", "pause",
// "stop", ... for the codes 0 to 5 and 10 to 16, empty for every other code.
QString PlayLog_CommandLabel(int code);

} // namespace qm

// mode 0 logs a start or a command for the screens the entry names (150
// columns: 33 "1" a command, 35-37 count, 62-63 code, 64 play mode, 65-67
// screen, 0 every screen); mode 2 completes the screens' play rows.
void QM_ProPlay_PlayLog_Add(int16_t mode, const QString &entry);
