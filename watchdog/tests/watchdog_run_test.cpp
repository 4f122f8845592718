// The watchdog program with real processes: a program folder of the test's
// own holds a copy of QMPLAY_Run and copies of the fake display program
// (watchdog/tests/fake_display.cpp) named "qmplay" and "qmshow" (copies, not
// links: /proc/<pid>/exe names the file itself). The fakes write their
// restart blocks and beat as the display programs do; the watchdog runs with
// a short pass (QM_WATCHDOG_PASS_MS) and writes what it does to a trace file
// (QM_WATCHDOG_TRACE). Every test has its own block names (QM_SHM_PREFIX),
// lock folder and program folder, and ends every process it started.
#include "watchdog/runauto.h"

#include "platform/process.h"
#include "platform/shm.h"
#include "services/restart.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kPass = 300;        // ms between passes
constexpr int kLong = 60000;      // generous wait for what should happen in a few passes
constexpr int kQuiet = 6 * kPass; // passes during which nothing may happen

struct Started {
    QString name;
    qint64 pid = 0;
    quint64 startTime = 0;
};

class WatchdogRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int counter = 0;
        basePrefix_ = qgetenv("QM_SHM_PREFIX");
        // Still under the test program's prefix, so that its clean-up finds the blocks.
        prefix_ = basePrefix_ + "wd" + QByteArray::number(++counter) + "_";
        qputenv("QM_SHM_PREFIX", prefix_);
        ASSERT_TRUE(dir_.isValid());
        folder_ = QDir(dir_.path()).canonicalPath() + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(folder_ + "qmdata"));
        runtime_ = folder_ + "run";
        ASSERT_TRUE(QDir().mkpath(runtime_));
        QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(copyProgram(QStringLiteral(QM_WATCHDOG_PROGRAM), "QMPLAY_Run"));
        ASSERT_TRUE(copyProgram(QStringLiteral(QM_FAKE_DISPLAY), "qmplay"));
        ASSERT_TRUE(copyProgram(QStringLiteral(QM_FAKE_DISPLAY), "qmshow"));
    }

    void TearDown() override
    {
        for (const Started &s : started()) {
            if (qm::process::startTimeOf(s.pid) == s.startTime)
                ::kill(pid_t(s.pid), SIGKILL);
        }
        for (auto &p : processes_) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
        for (int n = 1; n <= 30; ++n)
            qm::shm::Block::unlink(qm::RestartBlockName(n));
        qputenv("QM_SHM_PREFIX", basePrefix_);
    }

    bool copyProgram(const QString &from, const QString &name)
    {
        const QString to = folder_ + name;
        return QFile::copy(from, to) &&
               QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QProcessEnvironment environment(int passMs) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QM_SHM_PREFIX", QString::fromUtf8(prefix_));
        env.insert("QM_WATCHDOG_PASS_MS", QString::number(passMs));
        env.insert("XDG_RUNTIME_DIR", runtime_);
        env.insert("QM_FAKE_LIFETIME_S", "240");
        return env;
    }

    // The watchdog of the program folder, a child of this test.
    QProcess *startWatchdog(int passMs = kPass, const QString &trace = QString(),
                            const std::function<void(QProcessEnvironment &)> &change = {})
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = environment(passMs);
        env.insert("QM_WATCHDOG_TRACE", trace.isEmpty() ? tracePath() : trace);
        if (change)
            change(env);
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(folder_);
        p->setProgram(folder_ + "QMPLAY_Run");
        p->start();
        EXPECT_TRUE(p->waitForStarted(10000));
        processes_.push_back(std::move(p));
        return processes_.back().get();
    }

    // A display program of the folder, started apart from this test (as the
    // watchdog starts them): its pid, once its block names it.
    qint64 startDisplay(const QString &name, const QStringList &args = {})
    {
        QProcess p;
        p.setProcessEnvironment(environment(kPass));
        p.setProgram(folder_ + name);
        p.setArguments(args);
        p.setWorkingDirectory(folder_);
        qint64 pid = 0;
        if (!p.startDetached(&pid))
            return 0;
        const int mode = name == u"qmshow" ? 3 : 1;
        EXPECT_TRUE(waitFor([&] { return blockPid(mode) == pid && !startedAs(name).empty(); }, kLong));
        return pid;
    }

    // A process of another program (the fake's build file, outside the
    // folder, or a copy under another name) that notes every signal it gets.
    qint64 startWitness(const QString &program, const QString &notes)
    {
        QProcess p;
        p.setProcessEnvironment(environment(kPass));
        p.setProgram(program);
        p.setArguments({"--witness", notes});
        p.setWorkingDirectory(folder_);
        qint64 pid = 0;
        if (!p.startDetached(&pid))
            return 0;
        // Its notes file is there before its handlers: give them a moment.
        EXPECT_TRUE(waitFor([&] { return QFile::exists(notes); }, kLong));
        QThread::msleep(200);
        witnesses_.push_back({QStringLiteral("witness"), pid, qm::process::startTimeOf(pid)});
        return pid;
    }

    std::vector<Started> started() const
    {
        std::vector<Started> out;
        const QByteArray text = qm::test::readFile(folder_ + "started.txt");
        for (const QByteArray &line : text.split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() == 3)
                out.push_back({QString::fromUtf8(f[0]), f[1].toLongLong(), f[2].toULongLong()});
        }
        out.insert(out.end(), witnesses_.begin(), witnesses_.end());
        return out;
    }

    std::vector<Started> startedAs(const QString &name) const
    {
        std::vector<Started> out;
        for (const Started &s : started())
            if (s.name == name)
                out.push_back(s);
        return out;
    }

    static bool running(const Started &s) { return qm::process::startTimeOf(s.pid) == s.startTime; }

    // The state letter of /proc/<pid>/stat ("T" stopped), empty when gone.
    static QByteArray state(qint64 pid)
    {
        const QByteArray stat = qm::test::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        const qsizetype close = stat.lastIndexOf(')');
        return close < 0 ? QByteArray() : stat.mid(close + 2, 1);
    }

    // The pid in the block of a work mode, 0 when none or its flag is 0.
    static qint64 blockPid(int mode)
    {
        if (!QM_ProPlay_ShareRun_Do(5, mode))
            return 0;
        const QByteArray &b = qm::restart().Run_Block;
        return b.at(20) ? b.mid(21, 10).trimmed().toLongLong() : 0;
    }

    QString tracePath() const { return folder_ + "trace.txt"; }
    QByteArray traceText() const { return qm::test::readFile(tracePath()); }
    int traceCount(const QString &pattern) const
    {
        const QRegularExpression re(pattern, QRegularExpression::MultilineOption);
        int n = 0;
        for (auto it = re.globalMatch(QString::fromUtf8(traceText())); it.hasNext(); it.next())
            ++n;
        return n;
    }
    // The pass that the trace is at.
    int tracePasses() const { return traceCount(QStringLiteral("^pass \\d+ found ")); }

    QStringList logLines() const
    {
        QStringList lines = QString::fromLatin1(qm::test::readFile(folder_ + "qmdata/QMPLAY_Run.log"))
                                .split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines;
    }
    int logCount(const QString &word, const QString &name) const
    {
        int n = 0;
        for (const QString &l : logLines())
            n += l.endsWith(QLatin1Char(' ') + word + QLatin1Char(' ') + name) ? 1 : 0;
        return n;
    }

    static bool waitFor(const std::function<bool()> &done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
        }
        return true;
    }

    // Waits until the trace shows block n alive with that pid in a pass, and
    // count passes after the one that first did.
    bool seenAlive(int n, qint64 pid, int passes = 1)
    {
        const QString alive = QStringLiteral("^pass \\d+ block %1 alive %2$").arg(n).arg(pid);
        return waitFor([&] { return traceCount(alive) >= passes; }, kLong);
    }

    // Waits for count more passes than the trace shows now.
    bool passesGo(int count)
    {
        const int at = tracePasses();
        return waitFor([&] { return tracePasses() >= at + count; }, kLong);
    }

    QTemporaryDir dir_;
    QString folder_;
    QString runtime_;
    QByteArray basePrefix_;
    QByteArray prefix_;
    std::vector<std::unique_ptr<QProcess>> processes_;
    std::vector<Started> witnesses_;
};

