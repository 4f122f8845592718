// The controller window's controls: names, design places, captions put in,
// the screen lists, the monitoring picture and the placement applied.
#include "net/controller/captions.h"
#include "net/controller/ctlstate.h"
#include "net/controller/netwin.h"
#include "net/controller/startstop.h"
#include "net/controller/trees.h"

#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/screenlist.h"
#include "platform/context.h"
#include "services/lang.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::netctl;

namespace {

// Captions are compared as UTF-8 literals, so the Chinese tab title further down must pass through
// here unchanged.
QString u(const char *t)
{
    return QString::fromUtf8(t);
}

} // namespace

// Places are compared as the constructor leaves them: neither Layout_Init nor Form_Resize runs
// here, and either could move the controls. Each control is looked up by its object name, so
// renaming one breaks its row of the table.
TEST(NetWindowFrame, EveryControlByNameAtItsDesignPlace)
{
    QM_ZNet w;
    // Constructing the window is enough to make it the one znet() returns; deleting it clears that
    // again, which the last test checks.
    EXPECT_EQ(znet(), &w);
    struct Case {
        const char *name;
        QRect place; // pixels inside the parent; empty: any
    };
    // A row with {} asks only that a control of that name exists; the null rectangle counts as
    // empty, so its geometry is not compared.
    const Case cases[] = {
        {"TreeViewPage_0", {6, 6, 191, 319}},   {"NetList_0", {6, 338, 192, 228}},
        {"ToolbarNet", {206, 6, 582, 40}},      {"GridNet", {206, 42, 683, 229}},
        {"PicModeShow_0", {266, 210, 707, 157}}, {"FrameNet_0", {222, 382, 607, 166}},
        {"TextNet", {5, 12, 581, 118}},         {"SspNet", {5, 137, 578, 25}},
        {"LabNet_0", {7, 5, 358, 14}},          {"LabNet_1", {4, 4, 451, 16}},
        {"TreeViewPage_1", {6, 6, 191, 313}},   {"NetList_1", {6, 334, 192, 238}},
        {"ToolbarLook", {218, 4, 407, 35}},     {"PicLook", {214, 44, 721, 469}},
        {"ToolbarLog", {4, 2, 407, 35}},        {"TextLook_0", {10, 42, 919, 504}},
        {"TextLook_1", {70, 82, 651, 418}},     {"SSPTime", {}},
        {"LabTime", {}},                        {"ImageTime_0", {}},
        {"ImageTime_1", {}},                    {"StatusBarList", {}},
        {"SSTabMode", {}},                      {"ComboScreenShow", {}},
        {"PicPageShow_0", {}},                  {"PicPageShow_1", {}},
        {"ImagePic_0", {}},                     {"ImagePic_1", {}},
        {"SspLook", {}},                        {"LabLook", {}},
        {"ComboNet_5", {}},                     {"DTPickerMode_4", {}},
        {"SSCmdMode_2", {}},                    {"LabMode_5", {}},
        {"FrameMode_1", {}},                    {"OptMode_2", {}},
        {"NetOpenBox_0", {}},                   {"SSCmdOk_0", {}},
        {"ComboScreen", {}},                    {"SspMode_0", {}},
        {"TextNameCFG", {}},                    {"CmdNo_1", {}},
        {"ToolbarMenu", {}},                    {"CoolBarMenu", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *widget = w.findChild<QWidget *>(u(c.name));
        // A missing control ends the test here, because the geometry check would dereference the
        // null pointer.
        ASSERT_NE(widget, nullptr);
        if (!c.place.isEmpty()) {
            EXPECT_EQ(widget->geometry(), c.place);
        }
    }
    EXPECT_EQ(w.SSTabMode->count(), 4);
    // The window is not shown in this test, so isVisible() would be false for every control;
    // isVisibleTo(&w) tells which ones would stay hidden if the window were shown.
    EXPECT_FALSE(w.PicModeShow_0->isVisibleTo(&w));
    EXPECT_FALSE(w.TextLook_1->isVisibleTo(&w));
    EXPECT_FALSE(w.ComboScreenShow->isVisibleTo(&w));
    EXPECT_EQ(w.LabTime->text(), u("00:00:00"));
    EXPECT_EQ(w.LabLook->text(), u("0.0s"));
    // Eleven grid rows: the titles in the header, ten tasks under it.
    EXPECT_FALSE(w.GridNet->horizontalHeader()->isHidden());
    EXPECT_EQ(w.GridNet->rowCount(), Net_GridRows - 1);
    EXPECT_EQ(w.GridNet->columnCount(), 10);
    // Tool bar buttons by number; separators where no button is named.
    EXPECT_EQ(w.ToolbarNet_Button[14]->objectName(), u("ToolbarNet_14"));
    EXPECT_TRUE(w.ToolbarNet_Button[12]->isSeparator());
    EXPECT_FALSE(w.ToolbarLog_Button[9]->isSeparator());
    EXPECT_TRUE(w.ToolbarMenu_Button[17]->isSeparator());
}

TEST(NetWindowFrame, CaptionsAndScreenListsGoIn)
{
    // The language is chosen before StatusBarList_Info puts the captions in: 1033 gives the
    // English texts, 2052 the Chinese ones below.
    lang().Sys_Lang[0] = 1033;
    layout().Screen_Count = 3;
    mainwin::cfg().Screen_Rec[1].Name = u("Hall");
    mainwin::cfg().Screen_Rec[2].Name = u("Door");
    // The '1' at index 24 is what gives the second screen its "(stop)" mark: the list entry
    // becomes "2.(stop)Door" instead of "2.Door".
    mainwin::cfg().Screen_Rec[2].ScreenInfo[24] = u'1';
    mainwin::cfg().Screen_Rec[3].Name = u("Gate");
    QM_ZNet w;
    w.StatusBarList_Info();
    EXPECT_EQ(w.ToolbarNet_Button[14]->text(), u("del"));
    EXPECT_EQ(w.ToolbarMenu_Button[1]->toolTip(), u("screen"));
    EXPECT_EQ(w.SSTabMode->tabText(3), u("Log Manager(&L)"));
    EXPECT_EQ(w.GridNet->horizontalHeaderItem(0)->text(), u("No."));
    EXPECT_EQ(w.ComboNet[5]->count(), 6);
    EXPECT_EQ(w.ComboNet[0]->itemText(2), u("time"));
    EXPECT_EQ(w.ComboScreen->toolTip(), u("choose screen"));

    // Mode 0 leaves one entry for each of the three screens, with nothing chosen in ComboScreen
    // and the first entry chosen in ComboScreenShow.
    int16_t refill = 0;
    w.Screen_Add(refill);
    ASSERT_EQ(w.ComboScreen->count(), 3);
    EXPECT_EQ(w.ComboScreenShow->itemText(1), u("2.(stop)Door"));
    EXPECT_EQ(w.ComboScreen->currentIndex(), -1);
    EXPECT_EQ(w.ComboScreenShow->currentIndex(), 0);
    // A renamed screen: rewritten in place; any other mode appends.
    mainwin::cfg().Screen_Rec[3].Name = u("Yard");
    int16_t rewrite = 1;
    w.Screen_Add(rewrite);
    EXPECT_EQ(w.ComboScreen->count(), 3);
    EXPECT_EQ(w.ComboScreen->itemText(2), u("3.Yard"));
    // Mode 2 adds the three screens after the three already listed, hence six entries.
    int16_t append = 2;
    w.Screen_Add(append);
    EXPECT_EQ(w.ComboScreenShow->count(), 6);

    // Chinese through the language switch's registration.
    lang().Sys_Lang[0] = 2052;
    // The list can hold other windows too, so the entry is matched by its window pointer, and its
    // callback is checked before it is called.
    for (const LangWindow &lw : lang().windows)
        if (lw.window == &w && lw.StatusBarList_Info)
            lw.StatusBarList_Info();
    EXPECT_EQ(w.SSTabMode->tabText(0), u("网络发送(&S)"));
}

// Placement is worked out in twips, 15 to a pixel, and kept in places(); the controls get those
// values divided by 15. The checks therefore compare both the stored twips and the resulting
// pixels.
TEST(NetWindowFrame, PlacementReachesTheControls)
{
    QM_ZNet w;
    w.Layout_Init();
    EXPECT_FALSE(w.SSTabMode->isTabEnabled(2));
    EXPECT_FALSE(w.ToolbarMenu_Button[14]->isEnabled());
    w.show();
    const int desktop = w.screen()->availableGeometry().width();
    // Keeps the first resize clear of the minimum: 601 - 20 = 581 pixels is 8715 twips, above
    // 7000, and the height of 500 is 7500, above 6000.
    ASSERT_GT(desktop, 600);
    w.resize(desktop - 20, 500);
    w.Form_Resize();
    const ZNetLayout &p = w.places();
    // Tab 0: the log frame stands flush under the grid, both as wide.
    EXPECT_EQ(w.FrameNet_0->x(), w.GridNet->x());
    EXPECT_EQ(w.FrameNet_0->width(), w.GridNet->width());
    EXPECT_EQ(w.GridNet->geometry(),
              QRect(p.GridNet.left() / 15, p.GridNet.top() / 15, p.GridNet.width() / 15, p.GridNet.height() / 15));
    // On a desktop 1280 wide the window is 1260 pixels or 18900 twips, which leaves 18900 - 3090 -
    // 100 = 15710 twips for the frame.
    EXPECT_EQ(p.FrameNet.width(), (desktop - 20) * 15 - 3090 - 100);
    // Below 16000 twips the base widths.
    if ((desktop - 20) * 15 < 16000) {
        EXPECT_EQ(w.GridNet->columnWidth(0), 700 / 15);
        EXPECT_EQ(w.GridNet->columnWidth(5), 2500 / 15);
    }
    // Wider than the desktop is cut; below the minimum it snaps back.
    w.resize(desktop + 200, 500);
    w.Form_Resize();
    EXPECT_EQ(w.frameGeometry().width(), desktop);
    // 200 by 100 pixels is 3000 by 1500 twips, under both minimums, so the frame becomes 466 by
    // 400 pixels.
    w.resize(200, 100);
    w.Form_Resize();
    EXPECT_EQ(w.frameGeometry().width(), 7000 / 15);
    EXPECT_EQ(w.frameGeometry().height(), 6000 / 15);
    EXPECT_EQ(trees().Net_ViewChanged[1], 1);
}

// The controller's side only stores the picture and the label text in netCtl() and calls
// Look_Paint; the window, which set that hook when it was constructed, takes both from there.
TEST(NetWindowFrame, TheMonitoringPicturePaintsTheControllersPicture)
{
    QM_ZNet w;
    ASSERT_TRUE(netCtlHooks().Look_Paint);
    netCtl().PicLook = QImage(8, 8, QImage::Format_RGB32);
    netCtl().PicLook.fill(QColor(0, 200, 0));
    netCtl().LabLook = u("1.5s");
    netCtlHooks().Look_Paint();
    EXPECT_EQ(w.LabLook->text(), u("1.5s"));
    // The 8 by 8 picture has to be stretched over the whole control. Unstretched in the corner it
    // would miss (20, 15), and unstretched in the middle it would miss (2, 2), so the two points
    // together prove the stretch.
    w.PicLook->resize(40, 30);
    QImage shot(40, 30, QImage::Format_RGB32);
    // Any pixel the control leaves unpainted stays red and fails the comparison.
    shot.fill(Qt::red);
    w.PicLook->render(&shot);
    EXPECT_EQ(QColor(shot.pixel(20, 15)), QColor(0, 200, 0));
    EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(0, 200, 0));
}

TEST(NetWindowFrame, CloseFromTheProgramGoesAheadAndTheLoadFindsTheWindowsSteps)
{
    // Allocated on the heap so that the test can delete it and then see that znet() and the
    // Look_Paint hook are cleared with it.
    auto *w = new QM_ZNet;
    // The start steps are filled in by this call, unlike Look_Paint, which the constructor alone
    // sets.
    w->Hooks_Install();
    const NetStartHooks &h = netStartHooks();
    EXPECT_TRUE(h.Captions_Set && h.Layout_Init && h.Window_Place && h.Window_Show && h.Tab_First && h.Exit_Ask
                && h.Save_Ask && h.Window_Capture && h.PlayCount_Fill && h.Grid_Init);
    h.PlayCount_Fill();
    ASSERT_EQ(w->ComboNet[6]->count(), 51);
    EXPECT_EQ(w->ComboNet[6]->itemText(50), u("999"));
    w->show();
    EXPECT_TRUE(w->close()); // not the close box: no question
    delete w;
    EXPECT_EQ(znet(), nullptr);
    EXPECT_FALSE(netCtlHooks().Look_Paint);
}
