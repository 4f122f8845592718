// The real queue player qmshow started from a temporary program folder on a
// virtual X display with a notification-area host (trayer): a second start
// ends at once; the network INI's marks 20 and 1 switch queues and a queue
// outside the program's folders is refused; a layout played through the
// play-control block (tools/qm_block) leaves "qmfile.cfg" written and the
// program running; a signal ends it through its exit, which saves; the
// operator edits an entry in the shown window, saves the queue under a new
// name through the dialog and opens it again. A first start in a fresh
// folder without a notification area shows the way to the queue manager.

#include "queue/tests/qmshow_fixture.h"

#include "queue/queuestate.h"

#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <csignal>
#include <cstdlib>

using namespace qm;
using namespace qm::test::qmshow;

namespace {

class QmshowOnXvfb : public test::qmshow::QmshowFixture {
protected:
    QString elsewhere;

    void SetUp() override
    {
        QmshowFixture::SetUp();
        if (HasFatalFailure())
            return;
        elsewhere = dir.path() + QStringLiteral("/elsewhere/");
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmplay.ini"), "[About]\r\nAbout Show=1\r\n"));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                                    test::screensConfig({Screen1, Screen2})));
        for (const auto &[name, c] : {std::pair{"red.zpp", Red}, std::pair{"green.zpp", Green}})
            ASSERT_TRUE(test::writeFile(folder + QLatin1String(name), document(c)));
        ASSERT_TRUE(test::writeFile(elsewhere + QStringLiteral("blue.zpp"), document(Blue)));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("blue.zpp"), document(Blue)));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("short.zpp"), document(Red, 2)));
    }

    // The hand-over keys of the network INI.
    void handOver(int mark, const QString &name)
    {
        ASSERT_TRUE(
            test::writeFile(folder + QStringLiteral("qmnet/qm_net.ini"),
                            QStringLiteral("[Net PlayFile]\r\nPlayFile Mark=%1\r\nPlayFile Name=%2\r\n")
                                .arg(mark)
                                .arg(name)
                                .toLocal8Bit()));
    }

    bool markCleared()
    {
        return test::readFile(folder + QStringLiteral("qmnet/qm_net.ini")).contains("PlayFile Mark=0");
    }

    // Ends the program through its signal (the exit without questions).
    void endBySignal()
    {
        ::kill(pid_t(show.processId()), SIGTERM);
        ASSERT_TRUE(show.waitForFinished(30000));
    }

    queue::FileCfgRead settings() { return queue::FileCfg_Read(folder + QStringLiteral("qmfile.cfg"), 2); }
};

TEST_F(QmshowOnXvfb, SecondStartEndsAndTheSignalExitSaves)
{
    startReady();
    start(second);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("another queue player is running"));
    EXPECT_EQ(show.state(), QProcess::Running);

    endBySignal();
    const queue::FileCfgRead r = settings();
    ASSERT_EQ(r.status, queue::FileCfgStatus::Ok) << r.errText.toStdString();
    EXPECT_EQ(col::get(r.cfg.optString, 10, 1), QStringLiteral("1"));
    EXPECT_EQ(r.cfg.queueFile, QStringLiteral("Noname.zee"));
}

