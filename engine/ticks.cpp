/*
 * Counts down the stays, page seconds and hold seconds of one screen per call, on a half-second
 * and a one-second tick. Both entry points walk the layers, leave out the side that does not have
 * the insert turn, and work on the shared play state. They change counters and marks, redraw clock
 * items on the half second, and wake the play step once at the end if something changed.
 */
#include "engine/ticks.h"

#include "engine/playstate.h"
#include "engine/playstep.h"
#include "engine/turns.h"
#include "layout/attrcols.h"
#include "render/itemdraw.h"
#include "services/globals.h"

#include <utility>

namespace qm::play {

bool Half_Serves(int16_t s, int16_t L)
{
    // Turn 0 means there are no turns, and then neither side is left out here.
    const int32_t turn = Screen_InsertTurn(s);
    if (L == 1 && turn == 2)
        return false;
    if (L == 2 && turn == 1)
        return false;
    const int16_t active = turn == 2 ? Layer_Page(s, 2) : layout().Screen_CurPage.at(size_t(s));
    if (L == 0)
        return readField(Page_Info(active, s), PageInfoCol::BottomBackShown);
    if (L == 3)
        return readField(Page_Info(active, s), PageInfoCol::TopFixedShown);
    return true;
}

} // namespace qm::play

using namespace qm;
using namespace qm::play;

void QM_ZPlaying_Timer_Half(int16_t screen)
{
    const int16_t s = screen;
    const bool systemPlays = sys().Play_State != 0;
    int16_t &hold = Screen_TimerHold(s);
    if (hold == 1) {
        hold = 0;
        return;
    }
    if (systemPlays) {
        // A pause takes hold one tick late: the call that first sees request 1 still counts and
        // notes it at its end, so a stay of 10 stops at 9.
        const int32_t r = Screen_PlayRequest(s);
        if (r == 2 || (r == 1 && Screen_PauseDone(s) == 1) || Screen_PageJump(s) != 0)
            return;
    }
    const bool playing = play::Screen_Playing(s) != 0;
    bool changed = false;
    for (int16_t L = 0; L < LayerCount; ++L) {
        // Comes before the skip below, so the pass for layer 1 finds the end of an insert turn
        // although that layer is not served. The pass for layer 2 then gets false, as the turn is
        // already marked as ended.
        if ((L == 1 || L == 2) && Turn_TimeCheck(s))
            changed = true;
        if (!Half_Serves(s, L))
            continue;
        const int16_t p = Layer_Page(s, L);
        const int16_t n = Page_Windows(p, s);
        for (int16_t w = 0; w < n; ++w) {
            WinValues &v = winValues(w, L, s);
            if ((v.Win_Phase == 1 || !playing) && v.Win_StayLeft > 0) {
                v.Win_StayLeft -= 1;
                changed = true;
            }
            if (systemPlays) {
                if (playing && Win_Kind(w, L, s) == u"10" && v.Win_Phase == 1 && Win_Suspend(w, L, s) == 0) {
                    int16_t mode = 2;
                    QM_Program_Item_Draw(s, p, w, Win_CurFile(w, L, s), mode);
                }
            } else if (Win_Controls(w, L, s).WinBox) {
                // Nothing plays: the clocks of the page on the editor's canvas
                // show their time.
                const int16_t item = Win_CurFile(w, L, s);
                const PageRecord &rec = std::as_const(layout()).Page_Rec(p, s);
                // The range test has to come first, as the item number goes into itemSlot().
                if (item >= 0 && item < ItemsPerWin && columns(rec.FileInfo(itemSlot(item, w)), 1, 2) == u"10") {
                    int16_t mode = 0;
                    QM_Program_Item_Draw(s, p, w, item, mode);
                }
            }
        }
    }
    Screen_PauseDone(s) = Screen_PlayRequest(s) == 1 ? 1 : 0;
    if (changed)
        QM_ZPlaying_Step_Wake(s);
}

void QM_ZPlaying_Timer_Second(int16_t screen)
{
    const int16_t s = screen;
    if (sys().Play_State == 0)
        return;
    bool changed = false;
    for (int16_t L = 0; L < LayerCount; ++L) {
        const int32_t turn = Screen_InsertTurn(s);
        if (turn >= 1 && ((L == 1 && turn == 2) || (L == 2 && turn == 1)))
            continue;
        LayerValues &lv = layerValues(L, s);
        if (pagePlayMode(Page_Info(Layer_Page(s, L), s)) == 1) {
            if (lv.Layer_PageLeft > 0) {
                --lv.Layer_PageLeft;
                // Raised only on the step from 1 to 0, so a page that starts with 0 seconds left
                // is not timed out here.
                if (lv.Layer_PageLeft == 0)
                    lv.Layer_TimeUp = 1;
                changed = true;
            }
        } else if (lv.Layer_HideLeft > 0) {
            --lv.Layer_HideLeft;
            changed = true;
        }
    }
    if (changed)
        QM_ZPlaying_Step_Wake(s);
}
