// The real controller on a virtual X display of the test's own, real
// receivers beside it, the operator's mouse and keys sent by xdotool to the
// places the program reports.
#pragma once

#include "net/controller/tests/e2e_fixture.h"
#include "programs/qmplay/tests/xvfb_support.h"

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
};

} // namespace qm::test::e2e
