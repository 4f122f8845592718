// Full-screen monitoring: the grid goes into the monitoring view of the
// current screen's play-out window, is laid out again when that window
// changes its size, and is hidden when full screen is switched off.
#include "net/controller/ctlstate.h"
#include "net/controller/lookgrid.h"
#include "net/controller/remote.h"

#include "layout/layoutmodel.h"
#include "platform/context.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "services/globals.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::netctl;

TEST(LookFull, TheGridFollowsThePlayOutWindowAndHidesWhenSwitchedOff)
{
    ctx().reset();
    sys().Sys_WorkMode = 4;
    layout().Cur_Screen = 1;
    NetRemote_Install();
    NetCtlState &c = netCtl();
    c.Net_LookCells = 1; // 2 x 2
    c.Net_LookFull = 1;
    screens::Form_Playing *w = screens::Screen_FormPlaying(1);
    ASSERT_NE(w, nullptr);
    w->setGeometry(0, 0, 400, 300);
    w->show();
    ASSERT_TRUE(test::waitFor([w] { return w->isVisible() && w->width() == 400; }, 5000));
    LIST_Init_Draw(1);
    ASSERT_TRUE(w->PicLook()->isVisible());
    EXPECT_EQ(w->PicLook()->picture().size(), QSize(400, 300));
    EXPECT_EQ(netRemote().Look_CellWidth, 200);
    EXPECT_EQ(netRemote().Look_CellHeight, 150);
    EXPECT_EQ(Look_Target(), &w->PicLook()->picture());
    EXPECT_EQ(w->PicLook()->picture().pixel(200, 50), qRgb(255, 0, 0)) << "the grid on the play-out window";

    // The window's new size lays the grid out again (its resize in work mode 4).
    w->setGeometry(0, 0, 600, 200);
    ASSERT_TRUE(test::waitFor([&] { return netRemote().Look_CellWidth == 300; }, 5000));
    EXPECT_EQ(netRemote().Look_CellHeight, 100);
    EXPECT_EQ(w->PicLook()->picture().size(), QSize(600, 200));
    const QLabel *lab = w->LabLook();
    EXPECT_EQ(lab->x() + lab->width(), 600 - 10);
    EXPECT_EQ(lab->y(), 10);

    // Off: the controller's own picture again, the window's view hidden.
    c.Net_LookFull = 0;
    LIST_Init_Draw(0);
    EXPECT_FALSE(w->PicLook()->isVisible());
    EXPECT_EQ(Look_Target(), &c.PicLook);
    w->hide();
    ctx().reset();
}
