// The editor program on a virtual X display, set to play a three-page
// document on two screens at start, shows the play bar at its stored place:
// pictures of the display show the root window through the bar's key-colour
// pixels and the bar's own skin everywhere else. Under real pointer events
// (xdotool) a drag on the play picture moves the bar and stores its place
// (written to the main configuration at exit); its keys turn screen 1's page
// (the next page's colour on the display), pause it, turn it while paused
// (the new page shows and stays paused), play and stop it; the close
// key brings the editor back. Facts come from the program's test switch
// QM_TEST_STATE (SIGUSR2).
#include "consoles/res/playbar_art.h"
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "programs/qmplay/tests/qmplay_xvfb_fixture.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "render/picturebox.h"
#include "tests/support/testsupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace qm;
using test::find;
using test::Lines;
using test::rectAt;
using test::text;

namespace {

const QSize ScreenSize(320, 180);
const QRect Screen1(QPoint(1400, 40), ScreenSize);
const QRect Screen2(QPoint(1400, 400), ScreenSize);
const QPoint BarStart(600, 900);

constexpr ColorRef Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;

QString hex8(ColorRef c)
{
    return QStringLiteral("%1").arg(quint32(c), 8, 16, QLatin1Char('0')).toUpper();
}

// Three pages of a minute each, one item over the whole screen in the
// page's colour, shown at once.
QByteArray document()
{
    ScreenLayout l = test::fullScreenPages(ScreenSize, 3);
    const ColorRef colours[] = {Red, Green, Blue};
    for (int p = 1; p <= 3; ++p) {
        ItemTexts &it = l.page(p).item(itemSlot(0, 0));
        setColumns(it.FileInfo, 1, 2, QStringLiteral("01"));
        setColumns(it.FileInfo, 4, 8, hex8(colours[p - 1]));
        setColumns(it.FileMove, 1, 4, QStringLiteral("0001"));
        setColumns(it.FileMove, 21, 6, QStringLiteral("000060"));
        setColumns(it.FileMove, 31, 5, QStringLiteral("00001"));
        it.FileFont = test::fontColumns(12, hex8(0xFFFFFF));
        it.FileText = QStringLiteral("P%1").arg(p);
    }
    return test::documentBytes(l, ScreenSize);
}

// The main configuration's OptionString (its third line, quoted) with the
// bar's place at columns 7-11 and 12-16.
QByteArray withBarPlace(QByteArray config, QPoint p)
{
    QList<QByteArray> lines = config.split('\n');
    QString o = QString::fromLatin1(lines[2]);
    col::put(o, 1 + 7, 5, QString::number(p.x()).leftJustified(5));
    col::put(o, 1 + 12, 5, QString::number(p.y()).leftJustified(5));
    lines[2] = o.toLatin1();
    return lines.join('\n');
}

class PlayBarOnXvfb : public test::QmplayOnXvfb {
protected:
    void SetUp() override
    {
        prepare();
        if (HasFatalFailure())
            return;
        const QString doc = folder + QStringLiteral("three.zpp");
        ASSERT_TRUE(test::writeFile(doc, document()));
        ASSERT_TRUE(test::writeFile(
            folder + QStringLiteral("qmconfig.cfg"),
            withBarPlace(test::autoPlayConfig({Screen1, Screen2}, QRect(0, 0, 1000, 700), doc), BarStart)));
        launch();
    }

