// The credential store through the desktop's secret service: a private
// session bus with its own keyring daemon (gnome-keyring), never the
// machine's. Each test runs in a process of its own, before anything opened
// the session bus.
#include "net/link/secrets.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace qm::net;

namespace {

// Brings up the bus first, then the keyring daemon on it, and returns from SetUp only when the
// secret service is registered. The keyring's files go into the temporary directory, so the user's
// own are not touched.
class PrivateKeyring : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString dbus = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        ASSERT_FALSE(dbus.isEmpty()) << "dbus-daemon is missing (package dbus-daemon)";
        ASSERT_FALSE(keyring.isEmpty()) << "gnome-keyring-daemon is missing (package gnome-keyring)";
        bus.setProgram(dbus);
        // Kept in the foreground so that it remains this process's child and TearDown can end it;
        // the address is printed on standard output.
        bus.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        bus.start();
        ASSERT_TRUE(bus.waitForStarted(10000));
        QByteArray address;
        QElapsedTimer t;
        t.start();
        // The address may arrive in pieces, so reading goes on to the end of the line, for 20
        // seconds at most.
        while (!address.contains('\n') && t.elapsed() < 20000) {
            bus.waitForReadyRead(500);
            address += bus.readAllStandardOutput();
        }
        address = address.trimmed();
        ASSERT_FALSE(address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only the daemon gets these folders; the test process keeps its own HOME.
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLocal8Bit(address));
        daemon.setProcessEnvironment(env);
        daemon.setProgram(keyring);
        daemon.setArguments({QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                             QStringLiteral("--components=secrets")});
        daemon.start();
        ASSERT_TRUE(daemon.waitForStarted(10000));
        daemon.write("qm-test-keyring"); // the password of a new login keyring, unlocked
        daemon.waitForBytesWritten(5000);
        // The daemon reads the password up to the end of its input, so the channel must be closed
        // before it goes on.
        daemon.closeWriteChannel();
        // A connection under its own name, used just for waiting, so that the default session bus
        // is not opened here.
        QDBusConnection probe = QDBusConnection::connectToBus(QString::fromLocal8Bit(address), QStringLiteral("probe"));
        ASSERT_TRUE(probe.isConnected());
        t.restart();
        while (!probe.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value()) {
            ASSERT_LT(t.elapsed(), 30000) << "the keyring daemon did not come up";
            QThread::msleep(50);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("probe"));
    }
    void TearDown() override
    {
        // The daemon goes first, as it depends on the bus. The state is checked because TearDown
        // also runs after a failed SetUp, when one of them may never have started.
        for (QProcess *p : {&daemon, &bus}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    // Declared before the processes and so destroyed after them; the folder outlives the daemon
    // that writes in it.
    QTemporaryDir dir;
    QProcess bus, daemon;
};

} // namespace

TEST_F(PrivateKeyring, SecretsGoToTheSecretServiceWhenOneAnswers)
{
    // Removed before the store is made, so that a value inherited from the caller has no effect.
    qunsetenv("QM_SECRETS_FILE_ONLY");
    // Net_SecretFilePath is checked further down; a fresh config folder keeps a file from an
    // earlier run out of that check.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    auto store = makeKeychainSecretStore(QStringLiteral("qmplay-test"));
    ASSERT_TRUE(store);
    const QByteArray secret = Net_PairSecret_New();
    ASSERT_TRUE(store->write(QStringLiteral("pair/0123456789abcdef"), secret));
    // Must hold before the next line dereferences the result.
    ASSERT_TRUE(store->read(QStringLiteral("pair/0123456789abcdef")).has_value());
    EXPECT_EQ(*store->read(QStringLiteral("pair/0123456789abcdef")), secret);
    EXPECT_FALSE(store->read(QStringLiteral("pair/none")).has_value());
    EXPECT_TRUE(store->remove(QStringLiteral("pair/0123456789abcdef")));
    EXPECT_FALSE(store->read(QStringLiteral("pair/0123456789abcdef")).has_value());
    // Removing a key that does not exist counts as success.
    EXPECT_TRUE(store->remove(QStringLiteral("pair/never-there")));

    // The default store is the service: nothing lands in the file.
    Net_SetSecretStore(nullptr);
    ASSERT_TRUE(Net_Secrets().write(QStringLiteral("relay-password/qmnetnet"), "pw"));
    EXPECT_FALSE(QFile::exists(Net_SecretFilePath()));
    EXPECT_EQ(*Net_Secrets().read(QStringLiteral("relay-password/qmnetnet")), QByteArray("pw"));
    qunsetenv("XDG_CONFIG_HOME");
}
