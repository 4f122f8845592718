// Serial ports by COM number: the mapping, the port list and the slots, on
// real pseudo-terminal pairs.
#include "system/serialport.h"

#include "engine/playstate.h"
#include "mainwin/power.h"
#include "mainwin/startup.h"
#include "system/install.h"
#include "system/ledlink.h"

#include "platform/paths.h"
#include "services/lang.h"
#include "system/tests/ptypeer.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

using namespace qm;
using namespace qm::system;
using qm::test::hex;

namespace {

// Gives each test its own temporary folder as the application path, so the COM keys are looked up
// in a qmplay.ini that the test wrote and not in an installed one. The folder goes away with the
// fixture.
class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its folder.
        ASSERT_TRUE(dir.isValid());
        path::setAppPath(dir.path() + u'/');
    }
    // Takes whole "COMn=path" lines, each with its line end, and puts the section head before
    // them. A failed ASSERT in here leaves only this helper; the calling test goes on with the
    // failure recorded.
    void writeIni(const QString &linuxSection)
    {
        ASSERT_TRUE(test::writeFile(ini(), (QStringLiteral("[Linux]\r\n") + linuxSection).toUtf8()));
    }
    QString ini() const { return dir.path() + QStringLiteral("/qmplay.ini"); }
    QTemporaryDir dir;
};

