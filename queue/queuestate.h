#pragma once
// The play queue's state: the queue of entries in memory, the queue file it
// came from, the queue manager's settings, and the scheduler's per-screen
// state. One struct for the whole room (qm::ctx().get<QueueState>()); the
// window, the entry editor, the start and exit and the USB play read and
// write it here.
//
// One value, one place: the queue's running flag and the network hand-over
// mark are the main window's system timer's values
// (mainwin::TimersState::Queue_Running is Queue_Playing,
// TimersState::Queue_HandOverMark is Queue_NetMark); the play failure flag
// is the engine's (play::PlayState::Play_ErrorFlag is Queue_PlayFail, with
// Play_ErrorText); the command source is SysGlobals::Play_CmdSource
// (Sys_CmdSource). Queue_Playing() and Queue_NetMark() below reach them.

#include "layout/layoutmodel.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qm::queue {

// The most entries a queue holds (the system's list size).
inline constexpr int32_t Max_Queue = 3000;
// Width of an entry text.
inline constexpr int EntryWidth = 150;
// Width of the queue manager's option string.
inline constexpr int OptWidth = 100;

// One entry of the queue: its 150-column text (queue/record.h names the
// columns) and the path of its layout document (empty for a command entry).
struct QueueRecord {
    QString text;
    QString path;
    bool operator==(const QueueRecord &) const = default;
};

// Answers to the question whether to keep a changed queue.
enum class KeepAnswer : int16_t { Yes, No, Cancel };

// What the core needs of the queue manager window (the window fills these;
// without a hook its part is left out, so that the core runs headless).
struct QueueViewHooks {
    // The grid: one entry's row written from Queue_Rec (n 1 .. Queue_Count),
    // the grid cut back to its empty rows, the run column (column 1) of a row.
    std::function<void(int32_t row)> Grid_Row;
    std::function<void(int32_t rows)> Grid_Reset; // rows: the rows it must have at least
    std::function<void(int32_t row, const QString &text)> Run_Cell;
    // The selected entry shown in the editor (Queue_CurRow), grid row made current.
    std::function<void()> Row_Show;
    // Window caption, the queue-file list showing a folder (and refreshed),
    // the tool bar's delete, up and down buttons.
    std::function<void(const QString &caption)> Caption;
    std::function<void(const QString &folder)> FileList_Show;
    std::function<void(bool on)> EditButtons_Enable;
    // The window reloads its lists (LIST_UpDn).
    std::function<void()> List_UpDn;
    // The question whether to keep a changed queue (platform's modal box,
    // Yes / No / Cancel, Cancel the default); without it No.
    std::function<KeepAnswer(const QString &text, const QString &title)> Ask_Keep;
    // The open and save-as dialogs: the chosen path, empty when cancelled.
    // filter is "team file(*.zee)|*.zee"; folder the first folder; name the
    // file name offered. Without them the operation ends as cancelled.
    std::function<QString(const QString &title, const QString &filter, const QString &folder,
                          const QString &name)>
        Dialog_Open;
    std::function<QString(const QString &title, const QString &filter, const QString &folder,
                          const QString &name)>
        Dialog_SaveAs;
    // Status bar panels 1 to 3, the clock label, and images: which 0
    // ImageTime(0), 1 ImageTime(1), 2 tool bar button 13, 3 the window's icon
    // (image numbers of the menu image list).
    std::function<void(int16_t panel, const QString &text)> Status_Panel;
    std::function<void(const QString &text)> Clock_Label;
    std::function<void(int16_t which, int16_t image)> Image_Set;
};

// The clocks of the scheduler: the monotonic millisecond clock that every
// duration is measured on, and the wall clock of the timed entries' time of
// day. Defaults: clock::tick64 and clock::wallNow (tests drive both).
struct QueueClocks {
    std::function<uint64_t()> mono;
    std::function<QDateTime()> wall;
};

