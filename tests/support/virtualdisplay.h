#pragma once
// A virtual X display for the tests that run programs on one: an Xvfb server
// of the given screen geometry (and any further server options), started by
// start() and ended with the object. Without Xvfb start() fails: the set-up
// installs it, so a test treats that as a failure, never as a skip.

#include "tests/support/testsupport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace qm::test {

class VirtualDisplay {
public:
    bool start(const QString &geometry = QStringLiteral("1920x1080x24"), const QStringList &options = {})
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        endWithTest(proc_);
        proc_.setStandardErrorFile(QProcess::nullDevice());
        proc_.start(xvfb, QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                      QStringLiteral("0"), geometry, QStringLiteral("-nolisten"),
                                      QStringLiteral("tcp")} +
                              options);
        QElapsedTimer t;
        t.start();
        QByteArray out;
        while (!out.contains('\n') && t.elapsed() < 15000) {
            proc_.waitForReadyRead(500);
            out += proc_.readAllStandardOutput();
        }
        bool ok = false;
        const int n = out.trimmed().toInt(&ok);
        if (!ok)
            return false;
        display_ = QStringLiteral(":%1").arg(n);
        return true;
    }
    ~VirtualDisplay()
    {
        proc_.terminate();
        if (!proc_.waitForFinished(5000))
            proc_.kill();
    }
    QString display() const { return display_; }
    // The environment of a program on this display (X11, no Wayland).
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

private:
    QProcess proc_;
    QString display_;
};

} // namespace qm::test
