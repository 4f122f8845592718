/*
 * Polls the hosted items of one screen on a refresh tick and decides for each window whether its
 * item is held, runs on, plays again or is closed. QM_Program_Hosted_Refresh walks the layers and
 * windows, checkWindow takes the decision, and the kind's handler carries it out through
 * callHandler. The progress readers reach checkWindow as the probes in RefreshState. What must
 * last between ticks lies in the engine's per-window values: the start mark, which also holds the
 * last position seen, the stay left and the pause flag. If a window changed, the engine's step is
 * woken once, after the walk.
 */
#include "hosted/refresh.h"

#include "engine/playstate.h"
#include "engine/playstep.h"
#include "engine/ticks.h"
#include "hosted/filtergraph.h"
#include "hosted/mci.h"
#include "hosted/timedmusic.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/timers.h"
#include "platform/context.h"
#include "render/itemdraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/textproc.h"

#include <exception>

namespace qm::hosted {

RefreshState::RefreshState() : Probe_Video(Video_Progress), Probe_Music(Music_Progress) {}

RefreshState &refreshState()
{
    return ctx().get<RefreshState>();
}

HostedProgress Music_Progress(int16_t s, int16_t L, int16_t w)
{
    MciState &m = mciState();
    m.Mci_Alias = Mci_AliasOf(s, L, w);
    HostedProgress p;
    QString reply;
    m.Mci_Result = mciSendString(QStringLiteral("status ") + m.Mci_Alias + QStringLiteral(" mode"), &reply);
    p.running = reply.startsWith(QStringLiteral("playing"));
    // This query overwrites the Mci_Result of the mode query. A reply of 1500 gives position 150.
    m.Mci_Result =
        mciSendString(QStringLiteral("Status ") + m.Mci_Alias + QStringLiteral(" position"), &reply);
    p.position = reply.trimmed().toDouble() / 10; // not a number: 0
    return p;
}

HostedProgress Video_Progress(int16_t s, int16_t L, int16_t w)
{
    HostedProgress p;
    // Without a graph the defaults stand, not running at 0, which checkWindow takes as ended
    // content. With one, 12.5 seconds give 1250.
    if (const FilterGraph *g = Win_MediaControl(w, L, s)) {
        p.running = g->GetState() == Graph_Running;
        p.position = g->CurrentPosition() * 100;
    }
    return p;
}

namespace {

// Calls the handler of a kind; false when the kind has none.
bool callHandler(ItemHook hook, int16_t s, int16_t L, int16_t p, int16_t w, int16_t item, int16_t mode)
{
    const ItemHandler h = itemDraw().kinds[hook];
    if (!h)
        return false;
    h(s, L, p, w, item, mode);
    return true;
}

// One window. True when it changed something the engine steps on.
bool checkWindow(int16_t s, int16_t L, int16_t p, int16_t w)
{
    if (Win_TimeStart(w, L, s) == -1)
        return false;
    // Everything of the item is read before a handler runs (a handler may
    // write into the layout and yield).
    const LayoutState &lay = layout();
    const int16_t item = play::Win_CurFile(w, L, s);
    const int slot = itemSlot(item, w);
    const PageRecord &rec = lay.Page_Rec(p, s);
    const QString kind = columns(rec.FileInfo(slot), 1, 2);
    if (!play::Kind_IsLive(kind))
        return false;
    const ItemHook hook = Item_KindEntry(kind).show;
    // An item of these kinds may hold a list of files, so it counts as single only when that list
    // has at most one entry.
    const bool media = kind == u"07" || kind == u"08" || kind == u"09";
    const bool single =
        lay.Win_FileCount(w, p, s) == 1 && (!media || QM_Program_List_Count(rec.FilePath(slot)) <= 1);
    const int32_t staySeconds = play::Column_Number(rec.FileMove(slot), 21, 6);
    const bool held = play::Screen_PlayRequest(s) == 1 || play::Win_Suspend(w, L, s) == 1 ||
                      (play::Screen_NoticeOnly(s) == 1 && L != 4);
    bool changed = false;

    // A stay below zero lasts until the content ends; above zero it is a countdown in half
    // seconds. Zero skips this block and goes straight to the end of the stay.
    if (media && play::Win_StayLeft(w, L, s) != 0) {
        if (held) {
            // The flag is set only after a handler was called, so later ticks of the same hold do
            // not pause again.
            if (play::Win_HostPaused(w, L, s) != 1 && callHandler(hook, s, L, p, w, item, 3))
                play::Win_HostPaused(w, L, s) = 1;
            return false;
        }
        // Resuming uses up this tick; the progress is read from the next one on.
        if (play::Win_HostPaused(w, L, s) > 0) {
            if (callHandler(hook, s, L, p, w, item, 1))
                play::Win_HostPaused(w, L, s) = 0;
            return false;
        }
        const RefreshState &st = refreshState();
        const HostedProbe &probe = kind == u"08"   ? st.Probe_Flash
                                   : kind == u"07" ? st.Probe_Video
                                                   : st.Probe_Music;
        if (probe && itemDraw().kinds[hook]) {
            const HostedProgress now = probe(s, L, w);
            // A reference: the start mark doubles as the last position, so it must be compared
            // before it is overwritten.
            double &seen = Win_TimeStart(w, L, s);
            bool runs = now.running && seen <= now.position; // a position that went back: it started over
            seen = now.position;
            // With an end of 4000, video and music count as ended from 3999 on, Flash from 3998.
            const int32_t end = play::Column_Number(play::Win_State(w, L, s), 47, 8);
            if (runs && now.position >= end - (kind == u"08" ? 2 : 1))
                runs = false;
            if (!runs) {
                if (play::Win_StayLeft(w, L, s) > 0)
                    callHandler(hook, s, L, p, w, item, 4);
                else
                    play::Win_StayLeft(w, L, s) = 0;
                changed = true;
            }
        }
    }
    // The start mark is read again because a handler called above may have closed the item.
    if (play::Win_StayLeft(w, L, s) != 0 || Win_TimeStart(w, L, s) == -1)
        return changed;

    // The stay is over: the engine finishes the item; it plays again or is closed.
    play::Win_FileState(w, L, s) = -1;
    // A stay of 10 seconds is reloaded as 20, and 0 as -1, which means until the content ends.
    play::Win_StayLeft(w, L, s) = staySeconds == 0 ? -1.0f : float(2 * staySeconds);
    int16_t mode = -1;
    if (sys().Play_State == 1 &&
        (play::Win_PlayCount(w, L, s) > 1 || (single && play::Screen_TurnLeft(s) == 0)))
        mode = 4;
    callHandler(hook, s, L, p, w, item, mode);
    return true;
}

} // namespace

} // namespace qm::hosted

