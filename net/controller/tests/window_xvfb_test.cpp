// The real controller program qmnetctl on a virtual X display of the test's
// own: its window shows with its controls, snaps back from below its
// minimum, hides the play-out windows when minimised, answers its close box
// through the exit's questions and switches to Simplified Chinese.
#include "net/controller/netcfg.h"
#include "net/controller/tasks.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <csignal>

using namespace qm;
using namespace qm::test;

namespace {

QString u8(const char *t)
{
    return QString::fromUtf8(t);
}

// The close box: the window manager's close request (WM_DELETE_WINDOW)
// sent to the window, as a window manager sends it. The round trip before
// the disconnect is needed: a client that writes a request and hangs up at
// once may find the X server closing it on the hang-up before it reads the
// request, and the request is lost (Xlib's XCloseDisplay syncs for this
// reason; xcb_disconnect does not).
bool closeBox(const QString &display, uint32_t window)
{
    const QByteArray d = display.toLatin1();
    xcb_connection_t *c = xcb_connect(d.constData(), nullptr);
    if (!c || xcb_connection_has_error(c))
        return false;
    auto atom = [c](const char *name) {
        xcb_intern_atom_reply_t *r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    };
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = atom("WM_PROTOCOLS");
    ev.data.data32[0] = atom("WM_DELETE_WINDOW");
    ev.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ev));
    xcb_get_input_focus_reply_t *sync = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const bool sent = sync != nullptr && !xcb_connection_has_error(c);
    free(sync);
    xcb_disconnect(c);
    return sent;
}

struct NetWindowXvfb : ::testing::Test {
    VirtualDisplay x;
    QTemporaryDir dir;
    QString folder, xdotool, report, state, taskFile;
    QProcessEnvironment env;
    QProcess ctl;

