// Window controls of a screen: names, the build on the form in use, removal,
// the text notice floor, the play-page-only rebuild and the form switch.
#include "render/controls.h"

#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "services/globals.h"

#include <QObject>
#include <gtest/gtest.h>

using namespace qm;
using namespace Qt::StringLiterals;

namespace {

// One screen with two play pages; page 1 current. Function pages: 3 top
// fixed (layer 3), 4 bottom background (layer 0), 5 queue insert (layer 2),
// 6 text notice (layer 4).
class ControlsTest : public ::testing::Test {
protected:
    // The page count and current page are written after the resize, as they are again in the
    // resize test at the end; Screen_Count is set before it.
    void SetUp() override
    {
        layout().Screen_Count = 1;
        QM_Global_Screen_Redim();
        layout().Screen_PageCount(1) = 2;
        layout().Screen_CurPage[1] = 1;
        // The text notice area already has its three windows unless a test says otherwise.
        layout().Page_WinCount(6, 1) = 3;
    }
    // This changes only the layout's number; the controls follow at the next
    // QM_Program_Screen_Controls. The cast lets negative counts through for the damaged-count
    // test.
    static void windows(int page, int n) { layout().Page_WinCount(page, 1) = int16_t(n); }
    // Counts are kept per form and layer, not per page: windows(6, n) shows up under layer 4,
    // windows(3, n) under layer 3.
    static int16_t count(int16_t kind, int layer) { return screenRender(1).Win_ControlCount[kind][layer]; }
    static ControlForm &canvas() { return Screen_Form(1, Form_Canvas); }
    static ControlForm &playOut() { return Screen_Form(1, Form_PlayOut); }
    static void playing(int32_t v) { screenTables().Screen_Playing.at(1) = v; }
};

} // namespace

TEST(ControlNames, LayerDigitBeforeWindowLabelWithFour)
{
    EXPECT_EQ(Control_Name_Box(1, 12), u"WinBox112");
    // The play picture's own index comes first, then the layer, then the window: 2, 1, 12 gives
    // 2112. The window number is not padded, so it has to stand last.
    EXPECT_EQ(Control_Name_PicPlay(2, 1, 12), u"WinPicPlay2112");
    EXPECT_EQ(Control_Name_Label(1, 12), u"WinLabelBox4112");
    EXPECT_EQ(Control_Name_Label(0, 0), u"WinLabelBox400");
    EXPECT_EQ(Control_Name_Label(4, 30), u"WinLabelBox4430");
    EXPECT_EQ(Control_Name_PicBox(0, 7), u"WinPicBox07");
    EXPECT_EQ(Control_Name_Flash(3, 30), u"WinFlashBox330");
    EXPECT_EQ(Control_Name_Web(4, 1), u"WinIEWebBox41");
    EXPECT_EQ(Control_Name_TV(2, 0), u"WinTVBox20");
}

TEST_F(ControlsTest, BuildMakesNamedControlsInTheirNeutralState)
{
    // Page 1 is the current play page, and its windows land on layer 1.
    windows(1, 2);
    QM_Program_Screen_Controls(1, 0);
    EXPECT_EQ(screenRender(1).Screen_ControlsBuilt, 1);
    EXPECT_EQ(canvas().backColor, 0x400000);
    EXPECT_EQ(count(Form_Canvas, 1), 2);

    // Win_Controls takes the window first, counted from 0, so with two windows index 1 is the last
    // one.
    const WinControlSet &set = Win_Controls(1, 1, 1);
    ASSERT_NE(set.WinBox, nullptr);
    EXPECT_EQ(set.WinBox, canvas().findContainer(u"WinBox11"_s));
    EXPECT_EQ(set.WinPicBox, canvas().findPicture(u"WinPicBox11"_s));
    EXPECT_EQ(set.WinPicPlay[3], canvas().findPicture(u"WinPicPlay311"_s));
    EXPECT_EQ(set.WinLabelBox, canvas().findLabel(u"WinLabelBox411"_s));
    EXPECT_EQ(set.WinFlashBox, canvas().findHost(u"WinFlashBox11"_s));
    EXPECT_EQ(set.WinIEWebBox, canvas().findHost(u"WinIEWebBox11"_s));
    EXPECT_EQ(set.WinTVBox, canvas().findHost(u"WinTVBox11"_s));

    // The cast gives the braced list a single element type; without it the loop's type could not
    // be deduced.
    for (PicControl *p : {static_cast<PicControl *>(set.WinBox), set.WinPicBox, set.WinPicPlay[0]}) {
        EXPECT_FALSE(p->visible());
        EXPECT_FALSE(p->enabled);
        EXPECT_EQ(p->backColor(), 0);
        EXPECT_EQ(p->borderStyle, 0);
    }
    EXPECT_FALSE(set.WinLabelBox->visible);
    EXPECT_EQ(set.WinLabelBox->backColor, 0x800000);
    EXPECT_EQ(set.WinLabelBox->foreColor, 0xFFFFFF);
    EXPECT_EQ(set.WinLabelBox->alignment, 2);
    EXPECT_TRUE(set.WinLabelBox->transparent);
    EXPECT_FALSE(set.WinFlashBox->menu());
    EXPECT_FALSE(set.WinIEWebBox->tabStop());
    EXPECT_FALSE(set.WinTVBox->visible());

    // Every layer's page got its windows; the text notice area has three.
    EXPECT_EQ(count(Form_Canvas, 4), 3);
    EXPECT_EQ(count(Form_Canvas, 0), 0);
    // Two windows on layer 1 plus the three text notice windows on layer 4; the other function
    // pages have none.
    EXPECT_EQ(canvas().containers().size(), 5u);
}

