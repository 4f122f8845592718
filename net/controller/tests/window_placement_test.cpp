// Where the controller window's controls go for a window size and tab.
#include "net/controller/placement.h"
#include "net/controller/trees.h"

#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "platform/context.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::netctl;

namespace {

// Design rectangles plus the one-time arrangement, built afresh on each call, so a test can change
// its copy and still call this again for an untouched one to compare with.
ZNetLayout initial()
{
    ZNetLayout l = ZNet_DesignLayout();
    ZNet_Layout_Init(l);
    return l;
}

// A window whose frame adds 10 x 60 pixels around the client area.
ZNetSize sized(int32_t outerW, int32_t outerH, ZNetState state = ZNetState::Normal, int32_t desktop = 30000)
{
    // Outer sizes are in twips, 15 to a pixel, and inner ones in pixels: 20000 x 12000 gives 1333
    // - 10 = 1323 by 800 - 60 = 740.
    return ZNetSize{state, outerW, outerH, outerW / 15 - 10, outerH / 15 - 60, desktop};
}

} // namespace

TEST(NetWindowPlacement, OneTimeArrangement)
{
    const ZNetLayout l = initial();
    EXPECT_EQ(l.SSTabMode.topLeft(), QPoint(0, 26));
    EXPECT_EQ(l.FrameNet.left(), l.GridNet.left());
    EXPECT_EQ(l.ComboScreenShow.top(), 36);
}

