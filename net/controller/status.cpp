/*
 * Turns pointer moves, clicks and timer ticks into hook calls, with the state kept in one
 * NetStatusState. Panel texts are cut to one line and stored in the schedule's panel array, and a
 * change is reported through a hook. A pointer move must come before a click, since a click acts
 * only while a move has left a panel hot. The relay timer drives the network poll and then copies
 * the job's counts into the controller's state. NetStatus_Install ties these functions to the
 * relay, run and start hooks, and keeps the status and interval hooks it finds there.
 */
#include "net/controller/status.h"

#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "mainwin/filecmds.h"
#include "mainwin/variant.h"
#include "net/controller/ctlstate.h"
#include "net/controller/relayrun.h"
#include "net/controller/run.h"
#include "net/controller/schedule.h"
#include "net/controller/startstop.h"
#include "net/link/relayctl.h"
#include "net/link/slots.h"
#include "platform/context.h"
#include "render/controls.h"
#include "render/layers.h"
#include "render/paint.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QTimer>

#include <cmath>
#include <exception>

namespace qm::netctl {

namespace {

void panelsChanged()
{
    if (netStatus().hooks.Panels_Changed)
        netStatus().hooks.Panels_Changed();
}

void pointer(int16_t style)
{
    NetStatusState &st = netStatus();
    st.Bar_Pointer = style;
    if (st.hooks.Pointer_Style)
        st.hooks.Pointer_Style(style);
}

// Counts of the relay job as the controller's state keeps them: OK, failed, total.
void mirrorCounts()
{
    // The relay job keeps the total first, then OK and failed, so the order changes here: 10, 6, 1
    // becomes 6, 1, 10. The done count, 7 in this case, is capped at 32767 to fit its 16 bits.
    const auto &c = net::relayCtl().Net_FtpCount;
    NetCtlState &s = netCtl();
    s.Net_RelayCounts = {c[1], c[2], c[0]};
    s.Net_RelayDone = int16_t(std::min(c[1] + c[2], 32767));
}

} // namespace

// Both are defined here, where QTimer is a complete type: the header only declares it, and the
// unique_ptr member needs the full type to delete the timer.
NetStatusState::NetStatusState() = default;
NetStatusState::~NetStatusState() = default;

NetStatusState &netStatus()
{
    return ctx().get<NetStatusState>();
}

QString Bar_PanelText(int panel)
{
    if (panel < 1 || panel > Bar_PanelCount)
        return {};
    return schedule().Net_StatusPanel[size_t(panel)];
}

QString Bar_OneLine(const QString &text)
{
    QString t = text;
    // The pair goes first, so that a CR LF gives one blank and not two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(u'\r', u' ');
    t.replace(u'\n', u' ');
    while (t.endsWith(u' '))
        t.chop(1);
    return t;
}

void Bar_PanelSet(int panel, const QString &text)
{
    if (panel < 1 || panel > Bar_PanelCount)
        return;
    QString &t = schedule().Net_StatusPanel[size_t(panel)];
    const QString line = Bar_OneLine(text);
    // Compared after the clean-up, so a text that differs only in its kind of line break or in
    // trailing blanks does not fire the hook.
    if (t == line)
        return;
    t = line;
    panelsChanged();
}

int16_t StatusBarList_MouseMove(int16_t, int16_t, int32_t x, int32_t)
{
    NetStatusState &st = netStatus();
    st.Bar_HotPanel = 0;
    for (int16_t p = 1; p <= Bar_PanelCount; ++p) {
        const int32_t a =
            int32_t(std::lround(double(st.Bar_PanelLeft[size_t(p)]) * Bar_TwipsPerPixel)) + Bar_ZoneOffset;
        // Both ends are excluded. With a left edge of 10 pixels, a is 150 + 100 = 250, and x from
        // 251 to 649 is hot.
        if (a < x && x < a + Bar_ZoneWidth) {
            st.Bar_HotPanel = p;
            pointer(Bar_PointerCustom);
            return p;
        }
    }
    pointer(Bar_PointerDefault);
    return 0;
}

BarAction StatusBarList_PanelClick(int16_t panel)
{
    NetStatusState &st = netStatus();
    if (st.Bar_HotPanel <= 0)
        return BarAction::None;
    // The click uses up the hot panel, so the next one does nothing until the pointer has moved
    // inside a zone again.
    st.Bar_HotPanel = 0;
    if (panel == 2) {
        const bool params = mainwin::variant().Sys_VariantFlags[5] != 0 || sys().Sys_Variant != 2;
        if (params) {
            if (st.hooks.Net_Params)
                st.hooks.Net_Params();
            return BarAction::NetParams;
        }
        if (st.hooks.Update_Demo)
            st.hooks.Update_Demo();
        return BarAction::UpdateDemo;
    }
    if (panel == 3) {
        if (st.hooks.About_Show)
            st.hooks.About_Show();
        return BarAction::About;
    }
    return BarAction::None;
}

void TimerFTP_SetInterval(int32_t ms)
{
    NetStatusState &st = netStatus();
    st.TimerFTP_Interval = ms > 0 ? ms : TimerFTP_DefaultMs;
    // A new interval leaves the poll stopped; TimerFTP_Enable has to be called to start it.
    TimerFTP_Enable(false);
    if (st.timer)
        st.timer->setInterval(st.TimerFTP_Interval);
}

void TimerFTP_Enable(bool on)
{
    NetStatusState &st = netStatus();
    st.TimerFTP_Enabled = on;
    if (!on) {
        if (st.timer)
            st.timer->stop();
        return;
    }
    if (!st.timer) {
        st.timer = std::make_unique<QTimer>();
        QObject::connect(st.timer.get(), &QTimer::timeout, [] { TimerFTP_Timer(); });
    }
    // An interval set before the timer existed was only stored, so it is applied at each start.
    st.timer->setInterval(st.TimerFTP_Interval);
    st.timer->start();
}

void TimerFTP_Timer()
{
    if (netCtl().Net_RelayWait == 0)
        return;
    NetStatusState &st = netStatus();
    ++st.TimerFTP_Ticks;
    try {
        net::QM_NetZTimeClock_NetPoll(net::relayCtl().Net_FtpHead[0]);
    } catch (const std::exception &e) {
        // The tick ends; the timer goes on.
        if (st.hooks.Warning_Box)
            st.hooks.Warning_Box(QString::fromLocal8Bit(e.what()), QM_ProPlay_Lang_Text(1));
    }
    // Reached after a caught error too, so the counts follow the job even when a poll fails.
    mirrorCounts();
}

void QM_ZNet_NetBusy_Clear()
{
    NetCtlState &c = netCtl();
    c.Net_Running = 0;
    const int slot = net::netLink().Net_Slot;
    if (net::Net_SlotValid(slot))
        net::Net_LinkAt(slot).Busy = 0;
    if (net::netLink().Net_LinkMode == 2) {
        TimerFTP_Enable(false);
        c.Net_RelayWait = 0;
        relayRun().waiting = false;
    }
}

bool Show_DemoFile(const QString &file)
{
    NetStatusState &st = netStatus();
    const int16_t screen = std::max<int16_t>(1, netCtl().Net_Screen);
    st.Net_PreviewFile = file;
    const bool read = mainwin::QM__MDI_Document_Read(screen, file, layout().Sys_FileName);
    Show_DemoFile_Page();
    QM_Program_Screen_Show(screen);
    QSize size = layoutHooks().Screen_Size ? layoutHooks().Screen_Size(screen) : QSize();
    // An unset hook, an empty side or a side above 8192 gives the default size, so 1920 x 0 is
    // drawn as 640 x 480. The picture is drawn even when the read failed; only the return value
    // tells.
    if (size.width() <= 0 || size.height() <= 0 || size.width() > 8192 || size.height() > 8192)
        size = QSize(640, 480);
    st.Net_Preview = QM_Render_Form_Image(Screen_Form(screen, Form_Canvas), size);
    if (st.hooks.Preview_Changed)
        st.hooks.Preview_Changed();
    return read;
}

void Show_DemoFile_Page() {}

void NetStatus_Install()
{
    net::RelayCtlHooks &h = net::relayCtl().hooks;
    h.Task_Players = [] { return RelayRun_Players(); };
    h.Grid_Tally = [](const QString &t) {
        RunState &r = netRun();
        if (r.hooks.Grid_Cell)
            r.hooks.Grid_Cell(r.Net_RunTask, t);
    };
    h.Status_Panel = [](int panel, const QString &t) { Bar_PanelSet(panel, t); };
    h.TimerFTP_Enable = [](bool on) { TimerFTP_Enable(on); };
    h.NetSend_CloseDo = [](int) { NetSend_CloseDo(1); };
    h.Net_Running = [] { return netCtl().Net_Running != 0; };
    net::RelayCtl_Install();

    // The hook found here is copied into the new one and called first. A plain assignment made
    // later would drop the wrapper, so other setters of this hook must run before.
    auto statusBefore = netRun().hooks.Status;
    netRun().hooks.Status = [statusBefore](int panel, const QString &t) {
        if (statusBefore)
            statusBefore(panel, t);
        Bar_PanelSet(panel, t);
    };
    auto intervalBefore = netStartHooks().RelayTimer_Interval;
    netStartHooks().RelayTimer_Interval = [intervalBefore](int32_t ms) {
        if (intervalBefore)
            intervalBefore(ms);
        TimerFTP_SetInterval(ms);
    };
}

} // namespace qm::netctl