TEST_F(QmshowOnXvfb, HandOverMarksSwitchQueuesAndAForeignQueueIsRefused)
{
    const QString a = folder + QStringLiteral("a.zee"), b = folder + QStringLiteral("b.zee");
    writeZee(a, {entry(folder + QStringLiteral("red.zpp"), 1), entry(folder + QStringLiteral("red.zpp"), 2)});
    // b plays two seconds a screen and wraps: the end of a pass for mark 1.
    writeZee(b, {entry(folder + QStringLiteral("green.zpp"), 1, QStringLiteral("00:00:02")),
                 entry(folder + QStringLiteral("green.zpp"), 2, QStringLiteral("00:00:02"))});
    writeZee(elsewhere + QStringLiteral("c.zee"), {entry(elsewhere + QStringLiteral("blue.zpp"), 1),
                                                   entry(elsewhere + QStringLiteral("blue.zpp"), 2)});
    writeSettings(a);
    startReady();
    ASSERT_TRUE(screensShow(Red, QStringLiteral("qmshow_queue_a.png"))) << "queue a does not play";

    // Mark 20: now.
    handOver(20, QStringLiteral("b.zee"));
    ASSERT_TRUE(waitFor([&] { return markCleared(); })) << "mark 20 not taken";
    EXPECT_TRUE(screensShow(Green, QStringLiteral("qmshow_mark20_b.png"))) << "mark 20 did not switch to b";

    // A queue outside the program's folders: refused, b plays on.
    handOver(20, elsewhere + QStringLiteral("c.zee"));
    ASSERT_TRUE(waitFor([&] { return markCleared(); })) << "the refused mark was not cleared";
    QThread::msleep(3000);
    EXPECT_TRUE(screensShow(Green, QStringLiteral("qmshow_foreign_refused.png"), 3000));

    // Mark 1: at the end of the pass through b.
    handOver(1, QStringLiteral("a.zee"));
    ASSERT_TRUE(waitFor([&] { return markCleared(); })) << "mark 1 not taken; boxes:\n" << boxes();
    EXPECT_TRUE(screensShow(Red, QStringLiteral("qmshow_mark1_a.png"))) << "mark 1 did not switch to a";

    endBySignal();
    EXPECT_EQ(QFileInfo(settings().cfg.queueFile).fileName(), QStringLiteral("a.zee"));
}

TEST_F(QmshowOnXvfb, ABlockPlaysALayoutWritesTheSettingsAndTheProgramRunsOn)
{
    startReady();
    ASSERT_FALSE(QFile::exists(folder + QStringLiteral("qmfile.cfg")));
    QProcess block;
    block.setProcessEnvironment(env);
    block.start(QStringLiteral(QM_BLOCK_TOOL),
                {QStringLiteral("--file"), folder + QStringLiteral("green.zpp")});
    ASSERT_TRUE(block.waitForFinished(60000));
    EXPECT_EQ(block.exitCode(), 0) << block.readAllStandardError().toStdString();
    EXPECT_TRUE(screensShow(Green, QStringLiteral("qmshow_block_green.png")))
        << "the block's layout does not play";
    EXPECT_TRUE(waitFor([&] { return settings().status == queue::FileCfgStatus::Ok; }))
        << "qmfile.cfg not written after the network command";
    QThread::msleep(1500);
    EXPECT_EQ(show.state(), QProcess::Running);
}

TEST_F(QmshowOnXvfb, TwoScreensPlayACountATimeAndATimedEntry)
{
    // Screen 1: two passes of a two-second page, then five seconds of green.
    queue::QueueRecord count = entry(folder + QStringLiteral("short.zpp"), 1);
    col::put(count.text, 35, 3, QStringLiteral("002"));
    col::put(count.text, 64, 1, QStringLiteral("0"));
    const queue::QueueRecord five =
        entry(folder + QStringLiteral("green.zpp"), 1, QStringLiteral("00:00:05"));
    // Screen 2: blue without end, interrupted by green a minute on (every
    // day, so a start near midnight tests tomorrow's occurrence the same way).
    const queue::QueueRecord loop = entry(folder + QStringLiteral("blue.zpp"), 2);
    queue::QueueRecord timed = entry(folder + QStringLiteral("green.zpp"), 2, QStringLiteral("00:00:05"));
    const QDateTime due = QDateTime::currentDateTime().addSecs(60);
    col::put(timed.text, 4, 1, QStringLiteral("2"));
    col::put(timed.text, 15, 8, due.toString(QStringLiteral("HH:mm:ss")));
    writeZee(folder + QStringLiteral("day.zee"), {count, five, loop, timed});
    writeSettings(folder + QStringLiteral("day.zee"));
    startReady();

    QElapsedTimer t;
    t.start();
    qint64 greenFrom = -1, greenTo = -1, timedAt = -1, blueAgain = -1;
    QDateTime timedWall;
    while (t.elapsed() < 120000 && (blueAgain < 0 || greenTo < 0)) {
        const QImage img = shot(QStringLiteral("qmshow_day.png"));
        if (img.isNull())
            continue;
        const qint64 now = t.elapsed();
        if (greenFrom < 0 && test::share(img, Screen1, Green) > 0.9) {
            greenFrom = now;
            img.save(QStringLiteral(QM_XVFB_SHOT_DIR "/qmshow_day_time_entry.png"));
        } else if (greenFrom >= 0 && greenTo < 0 && test::share(img, Screen1, Red) > 0.9) {
            greenTo = now;
        }
        if (timedAt < 0 && test::share(img, Screen2, Green) > 0.9) {
            timedAt = now;
            timedWall = QDateTime::currentDateTime();
            img.save(QStringLiteral(QM_XVFB_SHOT_DIR "/qmshow_day_timed_entry.png"));
        } else if (timedAt >= 0 && blueAgain < 0 && test::share(img, Screen2, Blue) > 0.9) {
            blueAgain = now;
        }
        QThread::msleep(200);
    }
    // The count of two passes of two seconds, then the five seconds of
    // green, then the count again (the margins are for a loaded machine).
    ASSERT_GE(greenFrom, 0) << "screen 1 never moved on from its count entry";
    EXPECT_GE(greenFrom, 3000);
    ASSERT_GE(greenTo, 0) << "screen 1 never came back from its time entry";
    EXPECT_GE(greenTo - greenFrom, 2500);
    EXPECT_LE(greenTo - greenFrom, 20000);
    // The timed entry starts at its time of day, not before, and hands
    // screen 2 back to its loop once its five seconds are over.
    ASSERT_GE(timedAt, 0) << "the timed entry never started";
    EXPECT_GE(timedWall.secsTo(due), -30);
    EXPECT_LE(timedWall.secsTo(due), 1);
    ASSERT_GE(blueAgain, 0) << "screen 2 never went back to its loop";
    EXPECT_GE(blueAgain - timedAt, 2500);
}

