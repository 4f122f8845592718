#include "engine/effectframe.h"

#include "engine/effects/blind.h"
#include "engine/effects/common.h"
#include "engine/effects/cover.h"
#include "engine/effects/display.h"
#include "engine/effects/move.h"
#include "engine/effects/pattern.h"
#include "engine/effects/plan.h"
#include "engine/effects/rotate.h"
#include "engine/effects/special.h"
#include "engine/playstate.h"
#include "layout/attrcols.h"
#include "layout/layoutmodel.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "render/textdraw.h"
#include "render/transblt.h"
#include "services/globals.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace qm {

namespace {

using namespace qm::play;
using effects::toInt32;

// The highest variant the random choice draws, families 1 to 7.
constexpr int16_t VariantMax[Effect_FamilyCount] = {0, 3, 11, 11, 7, 7, 9, 2};

// A control the frame needs; a missing one is an error of the call.
template <class T> T &need(T *p)
{
    if (!p)
        throw std::runtime_error("Object variable or With block variable not set");
    return *p;
}

// A number in [0, 1) from the frame's generator, reseeded from the clock
// first (mixed into the generator's state, so that two draws in the same
// millisecond still differ).
double randomUnit()
{
    uint64_t &x = effectFrame().randomState;
    x ^= clock::tick64() * 0x9E3779B97F4A7C15ull;
    // splitmix64
    x += 0x9E3779B97F4A7C15ull;
    uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return double(z >> 11) * (1.0 / 9007199254740992.0);
}

// What one call works on.
struct Call {
    int16_t s = 0, L = 0, p = 0, w = 0, item = 0;
    int slot = 0;
    WinValues *v = nullptr;
    WinControlSet *set = nullptr;
    int32_t Zw = 0, Zh = 0;

