#include "engine/playstep.h"

#include "engine/effectframe.h"
#include "engine/pageend.h"
#include "engine/playstart.h"
#include "engine/playstate.h"
#include "engine/stay.h"
#include "engine/turns.h"
#include "layout/attrcols.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>
#include <vector>

namespace qm::play {

namespace {

// What the play step does after a part of it.
enum class Flow {
    Go,       // on with the next part
    Skip,     // this window or layer is left out
    PageSkip, // the page is passed over
    Tail,     // on to the tail
    Return    // the step returns
};

// One call of the step.
struct StepRun {
    int16_t s = 0;
    int16_t window = 0;       // window being stepped (the error box names it)
    uint64_t now = 0;         // the clock when the step began
    uint64_t due = Step_Idle; // earliest clock reading at which something is due
    void dueAt(uint64_t t) { due = std::min(due, t); }
    void dueNow() { due = now; }
};

// ---- the outside values of a screen --------------------------------------------

struct Mixer {
    uint64_t h = 1469598103934665603ull;
    template <class T> void add(T v)
    {
        uint64_t x = 0;
        static_assert(sizeof(T) <= sizeof(x));
        std::memcpy(&x, &v, sizeof(T));
        h = (h ^ x) * 1099511628211ull;
        h ^= h >> 29;
    }
};

// Every value that may change a full step's work and that others than the
// step write (the play command, the timers, the page moves, the notice
// console, the hosted handlers, the editor's selection for the previews).
uint64_t signature(int16_t s)
{
    const LayoutState &lay = layout();
    const SysGlobals &g = sys();
    ScreenValues &v = screenValues(s);
    Mixer m;
    m.add(Screen_Playing(s));
    m.add(Screen_PlayRequest(s));
    m.add(Screen_Reload(s));
    m.add(Screen_PageJump(s));
    m.add(Screen_InsertTurn(s));
    m.add(v.Screen_TurnLeft);
    m.add(Screen_NoticeState(s));
    for (int k = 0; k < 3; ++k) {
        m.add(Screen_NoticeWin(k, s));
        m.add(v.Screen_NoticeShown[size_t(k)]);
    }
    m.add(v.Screen_NoticeOnly);
    m.add(lay.Screen_CurPage.at(size_t(s)));
    m.add(lay.Screen_PageCount(s));
    m.add(g.Play_State);
    m.add(g.Play_Showing);
    m.add(g.Sys_WorkMode);
    m.add(lay.Cur_Win);
    m.add(lay.Cur_File);
    m.add(Item_LoadError());
    for (int16_t L = 0; L < LayerCount; ++L) {
        const LayerValues &lv = v.layers[size_t(L)];
        m.add(Layer_PageState(L, s));
        m.add(lv.Layer_PageLeft);
        m.add(lv.Layer_TimeUp);
        m.add(lv.Layer_HideLeft);
        m.add(lv.Layer_ScheduleOff);
        const int16_t p = Layer_Page(s, L);
        const int16_t n = Page_Windows(p, s);
        m.add(p);
        m.add(n);
        for (int16_t w = 0; w < n; ++w) {
            const WinPlay &wp = Win_Play(w, L, s);
            const WinValues &wv = v.wins[size_t(L)][size_t(w)];
            m.add(wp.Win_Run);
            m.add(wp.Win_CurFile);
            m.add(wp.Win_FileState);
            m.add(wp.Win_EffectMode);
            m.add(wv.Win_Phase);
            m.add(wv.Win_Step);
            m.add(wv.Win_StayLeft);
            m.add(wv.Win_Hold);
            m.add(lay.Win_FileCount(w, p, s));
        }
    }
    return m.h;
}

// ---- undrawn effect steps ---------------------------------------------------------------

// A window whose effect steps are left undrawn (paced presents).
struct UndrawnStep {
    int16_t L = 0, w = 0, p = 0, item = 0;
    int32_t code = 0;    // Win_EffectCode of the effect
    double every = 1;    // ms from one step to the next (the interval, at least 1)
    double size = 1;     // progress of one step
    double from = 0;     // Win_EffectPos before the latest undrawn step
    double to = 0;       // and after it
    bool pending = true; // the latest step's pictures are not drawn yet
    bool live = true;    // the window's effect steps on: the next full step catches it up
    bool seen = false;   // the running step reached the window's effect
};

// The undrawn steps of every screen.
struct UndrawnSteps {
    std::array<std::vector<UndrawnStep>, ScreenSlots> screens;
};

UndrawnSteps &undrawnSteps()
{
    return ctx().get<UndrawnSteps>();
}

std::vector<UndrawnStep> &undrawnOf(int16_t s)
{
    return undrawnSteps().screens.at(size_t(s));
}

UndrawnStep *undrawnFind(int16_t s, int16_t L, int16_t w)
{
    for (UndrawnStep &u : undrawnOf(s)) {
        if (u.L == L && u.w == w)
            return &u;
    }
    return nullptr;
}

void undrawnForget(int16_t s, int16_t L, int16_t w)
{
    std::vector<UndrawnStep> &list = undrawnOf(s);
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const UndrawnStep &u) { return u.L == L && u.w == w; }),
        list.end());
}

