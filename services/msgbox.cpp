/*
 * Message texts pass through a chain of filters that may divert them to the network status text,
 * number them or drop them before the installed presenter shows them. The closing timer then
 * closes the box by its stored title and lifts the block on new boxes. The command-line and
 * operator checks use the same shared state and its hooks.
 */
#include "services/msgbox.h"

#include "services/globals.h"
#include "services/lang.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <algorithm>

namespace qm {

namespace {

// Starts (interval > 0) or stops (0) the closing timer.
void setClosingTimer(MsgBoxState &s, int32_t intervalMs)
{
    s.TimerMsgBox_Interval = intervalMs;
    if (s.armTimer) {
        auto arm = s.armTimer; // a copy: the hook may replace itself
        arm(intervalMs);
        return;
    }
    if (intervalMs <= 0) {
        if (s.ownTimer)
            s.ownTimer->stop();
        return;
    }
    if (!s.ownTimer) {
        s.ownTimer = std::make_shared<QTimer>();
        QObject::connect(s.ownTimer.get(), &QTimer::timeout, [] { QM_ProPlay_MsgBox_Timer(); });
    }
    s.ownTimer->start(intervalMs);
}

} // namespace

void QM_ProPlay_MsgBox_Timer()
{
    MsgBoxState &s = msgBox();
    if (s.close) {
        auto close = s.close;
        const QString caption = s.MsgBox_Caption;
        try {
            close(caption);
        } catch (...) {
        }
    }
    // Needed because the own timer repeats: without the stop it would fire again after each
    // interval.
    setClosingTimer(msgBox(), 0);
    msgBox().MsgBox_Off = 0;
}

} // namespace qm

void QM_ProPlay_MsgBox_Info(const QString &text, int32_t style, QString &title)
{
    try {
        qm::MsgBoxState &s = qm::msgBox();
        qm::SysGlobals &g = qm::sys();

        if (g.Play_CmdSource == 1) {
            g.Net_Message = text;
            return;
        }
        if (g.Sys_WorkMode == 4 || g.Sys_WorkMode == 5)
            g.Net_Message = text;
        if (s.MsgBox_Off == 1)
            return;

        // The count stops at 5. While Play_State is not 0, counts 1 to 3 are shown, and from 4 on
        // the title still gets its number but no box appears.
        if (g.Sys_WorkMode != 4 && g.Play_Showing == 1 && g.Play_State > 0) {
            if (s.MsgBox_Count <= 4)
                ++s.MsgBox_Count;
            title += QStringLiteral(" (%1)").arg(s.MsgBox_Count);
        }

        // Every box that gets here arms the closing timer, shown or not.
        const int64_t ms = std::clamp<int64_t>(int64_t(s.MsgBox_Seconds) * 1000, 0, INT32_MAX);
        // Zero or negative seconds give 0, which stops the timer, so nothing closes the box by
        // itself.
        qm::setClosingTimer(s, int32_t(ms));

        if (g.Play_State == 0 || s.MsgBox_Count < 4) {
            // Stored before show, which is modal: the timer fires while it runs and needs this
            // title to find the box.
            s.MsgBox_Caption = title;
            if (s.show) {
                auto show = s.show; // a copy: handlers under the box may change the state
                show(text, title, style);
            }
        }
    } catch (...) {
        // The message box reports nothing about itself.
    }
}

void QM_ProPlay_MsgBox_Info(const QString &text, int32_t style, const QString &title)
{
    // The copy takes the number suffix, and being non-const it selects the other overload instead
    // of calling this one again.
    QString t = title;
    QM_ProPlay_MsgBox_Info(text, style, t);
}

void QM_ProPlay_MsgBox_Error(const QString &text)
{
    QM_ProPlay_MsgBox_Info(text, MB_Warning, QM_ProPlay_Lang_Text(1));
}

void QM_ProPlay_Command_FileName(QString &fileName)
{
    const qm::MsgBoxState &s = qm::msgBox();
    QString line;
    if (s.Command_Line)
        line = *s.Command_Line;
    else if (QCoreApplication::instance())
        line = QCoreApplication::arguments().mid(1).join(u' ');
    if (line.isEmpty())
        return;
    line.remove(u'"');
    fileName = line;
}

int16_t QM_ProPlay_PassUser_Check()
{
    qm::MsgBoxState &s = qm::msgBox();
    if (!s.PassUser_Ask)
        return s.PassUser_NoPassword ? 1 : 0;
    auto ask = s.PassUser_Ask;
    if (ask(0, 2) == 0)
        return 0;
    // The state is fetched afresh, so a hook installed while the password was asked is found.
    if (qm::msgBox().PassUser_ToolbarOn) {
        auto on = qm::msgBox().PassUser_ToolbarOn;
        on();
    }
    return 1;
}
