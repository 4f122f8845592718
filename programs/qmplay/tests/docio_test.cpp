// The editor program as a user starts it (offscreen, with its test switches
// QM_TEST_LOG, QM_TEST_KEYS and QM_TEST_ANSWERS): password switches without a
// password prompt, files named at start that are no documents, and a
// document that fails to read at start.

#include "mainwin/columns.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "services/lang.h"
#include "tests/support/testsupport.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace qm;

namespace {

// A configuration of one screen with the option string and screen 1's document.
QByteArray config(const QString &options, const QString &doc)
{
    QStringList lines = QString::fromLatin1(test::screensConfig({QRect(0, 0, 320, 240)}))
                            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Lines: header, line 2, options, screen count, 5, 6, then per screen its name and files.
    lines[2] = test::quoted(col::fixed(options, 400));
    lines[7] = test::quoted(doc) + QStringLiteral(",\"\",\"\"");
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLocal8Bit();
}

QString options(std::initializer_list<int> switchesOn)
{
    QString o(400, u' ');
    col::put(o, 120, 1, QStringLiteral("2"));
    for (int c : switchesOn)
        col::put(o, c, 1, QStringLiteral("1"));
    return o;
}

// The texts the program shows, in English.
QString text(int n)
{
    lang().Sys_Lang[0] = 1033;
    return QM_ProPlay_Lang_Text(n);
}

// A line of the program's test log: fields joined by tabs, line breaks as "\n".
QString logged(const QStringList &fields)
{
    QStringList out;
    for (QString f : fields)
        out << f.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    return out.join(u'\t');
}

class QmplayRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + u'/';
        ASSERT_TRUE(test::prepareProgramFolder(folder, 1)); // English
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QM_STARTUP_REPORT"), test::reportFile(folder));
        env.insert(QStringLiteral("QM_TEST_LOG"), logFile());
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    QString logFile() const { return folder + QStringLiteral("testlog.txt"); }
    QStringList log() const
    {
        return QString::fromUtf8(test::readFile(logFile())).split(u'\n', Qt::SkipEmptyParts);
    }
    QString runLog() const
    {
        return QString::fromLocal8Bit(
            test::readFile(folder + QStringLiteral("qmdata/QmPlay%1.txt").arg(QDate::currentDate().year())));
    }
    bool start(const QStringList &args = {}) { return test::startProgram(program, folder, env, args); }
    // The start-up report: the program came up with its main window.
    bool cameUp() { return !test::waitForReport(test::reportFile(folder), program).isEmpty(); }
    // Waits up to `ms` for the program to end; false (and the program killed) when it did not.
    bool ends(int ms = 60000)
    {
        if (program.waitForFinished(ms))
            return true;
        program.kill();
        program.waitForFinished();
        return false;
    }
    bool waitForLog(const QString &start, int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            for (const QString &l : log())
                if (l.startsWith(start))
                    return true;
            QThread::msleep(50);
        }
        return false;
    }
    void signal(int sig) { ::kill(pid_t(program.processId()), sig); }

    QTemporaryDir dir;
    QString folder;
    QProcessEnvironment env;
    QProcess program;
};

} // namespace

// A fresh installation (no users file) holds no password: with the start or
// the exit password switch on, the program starts and ends without a box or
// a prompt, and writes the fresh users file. (The start and exit with a
// password set run in password_xvfb_test.cpp.)
TEST_F(QmplayRun, PasswordSwitchesOfAFreshInstallationAskNothing)
{
    struct Case {
        const char *name;
        int column;      // OptionString column of the switch
        const char *key; // QM_TEST_KEYS after the start; none: the start mark ends it
    };
    const Case cases[] = {
        {"start password", 190, nullptr},
        {"exit password, File, Exit", 191, "13"},
        {"exit password, close box", 191, "close"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        dir.remove();
        dir = QTemporaryDir();
        SetUp();
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                                    config(options({c.column}), QStringLiteral("Noname.zpp"))));
        if (c.key) {
            env.insert(QStringLiteral("QM_TEST_KEYS"), QString::fromLatin1(c.key));
            env.insert(QStringLiteral("QM_TEST_ANSWERS"), QStringLiteral("yes"));
        } else {
            env.insert(QStringLiteral("QM_STARTUP_MARK"), QStringLiteral("exit"));
        }
        ASSERT_TRUE(start());
        ASSERT_TRUE(cameUp()) << "the program did not come up; log:\n" << log().join(u'\n').toStdString();
        if (c.key)
            signal(SIGUSR2);
        ASSERT_TRUE(ends()) << "the program did not end; log:\n" << log().join(u'\n').toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        const QStringList lines = log();
        const QStringList boxes = lines.filter(QStringLiteral("box\t"));
        for (const QString &unwanted : {QStringLiteral("qmuser.cfg"), text(30020).section(u'%', 0, 0),
                                        text(30021).section(u'%', 0, 0)})
            EXPECT_TRUE(boxes.filter(unwanted).isEmpty()) << boxes.join(u'\n').toStdString();
        if (c.key) {
            // The exit's own question came and was answered.
            EXPECT_EQ(lines.filter(QStringLiteral("question\t")).filter(text(216)).size(), 1)
                << lines.join(u'\n').toStdString();
        }
        EXPECT_TRUE(QFileInfo(folder + QStringLiteral("qmuser.cfg")).isFile()) << "no fresh users file";
    }
}

