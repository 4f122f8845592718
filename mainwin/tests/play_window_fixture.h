/*
 * Builds the real main window over two small screens and leaves it shown with its timers on, ready
 * for a test to play. Set-up fills the layout before the timers start, so the first tick already
 * finds complete pages. A test then moves the virtual clock with run() and judges the picture by
 * the share of pixels in a colour.
 */
#pragma once
// The real main window with two screens of one red page each, its play
// control and play-out windows (offscreen), on the virtual clock: for the
// tests of the play control and of the consoles that drive it.
#include "engine/playstate.h"
#include "engine/tests/engine_fixture.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/mainwindow.h"
#include "mainwin/playcontrol.h"
#include "mainwin/playcontrol_ui.h"
#include "mainwin/power.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "render/controls.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/runlog.h"
#include "tests/support/testsupport.h"
#include "mainwin/playcmd.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace qm::test {

using namespace qm::mainwin;

class PlayWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<QM__MDI> w;
    QStringList boxes;

    void SetUp() override
    {
        clock::useVirtualClock(1000000);
        sys().Sys_WorkMode = 1;
        lang().Sys_Lang[0] = 1033;
        // Records the message instead of showing it, so no dialog waits for an answer.
        msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
        // Reads the record at each call, so the sizes filled in further down count although the
        // hook is set first.
        layoutHooks().Screen_Size = [](int16_t s) {
            const ScreenRecord &r = cfg().Screen_Rec.at(s);
            return QSize(r.Width, r.Height);
        };
        QM_Render_Install();
        LayoutState &lay = layout();
        lay.Screen_Count = 2;
        lay.Cur_Screen = 1;
        w = std::make_unique<QM__MDI>();
        w->Hooks_Install();
        PlayControl_Window_Install(*w);
        // Comes after Screen_Count is set and before the loop fills the screen records.
        QM_Global_Screen_Redim();
        for (int16_t s = 1; s <= 2; ++s) {
            ScreenRecord &r = cfg().Screen_Rec[s];
            r.Left = 200 * s;
            r.Top = 10;
            r.Width = 120;
            r.Height = 60;
            lay.Screen_PageCount(s) = 2;
            lay.Screen_CurPage[size_t(s)] = 1;
            // Pages 3 to 6 lie beyond the page count of 2 but get valid settings as well; only
            // page 1 gets a window.
            for (int16_t p = 1; p <= 6; ++p)
                lay.Page_Rec(p, s).PageInfo = pageText(qm::test::PageSetup());
            // Page 1: one window filling the screen, white text on red.
            PageRecord &rec = lay.Page_Rec(1, s);
            // The colour begins in column 16 and has red in its lowest byte, whereas share() takes
            // a QRgb, where the same red is 0xFF0000.
            rec.WinInfo(0) = QString(15, u' ') + QStringLiteral("000000FF");
            rec.WinLeft(0) = 0;
            rec.WinTop(0) = 0;
            rec.WinWidth(0) = 120;
            rec.WinHeight(0) = 60;
            lay.Page_WinCount(1, s) = 1;
            lay.Win_FileCount(0, 1, s) = 1;
            ItemTexts &it = rec.item(itemSlot(0, 0));
            it.FileInfo = cols(200, {{1, QStringLiteral("01")}, {4, QStringLiteral("000000FF")}});
            it.FileMove = moveText({.effect = 1, .seconds = 30});
            it.FileText = QStringLiteral("PLAY");
        }
        w->show();
        TimerPlayPage_Enable();
        Timers_Enable();
    }
    // Destroys the window while the fixture is still whole. Left to the destructor, it would go
    // after boxes, which is declared later, and a message sent while closing would write to a dead
    // list.
    void TearDown() override { w.reset(); }

    screens::Form_Playing *playing(int16_t s) { return screens::Screen_FormPlaying_Find(s); }
    static void run(uint64_t ms)
    {
        // The timers run first; the events they queued, such as repaints, are delivered after
        // them.
        Timers_Run(ms);
        QApplication::processEvents();
    }
    // Share of the window's pixels in the colour.
    static double share(QWidget *win, QRgb colour)
    {
        const QImage img = win->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        // The mask drops the alpha byte. The match is exact, so blended pixels at the edges of
        // letters count for neither colour.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        // An empty picture gives 0 instead of a division by zero. With 120 x 60 pixels, 3600
        // matches give 0.5.
        return img.isNull() ? 0 : double(n) / (img.width() * img.height());
    }
};

} // namespace qm::test
