// The frame composes a family's step straight into the window where it can
// (the step written down as a plan, engine/effects/plan.h). These tests
// hold that picture to the straightforward one: the plan run into the work
// pictures, which start from the shown pictures, and the work pictures
// composed onto the window. Every family and variant at its first, second,
// middle and last drawn steps, for text and picture items, with and without
// a moving body, in drawing rectangles of odd sizes, at the pictures' edges
// and partly outside them, over overlays that hold the clear colour and
// pixels that are not opaque, with work pictures of the window's size and
// of another's; pictures that do not allow it; and whole effects through
// the frame with and without the plan.
#include "engine/effects/plan.h"

#include "engine/effectframe.h"
#include "engine/playstate.h"
#include "engine/tests/effect_pictures.h"
#include "engine/tests/effect_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace qm;
using namespace qm::test;

namespace {

// Where two pictures differ, bit for bit (alpha included), or "".
std::string firstDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return "size or format";
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (pa[x] != pb[x])
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(pa[x]) +
                       " against " + std::to_string(pb[x]);
    }
    return "";
}

// The pixels of source `id`, some of them the clear colour (overlays) and
// some not opaque (their alpha byte cleared), by a hash of the place.
void fillMixed(PictureBox &p, int id, bool keyed, ColorRef key)
{
    QImage &img = p.image();
    for (int y = 0; y < img.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const uint32_t h = uint32_t(x * 73856093) ^ uint32_t(y * 19349663) ^ uint32_t(id * 83492791);
            QRgb v = rgbFromColorRef(sourcePixel(id, x, y));
            if (keyed && h % 5 == 0)
                v = rgbFromColorRef(key);
            if (h % 11 == 3)
                v &= 0xFFFFFFu;
            row[x] = v;
        }
    }
}

// The pictures of one window and the frame's work pictures.
struct Pictures {
    PictureBox box, shownBg, shownOv, newBg, newOv;
    std::array<PictureBox, 5> work; // PicUsePlay 0 .. 4

    Pictures(int w, int h, ColorRef key)
    {
        for (PictureBox *p : {&box, &shownBg, &shownOv, &newBg, &newOv})
            p->resize(w, h);
        for (PictureBox &p : work)
            p.resize(w, h);
        fillMixed(box, 9, false, key);
        fillMixed(shownBg, 1, false, key);
        fillMixed(shownOv, 2, true, key);
        fillMixed(newBg, 3, false, key);
        fillMixed(newOv, 4, true, key);
        // What another window left in the work pictures and the masks.
        for (PictureBox &p : work)
            fillMixed(p, 7, false, key);
        // The frame's pen state.
        for (int k = 1; k <= 4; ++k) {
            work[size_t(k)].setFillStyle(PictureBox::FillTransparent);
            work[size_t(k)].setDrawWidth(1);
            work[size_t(k)].setDrawStyle(PictureBox::Solid);
        }
    }

    void wire(EffectStep &st)
    {
        st.bgWork = &work[3];
        st.ovWork = &work[1];
        st.bgMask = &work[4];
        st.ovMask = &work[2];
        st.shownBg = &shownBg;
        st.shownOv = &shownOv;
        st.newBg = &newBg;
        st.newOv = &newOv;
    }
};

struct Rect {
    int32_t L, T, W, H;
};

// Drawing rectangles in pictures 19 x 15: inside, the whole picture, at the
// right and bottom edges, partly outside above and left, beyond the right
// and bottom, one pixel, tall and odd, one row, one column.
const Rect Rects[] = {
    {1, 2, 13, 9}, {0, 0, 19, 15}, {5, 4, 14, 11}, {-3, -2, 12, 10}, {6, 3, 20, 16},
    {2, 1, 1, 1},  {3, 3, 7, 12},  {0, 5, 19, 1},  {9, 0, 1, 15},
};
constexpr int PicW = 19, PicH = 15;

struct Body {
    std::array<int32_t, 3> height{}, bottom{}, width{}, right{};
    int32_t offset = 0;
};
const Body Bodies[] = {
    {},
    {{0, 2, 1}, {0, 3, 0}, {0, 1, 2}, {0, 2, 0}, 2},
};

