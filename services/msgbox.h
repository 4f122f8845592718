#pragma once
// The system's message box: self-closing, at most three boxes per play start
// while the screens play, silent during a network command or a distribution
// run, and mirrored to the network status text in the network programs.
// Showing a box is done by a presenter that the window layer installs; without
// one (headless programs and tests) nothing is shown.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

enum : int32_t { MB_Plain = 0, MB_Stop = 16, MB_Warning = 48, MB_Information = 64 };

namespace qm {

struct MsgBoxState {
    QString MsgBox_Caption;           // title of the box shown last (the closing timer finds it by it)
    int32_t MsgBox_Seconds = 1;       // seconds a box stays before it is closed
    int32_t MsgBox_Count = 0;         // boxes since the current play started, up to 5
    int32_t MsgBox_Off = 0;           // 1 = show no box
    int32_t TimerMsgBox_Interval = 0; // closing timer interval in ms; 0 = off
    // Shows a modal box (text, title, style) and closes it when asked to.
    std::function<void(const QString &text, const QString &title, int32_t style)> show;
    // Closes the open box carrying that title (the first one found), as if its
    // button were pressed. Installed with show.
    std::function<void(const QString &title)> close;
    // The work window's closing timer: (re)starts it with the interval in ms,
    // 0 stops it; it calls QM_ProPlay_MsgBox_Timer when it fires. Without it
    // the message box runs a timer of its own (ownTimer).
    std::function<void(int32_t intervalMs)> armTimer;
    std::shared_ptr<QTimer> ownTimer;

    // Operator check. Asks the password of the level for the action (the
    // password window's LIST_PassUser); non-zero when it was accepted.
    std::function<int16_t(int16_t level, int16_t action)> PassUser_Ask;
    // Enables the password window's tool bar (ToolbarNo) after an accepted check.
    std::function<void()> PassUser_ToolbarOn;
    // Set by the users subsystem when no first-level password is configured:
    // without PassUser_Ask the check then passes; otherwise it refuses.
    bool PassUser_NoPassword = false;

    // The command line as the program received it (tests set it); unset: the
    // program's arguments joined by blanks.
    std::optional<QString> Command_Line;
};

// The closing timer fired: close the box titled MsgBox_Caption, stop the timer,
// and let boxes show again.
void QM_ProPlay_MsgBox_Timer();

inline MsgBoxState &msgBox();

} // namespace qm

// Shows text with style and title; the caller's title receives the numbered title.
void QM_ProPlay_MsgBox_Info(const QString &text, int32_t style, QString &title);
void QM_ProPlay_MsgBox_Info(const QString &text, int32_t style, const QString &title);
// The usual error report: text with text 1 as title and the warning icon.
void QM_ProPlay_MsgBox_Error(const QString &text);

// The program's command line without its double quotes replaces fileName;
// an empty command line leaves fileName alone.
void QM_ProPlay_Command_FileName(QString &fileName);
// The operator check: 1 when the operator gave the first-level password, else 0.
int16_t QM_ProPlay_PassUser_Check();

#include "platform/context.h"
inline qm::MsgBoxState &qm::msgBox()
{
    return qm::ctx().get<qm::MsgBoxState>();
}
