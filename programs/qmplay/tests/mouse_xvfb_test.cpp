// The editor program on a virtual X display, playing a one-page document on
// two display screens in its play-out windows, under real pointer events
// (the X test extension, driven by xdotool): a right click on a play-out
// window opens the play menu at the pointer, and its "Black Screen" entry
// blacks the screen; Shift, Ctrl and a click leave the play-out display and
// bring the editor's main window back; Ctrl and a drag move the play-out
// window, and Shift and a click stop the play of its screen. What the program's windows do
// comes from its test switch QM_TEST_STATE (SIGUSR2), what the display
// shows from screenshots.

#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "render/picturebox.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>

using namespace qm;

namespace {

const QSize ScreenSize(320, 180);
const QRect Screen1(QPoint(1400, 40), ScreenSize);
const QRect Screen2(QPoint(1400, 400), ScreenSize);
const QRect MainPlace(0, 0, 1000, 700);
constexpr ColorRef Green = 0x00FF00;

// One page of a minute: one window over the whole screen with white letters
// on green.
QByteArray document()
{
    ScreenLayout l = test::fullScreenPages(ScreenSize);
    ItemTexts &it = l.page(1).item(itemSlot(0, 0));
    setColumns(it.FileInfo, 1, 2, QStringLiteral("01"));
    setColumns(it.FileInfo, 4, 8, QStringLiteral("0000FF00"));
    setColumns(it.FileMove, 1, 4, QStringLiteral("0001"));
    setColumns(it.FileMove, 9, 4, QStringLiteral("0000"));
    setColumns(it.FileMove, 13, 4, QStringLiteral("0030"));
    setColumns(it.FileMove, 21, 6, QStringLiteral("000060"));
    setColumns(it.FileMove, 27, 4, QStringLiteral("0004"));
    setColumns(it.FileMove, 31, 5, QStringLiteral("00001"));
    it.FileFont = test::fontColumns(12, QStringLiteral("00FFFFFF"));
    setColumns(it.FileFont, 24, 3, QStringLiteral("100"));
    setColumns(it.FileFont, 36, 8, QStringLiteral("00000001"));
    setColumns(it.FileFont, 47, 8, QStringLiteral("00000000"));
    it.FileText = QStringLiteral("P1");
    return test::documentBytes(l, ScreenSize);
}

using test::share;

// What the program's state report says, one fact a line, split at blanks.
struct State {
    QList<QStringList> lines;

    // The first line of a kind ("main", "play") whose next words are `key`.
    std::optional<QStringList> find(const QString &kind, const QStringList &key = {}) const
    {
        return test::find(lines, QStringList{kind} + key);
    }
    // Words 1 .. of a line as numbers.
    static QList<int> numbers(const QStringList &l, int from)
    {
        QList<int> out;
        for (int i = from; i < l.size(); ++i)
            out << l[i].toInt();
        return out;
    }
    static QRect rect(const QStringList &l, int from)
    {
        const QList<int> n = numbers(l, from);
        return n.size() >= 4 ? QRect(n[0], n[1], n[2], n[3]) : QRect();
    }
    QString text() const { return test::text(lines); }
};

class QmplayMouseOnXvfb : public ::testing::Test {
protected:
    test::VirtualDisplay x;
    QTemporaryDir dir;
    QString folder, statePath, xdotool;
    QProcessEnvironment env;
    QProcess qmplay;