// Whether the window is still where its latest undrawn step left it.
bool undrawnValid(int16_t s, const UndrawnStep &u)
{
    const WinValues &v = winValues(u.w, u.L, s);
    return v.Win_Phase == 0 && v.Win_Step == 1 && v.Win_EffectPos == u.to && v.Win_EffectCode == u.code &&
           Win_CurFile(u.w, u.L, s) == u.item && Layer_Page(s, u.L) == u.p;
}

// Steps of the effect from progress P (end E, step size S) that are not its
// last: the last step is the first that reaches E.
int64_t stepsBeforeLast(double P, double E, double S)
{
    if (!(P + S < E))
        return 0;
    double n = std::ceil((E - P) / S) - 1;
    if (!(n >= 0))
        return 0;
    n = std::min(n, 1e12);
    int64_t k = int64_t(n);
    while (k > 0 && !(P + double(k) * S < E))
        --k;
    while (P + double(k + 1) * S < E)
        ++k;
    return k;
}

// Whether family F draws every step from the window's pictures and the
// progress alone (what it leaves in the shown pictures does not depend on
// its earlier steps).
bool drawsFromProgress(int32_t F)
{
    return F == Effect_Move || F == Effect_Display || F == Effect_Cover || F == Effect_Special;
}

// At the start of a full step: every window whose effect stepped on
// undrawn at the last full step is moved on by the steps that fell due
// since, up to now, as calls of the step at those moments would have moved
// it (before anything this step sees changed); never by its last step.
void undrawnCatchUp(int16_t s, uint64_t now)
{
    for (UndrawnStep &u : undrawnOf(s)) {
        u.seen = false;
        if (!u.live)
            continue;
        if (!undrawnValid(s, u)) {
            u.live = false;
            u.pending = false;
            continue;
        }
        WinValues &v = winValues(u.w, u.L, s);
        const double t0 = v.Win_EffectTime;
        if (double(now) < t0 + u.every)
            continue;
        const double byTime = std::floor((double(now) - t0) / u.every);
        const int64_t k = std::min<int64_t>(int64_t(std::min(byTime, 1e12)),
                                            stepsBeforeLast(v.Win_EffectPos, v.Win_EffectEnd, u.size));
        if (k <= 0)
            continue;
        v.Win_EffectPos += double(k - 1) * u.size;
        u.from = v.Win_EffectPos;
        v.Win_EffectPos += u.size;
        u.to = v.Win_EffectPos;
        v.Win_EffectTime = t0 + double(k) * u.every;
        u.pending = true;
        Present_Request();
    }
}

// At the end of a full step: a window whose effect the step did not reach
// no longer steps on undrawn (it is caught up no further); its pictures
// are still drawn at the frame.
void undrawnSettle(int16_t s)
{
    std::vector<UndrawnStep> &list = undrawnOf(s);
    for (UndrawnStep &u : list) {
        if (!u.seen)
            u.live = false;
    }
    list.erase(
        std::remove_if(list.begin(), list.end(), [](const UndrawnStep &u) { return !u.live && !u.pending; }),
        list.end());
}