TEST_F(ControlsTest, FewerWindowsRemoveTheRestMoreMakeThemAnew)
{
    windows(1, 5);
    QM_Program_Screen_Controls(1, 0);
    // Going from five windows to three keeps 0 to 2 and removes 3 and 4, so these two pointers
    // stand for either side of the cut.
    WinContainer *kept = Win_Controls(2, 1, 1).WinBox;
    WinContainer *gone = Win_Controls(4, 1, 1).WinBox;
    // This counts containers ever made, not those present, so it shows whether a build created
    // anything or only reused.
    const int made = canvas().containersMade;

    windows(1, 3);
    QM_Program_Screen_Controls(1, 0);
    EXPECT_EQ(count(Form_Canvas, 1), 3);
    EXPECT_EQ(Win_Controls(2, 1, 1).WinBox, kept);
    EXPECT_EQ(canvas().findContainer(u"WinBox13"_s), nullptr);
    EXPECT_EQ(canvas().findContainer(u"WinBox14"_s), nullptr);
    EXPECT_EQ(canvas().findPicture(u"WinPicPlay014"_s), nullptr); // its contents went with it
    // The old pointer serves only as a key for the lookup here; -1 means the form no longer stacks
    // it.
    EXPECT_EQ(canvas().stackIndex(gone), -1);
    EXPECT_EQ(Win_Controls(4, 1, 1).WinBox, nullptr);
    EXPECT_EQ(canvas().containersMade, made);

    windows(1, 5);
    QM_Program_Screen_Controls(1, 0);
    // Windows 3 and 4 are made anew, hence two more. The counter proves it where comparing
    // addresses could not, since a new container may get an old one's address.
    EXPECT_EQ(canvas().containersMade, made + 2);
    EXPECT_NE(Win_Controls(4, 1, 1).WinBox, nullptr);
    EXPECT_EQ(Win_Controls(2, 1, 1).WinBox, kept);

    windows(1, 0);
    QM_Program_Screen_Controls(1, 0);
    EXPECT_EQ(count(Form_Canvas, 1), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(canvas().findContainer(Control_Name_Box(1, i)), nullptr);
}

TEST_F(ControlsTest, TextNoticeAreaGetsThreeWindowsAtItsFirstBuildOnly)
{
    for (int16_t n : {0, 1, 2}) {
        // Each round needs a screen that was never built, because the floor of three applies only
        // then. SetUp writes a count of 3 itself, so the count under test has to be set after it.
        ctx().reset();
        SetUp();
        windows(6, n);
        QM_Program_Screen_Controls(1, 0);
        EXPECT_EQ(layout().Page_WinCount(6, 1), 3) << n;
        EXPECT_EQ(count(Form_Canvas, 4), 3) << n;
        EXPECT_NE(canvas().findContainer(u"WinBox42"_s), nullptr) << n;
        // The windows it gains are blank windows, the ones it had keep theirs.
        const PageRecord &rec = std::as_const(layout()).Page_Rec(6, 1);
        // Only the added windows are checked: for n = 1 these are 1 and 2, for n = 2 just window
        // 2.
        for (int w = n; w < 3; ++w) {
            EXPECT_TRUE(rec.hasWin(w)) << n << " " << w;
            EXPECT_EQ(rec.WinInfo(w), QString(50, u' ')) << n << " " << w;
        }
    }
    // Once built, a lower count is taken as it stands.
    windows(6, 1);
    // The screen is still the one built in the loop's last round, so this is a rebuild and the
    // floor no longer applies.
    QM_Program_Screen_Controls(1, 0);
    EXPECT_EQ(layout().Page_WinCount(6, 1), 1);
    EXPECT_EQ(count(Form_Canvas, 4), 1);
    // Four or more stay as they are.
    windows(6, 4);
    QM_Program_Screen_Controls(1, 0);
    EXPECT_EQ(count(Form_Canvas, 4), 4);
}

TEST_F(ControlsTest, WhilePlayingPlayPageOnlyRebuildsLayerOne)
{
    // With Play_Showing set, the builds below work on the play-out window, so the counts are read
    // from that form.
    sys().Play_Showing = 1;
    windows(1, 2);
    windows(3, 2);
    QM_Program_Screen_Controls(1, 0);
    ASSERT_EQ(count(Form_PlayOut, 3), 2);

    playing(1);
    windows(1, 4);
    windows(3, 1);
    // The second argument asks for the play page only. Layer 1 goes from 2 to 4, while layer 3
    // keeps its two windows although the layout now says one.
    QM_Program_Screen_Controls(1, 1);
    EXPECT_EQ(playOut().backColor, 0);
    EXPECT_EQ(count(Form_PlayOut, 1), 4);
    EXPECT_EQ(count(Form_PlayOut, 3), 2); // untouched
    EXPECT_NE(playOut().findContainer(u"WinBox31"_s), nullptr);

    // A full build while still playing catches up with the layout and removes window 1 of layer 3.
    QM_Program_Screen_Controls(1, 0);
    EXPECT_EQ(count(Form_PlayOut, 3), 1);
    EXPECT_EQ(playOut().findContainer(u"WinBox31"_s), nullptr);

    // Not playing: play-page-only has no effect.
    playing(0);
    // The count must differ from the one window built last, otherwise a skipped layer 3 would look
    // the same as a rebuilt one.
    windows(3, 2);
    QM_Program_Screen_Controls(1, 1);
    EXPECT_EQ(count(Form_PlayOut, 3), 2);
}

TEST_F(ControlsTest, SwitchingFormsRepointsWithoutMakingControls)
{
    windows(1, 3);
    QM_Program_Screen_Controls(1, 0);
    WinContainer *onCanvas = Win_Controls(0, 1, 1).WinBox;
    ASSERT_EQ(onCanvas->form, &canvas());

    // Play-out mode: the play-out window gets its own set.
    sys().Play_Showing = 1;
    QM_Program_Screen_Controls(1, 0);
    WinContainer *onPlayOut = Win_Controls(0, 1, 1).WinBox;
    EXPECT_EQ(onPlayOut->form, &playOut());
    EXPECT_EQ(count(Form_Canvas, 1), 3); // the canvas keeps its controls and counts
    // Both totals are taken once each form has its full set, so any control made by the later
    // switches would raise them.
    const int madeCanvas = canvas().containersMade;
    const int madePlayOut = playOut().containersMade;

    // Back to the editor and to play-out again: everything is found by name.
    sys().Play_Showing = 0;
    QM_Program_Screen_Controls(1, 0);
    EXPECT_EQ(Win_Controls(0, 1, 1).WinBox, onCanvas);
    sys().Play_Showing = 1;
    QM_Program_Screen_Controls(1, 0);
    EXPECT_EQ(Win_Controls(0, 1, 1).WinBox, onPlayOut);
    EXPECT_EQ(canvas().containersMade, madeCanvas);
    EXPECT_EQ(playOut().containersMade, madePlayOut);

    // Work modes outside the editor interface always use the play-out window.
    sys().Play_Showing = 0;
    sys().Sys_WorkMode = 3;
    EXPECT_EQ(Screen_FormKind(), Form_PlayOut);
}

TEST_F(ControlsTest, ContainerLaysOverEarlierOnesAndComesToFront)
{
    windows(1, 3);
    QM_Program_Screen_Controls(1, 0);
    ControlForm &f = canvas();
    WinContainer *a = Win_Controls(0, 1, 1).WinBox;
    WinContainer *b = Win_Controls(2, 1, 1).WinBox;
    // A higher stack index is nearer the front, and later windows start above earlier ones.
    EXPECT_LT(f.stackIndex(a), f.stackIndex(b));
    f.toFront(a);
    // Three windows on layer 1 and three text notice windows make six containers, so the front one
    // has index 5.
    EXPECT_EQ(f.stackIndex(a), int(f.containers().size()) - 1);
    a->childToFront(Child_PicBox);
    EXPECT_EQ(a->childOrder.back(), Child_PicBox);
}

namespace {

// Stands in for a real hosted control and records what its slot hands over. menu and tabStop start
// true, so a false seen later must have come from the slot. The counter is touched only in the
// constructor, so the object may outlive it.
struct FakeHosted : HostedControl {
    int *made;
    bool visible = false, menu = true, tabStop = true;
    QRect place;
    ColorRef back = -1;
    QObject obj;
    explicit FakeHosted(int *m) : made(m) { ++*made; }
    void setVisible(bool on) override { visible = on; }
    void setPlace(const QRect &r) override { place = r; }
    void setMenu(bool on) override { menu = on; }
    void setTabStop(bool on) override { tabStop = on; }
    void setBackColor(ColorRef c) override { back = c; }
    QObject *object() override { return &obj; }
};

} // namespace

TEST_F(ControlsTest, HostedControlsAreMadeOnFirstUseOnly)
{
    int made = 0;
    QList<HostKind> kinds;
    // The hook runs when a slot is first asked for its control, not during the build, and gives up
    // ownership of what it makes.
    renderState().hooks.Host_Create = [&](HostKind k, ControlForm &, const QString &) {
        kinds << k;
        return std::make_unique<FakeHosted>(&made);
    };
    windows(1, 30);
    QM_Program_Screen_Controls(1, 0);
    // Layer 1 alone has 90 slots here, three for each of 30 windows, and none has called the hook.
    EXPECT_EQ(made, 0); // 30 windows, no real hosted control yet

    HostSlot *flash = Win_Controls(5, 1, 1).WinFlashBox;
    // No control exists yet, so the slot has to remember the place until control() makes one.
    flash->move(3, 4, 50, 60);
    // The cast holds because the hook above makes nothing but FakeHosted.
    auto *real = static_cast<FakeHosted *>(flash->control());
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(kinds, QList<HostKind>{HostKind::Flash});
    EXPECT_EQ(real->place, QRect(3, 4, 50, 60)); // what was set before is handed over
    EXPECT_FALSE(real->menu);
    EXPECT_FALSE(real->visible);
    EXPECT_EQ(flash->control(), real);
    EXPECT_EQ(made, 1);

    // The next build puts the real control back into the neutral state.
    flash->setVisible(true);
    // The window count is unchanged, so the slot and its control survive the build and the pointer
    // stays good.
    QM_Program_Screen_Controls(1, 0);
    EXPECT_FALSE(real->visible);
}

TEST_F(ControlsTest, HostedControlThatCannotBeMadeStaysUnusable)
{
    int calls = 0;
    renderState().hooks.Host_Create = [&](HostKind, ControlForm &, const QString &) {
        ++calls;
        // The type is spelled out so that the lambda returns a null HostedControl pointer, which
        // is how a hook reports that it has none.
        return std::unique_ptr<HostedControl>();
    };
    windows(1, 1);
    QM_Program_Screen_Controls(1, 0);
    HostSlot *tv = Win_Controls(0, 1, 1).WinTVBox;
    EXPECT_EQ(tv->control(), nullptr);
    EXPECT_EQ(tv->control(), nullptr);
    // The slot remembers the failed attempt: the second control() returns null without asking the
    // hook again.
    EXPECT_EQ(calls, 1);
    tv->setVisible(true); // still a slot with its properties
    EXPECT_TRUE(tv->visible());
}

TEST_F(ControlsTest, DamagedWindowCountIsHeldToTheSlots)
{
    windows(1, 200);
    QM_Program_Screen_Controls(1, 0);
    // The stored count is the limited one, not the 200 from the layout; a negative count is taken
    // as 0 and removes every window of the layer.
    EXPECT_EQ(count(Form_Canvas, 1), WinTableSlots);
    windows(1, -5);
    QM_Program_Screen_Controls(1, 0);
    EXPECT_EQ(count(Form_Canvas, 1), 0);
}

TEST_F(ControlsTest, ReSizeKeepsTheFormsAndCountsTheirControlsAgain)
{
    QM_Render_Install();
    windows(1, 4);
    QM_Program_Screen_Controls(1, 0);
    WinContainer *box = Win_Controls(3, 1, 1).WinBox;
    QM_Global_Screen_Redim();
    // No build has run since the resize: the four are counted from the controls still on the form,
    // while the window pointers are empty until the next build.
    EXPECT_EQ(count(Form_Canvas, 1), 4);
    EXPECT_EQ(Win_Controls(3, 1, 1).WinBox, nullptr);
    layout().Screen_PageCount(1) = 2;
    layout().Screen_CurPage[1] = 1;
    QM_Program_Screen_Controls(1, 0);
    // The build finds WinBox13 on the form by name and points to the same container as before the
    // resize.
    EXPECT_EQ(Win_Controls(3, 1, 1).WinBox, box);
}
