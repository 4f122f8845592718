#pragma once
// The one shut-down sequence of every display program (IDD_EXIT_Click of the
// main window), without the window: confirmation and exit password, the save
// questions for modified layouts, window places into the options, the main
// configuration, the run-log line, the clean-up (temporary render and
// monitoring files, Office, the items' programs, serial ports, restart
// block, shift counters), a requested power-off or restart, the end of the
// process.
//
// Exit causes (Sys_ExitAction): 0 the operator, 2 end without asking,
// 3 write the configuration only, 10 end and power off, 12 end and restart.
// An unattended exit (2, 3, 10, 12) asks nothing: no confirmation, no
// password and no save question, so a remote or timed exit never waits for
// an answer; modified layouts are then left unsaved (the save question's
// default). The clean-up runs before the power-off or restart is asked of
// logind. A failure before the clean-up shows text 220 and goes on with the
// clean-up; with cause 3 it shows the box and the program goes on.
//
// The end of the process by a signal or the end of the desktop session runs
// the part that needs nobody: IDD_EXIT_Quiet.

#include <QByteArray>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QDBusMessage;

namespace qm::mainwin {

// The main window's state for the exit: 0 normal, 1 minimised, 2 maximised,
// and its place in pixels in the normal state.
struct WindowState {
    int16_t state = 0;
    QRect normal;
};

struct ExitHooks {
    // The main window's state and place; without it columns 129-149 stay.
    std::function<WindowState()> Window_State;
    // Asks logind to power off (mode 1) or restart (mode 2); true when the
    // request was accepted. Without it the logind request of this file.
    std::function<bool(int32_t mode)> Sys_ShutDown;
    // Ends the process (the event loop's exit with the code); without it
    // QCoreApplication::exit.
    std::function<void(int code)> Process_End;
    // Ends every program that the items started (hosted/ fills it); unset:
    // no item started any.
    std::function<void()> Programs_End;
};

ExitHooks &exitHooks();

// Module state of the shut-down.
struct ExitState {
    int16_t Sys_ExitAction = 0;              // cause of the exit, set by the caller just before it
    int16_t Office_CacheUsed = 0;            // 1 once a Word or Excel page was rendered into temp/
    int16_t Net_FramesUsed = 0;              // 1 once a monitoring frame was written into temp/
    std::array<int16_t, 2> Office_Started{}; // -1: this program started Word (0), Excel (1)
    int16_t Exit_Running = 0;                // 1 while the sequence runs (a second exit is refused)
    int16_t Exit_Ended = 0;                  // 1 once the end of the process was asked for
    // 1 while an exit that nobody asked for runs (a signal, the session's
    // end, a remote or timed exit): its boxes go into the run log.
    int16_t Exit_Unattended = 0;
    QString Exit_ConfigPath;                 // configuration written by the last exit ("" none)
};

ExitState &exitState();

enum class ExitResult {
    GoesOn,     // refused, cancelled or a save failed: the program goes on
    ConfigOnly, // cause 3: the configuration was written, the program goes on
    Ended,      // the end of the process was asked for
    Busy        // a shut-down is already running
};

// The shut-down sequence with the cause in Sys_ExitAction.
ExitResult IDD_EXIT_Click();

// The shut-down without anybody to ask (a signal, the end of the desktop
// session): places and configuration, the run-log line, the clean-up with
// the restart block, the end. Nothing is saved, nothing is asked. Does
// nothing when an exit already ended the program.
ExitResult IDD_EXIT_Quiet();

// A box of an exit that nobody asked for: while Exit_Unattended is 1 the
// text goes into the run log (with its title) and true comes back; the
// caller then shows nothing and goes on as after the box's OK.
bool Exit_Box_Logged(const QString &text, const QString &title);

// Marks an exit that nobody asked for while it lives (the signal handlers
// around the consoles' saves and the quiet exit).
class UnattendedExit {
public:
    UnattendedExit() : before_(exitState().Exit_Unattended) { exitState().Exit_Unattended = 1; }
    ~UnattendedExit() { exitState().Exit_Unattended = before_; }
    UnattendedExit(const UnattendedExit &) = delete;
    UnattendedExit &operator=(const UnattendedExit &) = delete;

private:
    int16_t before_;
};

// Steps 6 and 8: the running values copied into the option texts.
void Exit_Places_Copy();

// Deletes the temporary render and monitoring files of temp/ by the switches.
void Exit_Temp_Delete();

// Power-off (1) or restart (2) of the machine through logind, not asking
// (interactive false). True when logind accepted the request.
bool QM_ProPlay_Sys_ShutDown(int32_t mode);
// The logind method call for a mode (1 PowerOff, 2 Reboot).
QDBusMessage Logind_Message(int32_t mode);

} // namespace qm::mainwin