TEST_F(SerialPortTest, ComNumbersMapToKeyedPathsOrTtyS)
{
    writeIni(QStringLiteral("COM3=/dev/ttyUSB0\r\n"));
    // Without a key, COM n is ttyS(n-1), so 12 gives ttyS11; a key wins over that, as for 3.
    // Numbers outside 1..99 give an empty path.
    struct Case {
        int port;
        const char *path;
    } cases[] = {
        {1, "/dev/ttyS0"}, {3, "/dev/ttyUSB0"}, {12, "/dev/ttyS11"}, {99, "/dev/ttyS98"}, {0, ""}, {100, ""}, {-1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Com_DevicePath(c.port), QString::fromLatin1(c.path)) << c.port;
}

TEST_F(SerialPortTest, OnlyCharacterDevicesOpen)
{
    test::PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    const QString plain = dir.path() + QStringLiteral("/plain");
    ASSERT_TRUE(test::writeFile(plain, "x"));
    // Three keys that all name something that exists, so a refusal comes from the kind of file and
    // not from a missing path.
    writeIni(QStringLiteral("COM2=%1\r\nCOM4=%2\r\nCOM6=%3\r\n").arg(peer.path(), plain, dir.path()));
    ComDevice d;
    EXPECT_TRUE(d.open(2, 9600, 0));
    EXPECT_FALSE(d.open(4, 9600, 0)) << "a regular file";
    EXPECT_FALSE(d.open(6, 9600, 0)) << "a folder";
    EXPECT_FALSE(d.open(100, 9600, 0)) << "no port above 99";
    // The first open succeeded on this same object, so a failed open also has to leave the earlier
    // port closed.
    EXPECT_FALSE(d.isOpen());
}

TEST_F(SerialPortTest, LineSettingsReachTheDevice)
{
    test::PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    writeIni(QStringLiteral("COM2=%1\r\n").arg(peer.path()));
    // The peer takes whatever has arrived as one packet and answers nothing; only the line
    // settings recorded with each packet matter here.
    peer.start([](const QByteArray &b) { return int(b.size()); }, [](const QByteArray &) { return QByteArray(); });
    // A pseudo-terminal keeps PARODD and CMSPAR but drops PARENB (and so
    // refuses even parity, which only PARENB tells apart).
    struct Case {
        const char *name;
        int parity;
        // Bits that must be on and bits that must be off. Both are needed, since mark and space
        // share CMSPAR and differ only in PARODD.
        tcflag_t set, clear;
    } cases[] = {
        {"none", 0, 0, PARODD | CMSPAR},
        {"odd", 1, PARODD, CMSPAR},
        {"mark", 3, PARODD | CMSPAR, 0},
        {"space", 4, CMSPAR, PARODD},
    };
    ComDevice d;
    // Number of packets already looked at. Waiting for more than n makes sure that the settings
    // read belong to this case's byte and not to the one before.
    size_t n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(d.open(2, 19200, c.parity));
        ASSERT_TRUE(d.write("a"));
        ASSERT_TRUE(test::waitFor([&] { return peer.packets().size() > n; }, 5000));
        const test::PeerPacket p = peer.packets().at(n++);
        EXPECT_EQ(p.speed, speed_t(B19200));
        // The character size is a field of several bits, so it is masked and compared whole.
        // CSTOPB clear in the next check means one stop bit.
        EXPECT_EQ(p.cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(p.cflag & CSTOPB, 0u);
        EXPECT_EQ(p.cflag & c.set, c.set);
        EXPECT_EQ(p.cflag & c.clear, 0u);
    }
}

TEST_F(SerialPortTest, TheListOpensNothingAndKeysAChosenAdapter)
{
    test::PtyPeer a, b, c;
    ASSERT_TRUE(a.ok() && b.ok() && c.ok());
    // A system folder with a real UART on ttyS0, none on ttyS1.
    const QString sys = dir.path() + QStringLiteral("/sys");
    ASSERT_TRUE(test::writeFile(sys + QStringLiteral("/ttyS0/type"), "4\n"));
    ASSERT_TRUE(test::writeFile(sys + QStringLiteral("/ttyS1/type"), "0\n"));
    // Adapters: one already keyed as COM5, one new.
    const QString byId = dir.path() + QStringLiteral("/by-id");
    ASSERT_TRUE(QDir().mkpath(byId));
    // The key for COM5 holds the device's own path and the folder holds a link to it. The list has
    // to see both as one device, or usb-A would be offered a second time as new.
    ASSERT_TRUE(QFile::link(a.path(), byId + QStringLiteral("/usb-A")));
    ASSERT_TRUE(QFile::link(b.path(), byId + QStringLiteral("/usb-B")));
    writeIni(QStringLiteral("COM5=%1\r\nCOM2=%2\r\nCOM3=/nowhere\r\n").arg(a.path(), c.path()));

    // Both folders are passed in, so the ports of the machine running the test do not get into the
    // result.
    const QList<ComPortEntry> ports = Com_ListPorts(sys, byId);
    QStringList got;
    for (const ComPortEntry &e : ports)
        got << e.label() + u'=' + e.path + (e.keyed ? QString() : QStringLiteral(" new"));
    // COM3's key names no device: the number stays taken and is not offered.
    EXPECT_EQ(got, QStringList({QStringLiteral("COM1=/dev/ttyS0"), QStringLiteral("COM2=") + c.path(),
                                QStringLiteral("COM4=") + byId + QStringLiteral("/usb-B new"),
                                QStringLiteral("COM5=") + a.path()}));
    // COM1 is the UART and 2, 3 and 5 have keys, so the new adapter gets 4, the lowest free
    // number, and stands third. The size is asserted because ports[2] is used next.
    ASSERT_EQ(ports.size(), 4);
    ASSERT_TRUE(Com_Choose(ports[2]));
    // Choosing writes the key, and the lookup finds it at once. The key holds the by-id link
    // itself, not the terminal it points to.
    EXPECT_EQ(Com_DevicePath(4), byId + QStringLiteral("/usb-B"));
    // Listing opened nothing: each device can still be opened exclusively.
    ComDevice d;
    EXPECT_TRUE(d.open(4, 9600, 0));

    // With no ports the list still has one line, built from two language texts.
    EXPECT_EQ(Com_ListLabels({}), QStringList({QM_ProPlay_Lang_Text(534) + QM_ProPlay_Lang_Text(4423)}));
}

TEST_F(SerialPortTest, SlotsCountReadWriteAndClose)
{
    test::PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    writeIni(QStringLiteral("COM7=%1\r\n").arg(peer.path()));
    peer.start([](const QByteArray &b) { return int(b.size()); }, [](const QByteArray &) { return QByteArray(); });

    EXPECT_EQ(QM_ProPlay_Com_InCount(1), 0) << "a closed slot";
    // A closed slot reads as a single zero byte, not as an empty array, so callers have to ask the
    // count to tell it from data.
    EXPECT_EQ(QM_ProPlay_Com_Read(1), hex("00"));
    // Open returns 0 for success and 1 for failure, the reverse of ComDevice::open.
    EXPECT_EQ(QM_ProPlay_Com_Open(11, 7, 9600, 0), 1) << "no slot 11";
    ASSERT_EQ(QM_ProPlay_Com_Open(1, 7, 9600, 0), 0);
    EXPECT_EQ(QM_ProPlay_Com_Open(2, 7, 9600, 0), 1) << "the device is held by slot 1";

    peer.send("stale");
    ASSERT_TRUE(test::waitFor([] { return QM_ProPlay_Com_InCount(1) == 5; }, 5000));
    // The five bytes of "stale" are still unread here. The write drops them, so that what is read
    // next can only be the answer to "ask".
    QM_ProPlay_Com_Write(1, "ask");
    ASSERT_TRUE(test::waitFor([&] { return !peer.packets().empty(); }, 5000));
    EXPECT_EQ(peer.packets().at(0).bytes, QByteArray("ask"));
    EXPECT_EQ(QM_ProPlay_Com_InCount(1), 0) << "a write drops the unread reply";

    peer.send("12");
    ASSERT_TRUE(test::waitFor([] { return QM_ProPlay_Com_InCount(1) >= 1; }, 5000));
    EXPECT_EQ(QM_ProPlay_Com_Read(1), QByteArray("12"));

    QM_ProPlay_Com_List(); // the settings dialogs' list closes every slot
    EXPECT_EQ(QM_ProPlay_Com_InCount(1), 0);
    EXPECT_EQ(QM_ProPlay_Com_Read(1), hex("00"));
    // The same open failed above while slot 1 held the device, so success here shows that the list
    // really released it.
    EXPECT_EQ(QM_ProPlay_Com_Open(2, 7, 9600, 0), 0);
}

// A device that never pauses: a read takes what waits and returns within its
// bound, the rest stays for the next read; a device that goes away in the
// middle closes its slot and is reported once.
TEST_F(SerialPortTest, AReadOfADeviceThatNeverPausesEndsWithinItsBound)
{
    test::PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    writeIni(QStringLiteral("COM7=%1\r\n").arg(peer.path()));
    ASSERT_EQ(QM_ProPlay_Com_Open(1, 7, 2400, 0), 0);
    peer.stream(4);
    // Collects the bytes of all passes for the check of the sequence below. The letters run from A
    // to Z and start again: Z counts as 25, and (25 + 1) % 26 = 0 is A.
    QByteArray all;
    QElapsedTimer t;
    for (int pass = 0; pass < 5; ++pass) {
        ASSERT_TRUE(test::waitFor([] { return QM_ProPlay_Com_InCount(1) >= 1; }, 5000));
        t.start();
        const QByteArray got = QM_ProPlay_Com_Read(1);
        // The bound plus the scheduling of a loaded machine, far below the
        // 100 ms of silence that a reading device never gives.
        EXPECT_LT(t.elapsed(), 60) << "pass " << pass;
        ASSERT_FALSE(got.isEmpty());
        all += got;
        // Lets bytes pile up while nobody reads, so the next pass starts on a backlog and a loss
        // between two reads would show as a gap in the letters.
        QThread::msleep(100);
    }
    // Nothing was lost between the reads: the letters follow each other.
    for (qsizetype i = 1; i < all.size(); ++i)
        ASSERT_EQ((all.at(i) - 'A' + 26) % 26, (all.at(i - 1) - 'A' + 1) % 26) << "at " << i;
    // Keeps a plain pointer to the device in slot 1 and uses it after the hang-up. This relies on
    // the slot closing the device but keeping the object.
    ComDevice *d = comState().Com_Handle[1].get();
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->takeVanished());

    peer.hangUp();
    // Reading is part of the wait: bytes sent before the hang-up may still be there and have to be
    // drained before the slot reads as closed.
    ASSERT_TRUE(test::waitFor([] { return QM_ProPlay_Com_InCount(1) == 0 && QM_ProPlay_Com_Read(1) == hex("00"); },
                              5000));
    EXPECT_FALSE(d->isOpen());
    // Taking the report also clears it, which is why the same call gives false on the next line.
    EXPECT_TRUE(d->takeVanished());
    EXPECT_FALSE(d->takeVanished()) << "reported once";
    EXPECT_EQ(QM_ProPlay_Com_Open(1, 7, 2400, 0), 1) << "the device is gone";
    EXPECT_FALSE(d->takeVanished()) << "a failed open is no new report";
}