    static bool has(const Lines &s, const QStringList &line) { return find(s, line).has_value(); }
    QImage shot(const QString &name)
    {
        return test::grabDisplay(QStringLiteral(QM_XSHOT), env, QStringLiteral(QM_XVFB_SHOT_DIR "/") + name);
    }
    // A press of the first button on key `key` of the bar at `bar`.
    void key(QPoint bar, QPoint keyPlace)
    {
        ASSERT_TRUE(test::clickAt(xdotool, env, bar + keyPlace + QPoint(8, 8))) << "xdotool failed";
    }
};

// The keys' places on the bar.
const QPoint Play(62, 12), Pause(96, 12), Stop(121, 12), Back(6, 12), Forward(31, 12), Close(146, 12);

TEST_F(PlayBarOnXvfb, ShapedBarPlaysPausesStopsTurnsClosesAndKeepsItsDraggedPlace)
{
    // Shown at its stored place while both screens play.
    Lines s = waitForState([](const Lines &l) {
        const auto bar = find(l, {QStringLiteral("playbar"), QStringLiteral("1")});
        return bar && has(l, {"play", "1", "1"});
    });
    const auto bar = find(s, {QStringLiteral("playbar"), QStringLiteral("1")});
    ASSERT_TRUE(bar) << text(s).toStdString();
    ASSERT_EQ(rectAt(*bar, 2), QRect(BarStart, QSize(250, 40))) << text(s).toStdString();
    EXPECT_TRUE(has(s, {"barplace", "600", "900", "1"})) << text(s).toStdString();
    QThread::msleep(500);
    const QImage shown = shot(QStringLiteral("playbar-shown.png"));
    ASSERT_FALSE(shown.isNull());

    // A drag on the play picture moves the bar by the pointer's way.
    QProcess drag;
    drag.setProcessEnvironment(env);
    const QPoint grab = BarStart + QPoint(55, 20); // the play picture, beside the keys
    const QStringList way = {"mousemove", "--sync", QString::number(grab.x()), QString::number(grab.y()),
                             "mousedown", "1", "sleep", "0.2", "mousemove", QString::number(grab.x() + 40),
                             QString::number(grab.y() - 40), "sleep", "0.2", "mousemove",
                             QString::number(grab.x() + 100), QString::number(grab.y() - 100), "sleep", "0.2",
                             "mouseup", "1"};
    drag.start(xdotool, way);
    ASSERT_TRUE(drag.waitForFinished(20000) && drag.exitCode() == 0) << "xdotool failed";
    const QPoint moved = BarStart + QPoint(100, -100);
    s = waitForState([&](const Lines &l) {
        return has(l, {"barplace", QString::number(moved.x()), QString::number(moved.y()), "1"});
    });
    const auto at = find(s, {QStringLiteral("playbar"), QStringLiteral("1")});
    ASSERT_TRUE(at) << text(s).toStdString();
    EXPECT_EQ(rectAt(*at, 2).topLeft(), moved) << text(s).toStdString();
    EXPECT_TRUE(has(s, {"barplace", QString::number(moved.x()), QString::number(moved.y()), "1"}))
        << text(s).toStdString();

    // Next page on the bar's screen (screen 1): its page 2 shows green,
    // screen 2 stays on red.
    const auto page = [](const Lines &l, const char *screen) {
        const auto line = find(l, {QStringLiteral("screen"), QString::fromLatin1(screen)});
        return line ? line->value(4).toInt() : -1;
    };
    const int page1 = page(s, "1"), page2 = page(s, "2");
    ASSERT_GT(page1, 0) << text(s).toStdString();
    key(moved, Forward);
    s = waitForState([&](const Lines &l) { return page(l, "1") == page1 + 1; });
    EXPECT_EQ(page(s, "1"), page1 + 1) << text(s).toStdString();
    EXPECT_EQ(page(s, "2"), page2) << text(s).toStdString();
    QThread::msleep(800);
    const QImage turned = shot(QStringLiteral("playbar-next-page.png"));
    ASSERT_FALSE(turned.isNull());
    EXPECT_GT(test::share(turned, Screen1.adjusted(20, 20, -20, -20), Green), 0.5);
    EXPECT_GT(test::share(turned, Screen2.adjusted(20, 20, -20, -20), Red), 0.5);

    // Pause; turned while paused, screen 1 shows its next page (blue), then
    // back again its page before (green), and stays paused; play, stop.
    key(moved, Pause);
    s = waitForState([](const Lines &l) { return has(l, {"screen", "1", "1", "1"}); });
    EXPECT_TRUE(has(s, {"screen", "1", "1", "1"})) << text(s).toStdString();
    const auto pausedTurn = [&](QPoint turnKey, int wantPage, ColorRef colour, const QString &name) {
        key(moved, turnKey);
        const Lines l = waitForState([&](const Lines &st) {
            return page(st, "1") == wantPage && has(st, {"screen", "1", "1", "1"});
        });
        EXPECT_EQ(page(l, "1"), wantPage) << text(l).toStdString();
        EXPECT_TRUE(has(l, {"screen", "1", "1", "1"})) << "screen 1 is not paused again\n" << text(l).toStdString();
        QImage img;
        QElapsedTimer t;
        t.start();
        do {
            img = shot(name);
        } while (!img.isNull() && test::share(img, Screen1.adjusted(20, 20, -20, -20), colour) < 0.5 &&
                 t.elapsed() < 20000);
        ASSERT_FALSE(img.isNull());
        EXPECT_GT(test::share(img, Screen1.adjusted(20, 20, -20, -20), colour), 0.5) << name.toStdString();
        EXPECT_GT(test::share(img, Screen2.adjusted(20, 20, -20, -20), Red), 0.5) << name.toStdString();
    };
    pausedTurn(Forward, page1 + 2, Blue, QStringLiteral("playbar-paused-next.png"));
    pausedTurn(Back, page1 + 1, Green, QStringLiteral("playbar-paused-back.png"));
    // It stands: paused, its page, a while later too.
    QThread::msleep(1500);
    s = state();
    EXPECT_TRUE(has(s, {"screen", "1", "1", "1", QString::number(page1 + 1)})) << text(s).toStdString();
    key(moved, Play);
    s = waitForState([](const Lines &l) { return has(l, {"screen", "1", "1", "0"}); });
    EXPECT_TRUE(has(s, {"screen", "1", "1", "0"})) << text(s).toStdString();
    key(moved, Stop);
    s = waitForState([](const Lines &l) { return has(l, {"screen", "1", "0"}); });
    EXPECT_TRUE(has(s, {"screen", "1", "0"})) << text(s).toStdString();
    EXPECT_TRUE(has(s, {"screen", "2", "1", "0"})) << text(s).toStdString();

    // Close: play-out ends and the editor comes back, the bar hidden.
    key(moved, Close);
    s = waitForState([](const Lines &l) {
        return has(l, {"play", "0", "0"}) && has(l, {"main", "1"}) && has(l, {"playbar", "0"});
    });
    EXPECT_TRUE(has(s, {"play", "0", "0"})) << text(s).toStdString();
    EXPECT_TRUE(has(s, {"main", "1"})) << text(s).toStdString();
    EXPECT_TRUE(has(s, {"playbar", "0"})) << text(s).toStdString();
    EXPECT_TRUE(has(s, {"playout", "1", "0"})) << text(s).toStdString();
    EXPECT_TRUE(has(s, {"barplace", QString::number(moved.x()), QString::number(moved.y()), "0"}))
        << text(s).toStdString();
    QThread::msleep(500);
    const QImage closed = shot(QStringLiteral("playbar-closed.png"));
    ASSERT_FALSE(closed.isNull());

    // The bar's first place: through every key-colour pixel of the skin the
    // root window shows as it does with the bar gone; the skin's own pixels
    // (away from keys, counter and choice) show the bar.
    const QImage skin = consoles::PlayBar_Skin();
    const QRgb keyRgb = rgbFromColorRef(consoles::PlayBar_KeyColor) | 0xFF000000u;
    int keyPixels = 0, rootThrough = 0, bodyPixels = 0, barShows = 0, keyColourSeen = 0;
    for (int y = 0; y < 40; ++y) {
        for (int xx = 0; xx < 250; ++xx) {
            const QPoint p = BarStart + QPoint(xx, y);
            const QRgb a = shown.pixel(p) | 0xFF000000u, b = closed.pixel(p) | 0xFF000000u;
            keyColourSeen += a == keyRgb;
            if ((skin.pixel(xx, y) | 0xFF000000u) == keyRgb) {
                ++keyPixels;
                rootThrough += a == b;
            } else if (y >= 34 && y < 38 && xx >= 110 && xx < 240) {
                // A band of the skin below the keys and the choice.
                ++bodyPixels;
                barShows += a == (skin.pixel(xx, y) | 0xFF000000u);
            }
        }
    }
    ASSERT_GT(keyPixels, 200);
    ASSERT_GT(bodyPixels, 200);
    EXPECT_EQ(keyColourSeen, 0) << "no pixel of the key colour reaches the display";
    EXPECT_EQ(rootThrough, keyPixels) << "the root shows through every key-colour pixel";
    EXPECT_GT(barShows, bodyPixels * 9 / 10) << "the skin shows inside the outline";

    // The dragged place is written to the configuration at the exit.
    ::kill(pid_t(qmplay.processId()), SIGTERM);
    ASSERT_TRUE(qmplay.waitForFinished(30000));
    const QList<QByteArray> lines = test::readFile(folder + QStringLiteral("qmconfig.cfg")).split('\n');
    ASSERT_GT(lines.size(), 2);
    const QString o = QString::fromLatin1(lines[2]);
    EXPECT_EQ(o.mid(7, 5), QString::number(moved.x()).leftJustified(5)) << o.left(20).toStdString();
    EXPECT_EQ(o.mid(12, 5), QString::number(moved.y()).leftJustified(5)) << o.left(20).toStdString();
}

} // namespace
