// The notice manager in the real qmplay on a virtual X display, two screens
// playing their clock pages, used as an operator would with the pointer and
// the keys (xdotool): the play bar's tools menu opens it (the bar goes), a
// line typed, its size chosen, the bottom place, inserted on all screens:
// pictures of the display show it at both screens' bottoms; its end takes it
// away. A generated 3 s clip inserted on screen 1 holds that screen's page
// (its clock stands) while screen 2's clock goes on, and the notice ends by
// itself after the clip; the manager's close brings the play bar back.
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
    // Pixels of a band of a screen brighter than dark grey.
    static int lit(const QImage &img, const QRect &screen, const QRect &band)
    {
        const QRect r = band.translated(screen.topLeft()) & img.rect();
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qGray(img.pixel(x, y)) > 80;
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
};

TEST_F(NoticeOnQmplay, LineOnBothBottomsThenAClipHoldsScreenOneAndEndsByItself)
{
    // Both screens play; the play bar shows.
    Lines s = waitForState([](const Lines &l) {
        return has(l, {"playbar", "1"}) && has(l, {"screen", "1", "1"}) && has(l, {"screen", "2", "1"});
    });
    const auto bar = find(s, {QStringLiteral("playbar"), QStringLiteral("1")});
    ASSERT_TRUE(bar && has(s, {"screen", "1", "1"}) && has(s, {"screen", "2", "1"})) << text(s).toStdString();
    const QPoint barAt = rectAt(*bar, 2).topLeft();
    QThread::msleep(1000);
    const QImage before = shot(QStringLiteral("notice-qmplay-before.png"));
    ASSERT_FALSE(before.isNull());
    ASSERT_LT(lit(before, sc::Screen1, sc::BottomBand), 20) << "the bottom of screen 1 is not black at first";
    ASSERT_LT(lit(before, sc::Screen2, sc::BottomBand), 20) << "the bottom of screen 2 is not black at first";

    // The bar's tools key, its first entry: the notice manager, the bar gone.
    clickAt(barAt + QPoint(172 + 8, 12 + 8));
    s = waitForState([](const Lines &l) { return has(l, {"entry", "I_PLAY_Show_0", "1", "1"}); });
    const auto entry =
        find(s, {QStringLiteral("entry"), QStringLiteral("I_PLAY_Show_0"), QStringLiteral("1")});
    ASSERT_TRUE(entry) << text(s).toStdString();
    clickAt(rectAt(*entry, 4).center());
    s = waitForState([](const Lines &l) { return has(l, {"window", Window}) && has(l, {"playbar", "0"}); });
    ASSERT_TRUE(has(s, {"window", Window})) << text(s).toStdString() << boxes().toStdString();
    EXPECT_TRUE(has(s, {"playbar", "0"})) << "the play bar stays while the notice manager shows";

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
    s = waitForState([&](const Lines &l) { return tab(l, 1).has_value(); });
    ASSERT_TRUE(tab(s, 1)) << text(s).toStdString();
    clickAt(rectAt(*tab(s, 1), 4).center());
    s = waitForState([](const Lines &l) { return shown(l, QStringLiteral("SSTabMode")) == u"1"; });
    ASSERT_EQ(shown(s, QStringLiteral("SSTabMode")), QStringLiteral("1")) << text(s).toStdString();
    // The file panel's folder, then a double click on the clip.
    press(QStringLiteral("TextFileBox"));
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
    press(QStringLiteral("ComboScreen"));
    QThread::msleep(300);
    keys({QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("Return")});

    // Inserted: screen 1's clock stands while the clip plays, screen 2's
    // goes on; the notice ends by itself after the clip.
    press(QStringLiteral("ToolbarLive12"));
    s = waitForState([](const Lines &l) { return noticeState(l, 1) > 0; });
    ASSERT_GT(noticeState(s, 1), 0) << text(s).toStdString() << boxes().toStdString();
    EXPECT_EQ(noticeState(s, 2), 0);
    QElapsedTimer t;
    t.start();
    QImage firstOne, firstTwo;
    int oneChanged = 0, twoChanged = 0, magenta = 0, pictures = 0, litOne = 1 << 30;
    while (t.elapsed() < 2500) {
        const QImage img = shot(QStringLiteral("notice-qmplay-clip.png"));
        ASSERT_FALSE(img.isNull());
        const QImage one = band(img, sc::Screen1, sc::ClockBand), two = band(img, sc::Screen2, sc::ClockBand);
        litOne = std::min(litOne, lit(img, sc::Screen1, sc::ClockBand));
        if (pictures++ == 0) {
            firstOne = one;
            firstTwo = two;
        } else {
            oneChanged += one != firstOne;
            twoChanged += two != firstTwo;
        }
        magenta = std::max(magenta, magentaPixels(img, sc::Screen1));
        QThread::msleep(300);
    }
    EXPECT_GT(magenta, 2000) << "the clip does not show on screen 1";
    EXPECT_GT(litOne, 100) << "screen 1's clock is hidden under the clip";
    EXPECT_EQ(oneChanged, 0) << "screen 1's clock went on beside the clip";
    EXPECT_GT(twoChanged, 0) << "screen 2's clock stood";
    s = waitForState([](const Lines &l) { return noticeState(l, 1) == 0; }, 20000);
    EXPECT_EQ(noticeState(s, 1), 0) << "the clip's notice did not end by itself\n" << text(s).toStdString();

    // The manager's close: the play bar comes back.
    press(QStringLiteral("ToolbarLive7"));
    s = waitForState([](const Lines &l) { return !has(l, {"window", Window}) && has(l, {"playbar", "1"}); });
    EXPECT_FALSE(has(s, {"window", Window})) << text(s).toStdString();
    EXPECT_TRUE(has(s, {"playbar", "1"})) << text(s).toStdString();
    EXPECT_TRUE(boxes().isEmpty()) << boxes().toStdString();
}

} // namespace