TEST_F(SerialPortTest, OneExchangeAtATime)
{
    test::PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    writeIni(QStringLiteral("COM7=%1\r\n").arg(peer.path()));
    peer.start([](const QByteArray &b) { return int(b.size()); },
               [](const QByteArray &p) { return p == "slow" ? QByteArray("done") : QByteArray(); }, 300);
    ComDevice d;
    ASSERT_TRUE(d.open(7, 9600, 0));
    // Starts as Ok, so the test fails if the second exchange never runs.
    ComResult inner = ComResult::Ok;
    // Fires after 30 ms, well before the delayed answer to "slow". It can run only because the
    // waiting exchange lets events through, and that is how a second exchange could cut into the
    // first.
    QTimer::singleShot(30, [&] {
        QByteArray r;
        inner = d.exchange("second", 1, 1000, r);
    });
    QByteArray reply;
    // Asks for 4 bytes, the length of "done". The refused call in between must not disturb this
    // reply.
    EXPECT_EQ(d.exchange("slow", 4, 5000, reply), ComResult::Ok);
    EXPECT_EQ(reply, QByteArray("done"));
    EXPECT_EQ(inner, ComResult::Busy);
    // The mark has to be cleared at the end, or the next exchange would be refused as well.
    EXPECT_FALSE(d.busy());
}

