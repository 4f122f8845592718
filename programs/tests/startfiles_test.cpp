// Each program as a user starts it, with a pipe (FIFO), a folder or the
// endless device /dev/zero in place of one of the files that it reads at
// start-up (the users file, the settings, the language file, the task and
// queue files, the group list, the consoles' settings): it comes up (its
// ready mark) and ends on SIGTERM by itself. A
// program that waits in the open of a pipe, or reads a device without end,
// never comes up and never ends.
//
// Each case runs the real program from a program folder of its own
// (offscreen, with its own runtime folder and shared-memory names); the
// cases of one program run a few at a time.
//
// The same programs on a virtual display of their own that goes away while
// they run (the X server ends), or on a display where no X server answers at
// their start: each ends with an exit status of its own, never killed by a
// signal (a crash or an abort leaves a core and no status).
#include "tests/support/testsupport.h"
#include "tests/support/virtualdisplay.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// One program and the files it reads at start-up.
struct Program {
    const char *name;   // the case's name
    const char *binary; // in the program folder
    QStringList args;
    // The ready mark: an environment variable naming a file that the
    // program writes once it is up.
    const char *readyVar;
    QStringList files; // read at start-up, relative to the program folder
    // Files whose damage makes the program ask for the operator's password
    // at its start (the controller and the match console always check the
    // operator; an unread users file holds back no check): up is then the
    // prompt, the main thread waiting in the event loop.
    QStringList asks = {};
};

const QStringList kShared = {s("qmplay.ini"), s("qmconfig.cfg"), s("qmuser.cfg"), s("qmnet/qmplay.lang"),
                             s("qmname.cfg")};

const Program kPrograms[] = {
    {"qmplay", "qmplay", {}, "QM_STARTUP_REPORT", kShared + QStringList{s("Noname.zpp")}},
    {"qmshow", "qmshow", {}, "QM_QMSHOW_READY", kShared + QStringList{s("qmfile.cfg"), s("Noname.zee")}},
    {"qmtext", "qmtext", {}, "QM_QMTEXT_READY", kShared + QStringList{s("qmtext.cfg")}},
    {"qmtext_view", "qmtext", {s("--view")}, "QM_QMTEXT_READY", kShared + QStringList{s("qmview.cfg")}},
    {"qmtext_match",
     "qmtext",
     {s("--match")},
     "QM_QMTEXT_READY",
     kShared + QStringList{s("qmscore.cfg")},
     {s("qmuser.cfg")}},
    {"qmnetctl",
     "qmnetctl",
     {},
     "QM_NET_READY",
     kShared + QStringList{s("qmnet.cfg"), s("Noname.zff"), s("qmnet.zf1")},
     {s("qmuser.cfg")}},
    {"qmnetnet",
     "qmnetnet",
     {},
     "QM_NETNET_READY",
     kShared + QStringList{s("qmnetnet.cfg"), s("qmnetnet.zf1")}},
};

enum class Bad { Fifo, Folder, Zero };

const char *badName(Bad b)
{
    return b == Bad::Fifo ? "fifo" : b == Bad::Folder ? "folder" : "devzero";
}

// A file of the program folder: a hard link to the build's file where the
// file system allows it (the case never writes it), else a copy.
bool place(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    return QFile::copy(from, to);
}

// One start of the program with one bad file (none where `file` is empty).
struct Case {
    const Program *program = nullptr;
    QString file;
    Bad bad = Bad::Fifo;
    QString display;                 // the X display to run on; empty: offscreen
    QString watchdogPass = s("200"); // the restart watchdog's pass period, ms
    // A program folder after a first start (the files the program wrote
    // there): copied into the case's folder before the bad file is put in.
    QString seed;
    QString root, folder, ready, log, prefix, badPath;
    QProcess proc;
    QElapsedTimer clock;
    qint64 upMs = -1;
    QString failure;

    // What was put in place of the file still stands there (a link
    // followed): the program never saved over it.
    bool stillInPlace() const
    {
        if (badPath.isEmpty())
            return true;
        struct stat st {};
        if (::stat(QFile::encodeName(badPath).constData(), &st) != 0)
            return false;
        return bad == Bad::Fifo ? S_ISFIFO(st.st_mode) : bad == Bad::Folder ? S_ISDIR(st.st_mode) : S_ISCHR(st.st_mode);
    }
    QString name() const
    {
        return file.isEmpty() ? s(program->name) + s("/good") : s(program->name) + u'/' + file + u'/' + s(badName(bad));
    }