// With paced presents, window w's effect step when it is neither the
// effect's first nor its last and its family draws from the progress alone:
// the progress and the step time move on as the effect step moves them and
// the drawing is left for the frame. True when the step was taken here
// (also when it was not due).
bool undrawnStep(int16_t s, int16_t L, int16_t p, int16_t w, int16_t item)
{
    if (!Present_Paced())
        return false;
    WinValues &v = winValues(w, L, s);
    if (v.Win_Phase != 0 || v.Win_Step != 1)
        return false;
    if (Win_FileState(w, L, s) == -1 && Layer_PageLeft(L, s) == 0)
        return false; // the effect step does nothing itself
    if (sys().Sys_WorkMode == 9 || Kind_IsLive(Win_Kind(w, L, s)))
        return false;
    const int32_t F = v.Win_EffectCode / 100, V = v.Win_EffectCode % 100;
    const EffectFamily *fam = drawsFromProgress(F) ? Effect_FamilyOf(F) : nullptr;
    if (!fam || !fam->handles(V))
        return false;
    const PageRecord &rec = std::as_const(layout()).Page_Rec(p, s);
    const int slot = itemSlot(item, w);
    const QString &info = rec.FileInfo(slot);
    if (info.size() >= 2 && info.at(0) == u'1' && info.at(1) == u'0')
        return false; // a clock draws its time at every step
    const QString &ws = Win_State(w, L, s);
    if (F == Effect_Move && ws.size() >= 14 && ws.at(13) == u'1')
        return false; // the exit move begins at this step
    const WinControlSet &set = Win_Controls(w, L, s);
    if (!set.WinBox || !set.WinPicBox || !set.WinPicPlay[0] || !set.WinPicPlay[1] || !set.WinPicPlay[2])
        return false; // the effect step reports what is missing
    // The timing and the step size, as the effect step works them out.
    const QString &fileMove = rec.FileMove(slot);
    const float zoom = sys().Play_Zoom;
    const double interval = readValue(fileMove, FileMoveCol::Speed) / double(zoom);
    const double now = double(clock::tick64());
    UndrawnStep *u = undrawnFind(s, L, w);
    if (u && !undrawnValid(s, *u))
        u = nullptr;
    if (u && u->live) {
        if (now < v.Win_EffectTime + u->every) {
            u->seen = true; // what was due is taken (a step a millisecond at most)
            return true;
        }
    } else if (now - v.Win_EffectTime < interval) {
        return false; // the effect step finds nothing due
    }
    const double step = std::clamp(std::nearbyint(readValue(fileMove, FileMoveCol::Pixels) * double(zoom)),
                                   1.0, double(Effect_MaxStep));
    const double S = std::isnan(step) ? 1.0 : double(int32_t(step));
    if (!(v.Win_EffectPos + S < v.Win_EffectEnd))
        return false; // the last step draws the complete item
    if (!u) {
        undrawnForget(s, L, w);
        undrawnOf(s).push_back(UndrawnStep());
        u = &undrawnOf(s).back();
    }
    u->L = L;
    u->w = w;
    u->p = p;
    u->item = item;
    u->code = v.Win_EffectCode;
    // One step a call at most, and a call a millisecond at most.
    u->every = interval > 1 ? std::ceil(interval) : 1.0;
    u->size = S;
    u->from = v.Win_EffectPos;
    v.Win_EffectInterval = interval;
    v.Win_EffectTime = now;
    v.Win_EffectPos += S;
    u->to = v.Win_EffectPos;
    u->pending = true;
    u->live = true;
    u->seen = true;
    Present_Request();
    return true;
}

void effectStep(int16_t s, int16_t L, int16_t p, int16_t w, int16_t item)
{
    if (const auto &stub = playState().effectStep) {
        stub(s, L, p, w, item);
        return;
    }
    if (undrawnStep(s, L, p, w, item))
        return;
    const WinValues &v = winValues(w, L, s);
    const double before = v.Win_EffectTime;
    QM_ZPlaying_Window_Effect(s, L, p, w, item);
    // A step drawn here comes after any undrawn one (a call with nothing due
    // leaves an undrawn step for the frame).
    if (v.Win_EffectTime != before || v.Win_Phase != 0 || v.Win_Step != 1)
        undrawnForget(s, L, w);
}

// The clock reading at which a window that steps on undrawn needs its next
// step: the first display frame at or after its next step, or its last step.
bool undrawnDue(int16_t s, int16_t L, int16_t w, uint64_t &due)
{
    const UndrawnStep *u = undrawnFind(s, L, w);
    if (!u || !u->live || !u->seen)
        return false;
    const WinValues &v = winValues(w, L, s);
    const double next = v.Win_EffectTime + u->every;
    const double last =
        v.Win_EffectTime + double(stepsBeforeLast(v.Win_EffectPos, v.Win_EffectEnd, u->size) + 1) * u->every;
    const double frame = double(Present_FrameNext(uint64_t(std::max(0.0, next))));
    due = uint64_t(std::min(frame, last));
    return true;
}

