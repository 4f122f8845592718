// The notice manager in the real qmplay on a virtual X display, two screens
// playing their clock pages, used as an operator would with the pointer and
// the keys (xdotool): the play bar's tools menu opens it (the bar goes); a
// generated 3 s clip chosen in its video tab's file panel, shown at its size,
// inserted on screen 1 alone holds that screen's pages under it (pictures of
// the display: the clip over screen 1) while screen 2's clock goes on, and
// ends by itself after the clip, screen 1's clock back; the manager's close
// brings the play bar back.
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

TEST_F(NoticeOnQmplay, AClipOnScreenOneHoldsItsClockWhileScreenTwoGoesOnAndEndsByItself)
{
    openManager();
    if (HasFatalFailure())
        return;
    Lines s;
    // A 3 s clip (a solid magenta picture) on screen 1 alone.
    QString why;
    test::ClipRecipe recipe;
    recipe.ms = 3000;
    recipe.size = QSize(160, 50);
    recipe.picture = QStringLiteral("#FF00FF");
    recipe.sound = false;
    const QString clip = test::makeClip(recipe, &why);
    ASSERT_FALSE(clip.isEmpty()) << why.toStdString();
    const QString clipFolder = folder + QStringLiteral("clips/");
    ASSERT_TRUE(QDir().mkpath(clipFolder));
    ASSERT_TRUE(QFile::copy(clip, clipFolder + QStringLiteral("clip.mp4")));

    const auto tab = [](const Lines &l, int i) {
        return find(l, {QStringLiteral("tab"), QStringLiteral("SSTabMode"), QString::number(i)});
    };
    s = waitForState([&](const Lines &l) { return tab(l, 2).has_value(); });
    ASSERT_TRUE(tab(s, 2)) << text(s).toStdString();
    clickAt(rectAt(*tab(s, 2), 4).center());
    s = waitForState([](const Lines &l) { return shown(l, QStringLiteral("SSTabMode")) == u"2"; });
    ASSERT_EQ(shown(s, QStringLiteral("SSTabMode")), QStringLiteral("2")) << text(s).toStdString();
    // The file panel's folder, then a double click on the clip.
    press(QStringLiteral("TextFilePlay0"));
    keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
    type(clipFolder);
    keys({QStringLiteral("Return")});
    s = waitForState([](const Lines &l) {
        for (const QStringList &r : l)
            if (r.value(0) == u"row" && r.value(3) == u"clip.mp4")
                return true;
        return false;
    });
    std::optional<QStringList> row;
    for (const QStringList &r : s)
        if (r.value(0) == u"row" && r.value(3) == u"clip.mp4")
            row = r;
    ASSERT_TRUE(row) << text(s).toStdString();
    const QPoint rowAt = rectAt(*row, 4).center();
    ASSERT_TRUE(xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(rowAt.x()),
                     QString::number(rowAt.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                     QStringLiteral("2"), QStringLiteral("1")}));
    QThread::msleep(500);
    // Shown at its own size in the middle: the page's clock stays in sight.
    press(QStringLiteral("NoticeVideoPanel/QComboBox0"));
    QThread::msleep(300);
    keys({QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    press(QStringLiteral("ComboScreen"));
    QThread::msleep(300);
    keys({QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Return")});
    s = waitForState(
        [](const Lines &l) { return shown(l, QStringLiteral("ComboScreen")).startsWith(u"1."); });
    ASSERT_TRUE(shown(s, QStringLiteral("ComboScreen")).startsWith(u"1.")) << text(s).toStdString();
    const QString mode = shown(s, QStringLiteral("NoticeVideoPanel/QComboBox0"));

    // Inserted: screen 1's clock stands while the clip plays, screen 2's
    // goes on; the notice ends by itself after the clip.
    press(QStringLiteral("ToolbarLive12"));
    s = waitForState([](const Lines &l) { return noticeState(l, 1) > 0; });
    ASSERT_GT(noticeState(s, 1), 0) << text(s).toStdString() << boxes().toStdString();
    EXPECT_EQ(noticeState(s, 2), 0);
    // The clip on the display first; then, while it plays, screen 1's clock
    // band stays as it was and screen 2's changes.
    QElapsedTimer t;
    t.start();
    QImage img;
    int pictures = 0;
    do {
        img = shot(QStringLiteral("notice-qmplay-clip-%1.png").arg(pictures++));
        ASSERT_FALSE(img.isNull());
    } while (magentaPixels(img, sc::Screen1) < 2000 && t.elapsed() < 10000);
    ASSERT_GE(magentaPixels(img, sc::Screen1), 2000)
        << "the clip does not show on screen 1 (display mode " << mode.toStdString() << ")";
    // While it plays screen 1's pages are held (the clip's window covers
    // the screen, the clip at its size in the middle) and screen 2's clock
    // goes on.
    s = state();
    EXPECT_EQ(noticeOnly(s, 1), 1) << "screen 1's pages step on under the clip\n" << text(s).toStdString();
    EXPECT_EQ(noticeOnly(s, 2), 0) << text(s).toStdString();
    const QRect clipPlace(QPoint((sc::ScreenSize.width() - 160) / 2, (sc::ScreenSize.height() - 50) / 2),
                          QSize(160, 50));
    EXPECT_GT(magentaPixels(img, clipPlace.translated(sc::Screen1.topLeft()).adjusted(4, 4, -4, -4)),
              140 * 40)
        << "the clip is not at its size in the middle";
    EXPECT_EQ(white(band(img, sc::Screen1, sc::ClockBand)), 0) << "screen 1's clock shows through the clip";
    const QImage firstTwo = band(img, sc::Screen2, sc::ClockBand);
    int twoChanged = 0, during = 0;
    t.restart();
    while (t.elapsed() < 2000) {
        QThread::msleep(250);
        img = shot(QStringLiteral("notice-qmplay-clip-%1.png").arg(pictures++));
        ASSERT_FALSE(img.isNull());
        if (magentaPixels(img, sc::Screen1) < 2000)
            break; // the clip is over
        ++during;
        twoChanged += band(img, sc::Screen2, sc::ClockBand) != firstTwo;
    }
    EXPECT_GE(during, 2) << "too few pictures while the clip played";
    EXPECT_GT(twoChanged, 0) << "screen 2's clock stood";
    s = waitForState([](const Lines &l) { return noticeState(l, 1) == 0 && noticeOnly(l, 1) == 0; }, 20000);
    EXPECT_EQ(noticeState(s, 1), 0) << "the clip's notice did not end by itself\n" << text(s).toStdString();
    EXPECT_EQ(noticeOnly(s, 1), 0) << "screen 1's pages stay held after the clip";
    // Its page and clock are back (the clip's picture goes with its
    // window, the clock shows again at its next second).
    t.restart();
    do {
        QThread::msleep(300);
        img = shot(QStringLiteral("notice-qmplay-clip-ended.png"));
        ASSERT_FALSE(img.isNull());
    } while ((magentaPixels(img, sc::Screen1) > 0 || white(band(img, sc::Screen1, sc::ClockBand)) <= 100) &&
             t.elapsed() < 6000);
    EXPECT_EQ(magentaPixels(img, sc::Screen1), 0) << "the clip stays on screen 1";
    EXPECT_GT(white(band(img, sc::Screen1, sc::ClockBand)), 100) << "screen 1's clock is not back";

    closeManager();
}

} // namespace
