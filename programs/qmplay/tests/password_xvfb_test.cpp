// The real qmplay with a start or an exit password in its users file, on a
// virtual X display, the operator typing into the password prompt (xdotool):
// a wrong answer and Cancel end the start with the restart block cleared, the
// right one starts the program; an older file's clear password is hashed
// after the good login; the exit asks the same way.
#include "admin/users.h"
#include "admin/tests/userfile.h"
#include "mainwin/columns.h"
#include "mainwin/startup.h"
#include "platform/context.h"
#include "programs/qmplay/tests/qmplay_xvfb_fixture.h"
#include "services/restart.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <csignal>
#include <utility>

using namespace qm;
using namespace qm::users;

namespace {

// One screen; the option string with the switches at the columns given on.
QByteArray config(std::initializer_list<int> switchesOn)
{
    QStringList lines = QString::fromLatin1(test::screensConfig({QRect(0, 0, 320, 240)}))
                            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QString o(400, u' ');
    col::put(o, 120, 1, QStringLiteral("2"));
    for (int c : switchesOn)
        col::put(o, c, 1, QStringLiteral("1"));
    lines[2] = test::quoted(o);
    lines[7] = test::quoted(QStringLiteral("Noname.zpp")) + QStringLiteral(",\"\",\"\"");
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLocal8Bit();
}

class PasswordRun : public test::QmplayOnXvfb {
protected:
    void SetUp() override
    {
        // The program's restart block apart from every other program's.
        prefix = QStringLiteral("qmpw%1_").arg(QCoreApplication::applicationPid());
        qputenv("QM_SHM_PREFIX", prefix.toLatin1());
        prepare();
        if (HasFatalFailure())
            return;
        env.insert(QStringLiteral("QM_SHM_PREFIX"), prefix);
    }
    void TearDown() override
    {
        QmplayOnXvfb::TearDown();
        shm::Block::unlink(RestartBlockName(1));
    }

    // The users file: user 0 (no name) with the first-level password and
    // operator "op" with 1357, in clear columns as an older file has them, or
    // hashed.
    void writeUsers(const QString &password, bool clear)
    {
        ASSERT_TRUE(test::writeUsersFile(folder, password, clear, {{QStringLiteral("op"), QStringLiteral("1357")}}));
    }
    // The users file read back: the record of user index.
    UserRecord readUsers(int index = 0)
    {
        ctx().reset();
        mainwin::startup().Sys_AppPath = folder;
        Read_File_CFG();
        return userState().User_Rec.at(size_t(index));
    }

    // xdotool with these arguments; its output, empty with a failure added
    // when it failed.
    QString xdo(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(xdotool, args);
        const bool ok = p.waitForFinished(30000) && p.exitCode() == 0;
        if (!ok) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "xdotool " << args.join(u' ').toStdString() << ": "
                          << p.readAllStandardError().toStdString();
            return {};
        }
        const QString out = QString::fromLatin1(p.readAllStandardOutput()).trimmed();
        return out.isEmpty() ? QStringLiteral("ok") : out;
    }
    // Types into the window titled `title` once it shows, then presses keys.
    bool typeInto(const QString &title, const QString &typed, const QStringList &keys)
    {
        const QString ids = xdo({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
        if (ids.isEmpty())
            return false;
        const QString id = ids.split(u'\n').last().trimmed();
        if (xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id}).isEmpty())
            return false;
        QThread::msleep(200);
        if (!typed.isEmpty() &&
            xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), typed}).isEmpty())
            return false;
        return !xdo(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("200")} + keys)
                    .isEmpty();
    }
    // The restart block of work mode 1: its active flag, -1 when unreadable.
    int runFlag()
    {
        if (!QM_ProPlay_ShareRun_Do(5, 1))
            return -1;
        return restart().Run_Block.at(kRunFlag);
    }
    bool ends(int ms = 30000) { return qmplay.waitForFinished(ms); }

    QString prefix;
};