// When window w needs its next step, after this step stepped it.
void windowDue(StepRun &r, int16_t L, int16_t p, int16_t w, int16_t item)
{
    const int16_t s = r.s;
    const WinValues &v = winValues(w, L, s);
    if (v.Win_Waiting == 1 && v.Win_Phase == 0 && v.Win_Step == 0) {
        r.dueAt(r.now + Wait_Poll);
        return;
    }
    if (Win_Run(w, L, s) == 0 || Win_FileState(w, L, s) == 0) {
        r.dueNow();
        return;
    }
    switch (v.Win_Phase) {
    case 0:
        if (v.Win_Step == 1) {
            uint64_t undrawn = 0;
            if (undrawnDue(s, L, w, undrawn)) {
                r.dueAt(std::max(undrawn, r.now));
                return;
            }
            const double t = v.Win_EffectTime + v.Win_EffectInterval;
            r.dueAt(t <= double(r.now) ? r.now : uint64_t(std::ceil(t)));
        } else {
            r.dueNow();
        }
        return;
    case 1: {
        if (Kind_IsLive(Win_Kind(w, L, s)))
            return; // the media timer ends it
        const QString &fileMove = std::as_const(layout()).Page_Rec(p, s).FileMove(itemSlot(item, w));
        const int32_t mode = readField(fileMove, FileMoveCol::Display);
        if (mode == Stay_Hold)
            return;
        if (v.Win_StayLeft <= 0 || (mode == Stay_Blink && v.Win_StayLeft != float(v.Win_Step)))
            r.dueNow();
        return; // the stay is counted down by the media timer
    }
    default:
        r.dueNow();
        return;
    }
}

// ---- the text notice area --------------------------------------------------------

void noticeRequests(StepRun &r, int16_t p)
{
    const int16_t s = r.s;
    const int16_t n = std::min<int16_t>(Page_Windows(p, s), 3);
    bool carried = false;
    for (int16_t w = 0; w < n; ++w) {
        if (Screen_NoticeShown(w, s) != 0)
            continue;
        Screen_NoticeShown(w, s) = -1;
        carried = true;
        const bool show = Screen_NoticeWin(w, s) != 0;
        if (!show) {
            QM_ZPlaying_Window_Close(s, 4, p, w, 0);
        } else if (Screen_NoticeWin(w, s) == 2) {
            Screen_NoticeWin(w, s) = 1;
            QM_ZPlaying_Window_Reset(s, 4, p, w);
        }
        // (Shown or hidden on the display when the step has returned to the
        // event loop: nothing of the step runs the loop.)
        if (WinContainer *box = Win_Controls(w, 4, s).WinBox) {
            if (box->visible() != show)
                box->setVisible(show);
        }
        if (w <= 1)
            Screen_NoticeOnly(s) = show ? 1 : 0;
    }
    if (!carried)
        return;
    bool anyRequest = false;
    for (int16_t w = 0; w < n; ++w) {
        WinContainer *box = Win_Controls(w, 4, s).WinBox;
        if (box && box->visible() && box->form)
            box->form->toFront(box);
    }
    for (int16_t w = 0; w < 3; ++w)
        anyRequest = anyRequest || Screen_NoticeWin(w, s) != 0;
    if (!anyRequest)
        Screen_NoticeState(s) = 0;
}

// ---- a page turned under a pause ------------------------------------------------------

// The longest a page turned under a pause plays before the pause holds
// again, whatever its windows do.
constexpr uint64_t TurnPaused_MaxMs = 5000;

// A page turned while the screen was paused plays on (the pause released)
// until it stands: the turn carried out and every window of its play page
// started and past its entry (or played out, or waiting for the window
// before it). Then the pause holds again, so that the new page shows paused.
void turnPausedStart(int16_t s, uint64_t now)
{
    ScreenValues &v = screenValues(s);
    if (Screen_PlayRequest(s) != 1 || Screen_PageJump(s) <= 0 || Screen_Playing(s) == 0)
        return;
    Screen_PlayRequest(s) = 0;
    v.Screen_PauseDone = 0;
    v.Screen_TurnPaused = 1;
    v.Screen_TurnPausedAt = now;
}

bool turnedPageStands(int16_t s)
{
    if (Screen_PageJump(s) != 0 || Layer_PageState(1, s) != 1)
        return false;
    const LayoutState &lay = layout();
    const int16_t p = Layer_Page(s, 1);
    const int16_t n = Page_Windows(p, s);
    for (int16_t w = 0; w < n; ++w) {
        const int32_t run = Win_Run(w, 1, s);
        if (run == -1 || lay.Win_FileCount(w, p, s) == 0)
            continue;
        if (run == 0) {
            const bool waits = w > 0 && readField(lay.Page_Rec(p, s).WinInfo(w), WinInfoCol::Wait) &&
                               Win_Run(int16_t(w - 1), 1, s) != -1;
            if (!waits)
                return false;
            continue;
        }
        if (winValues(w, 1, s).Win_Phase < 1)
            return false;
    }
    return true;
}

