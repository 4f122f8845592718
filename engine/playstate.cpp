/*
 * Gives the rest of the engine references into the play values, wherever they are stored, and puts
 * windows and pages back to their start state. The window and layer lookups of the engine's own
 * values check their indices and then go through the screen's lazily made record; the others go to
 * the renderer's or the screen tables. A page reset finds the layer, resets the windows one by one
 * and then seeds the layer's round and hold counters, which the page-end check counts on. The
 * install step ties the records' lifetime to the screen tables' re-size.
 */
#include "engine/playstate.h"

#include "engine/playstart.h"
#include "layout/attrcols.h"
#include "platform/context.h"
#include "render/itemdraw.h"
#include "render/tabledraw.h"

#include <stdexcept>
#include <utility>

namespace qm::play {

namespace {

// The tables nest screen, layer, window, the reverse of the argument order. A negative index turns
// into a huge size_t, so at() throws for it as well.
template <class T> T &cell(std::vector<WinLayerTable<T>> &table, int w, int L, int s)
{
    return table.at(size_t(s)).at(size_t(L)).at(size_t(w));
}

template <class V> typename V::value_type &element(V &v, int s)
{
    return v.at(size_t(s));
}

// Needed because the callers go on to index fixed arrays with [], which checks nothing. The screen
// is left out here, as their lookups check it with at().
void checkIndex(int w, int L)
{
    if (w < 0 || w >= WinTableSlots || L < 0 || L >= LayerCount)
        throw std::out_of_range("play state index out of range");
}

} // namespace

PlayState &playState()
{
    return ctx().get<PlayState>();
}

// The returned reference lasts only until the re-size hook frees or replaces the record, so it
// must not be kept across a re-size.
ScreenValues &screenValues(int s)
{
    auto &p = playState().screens.at(size_t(s));
    if (!p)
        p = std::make_unique<ScreenValues>();
    return *p;
}

WinValues &winValues(int w, int L, int s)
{
    checkIndex(w, L);
    return screenValues(s).wins[size_t(L)][size_t(w)];
}

LayerValues &layerValues(int L, int s)
{
    checkIndex(0, L);
    return screenValues(s).layers[size_t(L)];
}

int32_t &Win_Run(int w, int L, int s)
{
    return Win_Play(w, L, s).Win_Run;
}
int16_t &Win_CurFile(int w, int L, int s)
{
    return Win_Play(w, L, s).Win_CurFile;
}
int32_t &Win_FileState(int w, int L, int s)
{
    return Win_Play(w, L, s).Win_FileState;
}
int32_t &Win_EffectMode(int w, int L, int s)
{
    return Win_Play(w, L, s).Win_EffectMode;
}
int32_t &Win_PartNo(int w, int L, int s)
{
    return Win_Play(w, L, s).Win_PartNo;
}
int32_t &Win_PartNext(int w, int L, int s)
{
    return Win_Play(w, L, s).Win_PartNext;
}
int32_t &Win_SubPart(int w, int L, int s)
{
    return Win_Play(w, L, s).Win_SubPart;
}
QString &Win_FilePath(int w, int L, int s)
{
    return Win_Play(w, L, s).Win_FilePath;
}
int32_t &Win_EffectVal(int k, int w, int L, int s)
{
    return Win_Play(w, L, s).Win_EffectVal.at(size_t(k));
}
int32_t &Win_Suspend(int w, int L, int s)
{
    return Win_Play(w, L, s).Win_LayerShown;
}

QString &Win_Kind(int w, int L, int s)
{
    return cell(screenTables().Win_Kind, w, L, s);
}
QString &Win_State(int w, int L, int s)
{
    return cell(screenTables().Win_State, w, L, s);
}
int32_t &Win_DrawLeft(int w, int L, int s)
{
    return cell(screenTables().Win_DrawLeft, w, L, s);
}
int32_t &Win_DrawTop(int w, int L, int s)
{
    return cell(screenTables().Win_DrawTop, w, L, s);
}
int32_t &Win_DrawWidth(int w, int L, int s)
{
    return cell(screenTables().Win_DrawWidth, w, L, s);
}
int32_t &Win_DrawHeight(int w, int L, int s)
{
    return cell(screenTables().Win_DrawHeight, w, L, s);
}

int32_t &Win_BodyHeight(int k, int w, int L, int s)
{
    return winValues(w, L, s).Win_BodyHeight.at(size_t(k));
}
int32_t &Win_BodyBottom(int k, int w, int L, int s)
{
    return winValues(w, L, s).Win_BodyBottom.at(size_t(k));
}
int32_t &Win_BodyWidth(int k, int w, int L, int s)
{
    return winValues(w, L, s).Win_BodyWidth.at(size_t(k));
}
int32_t &Win_BodyRight(int k, int w, int L, int s)
{
    return winValues(w, L, s).Win_BodyRight.at(size_t(k));
}

int32_t &Layer_PageState(int L, int s)
{
    checkIndex(0, L);
    return element(screenTables().Play_PageEnd, s)[size_t(L)];
}

int32_t &Screen_Playing(int s)
{
    return element(screenTables().Screen_Playing, s);
}
int32_t &Screen_PlayRequest(int s)
{
    return element(screenTables().Screen_PlayRequest, s);
}
int32_t &Screen_Reload(int s)
{
    return element(screenTables().Screen_PlayHold, s);
}
int32_t &Screen_PageJump(int s)
{
    return element(screenTables().Play_PageJump, s);
}
int16_t &Screen_TimerHold(int s)
{
    return screenRender(s).Screen_ControlsBuilt;
}
int32_t &Screen_InsertTurn(int s)
{
    return element(screenTables().Play_InsertTurn, s);
}
int16_t &Screen_NoticeState(int s)
{
    return element(screenTables().Play_NoticeState, s);
}
int16_t &Screen_NoticeWin(int w, int s)
{
    return element(screenTables().Play_NoticeSlot, s).at(size_t(w));
}

int16_t &Item_LoadError()
{
    return itemDraw().Item_DrawError;
}
int32_t &Play_ClearColor()
{
    return itemDraw().Play_ClearColor;
}

int16_t Layer_Page(int16_t s, int16_t L)
{
    return QM_Global_Page_Slot(0, s, L);
}

// The clamp lets callers loop w from 0 to the result without leaving the window slots: a negative
// count gives no pass at all, and a count that is too large stops at WinTableSlots.
int16_t Page_Windows(int16_t p, int16_t s)
{
    return std::clamp<int16_t>(std::as_const(layout()).Page_WinCount(p, s), 0, WinTableSlots);
}

const QString &Page_Info(int16_t p, int16_t s)
{
    return std::as_const(layout()).Page_Rec(p, s).PageInfo;
}

int32_t Column_Number(const QString &text, int col, int len)
{
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The limits are tested
    // before the cast, since converting a double outside the int32_t range is undefined behaviour.
    const double v = roundHalfEven(textValue(columns(text, col, len)));
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// Narrower than the set of kinds that Window_Close has a handler for: 05, 06 and 16 are closed
// there but do not count as live.
bool Kind_IsLive(const QString &kind)
{
    return kind == u"07" || kind == u"08" || kind == u"09" || kind == u"12" || kind == u"13" ||
           kind == u"15" || kind == u"17";
}

} // namespace qm::play

using namespace qm;
using namespace qm::play;

void QM_ZPlaying_Window_Reset(int16_t screen, int16_t layer, int16_t /*page*/, int16_t window)
{
    const int s = screen, L = layer, w = window;
    WinValues &v = winValues(w, L, s);
    // Nothing here clears the flag, so the window stays exempt from resets until other code
    // changes it.
    if (v.Win_MusicOwner == 1)
        return;
    WinPlay &wp = Win_Play(w, L, s);
    wp.Win_LayerShown = 0;
    wp.Win_Run = 0;
    wp.Win_FileState = 0;
    v.Win_Phase = 0;
    v.Win_Step = 0;
    Win_TimeStart(w, L, s) = -1;
    v.Win_StayLeft = 0;
    wp.Win_EffectMode = 0;
    v.Win_HostPaused = 0;
    v.Win_Hold = 0;
    wp.Win_EffectVal.fill(0);
    // Part numbers count from 1. Win_CurFile is not touched by this function, so a reset alone
    // does not take the window back to its first item.
    wp.Win_PartNo = 1;
    wp.Win_PartNext = 1;
    wp.Win_SubPart = 1;
    v.Win_PlayCount = -1;
}

void QM_ZPlaying_Page_Reset(int16_t screen, int16_t page)
{
    // Slot mode 1 maps a page to its layer, the opposite direction to mode 0 in Layer_Page.
    const int16_t L = QM_Global_Page_Slot(1, screen, page);
    const int16_t n = Page_Windows(page, screen);
    for (int16_t w = 0; w < n; ++w)
        QM_ZPlaying_Window_Reset(screen, L, page, w);
    Layer_PageState(L, screen) = 0;
    Screen_PageJump(screen) = 0;
    LayerValues &lv = layerValues(L, screen);
    // The -1 makes Page_EndCheck read the page's hold seconds once the rounds are over; a 0 would
    // skip the hold.
    lv.Layer_HideLeft = -1;
    lv.Layer_TimeUp = 0;
    const QString &info = std::as_const(layout()).Page_Rec(page, screen).PageInfo;
    const int32_t limit =
        pagePlayMode(info) == 1 ? readField(info, PageInfoCol::Seconds) : readField(info, PageInfoCol::Count);
    // A count of 3 gives three rounds, as Page_EndCheck takes it to 2, 1 and 0 and plays on while
    // it is above 0. A missing or zero count becomes -1, which that check turns into 0 after the
    // first round, so the page plays once. In seconds mode the check leaves the value alone.
    lv.Layer_PageLeft = limit < 1 ? -1 : limit;
}

void QM_Engine_Install()
{
    // With n = 2 the records of screens 0 to 2 are replaced by fresh ones and those from 3 up are
    // freed. Screens without a record stay without one until first use.
    screenTables().Resize_Tables.push_back([](int16_t n) {
        PlayState &st = playState();
        for (size_t s = 0; s < st.screens.size(); ++s) {
            if (int(s) > n)
                st.screens[s].reset();
            else if (st.screens[s])
                st.screens[s] = std::make_unique<ScreenValues>();
        }
    });
    // Hands out pointers into the window's own record, so they too are valid only until the next
    // re-size.
    tableDraw().Win_Body = [](int16_t w, int16_t L, int16_t s) {
        WinValues &v = winValues(w, L, s);
        return TableBodyRefs{&v.Win_BodyHeight, &v.Win_BodyBottom, &v.Win_BodyWidth, &v.Win_BodyRight};
    };
}
