/*
 * Sets the system clock through a D-Bus service without blocking the caller. TimeSet_Set checks
 * the time and the bus, sends the message that TimeSet_Message builds, and reports through done:
 * an empty text for success, otherwise the reason. An invalid time or a bus that is not connected
 * is reported before it returns, the service's answer later from the event loop.
 */
#include "net/link/timeset.h"

#include "services/lang.h"

#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace qm::net {

QDBusMessage TimeSet_Message(const QDateTime &at)
{
    QDBusMessage m = QDBusMessage::createMethodCall(
        QString::fromLatin1(TimeSet_Service), QString::fromLatin1(TimeSet_Path),
        QString::fromLatin1(TimeSet_Interface), QStringLiteral("SetTime"));
    // Milliseconds to the microseconds SetTime takes: 1500 ms become 1500000. The first false
    // marks the time as absolute, not an offset.
    const qint64 usec = at.toMSecsSinceEpoch() * 1000;
    m << QVariant::fromValue<qlonglong>(usec) << false << false;
    m.setInteractiveAuthorizationAllowed(false);
    return m;
}

void TimeSet_Set(const QDateTime &at, std::function<void(const QString &error)> done,
                 const QDBusConnection &bus)
{
    if (!at.isValid()) {
        done(QM_ProPlay_Lang_Text(30843).arg(QM_ProPlay_Lang_Text(30842)));
        return;
    }
    if (!bus.isConnected()) {
        const QString why =
            bus.lastError().isValid() ? bus.lastError().message() : QM_ProPlay_Lang_Text(30844);
        done(QM_ProPlay_Lang_Text(30843).arg(why));
        return;
    }
    QDBusConnection conn(bus);
    auto *watcher = new QDBusPendingCallWatcher(conn.asyncCall(TimeSet_Message(at), TimeSet_TimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher *w) {
                         const QDBusPendingReply<> reply = *w;
                         // Deleted later, not here, because the watcher is still emitting the
                         // signal.
                         w->deleteLater();
                         if (reply.isError())
                             done(QM_ProPlay_Lang_Text(30843).arg(reply.error().message()));
                         else
                             done(QString());
                     });
}

} // namespace qm::net