void turnPausedEnd(int16_t s, uint64_t now)
{
    ScreenValues &v = screenValues(s);
    if (v.Screen_TurnPaused != 1 || Screen_Playing(s) == 0)
        return;
    if (turnedPageStands(s) || now - v.Screen_TurnPausedAt > TurnPaused_MaxMs)
        Play_Request(s, 1);
}

// ---- one window ---------------------------------------------------------------------

// The request of notice window w (windows above the three notice windows have none).
int16_t noticeRequest(int16_t w, int16_t s)
{
    return w < 3 ? Screen_NoticeWin(w, s) : int16_t(0);
}

Flow windowStep(StepRun &r, int16_t L, int16_t p, int16_t w)
{
    const int16_t s = r.s;
    const LayoutState &lay = layout(); // read only: empty slots are not made
    const SysGlobals &g = sys();
    r.window = w;
    // 1. A notice window without a request.
    if (L == 4 && noticeRequest(w, s) == 0)
        return Flow::Skip;
    // 3. Checks before every window.
    if (Screen_Playing(s) == 0)
        return Flow::Tail;
    if (Item_LoadError() == 1) {
        if (g.Play_Showing == 0)
            return Flow::Tail;
        Item_LoadError() = 0;
    }
    if (Screen_Reload(s) > 0)
        return Flow::Tail;
    if (Screen_PlayRequest(s) == 1)
        return Flow::Return;
    if (Screen_PlayRequest(s) == 2)
        return Flow::Tail;
    if (Screen_PageJump(s) > 0)
        return Flow::PageSkip;
    if (Layer_TimeUp(L, s) == 1 && (L == 1 || L == 2))
        return Flow::PageSkip;

    // 4. By the run state.
    WinValues &v = winValues(w, L, s);
    int32_t &run = Win_Run(w, L, s);
    const int16_t items = lay.Win_FileCount(w, p, s);
    if (run == 0) {
        if (w > 0 && readField(lay.Page_Rec(p, s).WinInfo(w), WinInfoCol::Wait) &&
            Win_Run(int16_t(w - 1), L, s) != -1)
            return Flow::Skip; // waits for the window before it
        if (g.Play_State != 3)
            Win_CurFile(w, L, s) = 0;
        for (int k = 0; k < 3; ++k) {
            v.Win_BodyHeight[size_t(k)] = 0;
            v.Win_BodyBottom[size_t(k)] = 0;
            v.Win_BodyWidth[size_t(k)] = 0;
            v.Win_BodyRight[size_t(k)] = 0;
        }
        int16_t drawMode = 0;
        QM_Program_Item_Draw(s, p, w, Win_CurFile(w, L, s), drawMode);
        run = 1;
        Win_FileState(w, L, s) = 0;
        if (WinContainer *box = Win_Controls(w, L, s).WinBox)
            box->setVisible(true);
        if (g.Play_State == 3 && L == 1) {
            if (w == lay.Cur_Win)
                Win_CurFile(w, L, s) = lay.Cur_File;
            else
                run = -1;
        }
    } else if (run == -1) {
        if (items == 0)
            return Flow::Skip;
        if (L == 1 && Layer_PageLeft(L, s) == 0 && v.Win_Step == 0)
            return Flow::Skip; // its picture stays until the page changes
        if (L == 4) {
            Screen_NoticeOnly(s) = 0;
            if (w < 3) {
                Screen_NoticeShown(w, s) = 0;
                Screen_NoticeWin(w, s) = 0;
            }
        }
        if (v.Win_Hold == 1)
            return Flow::Skip;
    }

    // 5. Item load.
    const int16_t item = Win_CurFile(w, L, s);
    int32_t &state = Win_FileState(w, L, s);
    const PageRecord &rec = lay.Page_Rec(p, s);
    const int slot = itemSlot(item, w);
    if (state == 0) {
        v.Win_Phase = 0;
        v.Win_Step = 0;
        Win_Kind(w, L, s) = columns(rec.FileInfo(slot), 1, 2);
        Win_FilePath(w, L, s) = rec.FilePath(slot);
        Win_State(w, L, s) = fixedWidth(QStringLiteral("00010001") + QStringLiteral("001"), 100);
        if (v.Win_PlayCount == -1)
            v.Win_PlayCount = readField(rec.FileMove(slot), FileMoveCol::PlayCount);
    }
    // 6. A window without items.
    if (items == 0) {
        run = -1;
        return Flow::Go;
    }
    // 7. The phase.
    switch (v.Win_Phase) {
    case 0:
        // An item whose content is still being made is not drawn yet: the
        // window keeps what it shows (the previous part, or its background)
        // and the item is asked again at a later step.
        if (v.Win_Step == 0 && state != -1 && columns(Win_State(w, L, s), 14, 1) != u"2" &&
            !QM_Program_Item_Ready(s, L, p, w, item)) {
            v.Win_Waiting = 1;
            break;
        }
        v.Win_Waiting = 0;
        effectStep(s, L, p, w, item);
        break;
    case 1:
        QM_ZPlaying_Window_Stay(s, L, p, w, item);
        break;
    case 2:
        QM_ZPlaying_Window_End(s, L, p, w, item);
        break;
    default:
        break;
    }
    // 8. Item end.
    if (state == -1) {
        state = 0;
        Win_EffectMode(w, L, s) = 0;
        Win_Play(w, L, s).Win_EffectVal.fill(0);
        QString &ws = Win_State(w, L, s);
        fillTo(ws, 100);
        setColumns(ws, 12, 3, QStringLiteral("000"));
        if (v.Win_PlayCount > 0)
            --v.Win_PlayCount;
        if (v.Win_PlayCount == 0) {
            v.Win_PlayCount = -1;
            if (g.Play_State == 3 && L == 1 && w == lay.Cur_Win) {
                run = -1;
            } else if (Win_CurFile(w, L, s) < items - 1) {
                ++Win_CurFile(w, L, s);
            } else {
                run = -1;
                Win_CurFile(w, L, s) = 0;
            }
        }
        if (items == 1) {
            const QString kind = columns(rec.FileInfo(slot), 1, 2);
            if (kind == u"07" || kind == u"08" || kind == u"09") {
                state = 3;
                if (columns(rec.FileInfo(slot), 61, 1) == u"1")
                    v.Win_Hold = 1;
            } else if (kind == u"12" || kind == u"15") {
                state = 3;
                v.Win_Hold = 1;
            }
        }
    }
    if (v.Win_Hold == 1)
        return Flow::Go;
    windowDue(r, L, p, w, Win_CurFile(w, L, s));
    return Flow::Go;
}

