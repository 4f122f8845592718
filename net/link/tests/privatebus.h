#pragma once
// A D-Bus daemon of the test's own (nothing reaches the machine's buses) and
// a fake timedated to put on it: what a clock command would ask of the
// system, answered as the test wants.
#include "net/link/timeset.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace qm::net::test {

// A bus of the test's own.
class PrivateBus {
public:
    bool start()
    {
        if (!dir_.isValid())
            return false;
        daemon_.setProgram(QStringLiteral("dbus-daemon"));
        daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                              QStringLiteral("--print-address=1"),
                              QStringLiteral("--address=unix:dir=") + dir_.path()});
        daemon_.start();
        if (!daemon_.waitForStarted(20000))
            return false;
        while (!daemon_.canReadLine())
            if (!daemon_.waitForReadyRead(20000))
                return false;
        address_ = QString::fromUtf8(daemon_.readLine().trimmed());
        return !address_.isEmpty();
    }
    ~PrivateBus()
    {
        for (const QString &n : names_)
            QDBusConnection::disconnectFromBus(n);
        daemon_.kill();
        daemon_.waitForFinished(20000);
    }
    QString address() const { return address_; }
    QDBusConnection connect(const QString &name)
    {
        names_ << name;
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

// timedated's SetTime as the test wants it answered.
class FakeTimedate : public QDBusVirtualObject {
public:
    QString refuse; // error message to answer with ("" accepts)
    std::optional<QDBusMessage> got;
    int calls = 0;

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &m, const QDBusConnection &c) override
    {
        if (m.interface() != QLatin1String(TimeSet_Interface) || m.member() != QLatin1String("SetTime"))
            return false;
        got = m;
        ++calls;
        if (refuse.isEmpty())
            c.send(m.createReply());
        else
            c.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), refuse));
        return true;
    }
};

} // namespace qm::net::test
