// The queue manager's life steps, headless, against a window that records
// what it is asked to show.

#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/screenlist.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "queue/filecfg.h"
#include "queue/life.h"
#include "queue/queuestate.h"
#include "queue/zeefile.h"
#include "services/globals.h"
#include "services/msgbox.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

using namespace qm;
using namespace qm::queue;

namespace {

// Runs the queue manager's load, close, exit and single-instance steps for real on files in a
// temporary folder, with lambdas standing in for the window, message boxes and questions. A test
// typically writes a settings file and perhaps a queue, calls Form_Load, changes shared state such
// as queueState() or life(), then exits through exitWith. The results are read back from the
// recorded calls, the counters and the files on disk. Tests that loop over cases call
// ctx().reset() and then SetUp again, because the hooks and paths live in that shared state. The
// folder lasts for the whole test, so files from one round are still there in the next.
struct LifeFixture : ::testing::Test {
    QTemporaryDir dir;
    QStringList calls;                  // what the window was asked, in order
    QStringList boxes;                  // message boxes: "title|text"
    QList<mainwin::Answer> exitAnswers; // answers to the exit question, in order
    QList<KeepAnswer> keepAnswers;      // answers to the keep question, in order
    int questions = 0;                  // questions asked of anybody
    // What Window_State reports: 0 normal, 1 minimised, 2 maximised, as WindowColumnsAtExit uses
    // it.
    int16_t windowState = 0;
    QRect windowRect{100, 200, 640, 480};
    int mainExits = 0;