// ---- the layers ------------------------------------------------------------------------

Flow layerStep(StepRun &r, int16_t L)
{
    const int16_t s = r.s;
    const LayoutState &lay = layout();
    const int16_t p = Layer_Page(s, L);
    const int16_t cur = lay.Screen_CurPage.at(size_t(s));
    // 1. No play page selected.
    if (L == 1 && cur > lay.Screen_PageCount(s))
        return Flow::Skip;
    // 2. Page restart.
    if (Layer_PageState(L, s) != 1)
        QM_ZPlaying_Page_Reset(s, p);
    // 3. Screen checks.
    if (Screen_Playing(s) == 0)
        return Flow::Tail;
    if (Screen_PlayRequest(s) == 1)
        return Flow::Return;
    if (Screen_PlayRequest(s) == 2)
        return Flow::Tail;
    // 4. Nothing to step.
    if (Page_Windows(p, s) == 0)
        return Flow::Skip;
    if (Screen_NoticeOnly(s) == 1 && L != 4)
        return Flow::Skip;
    // 5. The schedule passes the page over.
    if (Layer_ScheduleOff(L, s) > 0) {
        r.dueNow();
        return Page_Skip(s, L, p) == PageFlow::Return ? Flow::Return : Flow::Skip;
    }
    // 6. Insert turns.
    if (Screen_InsertTurn(s) > 0) {
        if (Screen_TurnLeft(s) == 0) {
            Turn_Switch(s);
            r.dueNow();
        }
        const int32_t turn = Screen_InsertTurn(s);
        const int16_t active = turn == 2 ? Layer_Page(s, 2) : lay.Screen_CurPage.at(size_t(s));
        switch (L) {
        case 0:
            if (!readField(Page_Info(active, s), PageInfoCol::BottomBackShown))
                return Flow::Skip;
            break;
        case 1:
            if (turn == 2)
                return Flow::Skip;
            break;
        case 2:
            if (turn == 1)
                return Flow::Skip;
            break;
        case 3:
            if (!readField(Page_Info(active, s), PageInfoCol::TopFixedShown))
                return Flow::Skip;
            break;
        default:
            if (Screen_NoticeState(s) == 0)
                return Flow::Skip;
            break;
        }
    }
    // 7. Notice requests.
    if (L == 4 && Screen_NoticeState(s) > 0)
        noticeRequests(r, p);
    // 8. Function areas without turns.
    if (p != lay.Screen_CurPage.at(size_t(s)) && Screen_InsertTurn(s) == 0) {
        const int16_t current = lay.Screen_CurPage.at(size_t(s));
        if (L == 0 && !readField(Page_Info(current, s), PageInfoCol::BottomBackShown))
            return Flow::Skip;
        if (L == 2)
            return Flow::Skip;
        if (L == 3 && !readField(Page_Info(current, s), PageInfoCol::TopFixedShown))
            return Flow::Skip;
    }
    if (L == 4 && Screen_NoticeState(s) == 0)
        return Flow::Skip;
    // 9. The windows, then the page end.
    const int16_t n = Page_Windows(p, s);
    for (int16_t w = 0; w < n; ++w) {
        const Flow f = windowStep(r, L, p, w);
        if (f == Flow::Tail || f == Flow::Return)
            return f;
        if (f == Flow::PageSkip) {
            r.dueNow();
            return Page_Skip(s, L, p) == PageFlow::Return ? Flow::Return : Flow::Skip;
        }
    }
    return Page_EndCheck(s, L, p) == PageFlow::Return ? Flow::Return : Flow::Go;
}

