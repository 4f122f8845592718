// The clock setter against a fake timedated on a private bus of the test's
// own (dbus-daemon): what the call carries, and how its answers come back.
// Nothing here reaches the machine's clock.
#include "net/link/timeset.h"

#include "net/link/tests/commands_support.h"
#include "net/link/tests/privatebus.h"

#include "services/lang.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <optional>

using namespace qm;
using namespace qm::net;
using namespace qm::net::test;

namespace {

// An empty error means success, so it cannot also tell whether the answer has come; done does
// that.
struct Outcome {
    bool done = false;
    QString error;
};

// Events are processed while waiting, because the answer, and the fake service living in this same
// process, both depend on this thread's event loop. After 30 seconds it gives up without a word,
// so callers must check done themselves.
void waitFor(const Outcome &o)
{
    QElapsedTimer t;
    t.start();
    while (!o.done && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace

TEST(TimeSet, TheCallCarriesMicrosecondsNotRelativeNotInteractive)
{
    const QDateTime at(QDate(2026, 12, 27), QTime(14, 30, 15), Qt::LocalTime);
    const QDBusMessage m = TimeSet_Message(at);
    EXPECT_EQ(m.service(), QStringLiteral("org.freedesktop.timedate1"));
    EXPECT_EQ(m.path(), QStringLiteral("/org/freedesktop/timedate1"));
    EXPECT_EQ(m.member(), QStringLiteral("SetTime"));
    ASSERT_EQ(m.arguments().size(), 3);
    // SetTime counts in microseconds since the epoch, while Qt gives milliseconds, hence the
    // factor of 1000.
    EXPECT_EQ(m.arguments()[0].toLongLong(), at.toMSecsSinceEpoch() * 1000);
    // The type matters as well as the value: QtDBus picks the wire type from it, and the service
    // expects a signed 64-bit integer.
    EXPECT_EQ(m.arguments()[0].metaType(), QMetaType::fromType<qlonglong>());
    // False makes the number an absolute time; true would have it added to the current one.
    EXPECT_FALSE(m.arguments()[1].toBool());
    EXPECT_FALSE(m.arguments()[2].toBool());
    // This is a flag in the message header, separate from the third argument, so both are checked.
    EXPECT_FALSE(m.isInteractiveAuthorizationAllowed());
}

// A missing dbus-daemon fails this test: the set-up installs it.
TEST(TimeSet, AnswersOfTheServiceOnAPrivateBus)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.start()) << "dbus-daemon is needed for this test";
    QDBusConnection service = bus.connect(QStringLiteral("timeset-service"));
    QDBusConnection client = bus.connect(QStringLiteral("timeset-client"));
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(client.isConnected());

    const QDateTime at(QDate(2027, 3, 4), QTime(5, 6, 7), Qt::LocalTime);
    {
        // No timedated on the bus.
        Outcome o;
        // This has to run before the service name is registered below, so that the bus itself
        // answers with an error.
        TimeSet_Set(
            at,
            [&](const QString &e) {
                o = {true, e};
            },
            client);
        waitFor(o);
        ASSERT_TRUE(o.done);
        // Only the start is compared, with an empty argument in the text, because the rest is the
        // bus's own wording.
        EXPECT_TRUE(o.error.startsWith(QM_ProPlay_Lang_Text(30843).arg(QString()))) << o.error.toStdString();
    }
    FakeTimedate fake;
    // The object goes up before the name, so a caller that finds the name also finds something to
    // answer it.
    ASSERT_TRUE(service.registerVirtualObject(QString::fromLatin1(TimeSet_Path), &fake));
    ASSERT_TRUE(service.registerService(QString::fromLatin1(TimeSet_Service)));
    struct Case {
        const char *name;
        QString refuse;
    };
    for (const Case &c : {Case{"accepted", QString()},
                          Case{"refused", QStringLiteral("Interactive authentication required.")}}) {
        SCOPED_TRACE(c.name);
        fake.refuse = c.refuse;
        // Cleared for each case, or the second would pass on the call recorded by the first.
        fake.got.reset();
        Outcome o;
        // True only while TimeSet_Set is running. A callback made before it returns would see it
        // still set and fail the check.
        bool inside = true;
        TimeSet_Set(
            at,
            [&](const QString &e) {
                EXPECT_FALSE(inside) << "the answer comes through the event loop";
                o = {true, e};
            },
            client);
        inside = false;
        waitFor(o);
        ASSERT_TRUE(o.done);
        ASSERT_TRUE(fake.got.has_value());
        ASSERT_EQ(fake.got->arguments().size(), 3);
        EXPECT_EQ(fake.got->arguments()[0].toLongLong(), at.toMSecsSinceEpoch() * 1000);
        EXPECT_FALSE(fake.got->arguments()[1].toBool());
        EXPECT_FALSE(fake.got->arguments()[2].toBool());
        if (c.refuse.isEmpty())
            EXPECT_TRUE(o.error.isEmpty()) << o.error.toStdString();
        else
            EXPECT_EQ(o.error, QM_ProPlay_Lang_Text(30843).arg(c.refuse));
    }
    // The fake is destroyed before the connection it is registered on, so it is taken off first.
    service.unregisterObject(QString::fromLatin1(TimeSet_Path));
}

TEST(TimeSet, RefusedAtOnceWithoutATimeOrABus)
{
    Outcome o;
    // Both the time and the connection are unusable here, and the error names the time (30842), so
    // that is checked first. There is no waitFor: the callback must have run by the time the call
    // returns.
    TimeSet_Set(
        QDateTime(),
        [&](const QString &e) {
            o = {true, e};
        },
        QDBusConnection(QStringLiteral("none")));
    EXPECT_TRUE(o.done);
    EXPECT_EQ(o.error, QM_ProPlay_Lang_Text(30843).arg(QM_ProPlay_Lang_Text(30842)));
    // Reset, or done from the first call would satisfy the check after the second.
    o = {};
    TimeSet_Set(
        QDateTime::currentDateTime(),
        [&](const QString &e) {
            o = {true, e};
        },
        QDBusConnection(QStringLiteral("none")));
    EXPECT_TRUE(o.done);
    EXPECT_TRUE(o.error.startsWith(QM_ProPlay_Lang_Text(30843).arg(QString())));
}

// The clock command without a stand-in: the system bus is the test's own
// (DBUS_SYSTEM_BUS_ADDRESS, as the set-up of a test machine gives it), with
// a fake timedated on it.
TEST_F(CommandsTest, TheClockCommandReachesTimedatedOnTheSystemBus)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.start()) << "dbus-daemon is needed for this test";
    QDBusConnection service = bus.connect(QStringLiteral("timeset-system-service"));
    ASSERT_TRUE(service.isConnected());
    FakeTimedate fake;
    ASSERT_TRUE(service.registerVirtualObject(QString::fromLatin1(TimeSet_Path), &fake));
    ASSERT_TRUE(service.registerService(QString::fromLatin1(TimeSet_Service)));
    // Must come before the first systemBus() in the process, since Qt opens that connection once
    // and keeps it.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8());
    ASSERT_TRUE(QDBusConnection::systemBus().isConnected());
    // Never the machine's bus: the time service there must be the fake.
    ASSERT_EQ(
        QDBusConnection::systemBus().interface()->serviceOwner(QString::fromLatin1(TimeSet_Service)).value(),
        service.baseService());

    // A missing or short block reads as 0xFF, which is not the awaited 10, so the loop below
    // simply goes on waiting.
    auto codeNow = [this] {
        const QByteArray b = block();
        return b.size() > netblock::Code ? uint8_t(b.at(netblock::Code)) : uint8_t(0xFF);
    };
    // Drops the fake clock setter from SetUp, so that the command takes the real way over the bus.
    commandActions().Set_Clock = nullptr;
    const QDateTime at(QDate(2028, 2, 29), QTime(23, 59, 58), Qt::LocalTime);
    QM_Net_Command(1, NetCmd_Payload(10, 0, at));
    QElapsedTimer t;
    t.start();
    while (!fake.got && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(fake.got.has_value());
    EXPECT_EQ(fake.got->arguments()[0].toLongLong(), at.toMSecsSinceEpoch() * 1000);
    // The timer is not restarted, so both waits share one limit of 30 seconds.
    while (codeNow() != 10 && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(codeNow(), 10) << "the block is written once the clock is set";
    // The clock's answer came in real time, but the reply still waits in the fake timers.
    timers.advance(1000);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].payload, answer(1));
    service.unregisterObject(QString::fromLatin1(TimeSet_Path));
    qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}