TEST_F(WatchdogRun, HealthyProgramIsLeftAlone)
{
    const qint64 pid = startDisplay("qmplay");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitFor([&] { return blockPid(1) == pid; }, kLong));
    QProcess *wd = startWatchdog();
    ASSERT_TRUE(seenAlive(1, pid, 5)) << traceText().constData();
    EXPECT_EQ(wd->state(), QProcess::Running);
    ASSERT_EQ(started().size(), 1u);
    EXPECT_TRUE(running(started()[0]));
    EXPECT_EQ(traceCount("(term|kill|start|stop)"), 0) << traceText().constData();
    EXPECT_TRUE(logLines().isEmpty());
}

// A stopped program is ended (SIGTERM with SIGCONT: it ends through its own
// exit, which clears its flag) and started again: one RESET line.
TEST_F(WatchdogRun, StoppedProgramIsReplaced)
{
    const qint64 pid = startDisplay("qmplay");
    ASSERT_GT(pid, 0);
    startWatchdog();
    ASSERT_TRUE(seenAlive(1, pid)) << traceText().constData();
    ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);

    ASSERT_TRUE(waitFor([&] { return startedAs("qmplay").size() >= 2; }, kLong)) << traceText().constData();
    const Started next = startedAs("qmplay")[1];
    ASSERT_TRUE(seenAlive(1, next.pid, 2)) << traceText().constData();
    EXPECT_FALSE(running(startedAs("qmplay")[0]));
    EXPECT_EQ(traceCount(QStringLiteral("block 1 term %1$").arg(pid)), 1);
    EXPECT_EQ(traceCount("kill"), 0) << traceText().constData(); // it ended on the TERM
    EXPECT_EQ(startedAs("qmplay").size(), 2u);
    EXPECT_EQ(logLines().size(), 1) << logLines().join('|').toStdString();
    EXPECT_EQ(logCount("RESET", "qmplay"), 1);
    EXPECT_EQ(blockPid(1), next.pid);
}