// The start password: refusals and Cancel end the start before the main
// window, the block cleared; the right password starts the program.
TEST_F(PasswordRun, StartPasswordDecidesTheStart)
{
    if (HasFatalFailure())
        return;
    struct Case {
        const char *name;
        bool clear;         // the older file's clear password
        const char *typed;  // typed into the password box, then Return
        bool refusalBox;    // a refusal box comes, closed by Return
        bool starts;
    } cases[] = {
        {"Cancel", false, "", false, false},
        {"wrong, then Cancel", false, "1111", true, false},
        {"right", false, "2468", false, true},
        {"right, older file", true, "2468", false, true},
    };
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"), config({190})));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QmplayOnXvfb::TearDown();
        QFile::remove(test::reportFile(folder));
        writeUsers(QStringLiteral("2468"), c.clear);
        ASSERT_TRUE(test::startProgram(qmplay, folder, env));
        if (*c.typed) {
            ASSERT_TRUE(typeInto(QStringLiteral("password"), QString::fromLatin1(c.typed), {QStringLiteral("Return")}));
        }
        if (c.refusalBox) {
            ASSERT_TRUE(typeInto(QStringLiteral("Prompt Window"), QString(), {QStringLiteral("Return")}));
        }
        if (!c.starts) {
            ASSERT_TRUE(typeInto(QStringLiteral("password"), QString(), {QStringLiteral("Escape")}));
            ASSERT_TRUE(ends()) << "the refused start did not end";
            EXPECT_EQ(qmplay.exitStatus(), QProcess::NormalExit);
            EXPECT_FALSE(QFile::exists(test::reportFile(folder))) << "the main window came up";
            // Cleared: its flag 0, or the block gone with its last user.
            EXPECT_LE(runFlag(), 0) << "the restart block was not cleared";
            continue;
        }
        const QStringList report = test::waitForReport(test::reportFile(folder), qmplay);
        ASSERT_FALSE(report.isEmpty()) << "the program did not come up";
        EXPECT_EQ(runFlag(), 1);
        const UserRecord r = readUsers();
        EXPECT_EQ(field(r, 11, 20), QString(20, QLatin1Char(' '))) << "clear columns left";
        EXPECT_EQ(field(r, 93, 1), QStringLiteral("A")) << "no hash";
        EXPECT_TRUE(verifyColumn(field(r, 93, 48), QStringLiteral("2468")));
        // The rewrite after the login leaves no other user in the clear either.
        const UserRecord op = readUsers(1);
        EXPECT_EQ(field(op, 11, 20), QString(20, QLatin1Char(' '))) << "the operator's clear columns are left";
        EXPECT_TRUE(verifyColumn(field(op, 93, 48), QStringLiteral("1357")));
        EXPECT_EQ(QFileInfo(folder + QStringLiteral("qmuser.cfg")).permissions().toInt() & 0x0777, 0x0600)
            << "the users file is for its owner alone";
    }
}

// The exit password: Cancel keeps the program, the right password ends it.
TEST_F(PasswordRun, ExitPasswordDecidesTheExit)
{
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"), config({191})));
    writeUsers(QStringLiteral("97"), false);
    env.insert(QStringLiteral("QM_TEST_KEYS"), QStringLiteral("13,13"));
    env.insert(QStringLiteral("QM_TEST_ANSWERS"), QStringLiteral("yes,yes"));
    env.insert(QStringLiteral("QM_TEST_LOG"), folder + QStringLiteral("testlog.txt"));
    ASSERT_FALSE(launch().isEmpty()) << "the exit password asked at the start";
    // Read now, the block is held by this test too: it outlives the program.
    EXPECT_EQ(runFlag(), 1);
    ::kill(pid_t(qmplay.processId()), SIGUSR2);
    ASSERT_FALSE(ends(1000)) << "the exit asked no password";
    ASSERT_TRUE(typeInto(QStringLiteral("password"), QString(), {QStringLiteral("Escape")}));
    EXPECT_FALSE(ends(3000)) << "Cancel ended the program";
    ::kill(pid_t(qmplay.processId()), SIGUSR2);
    ASSERT_TRUE(test::answerPrompt(xdotool, env, QStringLiteral("97"), {}));
    // The state report gives the password box's place, never what it holds.
    const test::Lines report = state();
    const auto box = test::find(report, {QStringLiteral("control"), QStringLiteral("TextNo_0")});
    ASSERT_TRUE(box) << test::text(report).toStdString();
    EXPECT_EQ(box->value(8), QString()) << box->join(u' ').toStdString();
    ASSERT_TRUE(typeInto(QStringLiteral("password"), QString(), {QStringLiteral("Return")}));
    ASSERT_TRUE(ends()) << "the right exit password did not end the program";
    EXPECT_EQ(qmplay.exitCode(), 0);
    EXPECT_EQ(runFlag(), 0);
}

