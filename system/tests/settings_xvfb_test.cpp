// The settings dialog on a virtual X display of the test's own with two
// screens: both play-out windows show their frames, a real pointer drag
// (xdotool) of screen 2's window fills the position boxes, and Save puts the
// new place into the screen table and the windows.
#include "system/settings_ui.h"

#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "services/globals.h"
#include "services/lang.h"
#include "system/screentable.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::system;

namespace {

// The rectangles lie apart: screen 1 covers x 100 to 499 and screen 2 x 700 to 999, so the drag to
// the right by 100 ends at 1099 without touching screen 1.
const QRect Screen1(100, 100, 400, 300);
const QRect Screen2(700, 200, 300, 200);

// The place is held twice, as numbers and as digits in ScreenInfo. Both are filled from the same
// rectangle so that they agree from the start.
mainwin::ScreenRecord record(const QString &name, const QRect &r)
{
    mainwin::ScreenRecord s;
    s.Name = name;
    s.Left = r.x();
    s.Top = r.y();
    s.Width = r.width();
    s.Height = r.height();
    Screen_InfoPut(s.ScreenInfo, r);
    col::put(s.ScreenInfo, 25, 1, QStringLiteral("0"));
    return s;
}

// Keeps the event loop running for the given time. The short sleep leaves the processor to the X
// server and to xdotool between the rounds.
void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// The condition is tested before the time, so one that already holds returns at once. Between two
// tests the events are pumped, without which the windows could not change and the condition would
// never come true.
bool waitUntil(const std::function<bool()> &ok, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!ok()) {
        if (t.elapsed() > ms)
            return false;
        pump(20);
    }
    return true;
}

// qRgb gives opaque colours; setting the alpha bits makes a grabbed pixel comparable with them
// whatever alpha the image carries.
QRgb at(const QImage &img, QPoint p) { return img.pixel(p) | 0xFF000000u; }

class SysSettingsOnXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is missing";
        sys().Sys_WorkMode = 3;
        auto &rec = mainwin::cfg().Screen_Rec;
        // Screens are numbered from 1, and the table is indexed by that number.
        rec[1] = record(QStringLiteral("LED 1"), Screen1);
        rec[2] = record(QStringLiteral("LED 2"), Screen2);
        layout().Screen_Count = 2;
        layout().Cur_Screen = 1;
        // The play-out windows learn through this hook whether the dialog is open. It reads the
        // flag at each call, so the answer follows the opening and the Save.
        screens::screens().Main_Values = [] {
            screens::PlayingMain v;
            v.Sys_SettingsOpen = mainwin::timers().Sys_SettingsOpen;
            return v;
        };
        // What the program's screen list does with the table: the windows on
        // their rectangles.
        auto place = [] {
            for (int16_t s = 1; s <= layout().Screen_Count; ++s) {
                const auto &r = mainwin::cfg().Screen_Rec[s];
                // A screen without a play-out window is passed over.
                if (screens::Form_Playing *f = screens::Screen_FormPlaying(s))
                    f->placeOn(QRect(r.Left, r.Top, r.Width, r.Height));
            }
        };
        // Both hooks do the same here: whichever one is called, the windows end on the rectangles
        // of the table.
        mainwin::startupHooks().Screen_List = place;
        mainwin::startupHooks().Screen_Playing = place;
    }
    QImage shot(const QString &name)
    {
        // Window 0 is the root window, so the picture shows what really reached the display, with
        // windows covering each other, and not what a widget would paint by itself.
        const QImage img = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        QDir().mkpath(QStringLiteral(QM_SHOT_DIR));
        img.save(QStringLiteral(QM_SHOT_DIR "/") + name);
        return img;
    }
    QString xdotool;
};