// The events of a person at the shown window, through the X test extension.
class QmshowWindowOnXvfb : public QmshowOnXvfb {
protected:
    QString xdotool;
    QHash<QString, QRect> places;

    void SetUp() override
    {
        QmshowOnXvfb::SetUp();
        if (HasFatalFailure())
            return;
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool (Debian package xdotool) is needed for the events";
        env.insert(QStringLiteral("QM_QMSHOW_SHOW"), dir.path() + QStringLiteral("/places"));
    }

    QString xdo(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(xdotool, args);
        p.waitForFinished(20000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }

    QStringList windows()
    {
        return xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                    QString::number(show.processId()), QStringLiteral("--name"), QStringLiteral(".")})
            .split(u'\n', Qt::SkipEmptyParts);
    }

    void readPlaces()
    {
        const QString file = dir.path() + QStringLiteral("/places");
        ASSERT_TRUE(waitFor([&] { return QFile::exists(file); })) << "the window's places were not written";
        for (const QString &line : QString::fromUtf8(test::readFile(file)).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split(u' ');
            ASSERT_EQ(f.size(), 5) << line.toStdString();
            places[f[0]] = QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt());
        }
    }

    // A click into a control, then its text replaced by typed keys.
    void typeInto(const QString &control, const QString &text)
    {
        ASSERT_TRUE(places.contains(control)) << control.toStdString() << " not shown";
        ASSERT_TRUE(test::clickAt(xdotool, env, places[control].center()));
        xdo({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("ctrl+a"),
             QStringLiteral("BackSpace")});
        xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
        xdo({QStringLiteral("key"), QStringLiteral("Tab")});
    }

    // A tool bar button that opens the file dialog; the name typed into it.
    void dialogAnswer(const QString &button, const QString &name, const QString &shotName)
    {
        const QStringList before = windows();
        ASSERT_TRUE(places.contains(button)) << button.toStdString() << " not shown";
        ASSERT_TRUE(test::clickAt(xdotool, env, places[button].center()));
        QString dialog;
        ASSERT_TRUE(waitFor([&] {
            for (const QString &w : windows())
                if (!before.contains(w))
                    dialog = w;
            return !dialog.isEmpty();
        })) << "no file dialog";
        QThread::msleep(1000);
        xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
        shot(shotName);
        xdo({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
        xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), name});
        xdo({QStringLiteral("key"), QStringLiteral("Return")});
        EXPECT_TRUE(waitFor([&] { return !windows().contains(dialog); })) << "the dialog stays open";
    }
};

