/*
 * Checks how Monitor_SetState passes commands to the installed implementation, and how the X11
 * form behaves where it can't switch a monitor. A fake placed in monitorPower().impl records the
 * commands. The X11 cases point DISPLAY at no server, and then at an Xvfb started for the test,
 * and expect a reason and a refusal.
 */
#include "platform/monitorpower.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// DISPLAY set for one scope, then as it was.
class DisplayEnv {
public:
    explicit DisplayEnv(const QByteArray &value)
        : had_(qEnvironmentVariableIsSet("DISPLAY")), old_(qgetenv("DISPLAY"))
    {
        qputenv("DISPLAY", value);
    }
    ~DisplayEnv()
    {
        // Unset and empty are different states of a variable, so one that did not exist is removed
        // again and not set to an empty string.
        if (had_)
            qputenv("DISPLAY", old_);
        else
            qunsetenv("DISPLAY");
    }

private:
    bool had_;
    QByteArray old_;
};

} // namespace

TEST(MonitorPower, NothingInstalledIsNotAvailable)
{
    EXPECT_FALSE(Monitor_SetState(2));
    EXPECT_FALSE(Monitor_SetState(-1));
}

TEST(MonitorPower, FakeRecordsEveryCommand)
{
    auto fake = std::make_shared<MonitorPowerFake>();
    // The slot is shared by the whole process. The test keeps its own shared pointer so that it
    // can read the recorded calls afterwards.
    monitorPower().impl = fake;
    EXPECT_TRUE(Monitor_SetState(1));
    EXPECT_TRUE(Monitor_SetState(2));
    EXPECT_TRUE(Monitor_SetState(-1));
    EXPECT_EQ(fake->calls, (std::vector<int16_t>{1, 2, -1}));

    // A form that is not available is never asked.
    auto off = std::make_shared<MonitorPowerFake>(false);
    monitorPower().impl = off;
    EXPECT_FALSE(Monitor_SetState(2));
    EXPECT_TRUE(off->calls.empty());
}

TEST(MonitorPower, X11WithoutADisplayIsNotAvailable)
{
    // The first name is empty; the second is well formed, but no server is expected to answer on
    // it.
    for (const QByteArray &name : {QByteArray(), QByteArray(":9317")}) {
        DisplayEnv env(name);
        std::unique_ptr<MonitorPower> p = MonitorPower_X11(nullptr);
        EXPECT_FALSE(p->available()) << name.constData();
        EXPECT_TRUE(p->why().startsWith(QStringLiteral("no X display"))) << p->why().toStdString();
        EXPECT_FALSE(p->setState(2));
        EXPECT_FALSE(p->setState(-1));
    }
}

// Xvfb has no DPMS (not even with +extension DPMS): the X11 form on it says
// so and switches nothing.
TEST(MonitorPower, X11OnXvfbHasNoDpms)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is not installed";
    QProcess server;
    // With -displayfd the server picks a free display number itself and writes it to the given
    // descriptor, here standard output, once it is ready.
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("+extension"), QStringLiteral("DPMS")});
    QElapsedTimer t;
    t.start();
    QByteArray out;
    // The number may arrive in pieces, so output is collected until the line is complete or 30
    // seconds have passed.
    while (!out.contains('\n') && t.elapsed() < 30000) {
        server.waitForReadyRead(500);
        out += server.readAllStandardOutput();
    }
    bool ok = false;
    const int n = out.trimmed().toInt(&ok);
    ASSERT_TRUE(ok) << "Xvfb gave no display number";
    {
        // Declared before p, so p is destroyed first, while DISPLAY still names the running
        // server. The block ends before the server is stopped.
        DisplayEnv env(":" + QByteArray::number(n));
        std::unique_ptr<MonitorPower> p = MonitorPower_X11(nullptr);
        EXPECT_FALSE(p->available());
        EXPECT_TRUE(p->why().startsWith(QStringLiteral("no DPMS extension"))) << p->why().toStdString();
        EXPECT_FALSE(p->setState(2));
    }
    server.terminate();
    if (!server.waitForFinished(5000))
        server.kill();
}