// A program whose event loop hangs answers no SIGTERM: SIGKILL 5 s later,
// then the new one.
TEST_F(WatchdogRun, HungLoopIsKilledAndReplaced)
{
    const qint64 pid = startDisplay("qmplay");
    ASSERT_GT(pid, 0);
    startWatchdog();
    ASSERT_TRUE(seenAlive(1, pid)) << traceText().constData();
    ASSERT_EQ(::kill(pid_t(pid), SIGUSR1), 0); // its loop hangs

    ASSERT_TRUE(waitFor([&] { return startedAs("qmplay").size() >= 2; }, kLong)) << traceText().constData();
    const Started next = startedAs("qmplay")[1];
    ASSERT_TRUE(seenAlive(1, next.pid)) << traceText().constData();
    EXPECT_FALSE(running(startedAs("qmplay")[0]));
    const QString t = QString::fromUtf8(traceText());
    const qsizetype term = t.indexOf(QStringLiteral("block 1 term %1\n").arg(pid));
    const qsizetype kill = t.indexOf(QStringLiteral("block 1 kill %1\n").arg(pid));
    const qsizetype start = t.indexOf(QStringLiteral("block 1 start qmplay %1\n").arg(next.pid));
    EXPECT_GE(term, 0) << t.toStdString();
    EXPECT_GT(kill, term);
    EXPECT_GT(start, kill);
    EXPECT_EQ(logCount("RESET", "qmplay"), 1);
    EXPECT_EQ(logLines().size(), 1);
}

TEST_F(WatchdogRun, KilledAfterAPassSawItIsStartedAgain)
{
    const qint64 pid = startDisplay("qmplay");
    ASSERT_GT(pid, 0);
    startWatchdog();
    ASSERT_TRUE(seenAlive(1, pid)) << traceText().constData();
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);

    ASSERT_TRUE(waitFor([&] { return startedAs("qmplay").size() >= 2; }, kLong)) << traceText().constData();
    const Started next = startedAs("qmplay")[1];
    ASSERT_TRUE(seenAlive(1, next.pid, 2)) << traceText().constData();
    EXPECT_EQ(traceCount("term|kill"), 0) << traceText().constData(); // the dead are never signalled
    EXPECT_EQ(logCount("RESET", "qmplay"), 1);
    EXPECT_EQ(startedAs("qmplay").size(), 2u);
}