    void SetUp() override
    {
        ASSERT_TRUE(x.start()) << "Xvfb (Debian package xvfb) did not start";
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(xdotool.isEmpty())
            << "xdotool (Debian package xdotool) is needed for the pointer events";
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + u'/';
        ASSERT_TRUE(test::prepareProgramFolder(folder, 1));
        const QString doc = folder + QStringLiteral("green.zpp");
        ASSERT_TRUE(test::writeFile(doc, document()));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                                    test::autoPlayConfig({Screen1, Screen2}, MainPlace, doc)));
        statePath = folder + QStringLiteral("state.txt");
        env = test::reportingEnvironment(x, folder);
        env.insert(QStringLiteral("QM_TEST_STATE"), statePath);
        ASSERT_TRUE(test::startProgram(qmplay, folder, env));
        ASSERT_FALSE(test::waitForReport(test::reportFile(folder), qmplay).isEmpty())
            << "no report from qmplay";
        // Both screens play out, and the display shows them.
        const State playing = waitForState([](const State &s) {
            const auto play = s.find(QStringLiteral("play"));
            return play && play->value(1) == u"1" && play->value(2) == u"1" &&
                   s.find(QStringLiteral("playout"), {QStringLiteral("1"), QStringLiteral("1")}) &&
                   s.find(QStringLiteral("playout"), {QStringLiteral("2"), QStringLiteral("1")});
        });
        ASSERT_TRUE(playing.find(QStringLiteral("play"))) << "no state from qmplay";
        ASSERT_EQ(playing.find(QStringLiteral("play"))->value(2), u"1") << playing.text().toStdString();
        ASSERT_TRUE(waitForShot([](const QImage &img) { return share(img, Screen2, Green) > 0.5; }))
            << "screen 2 never showed its page";
    }

    void TearDown() override { test::endProgram(qmplay); }

    // The program's state now (empty when it did not answer in 10 s).
    State state() { return State{test::programState(qmplay, statePath)}; }

    // The first state within `ms` for which `ok` holds, else the last one seen.
    State waitForState(const std::function<bool(const State &)> &ok, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        State s;
        while (t.elapsed() < ms && qmplay.state() == QProcess::Running) {
            s = state();
            if (ok(s))
                return s;
            QThread::msleep(100);
        }
        return s;
    }

    // A picture of the display, kept under `name` beside the other pictures
    // of the tests when a name is given.
    QImage shot(const QString &name = QString())
    {
        return test::grabDisplay(QStringLiteral(QM_XSHOT), env,
                                 name.isEmpty() ? folder + QStringLiteral("shot.png")
                                                : QStringLiteral(QM_XVFB_SHOT_DIR "/") + name);
    }

    // Pictures until one satisfies `ok` (within `ms`), that one kept under `name`.
    bool waitForShot(const std::function<bool(const QImage &)> &ok, const QString &name = QString(),
                     int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QImage img = shot();
            if (!img.isNull() && ok(img)) {
                if (!name.isEmpty())
                    img.save(QStringLiteral(QM_XVFB_SHOT_DIR "/") + name);
                return true;
            }
            QThread::msleep(200);
        }
        return false;
    }

    // Real pointer and key events through the X test extension. A
    // "mousemove --sync" waits for the pointer to arrive: always to a new place.
    void xdo(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(xdotool, args);
        ASSERT_TRUE(p.waitForFinished(20000)) << "xdotool hangs";
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    static QString n(int v) { return QString::number(v); }
};

} // namespace

TEST_F(QmplayMouseOnXvfb, RightClickOpensThePlayMenuWhoseBlackScreenEntryBlacksTheScreen)
{
    const QPoint at = Screen2.center();
    xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), n(at.x()), n(at.y()), QStringLiteral("click"),
         QStringLiteral("3")});
    const State open = waitForState([](const State &s) { return bool(s.find(QStringLiteral("popup"))); });
    const auto popup = open.find(QStringLiteral("popup"));
    ASSERT_TRUE(popup) << "no menu opened\n" << open.text().toStdString();
    EXPECT_EQ(popup->value(1), u"I_PLAY") << "the main window's play menu";
    const QRect menu = State::rect(*popup, 2);
    EXPECT_LE((menu.topLeft() - at).manhattanLength(), 4) << "at the pointer";
    // The pressed screen is the current one and the play bar's.
    const auto play = open.find(QStringLiteral("play"));
    ASSERT_TRUE(play);
    EXPECT_EQ(play->value(3), u"2");
    EXPECT_EQ(play->value(4), u"2");
    // The display shows the menu over the play-out window.
    const QRect overScreen = menu & Screen2;
    ASSERT_FALSE(overScreen.isEmpty());
    EXPECT_TRUE(waitForShot([&](const QImage &img) { return share(img, overScreen, Green) < 0.2; },
                            QStringLiteral("qmplay-mouse-play-menu.png")))
        << "the menu is not on the display";

    // Its "Black Screen" entry, clicked with the pointer.
    const auto black = open.find(QStringLiteral("entry"), {QStringLiteral("I_PLAY_4"), QStringLiteral("1")});
    ASSERT_TRUE(black) << open.text().toStdString();
    const QPoint entry = State::rect(*black, 4).center();
    xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), n(entry.x()), n(entry.y()),
         QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(waitForShot([](const QImage &img) { return share(img, Screen2, 0) > 0.99; },
                            QStringLiteral("qmplay-mouse-black.png")))
        << "screen 2 did not go black";
    const State after = waitForState([](const State &s) { return !s.find(QStringLiteral("popup")); });
    EXPECT_FALSE(after.find(QStringLiteral("popup"))) << "the menu stayed open";
    EXPECT_TRUE(after.find(QStringLiteral("main"), {QStringLiteral("0")})) << "still the play-out display";
}

