/*
 * Carries a window through its stay and decides what follows it. Both functions work on the
 * window's shared WinValues: Window_Stay reads Win_StayLeft, which it never counts down itself,
 * and sets phase 2 once nothing is left. Window_End then sets phase 0 again, with Win_FileState
 * and the marks in the Win_State text choosing between an exit move, the next part and closing the
 * window.
 */
#include "engine/stay.h"

#include "engine/effectframe.h"
#include "engine/playstart.h"
#include "engine/playstate.h"
#include "layout/attrcols.h"
#include "render/itemdraw.h"
#include "render/picturebox.h"
#include "services/globals.h"

#include <cmath>
#include <utility>

namespace qm::play {

namespace {

// The window's size times the zoom.
void zoomedSize(int16_t s, int16_t p, int16_t w, int32_t &zw, int32_t &zh)
{
    const PageRecord &rec = std::as_const(layout()).Page_Rec(p, s);
    const float zoom = sys().Play_Zoom;
    zw = nearestInt(double(float(rec.WinWidth(w)) * zoom));
    zh = nearestInt(double(float(rec.WinHeight(w)) * zoom));
}

void showBuffer(WinControlSet &set, int buffer, int32_t zw, int32_t zh)
{
    // Without a box or a picture in that buffer nothing is copied and the window keeps what it
    // shows.
    if (set.WinBox && set.WinPicPlay[size_t(buffer)])
        set.WinBox->bitBlt(0, 0, zw, zh, *set.WinPicPlay[size_t(buffer)], 0, 0);
}

} // namespace

} // namespace qm::play

using namespace qm;
using namespace qm::play;

void QM_ZPlaying_Window_Stay(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item)
{
    const int16_t s = screen, L = layer, w = window;
    if (Kind_IsLive(Win_Kind(w, L, s)))
        return;
    WinValues &v = winValues(w, L, s);
    const QString &fileMove = std::as_const(layout()).Page_Rec(page, s).FileMove(itemSlot(item, w));
    const int32_t mode = readField(fileMove, FileMoveCol::Display);
    // Win_Step holds the last stay value acted on, so repeated calls at the same whole value do
    // not flip again: at 5 the picture flips once, then not before 4.
    if (mode == Stay_Blink && v.Win_StayLeft != float(v.Win_Step)) {
        v.Win_Step = nearestInt(double(v.Win_StayLeft));
        v.Win_Blink = v.Win_Blink == 0 ? 1 : 0;
        int32_t zw = 0, zh = 0;
        zoomedSize(s, page, w, zw, zh);
        WinControlSet &set = Win_Controls(w, L, s);
        // Buffer 2 is not put up at 1 or below, so a blinking stay does not end on it.
        if (v.Win_Blink == 1 && v.Win_StayLeft > 1)
            showBuffer(set, 2, zw, zh);
        if (v.Win_Blink == 0) {
            if (Win_Kind(w, L, s) == u"10") {
                int16_t drawMode = 2;
                QM_Program_Item_Draw(s, page, w, item, drawMode);
            } else {
                showBuffer(set, 0, zw, zh);
            }
        }
        if (set.WinBox)
            Form_Changed(set.WinBox->form);
    }
    // Returns before the remaining time is looked at, so a Win_StayLeft of 0 does not end a held
    // stay.
    if (mode == Stay_Hold) {
        v.Win_Phase = 1;
        v.Win_Step = 0;
        return;
    }
    if (v.Win_StayLeft > 0)
        return;
    v.Win_Phase = 2;
    v.Win_Step = 0;
}

void QM_ZPlaying_Window_End(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item)
{
    const int16_t s = screen, L = layer, w = window;
    WinValues &v = winValues(w, L, s);
    const bool live = Kind_IsLive(Win_Kind(w, L, s));
    int32_t &state = Win_FileState(w, L, s);
    if (!live) {
        QString &ws = Win_State(w, L, s);
        // Gives the text its full length before columns 12 to 14 are read or written.
        fillTo(ws, 100);
        if (state == 1 || state == 2) {
            Win_EffectMode(w, L, s) = 2;
            if (Win_PartCount(w, L, s) <= 1)
                setColumns(ws, 12, 1, QStringLiteral("1"));
            // Reads columns 12 and 13 together, so it has to follow the write to column 12 above.
            // State 3 set here is picked up by the exit test and the close below in the same call.
            if (Win_Kind(w, L, s) == u"03" && columns(ws, 12, 2) == u"11")
                state = 3;
        }
        const QString &fileMove = std::as_const(layout()).Page_Rec(page, s).FileMove(itemSlot(item, w));
        // Stored codes 100 to 199 get one more run before the close. Column 14 records it: the
        // first end sets it to 1 and returns with state still 3, the next end finds it set and
        // goes on to close.
        if (state == 3 && Effect_StoredCode(fileMove) / 100 == 1 && columns(ws, 14, 1) == u"0") {
            setColumns(ws, 14, 1, QStringLiteral("1"));
            v.Win_Phase = 0;
            v.Win_Step = 0;
            return;
        }
    }
    v.Win_Phase = 0;
    v.Win_Step = 0;
    // State 2 turns to 1 with the next part number, though in work mode 9 only layer 1 moves its
    // part on. A live window can take this branch but not the closing one.
    if (state == 2) {
        state = 1;
        if (!(sys().Sys_WorkMode == 9 && L != 1))
            Win_PartNo(w, L, s) = Win_PartNext(w, L, s);
    } else if (state == 3 && !live) {
        // The state is already -1 while the close runs.
        state = -1;
        QM_ZPlaying_Window_Close(s, L, page, w, item);
    }
}
