#pragma once
// The real qmplay on a virtual X display from a temporary program folder
// (language 1), with its state report (QM_TEST_STATE) and xdotool for the
// operator's pointer and keys. A test writes its documents and settings
// into `folder` after prepare() and before launch().

#include "programs/qmplay/tests/xvfb_support.h"
#include "tests/support/virtualdisplay.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace qm::test {

class QmplayOnXvfb : public ::testing::Test {
protected:
    VirtualDisplay x;
    QTemporaryDir dir;
    QString folder, statePath, xdotool; // folder with its trailing slash
    QProcessEnvironment env;
    QProcess qmplay;

    // The display started, xdotool found, the program folder made and the
    // reporting environment set; a missing part fails the test.
    void prepare()
    {
        ASSERT_TRUE(x.start()) << "Xvfb (Debian package xvfb) did not start";
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool (Debian package xdotool) is needed for the pointer events";
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + u'/';
        ASSERT_TRUE(prepareProgramFolder(folder, 1));
        statePath = folder + QStringLiteral("state.txt");
        env = reportingEnvironment(x, folder);
        env.insert(QStringLiteral("QM_TEST_STATE"), statePath);
    }

    // qmplay started with `args`; the lines of its start report (a failure
    // is added when none came).
    QStringList launch(const QStringList &args = {})
    {
        QStringList lines;
        EXPECT_TRUE(startProgram(qmplay, folder, env, args)) << "qmplay did not start";
        lines = waitForReport(reportFile(folder), qmplay);
        EXPECT_FALSE(lines.isEmpty()) << "no report from qmplay";
        return lines;
    }

    void TearDown() override { endProgram(qmplay); }

    Lines state() { return programState(qmplay, statePath); }
    // The state reports until one satisfies ok (within ms, while qmplay runs).
    Lines waitForState(const std::function<bool(const Lines &)> &ok, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        Lines s;
        while (t.elapsed() < ms && qmplay.state() == QProcess::Running) {
            s = state();
            if (ok(s))
                return s;
            QThread::msleep(100);
        }
        return s;
    }
};

} // namespace qm::test
