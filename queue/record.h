#pragma once
// The queue entry text: 150 columns at fixed 1-based places, blank padded.
// It is also the command record of QM_ProPlay_Play_Command_Do
// (services/cmdrecord.h), which reads columns 33, 34, 62-63 and 65-67.
//
//    1     run flag: "1" left out of the turn, "2" timed, else plays in turn
//    2     timed-run marker: "0" idle, "1" armed, "2" started
//    4     state chosen in the editor: "0" play, "1" stop, "2" time
//   5-14   date of a timed entry "YYYY-MM-DD"; blanks: every day
//  15-22   time of day "HH:MM:SS"
//  23-32   display name
//   33     kind: "0" file, "1" command, "2" insert (played as a file)
//   34     file type: "0" layout document; "1".."4" nothing is loaded
//  35-37   count (play mode 0), below 1 counts as 1
//  38-45   start time (shown only)
//  46-53   play time (play mode 1)
//  54-61   clip length (shown only)
//  62-63   command code
//   64     play mode: "0" count, "1" time, "2" loop
//  65-67   display screen, from "001"
//  68-70   number written only by the play-control poll
//
// Numbers read as the value of their leading digits (blanks and text 0).

#include "layout/attrcols.h"
#include "queue/queuestate.h"

#include <QString>

namespace qm::queue {

namespace QueueCol {
inline constexpr TextField RunFlag{1, 1};
inline constexpr TextField TimedMark{2, 1};
inline constexpr TextField State{4, 1};
inline constexpr TextField Date{5, 10};
inline constexpr TextField TimeOfDay{15, 8};
inline constexpr TextField Name{23, 10};
inline constexpr TextField Kind{33, 1};
inline constexpr TextField FileType{34, 1};
inline constexpr NumField Count{35, 3};
inline constexpr TextField StartTime{38, 8};
inline constexpr TextField PlayTime{46, 8};
inline constexpr TextField ClipLength{54, 8};
inline constexpr NumField Command{62, 2};
inline constexpr NumField PlayMode{64, 1};
inline constexpr NumField Screen{65, 3};
inline constexpr TextField PollNo{68, 3};
} // namespace QueueCol

// 150 blanks.
QString QueueRecord_Blank();
// A text cut or blank padded to 150 columns.
QString QueueRecord_Fit(const QString &text);

// The character of one column (a blank beyond the end).
inline QChar QueueRecord_At(const QString &text, int col)
{
    return col >= 1 && col <= text.size() ? text.at(col - 1) : QChar(u' ');
}
// Overwrites one column (nothing beyond the end).
void QueueRecord_Put(QString &text, int col, QChar c);

// Readings the scheduler and the grid share.
bool QueueRecord_IsCommand(const QString &text); // column 33 "1"
int32_t QueueRecord_Count(const QString &text);  // columns 35-37, at least 1
int16_t QueueRecord_Screen(const QString &text); // columns 65-67 as stored
// Seconds of an "HH:MM:SS" field (each part read as a number), or -1 when
// the field is blank.
int32_t QueueRecord_Seconds(const QString &text, TextField f);

// A screen number below 1 or above the screen count becomes "001".
void QueueRecord_ScreenFix(QString &text, int16_t screenCount);

// The 150-column text of an old (version 8) entry text: state from its
// column 3, name 4-13, time of day 15-22, play time 32-39, count 40-42,
// every other column blank.
QString QueueRecord_FromV8(const QString &old);

} // namespace qm::queue