    // Also called by hand at the start of each case in the looping tests, so it clears the records
    // itself. The two answer lists are not cleared; a test that scripts answers assigns them
    // afresh.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        calls.clear();
        boxes.clear();
        questions = 0;
        mainExits = 0;
        windowState = 0;
        mainwin::startup().Sys_AppPath = dir.path() + u'/';
        mainwin::startup().Sys_FilePath = dir.path() + u'/';
        layout().Screen_Count = 1;
        sys().Sys_WorkMode = 3;
        msgBox().Command_Line = QString();
        msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
        // With no scripted answer the reply is No, which refuses an exit by the operator. An
        // unexpected question therefore shows up both in the count and in the exit's result.
        mainwin::fileHooks().Ask = [this](const mainwin::Question &) {
            ++questions;
            calls << QStringLiteral("ask exit");
            return exitAnswers.isEmpty() ? mainwin::Answer::No : exitAnswers.takeFirst();
        };
        // Cancel is the default for the same reason: it refuses the exit instead of quietly saving
        // or dropping the queue.
        queueState().view.Ask_Keep = [this](const QString &, const QString &) {
            ++questions;
            calls << QStringLiteral("ask keep");
            return keepAnswers.isEmpty() ? KeepAnswer::Cancel : keepAnswers.takeFirst();
        };
        LifeWindow &w = life().window;
        w.Window_Hide = [this] { calls << QStringLiteral("hide"); };
        w.Window_Place = [this](const QRect &r) {
            calls << QStringLiteral("place %1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        w.Window_State = [this] { return windowState; };
        w.Window_NormalRect = [this] { return windowRect; };
        w.Tray_Add = [this](const QString &) { calls << QStringLiteral("tray add"); };
        w.Tray_Remove = [this] { calls << QStringLiteral("tray remove"); };
        w.TimerFile_Enable = [this](bool on) { calls << QStringLiteral("timer %1").arg(on); };
        life().hooks.Events_Run = [] {};
        // Counts instead of ending anything, and returns true so that the exit can run to its end.
        life().hooks.MainWindow_Exit = [this] {
            ++mainExits;
            return true;
        };
    }

    QString cfgPath() const { return dir.filePath(QStringLiteral("qmfile.cfg")); }

    // A "qmfile.cfg" with the option string and the queue file.
    void writeCfg(const QString &opt, const QString &queueFile)
    {
        FileCfg c;
        c.optString = opt;
        c.queueFile = queueFile;
        // A failed ASSERT in a helper returns from the helper only; the test that called it
        // carries on with the failure recorded.
        ASSERT_TRUE(test::writeFile(cfgPath(), FileCfg_Write(c, layout().Screen_Count, {})));
    }

    // A queue file of one entry.
    void writeQueue(const QString &path)
    {
        QueueRecord e;
        // The entry's text must have its full fixed width, since its fields are found by column;
        // here all of them are blank.
        e.text = QString(EntryWidth, u' ');
        ASSERT_TRUE(test::writeFile(path, Zee_Write({e}, {})));
    }

    FileCfgRead readCfg() const { return FileCfg_Read(cfgPath(), layout().Screen_Count); }

    // The cause has to be set before the click, which takes no argument and finds it in the shared
    // exit state. In these tests cause 0 is the operator's own exit, which asks; 2, 3, 10 and 12
    // are unattended.
    LifeExit exitWith(int16_t cause)
    {
        mainwin::exitState().Sys_ExitAction = cause;
        return IDD_EXIT_Click();
    }

    // A loaded queue that the operator changed.
    void loadModified()
    {
        ASSERT_TRUE(Form_Load());
        // Set by hand after the load, which leaves a new queue unmodified, so that the exit has
        // something to save or ask about.
        queueState().Queue_Modified = -1;
    }
};

// Builds an option string of zeros with the given values laid over it. Each pair is a start column
// and its text, and the text's length is the field's width: {60, "00010"} fills columns 60 to 64.
QString opt100(std::initializer_list<std::pair<int, QString>> fields)
{
    QString o(OptWidth, u'0');
    for (const auto &[c, v] : fields)
        col::put(o, c, int(v.size()), v);
    return o;
}

TEST_F(LifeFixture, NoSettingsFileOneMessageNewQueueAndExitWritesWholeFile)
{
    ASSERT_TRUE(Form_Load());
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(boxes[0].contains(cfgPath()));
    EXPECT_EQ(queueState().Queue_FileName, QStringLiteral("Noname.zee"));
    EXPECT_EQ(queueState().Queue_Modified, 0);
    EXPECT_EQ(queueState().Queue_Count, 1);
    // Every option off where no file said otherwise (column 10 aside).
    EXPECT_EQ(mainwin::cfg().Opt_TopMost, 0);
    EXPECT_EQ(mainwin::timers().Opt_QueueAtStart[3], 0);
    // The window keeps its designed place.
    for (const QString &c : calls)
        EXPECT_FALSE(c.startsWith(QStringLiteral("place"))) << c.toStdString();
    EXPECT_EQ(mainwin::view().Sys_Ready, 0); // start actions at the next system tick
    EXPECT_TRUE(calls.contains(QStringLiteral("tray add")));
    // The timer file is enabled last, after the other requests to the window.
    EXPECT_EQ(calls.last(), QStringLiteral("timer 1"));

    EXPECT_EQ(exitWith(2), LifeExit::Ended);
    const FileCfgRead r = readCfg();
    ASSERT_EQ(r.status, FileCfgStatus::Ok) << r.errText.toStdString();
    EXPECT_EQ(r.cfg.optString.size(), OptWidth);
    EXPECT_EQ(r.cfg.queueFile, QStringLiteral("Noname.zee"));
    EXPECT_EQ(col::get(r.cfg.optString, 10, 1), QStringLiteral("1"));
    // Still the one box from the load: the exit creates the missing file without another message.
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(LifeFixture, ColumnTenIsOneAfterEveryStartAndOptionsAreTaken)
{
    struct Case {
        const char *name;
        QString opt;
    };
    const Case cases[] = {
        {"column 10 was 0", opt100({{4, "1"}, {9, "1"}, {10, "0"}})},
        {"column 10 was 1", opt100({{4, "1"}, {9, "1"}, {10, "1"}})},
        {"column 10 blank", opt100({{4, "1"}, {9, "1"}, {10, " "}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset first, then SetUp: the other way round the reset would come after the hooks and
        // paths had been put in place.
        ctx().reset();
        SetUp();
        writeCfg(c.opt, QStringLiteral("week.zee"));
        writeQueue(dir.filePath(QStringLiteral("week.zee")));
        ASSERT_TRUE(Form_Load());
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        EXPECT_EQ(col::get(queueState().Queue_OptString, 10, 1), QStringLiteral("1"));
        EXPECT_EQ(mainwin::cfg().Opt_TopMost, 1);
        EXPECT_EQ(mainwin::timers().Opt_QueueAtStart[3], 1);
        // Compares the last part of the path only, so the folder in front of the name does not
        // matter here.
        EXPECT_EQ(QFileInfo(queueState().Queue_FileName).fileName(), QStringLiteral("week.zee"));
    }
}

TEST_F(LifeFixture, StoredPlaceAndCommandLineQueue)
{
    // Four fields of five digits hold left, top, width and height, hence "place 10 20 300 400"
    // below. The queue named here, a.zee, is never written; the command line's b.zee must win over
    // it.
    writeCfg(opt100({{60, "00010"}, {65, "00020"}, {70, "00300"}, {75, "00400"}}), QStringLiteral("a.zee"));
    writeQueue(dir.filePath(QStringLiteral("b.zee")));
    // The path is given in quotes, and the loaded name is expected without them.
    msgBox().Command_Line = QStringLiteral("\"") + dir.filePath(QStringLiteral("b.zee")) + u'"';
    ASSERT_TRUE(Form_Load());
    EXPECT_TRUE(calls.contains(QStringLiteral("place 10 20 300 400"))) << calls.join(u',').toStdString();
    EXPECT_EQ(queueState().Queue_FileName, dir.filePath(QStringLiteral("b.zee")));
}

TEST_F(LifeFixture, CloseBoxHidesOtherRequestsPass)
{
    // True refuses the close: request 0 only hides the window and the program goes on. Request 1
    // returns false, so the close may proceed, and asks nothing of the window.
    EXPECT_TRUE(Form_QueryUnload(0));
    EXPECT_EQ(calls, QStringList{QStringLiteral("hide")});
    calls.clear();
    EXPECT_FALSE(Form_QueryUnload(1));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(LifeFixture, CauseThreeSavesQueueAndSettingsAndKeepsTheTray)
{
    loadModified();
    // Set after the load, which chose a name of its own, so that the save goes to a file the test
    // can look for.
    queueState().Queue_FileName = dir.filePath(QStringLiteral("net.zee"));
    EXPECT_EQ(exitWith(3), LifeExit::Saved);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("net.zee"))));
    EXPECT_EQ(queueState().Queue_Modified, 0);
    EXPECT_EQ(readCfg().status, FileCfgStatus::Ok);
    EXPECT_FALSE(calls.contains(QStringLiteral("tray remove")));
    EXPECT_EQ(mainExits, 0);
    EXPECT_EQ(questions, 0);
}

TEST_F(LifeFixture, UnattendedExitsNeverAsk)
{
    for (int16_t cause : {int16_t(2), int16_t(3), int16_t(10), int16_t(12)}) {
        SCOPED_TRACE(cause);
        ctx().reset();
        SetUp();
        loadModified();
        // A queue file that cannot be written: the exit still goes on
        // without a question and writes its settings.
        queueState().Queue_FileName = dir.filePath(QStringLiteral("no/such/folder/q.zee"));
        // Switched on to make the test stricter: the count of questions must stay 0 even with this
        // option set.
        mainwin::cfg().Opt_PassAsk[1] = 1;
        const LifeExit r = exitWith(cause);
        // Cause 3 saves and leaves the program running; the other three end it.
        EXPECT_EQ(r, cause == 3 ? LifeExit::Saved : LifeExit::Ended);
        EXPECT_EQ(questions, 0);
        EXPECT_EQ(readCfg().status, FileCfgStatus::Ok);
    }
}

TEST_F(LifeFixture, OperatorExitQuestions)
{
    struct Case {
        const char *name;
        QList<mainwin::Answer> exit;
        QList<KeepAnswer> keep;
        LifeExit result;
        bool cfgWritten, queueSaved;
        QStringList asked;
    };
    // The case that saves the queue has to stay last. mine.zee is not removed between rounds, so a
    // later case expecting no saved queue would find the old file.
    const Case cases[] = {
        {"No to the exit question", {mainwin::Answer::No}, {}, LifeExit::Refused, false, false, {"ask exit"}},
        {"Yes, then Cancel",
         {mainwin::Answer::Yes},
         {KeepAnswer::Cancel},
         LifeExit::Refused,
         false,
         false,
         {"ask exit", "ask keep"}},
        {"Yes, then No",
         {mainwin::Answer::Yes},
         {KeepAnswer::No},
         LifeExit::Ended,
         true,
         false,
         {"ask exit", "ask keep"}},
        {"Yes, then Yes",
         {mainwin::Answer::Yes},
         {KeepAnswer::Yes},
         LifeExit::Ended,
         true,
         true,
         {"ask exit", "ask keep"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ctx().reset();
        SetUp();
        loadModified();
        queueState().Queue_FileName = dir.filePath(QStringLiteral("mine.zee"));
        // The settings file of an earlier round would otherwise pass for one written by this exit.
        QFile::remove(cfgPath());
        // Drops what the load asked of the window, leaving only the exit's own requests.
        calls.clear();
        exitAnswers = c.exit;
        keepAnswers = c.keep;
        EXPECT_EQ(exitWith(0), c.result);
        QStringList asked;
        for (const QString &s : calls)
            if (s.startsWith(QStringLiteral("ask")))
                asked << s;
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(QFile::exists(cfgPath()), c.cfgWritten);
        EXPECT_EQ(QFile::exists(dir.filePath(QStringLiteral("mine.zee"))), c.queueSaved);
        // A refused exit must leave the tray icon, as the program is still running.
        EXPECT_EQ(calls.contains(QStringLiteral("tray remove")), c.result == LifeExit::Ended);
    }
}

TEST_F(LifeFixture, WindowColumnsAtExit)
{
    struct Case {
        const char *name;
        int16_t state;
        QString place; // columns 60-79 afterwards
    };
    const QString before = QStringLiteral("00001000020000300004");
    // The normal window's 100, 200, 640, 480 becomes 00100 00200 00640 00480. Minimised or
    // maximised, the stored place is kept and only the state digit in column 59 changes.
    const Case cases[] = {
        {"normal", 0, QStringLiteral("00100002000064000480")},
        {"minimised", 1, before},
        {"maximised", 2, before},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ctx().reset();
        SetUp();
        writeCfg(opt100({{60, before}}), QStringLiteral("q.zee"));
        ASSERT_TRUE(Form_Load());
        // Changed after the load, so only the exit sees the new state.
        windowState = c.state;
        exitWith(2);
        const QString o = readCfg().cfg.optString;
        EXPECT_EQ(col::get(o, 59, 1), QString::number(c.state));
        EXPECT_EQ(col::get(o, 60, 20), c.place);
    }
}

TEST_F(LifeFixture, AutostartEntryFollowsAChangedSwitch)
{
    struct Case {
        const char *name;
        const char *stored; // column 22 as read
        int16_t now;        // the switch at exit
        bool entryBefore, entryAfter;
    };
    // The third case has an entry although the option is off. Stored and current values are equal,
    // so the exit must leave the file alone; deleting whenever the switch is 0 would fail here.
    const Case cases[] = {
        {"switched on", "0", 1, false, true},
        {"switched off", "1", 0, true, false},
        {"left off: the desktop's entry is not touched", "0", 0, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ctx().reset();
        SetUp();
        // Points the autostart folder into the temporary directory, away from the real desktop
        // settings of whoever runs the test.
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        const QString entryFile = dir.filePath(QStringLiteral("config/autostart/QmShow.desktop"));
        QFile::remove(entryFile);
        if (c.entryBefore)
            ASSERT_TRUE(test::writeFile(entryFile, "[Desktop Entry]\n"));
        writeCfg(opt100({{22, c.stored}}), QStringLiteral("q.zee"));
        ASSERT_TRUE(Form_Load());
        // Set after the load so that it differs from the stored column, which is what makes the
        // exit act on the entry.
        life().Opt_AutoRun[3] = c.now;
        exitWith(2);
        EXPECT_EQ(QFile::exists(entryFile), c.entryAfter);
        EXPECT_EQ(col::get(readCfg().cfg.optString, 22, 1), QString::number(c.now));
    }
    // The environment belongs to the whole process, so the variable would otherwise reach later
    // tests.
    qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(LifeFixture, PlaceColumnsNeverSpill)
{
    QString o(OptWidth, u'0');
    // Each value is limited to what five digits can hold: -20 becomes 00000, 5 becomes 00005,
    // 123456 becomes 99999 and 10 becomes 00010. A sixth digit or a minus sign would shift or
    // overwrite the neighbouring columns.
    OptString_Window(o, 0, QRect(-20, 5, 123456, 10));
    EXPECT_EQ(o.size(), OptWidth);
    EXPECT_EQ(col::get(o, 60, 20), QStringLiteral("00000000059999900010"));
}

TEST_F(LifeFixture, OneInstance)
{
    const QString path = dir.filePath(QStringLiteral("qmshow.lock"));
    // A running instance keeps a second start out, also once its lock is old.
    {
        // Held for this block only; its destructor releases the lock, so the next step starts
        // without one.
        QLockFile running(path);
        ASSERT_TRUE(running.tryLock(0));
        // Dates the lock file an hour back, beyond QLockFile's default stale time of 30 seconds.
        // Age alone must not let a second start in while the owner lives.
        const struct utimbuf old {
            ::time(nullptr) - 3600, ::time(nullptr) - 3600
        };
        ASSERT_EQ(::utime(path.toLocal8Bit().constData(), &old), 0);
        EXPECT_FALSE(Form_Initialize(path));
    }
    // A dead instance's lock is taken over.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit skips destructors, so the lock file stays behind with the process id of a dead
        // owner. A normal return would unlock and delete it, and would also run the rest of the
        // tests in the child.
        QLockFile dead(path);
        ::_exit(dead.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    // The child must be reaped before the takeover: until then its process id still exists and the
    // owner could look alive.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(Form_Initialize(path));
    // ... and this instance now keeps the next one out.
    QLockFile next(path);
    EXPECT_FALSE(next.tryLock(0));
    // The lock is kept in shared state that outlives the fixture, so it is released here while its
    // folder still exists.
    life().Instance_Lock.reset();
}

} // namespace
