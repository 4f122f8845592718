// The real controller on a virtual X display of the test's own, real
// receivers beside it, the operator's mouse and keys sent by xdotool to the
// places the program reports.
#pragma once

#include "net/controller/tests/e2e_fixture.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "tests/support/testsupport.h"

#include <QProcessEnvironment>
#include <QStandardPaths>

namespace qm::test::e2e {

struct ControllerOnDisplay : RealPrograms {
    test::VirtualDisplay x;
    QString xdotool, report, state;
    QProcessEnvironment env;

    void SetUp() override
    {
        RealPrograms::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(x.start()) << "Xvfb (Debian package xvfb) did not start";
        xdotool = QStandardPaths::findExecutable(s("xdotool"));
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool (Debian package xdotool) drives the window";
        report = dir.path() + s("/ctl/report.txt");
        state = dir.path() + s("/ctl/state.txt");
    }

    // The controller's environment on this display, reporting its
    // controls' places.
    void displayEnv()
    {
        env = programEnv(dir.path() + s("/ctl"));
        const QProcessEnvironment xe = x.environment();
        for (const QString &k : xe.keys())
            env.insert(k, xe.value(k));
        env.insert(s("QT_QPA_PLATFORM"), s("xcb"));
        env.insert(s("QM_STARTUP_REPORT"), report);
    }

    // qmnetctl started with env in its folder.
    void launch()
    {
        ctlProc.setProcessEnvironment(env);
        ctlProc.setWorkingDirectory(dir.path() + s("/ctl"));
        ctlProc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        qm::test::endWithTest(ctlProc);
        ctlProc.start(ctl + s("qmnetctl"), {});
        ASSERT_TRUE(ctlProc.waitForStarted(10000));
    }

    // The controller on the display with its run log, ready file and state
    // reported, the SIGUSR1 choices (none when empty) and extra variables
    // ("NAME=value"); back once its task grid's rows are reported.
    void startOnDisplay(const QString &choices = {}, const QStringList &extra = {})
    {
        displayEnv();
        env.insert(s("QM_NET_READY"), dir.path() + s("/ctl/ready"));
        if (!choices.isEmpty())
            env.insert(s("QM_TEST_NETCHOICE"), choices);
        env.insert(s("QM_TEST_NETLOG"), logPath());
        env.insert(s("QM_TEST_NETSTATE"), state);
        for (const QString &e : extra)
            env.insert(e.section(u'=', 0, 0), e.section(u'=', 1));
        launch();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(waitFor([this] { return !line(s("GridNet_Row_1")).isEmpty(); }, 60000))
            << "no report of the task grid's rows";
    }

    QString reportText() const { return QString::fromUtf8(readAll(report)); }
    // The report's line that starts with `name` and a blank, split.
    QStringList line(const QString &name) const
    {
        for (const QString &l : reportText().split(u'\n'))
            if (l.startsWith(name + u' '))
                return l.split(u' ');
        return {};
    }
};

} // namespace qm::test::e2e