    void SetUp() override
    {
        ASSERT_TRUE(x.start()) << "Xvfb (Debian package xvfb) did not start";
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool (Debian package xdotool) is needed for the keys";
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + u8("/prog/");
        ASSERT_TRUE(QDir().mkpath(folder + u8("qmnet")));
        ASSERT_TRUE(QDir().mkpath(dir.path() + u8("/run")));
        QFile::setPermissions(dir.path() + u8("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QFile::copy(u8(QM_CONTROLLER_FILE), folder + u8("qmnetctl")));
        ASSERT_TRUE(QFile::copy(u8(QM_PROGRAM_DIR "/qmnet/qmplay.lang"), folder + u8("qmnet/qmplay.lang")));
        ASSERT_TRUE(writeFile(folder + u8("qmplay.ini"), "[About]\r\nAbout Show=1\r\n"));
        // Two screens side by side.
        ASSERT_TRUE(writeFile(folder + u8("qmconfig.cfg"),
                              screensConfig({QRect(1200, 0, 160, 96), QRect(1400, 0, 160, 96)})));
        // The task file: one task.
        taskFile = dir.path() + u8("/show.zff");
        netctl::NetTask t;
        netctl::Task_SetCol(t, netctl::task_col::Name, u8("Show"));
        ASSERT_TRUE(writeFile(taskFile, netctl::Task_FileWrite({t}, u8("x"), u8("now"))));
        netctl::NetCfg cfg;
        cfg.Net_Setting = QString(400, u' ');
        cfg.Net_TaskFile = taskFile;
        ASSERT_TRUE(writeFile(folder + u8("qmnet.cfg"),
                              netctl::NetCfg_Write(cfg, u8("[QMPLAY] multimedia display system"),
                                                   u8("NOVK QMPLAY 0008.70"))));
        report = dir.path() + u8("/report.txt");
        state = dir.path() + u8("/state.txt");
        env = x.environment();
        env.insert(u8("QT_QPA_PLATFORM"), u8("xcb"));
        env.insert(u8("XDG_RUNTIME_DIR"), dir.path() + u8("/run"));
        env.insert(u8("XDG_CONFIG_HOME"), dir.path() + u8("/config"));
        env.insert(u8("QM_SECRETS_FILE_ONLY"), u8("1"));
        env.insert(u8("QM_SHM_PREFIX"), QStringLiteral("qmwin%1_").arg(QCoreApplication::applicationPid()));
        env.remove(u8("DBUS_SESSION_BUS_ADDRESS"));
        env.insert(u8("QM_STARTUP_REPORT"), report);
        env.insert(u8("QM_TEST_NETSTATE"), state);
    }
    void TearDown() override { endProgram(ctl); }

    void start(const QString &choices)
    {
        env.insert(u8("QM_TEST_NETCHOICE"), choices);
        ctl.setProcessEnvironment(env);
        ctl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        qm::test::endWithTest(ctl);
        ctl.start(folder + u8("qmnetctl"));
        ASSERT_TRUE(ctl.waitForStarted()) << "qmnetctl did not start";
        ASSERT_TRUE(waitUntil([this] { return !line(u8("GridNet")).isEmpty(); })) << "no report from qmnetctl";
    }
    // The report's line that starts with `name` and a blank, split.
    QStringList line(const QString &name) const
    {
        for (const QString &l : QString::fromUtf8(readFile(report)).split(u'\n'))
            if (l.startsWith(name + u' '))
                return l.split(u' ');
        return {};
    }
    QString rest(const QString &name) const { return line(name).mid(1).join(u' '); }
    bool waitUntil(const std::function<bool()> &ok, int ms = 20000) const
    {
        return waitFor([&] { return ok() || ctl.state() == QProcess::NotRunning; }, ms, 50) && ok();
    }
    void choose()
    {
        ASSERT_EQ(::kill(pid_t(ctl.processId()), SIGUSR1), 0);
    }
    uint32_t winId() const { return line(u8("WinId")).value(1).toUInt(); }
    void key(const char *k)
    {
        QProcess xdo;
        xdo.setProcessEnvironment(env);
        xdo.start(xdotool, {u8("key"), u8(k)});
        EXPECT_TRUE(xdo.waitForFinished(20000) && xdo.exitCode() == 0) << "xdotool key " << k;
    }
    // The close box pressed once; waits until the first question asks.
    void closeAndWaitForQuestion()
    {
        ASSERT_EQ(ctl.state(), QProcess::Running);
        ASSERT_TRUE(closeBox(x.display(), winId())) << "the close request did not reach the X server";
        const bool asked = waitUntil([this] { return !line(u8("Modal")).isEmpty(); });
        ASSERT_TRUE(asked) << "no question came; the program "
                           << (ctl.state() == QProcess::Running ? "runs" : "ended with ")
                           << (ctl.state() == QProcess::Running ? 0 : ctl.exitCode());
    }
    QString stateText() const { return QString::fromUtf8(readFile(state)).trimmed(); }
    int tasksInFile() const { return int(netctl::Task_FileRead(readFile(taskFile)).tasks.size()); }
};

} // namespace

TEST_F(NetWindowXvfb, ShowsItsControlsAndSnapsBackBelowTheMinimum)
{
    start(u8("screens,min"));
    for (const char *name : {"GridNet", "TreeViewPage_0", "NetList_0", "ToolbarNet", "ToolbarMenu", "LabTime",
                             "StatusBarList", "SSTabMode"}) {
        SCOPED_TRACE(name);
        const QStringList l = line(u8(name));
        ASSERT_EQ(l.size(), 5);
        EXPECT_GT(l[3].toInt(), 0);
        EXPECT_GT(l[4].toInt(), 0);
    }
    EXPECT_TRUE(line(u8("PicModeShow_0")).isEmpty()); // the task panel starts hidden
    EXPECT_EQ(rest(u8("Tab_0")), u8("Net Send(&S)"));
    EXPECT_TRUE(rest(u8("Title")).endsWith(u8("Net Control ") + taskFile));

    // Below 7000 x 6000 twips the window snaps back: 400 pixels high, at
    // least 466 wide (the tool bar may ask for more).
    runTool(xdotool, {u8("windowsize"), QString::number(winId()), u8("200"), u8("150")}, env);
    EXPECT_TRUE(waitUntil([this] {
        const QStringList l = line(u8("QM_ZNet"));
        return l.size() == 5 && l[3].toInt() >= 466 && l[4].toInt() == 400;
    })) << rest(u8("QM_ZNet")).toStdString();
    // Wider stays as asked.
    runTool(xdotool, {u8("windowsize"), QString::number(winId()), u8("900"), u8("600")}, env);
    EXPECT_TRUE(waitUntil([this] { return line(u8("QM_ZNet")).value(3) == u8("900"); }));
    const QStringList grid = line(u8("GridNet"));
    EXPECT_GT(grid.value(3).toInt(), 500); // the grid follows the width

    // The play-out windows shown, then the window minimised: they hide.
    choose();
    ASSERT_TRUE(waitUntil([this] { return rest(u8("Screen_1")) == u8("1") && rest(u8("Screen_2")) == u8("1"); }));
    choose();
    EXPECT_TRUE(waitUntil([this] { return rest(u8("Screen_1")) == u8("0") && rest(u8("Screen_2")) == u8("0"); }));
}

TEST_F(NetWindowXvfb, TheCloseBoxAsksAndTheSaveQuestionDecides)
{
    // A task added: the table has unsaved changes.
    start(u8("tool:13"));
    choose();
    ASSERT_TRUE(waitUntil([this] { return stateText().contains(u8("modified -1")); })) << stateText().toStdString();

    // No to the exit question: nothing happens.
    closeAndWaitForQuestion();
    key("n");
    ASSERT_TRUE(waitUntil([this] { return line(u8("Modal")).isEmpty(); }));
    EXPECT_EQ(ctl.state(), QProcess::Running);

    // Yes, then Cancel at the save question: it keeps running, unsaved.
    closeAndWaitForQuestion();
    key("y");
    ASSERT_TRUE(waitUntil([this] { return rest(u8("Modal")) == u8("the makeup file is changed!"); }));
    key("Escape");
    ASSERT_TRUE(waitUntil([this] { return line(u8("Modal")).isEmpty(); }));
    EXPECT_EQ(ctl.state(), QProcess::Running);
    EXPECT_EQ(tasksInFile(), 1);

    // Yes, then Yes: the task file is saved and the program ends.
    closeAndWaitForQuestion();
    key("y");
    ASSERT_TRUE(waitUntil([this] { return rest(u8("Modal")) == u8("the makeup file is changed!"); }));
    key("y");
    EXPECT_TRUE(ctl.waitForFinished(20000));
    EXPECT_EQ(tasksInFile(), 2);
}

TEST_F(NetWindowXvfb, NoAtTheSaveQuestionEndsWithoutSaving)
{
    start(u8("tool:13"));
    choose();
    ASSERT_TRUE(waitUntil([this] { return stateText().contains(u8("modified -1")); }));
    closeAndWaitForQuestion();
    key("y");
    ASSERT_TRUE(waitUntil([this] { return rest(u8("Modal")) == u8("the makeup file is changed!"); }));
    key("n");
    EXPECT_TRUE(ctl.waitForFinished(20000));
    EXPECT_EQ(tasksInFile(), 1);
    // The exit wrote its settings file anew.
    EXPECT_TRUE(QFileInfo(folder + u8("qmnet.cfg")).isFile());
}

TEST_F(NetWindowXvfb, SwitchesToSimplifiedChinese)
{
    start(u8("lang:2"));
    choose();
    EXPECT_TRUE(waitUntil([this] { return rest(u8("Tab_0")) == u8("网络发送(&S)"); })) << rest(u8("Tab_0")).toStdString();
    EXPECT_TRUE(rest(u8("Title")).contains(u8("网络控制 ")));
    EXPECT_EQ(rest(u8("Tab_3")), u8("日志管理(&L)"));
    const QString shot = QStringLiteral(QM_XVFB_SHOT_DIR "/NetWindowXvfb.SwitchesToSimplifiedChinese.png");
    const QImage img = grabDisplay(QStringLiteral(QM_XSHOT), env, shot);
    EXPECT_FALSE(img.isNull()) << "no screenshot";
}
