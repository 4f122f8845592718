// Layer display of a screen: which layers are seen, the stacking of their
// windows, the editor draws, and the painted composition of a form.
#include "render/layers.h"

#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "render/paint.h"
#include "services/globals.h"
#include "services/msgbox.h"

#include <QPainter>
#include <QSize>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// Screen 1 with two play pages, page 1 current, two windows on every page.
// Pages: 1 and 2 play pages, 3 top fixed (layer 3), 4 bottom background
// (layer 0), 5 queue insert (layer 2), 6 text notice (layer 4, three windows).
class LayersTest : public ::testing::Test {
protected:
    struct Drawn {
        int16_t layer, window;
    };
    std::vector<Drawn> drawn;

    void SetUp() override
    {
        layout().Screen_Count = 1;
        QM_Global_Screen_Redim();
        layoutHooks().Screen_Size = [](int16_t) { return QSize(1025, 768); };
        layout().Screen_PageCount(1) = 2;
        layout().Screen_CurPage[1] = 1;
        for (int page = 1; page <= 6; ++page) {
            layout().Page_WinCount(page, 1) = page == 6 ? 3 : 2;
            PageRecord &rec = layout().Page_Rec(page, 1);
            rec.PageInfo = QString(100, u'0');
            for (int w = 0; w < 3; ++w) {
                rec.WinLeft(w) = 10 * w;
                rec.WinTop(w) = 10 * w;
                rec.WinWidth(w) = 40;
                rec.WinHeight(w) = 30;
            }
        }
        // Every window draws itself as one colour: its page in red, its
        // window number in green.
        itemDraw().steps.backFill = [this](ItemDrawCall &c) {
            drawn.push_back({c.layer, c.window});
            c.target->setBackColor(colour(c.page, c.window));
        };
    }
    static ColorRef colour(int page, int window)
    {
        return colorFromRgbParts(40 * page, 100 + 50 * window, 0);
    }
    static void setPageInfo(int page, int col, QChar c) { layout().Page_Rec(page, 1).PageInfo[col - 1] = c; }
    static WinContainer *box(int w, int layer) { return Win_Controls(w, layer, 1).WinBox; }
    static ControlForm &form() { return Screen_Form(1, Screen_FormKind()); }
    bool wasDrawn(int layer, int w) const
    {
        for (const Drawn &d : drawn)
            if (d.layer == layer && d.window == w)
                return true;
        return false;
    }
    static void playing(int32_t v) { screenTables().Screen_Playing.at(1) = v; }
};

} // namespace

TEST_F(LayersTest, PlayPageWithTopFixedAreaOnDrawsItAboveAndHidesTheBottom)
{
    setPageInfo(1, 22, u'1');
    setPageInfo(1, 23, u'0');
    QM_Program_Screen_Show(1);
    for (int w = 0; w < 2; ++w) {
        EXPECT_TRUE(box(w, 1)->visible());
        EXPECT_TRUE(box(w, 3)->visible());
        EXPECT_FALSE(box(w, 0)->visible());
        EXPECT_TRUE(wasDrawn(1, w));
        EXPECT_TRUE(wasDrawn(3, w));
        EXPECT_FALSE(wasDrawn(0, w));
        EXPECT_EQ(Win_Play(w, 3, 1).Win_LayerShown, 1);
        EXPECT_EQ(Win_Play(w, 0, 1).Win_LayerShown, 0);
        EXPECT_EQ(Win_Play(w, 2, 1).Win_LayerShown, 0);
    }
    ControlForm &f = form();
    EXPECT_EQ(&f, &Screen_Form(1, Form_Canvas));
    EXPECT_LT(f.stackIndex(box(0, 1)), f.stackIndex(box(1, 1)));
    EXPECT_LT(f.stackIndex(box(1, 1)), f.stackIndex(box(0, 3)));
    EXPECT_LT(f.stackIndex(box(0, 3)), f.stackIndex(box(1, 3)));
    EXPECT_EQ(screenRender(1).Screen_RtfReload, -1);
    EXPECT_EQ(screenTables().Win_State.at(1).at(1).at(0), QString(100, u' '));
}