// Killed before any pass saw it: its block stays with the flag set, but it is
// not started again, and the watchdog ends after two passes.
TEST_F(WatchdogRun, KilledBeforeTheFirstPassIsNotStarted)
{
    const qint64 pid = startDisplay("qmplay");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitFor([&] { return blockPid(1) == pid; }, kLong));
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return !running(started()[0]); }, kLong));

    QProcess *wd = startWatchdog();
    ASSERT_TRUE(wd->waitForFinished(kLong)) << traceText().constData();
    EXPECT_EQ(wd->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(wd->exitCode(), 0);
    EXPECT_EQ(tracePasses(), 2) << traceText().constData();
    EXPECT_EQ(blockPid(1), pid); // the block still names it
    EXPECT_EQ(started().size(), 1u);
    EXPECT_FALSE(QFile::exists(folder_ + "qmdata/QMPLAY_Run.log"));
}

// Blocks naming a foreign program, or the process of another program, with
// stale beats: nothing is signalled, nothing foreign is started. A display
// program seen alive whose block then names another program's process is
// started again, and that process is left alone.
TEST_F(WatchdogRun, ForeignNamesAndOtherProgramsAreNeverSignalled)
{
    ASSERT_TRUE(copyProgram(QStringLiteral(QM_FAKE_DISPLAY), "qmfoo"));
    const QString notesForeignName = folder_ + "notes-qmfoo";
    const QString notesOther = folder_ + "notes-other";
    const qint64 foreignName = startWitness(folder_ + "qmfoo", notesForeignName);
    const qint64 other = startWitness(QStringLiteral(QM_FAKE_DISPLAY), notesOther);
    ASSERT_GT(foreignName, 0);
    ASSERT_GT(other, 0);

    const auto forge = [](int mode, qint64 pid, const QByteArray &name) {
        QByteArray b(100, '\0');
        b[20] = 1;
        b.replace(21, 10, QByteArray::number(pid).leftJustified(10, ' '));
        b.replace(31, 20, name.leftJustified(20, ' '));
        qm::RestartBlockSetNumber(b, 56, qm::RestartBeatNow());
        qm::RestartBlockSetNumber(b, 64, qm::process::startTimeOf(pid));
        qm::shm::Block block;
        return block.create(qm::RestartBlockName(mode), 100) && block.write(b);
    };
    ASSERT_TRUE(forge(4, foreignName, "qmfoo")); // a name outside the five, its own process
    ASSERT_TRUE(forge(5, other, "qmnetnet"));    // a display name, another program's process
    ASSERT_TRUE(forge(9, other, "qmtext"));
    // The forged blocks beat for a while (had a pass taken them for alive,
    // it would end them once they stop).
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [] {
        for (int mode : {4, 5, 9}) {
            qm::shm::Block block;
            if (block.open(qm::RestartBlockName(mode), 100)) {
                QByteArray b = block.read();
                qm::RestartBlockSetNumber(b, 56, qm::RestartBeatNow());
                block.write(b);
            }
        }
    });
    beat.start(100);

    const qint64 pid = startDisplay("qmplay");
    ASSERT_GT(pid, 0);
    QProcess *wd = startWatchdog();
    ASSERT_TRUE(seenAlive(1, pid, 3)) << traceText().constData();
    beat.stop();
    // Its block now names the other program's process; then it dies.
    ASSERT_TRUE(forge(1, other, "qmplay"));
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);

    ASSERT_TRUE(waitFor([&] { return startedAs("qmplay").size() >= 2; }, kLong)) << traceText().constData();
    const Started next = startedAs("qmplay")[1];
    ASSERT_TRUE(seenAlive(1, next.pid)) << traceText().constData();
    ASSERT_TRUE(passesGo(4));

    EXPECT_EQ(traceCount("term|kill"), 0) << traceText().constData();
    EXPECT_EQ(traceCount("block (4|5|9) "), 0) << traceText().constData();
    EXPECT_TRUE(startedAs("qmfoo").empty()); // never started
    for (qint64 w : {foreignName, other}) {
        EXPECT_NE(qm::process::startTimeOf(w), 0u) << w;
        EXPECT_NE(state(w), QByteArray("T")) << w;
    }
    EXPECT_TRUE(qm::test::readFile(notesForeignName).isEmpty());
    EXPECT_TRUE(qm::test::readFile(notesOther).isEmpty());
    EXPECT_EQ(logLines().size(), 1) << logLines().join('|').toStdString();
    EXPECT_EQ(logCount("RESET", "qmplay"), 1);
    EXPECT_EQ(wd->state(), QProcess::Running);
}