// A FIFO, a device and a folder named as the document (on the command line
// or in the configuration) give the reader's error at once, and the program
// starts and ends; a FIFO in place of a configuration file or the settings
// INI does not hold up the start either.
TEST_F(QmplayRun, FilesThatAreNoDocumentsGiveTheirErrorAtOnce)
{
    struct Case {
        const char *name;
        const char *fifo;    // made a FIFO in the program folder
        QString commandLine; // the document named on the command line
        QString configured;  // the document named in qmconfig.cfg
        QString boxStart;    // the start of the box expected (empty: none)
    };
    const QString pipe = QStringLiteral("pipe.zpp");
    const std::vector<Case> cases = {
        {"FIFO on the command line", "pipe.zpp", pipe, QString(), "doc"},
        {"device on the command line", nullptr, QStringLiteral("/dev/zero"), QString(), "doc"},
        {"folder on the command line", nullptr, QStringLiteral("folder.zpp"), QString(), "doc"},
        {"FIFO in the configuration", "pipe.zpp", QString(), pipe, "doc"},
        {"the configuration a FIFO", "qmconfig.cfg", QString(), QString(), "cfg"},
        {"the customer-variant file a FIFO", "qmname.cfg", QString(), QString(), "name"},
        {"the settings INI a FIFO", "qmplay.ini", QString(), QString(), QString()},
        {"the language library a FIFO", "qmnet/qmplay.lang", QString(), QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        dir.remove();
        dir = QTemporaryDir();
        SetUp();
        env.insert(QStringLiteral("QM_STARTUP_MARK"), QStringLiteral("exit"));
        auto local = [&](const QString &name) {
            return name.isEmpty() || name.startsWith(u'/') ? name : folder + name;
        };
        ASSERT_TRUE(QDir().mkdir(folder + QStringLiteral("folder.zpp")));
        const QString doc = local(c.commandLine.isEmpty() ? c.configured : c.commandLine);
        const QString configured =
            c.configured.isEmpty() ? QStringLiteral("Noname.zpp") : local(c.configured);
        if (std::string(c.fifo ? c.fifo : "") != "qmconfig.cfg") {
            ASSERT_TRUE(
                test::writeFile(folder + QStringLiteral("qmconfig.cfg"), config(options({}), configured)));
        }
        if (c.fifo) {
            QFile::remove(folder + QLatin1String(c.fifo));
            ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QLatin1String(c.fifo)).constData(), 0600), 0);
        }
        ASSERT_TRUE(start(c.commandLine.isEmpty() ? QStringList() : QStringList{local(c.commandLine)}));
        ASSERT_TRUE(ends()) << "the program hung; log:\n" << log().join(u'\n').toStdString();
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_TRUE(QFile::exists(test::reportFile(folder))) << "the program did not come up";
        const QStringList boxes = log().filter(QRegularExpression(QStringLiteral("^box\t")));
        const QString notRegular = text(30022);
        if (c.boxStart == QLatin1String("doc")) {
            EXPECT_EQ(boxes
                          .filter(logged({QStringLiteral("box"), text(237),
                                          text(235) + doc + QStringLiteral("\r\n") + notRegular}))
                          .size(),
                      1)
                << boxes.join(u'\n').toStdString();
        } else if (c.boxStart == QLatin1String("cfg") || c.boxStart == QLatin1String("name")) {
            const QString file = folder + QLatin1String(c.fifo);
            EXPECT_EQ(boxes
                          .filter(logged(
                              {QStringLiteral("box"), text(223), notRegular + QStringLiteral("\r\n") + file}))
                          .size(),
                      1)
                << boxes.join(u'\n').toStdString();
        } else {
            EXPECT_TRUE(boxes.filter(notRegular).isEmpty()) << boxes.join(u'\n').toStdString();
        }
        if (c.fifo) {
            EXPECT_FALSE(QFileInfo(folder + QLatin1String(c.fifo)).isFile()) << "the FIFO was replaced";
        }
    }
}

// A document cut in half, named at start by the configuration or the command
// line: one click on Save asks for a name (the save dialog, with the new
// document's name) and the damaged file stays as it is.
TEST_F(QmplayRun, SaveAfterAFailedReadAtStartAsksForANameAndKeepsTheFile)
{
    const QByteArray whole = test::readFile(QStringLiteral(QM_PROGRAM_DIR "/01demo.zpp"));
    ASSERT_GT(whole.size(), 200);
    const QByteArray half = whole.left(whole.size() / 2);
    for (const bool onCommandLine : {false, true}) {
        SCOPED_TRACE(onCommandLine ? "command line" : "configuration");
        TearDown();
        dir.remove();
        dir = QTemporaryDir();
        SetUp();
        const QString doc = folder + QStringLiteral("layout.zpp");
        ASSERT_TRUE(test::writeFile(doc, half));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                                    config(options({}), onCommandLine ? QStringLiteral("Noname.zpp") : doc)));
        env.insert(QStringLiteral("QM_TEST_KEYS"), QStringLiteral("2"));
        ASSERT_TRUE(start(onCommandLine ? QStringList{doc} : QStringList()));
        ASSERT_TRUE(cameUp()) << log().join(u'\n').toStdString();
        EXPECT_EQ(log().filter(logged({QStringLiteral("box"), text(237), text(235) + doc})).size(), 1)
            << log().join(u'\n').toStdString();
        // File, Save.
        signal(SIGUSR2);
        EXPECT_TRUE(waitForLog(QStringLiteral("dialog\t"))) << log().join(u'\n').toStdString();
        EXPECT_EQ(log()
                      .filter(logged({QStringLiteral("dialog"), QStringLiteral("save"), text(215),
                                      QStringLiteral("Noname.zpp")}))
                      .size(),
                  1)
            << log().join(u'\n').toStdString();
        program.terminate();
        ASSERT_TRUE(ends(30000));
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(test::readFile(doc), half) << "the damaged document was written over";
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.zpp")}, QDir::Files),
                  QStringList{QStringLiteral("layout.zpp")});
    }
}