TEST_F(SerialPortTest, ThePlayStopAndTheShutDownCloseEverySlot)
{
    test::PtyPeer a, b;
    ASSERT_TRUE(a.ok() && b.ok());
    writeIni(QStringLiteral("COM1=%1\r\nCOM2=%2\r\n").arg(a.path(), b.path()));
    // Puts the serial module's functions into the hooks of the other modules; the loop below calls
    // them only through those hooks, as the play stop and the shut-down do.
    Sys_Serial_Install();
    ASSERT_TRUE(bool(mainwin::powerHooks().LedCard_Usb_Do));
    for (const char *who : {"play stop", "shut-down"}) {
        SCOPED_TRACE(who);
        ASSERT_EQ(QM_ProPlay_Com_Open(1, 1, 9600, 0), 0);
        // Slot 10 is the last one, as 11 is refused, so a closing loop that ends one too early is
        // caught. In the second round both opens also show that the first round released the
        // devices.
        ASSERT_EQ(QM_ProPlay_Com_Open(10, 2, 9600, 0), 0);
        if (std::string(who) == "play stop")
            play::playState().hooks.Com_CloseAll();
        else
            mainwin::laterHooks().Com_Close_All();
        for (int slot : {1, 10})
            EXPECT_FALSE(comState().Com_Handle[size_t(slot)]->isOpen()) << slot;
    }
}

} // namespace
