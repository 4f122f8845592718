#pragma once
// Setting the PC's date and time for a remote command: systemd-timedated's
// SetTime on the system bus (org.freedesktop.timedate1), asked without an
// interactive authentication. The program itself never needs root: the
// machine's polkit rules decide whether its user may set the time. The call
// is asynchronous; its answer arrives through the event loop.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QString>

#include <functional>

namespace qm::net {

inline constexpr const char *TimeSet_Service = "org.freedesktop.timedate1";
inline constexpr const char *TimeSet_Path = "/org/freedesktop/timedate1";
inline constexpr const char *TimeSet_Interface = "org.freedesktop.timedate1";
inline constexpr int TimeSet_TimeoutMs = 10000;

// The SetTime call for a time: microseconds since the epoch (UTC), not
// relative, not interactive.
QDBusMessage TimeSet_Message(const QDateTime &at);

// Sets the clock to `at` (an invalid time is refused at once) on a bus (the
// system bus unless another is given); done gets "" on success, else the
// error's text. done runs on the event loop, never inside this call unless
// the time is invalid or the bus is not connected.
void TimeSet_Set(const QDateTime &at, std::function<void(const QString &error)> done,
                 const QDBusConnection &bus = QDBusConnection::systemBus());

} // namespace qm::net