void report(const StepRun &r, const QString &text)
{
    PlayState &st = playState();
    SysGlobals &g = sys();
    g.Net_Message = text;
    st.Play_ErrorText = text;
    st.Play_ErrorScreen = r.s;
    st.Play_ErrorFlag = 1;
    if (g.Sys_WorkMode != 5) {
        QString title = Item_ErrorTitle(r.window);
        QM_ProPlay_MsgBox_Info(text, MB_Warning, title);
    }
}

// The play step's mark: entered when no step runs (and then running until
// it goes), else counted in Step_Nested and not entered.
struct OneStep {
    PlayPath path;
    bool entered = false;
    explicit OneStep(const char *what) : path(what)
    {
        PlayState &ps = playState();
        if (ps.Step_Depth > 0) {
            ++ps.Step_Nested;
            qWarning("play: %s was asked for inside a running step", what);
            return;
        }
        ++ps.Step_Depth;
        entered = true;
    }
    ~OneStep()
    {
        if (entered)
            --playState().Step_Depth;
    }
    OneStep(const OneStep &) = delete;
    OneStep &operator=(const OneStep &) = delete;
};

} // namespace

PlayPath::PlayPath(const char *what)
{
    PlayState &ps = playState();
    if (ps.Path_Depth++ == 0) {
        ps.Path_What = what;
        ps.Path_Logged = false;
    }
    if (ps.Loop_Watcher || !QCoreApplication::instance())
        return;
    QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
    if (!d)
        return;
    // Every run of the event loop begins with one of the two signals (with
    // aboutToBlock when it may wait, with awake when it may not).
    ps.Loop_Watcher = std::make_unique<QObject>();
    const auto seen = [st = &ps] {
        if (st->Path_Depth == 0)
            return;
        ++st->Loop_Nested;
        if (!std::exchange(st->Path_Logged, true))
            qWarning("play: the event loop ran inside %s", st->Path_What ? st->Path_What : "the play");
    };
    QObject::connect(d, &QAbstractEventDispatcher::awake, ps.Loop_Watcher.get(), seen, Qt::DirectConnection);
    QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, ps.Loop_Watcher.get(), seen,
                     Qt::DirectConnection);
}

PlayPath::~PlayPath()
{
    PlayState &ps = playState();
    if (--ps.Path_Depth == 0)
        ps.Path_What = nullptr;
}

} // namespace qm::play

using namespace qm;
using namespace qm::play;

