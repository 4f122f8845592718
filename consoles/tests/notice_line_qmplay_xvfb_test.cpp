// The notice manager in the real qmplay on a virtual X display, two screens
// playing their clock pages, used as an operator would with the pointer and
// the keys (xdotool): the play bar's tools menu opens it; a line typed, its
// size chosen, the bottom place, inserted on all screens: pictures of the
// display show it at both screens' bottoms while the pages play on above
// it; its end takes it away; the manager's close brings the play bar back.
#include "consoles/tests/fixtures/notice_screens/manager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

using namespace qm;
using test::find;
using test::Lines;
using test::NoticeOnQmplay;
using test::rectAt;
using test::text;
namespace sc = qm::test::screens2;

namespace {

TEST_F(NoticeOnQmplay, ALineTypedAndInsertedOnAllScreensShowsAtBothBottomsUntilItsEnd)
{
    openManager();
    if (HasFatalFailure())
        return;
    Lines s;
    // The line typed, its size, the bottom place, all screens.
    press(QStringLiteral("TextWord"));
    keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
    type(QStringLiteral("NOTICE 29"));
    s = waitForState([](const Lines &l) { return shown(l, QStringLiteral("TextWord")) == u"NOTICE 29"; });
    ASSERT_EQ(shown(s, QStringLiteral("TextWord")), QStringLiteral("NOTICE 29")) << text(s).toStdString();
    press(QStringLiteral("ComboWordSize"));
    keys({QStringLiteral("ctrl+a")});
    type(QStringLiteral("28"));
    keys({QStringLiteral("Return")});
    s = waitForState(
        [](const Lines &l) { return shown(l, QStringLiteral("ComboWordSize")).startsWith(u"28"); });
    EXPECT_TRUE(shown(s, QStringLiteral("ComboWordSize")).startsWith(u"28")) << text(s).toStdString();
    if (!control(s, QStringLiteral("ComboModeNo0")) ||
        control(s, QStringLiteral("ComboModeNo0"))->value(2) != u"1")
        press(QStringLiteral("ToolbarNext11")); // the effect frame
    press(QStringLiteral("ComboModeNo0"));
    QThread::msleep(300);
    keys({QStringLiteral("End"), QStringLiteral("Return")});
    press(QStringLiteral("ComboScreen"));
    QThread::msleep(300);
    keys({QStringLiteral("Home"), QStringLiteral("Return")});
    s = waitForState([](const Lines &l) { return has(l, {"control", "ComboModeNo0"}); });
    const QString bottom = shown(s, QStringLiteral("ComboModeNo0"));
    const QString all = shown(s, QStringLiteral("ComboScreen"));

    // Inserted on all screens: the line at both bottoms.
    press(QStringLiteral("ToolbarLive9"));
    s = waitForState([](const Lines &l) { return noticeState(l, 1) > 0 && noticeState(l, 2) > 0; });
    ASSERT_TRUE(noticeState(s, 1) > 0 && noticeState(s, 2) > 0)
        << "place " << bottom.toStdString() << ", target " << all.toStdString() << "\n"
        << text(s).toStdString() << boxes().toStdString();
    QThread::msleep(2000);
    const QImage inserted = shot(QStringLiteral("notice-qmplay-line.png"));
    ASSERT_FALSE(inserted.isNull());
    EXPECT_GT(lit(inserted, sc::Screen1, sc::BottomBand), 150) << "no line at the bottom of screen 1";
    EXPECT_GT(lit(inserted, sc::Screen2, sc::BottomBand), 150) << "no line at the bottom of screen 2";
    // The pages play on above it.
    EXPECT_GT(lit(inserted, sc::Screen1, sc::TextBand), 100);
    EXPECT_GT(lit(inserted, sc::Screen2, sc::TextBand), 100);

    // Its end: gone from both.
    press(QStringLiteral("ToolbarLive10"));
    s = waitForState([](const Lines &l) { return noticeState(l, 1) == 0 && noticeState(l, 2) == 0; });
    EXPECT_TRUE(noticeState(s, 1) == 0 && noticeState(s, 2) == 0) << text(s).toStdString();
    QThread::msleep(1200);
    const QImage ended = shot(QStringLiteral("notice-qmplay-line-ended.png"));
    ASSERT_FALSE(ended.isNull());
    EXPECT_LT(lit(ended, sc::Screen1, sc::BottomBand), 20) << "the line stays on screen 1";
    EXPECT_LT(lit(ended, sc::Screen2, sc::BottomBand), 20) << "the line stays on screen 2";

    closeManager();
}

} // namespace