    int32_t left() const { return Win_DrawLeft(w, L, s); }
    int32_t top() const { return Win_DrawTop(w, L, s); }
    int32_t width() const { return Win_DrawWidth(w, L, s); }
    int32_t height() const { return Win_DrawHeight(w, L, s); }
    QChar exitState() const
    {
        const QString &st = Win_State(w, L, s);
        return st.size() >= 14 ? st.at(13) : QChar(u' ');
    }
    void setExitState(QChar c)
    {
        QString &st = Win_State(w, L, s);
        fillTo(st, 100);
        st[13] = c;
    }
};

// A plain copy of (x, y, w, h) from src to the same place of dst; an empty
// or negative extent copies nothing.
void copyRect(PictureBox &dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const PictureBox &src,
              int32_t sx, int32_t sy)
{
    if (w <= 0 || h <= 0)
        return;
    dst.bitBlt(dx, dy, w, h, src, sx, sy, rop::SRCCOPY);
}

void refresh(WinContainer &box)
{
    Form_Changed(box.form);
}

// The item drawing in play mode.
void drawItem(const Call &c)
{
    int16_t mode = 1;
    QM_Program_Item_Draw(c.s, c.p, c.w, c.item, mode);
}

// E.1: the item's present pictures become the shown pictures.
void presentPictures(Call &c, int32_t F, int32_t V, const QString &fileMove)
{
    PictureBox &shownBg = need(c.set->WinPicPlay[0]);
    PictureBox &shownOv = need(c.set->WinPicPlay[1]);
    PictureBox &newBg = need(c.set->WinPicPlay[2]);
    PictureBox &newOv = need(c.set->WinPicBox);
    const int32_t L = c.left(), T = c.top(), W = c.width(), H = c.height();
    const int32_t m = Win_EffectVal(0, c.w, c.L, c.s);
    if (m == 0) {
        copyRect(shownOv, 0, 0, c.Zw, c.Zh, newOv, 0, 0);
        copyRect(shownBg, 0, 0, c.Zw, c.Zh, newBg, 0, 0);
    } else {
        // The previous part stopped with m pixels of this part moved in.
        int32_t dx = 0, dy = 0;
        if (F == Effect_Move) {
            if (V == Move_Up || V == Move_Down)
                dy = m;
            else if (V == Move_Left)
                dx = m;
            if (V == Move_Up) {
                copyRect(shownOv, L, T, W, m, shownOv, L, T + H - m);
                copyRect(shownBg, L, T, W, m, newBg, L, T);
            } else if (V == Move_Left) {
                copyRect(shownOv, L, T, m, H, shownOv, L + W - m, T);
                copyRect(shownBg, L, T, m, H, newBg, L, T);
            } else {
                copyRect(shownBg, L, T, W, H, newBg, L, T);
            }
        }
        const int32_t w = W - dx, h = H - dy;
        if (F == Effect_Move && V == Move_Up) {
            copyRect(shownOv, L, T + dy, w, h, newOv, L, T);
            copyRect(shownBg, L, T + dy, w, h, newBg, L, T + dy);
        } else if (F == Effect_Move && V == Move_Left) {
            copyRect(shownOv, L + dx, T, w, h, newOv, L, T);
            copyRect(shownBg, L + dx, T, w, h, newBg, L + dx, T);
        } else {
            copyRect(shownOv, L, T, w, h, newOv, L, T);
            copyRect(shownBg, L, T, w, h, newBg, L, T);
        }
    }
    // Clear first.
    if (readField(fileMove, FileMoveCol::ClearFirst)) {
        const ColorRef clear = Play_ClearColor();
        shownOv.fillBox(L, T, L + W - 1, T + H - 1, clear);
        if (Win_Kind(c.w, c.L, c.s) == u"03")
            shownBg.fillBox(L, T, L + W - 1, T + H - 1, clear);
    }
}

// The work pictures at the container's size, and the shown pictures over
// D in the background and overlay work pictures, for a step drawn into
// them.
void prepareWork(EffectFrameState &fs, const PictureBox &box, int32_t L, int32_t T, int32_t W, int32_t H,
                 const PictureBox &shownBg, const PictureBox &shownOv)
{
    for (PictureBox &pic : fs.PicUsePlay)
        pic.resize(box.width(), box.height());
    copyRect(fs.PicUsePlay[3], L, T, W, H, shownBg, L, T);
    copyRect(fs.PicUsePlay[1], L, T, W, H, shownOv, L, T);
}

// E.2: the random choice of family and variant.
void randomChoice(Call &c, int32_t &F, int32_t &V)
{
    PlayState &ps = playState();
    const int32_t last = c.v->Win_EffectRandom;
    if (V > 0) {
        F = V - 20;
    } else {
        F = 1 + toInt32(randomUnit() * 6);
        if (F == last / 100) {
            F -= 1;
            if (F < 1)
                F = 7;
        }
    }
    if (F >= 1 && F < Effect_FamilyCount)
        ps.Play_VariantMax = VariantMax[F];
    V = toInt32(ps.Play_VariantMax * randomUnit());
    if (V == last % 100) {
        V -= 1;
        if (V < 0)
            V = ps.Play_VariantMax;
    }
    c.v->Win_EffectCode = F * 100 + V;
    c.v->Win_EffectRandom = c.v->Win_EffectCode;
}

// I: the end of the effect, and the stay that follows.
void effectEnd(Call &c)
{
    WinValues &v = *c.v;
    v.Win_Phase = 1;
    v.Win_Step = 0;
    if (c.exitState() == u'2') {
        v.Win_Phase = 2;
        return;
    }
    const QString &kind = Win_Kind(c.w, c.L, c.s);
    if (Kind_IsLive(kind))
        return; // a live item's stay is its hosted handler's (a blink would end it at once)
    const PageRecord &rec = layout().Page_Rec(c.p, c.s);
    const QString &fileMove = rec.FileMove(c.slot);
    v.Win_StayLeft = float(2 * readValue(fileMove, FileMoveCol::Stay));
    if (v.Win_StayLeft == 0 && layout().Win_FileCount(c.w, c.p, c.s) == 1 && v.Win_EffectCode == 1) {
        v.Win_StayLeft = 999999;
        if (pagePlayMode(rec.PageInfo) != 2 && layout().Screen_PageCount(c.s) > 1)
            Win_Run(c.w, c.L, c.s) = -1;
    }
    if (toInt32(readValue(fileMove, FileMoveCol::Display)) == 1) {
        WinContainer &box = need(c.set->WinBox);
        copyRect(need(c.set->WinPicPlay[0]), 0, 0, c.Zw, c.Zh, box, 0, 0);
        v.Win_Step = 0;
        v.Win_Blink = 1;
        v.Win_StayLeft += 1;
    }
}

// The end value of an effect at its start.
double endValue(const Call &c, int32_t F, int32_t V)
{
    const EffectFamily *fam = Effect_FamilyOf(F);
    if (!fam || !fam->handles(V) || !fam->endValue)
        return 0; // immediate, and every code without a drawing: the end picture at once
    EffectStart st;
    st.F = F;
    st.V = V;
    st.L = c.left();
    st.T = c.top();
    st.W = c.width();
    st.H = c.height();
    st.moved = Win_EffectVal(0, c.w, c.L, c.s);
    st.bodyBottom = c.v->Win_BodyBottom[1];
    st.bodyRight = c.v->Win_BodyRight[1];
    return fam->endValue(st);
}

} // namespace

