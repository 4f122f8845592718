// The screen test in the program as it starts (its modules installed as the
// program installs them, on a virtual X display): opened from the system
// menu, dots and the grid on the play-out window of the screen, the test
// started, the work menu on a right press, the colour view read with the
// pointer over red and ended by a click, and the close that hands the
// screen back. Pointer events come from xdotool; pixels from the display.
#include "mainwin/timers.h"
#include "programs/qmplay/tests/inprocess.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "screens/workwindow.h"
#include "services/lang.h"
#include "system/painter.h"
#include "system/screentest_art.h"
#include "system/screentest_ui.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace qm;

namespace {

class ScreenTestByHand : public test::EditorByHandTest {
protected:
    // The operator check passes.
    void answers() override
    {
        msgBox().PassUser_Ask = [](int16_t, int16_t) -> int16_t { return 1; };
    }
    void xdotool(const QStringList &args)
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(tool.isEmpty()) << "xdotool (Debian package xdotool) is needed for the pointer events";
        ASSERT_EQ(QProcess::execute(tool, args), 0) << args.join(u' ').toStdString();
        test::settle();
    }
    // A pixel of the display as it is shown now.
    QRgb shown(int x, int y)
    {
        const QImage desk = QGuiApplication::primaryScreen()->grabWindow(0, x, y, 1, 1).toImage();
        return desk.isNull() ? 0 : desk.pixel(0, 0) & 0xFFFFFF;
    }
    bool waitFor(const std::function<bool()> &ok, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (!ok() && t.elapsed() < ms)
            QTest::qWait(20);
        return ok();
    }
};

} // namespace

