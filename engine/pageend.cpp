#include "engine/pageend.h"

#include "engine/playstart.h"
#include "engine/playstate.h"
#include "engine/schedule.h"
#include "layout/attrcols.h"
#include "render/layers.h"
#include "services/globals.h"
#include <utility>

namespace qm::play {

namespace {

// The page is running: the layer is done for this tick.
PageFlow running(int16_t s, int16_t L)
{
    Layer_PageState(L, s) = 1;
    return PageFlow::Next;
}

bool secondsMode(const QString &info)
{
    return pagePlayMode(info) == 1;
}

} // namespace

PageFlow Page_EndCheck(int16_t s, int16_t L, int16_t p)
{
    const QString &info = std::as_const(layout()).Page_Rec(p, s).PageInfo;
    const int16_t n = Page_Windows(p, s);
    // 1. The main window, or every window, must have played out.
    int32_t m = readField(info, PageInfoCol::MainWindow);
    if (m > n || m < 0)
        m = 0;
    if (m == 0) {
        for (int16_t w = 0; w < n; ++w) {
            if (Win_Run(w, L, s) != -1)
                return running(s, L);
        }
    } else {
        if (Win_Run(int16_t(m - 1), L, s) != -1)
            return running(s, L);
        for (int16_t w = 0; w < n; ++w) {
            Win_Run(w, L, s) = -1;
            Win_Step(w, L, s) = 0;
        }
    }
    // 2. Item preview.
    if (sys().Play_State == 3)
        return Preview_End(s);
    // 3. Rounds.
    LayerValues &lv = layerValues(L, s);
    const bool seconds = secondsMode(info);
    if (!seconds) {
        if (lv.Layer_PageLeft > 0)
            --lv.Layer_PageLeft;
        else if (lv.Layer_PageLeft == -1)
            lv.Layer_PageLeft = 0;
    }
    // 4. Rounds or seconds left.
    if (lv.Layer_PageLeft > 0) {
        if (!seconds) {
            for (int16_t w = 0; w < n; ++w) {
                Win_Run(w, L, s) = 1;
                if (Win_FileState(w, L, s) == -1)
                    Win_FileState(w, L, s) = 0;
            }
        }
        return running(s, L);
    }
    // 5. An effect still runs.
    for (int16_t w = 0; w < n; ++w) {
        if (Win_Step(w, L, s) == 1)
            return running(s, L);
    }
    // 6. Hold.
    if (!seconds) {
        if (lv.Layer_HideLeft == -1)
            lv.Layer_HideLeft = readField(info, PageInfoCol::HoldSeconds);
        if (lv.Layer_HideLeft > 0)
            return running(s, L);
    }
    // 7. A preview ends here.
    if (sys().Play_State != 1)
        return Preview_End(s);
    return Page_Skip(s, L, p);
}

PageFlow Page_Skip(int16_t s, int16_t L, int16_t p)
{
    // 1. Turns.
    if (Screen_InsertTurn(s) > 0 && (L == 1 || L == 2)) {
        int32_t &left = Screen_TurnLeft(s);
        if (left == -1) {
            left = 0;
            Layer_PageState(L, s) = 2;
        } else if (left > 0) {
            --left;
        }
        if (left == 0)
            QM_ZPlaying_Page_Reset(s, p);
    }
    // 2. Repeat.
    const LayoutState &lay = layout();
    const int32_t mode = sys().Sys_WorkMode;
    if ((pagePlayMode(Page_Info(p, s)) == 2 || lay.Screen_PageCount(s) == 1) && mode != 3 && mode != 9) {
        Layer_PageState(L, s) = 2;
        return PageFlow::Next;
    }
    // 3. The play page changes.
    if (L == 1)
        return Page_Change(s);
    return PageFlow::Next;
}

PageFlow Page_Change(int16_t s)
{
    LayoutState &lay = layout();
    const PlayHooks &h = playState().hooks;
    // 1. The end of a counted run, on the last play page.
    if (lay.Screen_CurPage.at(size_t(s)) == lay.Screen_PageCount(s)) {
        bool ends = false;
        if (h.Run_PassEnd)
            ends = h.Run_PassEnd(s);
        if (sys().Sys_WorkMode == 9)
            Play_Request(lay.Cur_Screen, 2);
        if (ends) {
            QM_ZPlaying_Play_Stop(s, 0);
            return PageFlow::Return;
        }
    }
    // 2. The windows of the current page are closed and hidden.
    QM_ZPlaying_Play_Stop(s, 1);
    // 3. The page chosen by hand, or the next play page.
    // Without the main window: the page list's moves, and the screen shown again.
    if (Screen_PageJump(s) == 1) {
        if (h.SpinWordPage_Do) {
            h.SpinWordPage_Do(s);
        } else {
            if (h.PageList_Select)
                h.PageList_Select(s);
            QM_Program_Screen_Show(s);
        }
    } else {
        if (h.SpinWordPage_SpinUp) {
            h.SpinWordPage_SpinUp(s);
        } else if (h.PageList_TurnUp && h.PageList_TurnUp(s)) {
            if (h.PageList_Select)
                h.PageList_Select(s);
            QM_Program_Screen_Show(s);
        }
    }
    // 4. The schedule of the new current page.
    QM_ZPlaying_Page_Schedule(s, 1, lay.Screen_CurPage.at(size_t(s)));
    return PageFlow::Return;
}

PageFlow Preview_End(int16_t s)
{
    QM_ZPlaying_Play_Stop(s, 0);
    if (const auto &stop = playState().hooks.SSCmdPlay_Stop)
        stop();
    return PageFlow::Return;
}

void Play_Tail(int16_t s)
{
    if (Screen_PlayRequest(s) == 2)
        QM_ZPlaying_Play_Stop(s, 0);
    if (const auto &tail = playState().hooks.Power_PlayTail)
        tail(s);
}

} // namespace qm::play