int16_t Effect_RandomVariantMax(int32_t family)
{
    return family >= 1 && family < Effect_FamilyCount ? VariantMax[family] : 0;
}

EffectFrameState::EffectFrameState()
{
    families[Effect_Move] = Effect_MoveFamily();
    families[Effect_Display] = Effect_DisplayFamily();
    families[Effect_Cover] = Effect_CoverFamily();
    families[Effect_Rotate] = Effect_RotateFamily();
    families[Effect_Pattern] = Effect_PatternFamily();
    families[Effect_Blind] = Effect_BlindFamily();
    families[Effect_Special] = Effect_SpecialFamily();
}

EffectFrameState &effectFrame()
{
    return ctx().get<EffectFrameState>();
}

void Effect_RegisterFamily(const EffectFamily &family)
{
    if (family.code < 1 || family.code >= Effect_FamilyCount)
        throw std::out_of_range("effect family code out of range");
    effectFrame().families[size_t(family.code)] = family;
}

const EffectFamily *Effect_FamilyOf(int32_t code)
{
    if (code < 1 || code >= Effect_FamilyCount)
        return nullptr;
    const EffectFamily &f = effectFrame().families[size_t(code)];
    return f.step ? &f : nullptr;
}

int32_t Effect_StoredCode(const QString &fileMove)
{
    const int32_t c = toInt32(readValue(fileMove, FileMoveCol::Entry));
    return c == 2 ? 100 : c;
}

ColorRef Effect_ClearColor(const QString &fileInfo)
{
    ColorRef c = colourValue(columns(fileInfo, 4, 8));
    if (columns(fileInfo, 12, 1) == u"1")
        c = c < 0 ? 0 : std::max<ColorRef>(0, 0xFFFFFF - c);
    return c;
}

} // namespace qm

using namespace qm;
using namespace qm::play;

