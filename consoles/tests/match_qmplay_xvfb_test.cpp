// The sports-match console in the real qmplay on a virtual X display, with
// two screens, used as an operator would with the pointer (xdotool): the
// tools menu's entry opens it on the template its settings name, its play
// button starts both screens, the clock starts, A+ three times and B+ make
// 3:1 on the LED screen (pictures of the display), the swap trades the
// sides (B's window now where A's was once screen 1 plays again) while the
// clock runs on and screen 2 keeps playing; with the password lock on and
// no password accepted the settings stay hidden.
#include "consoles/matchmodel.h"
#include "consoles/tests/fixtures/notice_screens/screens.h"
#include "programs/qmplay/tests/qmplay_xvfb_fixture.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "tests/support/testsupport.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace qm;
using test::find;
using test::Lines;
using test::rectAt;
using test::text;
namespace sc = qm::test::screens2;

namespace {

class MatchOnQmplay : public test::QmplayOnXvfb {
protected:
    void SetUp() override
    {
        prepare();
        if (HasFatalFailure())
            return;
        const QString doc1 = folder + QStringLiteral("screen1.zpp"),
                      doc2 = folder + QStringLiteral("screen2.zpp");
        templateDoc = folder + QStringLiteral("match.zpp");
        ASSERT_TRUE(test::writeFile(doc1, sc::bytes(sc::clockPage(QStringLiteral("ONE")))));
        ASSERT_TRUE(test::writeFile(doc2, sc::bytes(sc::clockPage(QStringLiteral("TWO")))));
        ASSERT_TRUE(test::writeFile(templateDoc, sc::bytes(sc::matchTemplate())));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"), sc::config(doc1, doc2, false)));
        // The console's settings: the password lock on, a 45-minute match
        // counted up, the template as its layout.
        consoles::ScoreCfg cfg;
        cfg.scoreText = QStringLiteral("0000100").leftJustified(100, u' ');
        cfg.scoreText.replace(20, 8, QStringLiteral("00:45:00"));
        cfg.scoreText.replace(10, 10, QStringLiteral("0020000700")); // placed clear of the screens
        cfg.fileName = templateDoc;
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmscore.cfg"),
                                    consoles::ScoreCfg_Write(cfg, QStringLiteral("[QMPLAY]"),
                                                             QStringLiteral("0008.70"),
                                                             QDateTime::currentDateTime())));
        env.insert(QStringLiteral("QM_TEST_LOG"), folder + QStringLiteral("boxes.txt"));
        qmplay.setProcessEnvironment(env);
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
    static QString title(const Lines &s)
    {
        const auto t = find(s, {QStringLiteral("title"), QStringLiteral("QM__PlayScore")});
        return t ? t->mid(2).join(u' ') : QString();
    }
    void clickAt(QPoint p) { ASSERT_TRUE(test::clickAt(xdotool, env, p)) << "xdotool failed"; }
    // A click on the console's shown and enabled control `name`.
    void press(const QString &name)
    {
        const Lines s = waitForState([&](const Lines &l) {
            const auto c = control(l, name);
            return c && c->value(2) == u"1" && c->value(3) == u"1";
        });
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
    // Pictures of the display until one satisfies ok (within ms); the last.
    QImage shotUntil(const QString &name, const std::function<bool(const QImage &)> &ok, int ms = 15000)
    {
        QElapsedTimer t;
        t.start();
        QImage img;
        do {
            img = shot(name);
            if (!img.isNull() && ok(img))
                break;
            QThread::msleep(300);
        } while (t.elapsed() < ms);
        return img;
    }
    // The middle of a score window of screen 1 (its text left aside).
    static QRect sideOf(const QRect &w)
    {
        return QRect(sc::Screen1.topLeft() + w.topLeft(), QSize(w.width(), 14));
    }

    QString templateDoc;
};

TEST_F(MatchOnQmplay, ScoresSwapAndClockOnTwoPlayingScreensWithTheSettingsLocked)
{
    // The tools menu, entry 5: the console on its template.
    Lines s = waitForState([](const Lines &l) { return has(l, {"menubar", "CM_MENU_2"}); });
    const auto tools = find(s, {QStringLiteral("menubar"), QStringLiteral("CM_MENU_2")});
    ASSERT_TRUE(tools) << text(s).toStdString();
    clickAt(rectAt(*tools, 2).center());
    s = waitForState([](const Lines &l) { return has(l, {"entry", "I_TOOLS_5", "1", "1"}); });
    const auto entry = find(s, {QStringLiteral("entry"), QStringLiteral("I_TOOLS_5"), QStringLiteral("1")});
    ASSERT_TRUE(entry) << "the console's entry is not shown\n" << text(s).toStdString();
    clickAt(rectAt(*entry, 4).center());
    s = waitForState([](const Lines &l) { return has(l, {"window", "QM__PlayScore"}); });
    ASSERT_TRUE(has(s, {"window", "QM__PlayScore"}))
        << text(s).toStdString() << "\n"
        << test::readFile(folder + QStringLiteral("boxes.txt")).toStdString()
        << (shot(QStringLiteral("match-qmplay-opened.png")).isNull() ? ""
                                                                     : "(picture match-qmplay-opened.png)");
    EXPECT_EQ(shown(s, QStringLiteral("SSpPageNo")), QStringLiteral("0:0"));
    const auto a = control(s, QStringLiteral("CmdMode1"));
    ASSERT_TRUE(a) << text(s).toStdString();
    EXPECT_EQ(a->value(3), u"0") << "the score buttons wait for the clock";

    // Its play button: both screens play, the template on screen 1.
    press(QStringLiteral("ToolbarMenu7"));
    s = waitForState([](const Lines &l) {
        return has(l, {"screen", "1", "1"}) && has(l, {"screen", "2", "1"});
    });
    ASSERT_TRUE(has(s, {"screen", "1", "1"}) && has(s, {"screen", "2", "1"})) << text(s).toStdString();
    ASSERT_TRUE(has(s, {"window", "QM__PlayScore"})) << "the console stays up while playing\n"
                                                     << text(s).toStdString();

    // Start, A+ three times, B+.
    press(QStringLiteral("ToolbarMenu1"));
    for (int i = 0; i < 3; ++i) {
        press(QStringLiteral("CmdMode1"));
        const QString want = QStringLiteral("%1:0").arg(i + 1);
        s = waitForState([&](const Lines &l) { return shown(l, QStringLiteral("SSpPageNo")) == want; });
        ASSERT_EQ(shown(s, QStringLiteral("SSpPageNo")), want);
    }
    press(QStringLiteral("CmdMode5"));
    s = waitForState([](const Lines &l) { return shown(l, QStringLiteral("SSpPageNo")) == u"3:1"; });
    ASSERT_EQ(shown(s, QStringLiteral("SSpPageNo")), QStringLiteral("3:1")) << text(s).toStdString();
    EXPECT_EQ(shown(s, QStringLiteral("SSpMode0")), QStringLiteral("3:0"));
    const QImage before = shotUntil(QStringLiteral("match-qmplay-3-1.png"), [](const QImage &img) {
        return test::share(img, sideOf(sc::ScoreA), sc::Red) > 0.5 &&
               test::share(img, sideOf(sc::ScoreB), sc::Green) > 0.5;
    });
    ASSERT_FALSE(before.isNull());
    EXPECT_GT(test::share(before, sideOf(sc::ScoreA), sc::Red), 0.5) << "A on the left of screen 1";
    EXPECT_GT(test::share(before, sideOf(sc::ScoreB), sc::Green), 0.5) << "B on the right of screen 1";

    // The swap: the sides trade places, the clock runs on, screen 2 plays on.
    press(QStringLiteral("CmdNoNo1"));
    s = waitForState([](const Lines &l) { return shown(l, QStringLiteral("SSpPageNo")) == u"1:3"; });
    ASSERT_EQ(shown(s, QStringLiteral("SSpPageNo")), QStringLiteral("1:3")) << text(s).toStdString();
    EXPECT_TRUE(has(s, {"screen", "1", "0"})) << "the swap stops the console's screen\n"
                                              << text(s).toStdString();
    EXPECT_TRUE(has(s, {"screen", "2", "1"})) << text(s).toStdString();
    // The caption ends with the match clock "HH:NN:SS": it goes on.
    const auto clock = [](const Lines &l) { return title(l).section(u' ', -1); };
    const QString c1 = clock(s);
    s = waitForState([&](const Lines &l) { return clock(l).size() == 8 && clock(l) > c1; }, 8000);
    EXPECT_GT(clock(s), c1) << "the match clock in the console's caption stands still: "
                            << title(s).toStdString();

    // Screen 1 (the console's screen) stopped for the swap and plays again
    // from the play bar: B's window where A's was.
    s = waitForState([](const Lines &l) { return has(l, {"playbar", "1"}); });
    const auto bar = find(s, {QStringLiteral("playbar"), QStringLiteral("1")});
    ASSERT_TRUE(bar) << text(s).toStdString();
    clickAt(rectAt(*bar, 2).topLeft() + QPoint(62 + 8, 12 + 8));
    s = waitForState([](const Lines &l) { return has(l, {"screen", "1", "1"}); });
    ASSERT_TRUE(has(s, {"screen", "1", "1"})) << text(s).toStdString();
    const QImage swapped = shotUntil(QStringLiteral("match-qmplay-swapped.png"), [](const QImage &img) {
        return test::share(img, sideOf(sc::ScoreA), sc::Green) > 0.5 &&
               test::share(img, sideOf(sc::ScoreB), sc::Red) > 0.5;
    });
    ASSERT_FALSE(swapped.isNull());
    EXPECT_GT(test::share(swapped, sideOf(sc::ScoreA), sc::Green), 0.5) << "B's window on the left";
    EXPECT_GT(test::share(swapped, sideOf(sc::ScoreB), sc::Red), 0.5) << "A's window on the right";
    EXPECT_TRUE(has(s, {"screen", "2", "1"})) << text(s).toStdString();

    // Locked, and no password accepted: the settings stay hidden.
    press(QStringLiteral("ToolbarMenu10"));
    QThread::msleep(500);
    s = state();
    const auto tabs = control(s, QStringLiteral("SSTabMode"));
    ASSERT_TRUE(tabs) << text(s).toStdString();
    EXPECT_EQ(tabs->value(2), u"0") << "the settings panel shows without the password";
}

} // namespace