TEST_F(QmshowWindowOnXvfb, AnEditedEntrySavedAsANewQueueAndOpenedAgain)
{
    const QString a = folder + QStringLiteral("a.zee"), saved = folder + QStringLiteral("lobby.zee");
    queue::QueueRecord counted = entry(folder + QStringLiteral("red.zpp"), 1);
    col::put(counted.text, 64, 1, QStringLiteral("0"));
    writeZee(a, {counted});
    writeSettings(a, false);
    startReady();
    readPlaces();

    typeInto(QStringLiteral("ComboNet1"), QStringLiteral("Lobby"));
    typeInto(QStringLiteral("ComboNet6"), QStringLiteral("7"));
    shot(QStringLiteral("qmshow_window_edited.png"));
    // The dialogs start in the queue's folder: a bare name is enough.
    dialogAnswer(QStringLiteral("ToolbarMenu20"), QStringLiteral("lobby.zee"),
                 QStringLiteral("qmshow_window_save_as.png"));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(saved); })) << "not saved; boxes:\n" << boxes();
    const auto held = [&](const QString &path) {
        const queue::ZeeRead r = queue::Zee_Parse(test::readFile(path));
        EXPECT_TRUE(r.ok) << r.errText.toStdString();
        return r.entries;
    };
    std::vector<queue::QueueRecord> entries = held(saved);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(col::get(entries[0].text, 23, 10).trimmed(), QStringLiteral("Lobby"));
    EXPECT_EQ(col::num(entries[0].text, 35, 3), 7);
    EXPECT_EQ(entries[0].path, counted.path);
    EXPECT_EQ(held(a)[0].text, counted.text) << "save as changed the first queue";

    // Open again, through the dialog.
    dialogAnswer(QStringLiteral("ToolbarMenu19"), QStringLiteral("lobby.zee"),
                 QStringLiteral("qmshow_window_open.png"));
    shot(QStringLiteral("qmshow_window_reopened.png"));
    start(second);
    ASSERT_TRUE(second.waitForFinished(30000)) << "a second start did not end at once";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(show.state(), QProcess::Running);

    endBySignal();
    EXPECT_EQ(QFileInfo(settings().cfg.queueFile).fileName(), QStringLiteral("lobby.zee"))
        << "the reopened queue is not the last one";
    entries = held(saved);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(col::get(entries[0].text, 23, 10).trimmed(), QStringLiteral("Lobby"));
    EXPECT_EQ(col::num(entries[0].text, 35, 3), 7);
    EXPECT_TRUE(boxes().empty()) << boxes();
}

// A first start in a fresh folder (no settings, no layout, no queue) on a
// desktop without a notification area: the play bar stays in sight; its
// queue-manager key (after the password) shows the queue manager in the
// middle of the display over the play-out window, its clock whole; "time"
// runs the timed queue and stands pressed while it runs, "Play" stops it.
class QmshowFreshOnXvfb : public test::qmshow::QmshowFixture {
protected:
    QString statePath, xdotool;

    void SetUp() override
    {
        QmshowFixture::SetUp();
        if (HasFatalFailure())
            return;
        // No notification area on this desktop.
        tray.kill();
        tray.waitForFinished(5000);
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool (Debian package xdotool) is needed for the pointer";
        statePath = dir.path() + QStringLiteral("/state");
        env.insert(QStringLiteral("QM_TEST_STATE"), statePath);
    }

    test::Lines state() { return test::programState(show, statePath); }
    test::Lines waitState(const std::function<bool(const test::Lines &)> &ok)
    {
        test::Lines l;
        waitFor([&] {
            l = state();
            return ok(l);
        });
        return l;
    }
    static bool has(const test::Lines &l, const QStringList &head) { return test::find(l, head).has_value(); }
    void click(const QPoint &p) { ASSERT_TRUE(test::clickAt(xdotool, env, p)) << "xdotool failed"; }
    void press(const test::Lines &l, const QString &control)
    {
        const auto c = test::find(l, {QStringLiteral("control"), control, QStringLiteral("1"), QStringLiteral("1")});
        ASSERT_TRUE(c) << control.toStdString() << " not shown and enabled\n" << test::text(l).toStdString();
        click(test::rectAt(*c, 4).center());
    }
};

