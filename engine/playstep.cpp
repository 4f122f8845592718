#include "engine/playstep.h"

#include "engine/effectframe.h"
#include "engine/pageend.h"
#include "engine/playstart.h"
#include "engine/playstate.h"
#include "engine/stay.h"
#include "engine/turns.h"
#include "platform/clock.h"
#include "render/itemdraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <utility>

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

// When window w needs its next step, after this step stepped it.
void windowDue(StepRun &r, int16_t L, int16_t p, int16_t w, int16_t item)
{
    const int16_t s = r.s;
    const WinValues &v = winValues(w, L, s);
    if (Win_Run(w, L, s) == 0 || Win_FileState(w, L, s) == 0) {
        r.dueNow();
        return;
    }
    switch (v.Win_Phase) {
    case 0:
        if (v.Win_Step == 1) {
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
        const int32_t mode = Column_Number(fileMove, 9, 4);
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
        if (WinContainer *box = Win_Controls(w, 4, s).WinBox) {
            if (box->visible() != show)
                box->setVisible(show);
        }
        clock::yieldEvents();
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

// ---- one window ---------------------------------------------------------------------

// The request of notice window w (windows above the three notice windows have none).
int16_t noticeRequest(int16_t w, int16_t s)
{
    return w < 3 ? Screen_NoticeWin(w, s) : int16_t(0);
}

void effectStep(int16_t s, int16_t L, int16_t p, int16_t w, int16_t item)
{
    if (const auto &stub = playState().effectStep)
        stub(s, L, p, w, item);
    else
        QM_ZPlaying_Window_Effect(s, L, p, w, item);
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
        if (w > 0 && columns(lay.Page_Rec(p, s).WinInfo(w), 5, 1) == u"1" &&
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
            v.Win_PlayCount = Column_Number(rec.FileMove(slot), 32, 4);
    }
    // 6. A window without items.
    if (items == 0) {
        run = -1;
        return Flow::Go;
    }
    // 7. The phase.
    switch (v.Win_Phase) {
    case 0:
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
            if (Page_Column(active, s, 23) != u"1")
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
            if (Page_Column(active, s, 22) != u"1")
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
        if (L == 0 && Page_Column(current, s, 23) != u"1")
            return Flow::Skip;
        if (L == 2)
            return Flow::Skip;
        if (L == 3 && Page_Column(current, s, 22) != u"1")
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
    st.Play_ErrorFlag = 1;
    if (g.Sys_WorkMode != 5) {
        QString title = Item_ErrorTitle(r.window);
        QM_ProPlay_MsgBox_Info(text, MB_Warning, title);
    }
}

} // namespace

} // namespace qm::play

using namespace qm;
using namespace qm::play;

void QM_ZPlaying_Play_Step(int16_t screen)
{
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
