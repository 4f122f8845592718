/*
 * Starts real programs and checks what process::start and process::terminateStarted promise. A
 * start gives a positive process id, or 0 if there is no such program. Only an id handed out by
 * start can be terminated, and only once while the process still runs. The helpers read /proc and
 * poll with a time limit, because a process ends some time after it was told to.
 */
#include "platform/process.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace qm;

namespace {

// True while /proc shows the process alive (not gone, not a zombie).
bool alive(int64_t pid)
{
    const QByteArray stat = test::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.isEmpty())
        return false;
    // The state letter follows the program name, as in "123 (sleep) S". The name may itself hold
    // blanks or brackets, so the search is for the last ")" and the letter is taken two places
    // behind it.
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && stat.size() > close + 2 && stat.at(close + 2) != 'Z' && stat.at(close + 2) != 'X';
}

bool waitUntil(const std::function<bool()> &cond, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the time, so a condition that already holds succeeds without
    // any waiting.
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace

TEST(Process, StartsAndReturnsItsId)
{
    ASSERT_TRUE(QFileInfo::exists("/bin/true"));
    EXPECT_GT(process::start("/bin/true"), 0);
}

TEST(Process, MissingProgramGivesZero)
{
    QTemporaryDir dir;
    EXPECT_EQ(process::start(dir.path() + "/none"), 0);
    EXPECT_EQ(process::start(dir.path()), 0); // a folder
    EXPECT_EQ(process::start(QString()), 0);
    EXPECT_EQ(process::start("no-such-program-anywhere-qm"), 0);
    // A path that holds its arguments is no program.
    EXPECT_EQ(process::start("/bin/sleep 1"), 0);
}

TEST(Process, TerminatesOnlyWhatItStarted)
{
    // 30 seconds is far longer than the checks take, so the process can't end by itself in
    // between.
    const int64_t pid = process::start("/bin/sleep", {"30"});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(alive(pid));
    // Ids that start did not hand out are refused. This matters most for 0 and -1, which kill()
    // would take as a whole group or as all processes it may signal.
    EXPECT_FALSE(process::terminateStarted(getpid())); // not started by this run
    EXPECT_FALSE(process::terminateStarted(1));
    EXPECT_FALSE(process::terminateStarted(0));
    EXPECT_FALSE(process::terminateStarted(-1));
    EXPECT_TRUE(process::terminateStarted(pid));
    EXPECT_TRUE(waitUntil([&] { return !alive(pid); }));
    EXPECT_FALSE(process::terminateStarted(pid)); // once only
}

TEST(Process, EndedProcessIsNotSignalled)
{
    const int64_t pid = process::start("/bin/true");
    ASSERT_GT(pid, 0);
    // Once a process has ended, the system may give its number to another one, so a late request
    // must be refused and not sent to that number.
    ASSERT_TRUE(waitUntil([&] { return !alive(pid); }));
    EXPECT_FALSE(process::terminateStarted(pid));
}

TEST(Process, ArgumentsVerbatimAndWorkingFolderIsTheProgramsOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString prog = dir.path() + "/prog";
    // The kernel runs the script's interpreter; start() itself uses no shell,
    // so blanks, quotes and ";" reach the program as they are.
    ASSERT_TRUE(test::writeFile(prog, "#!/bin/sh\n"
                                      "pwd > out.tmp\n"
                                      "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> out.tmp; done\n"
                                      "mv out.tmp out.txt\n"));
    ASSERT_TRUE(QFile::setPermissions(prog, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString outside = QDir::currentPath();
    ASSERT_GT(process::start(prog, {"a b", "\"q\"", "; touch evil", "$HOME"}), 0);
    const QString out = dir.path() + "/out.txt";
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(out); }));
    // The first line is the program's working folder. It is compared in canonical form, as the
    // temporary path may contain symbolic links.
    EXPECT_EQ(test::readFile(out),
              (QDir(dir.path()).canonicalPath() + "\n"
                                                  "[a b]\n[\"q\"]\n[; touch evil]\n[$HOME]\n")
                  .toUtf8());
    EXPECT_FALSE(QFile::exists(dir.path() + "/evil"));
    // The working folder must change for the new process alone; the caller keeps its own.
    EXPECT_EQ(QDir::currentPath(), outside);
}

TEST(Process, WindowsSuffixDropped)
{
    QTemporaryDir dir;
    const QString prog = dir.path() + "/qmshow";
    ASSERT_TRUE(QFile::copy("/bin/true", prog));
    // Only "qmshow" exists on disk, so the start works only if both the backslashes and the ".exe"
    // are dealt with.
    QString stored = dir.path() + "/qmshow.exe";
    stored.replace('/', '\\');
    EXPECT_GT(process::start(stored), 0);
}

TEST(Process, BareNameFromPath)
{
    // A name without a separator is looked up in PATH. Terminating it also keeps the sleep from
    // outliving the test.
    const int64_t pid = process::start("sleep", {"30"});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(process::terminateStarted(pid));
}
