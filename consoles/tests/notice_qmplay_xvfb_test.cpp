// The notice manager in the real qmplay on a virtual X display, two screens
// playing their clock pages, used as an operator would with the pointer and
// the keys (xdotool): the play bar's tools menu opens it (the bar goes); a
// generated 3 s clip chosen in its video tab's file panel, shown at its size,
// inserted on screen 1 alone holds that screen's pages under it (pictures of
// the display: the clip over screen 1) while screen 2's clock goes on, and
// ends by itself after the clip, screen 1's clock back; the manager's close
// brings the play bar back.
#include "consoles/tests/fixtures/notice_screens/screens.h"
#include "hosted/media/tests/clips.h"
#include "programs/qmplay/tests/qmplay_xvfb_fixture.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace qm;
using test::find;
using test::Lines;
using test::rectAt;
using test::text;
namespace sc = qm::test::screens2;

namespace {

const QString Window = QStringLiteral("QM__PlayLive");

class NoticeOnQmplay : public test::QmplayOnXvfb {
protected:
    void SetUp() override
    {
        prepare();
        if (HasFatalFailure())
            return;
        const QString doc1 = folder + QStringLiteral("screen1.zpp"),
                      doc2 = folder + QStringLiteral("screen2.zpp");
        ASSERT_TRUE(test::writeFile(doc1, sc::bytes(sc::clockPage(QStringLiteral("ONE")))));
        ASSERT_TRUE(test::writeFile(doc2, sc::bytes(sc::clockPage(QStringLiteral("TWO")))));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"), sc::config(doc1, doc2, true)));
        env.insert(QStringLiteral("QM_TEST_LOG"), folder + QStringLiteral("boxes.txt"));
        launch();
    }

    static bool has(const Lines &s, const QStringList &line) { return find(s, line).has_value(); }
    static std::optional<QStringList> control(const Lines &s, const QString &name)
    {
        return find(s, {QStringLiteral("control"), name});
    }
    static QString shown(const Lines &s, const QString &name)
    {
        const auto c = control(s, name);
        return c ? c->mid(8).join(u' ') : QString();
    }
    static int noticeState(const Lines &s, int screen)
    {
        const auto l = find(s, {QStringLiteral("notice"), QString::number(screen)});
        return l ? l->value(2).toInt() : -1;
    }
    // 1 while only the screen's notice area steps (its pages are held).
    static int noticeOnly(const Lines &s, int screen)
    {
        const auto l = find(s, {QStringLiteral("notice"), QString::number(screen)});
        return l ? l->value(3).toInt() : -1;
    }
    QString boxes() { return QString::fromUtf8(test::readFile(folder + QStringLiteral("boxes.txt"))); }