using namespace qm;

void QM_Program_Hosted_Refresh(int16_t screen)
{
    const int16_t s = screen;
    // A stopping screen and one whose page is being changed are passed over
    // (a paused one is visited: its items are held, once).
    if (sys().Play_State != 0 && (play::Screen_PlayRequest(s) == 2 || play::Screen_PageJump(s) != 0))
        return;
    // Declared outside the try block so that the message can name the window that failed.
    int16_t w = 0;
    bool changed = false;
    try {
        for (int16_t L = 0; L < LayerCount; ++L) {
            if (!play::Half_Serves(s, L))
                continue;
            const int16_t p = play::Layer_Page(s, L);
            const int16_t n = play::Page_Windows(p, s);
            for (w = 0; w < n; ++w) {
                // The controls or the screen tables were built anew under a
                // handler: the screen is left until the next tick.
                if (play::Screen_TimerHold(s) == 1 || screenTables().Screen_Resized == 1) {
                    // The break leaves only the window loop; this ends the layer loop too.
                    L = LayerCount;
                    break;
                }
                if (hosted::checkWindow(s, L, p, w))
                    changed = true;
            }
        }
    } catch (const std::exception &e) {
        itemDraw().Item_DrawError = 1;
        QM_ProPlay_MsgBox_Info(QString::fromUtf8(e.what()), MB_Warning,
                               QM_ProPlay_Lang_Text(233) + u' ' + QString::number(w));
    }
    // Also reached after an error, so changes made in earlier windows still wake the engine.
    if (changed)
        QM_ZPlaying_Step_Wake(s);
}

void QM_Hosted_Timers_Install()
{
    mainwin::TimerHooks &h = mainwin::timerHooks();
    h.Hosted_Refresh = [](int16_t s) { QM_Program_Hosted_Refresh(s); };
    h.Background_Music = [] { QM_Program_Timed_Music(); };
}