TEST(EffectCompose, EveryFamilyAndVariantGivesThePixelsOfTheWorkPictures)
{
    int cases = 0;
    for (int32_t F = Effect_Move; F <= Effect_Special; ++F) {
        const EffectFamily *fam = Effect_FamilyOf(F);
        ASSERT_TRUE(fam && fam->plan) << F;
        for (int32_t V = 0; V < fam->variantCount; ++V) {
            for (const Rect &r : Rects) {
                for (const Body &body : Bodies) {
                    if (&body != &Bodies[0] && F != Effect_Move && F != Effect_Cover)
                        continue;
                    EffectStart start;
                    start.F = F;
                    start.V = V;
                    start.L = r.L;
                    start.T = r.T;
                    start.W = r.W;
                    start.H = r.H;
                    start.bodyBottom = body.bottom[1];
                    start.bodyRight = body.right[1];
                    const double E = fam->endValue(start);
                    for (int32_t S : {1, 3, 7}) {
                        // The first, second, middle and last drawn steps.
                        const double last = std::max(0.0, std::ceil(E / S) - 1) * S;
                        const double middle = std::floor(last / (2.0 * S)) * S;
                        for (double P : {0.0, double(S), middle, last}) {
                            for (const char *kind : {"01", "03"}) {
                                for (ColorRef key : {ColorRef(0x203040), Color_None}) {
                                    SCOPED_TRACE(testing::Message()
                                                 << "code " << F * 100 + V << " rect " << r.L << "," << r.T
                                                 << "," << r.W << "," << r.H << " body " << (&body - Bodies)
                                                 << " S " << S << " P " << P << " kind " << kind << " key "
                                                 << key);
                                    Pictures slow(PicW, PicH, key), fast(PicW, PicH, key);
                                    // Work pictures of another window's size
                                    // (the frame sizes them only to draw
                                    // into them).
                                    if (key == Color_None)
                                        for (PictureBox &w : fast.work)
                                            w.resize(5, 4);
                                    EffectStep st;
                                    st.F = F;
                                    st.V = V;
                                    st.L = r.L;
                                    st.T = r.T;
                                    st.W = r.W;
                                    st.H = r.H;
                                    st.S = S;
                                    st.P = P;
                                    st.E = E;
                                    st.kind = QString::fromLatin1(kind);
                                    st.clearColor = key;
                                    st.bodyHeight = body.height;
                                    st.bodyBottom = body.bottom;
                                    st.bodyWidth = body.width;
                                    st.bodyRight = body.right;
                                    st.bodyOffset = body.offset;
                                    EffectStep a = st, b = st;
                                    slow.wire(a);
                                    fast.wire(b);
                                    EffectPlan plan;
                                    fam->plan(st, plan);
                                    // The straightforward way, as the frame
                                    // does it without a plan.
                                    if (r.W > 0 && r.H > 0) {
                                        a.bgWork->bitBlt(r.L, r.T, r.W, r.H, slow.shownBg, r.L, r.T);
                                        a.ovWork->bitBlt(r.L, r.T, r.W, r.H, slow.shownOv, r.L, r.T);
                                    }
                                    fam->step(a);
                                    if (r.W > 0 && r.H > 0) {
                                        slow.box.bitBlt(r.L, r.T, r.W, r.H, *a.bgWork, r.L, r.T);
                                        slow.box.transparentBlt(r.L, r.T, r.W, r.H, *a.ovWork, r.L, r.T, r.W,
                                                                r.H, key);
                                    }
                                    ASSERT_TRUE(Effect_ComposePlan(fast.box, b, plan, key));
                                    EXPECT_EQ(firstDifference(fast.box.image(), slow.box.image()), "");
                                    EXPECT_EQ(firstDifference(fast.shownBg.image(), slow.shownBg.image()),
                                              "");
                                    EXPECT_EQ(firstDifference(fast.shownOv.image(), slow.shownOv.image()),
                                              "");
                                    for (int k = 1; k <= 4; ++k)
                                        EXPECT_EQ(fast.work[size_t(k)].drawWidth(),
                                                  slow.work[size_t(k)].drawWidth());
                                    if (HasFailure())
                                        return;
                                    ++cases;
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(cases, 5000);
}

// Where the pictures do not allow it, nothing is composed and no pixel
// changes: the frame then draws the work pictures.
TEST(EffectCompose, UnlikePicturesAreLeftToTheWorkPictures)
{
    const ColorRef key = 0x203040;
    const EffectFamily *fam = Effect_FamilyOf(Effect_Blind);
    ASSERT_TRUE(fam);
    struct Case {
        const char *name;
        std::function<void(Pictures &, EffectStep &)> spoil;
    } cases[] = {
        {"a smaller new overlay", [](Pictures &p, EffectStep &) { p.newOv.resize(PicW - 1, PicH); }},
        {"a larger shown background", [](Pictures &p, EffectStep &) { p.shownBg.resize(PicW, PicH + 1); }},
        {"a clip on the window", [](Pictures &p, EffectStep &) { p.box.setClip(QRegion(0, 0, 4, 4)); }},
        {"a clip on a work picture",
         [](Pictures &p, EffectStep &) { p.work[1].setClip(QRegion(0, 0, 4, 4)); }},
        {"a mixing pen on a mask",
         [](Pictures &p, EffectStep &) { p.work[2].setDrawMode(PictureBox::XorPen); }},
        {"another picture format",
         [](Pictures &p, EffectStep &) {
             p.newBg.image() = p.newBg.image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
         }},
        {"the shown pictures read and written back",
         [](Pictures &p, EffectStep &st) { st.newBg = &p.shownBg; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Pictures p(PicW, PicH, key);
        EffectStep st;
        st.F = Effect_Blind;
        st.V = 2; // round in: outlines, written back
        st.L = 1;
        st.T = 1;
        st.W = 15;
        st.H = 11;
        st.S = 2;
        st.P = 2;
        st.E = 11;
        st.kind = QStringLiteral("01");
        p.wire(st);
        c.spoil(p, st);
        EffectPlan plan;
        fam->plan(st, plan);
        const QImage box = p.box.image().copy(), shownBg = p.shownBg.image().copy();
        EXPECT_FALSE(Effect_ComposePlan(p.box, st, plan, key));
        EXPECT_EQ(firstDifference(p.box.image(), box), "");
        EXPECT_EQ(firstDifference(p.shownBg.image(), shownBg), "");
    }
}

// Whole effects through the frame: every step's picture of the window with
// the families as they are and with their plans taken out of the table
// (the work pictures drawn and composed) are the same, and so are the
// shown pictures the effect leaves.
class EffectComposeRun : public EffectWindowFixture {
protected:
    bool untouched = false;

    std::vector<QImage> run(const char *code, const char *pixels, const char *kind)
    {
        draws = 0;
        setItem(code, pixels, kind);
        for (PictureBox &p : effectFrame().PicUsePlay) {
            p.setDrawWidth(1);
            p.resize(W, H);
            fillSource(p, 7);
        }
        std::vector<QImage> frames;
        runEffect([&](double) { frames.push_back(box().image().copy()); });
        WinControlSet &set = play::Win_Controls(Wn, Lyr, S);
        frames.push_back(set.WinPicPlay[0]->image().copy());
        frames.push_back(set.WinPicPlay[1]->image().copy());
        // Whether the work pictures were left alone.
        untouched = true;
        for (int k = 1; k <= 4; ++k)
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    untouched &= effectFrame().PicUsePlay[size_t(k)].point(x, y) == sourcePixel(7, x, y);
        return frames;
    }
};

TEST_F(EffectComposeRun, EffectsThroughTheFrameGiveThePicturesOfTheWorkPictures)
{
    W = 31;
    H = 11;
    // The overlay holds the clear colour in places, so that the background
    // shows through it.
    onText = [this] {
        PictureBox &ov = *play::Win_Controls(Wn, Lyr, S).WinPicBox;
        for (int y = 0; y < ov.height(); ++y)
            for (int x = (y * 3) % 4; x < ov.width(); x += 4)
                ov.pset(x, y, Key);
    };
    const char *codes[] = {"0100", "0101", "0102", "0103", "0200", "0203", "0204", "0207", "0208",
                           "0211", "0300", "0302", "0305", "0306", "0309", "0310", "0400", "0401",
                           "0402", "0403", "0404", "0405", "0406", "0407", "0500", "0501", "0502",
                           "0503", "0504", "0505", "0506", "0507", "0600", "0601", "0602", "0603",
                           "0604", "0605", "0606", "0607", "0608", "0609", "0700", "0701", "0702"};
    for (const char *code : codes) {
        for (const char *pixels : {"0001", "0003"}) {
            for (const char *kind : {"01", "03"}) {
                SCOPED_TRACE(testing::Message() << code << " step " << pixels << " kind " << kind);
                const int32_t F = QString::fromLatin1(code).toInt() / 100;
                const EffectFamily family = *Effect_FamilyOf(F);
                const std::vector<QImage> composed = run(code, pixels, kind);
                EXPECT_TRUE(untouched); // composed straight into the window
                EffectFamily drawn = family;
                drawn.plan = nullptr;
                Effect_RegisterFamily(drawn);
                const std::vector<QImage> worked = run(code, pixels, kind);
                EXPECT_FALSE(untouched);
                Effect_RegisterFamily(family);
                ASSERT_EQ(composed.size(), worked.size());
                ASSERT_GE(composed.size(), 3u);
                for (size_t i = 0; i < composed.size(); ++i)
                    EXPECT_EQ(firstDifference(composed[i], worked[i]), "") << "picture " << i;
            }
        }
    }
}

} // namespace
