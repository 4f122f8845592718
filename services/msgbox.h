#pragma once
// The system's message box: self-closing, at most three boxes per play start
// while the screens play, silent during a network command or a distribution
// run, and mirrored to the network status text in the network programs.
// Showing a box is done by a presenter that the window layer installs; without
// one (headless programs and tests) nothing is shown.

#include <QString>
#include <cstdint>
#include <functional>

enum : int32_t { MB_Plain = 0, MB_Stop = 16, MB_Warning = 48, MB_Information = 64 };

namespace qm {

struct MsgBoxState {
    QString MsgBox_Caption;      // title of the box shown last (the closing timer finds it by it)
    int32_t MsgBox_Seconds = 1;  // seconds a box stays before it is closed
    int32_t MsgBox_Count = 0;    // boxes since the current play started, up to 5
    int32_t MsgBox_Off = 0;      // 1 = show no box
    int32_t TimerMsgBox_Interval = 0; // closing timer interval in ms; 0 = off
    // Shows a modal box (text, title, style) and closes it when asked to.
    std::function<void(const QString &text, const QString &title, int32_t style)> show;
};

// The closing timer fired: close the box titled MsgBox_Caption, stop the timer,
// and let boxes show again.
void QM_ProPlay_MsgBox_Timer();

} // namespace qm

// Shows text with style and title; the caller's title receives the numbered title.
void QM_ProPlay_MsgBox_Info(const QString &text, int32_t style, QString &title);
void QM_ProPlay_MsgBox_Info(const QString &text, int32_t style, const QString &title);
// The usual error report: text with text 1 as title and the warning icon.
void QM_ProPlay_MsgBox_Error(const QString &text);
