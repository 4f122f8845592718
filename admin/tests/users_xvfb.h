#pragma once
// The admin windows on a virtual X display in the test's own process, under
// an operator's pointer and keys (xdotool): a fresh installation's users
// file in a folder of the test's own, the events running while xdotool acts.

#include "admin/users.h"
#include "mainwin/startup.h"
#include "platform/context.h"
#include "services/lang.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace qm::test {

inline void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

inline bool waitUntil(const std::function<bool()> &ok, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!ok()) {
        if (t.elapsed() > ms)
            return false;
        pump(20);
    }
    return true;
}

class UsersOnXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool (Debian package xdotool) is missing";
        ctx().reset();
        ASSERT_TRUE(dir.isValid());
        mainwin::startup().Sys_AppPath = dir.path() + QLatin1Char('/');
        lang().Sys_Lang[0] = 1033;
        users::userState().hashOps = 1;
        users::userState().hashMem = 8192;
        users::Read_File_CFG(); // a fresh installation: user 0 only
    }
    void TearDown() override { ctx().reset(); }

    // xdotool with these arguments while the window's events run.
    bool xdo(const QStringList &args)
    {
        QProcess p;
        p.start(xdotool, args);
        if (!p.waitForStarted())
            return false;
        if (!waitUntil([&] { return p.state() == QProcess::NotRunning; }, 30000))
            return false;
        return p.exitCode() == 0;
    }
    bool click(QWidget *w)
    {
        const QPoint c = w->mapToGlobal(w->rect().center());
        return xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(c.x()),
                    QString::number(c.y()), QStringLiteral("click"), QStringLiteral("1")});
    }
    bool keys(const QStringList &k)
    {
        return xdo(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + k);
    }
    bool type(const QString &text)
    {
        return xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
    }

    QTemporaryDir dir;
    QString xdotool;
};

} // namespace qm::test
