#include "mainwin/timers.h"

#include "engine/playstart.h"
#include "engine/playstate.h"
#include "engine/playstep.h"
#include "engine/schedule.h"
#include "engine/ticks.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/playcontrol.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "mainwin/variant.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "platform/ini.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/playlog.h"
#include "services/msgbox.h"
#include "services/textfields.h"
#include "mainwin/playcmd.h"

#include <QCoreApplication>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <vector>

namespace qm::mainwin {

// The QTimers of the real clock: one single-shot timer per slot, armed for
// the slot's next due time.
class TimerBackend {
public:
    QTimer *timer(int slot)
    {
        if (timers_.size() <= size_t(slot))
            timers_.resize(size_t(slot) + 1);
        auto &t = timers_[size_t(slot)];
        if (!t) {
            t = std::make_unique<QTimer>();
            t->setSingleShot(true);
            t->setTimerType(Qt::PreciseTimer);
        }
        return t.get();
    }
    QTimer *find(int slot) const
    {
        return size_t(slot) < timers_.size() ? timers_[size_t(slot)].get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<QTimer>> timers_;
};

TimerHooks &timerHooks()
{
    return ctx().get<TimerHooks>();
}

TimersState &timers()
{
    return ctx().get<TimersState>();
}

namespace {

// Timer slots: the play timers by screen number, then the service timers.
enum : int { Slot_Page = ScreenSlots, Slot_Refresh, Slot_Move, Slot_System, Slot_Frame, Slot_Count };

void fire(int slot);

uint64_t now()
{
    return clock::tick64();
}

uint64_t *dueOf(int slot)
{
    TimersState &t = timers();
    switch (slot) {
    case Slot_Page:
        return &t.pageDue;
    case Slot_Refresh:
        return &t.refreshDue;
    case Slot_Move:
        return &t.moveDue;
    case Slot_System:
        return &t.systemDue;
    case Slot_Frame:
        return &t.frameDue;
    default:
        return &t.playDue.at(size_t(slot));
    }
}

bool isOn(int slot)
{
    const TimersState &t = timers();
    switch (slot) {
    case Slot_Page:
        return t.pageOn;
    case Slot_Refresh:
        return t.refreshOn;
    case Slot_Move:
        return t.moveOn;
    case Slot_System:
        return t.systemOn;
    case Slot_Frame:
        return t.frameOn;
    default:
        return t.playOn.at(size_t(slot));
    }
}

// Arms the slot's QTimer for its due time (real clock only).
void arm(int slot)
{
    if (clock::isVirtual() || !QCoreApplication::instance())
        return;
    TimersState &t = timers();
    if (!t.backend)
        t.backend = std::make_shared<TimerBackend>();
    QTimer *q = t.backend->timer(slot);
    if (!q->property("qm_connected").toBool()) {
        QObject::connect(q, &QTimer::timeout, [slot] { fire(slot); });
        q->setProperty("qm_connected", true);
    }
    const uint64_t due = *dueOf(slot);
    const uint64_t n = now();
    q->start(due > n ? int(std::min<uint64_t>(due - n, 1u << 30)) : 0);
}

void disarm(int slot)
{
    TimersState &t = timers();
    if (t.backend) {
        if (QTimer *q = t.backend->find(slot))
            q->stop();
    }
}

void setOn(int slot, bool on, uint64_t due)
{
    TimersState &t = timers();
    switch (slot) {
    case Slot_Page:
        t.pageOn = on;
        break;
    case Slot_Refresh:
        t.refreshOn = on;
        break;
    case Slot_Move:
        t.moveOn = on;
        break;
    case Slot_System:
        t.systemOn = on;
        break;
    case Slot_Frame:
        t.frameOn = on;
        break;
    default:
        t.playOn.at(size_t(slot)) = on;
        break;
    }
    if (on) {
        *dueOf(slot) = due;
        arm(slot);
    } else {
        disarm(slot);
    }
}

// When a playing screen's timer fires next: when the engine next needs a
// step, no earlier than the next millisecond after a step.
uint64_t stepDue(int16_t s, uint64_t earliest)
{
    return std::max(QM_ZPlaying_Step_Due(s), earliest);
}

// After the service timers: a screen whose step has become due earlier
// than its timer would fire is fired sooner (a tick a millisecond at most,
// as a 1 ms timer ticks).
void rearm(int16_t s)
{
    TimersState &t = timers();
    if (!t.playOn.at(size_t(s)))
        return;
    const uint64_t due = stepDue(s, std::max(now(), t.playLast[size_t(s)] + 1));
    if (due < t.playDue[size_t(s)]) {
        t.playDue[size_t(s)] = due;
        arm(s);
    }
}

void rearmAll()
{
    const int16_t n = std::min<int16_t>(layout().Screen_Count, Max_Screen);
    for (int16_t s = 1; s <= n; ++s)
        rearm(s);
}

uint64_t nextService(uint64_t due, uint64_t interval)
{
    // A fixed schedule: lateness of one tick does not move the next ones;
    // ticks missed altogether are not made up.
    due += interval;
    const uint64_t n = now();
    if (due <= n)
        due += ((n - due) / interval + 1) * interval;
    return due;
}

// The name of a slot's timer in the log.
const char *timerName(int slot)
{
    if (slot < ScreenSlots)
        return "a screen's play timer";
    switch (slot) {
    case Slot_Frame:
        return "the frame timer";
    case Slot_Page:
        return "the page timer";
    case Slot_Refresh:
        return "the refresh timer";
    case Slot_Move:
        return "the move timer";
    default:
        return "the system timer";
    }
}

void fire(int slot)
{
    if (!isOn(slot))
        return;
    // A tick is part of the play path: it returns to the event loop and
    // never runs it.
    const play::PlayPath path(timerName(slot));
    if (slot < ScreenSlots) {
        const int16_t s = int16_t(slot);
        timers().playLast[size_t(s)] = now();
        TimerPlayRun_Timer(s);
        TimersState &t = timers();
        if (t.playOn[size_t(s)]) {
            t.playDue[size_t(s)] = stepDue(s, now() + 1);
            arm(slot);
        }
        return;
    }
    if (slot == Slot_Frame) {
        setOn(Slot_Frame, false, 0);
        TimerFrame_Timer();
        return;
    }
    uint64_t &due = *dueOf(slot);
    const uint64_t interval = slot == Slot_Page      ? TimerPlayPage_Interval
                              : slot == Slot_Refresh ? TimerPlay_Interval
                              : slot == Slot_Move    ? TimerMove_Interval
                                                     : TimerSystem_Interval;
    due = nextService(due, interval);
    arm(slot);
    switch (slot) {
    case Slot_Page:
        TimerPlayPage_Timer();
        break;
    case Slot_Refresh:
        TimerPlay_Timer();
        break;
    case Slot_Move:
        TimerMove_Timer();
        break;
    default:
        TimerSystem_Timer();
        break;
    }
    rearmAll();
}

// ---- helpers of the handlers -----------------------------------------------------

bool disabled(int16_t s)
{
    return Screen_Disabled(s);
}

void errorBox(const std::exception &e, const QString &title)
{
    QM_ProPlay_MsgBox_Info(QString::fromUtf8(e.what()), MB_Warning, title);
}

bool anyPlayTimerOn()
{
    const int16_t n = std::min<int16_t>(layout().Screen_Count, Max_Screen);
    for (int16_t s = 1; s <= n; ++s) {
        if (play::screenValues(s).Screen_TimerOn == 1)
            return true;
    }
    return false;
}

} // namespace

std::pair<int16_t, int16_t> Timers_PlayRange()
{
    const StartupState &st = startup();
    const int16_t count = std::min<int16_t>(layout().Screen_Count, Max_Screen);
    const int16_t first = std::max<int16_t>(st.Play_ScreenFirst, 1);
    const int16_t last = std::min<int16_t>(st.Play_ScreenLast, count);
    return {first, last};
}

// ---- the handlers ---------------------------------------------------------------------

void TimerPlayRun_Timer(int16_t i)
{
    TimersState &t = timers();
    QM_ZPlaying_Play_Step(i);
    if (const auto &stepped = playControlHooks().Playing_Stepped)
        stepped(i);
    ++t.Play_Steps;
    PlayLogState &pl = playLog();
    if (pl.Play_LogPending >= 1) {
        pl.Play_LogPending = 0;
        const uint64_t n = now();
        pl.Play_LogStart = n;
        pl.Play_LogStop = n;
        if (cfg().Opt_Log == 1) {
            if (const auto &add = timerHooks().PlayLog_Add)
                add(0, QString(), pl.Play_LogText);
        }
        pl.Play_LogTextLast = col::fixed(pl.Play_LogText, 150);
    }
}

void TimerPlayPage_Timer()
{
    TimersState &t = timers();
    const TimerHooks &h = timerHooks();
    const SysGlobals &g = sys();
    const ConfigState &c = cfg();
    try {
        // 1. The workspace background's countdown.
        if (t.Back_SwitchTime > 0 && t.Back_SwitchCount > 0)
            --t.Back_SwitchCount;
        // 2. Remembered passwords expire.
        if (t.Pass_ClearCount < c.Opt_PageCheck2) {
            ++t.Pass_ClearCount;
            if (t.Pass_ClearCount >= c.Opt_PageCheck2) {
                for (auto &row : t.Pass_Remembered)
                    row.fill(0);
            }
        }
        // 3. The LED controller link of customer variants 18 and 20.
        if (g.Sys_Variant == 18 || g.Sys_Variant == 20) {
            if (t.Play_ComDelay > 0)
                --t.Play_ComDelay;
            if (c.Opt_HardwareLink == 1 && g.Play_State != 0 && t.Play_ComDelay == 0 && h.Com_Output)
                h.Com_Output();
        }
        // 4. The score exchange.
        if (c.Opt_HardwareLink == 1 && t.Sys_SettingsOpen != 1 &&
            (g.Play_State > 0 ||
             (g.Sys_WorkMode == 7 && col::get(scoreClock().Score_Text, 7, 1) == QStringLiteral("1"))) &&
            h.Score_Com)
            h.Score_Com();
        // 5. Play-out mode.
        if (g.Play_Showing == 1) {
            if (t.Sys_SettingsOpen == 1 || t.Sys_TestOpen == 1)
                return;
            if (c.Opt_UdiskPlay == 1 && g.Sys_WorkMode != 4 && g.Sys_WorkMode != 5 && h.Udisk_Play)
                h.Udisk_Play(layout().Cur_Screen);
            // The idle mouse.
            StartupState &st = startup();
            bool changed = false;
            const uint64_t n = now();
            if (h.Mouse_Pressed && h.Mouse_Pressed()) {
                st.Sys_TimeStart = n;
                if (t.Play_MousePointer == 99) {
                    t.Play_MousePointer = 0;
                    changed = true;
                }
            }
            if (t.Play_MousePointer == 0 && !changed &&
                n - st.Sys_TimeStart > uint64_t(std::max<int32_t>(c.Opt_PageCheck, 0)) * 1000) {
                st.Sys_TimeStart = n;
                t.Play_MousePointer = 99;
                changed = true;
            }
            // Customer variant 22: screen 1 plays only while nobody touches the mouse.
            if (g.Sys_Variant == 22 && changed && (Sys_EditMode() == 1 || Sys_EditMode() == 3) &&
                !disabled(1)) {
                const bool idle = t.Play_MousePointer == 99;
                if (h.Playing_SetVisible)
                    h.Playing_SetVisible(1, idle);
                play::Play_Request(1, idle ? 0 : 1);
                TimerPlayRun_Wake(1);
            }
        }
        // 6. Nothing plays.
        if (g.Play_State == 0)
            return;
        // 7. Every enabled screen of the play range: its pointer and the
        // engine's seconds of its pages.
        const PlayControlHooks &ph = playControlHooks();
        const auto [first, last] = Timers_PlayRange();
        for (int16_t s = first; s <= last; ++s) {
            if (disabled(s))
                continue;
            if (ph.Playing_Create)
                ph.Playing_Create(s);
            if (t.pointerShown[size_t(s)] != t.Play_MousePointer) {
                t.pointerShown[size_t(s)] = t.Play_MousePointer;
                if (ph.Playing_Pointer)
                    ph.Playing_Pointer(s, t.Play_MousePointer == 99);
            }
            QM_ZPlaying_Timer_Second(s);
        }
    } catch (const std::exception &e) {
        errorBox(e, QM_ProPlay_Lang_Text(1));
    }
}

void TimerPlay_Timer()
{
    const TimersState &t = timers();
    if (t.Sys_SettingsOpen == 1 || t.Sys_TestOpen == 1)
        return;
    try {
        ScreenTables &tables = screenTables();
        const auto [first, last] = Timers_PlayRange();
        for (int16_t s = first; s <= last; ++s) {
            if (tables.Screen_Resized == 1) {
                // The tables were sized anew under this tick: the next one goes on.
                tables.Screen_Resized = 0;
                return;
            }
            if (disabled(s))
                continue;
            QM_ZPlaying_Timer_Half(s);
            if (const auto &hosted = timerHooks().Hosted_Refresh)
                hosted(s);
        }
    } catch (const std::exception &e) {
        itemDraw().Item_DrawError = 1;
        errorBox(e, QM_ProPlay_Lang_Text(233));
    }
}

void TimerMove_Timer()
{
    const TimersState &t = timers();
    const auto &step = timerHooks().Flash_Step;
    if (!step || t.Sys_SettingsOpen == 1 || t.Sys_TestOpen == 1)
        return;
    try {
        const LayoutState &lay = layout();
        const bool plays = sys().Play_State != 0;
        const auto [first, last] = Timers_PlayRange();
        for (int16_t s = first; s <= last; ++s) {
            // A screen that is paused, stopping or turning its page is passed
            // over; the other screens are stepped all the same.
            if (plays) {
                const int32_t r = play::Screen_PlayRequest(s);
                if (r == 2 || (r == 1 && play::Screen_PauseDone(s) == 1) || play::Screen_PageJump(s) != 0)
                    continue;
            }
            if (disabled(s))
                continue;
            for (int16_t L = 0; L < LayerCount; ++L) {
                const int16_t p = play::Layer_Page(s, L);
                const int16_t n = play::Page_Windows(p, s);
                for (int16_t w = 0; w < n; ++w) {
                    if (Win_TimeStart(w, L, s) == -1 || play::Win_StayLeft(w, L, s) == 0)
                        continue;
                    const int16_t item = play::Win_CurFile(w, L, s);
                    const QString &info = lay.Page_Rec(p, s).FileInfo(itemSlot(item, w));
                    if (columns(info, 1, 2) != u"08" || play::Column_Number(info, 62, 3) == 0)
                        continue;
                    step(s, L, p, w, item);
                }
            }
        }
    } catch (const std::exception &e) {
        errorBox(e, QM_ProPlay_Lang_Text(1));
    }
}

void TimerSystem_Timer()
{
    TimersState &t = timers();
    const TimerHooks &h = timerHooks();
    SysGlobals &g = sys();
    ViewState &v = view();
    const ConfigState &c = cfg();
    try {
        // 1. The status marquee and the about picture.
        QString &marquee = variant().Sys_Marquee;
        if (marquee.size() > 1)
            marquee = marquee.mid(1) + marquee.at(0);
        if (Sys_EditMode() == 1 && g.Play_Showing == 0) {
            if (h.PicAbout_Show)
                h.PicAbout_Show(t.PicAbout_Index);
            t.PicAbout_Index = t.PicAbout_Index > 1 ? int16_t(1) : int16_t(t.PicAbout_Index + 1);
            if (h.Marquee_Show)
                h.Marquee_Show(marquee);
        }
        // 2. A pending stop.
        int32_t &mark = Play_StopMark();
        if (mark > 0) {
            if (mark == 1) {
                if (g.Play_Showing == 1)
                    QM_Playing(1, 0);
                else
                    SSCmdPlay_Click(1);
            } else {
                // A screen that has not carried its stop out yet keeps the
                // mark for a later tick: the stop is never lost.
                if (play::Play_StopPending())
                    return;
                if (!anyPlayTimerOn())
                    g.Play_State = 0;
            }
            mark = 0;
            return;
        }
        // 3. The play-control block.
        if (g.Sys_WorkMode != 4 && g.Sys_WorkMode != 5 && h.QM__MDI_Play_Clock)
            h.QM__MDI_Play_Clock();
        // 4. The queue hand-over mark. A 20 that the queue raised itself (its
        // pass ended under mark 1) stays until the queue's own tick takes it.
        if (g.Sys_WorkMode == 3 && t.Queue_Running == 1) {
            const int16_t fromFile = int16_t(ini::getInt(startup().Sys_IniNetPlay, QStringLiteral("Net PlayFile"),
                                                         QStringLiteral("PlayFile Mark"), 0));
            if (t.Queue_HandOverMark != 20)
                t.Queue_HandOverMark = fromFile;
        }
        // 5. The page schedules of the playing screens.
        if (g.Play_State > 0) {
            const auto [first, last] = Timers_PlayRange();
            for (int16_t s = first; s <= last; ++s) {
                for (int16_t L = 0; L < LayerCount; ++L)
                    QM_ZPlaying_Page_Schedule(s, L, QM_Global_Page_Slot(0, s, L));
            }
        }
        // 6. Play-out mode: the shift marks, the timed power and brightness.
        if (g.Play_Showing != 0) {
            if (g.Sys_Variant == 24) {
                const QDateTime now = clock::wallNow();
                const QString hm = now.time().toString(QStringLiteral("HH:mm"));
                if (hm != t.Shift_Time) {
                    t.Shift_Time = hm;
                    if (hm == u"06:00") {
                        t.Shift_Pending = 1;
                        t.Shift_Day = now.date();
                    } else if (hm == u"14:00" || hm == u"22:00") {
                        t.Shift_Pending = 1;
                    }
                }
            }
            if (h.Power_Brightness)
                h.Power_Brightness();
        }
        // 7. The timed background music.
        if (g.Play_State == 1 && h.Background_Music)
            h.Background_Music();
        // 8. The start actions of the work mode, once after each start-up.
        // Should a box shown before the play has started hold them (a box
        // waits for its OK while nothing plays), this timer may fire again
        // meanwhile (it is armed before its tick runs): such a tick leaves
        // them to this one.
        if (v.Sys_Ready != 0 || t.Start_Running != 0)
            return;
        t.Start_Running = 1;
        struct Done {
            int16_t &running;
            ~Done() { running = 0; }
        } done{t.Start_Running};
        const int32_t m = g.Sys_WorkMode;
        const auto option = [m](const std::array<int16_t, 21> &a) {
            return m >= 0 && size_t(m) < a.size() && a[size_t(m)] == 1;
        };
        switch (Sys_EditMode()) {
        case 1:
            if (option(c.Opt_AutoPlay))
                QM_Playing(0, 0);
            break;
        case 3:
            if (option(t.Opt_QueueAtStart) && h.Queue_Start)
                h.Queue_Start();
            else
                QM_Playing(0, 0);
            if (const auto &hide = playControlHooks().PlayBar_Hide; hide && !(h.Queue_BarKept && h.Queue_BarKept()))
                hide();
            break;
        case 4:
            if (option(c.Opt_AutoPlay) && h.Net_AutoPlay)
                h.Net_AutoPlay();
            break;
        default:
            break;
        }
        if (c.Opt_PlayShow[2] == 1 && h.QueueCall_Open)
            h.QueueCall_Open();
        if (g.Sys_Variant == 2 && g.Play_State == 0 && h.Demo_Show)
            h.Demo_Show();
        v.Sys_Ready = -1;
        g.Sys_Started = -1;
    } catch (const std::exception &e) {
        errorBox(e, QM_ProPlay_Lang_Text(1));
        v.Sys_Ready = -1;
        g.Sys_Started = -1;
    }
}

void TimerFrame_Timer()
{
    TimersState &t = timers();
    if (t.framePresenting)
        return;
    t.framePresenting = true;
    t.frameLast = now();
    try {
        // A play step due by now belongs in this frame (a late timer).
        for (int16_t s = 1; s < ScreenSlots; ++s) {
            if (t.playOn[size_t(s)] && t.playDue[size_t(s)] <= t.frameLast)
                fire(s);
        }
        QM_ZPlaying_Present_Draw();
        Form_Present();
    } catch (const std::exception &e) {
        errorBox(e, QM_ProPlay_Lang_Text(1));
    }
    t.framePresenting = false;
    ++t.Frames;
}

// ---- switching -------------------------------------------------------------------------

void TimerPlayRun_Enable(int16_t s, bool on)
{
    if (s < 1 || s > Max_Screen)
        return;
    // Off: the engine's stop asks the screen's forms to repaint at its end.
    setOn(s, on, now() + 1);
}

void TimerPlayRun_Wake(int16_t s)
{
    if (s < 1 || s > Max_Screen)
        return;
    TimersState &t = timers();
    if (!t.playOn[size_t(s)])
        return;
    const uint64_t n = std::max(now(), t.playLast[size_t(s)] + 1);
    if (t.playDue[size_t(s)] > n) {
        t.playDue[size_t(s)] = n;
        arm(s);
    }
}

void TimerFrame_Request()
{
    TimersState &t = timers();
    if (t.frameOn || t.framePresenting)
        return;
    // At once when nothing was presented in this frame yet (also when the
    // step that asks came a little late), else at the next frame.
    const uint64_t n = now();
    const uint64_t frame = Present_FrameBegin(n);
    const bool presented = t.Frames > 0 && t.frameLast >= frame;
    setOn(Slot_Frame, true, presented ? Present_FrameNext(frame + 1) : n);
}

void TimerPlayPage_Enable()
{
    if (!timers().pageOn)
        setOn(Slot_Page, true, now() + TimerPlayPage_Interval);
}

void Timers_Enable()
{
    const uint64_t n = now();
    TimersState &t = timers();
    if (!t.refreshOn)
        setOn(Slot_Refresh, true, n + TimerPlay_Interval);
    // The Flash timer runs only while there is a Flash handler to step.
    if (!t.moveOn && timerHooks().Flash_Step)
        setOn(Slot_Move, true, n + TimerMove_Interval);
    if (!t.systemOn)
        setOn(Slot_System, true, n + TimerSystem_Interval);
}

void Timers_Disable()
{
    for (int slot = 1; slot < Slot_Count; ++slot) {
        if (isOn(slot))
            setOn(slot, false, 0);
    }
}

void Timers_Install()
{
    LaterHooks &later = laterHooks();
    later.TimerPlayPage_Enable = [] { TimerPlayPage_Enable(); };
    later.Timers_Enable = [] { Timers_Enable(); };
    play::playState().hooks.PlayTimer_Enable = [](int16_t s, bool on) { TimerPlayRun_Enable(s, on); };
    playCmdHooks().PlayTimer_Wake = [](int16_t s) { TimerPlayRun_Wake(s); };
}

void TimerFrame_Install()
{
    renderState().hooks.Present_Request = [] { TimerFrame_Request(); };
}

void Timers_RunUntil(uint64_t target)
{
    if (!clock::isVirtual())
        return;
    for (;;) {
        uint64_t next = UINT64_MAX;
        for (int slot = 1; slot < Slot_Count; ++slot) {
            if (!isOn(slot))
                continue;
            next = std::min(next, *dueOf(slot));
        }
        const uint64_t n = now();
        if (next > target) {
            if (target > n)
                clock::advance(target - n);
            return;
        }
        if (next > n)
            clock::advance(next - n);
        // Every slot due now, in slot order: the play timers by screen, then
        // the page, refresh, Flash and system timers; the frame once nothing
        // else is due any more at this moment (it shows what they did).
        const uint64_t at = now();
        bool others = false;
        for (int slot = 1; slot < Slot_Frame; ++slot) {
            if (isOn(slot) && *dueOf(slot) <= at) {
                fire(slot);
                others = true;
            }
        }
        if (!others && isOn(Slot_Frame) && *dueOf(Slot_Frame) <= at)
            fire(Slot_Frame);
    }
}

void Timers_Run(uint64_t ms)
{
    Timers_RunUntil(now() + ms);
}

} // namespace qm::mainwin
