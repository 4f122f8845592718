/*
 * Starts and stops play in two ways: the current screen alone through SSCmdPlay_Click, or every
 * enabled screen in its own play-out window through QM_Playing. Both set the global Play_State
 * first, copy it to each screen, draw the screen, then start its play and its timer. Play_Showing
 * tells the two apart and stays 1 after a stop that does not return to the editor. Screen_Playing
 * brings the windows up and also serves the black-screen command. Windows, dialogs and the play
 * bar are reached through hooks, and PlayControl_Install connects the engine and the play commands
 * to these functions.
 */
#include "mainwin/playcontrol.h"

#include "engine/playstart.h"
#include "engine/playstate.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/enginelink.h"
#include "mainwin/pagelist.h"
#include "mainwin/power.h"
#include "mainwin/screenlist.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "render/controls.h"
#include "render/layers.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/playlog.h"
#include "mainwin/playcmd.h"

#include <algorithm>
#include <exception>

namespace qm::mainwin {

PlayControlHooks &playControlHooks()
{
    return ctx().get<PlayControlHooks>();
}

PlayControlState &playControl()
{
    return ctx().get<PlayControlState>();
}

namespace {

// Calls a hook only when it is set, so a missing hook skips that step and the rest of the sequence
// goes on.
template <class F, class... A> void call(const F &f, A &&...args)
{
    if (f)
        f(std::forward<A>(args)...);
}

// Held between 0 and Max_Screen because the result bounds the loops over screen numbers; with 0
// those loops do not run at all.
int16_t screenCount()
{
    return std::clamp<int16_t>(layout().Screen_Count, 0, Max_Screen);
}

// The renderer's redraw of a screen.
void screenShow(int16_t s)
{
    if (const auto &show = view().QM_Program_Screen_Show)
        show(s);
    else
        QM_Program_Screen_Show(s);
}

// Turns a screen to the page that Screen_CurPage already holds. Without the hook the page is
// selected first, then drawn.
void spinDo(int16_t s)
{
    if (const auto &f = playControlHooks().SpinWordPage_Do) {
        f(s);
        return;
    }
    PageList_Select(s);
    screenShow(s);
}

// A screen that starts while its current page is not a play page (the
// editor showed a function page) starts at page 1; the editor follows when
// it is the editor's screen.
void firstPlayPage(int16_t s)
{
    LayoutState &lay = layout();
    // A reference, so the correction below changes the layout itself. With 4 play pages, page 3
    // stays, while page 6 or page 0 becomes 1; with no play pages the result is 1 too.
    int16_t &cur = lay.Screen_CurPage.at(size_t(s));
    if (cur <= lay.Screen_PageCount(s) && cur >= 1)
        return;
    cur = 1;
    if (s == lay.Cur_Screen) {
        // Cur_Page is set before the turn so that the editor's page and the screen's page agree
        // when it is drawn.
        lay.Cur_Page = 1;
        spinDo(s);
    }
}

QString errorText(const std::exception &e)
{
    return QString::fromLocal8Bit(e.what());
}

void errorBox(const QString &text)
{
    QM_ProPlay_MsgBox_Info(text, MB_Warning, QM_ProPlay_Lang_Text(1));
}

// Sets the span of screens that play works on: all of them, or just the current one. Loops
// elsewhere read this span, so it has to be set again whenever the kind of play or the current
// screen changes.
void range(bool all)
{
    StartupState &st = startup();
    if (all) {
        st.Play_ScreenFirst = 1;
        st.Play_ScreenLast = screenCount();
    } else {
        st.Play_ScreenFirst = layout().Cur_Screen;
        st.Play_ScreenLast = layout().Cur_Screen;
    }
}

// The place of a screen's play-out window from its record.
QRect recordPlace(int16_t s)
{
    const ScreenRecord &r = cfg().Screen_Rec.at(s);
    // A scale of 0 or less counts as 1. The scale applies to width and height only; left and top
    // stay as recorded.
    const double zoom = view().Play_ScaleNet > 0 ? double(view().Play_ScaleNet) : 1.0;
    return QRect(r.Left, r.Top, Zoom_Apply(zoom, r.Width), Zoom_Apply(zoom, r.Height));
}

} // namespace

QRect Screen_RecordPlace(int16_t s)
{
    // A number outside the records gives a null rectangle, which isValid() reports as false,
    // instead of an access past the end.
    if (s < 0 || s >= cfg().Screen_Rec.size())
        return {};
    return recordPlace(s);
}

// ---- editing controls and serial services ------------------------------------------------

void QM_PLAY_Key(int16_t enable)
{
    // 0 locks the controls for play and closes the open dialogs first; any other value, -1 in the
    // calls here, unlocks them. The second argument tells the hook whether the user level is 0.
    const PlayControlHooks &h = playControlHooks();
    if (enable == 0)
        call(h.Dialogs_Close);
    call(h.Controls_Enable, enable != 0, cfg().Opt_UserLevel == 0);
}

void QM_PLAY_Init()
{
    timers().Play_ComDelay = 3;
    // Clears the flag that the stop in SSCmdPlay_Click sets, so a new play does not start with the
    // last stop's mark.
    playControl().Score_StopFlag = 0;
    call(playControlHooks().Serial_PlayInit);
}

// ---- the editor's play of its current screen -----------------------------------------------

void SSCmdPlay_Click(int16_t index)
{
    SysGlobals &g = sys();
    LayoutState &lay = layout();
    const PlayControlHooks &h = playControlHooks();
    try {
        // While anything plays, every index becomes a stop. Starting in state 1, 2 or 3 is
        // therefore possible only from rest.
        if (g.Play_State > 0)
            index = 1;
        const int16_t s = lay.Cur_Screen;
        switch (index) {
        case 0:
            g.Play_State = 1;
            firstPlayPage(s);
            break;
        case 2:
            g.Play_State = 2;
            break;
        case 3:
            g.Play_State = 3;
            break;
        // The stop returns from inside the switch, because the code after it is the common start
        // of states 1 to 3. The state is 0 before the screen is stopped and redrawn, so the
        // drawing sees a system at rest.
        case 1: {
            g.Play_State = 0;
            playControl().Score_StopFlag = 1;
            call(h.Score_Stop);
            QM_ZPlaying_Play_Stop(s, 0);
            if (Sys_EditMode() == 1)
                QM_PLAY_Key(-1);
            screenShow(s);
            return;
        }
        default:
            return;
        }
        // 0 marks a play without play-out windows. The play command reads this value to choose
        // between QM_Playing and this function when it starts play from rest.
        g.Play_Showing = 0;
        QM_PLAY_Init();
        if (Sys_EditMode() == 1) {
            QM_PLAY_Key(0);
            call(h.PlayButtons_Enable);
        }
        // The screen's own state comes before the start, which relies on it to set up the insert
        // area's turns; the timer follows once the start is done.
        play::Screen_Playing(s) = g.Play_State;
        screenShow(s);
        QM_ZPlaying_Play_Start(s);
        play::Play_Timer(s, true);
    } catch (const std::exception &e) {
        errorBox(errorText(e));
    }
}

// ---- every enabled screen in its play-out window ----------------------------------------------

void QM_Playing(int16_t mode, int16_t /*screen*/)
{
    SysGlobals &g = sys();
    LayoutState &lay = layout();
    ViewState &v = view();
    PlayControlState &pc = playControl();
    const PlayControlHooks &h = playControlHooks();
    try {
        // Mode 2 toggles: it starts from rest and stops from any other state.
        if (mode == 2)
            mode = g.Play_State == 0 ? 0 : 1;
        const int16_t n = screenCount();
        if (mode == 0) {
            // Set before Screen_Playing, which shifts the windows only in state 1, and before the
            // loop that copies it to each screen.
            g.Play_State = 1;
            v.Play_AllScreens = 1;
            exitState().Sys_ExitAction = 0;
            Power_PlayStart();
            QM_PLAY_Init();
            if (Sys_EditMode() == 1) {
                // Remembered for the return to the editor, which makes this screen current again.
                pc.Play_SavedScreen = lay.Cur_Screen;
                QM_PLAY_Key(0);
            }
            // Must run before Screen_Playing sets Play_Showing to 1. An editor zoom of 0.5 is
            // saved and play runs at 1.0; a second start with the windows still up skips this, as
            // it would save 1.0 and lose the 0.5.
            if (g.Play_Showing == 0) {
                v.Play_SavedZoom = g.Play_Zoom;
                g.Play_Zoom = 1.0f;
            }
            Screen_Playing();
            // Every screen is prepared before the first one starts.
            for (int16_t s = 1; s <= n; ++s) {
                if (Screen_Disabled(s))
                    continue;
                firstPlayPage(s);
                play::Screen_Playing(s) = g.Play_State;
                QM_Program_Screen_Controls(s, 0);
                screenShow(s);
            }
            for (int16_t s = 1; s <= n; ++s) {
                if (Screen_Disabled(s))
                    continue;
                QM_ZPlaying_Play_Start(s);
                play::Play_Timer(s, true);
            }
            startup().Sys_TimeStart = clock::tick64();
            // Tells the play log that a start is waiting to be recorded.
            playLog().Play_LogPending = 1;
        } else if (mode == 1) {
            g.Play_State = 0;
            v.Play_AllScreens = 0;
            const int16_t cur = lay.Cur_Screen;
            // When the current screen has a reload pending, the windows, the editor and the
            // pictures are left as they are; only the states above and the log's end below are
            // handled.
            if (play::Screen_Reload(cur) == 0) {
                const StartupState &st = startup();
                if (cfg().Opt_BackPlay == 1) {
                    // Takes back the shift that Screen_Playing added: a window recorded at left 0
                    // beside a primary screen 1920 wide played at 1920 and returns to 0. The span
                    // is still the one set at the start, since it is narrowed only at the end of
                    // this function.
                    for (int16_t s = std::max<int16_t>(st.Play_ScreenFirst, 1);
                         s <= std::min(st.Play_ScreenLast, n); ++s) {
                        const ScreenRecord &r = cfg().Screen_Rec.at(s);
                        call(h.Playing_Move, s, r.Left, r.Top);
                    }
                }
                // Only a stop marked 1 in edit mode 1 returns to the editor. After any other stop
                // the windows stay up and are redrawn below at rest.
                if (Play_StopMark() == 1 && Sys_EditMode() == 1) {
                    g.Play_Showing = 0;
                    call(h.Console_PlayMarks_Clear);
                    // The next start takes the window places from the screen records again, not
                    // from where the windows stood.
                    pc.Play_PlaceKept = 0;
                    g.Play_Zoom = v.Play_SavedZoom;
                    // The number of screens may have changed during play, so a saved screen that
                    // no longer exists is ignored and the current one stays.
                    if (pc.Play_SavedScreen >= 1 && pc.Play_SavedScreen <= n)
                        lay.Cur_Screen = pc.Play_SavedScreen;
                    // Follows the choice of the screen above, so that the editor shows the page
                    // this screen stands on.
                    lay.Cur_Page = lay.Screen_CurPage.at(size_t(lay.Cur_Screen));
                    for (int16_t s = 1; s <= n; ++s)
                        call(h.Playing_Hide, s);
                    // Back to 0 because Screen_Playing shows the bar in work mode 1 only while
                    // this is 0.
                    cfg().Opt_PlayShow[0] = 0;
                    call(h.PlayBar_Hide);
                    call(h.Main_Show);
                    QM_PLAY_Key(-1);
                    call(h.Opt_Mode_Reload);
                }
                for (int16_t s = 1; s <= n; ++s) {
                    if (Screen_Disabled(s))
                        continue;
                    QM_Program_Screen_Controls(s, 0);
                    screenShow(s);
                }
            }
            // The stop time is stored before the hook runs, so that the log's end record can use
            // it.
            playLog().Play_LogStop = clock::tick64();
            if (cfg().Opt_Log == 1)
                call(h.PlayLog_End);
        }
    } catch (const std::exception &e) {
        g.Net_Message = errorText(e);
        if (g.Sys_WorkMode != 5)
            errorBox(g.Net_Message);
    }
    // Outside the try block, so the span is set after an error too. After a stop it shrinks to the
    // current screen, which may just have been restored.
    range(v.Play_AllScreens == 1);
}

void Screen_Playing()
{
    SysGlobals &g = sys();
    ViewState &v = view();
    PlayControlState &pc = playControl();
    const PlayControlHooks &h = playControlHooks();
    const ConfigState &c = cfg();
    try {
        g.Play_Showing = 1;
        v.Play_AllScreens = 1;
        range(true);
        const int16_t n = screenCount();
        for (int16_t s = 1; s <= n; ++s) {
            // A disabled screen still gets its window, but hidden.
            if (Screen_Disabled(s)) {
                call(h.Playing_Create, s);
                call(h.Playing_Hide, s);
                continue;
            }
            QRect place = recordPlace(s);
            // While the windows have been up since the last return to the editor, their present
            // place wins over the record. An invalid rectangle falls back to the record.
            if (pc.Play_PlaceKept == 1 && h.Playing_Place) {
                const QRect kept = h.Playing_Place(s);
                if (kept.isValid())
                    place = kept;
            }
            // Background play moves each window right by the primary screen's width, out of the
            // operator's screen. This depends on Play_State, so the caller sets the state first.
            if (g.Play_State == 1 && c.Opt_BackPlay == 1 && h.Primary_Width)
                place.moveLeft(place.left() + h.Primary_Width());
            call(h.Playing_Show, s, place, c.Opt_TopMost == 1);
            call(h.Cover_Hide, s);
        }
        pc.Play_PlaceKept = 1;
        switch (g.Sys_WorkMode) {
        case 1:
            // The bar is shown once: the option set here blocks a second showing until the return
            // to the editor clears it.
            if (timers().Sys_TestOpen != 1 && c.Opt_PlayShow[0] == 0) {
                cfg().Opt_PlayShow[0] = 1;
                call(h.PlayBar_Show);
            }
            break;
        case 2:
            if (c.Opt_HidePlayer == 1)
                pc.Play_HideMark = 1;
            break;
        case 3:
            // The queue player: the bar comes up once the queue manager has
            // handed play control to it.
            if (h.PlayBar_QueueHanded && h.PlayBar_QueueHanded())
                call(h.PlayBar_Show);
            if (c.Opt_HidePlayer == 1)
                call(h.Console_Minimise);
            break;
        case 7:
        case 8:
        case 9:
            if (c.Opt_HidePlayer == 1)
                call(h.Console_Minimise);
            break;
        default:
            break;
        }
        if (Sys_EditMode() == 1)
            call(h.Main_Hide);
        if (timers().Sys_TestOpen != 1) {
            timers().Play_MousePointer = 99;
            if (h.Pointer_Pos)
                pc.Play_PointerPos = h.Pointer_Pos();
        }
    } catch (const std::exception &e) {
        g.Net_Message = errorText(e);
        // Here only work mode 1 gets a box; in the other modes the text goes to the status line
        // alone.
        if (g.Sys_WorkMode == 1)
            errorBox(g.Net_Message);
    }
}

// ---- black screen -------------------------------------------------------------------------------

void Screen_Black(int16_t s)
{
    // The request is placed before the timer is woken, so that the woken timer finds it. The cover
    // goes on at once, without waiting for the screen's next step.
    play::Play_Request(s, 2, 3);
    TimerPlayRun_Wake(s);
    Screen_Black_Win(s);
}

void Screen_Black_Win(int16_t s)
{
    const PlayControlHooks &h = playControlHooks();
    // The cover lies in the play-out window, so the window has to exist first. No request is made
    // here, as the engine calls this function through its own hook.
    call(h.Playing_Create, s);
    call(h.Cover_Black, s);
}

// ---- the play options and the play menu ------------------------------------------------------------

void I_SYS_Play_Click(int16_t index)
{
    ConfigState &c = cfg();
    const PlayControlHooks &h = playControlHooks();
    try {
        struct Switch {
            int16_t entry;
            int col;
            int16_t *value;
        };
        // Each row ties a menu index to its column in OptionString and to the variable that holds
        // the same switch; both are changed together.
        const Switch switches[] = {{0, 2, &c.Opt_TopMost},
                                   {1, 3, &c.Opt_NoInsert},
                                   {2, 6, &c.Opt_HidePlayer},
                                   {3, 17, &c.Opt_BackPlay},
                                   {6, 64, &c.Opt_Power}};
        for (const Switch &sw : switches) {
            if (sw.entry != index)
                continue;
            // The text decides, not the variable: "1" becomes 0, and anything else, a blank
            // included, becomes 1.
            const int16_t now = col::get(c.OptionString, sw.col, 1) == QStringLiteral("1") ? 0 : 1;
            // Brought to full width before the write, so that a column as far out as 64 exists in
            // a short string.
            fillTo(c.OptionString, OptionString_Width);
            col::put(c.OptionString, sw.col, 1, QString::number(now));
            *sw.value = now;
            call(h.PlayOption_Check, index, now == 1);
            return;
        }
        if (index == 5) {
            // Automatic play has one switch per work mode. A mode outside the table changes
            // nothing.
            const int32_t m = sys().Sys_WorkMode;
            if (m < 0 || size_t(m) >= c.Opt_AutoPlay.size())
                return;
            int16_t &on = c.Opt_AutoPlay[size_t(m)];
            on = on == 1 ? 0 : 1;
            call(h.PlayOption_Check, index, on == 1);
        } else if (index == 8) {
            // Must come before the blacking: it sets the span to all screens and hides their
            // covers, which would undo black covers put on earlier.
            Screen_Playing();
            const StartupState &st = startup();
            for (int16_t s = std::max<int16_t>(st.Play_ScreenFirst, 1);
                 s <= std::min(st.Play_ScreenLast, screenCount()); ++s)
                Screen_Black(s);
        }
    } catch (const std::exception &e) {
        errorBox(errorText(e));
    }
}

void PlayBar_Key(int16_t code)
{
    call(playControlHooks().PlayBar_Key, code);
}

// Translates menu entries into play bar codes, so that the menu and the bar share one way of
// handling them. An index without a case does nothing, and entry 6 is ignored in edit mode 5.
void I_PLAY_Click(int16_t index)
{
    try {
        switch (index) {
        case 0:
            PlayBar_Key(99);
            break;
        case 1:
            PlayBar_Key(3);
            break;
        case 2:
            PlayBar_Key(4);
            break;
        case 4:
            PlayBar_Key(93);
            break;
        case 5:
            call(playControlHooks().PlayBar_ShowHide);
            break;
        case 6:
            if (Sys_EditMode() != 5)
                PlayBar_Key(5);
            break;
        case 8:
            PlayBar_Key(7);
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        errorBox(errorText(e));
    }
}

// ---- installation ----------------------------------------------------------------------------------

void PlayControl_Install()
{
    // The neighbours are installed first, then the hooks through which the engine and the
    // per-screen play command call back into this code.
    Engine_Link_Install();
    Timers_Install();
    Power_Install();
    play::PlayHooks &ph = play::playState().hooks;
    ph.SSCmdPlay_Stop = [] { SSCmdPlay_Click(1); };
    ph.Screen_Black_Win = [](int16_t s) { Screen_Black_Win(s); };
    PlayCmdHooks &ch = playCmdHooks();
    ch.QM_Playing = [](int16_t mode, int16_t screen) { QM_Playing(mode, screen); };
    ch.SSCmdPlay_Click = [](int16_t index) { SSCmdPlay_Click(index); };
    ch.Screen_Black = [](int16_t s) { Screen_Black(s); };
    // The play command may address a screen whose window was not made yet, so the window is
    // created before its cover is hidden.
    ch.Cover_Hide = [](int16_t s) {
        const PlayControlHooks &h = playControlHooks();
        call(h.Playing_Create, s);
        call(h.Cover_Hide, s);
    };
}

} // namespace qm::mainwin