TEST_F(QmshowFreshOnXvfb, FirstStartShowsTheBarWhoseKeyOpensTheManagerOverThePlayOut)
{
    startReady();
    test::Lines l = waitState([](const test::Lines &s) { return has(s, {"playbar", "1"}) && has(s, {"play", "1"}); });
    const auto bar = test::find(l, {QStringLiteral("playbar"), QStringLiteral("1")});
    ASSERT_TRUE(bar) << "no play bar in sight after the start\n" << test::text(l).toStdString() << boxes();
    shot(QStringLiteral("qmshow-first-start.png"));

    // The bar's queue-manager key, the first-level password (none set).
    click(test::rectAt(*bar, 2).topLeft() + QPoint(146 + 8, 12 + 8));
    ASSERT_TRUE(test::answerPrompt(xdotool, env, QString(), {QStringLiteral("Return")})) << "no password prompt";
    l = waitState([](const test::Lines &s) { return has(s, {"window", "QM__PlayFile"}); });
    const auto manager = test::find(l, {QStringLiteral("window"), QStringLiteral("QM__PlayFile")});
    ASSERT_TRUE(manager) << test::text(l).toStdString() << boxes();
    const QRect place = test::rectAt(*manager, 2);
    const QRect display(0, 0, 1920, 1080);
    EXPECT_TRUE(display.contains(place)) << place.x() << "," << place.y();
    EXPECT_LE(std::abs(place.center().x() - display.center().x()), 2);
    EXPECT_LE(std::abs(place.center().y() - display.center().y()), 2);
    const auto clock = test::find(l, {QStringLiteral("control"), QStringLiteral("LabTime"), QStringLiteral("1")});
    ASSERT_TRUE(clock) << test::text(l).toStdString();
    EXPECT_TRUE(place.contains(test::rectAt(*clock, 4))) << test::text(l).toStdString();
    EXPECT_GT(clock->mid(8).join(u' ').size(), 10) << "the clock shows no date and time";

    // Over the play-out window (at 0,0): the manager's own pixels show
    // where the two overlap.
    const auto playout = test::find(l, {QStringLiteral("window"), QStringLiteral("Form_Playing")});
    ASSERT_TRUE(playout) << test::text(l).toStdString();
    const QRect overlap = place & test::rectAt(*playout, 2);
    ASSERT_FALSE(overlap.isEmpty());
    QImage img;
    waitFor([&] {
        img = shot(QStringLiteral("qmshow-first-manager.png"));
        return !img.isNull() && test::share(img, overlap, 0x000000) < 0.3;
    });
    ASSERT_FALSE(img.isNull());
    EXPECT_LT(test::share(img, overlap, 0x000000), 0.3) << "the play-out window covers the queue manager";

    // "time" runs the timed queue and stands pressed while it runs; "Play"
    // stops it (and the screens); "time" no longer stands pressed.
    press(l, QStringLiteral("ToolbarMenu13"));
    l = waitState([](const test::Lines &s) { return has(s, {"checked", "ToolbarMenu13"}); });
    EXPECT_TRUE(has(l, {"checked", "ToolbarMenu13"})) << test::text(l).toStdString();
    shot(QStringLiteral("qmshow-first-time.png"));
    EXPECT_LT(test::share(shot(QStringLiteral("qmshow-first-time.png")), overlap, 0x000000), 0.3)
        << "an entry's start brought the play-out window over the manager";
    press(l, QStringLiteral("ToolbarMenu15"));
    l = waitState([](const test::Lines &s) { return !has(s, {"checked", "ToolbarMenu13"}) && has(s, {"play", "0"}); });
    EXPECT_FALSE(has(l, {"checked", "ToolbarMenu13"})) << test::text(l).toStdString();
    EXPECT_TRUE(has(l, {"play", "0"})) << test::text(l).toStdString();
    // "Play" again: the screens play, the timed queue stays off.
    press(l, QStringLiteral("ToolbarMenu15"));
    l = waitState([](const test::Lines &s) { return has(s, {"play", "1"}); });
    EXPECT_TRUE(has(l, {"play", "1"})) << test::text(l).toStdString();
    EXPECT_FALSE(has(l, {"checked", "ToolbarMenu13"})) << test::text(l).toStdString();
    shot(QStringLiteral("qmshow-first-play.png"));
}

} // namespace
