/*
 * Turns the bar's keys, screen choice and timer ticks into engine commands and state changes,
 * reaching the window only through the hooks in the shared PlayBarState. A key press resolves its
 * target first, then either runs a window or exit action or sends a play command, which may be
 * logged. PlayBar_Load must run before the screen choice answers, because it raises Bar_Loaded as
 * its last step. Opt_PlayShow element 0 decides whether a command's target comes from the bar's
 * own choice or from Play_BarScreen, so showing and closing the bar also switch that source.
 */
#include "consoles/playbar.h"

#include "engine/playstart.h"
#include "engine/playstate.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/playcmd.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "platform/context.h"
#include "queue/queuestate.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/playlog.h"

#include <algorithm>
#include <exception>

namespace qm::consoles {

namespace {

constexpr int BarWidth = 250;
constexpr int BarHeight = 40;
constexpr int LogWidth = 150;

// For hooks without a result; those that return a value are tested where they are used, since each
// needs its own fallback.
template <class F, class... A>
void call(const F &f, A &&...a)
{
    if (f)
        f(std::forward<A>(a)...);
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

void report(const std::exception &e)
{
    QM_ProPlay_MsgBox_Info(errorText(e), 48, QM_ProPlay_Lang_Text(1));
}

// Never negative and at most Max_Screen, so callers can use it as a loop bound and as the upper
// limit of a clamp.
int16_t screenCount()
{
    return std::clamp<int16_t>(layout().Screen_Count, 0, int16_t(Max_Screen));
}

QSize displaySize()
{
    const PlayBarHooks &h = playBar().hooks;
    if (h.Display_Size) {
        const QSize s = h.Display_Size();
        // A hook that answers with an invalid size is treated like a missing one.
        if (s.isValid())
            return s;
    }
    return {1920, 1080};
}

bool shown()
{
    return mainwin::cfg().Opt_PlayShow[0] == 1;
}

// The per-screen play command of a bar code, -1 for the codes that play nothing.
int16_t playCommand(int16_t code)
{
    // Bar codes and engine commands part after 2: command 3 belongs to code 93, so page back and
    // forward move up to 4 and 5.
    switch (code) {
    case 0:
    case 1:
    case 2:
        return code;
    case 3:
        return 4;
    case 4:
        return 5;
    case 93:
        return 3;
    case 99:
        return 99;
    default:
        return -1;
    }
}

void closeStep()
{
    PlayBar_Close();
}

// Code 5: leave play-out by work mode.
void leave(int16_t target)
{
    PlayBarState &b = playBar();
    const PlayBarHooks &h = b.hooks;
    if (sys().Sys_WorkMode == 3) {
        const bool managerShown = h.Queue_Visible && h.Queue_Visible();
        if (!managerShown) {
            MsgBoxState &mb = msgBox();
            // Without an asker the answer rests on PassUser_NoPassword alone; with one, its result
            // replaces that. Anything but 1 leaves the bar and the queue option untouched.
            int16_t answer = mb.PassUser_NoPassword ? 1 : 0;
            if (mb.PassUser_Ask) {
                // Called through a copy, so the function object stays alive even if the hook is
                // replaced while it runs.
                auto ask = mb.PassUser_Ask;
                answer = ask(0, 0);
            }
            if (answer != 1)
                return;
        }
        col::put(queue::queueState().Queue_OptString, 10, 1, QStringLiteral("0"));
        call(h.Queue_ShowNormal);
        closeStep();
        return;
    }
    QM_ProPlay_Screen_Play_Key(2, target);
    // The stop key went to the target alone; this loop puts the request to every screen and wakes
    // its timer.
    for (int16_t s = 1; s <= screenCount(); ++s) {
        play::Play_Request(s, 2, 2);
        mainwin::TimerPlayRun_Wake(s);
    }
    Play_StopMark() = 1;
    closeStep();
}

void exitByMode()
{
    const PlayBarHooks &h = playBar().hooks;
    switch (sys().Sys_WorkMode) {
    case 3:
        call(h.Queue_Exit);
        break;
    case 5:
        call(h.Receiver_Exit);
        break;
    default:
        call(h.Main_Exit);
        break;
    }
}

} // namespace

PlayBarState &playBar()
{
    return ctx().get<PlayBarState>();
}

int16_t PlayBar_Target()
{
    // The clamp covers a choice made before the layout lost screens: choice 4 with two screens
    // left gives 2.
    const int16_t t = shown() ? playBar().Bar_Choice : mainwin::startup().Play_BarScreen;
    return std::clamp<int16_t>(t, 0, screenCount());
}

QString PlayBar_LogEntry(int16_t code, int16_t target)
{
    if (playCommand(code) < 0)
        return {};
    QString entry(LogWidth, u' ');
    const bool plain = code == 0 || code == 2;
    col::put(entry, 33, 1, plain ? QStringLiteral("0") : QStringLiteral("1"));
    if (!plain) {
        int16_t cmd = playCommand(code);
        if (code == 99) {
            // For all screens the global play state decides; a single screen must also be playing
            // itself. Code 99 on screen 2 that is now playing logs command 0, otherwise 2.
            const bool plays = target == 0 ? sys().Play_State != 0
                                           : sys().Play_State != 0 && play::Screen_Playing(target) != 0;
            cmd = plays ? 0 : 2;
        }
        col::put(entry, 62, 2, col::digits(cmd, 2));
    }
    col::put(entry, 65, 3, col::digits(target, 3));
    return entry;
}

void ImageKey_Click(int16_t code)
{
    PlayBarState &b = playBar();
    try {
        // Taken once, so the command and its log entry name the same screen even if the choice
        // changes in between.
        const int16_t target = PlayBar_Target();
        switch (code) {
        case 5:
            leave(target);
            return;
        case 6:
            call(b.hooks.Window_Minimise);
            return;
        case 7:
            exitByMode();
            return;
        case 8:
            call(b.hooks.Tools_Popup);
            return;
        default:
            break;
        }
        const int16_t cmd = playCommand(code);
        if (cmd < 0)
            return;
        QM_ProPlay_Screen_Play_Key(cmd, target);
        // Built after the command has run, because the entry for code 99 reads the resulting play
        // state.
        const QString entry = PlayBar_LogEntry(code, target);
        if (mainwin::cfg().Opt_Log == 1)
            QM_ProPlay_PlayLog_Add(0, entry);
    } catch (const std::exception &e) {
        report(e);
    }
}

void Screen_Add(int16_t mode)
{
    PlayBarState &b = playBar();
    const int16_t n = screenCount();
    if (mode == 0) {
        b.Bar_Entries = {QStringLiteral("All")};
        for (int16_t i = 1; i <= n; ++i)
            b.Bar_Entries.append(mainwin::Screen_EntryText(i));
        int16_t pick = layout().Cur_Screen;
        // A rebuild selects "All" only when there are no screens. With three screens, a current
        // screen of 0 gives 1 and 5 gives 3.
        b.Bar_Choice = std::clamp<int16_t>(pick, n >= 1 ? 1 : 0, n);
        b.Bar_ChoiceShown = n >= 2;
    } else {
        // Bounded by the list as well as the screen count: screens added since the last rebuild
        // get no entry until mode 0 runs.
        for (int16_t i = 1; i <= n && i < b.Bar_Entries.size(); ++i)
            b.Bar_Entries[i] = mainwin::Screen_EntryText(i);
    }
    call(b.hooks.Choice_Refresh);
}

void ComboScreen_Click(int16_t index)
{
    PlayBarState &b = playBar();
    // Selections arriving while the list is being loaded are dropped, so they cannot overwrite
    // Play_BarScreen.
    if (!b.Bar_Loaded || index < 0 || index >= b.Bar_Entries.size())
        return;
    b.Bar_Choice = index;
    // The page counter reads Play_BarScreen and needs a real screen; 0 would show "0/0". Once the
    // bar is hidden, commands therefore go to screen 1, not to all.
    mainwin::startup().Play_BarScreen = index == 0 ? int16_t(1) : index;
}

void PlayBar_ScreenSelect(int16_t s)
{
    PlayBarState &b = playBar();
    if (s < 1 || s > screenCount())
        return;
    mainwin::startup().Play_BarScreen = s;
    if (shown()) {
        b.Bar_Choice = s;
        call(b.hooks.Choice_Refresh);
        call(b.hooks.Window_Raise);
    }
}

QPoint PlayBar_PlaceDefault(QPoint stored, QSize display)
{
    QPoint p = stored;
    if (p.x() == 0 || p.x() <= -BarWidth || p.x() > display.width())
        p.setX(50);
    // On a display 1080 high the default top is 1080 - 40 - 80 = 960.
    if (p.y() == 0 || p.y() <= -BarHeight || p.y() > display.height())
        p.setY(display.height() - BarHeight - 80);
    return p;
}

void PlayBar_Load()
{
    PlayBarState &b = playBar();
    try {
        mainwin::ConfigState &c = mainwin::cfg();
        // Lowered before the rebuild, whose refresh may reach the choice handler. If loading
        // throws, it stays false and the handler keeps ignoring selections.
        b.Bar_Loaded = false;
        Screen_Add(0);
        const QPoint p = PlayBar_PlaceDefault({c.Opt_PlayLeft[0], c.Opt_PlayTop[0]}, displaySize());
        c.Opt_PlayLeft[0] = p.x();
        c.Opt_PlayTop[0] = p.y();
        call(b.hooks.Window_Move, p);
        b.Bar_Loaded = true;
    } catch (const std::exception &e) {
        report(e);
    }
}

void LIST_UpDn_ShowForm()
{
    PlayBarState &b = playBar();
    mainwin::ConfigState &c = mainwin::cfg();
    call(b.hooks.Window_Show);
    c.Opt_PlayShow[0] = 1;
    b.Timer_On = true;
    call(b.hooks.Timer_Enable, true);
    // Minimising comes after showing, and the bar still counts as shown, so its choice remains the
    // target.
    if (c.Opt_HidePlayer == 1)
        call(b.hooks.Window_Minimise);
    sys().Sys_Loading = -1;
}

void PlayBar_PlaceStore(QPoint topLeft)
{
    mainwin::ConfigState &c = mainwin::cfg();
    c.Opt_PlayLeft[0] = topLeft.x();
    c.Opt_PlayTop[0] = topLeft.y();
}

void PlayBar_Close()
{
    PlayBarState &b = playBar();
    call(b.hooks.Window_Hide);
    // Without a position hook the previously stored place is kept.
    if (b.hooks.Window_Pos)
        PlayBar_PlaceStore(b.hooks.Window_Pos());
    mainwin::cfg().Opt_PlayShow[0] = 0;
    b.Timer_On = false;
    call(b.hooks.Timer_Enable, false);
}

void PlayBar_Hide()
{
    call(playBar().hooks.Window_Hide);
}

QString PlayBar_Counter(int16_t screen)
{
    const LayoutState &lay = layout();
    if (screen < 1 || screen > screenCount())
        return QStringLiteral("0/0");
    return QStringLiteral("%1/%2")
        .arg(lay.Screen_CurPage.at(size_t(screen)))
        .arg(lay.Screen_PageCount(screen));
}

void TimerTime_Timer()
{
    PlayBarState &b = playBar();
    try {
        // Collects both phases' changes so that a tick refreshes the picture at most once, and not
        // at all when idle.
        bool changed = false;
        if (sys().Play_State != 0) {
            b.Move_Phase[0] = b.Move_Phase[0] == 0 ? 1 : 0;
            b.Bar_Counter = PlayBar_Counter(mainwin::startup().Play_BarScreen);
            // Set on every tick while playing, as the frame flips each time: 0, 1, 0.
            changed = true;
        } else if (b.Move_Phase[0] == 1) {
            // When play ends on frame 1, one last tick returns to frame 0; later ticks leave it
            // alone. The counter text keeps its last value.
            b.Move_Phase[0] = 0;
            changed = true;
        }
        if (Sys_EditMode() == 3) {
            if (mainwin::timers().Queue_Running == 1) {
                b.Move_Phase[1] = b.Move_Phase[1] == 0 ? 1 : 0;
                changed = true;
            } else if (b.Move_Phase[1] == 1) {
                b.Move_Phase[1] = 0;
                changed = true;
            }
        }
        if (changed)
            call(b.hooks.Picture_Refresh);
    } catch (const std::exception &e) {
        report(e);
    }
}

void LabKey_Click()
{
    PlayBarState &b = playBar();
    b.Counter_White = !b.Counter_White;
    call(b.hooks.Picture_Refresh);
}

} // namespace qm::consoles