    bool prepare(const QString &at, int number)
    {
        root = at;
        folder = root + s("/prog/");
        const QString build = s(QM_PROGRAM_DIR "/");
        if (!place(build + s(program->binary), folder + s(program->binary)) ||
            !place(build + s("QMPLAY_Run"), folder + s("QMPLAY_Run")))
            return fail(s("the program folder could not be made"));
        if (file != s("qmnet/qmplay.lang") &&
            !place(build + s("qmnet/qmplay.lang"), folder + s("qmnet/qmplay.lang")))
            return fail(s("the language file could not be placed"));
        if (!seed.isEmpty()) {
            QDirIterator it(seed, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString from = it.next();
                const QString rel = QDir(seed).relativeFilePath(from);
                if (rel == file || QFileInfo::exists(folder + rel))
                    continue;
                QDir().mkpath(QFileInfo(folder + rel).absolutePath());
                if (!QFile::copy(from, folder + rel))
                    return fail(s("the first start's files could not be copied"));
            }
        }
        if (!file.isEmpty()) {
            const QString path = folder + file;
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile::remove(path); // as the first start wrote it
            const QByteArray native = QFile::encodeName(path);
            // The endless device is a node of the case's own where this user
            // may make one (the node of /dev/zero), so that a save that
            // replaced it would replace the case's node only; else a link to
            // /dev/zero, which such a user cannot replace.
            const bool made = bad == Bad::Fifo     ? ::mkfifo(native.constData(), 0600) == 0
                              : bad == Bad::Folder ? QDir().mkpath(path)
                                                   : ::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 5)) == 0 ||
                                         ::symlink("/dev/zero", native.constData()) == 0;
            if (!made)
                return fail(s("the bad file could not be made"));
            badPath = path;
        }
        QDir().mkpath(root + s("/run"));
        QFile::setPermissions(root + s("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ready = root + s("/ready");
        log = root + s("/log.txt");
        prefix = qEnvironmentVariable("QM_SHM_PREFIX") + QStringLiteral("c%1_").arg(number);
        return true;
    }
    bool fail(const QString &why)
    {
        if (failure.isEmpty())
            failure = why;
        return false;
    }
    void start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(s("QT_QPA_PLATFORM"), display.isEmpty() ? s("offscreen") : s("xcb"));
        env.insert(s("XDG_RUNTIME_DIR"), root + s("/run"));
        env.insert(s("XDG_CONFIG_HOME"), root + s("/config"));
        env.insert(s("QM_SECRETS_FILE_ONLY"), s("1"));
        env.insert(s("QM_SHM_PREFIX"), prefix);
        env.insert(s("QM_WATCHDOG_PASS_MS"), watchdogPass);
        env.insert(s("QM_TEST_LOG"), log);
        if (program->readyVar)
            env.insert(s(program->readyVar), ready);
        env.remove(s("DISPLAY"));
        if (!display.isEmpty())
            env.insert(s("DISPLAY"), display);
        env.remove(s("WAYLAND_DISPLAY"));
        env.remove(s("DBUS_SESSION_BUS_ADDRESS"));
        proc.setProcessEnvironment(env);
        proc.setWorkingDirectory(root);
        proc.setStandardOutputFile(root + s("/out.txt"));
        proc.setStandardErrorFile(root + s("/err.txt"));
        qm::test::endWithTest(proc);
        clock.start();
        proc.start(folder + s(program->binary), program->args);
        if (!proc.waitForStarted(30000))
            fail(s("it did not start: ") + proc.errorString());
    }
    // Up: its ready mark, or where the bad file makes it ask the operator
    // first, the prompt (the main thread in the event loop: neither in the
    // open of a pipe nor reading a device).
    bool up() const
    {
        if (QFileInfo(ready).size() > 0)
            return true;
        if (!program->asks.contains(file) || proc.state() != QProcess::Running)
            return false;
        return qm::test::readFile(QStringLiteral("/proc/%1/wchan").arg(proc.processId())).contains("poll");
    }
    // Waits until it is up or has ended; whether it came up.
    bool comesUp(int ms)
    {
        return qm::test::waitFor([this] { return up() || proc.state() == QProcess::NotRunning; }, ms, 20) &&
               up();
    }
    // A reader still waiting in the open of the pipe gets a writer, so that
    // the program can be ended.
    void release()
    {
        if (file.isEmpty() || bad != Bad::Fifo)
            return;
        const int fd =
            ::open(QFile::encodeName(folder + file).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    void finish()
    {
        // What still runs from the case's folder (the program, the restart
        // watchdog of the folder, a program the watchdog brought back) ends
        // with the case: the watchdog first, so that it brings nothing back.
        const QString lock = root + QStringLiteral("/run/%1QMPLAY_Run.%2.lock").arg(prefix).arg(geteuid());
        const qint64 watchdog = qm::test::readFile(lock).split('\n').value(0).trimmed().toLongLong();
        if (watchdog > 1 &&
            !qm::test::waitFor([watchdog] { return ::kill(pid_t(watchdog), 0) != 0; }, 5000, 50))
            killFromFolder();
        if (proc.state() != QProcess::NotRunning) {
            release();
            proc.kill();
            proc.waitForFinished(10000);
        }
        killFromFolder();
        QDir shm(s("/dev/shm"));
        for (const QString &f : shm.entryList({prefix + u'*'}, QDir::Files))
            shm.remove(f);
    }
    // Every process whose program lies in the case's folder, SIGKILLed.
    void killFromFolder()
    {
        const QString mine = QFileInfo(folder).canonicalFilePath() + u'/';
        for (const QString &pid : QDir(s("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool number = false;
            const pid_t p = pid_t(pid.toLongLong(&number));
            if (number && QFileInfo(s("/proc/") + pid + s("/exe")).symLinkTarget().startsWith(mine))
                ::kill(p, SIGKILL);
        }
    }
    QString output() const
    {
        return QString::fromUtf8(qm::test::readFile(root + s("/err.txt")).right(1500) + "\nlog:\n" +
                                 qm::test::readFile(log).right(800));
    }
};

class StartFiles : public ::testing::TestWithParam<int> {};

TEST_P(StartFiles, ABadFileInPlaceLeavesTheProgramStartingAndEndingOnSigterm)
{
    const Program &program = kPrograms[GetParam()];
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A first start in a folder of its own writes what a program writes at
    // its first start (settings, users file, ...), and shows the messages of
    // what is missing: every case starts from the files it wrote.
    Case first;
    first.program = &program;
    ASSERT_TRUE(first.prepare(dir.filePath(s("first")), 99)) << first.failure.toStdString();
    first.start();
    ASSERT_TRUE(first.failure.isEmpty()) << first.failure.toStdString();
    const bool firstUp = first.comesUp(60000);
    if (firstUp) {
        ::kill(pid_t(first.proc.processId()), SIGTERM);
        first.proc.waitForFinished(30000);
    }
    first.finish();
    ASSERT_TRUE(firstUp) << "the first start did not come up\n" << first.output().toStdString();
    std::vector<std::unique_ptr<Case>> cases;
    auto plain = std::make_unique<Case>();
    plain->program = &program;
    plain->seed = first.folder;
    cases.push_back(std::move(plain));
    for (const QString &file : program.files)
        for (Bad bad : {Bad::Fifo, Bad::Folder, Bad::Zero}) {
            auto c = std::make_unique<Case>();
            c->program = &program;
            c->file = file;
            c->bad = bad;
            c->seed = first.folder;
            cases.push_back(std::move(c));
        }
    // A few at a time: each is a whole program start. QM_START_FILES_TOGETHER
    // sets how many (scripts/startfiles-bench.sh starts them one by one).
    const int asked = qEnvironmentVariableIntValue("QM_START_FILES_TOGETHER");
    const size_t together = size_t(asked > 0 ? asked : 4);
    for (size_t first = 0; first < cases.size(); first += together) {
        const size_t end = std::min(cases.size(), first + together);
        for (size_t i = first; i < end; ++i) {
            Case &c = *cases[i];
            if (c.prepare(dir.filePath(QStringLiteral("case%1").arg(i)), int(i)))
                c.start();
        }
        // Each case's up time is taken when it is seen up, all of the group
        // watched together. Generous for a loaded machine: a program that
        // waits in an open never comes up at all.
        const auto settled = [&cases, first, end] {
            bool all = true;
            for (size_t i = first; i < end; ++i) {
                Case &c = *cases[i];
                if (!c.failure.isEmpty() || c.upMs >= 0)
                    continue;
                if (c.up())
                    c.upMs = c.clock.elapsed();
                else if (c.proc.state() != QProcess::NotRunning)
                    all = false;
            }
            return all;
        };
        qm::test::waitFor(settled, 20000, 20);
        for (size_t i = first; i < end; ++i) {
            Case &c = *cases[i];
            if (!c.failure.isEmpty())
                continue;
            if (c.upMs < 0) {
                c.fail(c.proc.state() == QProcess::NotRunning
                           ? QStringLiteral("it ended before it came up (exit %1)").arg(c.proc.exitCode())
                           : s("it did not come up"));
                continue;
            }
            ::kill(pid_t(c.proc.processId()), SIGTERM);
        }
        for (size_t i = first; i < end; ++i) {
            Case &c = *cases[i];
            if (!c.failure.isEmpty())
                continue;
            if (!c.proc.waitForFinished(30000))
                c.fail(s("SIGTERM did not end it"));
            else if (c.proc.exitStatus() != QProcess::NormalExit)
                c.fail(s("it died on SIGTERM instead of ending"));
            else if (!c.stillInPlace())
                c.fail(s("its end replaced the bad file with a file of its own"));
        }
        for (size_t i = first; i < end; ++i)
            cases[i]->finish();
    }
    // The start with every file as the build has it comes first: the times of
    // the others stand beside it.
    const qint64 good = cases.front()->upMs;
    for (const auto &c : cases) {
        EXPECT_TRUE(c->failure.isEmpty())
            << c->name().toStdString() << ": " << c->failure.toStdString() << "\n"
            << c->output().toStdString();
        if (c->failure.isEmpty())
            std::printf("start %s: up after %lld ms (good start %lld ms)\n", c->name().toUtf8().constData(),
                        qint64(c->upMs), qint64(good));
    }
}

std::string programName(const ::testing::TestParamInfo<int> &info)
{
    return kPrograms[info.param].name;
}

INSTANTIATE_TEST_SUITE_P(Programs, StartFiles, ::testing::Range(0, int(std::size(kPrograms))), programName);

class DisplayLoss : public ::testing::TestWithParam<int> {};

// The X server of a running program ends. The display library then ends the
// program from inside its event loop (Qt's X11 connection "broke"): the
// program ends with a status, as a program that a restart watchdog brings
// back, and is not killed by a signal on its way out.
TEST_P(DisplayLoss, TheProgramEndsWithAStatusWhenItsDisplayGoesAway)
{
    auto x = std::make_unique<qm::test::VirtualDisplay>();
    ASSERT_TRUE(x->start());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Case c;
    c.program = &kPrograms[GetParam()];
    c.display = x->display();
    c.watchdogPass = s("600000"); // the watchdog brings nothing back while the case runs
    ASSERT_TRUE(c.prepare(dir.filePath(s("case")), 0)) << c.failure.toStdString();
    c.start();
    ASSERT_TRUE(c.failure.isEmpty()) << c.failure.toStdString();
    const bool up = c.comesUp(60000);
    if (up)
        x.reset(); // the X server ends
    const bool ended = up && c.proc.waitForFinished(30000);
    const QProcess::ExitStatus how = c.proc.exitStatus();
    const int code = c.proc.exitCode(); // the signal, where one ended it
    c.finish();
    ASSERT_TRUE(up) << "it did not come up\n" << c.output().toStdString();
    ASSERT_TRUE(ended) << "it did not end when its display went away\n" << c.output().toStdString();
    EXPECT_EQ(how, QProcess::NormalExit) << "killed by signal " << code << " on its way out\n"
                                         << c.output().toStdString();
}

// No X server answers on the program's display when it starts (not up yet
// at the machine's start, or gone when the watchdog brings the program back):
// the program ends with a status, never aborts.
TEST_P(DisplayLoss, NoDisplayAtTheStartEndsTheProgramWithAStatus)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Case c;
    c.program = &kPrograms[GetParam()];
    c.display = s(":65000"); // a virtual display takes the lowest free number
    ASSERT_TRUE(c.prepare(dir.filePath(s("case")), 0)) << c.failure.toStdString();
    c.start();
    ASSERT_TRUE(c.failure.isEmpty()) << c.failure.toStdString();
    const bool ended = c.proc.waitForFinished(30000);
    const QProcess::ExitStatus how = c.proc.exitStatus();
    const int code = c.proc.exitCode();
    c.finish();
    ASSERT_TRUE(ended) << "it did not end without a display\n" << c.output().toStdString();
    EXPECT_EQ(how, QProcess::NormalExit) << "killed by signal " << code << "\n" << c.output().toStdString();
    EXPECT_NE(code, 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, DisplayLoss, ::testing::Range(0, int(std::size(kPrograms))), programName);

} // namespace