// The program file has gone: each restart is logged though nothing starts;
// after three the block is given up (" STOP "), and with no other block the
// watchdog ends two passes later.
TEST_F(WatchdogRun, MissingProgramFileIsLoggedThenGivenUp)
{
    const qint64 pid = startDisplay("qmplay");
    ASSERT_GT(pid, 0);
    QProcess *wd = startWatchdog();
    ASSERT_TRUE(seenAlive(1, pid)) << traceText().constData();
    ASSERT_TRUE(QFile::remove(folder_ + "qmplay"));
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);

    ASSERT_TRUE(waitFor([&] { return logCount("RESET", "qmplay") >= 1; }, kLong)) << traceText().constData();
    ASSERT_TRUE(wd->waitForFinished(kLong)) << traceText().constData();
    EXPECT_EQ(wd->exitCode(), 0);
    EXPECT_EQ(logCount("RESET", "qmplay"), 3) << logLines().join('|').toStdString();
    EXPECT_EQ(logCount("STOP", "qmplay"), 1);
    ASSERT_EQ(logLines().size(), 4);
    EXPECT_TRUE(logLines().back().endsWith(" STOP qmplay"));
    EXPECT_EQ(started().size(), 1u);
    EXPECT_EQ(traceCount("term|kill"), 0);
    EXPECT_EQ(traceCount("found 0"), 2) << traceText().constData();
}

TEST_F(WatchdogRun, OfTwoProgramsOnlyTheHungOneIsReplaced)
{
    const qint64 play = startDisplay("qmplay");
    const qint64 show = startDisplay("qmshow");
    ASSERT_GT(play, 0);
    ASSERT_GT(show, 0);
    startWatchdog();
    ASSERT_TRUE(seenAlive(1, play)) << traceText().constData();
    ASSERT_TRUE(seenAlive(3, show)) << traceText().constData();
    ASSERT_EQ(::kill(pid_t(show), SIGSTOP), 0);

    ASSERT_TRUE(waitFor([&] { return startedAs("qmshow").size() >= 2; }, kLong)) << traceText().constData();
    const Started next = startedAs("qmshow")[1];
    ASSERT_TRUE(seenAlive(3, next.pid)) << traceText().constData();
    ASSERT_TRUE(passesGo(2));
    EXPECT_EQ(startedAs("qmplay").size(), 1u);
    EXPECT_TRUE(running(startedAs("qmplay")[0]));
    EXPECT_EQ(blockPid(1), play);
    EXPECT_EQ(blockPid(3), next.pid);
    EXPECT_EQ(traceCount("block 1 (term|kill|start)"), 0) << traceText().constData();
    EXPECT_EQ(logLines().size(), 1);
    EXPECT_EQ(logCount("RESET", "qmshow"), 1);
}