// What the scheduler calls outside the room; defaults in parentheses.
struct QueueSchedulerHooks {
    // Carries one entry out (QM_ProPlay_Play_Command_Do).
    std::function<bool(int16_t first, const QString &path, const QString &record)> Play_Command_Do;
    // The per-screen play command (QM_ProPlay_Screen_Play_Key): code 2 screen 0 stops all.
    std::function<void(int16_t code, int16_t screen)> Screen_Play_Key;
    // The file-existence service, a seam for tests; unset: a regular file
    // (platform/files.h isRegular).
    std::function<bool(const QString &path)> File_Exists;
    // The main window's scrolling status text for panel 3 (none: panel 3 untouched).
    std::function<QString()> Status_Text;
    // The message box (QM_ProPlay_MsgBox_Info, warning icon).
    std::function<void(const QString &text, const QString &title)> Message;
    // A line of the run log (QM_RunLog_Write).
    std::function<void(const QString &line)> Log_Line;
    // Writes "PlayFile Mark", a seam for tests; unset: queue/handover.h
    // HandOver_WriteMark.
    std::function<bool(const QString &iniPath, int16_t value)> Mark_Write;
};

struct QueueState {
    // ---- the queue (queue/zeefile.h) --------------------------------------------
    std::vector<QueueRecord> Queue_Rec; // entries 0 .. Queue_Count; element 0 never used
    int32_t Queue_Count = 0;            // entries in use, 1 .. Max_Queue once loaded
    int32_t Queue_CurRow = 1;           // the selected entry
    QString Queue_FileName;             // the current queue file; "Noname.zee" never named
    int16_t Queue_Modified = 0;         // -1 after any change, 0 once opened or saved
    QString Queue_ListName;             // the queue file double-clicked in the queue-file list

    // ---- settings (queue/filecfg.h) -------------------------------------------------
    QString Queue_OptString = QString(OptWidth, u'0'); // 100 columns of qmfile.cfg line 2
    QString Queue_NameList;                            // the entry editor's name list

    // ---- the scheduler (queue/scheduler.h) -----------------------------------------
    QString Queue_EntryText;   // the text of the entry being started (the play log)
    int16_t Queue_Waiting = 0; // 1 from a move-on's start until an entry started
    int16_t Queue_Blink1 = 0;  // first blink state (the waiting indicator's picture)
    int16_t Queue_Blink2 = 0;  // second blink state (tool bar button 13, icon, ImageTime(1))
    std::array<int32_t, ScreenSlots> Queue_Pos{};       // entry a screen plays
    std::array<int32_t, ScreenSlots> Queue_ReturnPos{}; // entry a timed entry interrupted
    std::array<int32_t, ScreenSlots> Queue_Mode{};      // 0 count, 1 time, 2 loop
    std::array<int32_t, ScreenSlots> Queue_CountLeft{}; // passes still to play; -1 endless
    std::array<uint64_t, ScreenSlots> Queue_Length{};   // play time in time mode (ms)
    std::array<uint64_t, ScreenSlots> Queue_Start{};    // monotonic ms when the entry started
    std::array<QDateTime, ScreenSlots> Queue_StartWall; // wall time of that start (shown only)
    std::array<int16_t, ScreenSlots> Queue_Switching{}; // 1 while a move-on looks for an entry
    std::array<int16_t, ScreenSlots> Queue_Failed{};    // 1 while the screen's entry shows "XXX"
    // The grid's run column (column 1) by entry 1 .. Queue_Count, as last written.
    std::vector<QString> Queue_RunText;
    // Timed entries: the wall-clock second (since the epoch) of the occurrence
    // each last started for, so that a clock set back plays it no second time.
    std::vector<int64_t> Queue_TimedDone;
    // The last scan of the timed entries: its monotonic ms and its wall-clock
    // second since the epoch (a wall clock set forward is seen against them).
    uint64_t Queue_LastScanMono = 0;
    int64_t Queue_LastScanWall = 0;
    // The hand-over INI as it was (modification time and size) when its mark
    // could not be reset: the same file is not handed over again.
    QDateTime Queue_NetStuckTime;
    qint64 Queue_NetStuckSize = -1;

    QueueViewHooks view;
    QueueSchedulerHooks hooks;
    QueueClocks clocks;
};

QueueState &queueState();

// The running flag (1 while the queue plays) and the hand-over mark, where
// they live (mainwin::timers()).
int16_t &Queue_Playing();
int16_t &Queue_NetMark();

// The screens of the system and the current one (the layout state).
int16_t Queue_ScreenCount();
int16_t Queue_CurScreen();

} // namespace qm::queue