void QM_ZPlaying_Play_Step(int16_t screen)
{
    // One step at a time: a step asked for while another runs (something
    // under the running one ran the event loop) is not run, and counted.
    const OneStep one("a play step");
    if (!one.entered)
        return;
    StepRun r;
    r.s = screen;
    ScreenValues *v = nullptr;
    uint64_t sigBefore = 0;
    bool tail = true;
    try {
        v = &screenValues(screen);
        r.now = clock::tick64();
        sigBefore = signature(screen);
        if (playState().Step_FastPath && r.now < v->Screen_NextDue && sigBefore == v->Screen_Signature) {
            v->Screen_LastStep = r.now;
            return;
        }
        undrawnCatchUp(screen, r.now);
        turnPausedStart(screen, r.now);
        Flow f = Flow::Go;
        for (int16_t L = 0; L < LayerCount; ++L) {
            f = layerStep(r, L);
            if (f == Flow::Tail || f == Flow::Return)
                break;
        }
        if (f == Flow::Return) {
            tail = false;
            // A pause waits for its release; anything else goes on at once.
            if (Screen_PlayRequest(screen) != 1)
                r.dueNow();
        }
        turnPausedEnd(screen, r.now);
    } catch (const std::exception &e) {
        report(r, QString::fromUtf8(e.what()));
        r.dueNow();
    } catch (...) {
        report(r, QString());
        r.dueNow();
    }
    if (tail) {
        try {
            Play_Tail(screen);
        } catch (const std::exception &e) {
            report(r, QString::fromUtf8(e.what()));
        } catch (...) {
            report(r, QString());
        }
    }
    if (!v)
        return;
    try {
        undrawnSettle(screen);
    } catch (...) {
    }
    try {
        // Whatever changed here may be due again at once.
        const uint64_t sigAfter = signature(screen);
        if (sigAfter != sigBefore)
            r.dueNow();
        v->Screen_NextDue = r.due;
        v->Screen_LastStep = r.now;
        v->Screen_Signature = sigAfter;
    } catch (...) {
        v->Screen_NextDue = 0;
    }
}

uint64_t QM_ZPlaying_Step_Due(int16_t screen)
{
    const ScreenValues &v = screenValues(screen);
    return std::min(v.Screen_NextDue, v.Screen_LastStep + Step_Poll);
}

void QM_ZPlaying_Step_Wake(int16_t screen)
{
    screenValues(screen).Screen_NextDue = 0;
}

void QM_ZPlaying_Present_Draw()
{
    // It runs effect steps: never inside a running play step (nor one inside it).
    const OneStep one("the frame's drawing");
    if (!one.entered)
        return;
    // The pending steps of every screen, those of windows of one size one
    // after the other (the effect step's work pictures keep their size). The
    // list is taken first: a drawing that reports an error may let other
    // steps run before the next one.
    struct Draw {
        int16_t s = 0;
        UndrawnStep u;
        int w = 0, h = 0;
    };
    std::vector<Draw> draws;
    UndrawnSteps &all = undrawnSteps();
    for (int16_t s = 0; s < ScreenSlots; ++s) {
        for (UndrawnStep &u : all.screens[size_t(s)]) {
            if (!u.pending)
                continue;
            u.pending = false;
            const WinContainer *box = Win_Controls(u.w, u.L, s).WinBox;
            draws.push_back({s, u, box ? box->width() : 0, box ? box->height() : 0});
        }
    }
    std::stable_sort(draws.begin(), draws.end(),
                     [](const Draw &a, const Draw &b) { return a.w != b.w ? a.w < b.w : a.h < b.h; });
    for (const Draw &d : draws) {
        const UndrawnStep &u = d.u;
        StepRun r;
        r.s = d.s;
        r.window = u.w;
        try {
            // Only the step left undrawn: a window that has moved on since
            // (a later step drew, the effect ended or the window started
            // afresh) has pictures of its own, and a stop shows what it shows.
            if (play::Screen_Playing(d.s) == 0 || !undrawnValid(d.s, u)) {
                if (UndrawnStep *x = undrawnFind(d.s, u.L, u.w))
                    x->live = false;
                continue;
            }
            // The effect step draws the step again from where it began, due
            // at once; the step time stays that of the step.
            WinValues &v = winValues(u.w, u.L, d.s);
            const double at = v.Win_EffectTime;
            v.Win_EffectPos = u.from;
            v.Win_EffectTime = -std::numeric_limits<double>::infinity();
            try {
                QM_ZPlaying_Window_Effect(d.s, u.L, u.p, u.w, u.item);
            } catch (...) {
                v.Win_EffectTime = at;
                throw;
            }
            v.Win_EffectTime = at;
        } catch (const std::exception &e) {
            report(r, QString::fromUtf8(e.what()));
        } catch (...) {
            report(r, QString());
        }
    }
    for (std::vector<UndrawnStep> &list : all.screens)
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const UndrawnStep &u) { return !u.live && !u.pending; }),
                   list.end());
}
