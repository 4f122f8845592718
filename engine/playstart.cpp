#include "engine/playstart.h"

#include "engine/playstate.h"
#include "engine/schedule.h"
#include "engine/turns.h"
#include "render/itemdraw.h"
#include "render/layers.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <exception>

namespace qm::play {

void Play_Timer(int16_t s, bool on)
{
    ScreenValues &v = screenValues(s);
    v.Screen_TimerOn = on ? 1 : 0;
    v.Screen_NextDue = 0;
    if (const auto &h = playState().hooks.PlayTimer_Enable)
        h(s, on);
}

void Play_Request(int16_t s, int32_t request, int32_t stopMark)
{
    int32_t &r = Screen_PlayRequest(s);
    ScreenValues &v = screenValues(s);
    v.Screen_NextDue = 0;
    v.Screen_TurnPaused = 0;
    if (r == 2 && request != 2 && Screen_Playing(s) != 0)
        return;
    r = request;
    if (request == 2)
        v.Screen_StopMark = stopMark;
}

bool Play_StopPending()
{
    const ScreenTables &t = screenTables();
    for (size_t s = 0; s < t.Screen_PlayRequest.size() && s < t.Screen_Playing.size(); ++s) {
        if (t.Screen_PlayRequest[s] == 2 && t.Screen_Playing[s] != 0)
            return true;
    }
    return false;
}

namespace {

// Runs one part of the stop; a failure is noted and the stop goes on with
// the next part, so that one window's failure leaves no other window open.
template <class F> void part(QString &error, F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        if (error.isEmpty())
            error = QString::fromUtf8(e.what());
    } catch (...) {
        if (error.isEmpty())
            error = QStringLiteral("error");
    }
}

// A start or stop of play drops the notice windows' older requests with the
// notice state: a request left behind (a notice inserted while the screen did
// not play) would otherwise start that window too at the next insertion of
// the other one.
void Notice_RequestsClear(int16_t s)
{
    for (int16_t w = 0; w < 3; ++w) {
        Screen_NoticeWin(w, s) = 0;
        Screen_NoticeShown(w, s) = 0;
    }
}

} // namespace

} // namespace qm::play

using namespace qm;
using namespace qm::play;

void QM_ZPlaying_Play_Start(int16_t screen)
{
    const int16_t s = screen;
    ScreenValues &v = screenValues(s);
    Screen_PlayRequest(s) = 0;
    v.Screen_PauseDone = 0;
    v.Screen_TurnPaused = 0;
    v.Screen_NoticeOnly = 0;
    msgBox().MsgBox_Count = 0;
    playState().Play_ErrorFlag = 0;
    Screen_Reload(s) = 0;
    v.Screen_MusicItem = -1;
    v.Screen_StopMark = 0;
    v.Screen_NextDue = 0;
    for (int16_t L = 0; L < LayerCount; ++L) {
        const int16_t p = Layer_Page(s, L);
        QM_ZPlaying_Page_Schedule(s, L, p);
        QM_ZPlaying_Page_Reset(s, p);
        if (L == 2) {
            Screen_InsertTurn(s) = 0;
            if (Page_Windows(p, s) > 0 && play::Screen_Playing(s) == 1 && Layer_ScheduleOff(2, s) == 0 &&
                !(playState().hooks.Opt_NoInsert && playState().hooks.Opt_NoInsert()))
                QM_ZPlaying_Insert_Setup(s);
        } else if (L == 4) {
            Screen_NoticeState(s) = 0;
            Notice_RequestsClear(s);
        }
    }
}

void QM_ZPlaying_Play_Stop(int16_t screen, int16_t mode)
{
    const int16_t s = screen;
    QString error;
    if (mode == 0) {
        part(error, [&] {
            Screen_Reload(s) = 0;
            Screen_PlayRequest(s) = 0;
            Play_Timer(s, false);
            play::Screen_Playing(s) = 0;
            Screen_TimerHold(s) = 1;
        });
        part(error, [&] {
            if (const auto &close = playState().hooks.Com_CloseAll)
                close();
        });
    }
    for (int16_t L = 0; L < LayerCount; ++L) {
        if (mode == 1 && L != 1)
            continue;
        int16_t p = 0;
        int16_t n = 0;
        part(error, [&] {
            p = Layer_Page(s, L);
            n = Page_Windows(p, s);
            if (mode != 1) {
                ScreenValues &v = screenValues(s);
                Screen_InsertTurn(s) = 0;
                Screen_NoticeState(s) = 0;
                Notice_RequestsClear(s);
                v.Screen_PauseDone = 0;
                v.Screen_NoticeOnly = 0;
            }
        });
        for (int16_t w = 0; w < n; ++w) {
            part(error, [&] {
                const int16_t item = Win_CurFile(w, L, s);
                Win_Run(w, L, s) = 0;
                Win_FileState(w, L, s) = 0;
                Win_TimeStart(w, L, s) = -1;
                QM_ZPlaying_Window_Close(s, L, p, w, item);
            });
            part(error, [&] {
                if (WinContainer *box = Win_Controls(w, L, s).WinBox)
                    box->setVisible(false);
            });
        }
    }
    part(error, [&] {
        // The screen acts on the mark latched with its own stop request (2
        // shown again, 3 stays black); the system's pending mark is the last
        // command's and may belong to another screen, so it counts only for
        // a screen that has no mark of its own.
        ScreenValues &v = screenValues(s);
        const int32_t mark = v.Screen_StopMark != 0 ? v.Screen_StopMark : sys().Play_StopMode;
        if (mode == 0)
            v.Screen_StopMark = 0;
        if (mark == 2) {
            if (const auto &h = playState().hooks.Screen_Show)
                h(s);
            else
                QM_Program_Screen_Show(s);
        }
    });
    if (mode == 0) {
        // Its windows were hidden without a drawing: the screen's forms
        // repaint once the stop is done (a deferred repaint), showing the
        // screen again or black.
        part(error, [&] {
            for (const auto &form : screenRender(s).forms)
                Form_Changed(form.get());
        });
    }
    if (!error.isEmpty()) {
        QString title = QM_ProPlay_Lang_Text(1);
        QM_ProPlay_MsgBox_Info(error, MB_Warning, title);
    }
}

void QM_ZPlaying_Window_Close(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item)
{
    const QString &kind = Win_Kind(window, layer, screen);
    ItemHook hook = ItemHook::None;
    if (kind == u"05")
        hook = ItemHook::Word;
    else if (kind == u"06")
        hook = ItemHook::Excel;
    else if (kind == u"07" || kind == u"09")
        hook = ItemHook::Media;
    else if (kind == u"08")
        hook = ItemHook::Flash;
    else if (kind == u"12")
        hook = ItemHook::Capture;
    else if (kind == u"13")
        hook = ItemHook::Web;
    else if (kind == u"15")
        hook = ItemHook::PowerPoint;
    else if (kind == u"16")
        hook = ItemHook::Database;
    else if (kind == u"17")
        hook = ItemHook::Program;
    if (hook == ItemHook::None)
        return;
    const ItemHandler h = itemDraw().kinds[hook];
    if (!h)
        return;
    int16_t flag = -1;
    h(screen, layer, page, window, item, flag);
}