// The play log names the operator who passed the prompt: operator "op"
// logs in at the start, the screens play, and the play log's rows carry the
// name (the super administrator's text only where nobody named logged in).
TEST_F(PasswordRun, PlayRowsNameTheOperatorWhoLoggedIn)
{
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"), config({18, 190})));
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("Noname.zpp"),
                                test::documentBytes(test::fullScreenPages(QSize(320, 240)), QSize(320, 240))));
    writeUsers(QStringLiteral("2468"), false);
    ASSERT_TRUE(test::startProgram(qmplay, folder, env));
    // The name box, then the password.
    ASSERT_TRUE(typeInto(QStringLiteral("password"), QString(), {QStringLiteral("shift+Tab")}));
    ASSERT_TRUE(typeInto(QStringLiteral("password"), QStringLiteral("op"), {QStringLiteral("Return")}));
    ASSERT_TRUE(typeInto(QStringLiteral("password"), QStringLiteral("1357"), {QStringLiteral("Return")}));
    ASSERT_FALSE(test::waitForReport(test::reportFile(folder), qmplay).isEmpty()) << "the program did not come up";
    // F9 in the main window (its caption ends with the document's name): every screen plays out.
    ASSERT_TRUE(typeInto(QStringLiteral(".*Noname\\.zpp"), QString(), {QStringLiteral("F9")}));

    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("playlog-read"));
        db.setDatabaseName(folder + QStringLiteral("qmdata/qmlog.db"));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && !rows.join(u' ').contains(QStringLiteral("Play:"))) {
            rows.clear();
            if (db.open()) {
                QSqlQuery q(QStringLiteral("SELECT mark, \"user\" FROM play ORDER BY ID"), db);
                while (q.next())
                    rows << q.value(0).toString() + u':' + q.value(1).toString();
                db.close();
            }
            QThread::msleep(200);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("playlog-read"));
    ASSERT_TRUE(rows.join(u' ').contains(QStringLiteral("Play:"))) << "no play row: " << rows.join(u' ').toStdString();
    for (const QString &row : rows)
        EXPECT_TRUE(row.endsWith(QStringLiteral(":op"))) << row.toStdString();
}

// No test switch of a shipped program answers an operator check: with every
// test variable of every program set, each program's start still shows the
// password prompt, and Cancel still refuses the start.
TEST_F(PasswordRun, NoTestSwitchAnswersThePrompt)
{
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"), config({190})));
    writeUsers(QStringLiteral("2468"), false);
    const std::pair<const char *, const char *> switches[] = {
        {"QM_TEST_PASSWORD", "1,1,1"},  {"QM_TEST_ANSWERS", "yes,yes,yes"}, {"QM_TEST_KEYS", "13,13"},
        {"QM_TEST_PLAYKEY", "0,0"},     {"QM_TEST_NETYES", "1"},            {"QM_TEST_NETCHOICE", "exit"},
        {"QM_STARTUP_MARK", "1"},       {"QM_SECRETS_FILE_ONLY", "1"},      {"QM_WATCHDOG_PASS_MS", "500"},
    };
    for (const auto &[name, value] : switches)
        env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    for (const char *file : {"QM_TEST_LOG", "QM_QMTEXT_PLACES", "QM_QMSHOW_SHOW", "QM_QMSHOW_READY",
                             "QM_TEST_NETSTATE", "QM_TEST_NETLOG", "QM_TEST_NETLOOK", "QM_NET_READY",
                             "QM_NETNET_READY"})
        env.insert(QString::fromLatin1(file), folder + QString::fromLatin1(file).toLower() + QStringLiteral(".txt"));
    struct Case {
        const char *program;
        QStringList args;
    } cases[] = {
        {"qmplay", {}},  {"qmtext", {}}, {"qmtext", {QStringLiteral("--view")}}, {"qmtext", {QStringLiteral("--match")}},
        {"qmshow", {}},  {"qmnetctl", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.program) + ' ' + c.args.join(u' ').toStdString());
        const QString program = folder + QString::fromLatin1(c.program);
        if (!QFile::exists(program)) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(QM_PROGRAM_DIR "/") + QString::fromLatin1(c.program), program));
            QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
        }
        qmplay.setProcessEnvironment(env);
        qmplay.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        qmplay.start(program, c.args);
        ASSERT_TRUE(qmplay.waitForStarted());
        EXPECT_TRUE(test::answerPrompt(xdotool, env, QString(), {QStringLiteral("Escape")})) << "no password prompt";
        EXPECT_TRUE(ends()) << "the refused start did not end";
        QmplayOnXvfb::TearDown();
    }
}

} // namespace
