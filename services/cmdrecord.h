#pragma once
// The command records: QM_ProPlay_Play_Command_Do carries out one 150-column
// queue entry on one display screen or on all of them, either a command
// (play, pause, stop, black, pages, monitor power, close the player, shut
// down, restart) or a file to load into the screens and play. The queue
// manager, the play bar's and the consoles' layout lists and the main
// window's play clock (the play-control block of the network receiver)
// hand their entries to it.
//
// Columns read (1-based):
//    33     "1" a command record, any other character a file record
//    34     file kind: "1" video, "2" text, "3" picture, "4" video input (load
//           nothing: the screens play on with their own layouts); any other
//           character a layout document, read into each screen
//  62-63    command code, two digits
//  65-67    screen: 1 to the screen count that screen; 0, a negative number or
//           one above the count every screen
//
// Command codes, on each addressed screen that is not disabled:
//    0 play        the play-out window to the front, Play_State 1, the pause
//                  released, the cover hidden; a stopped screen starts
//    1 pause       request 1
//    2 stop        request 2, Play_StopMark 2
//    3 black       the screen blacked (Screen_Black)
//    4, 5          previous, next page
//   10, 13         nothing (the receiver set the clock, started the player);
//                  only the first screen is visited
//   11             the first screen's monitor on
//   12             every screen blacked, then the monitor to low power once
//   14, 15, 16     every screen blacked, then the exit with cause 2 (end),
//                  10 (end and power off), 12 (end and restart); in work
//                  modes 4 and 5 the cause is set and the program goes on
// Any other code adds its log row and does nothing else.
//
// A file record: while something plays, the end of the play is logged and
// each addressed screen stops; a layout document is read into each; then,
// when nothing played, every enabled screen starts through the main window's
// play control, otherwise the stopped screens start again (with their new
// layouts) and the next play step logs the start.
//
// This program's own rules beyond that:
// - A file record tests first that its file is there and is a regular file:
//   when not, text 2813 + the path is reported and nothing is stopped or
//   changed (result false), so that a bad entry never leaves a screen dark.
// - The log gets one call per record (the log adds a row for each screen
//   the record names), not one per screen visited, which would repeat every
//   row once for each screen; a file record logs the end of the previous
//   play once.
// - Play (code 0) releases a pause as the per-screen play command does; a
//   pending stop is kept (play::Play_Request).
// - Code 11 goes to the first enabled screen visited, code 12 to the last
//   one: a disabled screen's play-out window is hidden.
//
// services is below the windows and the engine: everything this needs of
// them comes through CommandHooks, which the main window's side installs
// (mainwin/playclock.h PlayClock_Install). A hook that is missing leaves its
// part out.

#include <QString>

#include <cstdint>
#include <functional>

namespace qm {

struct CommandHooks {
    // The screen table: count (without it 1) and the disabled flag
    // (ScreenInfo column 25 "1"; without it none is).
    std::function<int16_t()> Screen_Count;
    std::function<bool(int16_t screen)> Screen_Disabled;
    // The engine's play state of a screen (0 stopped).
    std::function<int32_t(int16_t screen)> Screen_Playing;
    // A request for a screen (0 none, 1 pause, 2 stop with its stop mark),
    // keeping a stop not yet carried out; the screen looks at it at once.
    std::function<void(int16_t screen, int32_t request, int32_t stopMark)> Play_Request;
    // The play-out window of a screen to the front (created when missing),
    // and its cover hidden.
    std::function<void(int16_t screen)> Playing_Front;
    std::function<void(int16_t screen)> Cover_Hide;
    // The engine starts a screen (Screen_Playing 1, its play timer on), and
    // stops it (mode 0).
    std::function<void(int16_t screen)> Screen_Start;
    std::function<void(int16_t screen)> Screen_Stop;
    // Stop request and the black cover.
    std::function<void(int16_t screen)> Screen_Black;
    // Previous and next page of a screen.
    std::function<void(int16_t screen)> Page_Back;
    std::function<void(int16_t screen)> Page_Forward;
    // Reads a layout document into a screen as its document (Sys_FileName,
    // the screen record's file); true when read.
    std::function<bool(int16_t screen, const QString &path)> Layout_Read;
    // The main window's play control: every enabled screen starts (mode 0).
    std::function<void(int16_t mode, int16_t screen)> QM_Playing;
    // Monitor power through a screen's play-out window.
    std::function<void(int16_t screen)> Monitor_On;
    std::function<void(int16_t screen)> Monitor_LowPower;
    // The exit: its cause (Sys_ExitAction), the queue manager's exit (work
    // mode 3; without it the main window's), the main window's.
    std::function<void(int16_t cause)> Exit_Cause;
    std::function<void()> Queue_Exit;
    std::function<void()> Main_Exit;
    // The run-log option (Opt_Log 1); without it off.
    std::function<bool()> Opt_Log;
    // The play log's writer; without it QM_ProPlay_PlayLog_Add.
    std::function<void(int16_t mode, const QString &entry)> PlayLog_Add;
};

CommandHooks &commandHooks();

// What a record holds, read as the executor reads it (tests, the fuzz
// target): the screen (0 all, after the range rule for a screen count) and
// the code (-1 when columns 62-63 are not two digits).
int16_t CommandRecord_Screen(const QString &record, int16_t screenCount);
int16_t CommandRecord_Code(const QString &record);

} // namespace qm

// Carries out one record (above). first has no effect (callers pass 0 or 1);
// path is the file of a file record. True when the screens were visited;
// false when the file of a file record is missing or an error ended the
// call (reported through the message box: text 1, warning).
bool QM_ProPlay_Play_Command_Do(int16_t first, const QString &path, const QString &record);