    bool xdo(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(xdotool, args);
        return p.waitForFinished(20000) && p.exitCode() == 0;
    }
    void clickAt(QPoint p) { ASSERT_TRUE(test::clickAt(xdotool, env, p)) << "xdotool failed"; }
    void keys(const QStringList &k)
    {
        ASSERT_TRUE(
            xdo(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + k));
    }
    void type(const QString &t)
    {
        ASSERT_TRUE(xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), t}));
    }

    // The state once control `name` is shown (and enabled when asked).
    Lines waitControl(const QString &name, bool enabled = true)
    {
        return waitForState([&](const Lines &l) {
            const auto c = control(l, name);
            return c && c->value(2) == u"1" && (!enabled || c->value(3) == u"1");
        });
    }
    // A click on the shown and enabled control `name`.
    void press(const QString &name)
    {
        const Lines s = waitControl(name);
        const auto c = control(s, name);
        ASSERT_TRUE(c && c->value(2) == u"1" && c->value(3) == u"1")
            << name.toStdString() << " not shown and enabled\n"
            << text(s).toStdString();
        clickAt(rectAt(*c, 4).center());
    }
    QImage shot(const QString &name)
    {
        return test::grabDisplay(QStringLiteral(QM_XSHOT), env, QStringLiteral(QM_XVFB_SHOT_DIR "/") + name);
    }
    // Pixels of a band of a screen that are not near black.
    static int lit(const QImage &img, const QRect &screen, const QRect &band)
    {
        const QRect r = band.translated(screen.topLeft()) & img.rect();
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb p = img.pixel(x, y);
                n += std::max({qRed(p), qGreen(p), qBlue(p)}) > 100;
            }
        return n;
    }
    // White pixels of a picture (the clocks' letters).
    static int white(const QImage &img)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                n += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
            }
        return n;
    }
    // Pixels of a screen near magenta (the clip's colour through the decoder).
    static int magentaPixels(const QImage &img, const QRect &screen)
    {
        const QRect r = screen & img.rect();
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb p = img.pixel(x, y);
                n += qRed(p) > 190 && qGreen(p) < 70 && qBlue(p) > 190;
            }
        return n;
    }
    static QImage band(const QImage &img, const QRect &screen, const QRect &b)
    {
        return img.copy(b.translated(screen.topLeft()));
    }
    // Both screens play with the play bar shown, their bottoms black; the
    // bar's tools key, its first entry: the notice manager, the bar gone.
    void openManager()
    {
        Lines s = waitForState([](const Lines &l) {
            return has(l, {"playbar", "1"}) && has(l, {"screen", "1", "1"}) && has(l, {"screen", "2", "1"});
        });
        const auto bar = find(s, {QStringLiteral("playbar"), QStringLiteral("1")});
        ASSERT_TRUE(bar && has(s, {"screen", "1", "1"}) && has(s, {"screen", "2", "1"}))
            << text(s).toStdString();
        const QPoint barAt = rectAt(*bar, 2).topLeft();
        QThread::msleep(1000);
        const QImage before = shot(QStringLiteral("notice-qmplay-before.png"));
        ASSERT_FALSE(before.isNull());
        ASSERT_LT(lit(before, sc::Screen1, sc::BottomBand), 20)
            << "the bottom of screen 1 is not black at first";
        ASSERT_LT(lit(before, sc::Screen2, sc::BottomBand), 20)
            << "the bottom of screen 2 is not black at first";

        // The bar's tools key, its first entry: the notice manager, the bar gone.
        clickAt(barAt + QPoint(172 + 8, 12 + 8));
        s = waitForState([](const Lines &l) { return has(l, {"entry", "I_PLAY_Show_0", "1", "1"}); });
        const auto entry =
            find(s, {QStringLiteral("entry"), QStringLiteral("I_PLAY_Show_0"), QStringLiteral("1")});
        ASSERT_TRUE(entry) << text(s).toStdString();
        clickAt(rectAt(*entry, 4).center());
        s = waitForState([](const Lines &l) {
            return has(l, {"window", Window}) && has(l, {"playbar", "0"});
        });
        ASSERT_TRUE(has(s, {"window", Window})) << text(s).toStdString() << boxes().toStdString();
        EXPECT_TRUE(has(s, {"playbar", "0"})) << "the play bar stays while the notice manager shows";
    }
    // The manager's close: the play bar comes back, no box was shown.
    void closeManager()
    {
        press(QStringLiteral("ToolbarLive7"));
        Lines s = waitForState([](const Lines &l) {
            return !has(l, {"window", Window}) && has(l, {"playbar", "1"});
        });
        EXPECT_FALSE(has(s, {"window", Window})) << text(s).toStdString();
        EXPECT_TRUE(has(s, {"playbar", "1"})) << text(s).toStdString();
        EXPECT_TRUE(boxes().isEmpty()) << boxes().toStdString();
    }
};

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
    // Its page and clock are back.
    t.restart();
    do {
        QThread::msleep(300);
        img = shot(QStringLiteral("notice-qmplay-clip-ended.png"));
        ASSERT_FALSE(img.isNull());
    } while (magentaPixels(img, sc::Screen1) > 0 && t.elapsed() < 6000);
    EXPECT_EQ(magentaPixels(img, sc::Screen1), 0) << "the clip stays on screen 1";
    EXPECT_GT(white(band(img, sc::Screen1, sc::ClockBand)), 100) << "screen 1's clock is not back";

    closeManager();
}

} // namespace