// A program that exits normally clears its flag: not started again; the
// watchdog ends two passes later.
TEST_F(WatchdogRun, ProgramThatEndsItselfStaysEndedAndTheWatchdogEnds)
{
    const qint64 pid = startDisplay("qmplay");
    ASSERT_GT(pid, 0);
    QProcess *wd = startWatchdog();
    ASSERT_TRUE(seenAlive(1, pid)) << traceText().constData();
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0); // its own exit: flag cleared
    ASSERT_TRUE(wd->waitForFinished(kLong)) << traceText().constData();
    EXPECT_EQ(wd->exitCode(), 0);
    EXPECT_EQ(started().size(), 1u);
    EXPECT_EQ(blockPid(1), 0);
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(WatchdogRun, WithoutBlocksItEndsAfterTwoPasses)
{
    QProcess *wd = startWatchdog();
    ASSERT_TRUE(wd->waitForFinished(kLong)) << traceText().constData();
    EXPECT_EQ(wd->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(wd->exitCode(), 0);
    EXPECT_EQ(traceText(), QByteArray("pass 1 found 0 miss 1\npass 2 found 0 miss 2\n"));
}

// The display programs start the watchdog by the name "QMPlay_Run.exe" from
// their folder: that starts this folder's QMPLAY_Run, with their environment.
TEST_F(WatchdogRun, TheDisplayProgramsNameForItStartsIt)
{
    const QList<QByteArray> names = {"QM_WATCHDOG_PASS_MS", "QM_WATCHDOG_TRACE", "XDG_RUNTIME_DIR"};
    QList<std::optional<QByteArray>> saved;
    for (const QByteArray &n : names)
        saved << (qEnvironmentVariableIsSet(n.constData()) ? std::optional(qgetenv(n.constData()))
                                                           : std::nullopt);
    qputenv("QM_WATCHDOG_PASS_MS", QByteArray::number(kPass));
    qputenv("QM_WATCHDOG_TRACE", tracePath().toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtime_.toUtf8());
    const bool ran = QM_ProPlay_Program_Run(folder_ + "QMPlay_Run.exe");
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (saved[i])
            qputenv(names[i].constData(), *saved[i]);
        else
            qunsetenv(names[i].constData());
    }
    ASSERT_TRUE(ran);
    const qint64 pid = qm::restart().Program_Process;
    ASSERT_GT(pid, 0);
    witnesses_.push_back({QStringLiteral("watchdog"), pid, qm::process::startTimeOf(pid)});
    ASSERT_TRUE(waitFor([&] { return tracePasses() >= 2 && qm::process::startTimeOf(pid) == 0; }, kLong))
        << traceText().constData();
    EXPECT_EQ(traceText(), QByteArray("pass 1 found 0 miss 1\npass 2 found 0 miss 2\n"));
}

// One instance per user: a second one ends at once, before any pass, also
// where there is no runtime folder (the lock goes to the temporary folder);
// one with other block names (the tests' prefix) is another instance.
TEST_F(WatchdogRun, ASecondWatchdogEndsAtOnce)
{
    for (const bool runtimeFolder : {true, false}) {
        SCOPED_TRACE(runtimeFolder ? "runtime folder" : "temporary folder");
        const auto where = [runtimeFolder](QProcessEnvironment &env) {
            if (!runtimeFolder)
                env.remove("XDG_RUNTIME_DIR");
        };
        const QString lock = (runtimeFolder ? runtime_ : QDir::tempPath()) + QLatin1Char('/') +
                             QString::fromUtf8(prefix_) + QStringLiteral("QMPLAY_Run.%1.lock").arg(geteuid());
        QProcess *first = startWatchdog(kLong, folder_ + "trace-first", where);
        ASSERT_TRUE(waitFor([&] { return QFile::exists(lock); }, kLong)) << lock.toStdString();
        QProcess *second = startWatchdog(kPass, folder_ + "trace-second", where);
        ASSERT_TRUE(second->waitForFinished(kLong));
        EXPECT_EQ(second->exitCode(), 0);
        EXPECT_FALSE(QFile::exists(folder_ + "trace-second")); // not one pass
        EXPECT_EQ(first->state(), QProcess::Running);

        QProcess *otherPrefix = startWatchdog(kPass, folder_ + "trace-other", [&](QProcessEnvironment &env) {
            where(env);
            env.insert("QM_SHM_PREFIX", QString::fromUtf8(prefix_) + "x_");
        });
        ASSERT_TRUE(otherPrefix->waitForFinished(kLong));
        EXPECT_EQ(qm::test::readFile(folder_ + "trace-other"),
                  QByteArray("pass 1 found 0 miss 1\npass 2 found 0 miss 2\n"));

        first->kill();
        first->waitForFinished(10000);
        QFile::remove(lock);
        QFile::remove(folder_ + "trace-second");
        QFile::remove(folder_ + "trace-other");
    }
}

} // namespace
