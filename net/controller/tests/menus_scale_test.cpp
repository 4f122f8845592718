// The display scale of the controller's menu on the real play-out windows:
// each window is placed anew at its screen's rectangle scaled.
#include "net/controller/menus.h"

#include "mainwin/tests/play_window_fixture.h"

using namespace qm::netctl;

namespace qm::test {

TEST_F(PlayWindowTest, TheControllersScalePlacesEveryPlayOutWindowAnew)
{
    NetMenus_DefaultHooks();
    struct Case {
        int16_t entry;
        int width, height;
    };
    for (const Case &c : {Case{2, 78, 39}, Case{3, 60, 30}, Case{0, 120, 60}}) {
        IDD_EDIT_Play_Scale_Click(c.entry);
        QApplication::processEvents();
        for (int16_t s = 1; s <= 2; ++s) {
            screens::Form_Playing *win = playing(s);
            ASSERT_NE(win, nullptr) << s;
            EXPECT_TRUE(win->isVisible()) << s;
            EXPECT_EQ(win->geometry(), QRect(200 * s, 10, c.width, c.height)) << "entry " << c.entry << " screen " << s;
        }
        EXPECT_TRUE(netMenus().Scale_Checked[size_t(c.entry)]);
    }
}

TEST_F(PlayWindowTest, ScreenActiveAndShowExitOnTheRealWindowsSkipADisabledScreen)
{
    NetMenus_DefaultHooks();
    Screen_Playing(); // both windows exist and show
    QApplication::processEvents();
    ASSERT_TRUE(playing(1) && playing(2));
    QString &info = cfg().Screen_Rec[2].ScreenInfo;
    info = info.leftJustified(40, u' ');
    info[24] = u'1';
    ASSERT_TRUE(qm::Screen_Disabled(2));

    // Show/exit: the current screen's window shows, so the enabled ones hide.
    layout().Cur_Screen = 1;
    IDD_WORK_Click(6);
    EXPECT_FALSE(playing(1)->isVisible());
    EXPECT_TRUE(playing(2)->isVisible()); // disabled: left alone
    IDD_WORK_Click(6);
    EXPECT_TRUE(playing(1)->isVisible());

    playing(1)->hide();
    playing(2)->hide();
    IDD_WORK_Click(5);
    EXPECT_TRUE(playing(1)->isVisible());
    EXPECT_FALSE(playing(2)->isVisible());
}

} // namespace qm::test