TEST_F(LayersTest, CompositionPaintsLayersBottomToTop)
{
    setPageInfo(1, 22, u'1'); // top fixed on
    setPageInfo(1, 23, u'1'); // bottom background on
    QM_Program_Screen_Show(1);
    const QImage img = QM_Render_Form_Image(form(), QSize(100, 80));
    auto at = [&](int x, int y) { return colorRefFromRgb(img.pixel(x, y)); };
    // (5, 5): window 0 of every layer; the top fixed area (page 3) lies on top.
    EXPECT_EQ(at(5, 5), colour(3, 0));
    // (15, 15): window 1 lies above window 0 within a layer.
    EXPECT_EQ(at(15, 15), colour(3, 1));
    // Outside every window: the canvas's own dark blue.
    EXPECT_EQ(at(90, 70), 0x400000);

    // Without the top fixed area the play page shows above the bottom.
    setPageInfo(1, 22, u'0');
    QM_Program_Screen_Show(1);
    const QImage img2 = QM_Render_Form_Image(form(), QSize(100, 80));
    EXPECT_EQ(colorRefFromRgb(img2.pixel(5, 5)), colour(1, 0));
}

TEST_F(LayersTest, FunctionPageAsCurrentPage)
{
    layout().Screen_CurPage[1] = 3; // the top fixed area is edited
    QM_Program_Screen_Show(1);
    EXPECT_TRUE(wasDrawn(3, 0));
    EXPECT_TRUE(box(0, 3)->visible());
    // Layer 1 is skipped: its controls stay hidden and undrawn.
    EXPECT_FALSE(wasDrawn(1, 0));
    EXPECT_FALSE(box(0, 1)->visible());
    EXPECT_FALSE(box(0, 0)->visible());
    EXPECT_FALSE(box(0, 4)->visible());

    drawn.clear();
    layout().Screen_CurPage[1] = 5; // the queue insert area is edited
    QM_Program_Screen_Show(1);
    EXPECT_TRUE(wasDrawn(2, 1));
    EXPECT_FALSE(wasDrawn(3, 0));
}

TEST_F(LayersTest, TextNoticeLayerWhileANoticeRuns)
{
    struct Case {
        int16_t state;
        bool seen;
    };
    for (Case c : {Case{2, true}, Case{1, false}, Case{0, false}}) {
        SCOPED_TRACE(c.state);
        drawn.clear();
        screenTables().Play_NoticeState.at(1) = c.state;
        QM_Program_Screen_Show(1);
        EXPECT_EQ(box(2, 4)->visible(), c.seen);
        EXPECT_EQ(wasDrawn(4, 2), c.seen);
        EXPECT_EQ(Win_Play(2, 4, 1).Win_LayerShown, c.seen ? 1 : 0);
    }
    // The notice page as the current page is always seen.
    layout().Screen_CurPage[1] = 6;
    QM_Program_Screen_Show(1);
    EXPECT_TRUE(box(0, 4)->visible());
}

TEST_F(LayersTest, WindowOfWidthZeroGetsHalfTheScreen)
{
    layout().Page_Rec(1, 1).WinWidth(1) = 0;
    QM_Program_Screen_Show(1);
    EXPECT_EQ(layout().Page_Rec(1, 1).WinWidth(1), 512);
    EXPECT_EQ(layout().Page_Rec(1, 1).WinHeight(1), 30);
}

TEST_F(LayersTest, CurrentWindowOnlyWithTheWindowFrameShown)
{
    renderState().Edit_CurWinOnly = 1;
    renderState().Cur_OptTab = 1;
    layout().Cur_Win = 1;
    QM_Program_Screen_Show(1);
    EXPECT_FALSE(box(0, 1)->visible());
    EXPECT_TRUE(box(1, 1)->visible());
    EXPECT_FALSE(wasDrawn(1, 0));

    renderState().Cur_OptTab = 0; // the page frame: every window
    QM_Program_Screen_Show(1);
    EXPECT_TRUE(box(0, 1)->visible());
}