// Limits on the outer size, checked on tab 0. A corrected size must be written back to the
// caller's structure, inner size included, because the tab control is then laid out from it.
TEST(NetWindowPlacement, OuterSize)
{
    struct Case {
        const char *name;
        ZNetSize size;
        bool changed;
        int32_t width, height;
    };
    const Case cases[] = {
        {"below 7000 x 6000 snaps back", sized(5000, 4000), true, 7000, 6000},
        {"only the height", sized(9000, 5985), true, 9000, 6000},
        {"the minimum itself stays", sized(7000, 6000), false, 7000, 6000},
        {"wider than the desktop is cut", sized(22000, 9000, ZNetState::Normal, 20000), true, 20000, 9000},
        {"a maximised window is not cut", sized(22000, 9000, ZNetState::Maximised, 20000), false, 22000, 9000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZNetLayout l = initial();
        // A copy, since the resize changes its argument and the expectations below still need the
        // size asked for.
        ZNetSize s = c.size;
        const int32_t innerBefore = s.innerWidth;
        const ZNetPlaced r = ZNet_Form_Resize(l, s, 0);
        EXPECT_EQ(r.sizeChanged, c.changed);
        EXPECT_EQ(s.outerWidth, c.width);
        EXPECT_EQ(s.outerHeight, c.height);
        // The client area moves by the same correction in pixels: from 5000 to 7000 twips is 2000
        // / 15 = 133, so 323 becomes 456.
        EXPECT_EQ(s.innerWidth - innerBefore, (c.width - c.size.outerWidth) / 15);
        EXPECT_EQ(l.SSTabMode.width(), s.innerWidth);
        // 50 pixels of the client height stay outside the tab control.
        EXPECT_EQ(l.SSTabMode.height(), s.innerHeight - 50);
    }
}

TEST(NetWindowPlacement, MinimisedHidesTheEnabledScreensAndPlacesNothing)
{
    layout().Screen_Count = 3;
    // A '1' at this position takes screen 2 out of the list to hide, which leaves 1 and 3.
    mainwin::cfg().Screen_Rec[2].ScreenInfo[24] = u'1';
    ZNetLayout l = initial();
    const ZNetLayout before = l;
    ZNetSize s = sized(3000, 2000, ZNetState::Minimised);
    const ZNetPlaced r = ZNet_Form_Resize(l, s, 0);
    EXPECT_TRUE(r.minimised);
    EXPECT_EQ(r.screensHide, (std::vector<int16_t>{1, 3}));
    // 3000 is below the 7000 minimum, yet a minimised window keeps its size.
    EXPECT_EQ(s.outerWidth, 3000);
    EXPECT_EQ(l.GridNet, before.GridNet);
    EXPECT_EQ(trees().Net_ViewChanged[1], 0);
}

TEST(NetWindowPlacement, Tabs)
{
    // 20000 x 12000 twips outer; client 1323 x 740 px; tabs 1323 x 690 px.
    const ZNetSize big = sized(20000, 12000);
    // The tab area in twips, the unit of the controls placed on the tabs; the tab control itself
    // is measured in pixels.
    constexpr int32_t W = 1323 * 15, H = 690 * 15;
    struct Case {
        const char *name;
        int16_t tab;
        ZNetSize size;
        std::function<void(const ZNetLayout &)> check;
    };
    const Case cases[] = {
        {"tab 0: frame, grid and bars follow; the panel is centred over the grid", 0, big,
         [](const ZNetLayout &l) {
             EXPECT_EQ(l.FrameNet.top(), H - 2500 - 500);
             EXPECT_EQ(l.FrameNet.width(), W - 3090 - 100);
             EXPECT_EQ(l.GridNet.width(), l.FrameNet.width());
             EXPECT_EQ(l.GridNet.height(), l.FrameNet.top() - 630 - 10);
             EXPECT_EQ(l.TextNet.width(), l.FrameNet.width() - 150);
             EXPECT_EQ(l.SspNet.width(), l.TextNet.width());
             EXPECT_EQ(l.LabNet[1].width(), l.SspNet.width() - 120);
             // Half the spare width is added to the grid's left edge: the grid is 19845 - 3190 =
             // 16655 wide, so the panel lands at 3090 + 6050 / 2 = 6115.
             EXPECT_EQ(l.PicModeShow.left(), 3090 + (l.GridNet.width() - 10605) / 2);
             EXPECT_EQ(l.PicModeShow.top(), 3150);
             // The clock follows the outer width, not the client width: 15770 here.
             EXPECT_EQ(l.SSPTime_Left, 20000 - 4230);
         }},
        {"tab 0: a grid not wider than the panel leaves it where it is", 0, sized(7000, 6000),
         [](const ZNetLayout &l) {
             // The grid is only 456 * 15 - 3190 = 3650 wide, so centring would push the panel left
             // of the grid.
             EXPECT_LE(l.GridNet.width(), 10605);
             EXPECT_EQ(l.PicModeShow.left(), 3990);
         }},
        {"600 pixels or less keeps the clock where it was", 0, ZNetSize{ZNetState::Normal, 9150, 7000, 600, 400, 30000},
         [](const ZNetLayout &l) { EXPECT_EQ(l.SSPTime_Left, 15435 - 4230); }},
        {"tab 1: the picture's width takes its left in pixels", 1, big,
         [](const ZNetLayout &l) {
             // 3210 / 15 = 214 is what comes off, giving 16566; SspLook and ComboScreenShow below
             // are then placed in pixels, at 979 and 1175.
             EXPECT_EQ(l.PicLook.width(), W - 3210 / 15 - 2865 - 200);
             EXPECT_EQ(l.PicLook.height(), H - 660 - 400);
             EXPECT_EQ(l.SspLook.left(), l.PicLook.width() / 15 - 120 - 5);
             EXPECT_EQ(l.ComboScreenShow.left(), 20000 / 15 - 143 - 15);
         }},
        {"tab 3: both log boxes follow", 3, big,
         [](const ZNetLayout &l) {
             EXPECT_EQ(l.TextLook[0].width(), W - 150 - 200);
             EXPECT_EQ(l.TextLook[0].height(), H - 630 - 500);
             EXPECT_EQ(l.TextLook[1].width(), l.TextLook[0].width() - 2 * 1050);
             EXPECT_EQ(l.TextLook[1].height(), l.TextLook[0].height() - 1230);
         }},
        {"tab 3: the inner box keeps its height while the outer is 3000 or less", 3,
         ZNetSize{ZNetState::Normal, 7000, 6000, 456, 300, 30000},
         [](const ZNetLayout &l) {
             // The client height of 300 is given by hand: (300 - 50) * 15 - 1130 = 2620 stays
             // under the limit, whereas sized(7000, 6000) would give 340 and so 3220.
             EXPECT_LE(l.TextLook[0].height(), 3000);
             EXPECT_EQ(l.TextLook[1].height(), 6270);
         }},
        {"tab 2 places nothing", 2, big, [](const ZNetLayout &l) {
             EXPECT_EQ(l.GridNet, initial().GridNet);
             EXPECT_EQ(l.PicLook, initial().PicLook);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before the hooks are set, so that each case begins from the same state.
        ctx().reset();
        int arranged = 0, drawn = 0;
        // Both hooks count only calls with argument 0; a call with another value leaves the
        // counter at 0 and fails the case that expects one.
        znetPlaceHooks().Show_Function = [&arranged](int16_t mode) { arranged += mode == 0; };
        znetPlaceHooks().LIST_Init_Draw = [&drawn](int16_t mark) { drawn += mark == 0; };
        ZNetLayout l = initial();
        ZNetSize s = c.size;
        ZNet_Form_Resize(l, s, c.tab);
        c.check(l);
        // The mark is set on every tab tried, even tab 2, where nothing is placed.
        EXPECT_EQ(trees().Net_ViewChanged[1], 1);
        EXPECT_EQ(arranged, c.tab <= 1 ? 1 : 0);
        EXPECT_EQ(drawn, c.tab == 1 ? 1 : 0);
    }
}

// The second resize has the same size as the first, so the panel must return to 6115 even though
// the window did not change.
TEST(NetWindowPlacement, EveryResizeCentresThePanelAgain)
{
    ZNetLayout l = initial();
    ZNetSize s = sized(20000, 12000);
    ZNet_Form_Resize(l, s, 0);
    const int32_t centred = l.PicModeShow.left();
    l.PicModeShow.moveLeft(100); // dragged away
    ZNetSize again = sized(20000, 12000);
    ZNet_Form_Resize(l, again, 0);
    EXPECT_EQ(l.PicModeShow.left(), centred);
}