void QM_ZPlaying_Window_Effect(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item)
{
    Call c;
    c.s = screen;
    c.L = layer;
    c.p = page;
    c.w = window;
    c.item = item;
    c.slot = itemSlot(item, window);
    c.v = &winValues(window, layer, screen);
    WinValues &v = *c.v;

    // A. Nothing to show and nothing left of the page.
    if (Win_FileState(window, layer, screen) == -1 && Layer_PageLeft(layer, screen) == 0)
        return;

    // B. A live kind starts in its own control and has no effect.
    if (Kind_IsLive(Win_Kind(window, layer, screen))) {
        drawItem(c);
        effectEnd(c);
        return;
    }

    // C. The work pictures and the clear colour.
    c.set = &play::Win_Controls(window, layer, screen);
    // (The work pictures take the container's size where a step is drawn
    // into them, below: a step composed straight into the container leaves
    // them as they are, so that windows of other sizes in turn do not
    // allocate them anew at every step.)
    WinContainer &box = need(c.set->WinBox);
    EffectFrameState &fs = effectFrame();
    LayoutState &lay = layout();
    PageRecord &rec = lay.Page_Rec(page, screen);
    const QString fileMove = rec.FileMove(c.slot);
    Play_ClearColor() = Effect_ClearColor(rec.FileInfo(c.slot));
    const float zoom = sys().Play_Zoom;
    c.Zw = nearestInt(double(float(rec.WinWidth(window)) * zoom));
    c.Zh = nearestInt(double(float(rec.WinHeight(window)) * zoom));

    // D. The effect code.
    int32_t code;
    if (v.Win_Step == 0) {
        code = Effect_StoredCode(fileMove);
        v.Win_EffectCode = code;
    } else {
        code = v.Win_EffectCode;
    }
    int32_t F = code / 100, V = code % 100;
    if (F == Effect_Move && c.exitState() == u'1')
        c.setExitState(u'2');

    // E. The effect start.
    if (v.Win_Step == 0) {
        if (Win_EffectMode(window, layer, screen) > 0)
            presentPictures(c, F, V, fileMove);
        if (F == Effect_Choice && (V == 0 || V > 20))
            randomChoice(c, F, V);
        if (c.exitState() == u'2') {
            // The exit move: the present picture moves out, the clear colour in.
            Win_EffectVal(0, window, layer, screen) = 0;
            const int32_t L = c.left(), T = c.top(), W = c.width(), H = c.height();
            need(c.set->WinPicBox).fillBox(L, T, L + W - 1, T + H - 1, Play_ClearColor());
            if (Win_Kind(window, layer, screen) == u"03")
                need(c.set->WinPicPlay[2]).fillBox(L, T, L + W - 1, T + H - 1, Play_ClearColor());
        } else {
            const int32_t before = Win_FileState(window, layer, screen);
            drawItem(c);
            if (before == 0) {
                for (int k = 1; k <= 2; ++k) {
                    v.Win_BodyHeight[size_t(k)] = 0;
                    v.Win_BodyBottom[size_t(k)] = 0;
                    v.Win_BodyWidth[size_t(k)] = 0;
                    v.Win_BodyRight[size_t(k)] = 0;
                }
            }
            playState().Play_BodyOffset =
                v.Win_BodyHeight[0] > 0 && Win_FileState(window, layer, screen) != 3 ? 2 : 0;
            if (Win_FileState(window, layer, screen) == -1) {
                effectEnd(c);
                return;
            }
        }
        v.Win_EffectEnd = endValue(c, F, V);
        v.Win_Step = 1;
        v.Win_EffectPos = 0;
        v.Win_EffectTime = 0;
    }

    // F. The timing.
    v.Win_EffectInterval = readValue(fileMove, FileMoveCol::Speed) / double(zoom);
    const double now = double(clock::tick64());
    if (now - v.Win_EffectTime < v.Win_EffectInterval)
        return;
    v.Win_EffectTime = now;
    const double step = std::clamp(std::nearbyint(readValue(fileMove, FileMoveCol::Pixels) * double(zoom)),
                                   1.0, double(Effect_MaxStep));
    const int32_t S = std::isnan(step) ? 1 : int32_t(step);
    if (columns(rec.FileInfo(c.slot), 1, 2) == u"10" && v.Win_EffectCode != 1)
        drawItem(c);

    // G. The work pictures for the family.
    const int32_t L = c.left(), T = c.top(), W = c.width(), H = c.height();
    PictureBox &bgWork = fs.PicUsePlay[3];
    PictureBox &ovWork = fs.PicUsePlay[1];
    PictureBox &shownBg = need(c.set->WinPicPlay[0]);
    PictureBox &shownOv = need(c.set->WinPicPlay[1]);
    PictureBox &newBg = need(c.set->WinPicPlay[2]);
    PictureBox &newOv = need(c.set->WinPicBox);
    for (int k = 1; k <= 4; ++k) {
        fs.PicUsePlay[size_t(k)].setFillStyle(PictureBox::FillTransparent);
        fs.PicUsePlay[size_t(k)].setDrawWidth(1);
        fs.PicUsePlay[size_t(k)].setDrawStyle(PictureBox::Solid);
    }
    const EffectFamily *fam = Effect_FamilyOf(F);
    const bool drawn = fam && fam->handles(V);
    EffectStep st;
    st.screen = screen;
    st.layer = layer;
    st.page = page;
    st.window = window;
    st.item = item;
    st.F = F;
    st.V = V;
    st.L = L;
    st.T = T;
    st.W = W;
    st.H = H;
    st.S = S;
    st.P = v.Win_EffectPos;
    st.E = v.Win_EffectEnd;
    st.kind = Win_Kind(window, layer, screen);
    st.clearColor = Play_ClearColor();
    st.bodyOffset = playState().Play_BodyOffset;
    st.bodyHeight = v.Win_BodyHeight;
    st.bodyBottom = v.Win_BodyBottom;
    st.bodyWidth = v.Win_BodyWidth;
    st.bodyRight = v.Win_BodyRight;
    st.effectVal = &Win_Play(window, layer, screen).Win_EffectVal;
    st.bgWork = &bgWork;
    st.ovWork = &ovWork;
    st.bgMask = &fs.PicUsePlay[4];
    st.ovMask = &fs.PicUsePlay[2];
    st.shownBg = &shownBg;
    st.shownOv = &shownOv;
    st.newBg = &newBg;
    st.newOv = &newOv;
    // A family that writes its step down is composed straight into the
    // container where the pictures allow it (the same pixels as the work
    // pictures composed below); otherwise the step is drawn into the work
    // pictures, which start from the shown pictures.
    bool composed = false;
    if (!drawn || fam->plan) {
        EffectPlan plan;
        if (drawn)
            fam->plan(st, plan);
        composed = Effect_ComposePlan(box, st, plan, Play_ClearColor());
        if (!composed) {
            prepareWork(fs, box, L, T, W, H, shownBg, shownOv);
            Effect_RunPlan(st, plan);
        }
    } else {
        prepareWork(fs, box, L, T, W, H, shownBg, shownOv);
        fam->step(st);
    }

    // H. Composition and completion.
    if (!composed) {
        copyRect(box, L, T, W, H, bgWork, L, T);
        if (W > 0 && H > 0)
            QM_Cap_TransparentBlt(box, L, T, W, H, ovWork, L, T, W, H, Play_ClearColor());
    }
    refresh(box);
    if (sys().Sys_WorkMode == 9 && F == Effect_Move) {
        const QString mode = columns(textDraw().Opt_TextConsole, 23, 1);
        if (mode == u"2" || mode == u"3") {
            TextDrawState &td = textDraw();
            if (td.Text_MovedPixels < td.Text_LineStep) {
                td.Text_MovedPixels = int16_t(std::min<int32_t>(td.Text_MovedPixels + S, 32767));
            } else {
                td.Text_MovedPixels = int16_t(S);
                if (auto &pause = playState().hooks.Text_PauseKey)
                    pause();
            }
        }
    }
    v.Win_EffectPos += S;
    if (v.Win_EffectPos < v.Win_EffectEnd)
        return;
    if (!(F == Effect_Move && Win_EffectVal(0, window, layer, screen) != 0)) {
        copyRect(box, 0, 0, c.Zw, c.Zh, newBg, 0, 0);
        if (W > 0 && H > 0)
            QM_Cap_TransparentBlt(box, L, T, W, H, newOv, L, T, W, H, Play_ClearColor());
        refresh(box);
    }
    effectEnd(c);
}

double QM_ZPlaying_Effect_DueAt(int16_t screen, int16_t layer, int16_t window)
{
    const WinValues &v = winValues(window, layer, screen);
    if (v.Win_Step == 0 || v.Win_Phase != 0)
        return 0;
    return v.Win_EffectTime + v.Win_EffectInterval;
}