TEST_F(ScreenTestByHand, DotsGridStartMenuColourViewAndClose)
{
    menu("I_SYS", 13);
    system::QM_SysTest *dlg = system::sysTestWindow();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(waitFor([&] { return dlg->isVisible(); }));
    EXPECT_EQ(mainwin::timers().Sys_TestOpen, 1);
    // The tool bar chooses the pages: the page control shows no empty heads.
    const QTabWidget *pages = dlg->findChild<QTabWidget *>(QStringLiteral("SSTabNo"));
    ASSERT_NE(pages, nullptr);
    EXPECT_FALSE(pages->tabBar()->isVisible());
    screens::Form_Playing *win = screens::Screen_FormPlaying_Find(1);
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(waitFor([&] { return win->isVisible() && win->WinBoxPlaying()->isVisible(); }));
    EXPECT_TRUE(win->LabTest()->isVisible());
    // The label at the top right corner, its whole text inside the window.
    EXPECT_GE(win->LabTest()->width(), win->LabTest()->sizeHint().width());
    EXPECT_EQ(win->LabTest()->geometry().topRight(), QPoint(win->width() - 6, 5));
    const QPoint at = win->geometry().topLeft();
    const QSize size = win->size();

    // Each screen first shows its identification from the copy of the screen
    // table: a red, a green and a navy outline, white text on navy.
    const struct {
        int x, y;
        QRgb colour;
    } frame[] = {
        {0, 0, 0xFF0000u},
        {size.width() - 1, size.height() - 1, 0xFF0000u},
        {1, 1, 0x00FF00u},
        {size.width() - 2, 40, 0x00FF00u},
        {2, 2, 0x000080u},
        {10, size.height() / 4, 0x000080u},
    };
    for (const auto &p : frame)
        EXPECT_TRUE(waitFor([&] { return shown(at.x() + p.x, at.y() + p.y) == p.colour; }, 3000))
            << p.x << "," << p.y << " " << std::hex << shown(at.x() + p.x, at.y() + p.y);
    int white = 0;
    for (int x = 0; x < size.width(); ++x)
        for (int dy = -12; dy <= 12; dy += 2)
            white += shown(at.x() + x, at.y() + size.height() / 2 + dy) == 0xFFFFFFu;
    EXPECT_GT(white, 20) << "the screen's number, place and size";
    QDir().mkpath(QStringLiteral(QM_SHOT_DIR));
    QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), size.width(), size.height())
        .save(QStringLiteral(QM_SHOT_DIR "/screen_test_identification.png"));
    // The tool bar shows its pictures, button 8 the start picture.
    for (int b : {1, 2, 3, 5, 6, 7})
        EXPECT_FALSE(dlg->ToolbarNo(b)->icon().isNull()) << b;
    const auto picture = [](const QIcon &icon) {
        return icon.pixmap(system::SysTest_PictureSize, system::SysTest_PictureSize)
            .toImage()
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    EXPECT_EQ(picture(dlg->ToolbarNo(8)->icon()), system::SysTest_ListImage(3));

    // Dots of the chosen red.
    auto *dots = dlg->findChild<QCheckBox *>(QStringLiteral("CheckMode_1"));
    ASSERT_NE(dots, nullptr);
    dots->click();
    ASSERT_TRUE(waitFor([&] { return shown(at.x() + 20, at.y() + 20) == 0xFF0000u; }));
    EXPECT_EQ(shown(at.x() + 21, at.y() + 20), 0u);
    EXPECT_EQ(shown(at.x() + 20, at.y() + 21), 0u);
    EXPECT_EQ(win->LabTest()->text(), QStringLiteral("R=255 G=0 B=0"));

    // The grid at spacing 16: the lines on row 16 and on the rising diagonal.
    dlg->ToolbarNo(3)->trigger();
    ASSERT_TRUE(waitFor([&] { return shown(at.x() + 21, at.y() + 16) == 0xFF0000u; }));
    EXPECT_EQ(shown(at.x() + 13, at.y() + 19), 0xFF0000u); // 13 + 19 = 32
    EXPECT_EQ(shown(at.x() + 21, at.y() + 18), 0u);

    // Started, the lines move on.
    dlg->ToolbarNo(8)->trigger();
    EXPECT_TRUE(dlg->TimerTest()->isActive());
    EXPECT_EQ(picture(dlg->ToolbarNo(8)->icon()), system::SysTest_ListImage(4));
    ASSERT_TRUE(waitFor([] { return system::testState().Test_Phase != 0; }));

    // The work menu on a right press on the play-out window.
    xdotool({QStringLiteral("mousemove"), QString::number(at.x() + 100), QString::number(at.y() + 100),
             QStringLiteral("click"), QStringLiteral("3")});
    ASSERT_TRUE(waitFor([&] { return dlg->CM_MENU()->isVisible(); }));
    dlg->CM_MENU()->hide();
    // Stopped from the menu's entry, the grid stands at offset 0 again.
    dlg->CM_MENU()->findChild<QAction *>(QStringLiteral("IDD_WORK_3"))->trigger();
    EXPECT_FALSE(dlg->TimerTest()->isActive());
    EXPECT_EQ(picture(dlg->ToolbarNo(8)->icon()), system::SysTest_ListImage(3));

    // A plain red screen and the colour view over it.
    dots->click();
    dlg->ToolbarNo(1)->trigger();
    ASSERT_TRUE(waitFor([&] { return shown(at.x() + 21, at.y() + 21) == 0xFF0000u; }));
    dlg->CM_MENU()->findChild<QAction *>(QStringLiteral("IDD_WORK_2"))->trigger();
    EXPECT_EQ(screens::screens().Sys_MouseColor, -1);
    screens::Form_Play_Use *view = screens::workWindow();
    ASSERT_TRUE(waitFor([&] { return view->isVisible(); }));
    xdotool({QStringLiteral("mousemove"), QString::number(at.x() + 50), QString::number(at.y() + 60)});
    ASSERT_TRUE(waitFor([&] { return view->LabShow()->text().contains(QStringLiteral("RGB(255,0,0)")); }))
        << view->LabShow()->text().toStdString();
    EXPECT_EQ(view->LabShow()->pos(), QPoint(at.x() + 55, at.y() + 65));
    // At the bottom right edge the label flips to the left and above.
    const QSize desk = QGuiApplication::primaryScreen()->size();
    xdotool(
        {QStringLiteral("mousemove"), QString::number(desk.width() - 3), QString::number(desk.height() - 3)});
    ASSERT_TRUE(waitFor([&] { return view->LineTest_At() == QPoint(desk.width() - 3, desk.height() - 3); }));
    EXPECT_LT(view->LabShow()->geometry().right(), desk.width() - 3);
    EXPECT_LT(view->LabShow()->geometry().bottom(), desk.height() - 3);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitFor([&] { return !view->isVisible(); }));
    EXPECT_EQ(screens::screens().Sys_MouseColor, 0);

    // The language switch captions the open dialog again and changes nothing else.
    const int32_t colour = system::testState().Test_Color;
    QM_ProPlay_Lang_Set(2);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("屏幕测试"));
    EXPECT_EQ(dlg->ToolbarNo(1)->toolTip(), QM_ProPlay_Lang_Text(2631));
    EXPECT_EQ(system::testState().Test_Color, colour);
    EXPECT_TRUE(dlg->isVisible());
    QM_ProPlay_Lang_Set(1);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Screen Test"));

    // The close hands the screen back.
    dlg->close();
    ASSERT_TRUE(waitFor([&] { return !dlg->isVisible(); }));
    EXPECT_EQ(mainwin::timers().Sys_TestOpen, 0);
    EXPECT_FALSE(win->WinBoxPlaying()->isVisible());
    EXPECT_FALSE(win->LabTest()->isVisible());
}