TEST_F(LayersTest, TheShownFormIsAskedToRepaint)
{
    std::vector<ControlForm *> asked;
    renderState().hooks.Form_Update = [&](ControlForm &f) { asked.push_back(&f); };
    QM_Program_Screen_Show(1);
    ASSERT_FALSE(asked.empty());
    for (ControlForm *f : asked)
        EXPECT_EQ(f, &Screen_Form(1, Form_Canvas));
    // The play-out window's paint handler paints the play-out form.
    sys().Play_Showing = 1;
    QM_Program_Screen_Show(1);
    EXPECT_EQ(asked.back(), &Screen_Form(1, Form_PlayOut));
    QImage img(100, 80, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QM_Render_Paint_PlayOut(1, p, img.rect());
    p.end();
    EXPECT_EQ(colorRefFromRgb(img.pixel(90, 70)), 0x400000); // not playing: dark blue
    EXPECT_EQ(colorRefFromRgb(img.pixel(5, 5)), colour(1, 0));
}

TEST_F(LayersTest, PendingStopEndsTheDisplay)
{
    screenRender(1).Screen_StopPending = 1;
    QM_Program_Screen_Show(1);
    EXPECT_TRUE(drawn.empty());
    EXPECT_FALSE(box(0, 1)->visible());
}

TEST_F(LayersTest, WhilePlayingOnlyStacksAndHides)
{
    sys().Play_Showing = 1;
    sys().Play_State = 1;
    playing(1);
    QM_Program_Screen_Controls(1, 0);
    setPageInfo(1, 22, u'1');
    QM_Program_Screen_Show(1);
    EXPECT_TRUE(drawn.empty());
    ControlForm &f = form();
    EXPECT_EQ(&f, &Screen_Form(1, Form_PlayOut));
    EXPECT_EQ(f.backColor, 0);
    EXPECT_FALSE(box(0, 1)->visible()); // freshly built and hidden; the engine shows it
    EXPECT_LT(f.stackIndex(box(1, 1)), f.stackIndex(box(0, 3)));
    EXPECT_EQ(Win_Play(0, 0, 1).Win_LayerShown, 0);
    EXPECT_EQ(Win_Play(0, 3, 1).Win_LayerShown, 1);
}

TEST_F(LayersTest, DrawingErrorEndsTheDisplayWithTheErrorFlag)
{
    int boxes = 0;
    msgBox().show = [&](const QString &, const QString &, int32_t) { ++boxes; };
    // A screen outside the tables is an error of the display.
    QM_Program_Screen_Show(200);
    EXPECT_EQ(itemDraw().Item_DrawError, 1);
    EXPECT_EQ(boxes, 1);
}

// ---- painting ----------------------------------------------------------------

TEST(PaintForm, ContainersShowTheirVisibleChildrenThroughTheirRegion)
{
    ControlForm f;
    f.backColor = 0x400000;
    WinContainer *a = f.addContainer(1, 0);
    a->setPlace(10, 10, 20, 20);
    a->setBackColor(0x0000FF);
    a->setVisible(true);
    // Inner box: the right half, visible; a buffer on top of it, hidden.
    a->WinPicBox.setPlace(10, 0, 10, 20);
    a->WinPicBox.setBackColor(0x00FF00);
    a->WinPicBox.setVisible(true);
    a->WinPicPlay[0].setPlace(0, 0, 20, 20);
    a->WinPicPlay[0].setBackColor(0xFF0000);

    QImage img = QM_Render_Form_Image(f, QSize(40, 40));
    auto at = [&](int x, int y) { return colorRefFromRgb(img.pixel(x, y)); };
    EXPECT_EQ(at(5, 5), 0x400000);
    EXPECT_EQ(at(12, 12), 0x0000FF);
    EXPECT_EQ(at(25, 12), 0x00FF00);

    a->WinPicPlay[0].setVisible(true);
    img = QM_Render_Form_Image(f, QSize(40, 40));
    EXPECT_EQ(colorRefFromRgb(img.pixel(25, 12)), 0xFF0000);

    // A rounded region leaves the corners to what lies beneath.
    a->setWindowRegion(PictureBox::roundRectRegion(0, 0, 21, 21, 20, 20));
    img = QM_Render_Form_Image(f, QSize(40, 40));
    EXPECT_EQ(colorRefFromRgb(img.pixel(10, 10)), 0x400000);
    EXPECT_EQ(colorRefFromRgb(img.pixel(20, 20)), 0xFF0000);

    // A hidden container hides everything inside it.
    a->setVisible(false);
    img = QM_Render_Form_Image(f, QSize(40, 40));
    EXPECT_EQ(colorRefFromRgb(img.pixel(25, 12)), 0x400000);
}

TEST(PaintForm, ScreenWithoutFormPaintsNothing)
{
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QM_Render_Paint_Screen(p, 1, Form_PlayOut, img.rect());
    p.end();
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 255));
}