TEST_F(QmplayMouseOnXvfb, ShiftCtrlClickLeavesThePlayOutDisplayForTheEditor)
{
    const QPoint at = Screen1.center();
    xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), n(at.x()), n(at.y()),
         QStringLiteral("keydown"), QStringLiteral("shift"), QStringLiteral("keydown"),
         QStringLiteral("ctrl"), QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("keyup"),
         QStringLiteral("ctrl"), QStringLiteral("keyup"), QStringLiteral("shift")});
    const State back = waitForState([](const State &s) {
        const auto play = s.find(QStringLiteral("play"));
        return play && play->value(1) == u"0" && play->value(2) == u"0" &&
               s.find(QStringLiteral("main"), {QStringLiteral("1")}) &&
               s.find(QStringLiteral("playout"), {QStringLiteral("1"), QStringLiteral("0")}) &&
               s.find(QStringLiteral("playout"), {QStringLiteral("2"), QStringLiteral("0")});
    });
    ASSERT_TRUE(back.find(QStringLiteral("main"), {QStringLiteral("1")})) << "the editor did not come back\n"
                                                                          << back.text().toStdString();
    EXPECT_FALSE(back.find(QStringLiteral("popup")));
    const auto play = back.find(QStringLiteral("play"));
    ASSERT_TRUE(play);
    EXPECT_EQ(play->value(1), u"0") << back.text().toStdString();
    EXPECT_EQ(play->value(2), u"0") << back.text().toStdString();
    // On the display: the editor's window is painted, the screens no longer play.
    EXPECT_TRUE(waitForShot(
        [](const QImage &img) {
            return share(img, MainPlace, 0) < 0.5 && share(img, Screen1, Green) < 0.05 &&
                   share(img, Screen2, Green) < 0.05;
        },
        QStringLiteral("qmplay-mouse-editor-back.png")))
        << "the display does not show the editor";
}

TEST_F(QmplayMouseOnXvfb, CtrlDragMovesThePlayOutWindowAndShiftClickStopsThePlay)
{
    const QPoint from = Screen2.center();
    const QPoint to = from + QPoint(-150, 60);
    xdo({QStringLiteral("mousemove"),
         QStringLiteral("--sync"),
         n(from.x()),
         n(from.y()),
         QStringLiteral("keydown"),
         QStringLiteral("ctrl"),
         QStringLiteral("mousedown"),
         QStringLiteral("1"),
         QStringLiteral("mousemove"),
         QStringLiteral("--sync"),
         n(from.x() - 50),
         n(from.y() + 20),
         QStringLiteral("mousemove"),
         QStringLiteral("--sync"),
         n(from.x() - 100),
         n(from.y() + 40),
         QStringLiteral("mousemove"),
         QStringLiteral("--sync"),
         n(to.x()),
         n(to.y()),
         QStringLiteral("mouseup"),
         QStringLiteral("1"),
         QStringLiteral("keyup"),
         QStringLiteral("ctrl")});
    const QRect moved = Screen2.translated(to - from);
    const State dragged = waitForState([&](const State &s) {
        const auto w = s.find(QStringLiteral("playout"), {QStringLiteral("2")});
        return w && State::rect(*w, 3) == moved;
    });
    const auto w2 = dragged.find(QStringLiteral("playout"), {QStringLiteral("2")});
    ASSERT_TRUE(w2) << dragged.text().toStdString();
    EXPECT_EQ(State::rect(*w2, 3), moved) << dragged.text().toStdString();
    const auto w1 = dragged.find(QStringLiteral("playout"), {QStringLiteral("1")});
    ASSERT_TRUE(w1);
    EXPECT_EQ(State::rect(*w1, 3), Screen1) << "the other screen stays";
    EXPECT_TRUE(waitForShot([&](const QImage &img) { return share(img, moved, Green) > 0.5; },
                            QStringLiteral("qmplay-mouse-dragged.png")))
        << "the display does not show the window at its new place";

    // Shift and a click on the moved window: play or stop of the play bar's
    // screen, which the press made screen 2: here it stops, screen 1 plays
    // on and the play-out display stays. (A pointer move waits until the
    // pointer has moved: the click is a little away from where the drag ended.)
    const QPoint at = moved.center() + QPoint(20, 10);
    xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), n(at.x()), n(at.y()),
         QStringLiteral("keydown"), QStringLiteral("shift"), QStringLiteral("click"), QStringLiteral("1"),
         QStringLiteral("keyup"), QStringLiteral("shift")});
    const State stopped = waitForState([](const State &s) {
        return bool(s.find(QStringLiteral("screen"), {QStringLiteral("2"), QStringLiteral("0")}));
    });
    EXPECT_TRUE(stopped.find(QStringLiteral("screen"), {QStringLiteral("2"), QStringLiteral("0")}))
        << stopped.text().toStdString();
    EXPECT_TRUE(stopped.find(QStringLiteral("screen"), {QStringLiteral("1"), QStringLiteral("1")}))
        << stopped.text().toStdString();
    const auto play = stopped.find(QStringLiteral("play"));
    ASSERT_TRUE(play);
    EXPECT_EQ(play->value(1), u"1") << stopped.text().toStdString();
    EXPECT_TRUE(stopped.find(QStringLiteral("main"), {QStringLiteral("0")})) << stopped.text().toStdString();
    EXPECT_TRUE(stopped.find(QStringLiteral("playout"), {QStringLiteral("2"), QStringLiteral("1")}))
        << stopped.text().toStdString();
}