TEST_F(SysSettingsOnXvfb, FramesDragFillsTheBoxesSaveMovesTheWindows)
{
    // Set before the dialog is asked for, because the fonts are checked straight afterwards.
    lang().Sys_FontName = QStringLiteral("DejaVu Serif");
    QM_Sys *d = sysDialog();
    ASSERT_NE(d, nullptr);
    // The screen's boxes and the serial items' lists take the language's font.
    for (const char *name : {"TextXY_0", "TextScr", "ComboMode_1", "ComboMode_6"})
        EXPECT_EQ(d->findChild<QWidget *>(QString::fromLatin1(name))->font().family(), QStringLiteral("DejaVu Serif"))
            << name;
    // Clear of both play-out windows, and just right of x 1099, where the dragged window will end.
    d->move(1100, 500);
    d->show();
    d->LIST_UpDn_Init();
    screens::Form_Playing *w1 = screens::Screen_FormPlaying_Find(1);
    screens::Form_Playing *w2 = screens::Screen_FormPlaying_Find(2);
    ASSERT_TRUE(w1 && w2);
    // An X server maps windows in its own time, so their visibility has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return w1->isVisible() && w2->isVisible(); }, 10000));
    EXPECT_EQ(w1->geometry(), Screen1);
    EXPECT_EQ(w2->geometry(), Screen2);
    EXPECT_TRUE(w2->WinBoxPlaying()->isVisible());
    // Visible does not yet mean painted; this gives the frames time to reach the display before it
    // is grabbed.
    pump(500);

    // The frames: red at the edge, green one pixel inside, navy within.
    const QImage before = shot(QStringLiteral("SysSettingsOnXvfb.frames.png"));
    // The edge is sampled a third of the way down the left side, 100 pixels for screen 1 and 66
    // for screen 2, and so away from the corners.
    for (const QRect &r : {Screen1, Screen2}) {
        EXPECT_EQ(at(before, r.topLeft() + QPoint(0, r.height() / 3)), qRgb(255, 0, 0));
        EXPECT_EQ(at(before, r.topLeft() + QPoint(1, r.height() / 3)), qRgb(0, 255, 0));
        EXPECT_EQ(at(before, r.topLeft() + QPoint(6, 6)), qRgb(0, 0, 128));
    }

    // A real drag of screen 2's window by (100, 80).
    const QPoint from = Screen2.topLeft() + QPoint(30, 30);
    // With --sync xdotool waits until the pointer has arrived, so the button goes down on the
    // window and not on the way there.
    QStringList way = {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(from.x()),
                       QString::number(from.y()), QStringLiteral("mousedown"), QStringLiteral("1")};
    // Four steps of (25, 20) make up (100, 80). The pauses let the window handle each move while
    // the button is held.
    for (int i = 1; i <= 4; ++i)
        way << QStringLiteral("sleep") << QStringLiteral("0.15") << QStringLiteral("mousemove")
            << QString::number(from.x() + 25 * i) << QString::number(from.y() + 20 * i);
    way << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup") << QStringLiteral("1");
    QProcess drag;
    drag.start(xdotool, way);
    ASSERT_TRUE(drag.waitForStarted(10000));
    // The windows belong to this process, so its event loop must run while xdotool works. A
    // blocking wait for the process would leave the drag unhandled.
    ASSERT_TRUE(waitUntil([&] { return drag.state() == QProcess::NotRunning; }, 30000));
    ASSERT_EQ(drag.exitCode(), 0) << "xdotool failed";

    auto box = [d](const char *name) { return d->findChild<QLineEdit *>(QString::fromLatin1(name))->text(); };
    // Left is 700 + 100 = 800 and top 200 + 80 = 280; the width stays 300.
    ASSERT_TRUE(waitUntil([&] { return box("TextXY_0") == QStringLiteral("800"); }, 10000))
        << box("TextXY_0").toStdString();
    EXPECT_EQ(box("TextXY_1"), QStringLiteral("280"));
    EXPECT_EQ(box("TextXY_2"), QStringLiteral("300"));
    // The press on the play-out window brought the dialog back over it.
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == d; }, 5000))
        << "active: " << (QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->objectName()) : "none");
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("SSpScrNo"))->text(), QStringLiteral("2/2"));
    QPushButton *save = d->findChild<QPushButton *>(QStringLiteral("SSCmdOk_1"));
    EXPECT_TRUE(save->isEnabled());
    // The drag changes the editing copy only. The stored table keeps 700 until Save.
    EXPECT_EQ(screenTable().Screen_RecEdit[2].Left, 800);
    EXPECT_EQ(mainwin::cfg().Screen_Rec[2].Left, 700) << "stored before Save";
    pump(300);
    shot(QStringLiteral("SysSettingsOnXvfb.dragged.png"));

    // Save: the table takes the new place, the frames go.
    save->click();
    pump(300);
    const auto &r2 = mainwin::cfg().Screen_Rec[2];
    EXPECT_EQ(QRect(r2.Left, r2.Top, r2.Width, r2.Height), QRect(800, 280, 300, 200));
    // Left and top as six digits each: the digits must follow the numbers when Save stores the
    // place.
    EXPECT_EQ(col::get(r2.ScreenInfo, 1, 12), QStringLiteral("000800000280"));
    EXPECT_EQ(mainwin::timers().Sys_SettingsOpen, 0);
    EXPECT_FALSE(d->isVisible());
    // Only the frame goes; the window itself stays at its new place.
    EXPECT_FALSE(w2->WinBoxPlaying()->isVisible());
    EXPECT_EQ(w2->geometry(), QRect(800, 280, 300, 200));
    EXPECT_EQ(w1->geometry(), Screen1);
}

} // namespace
