// Monitoring over the fake transport: a controller asks a receiver slot for
// pictures and answers its packets; a controller slot takes a picture's
// packets into its per-slot file; the controller's requests and their
// outcomes.
#include "net/link/monitor.h"

#include "mainwin/shutdown.h"
#include "net/link/dispatcher.h"
#include "net/link/frame.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace qm;
using namespace qm::net;

namespace {

QImage display()
{
    QImage img(640, 480, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, 320, 480, QColor(200, 30, 30));
    p.fillRect(320, 0, 320, 480, QColor(30, 30, 200));
    return img;
}

bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QList<QByteArray> payloads(FakeTransport *t, int slot)
{
    QList<QByteArray> out;
    for (const QByteArray &f : t->takeSent(slot)) {
        const auto p = Net_FrameParse(f);
        out << (p ? *p : QByteArray("bad frame"));
    }
    return out;
}

class MonitorLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx().reset();
        ASSERT_TRUE(dir.isValid());
        path::setAppPath(dir.path());
        Monitor_Install();
        auto fake = std::make_unique<FakeTransport>();
        transport = fake.get();
        Net_SetTransport(std::move(fake));
    }
    void TearDown() override { ctx().reset(); }

    // A receiver with one entry; a controller connected to slot 1.
    void receiver(bool verified = true)
    {
        sys().Sys_WorkMode = 5;
        NetEntryRef e;
        e.name = QStringLiteral("Hall");
        e.port = 8181;
        QM_Net_GroupOpen({e});
        ASSERT_GT(transport->peerConnects(8181), 0);
        ASSERT_EQ(transport->state(1), Net_StateConnected);
        if (verified)
            Net_SetVerified(1, true, 1);
        Net_LinkAt(1).OriginalPeer = false; // no pause between packets: the test runs them at once
        monitorState().hooks.Grab_Display = [this] {
            ++grabs;
            return display();
        };
    }
    void send(int slot, const QByteArray &payload) { transport->peerSends(slot, Net_FrameBuild(payload)); }

    // Plays the controller: answers every packet of a picture with 'Q' 1 1
    // and gathers the picture's data; the packets seen, in order.
    QList<QByteArray> takePicture(QByteArray &data)
    {
        QList<QByteArray> seen;
        for (int guard = 0; guard < 10000; ++guard) {
            const QList<QByteArray> out = payloads(transport, 1);
            if (out.isEmpty())
                break;
            for (const QByteArray &p : out) {
                seen << p;
                if (p.size() >= 3 && p[0] == 'F' && p[1] == 'F') {
                    if (p[2] != 0)
                        data += p.mid(5);
                    send(1, Net_ReplyPayload(1));
                }
            }
        }
        return seen;
    }

    QTemporaryDir dir;
    FakeTransport *transport = nullptr;
    int grabs = 0;
};

} // namespace

TEST_F(MonitorLink, ReceiverAnswersThenSendsThePictureInChunks)
{
    receiver();
    netSettings().Net_ChunkSize = 512;
    MonitorSettings ask;
    ask.Net_LookWidth = 160;
    ask.Net_LookHeight = 120;
    ask.Net_LookQuality = 0;
    netLink().Net_Slot = 2; // another controller verified last: the picture still goes to the asker
    send(1, NetMon_FirstPayload(ask));
    QList<QByteArray> first = payloads(transport, 1);
    EXPECT_TRUE(transport->takeSent(2).isEmpty());
    ASSERT_GE(first.size(), 2);
    EXPECT_EQ(first[0], Net_ReplyPayload(1)) << "the answer goes first";
    const QByteArray head = first[1];
    ASSERT_GE(head.size(), 5);
    EXPECT_EQ(head.left(3), QByteArray("FF\x00", 3));
    const QByteArray file = [] {
        QFile f(NetMon_SendPath(1));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_GT(file.size(), 512) << "several chunks";
    const QByteArray digits = QByteArray::number(file.size());
    EXPECT_EQ(uint8_t(head[3]), digits.size());
    EXPECT_EQ(head.mid(4), digits) << "size digits, no target";
    EXPECT_EQ(mainwin::exitState().Net_FramesUsed, 1);

    send(1, Net_ReplyPayload(1));
    QByteArray data;
    const QList<QByteArray> chunks = takePicture(data);
    ASSERT_FALSE(chunks.isEmpty());
    EXPECT_EQ(data, file) << "the chunks carry the file whole";
    int lastPercent = -1;
    for (int i = 0; i < chunks.size(); ++i) {
        const QByteArray &c = chunks[i];
        ASSERT_GE(c.size(), 6);
        EXPECT_EQ(uint8_t(c[2]), i + 1 == chunks.size() ? 2 : 1) << "chunk " << i;
        EXPECT_LE(c.size() - 5, 512);
        if (i + 1 < chunks.size()) {
            EXPECT_EQ(c.size() - 5, 512) << "full chunks before the last";
        }
        EXPECT_GE(uint8_t(c[3]), lastPercent);
        EXPECT_EQ(c[3], c[4]) << "the run is the one picture";
        lastPercent = uint8_t(c[3]);
    }
    EXPECT_EQ(lastPercent, 100);
    EXPECT_EQ(QImage::fromData(data, "jpeg").size(), QSize(160, 120));

    // 'E' 2: the kept settings, the new cell.
    send(1, NetMon_NextPayload(4));
    first = payloads(transport, 1);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0], Net_ReplyPayload(1));
    EXPECT_EQ(monitorState().look.Net_LookCell, 4);
    send(1, Net_ReplyPayload(1));
    QByteArray second;
    takePicture(second);
    EXPECT_EQ(QImage::fromData(second, "jpeg").size(), QSize(160, 120));
    EXPECT_EQ(grabs, 2);
}

TEST_F(MonitorLink, UnverifiedOversizeAndOtherRequests)
{
    receiver(false);
    MonitorSettings ask;
    ask.Net_LookWidth = 100;
    ask.Net_LookHeight = 100;
    send(1, NetMon_FirstPayload(ask));
    EXPECT_TRUE(payloads(transport, 1).isEmpty()) << "unverified: no answer";
    EXPECT_EQ(grabs, 0);

    Net_SetVerified(1, true, 1);
    ask.Net_LookWidth = 8193;
    send(1, NetMon_FirstPayload(ask));
    EXPECT_EQ(payloads(transport, 1), (QList<QByteArray>{Net_ReplyPayload(1)})) << "answered, no picture";
    EXPECT_EQ(sys().Net_Message, QM_ProPlay_Lang_Text(30920).arg(8193).arg(100));
    EXPECT_EQ(grabs, 0);
    EXPECT_FALSE(QFile::exists(NetMon_SendPath(1)));

    ask.Net_LookWidth = 32767;
    ask.Net_LookHeight = 32767;
    send(1, NetMon_FirstPayload(ask));
    EXPECT_EQ(payloads(transport, 1), (QList<QByteArray>{Net_ReplyPayload(1)}));
    EXPECT_EQ(grabs, 0);

    send(1, QByteArray("E\x01\x00\x00", 4));
    EXPECT_EQ(payloads(transport, 1), (QList<QByteArray>{Net_ReplyPayload(1)})) << "short: answered, no picture";
    EXPECT_EQ(grabs, 0);

    send(1, QByteArray("E\x07", 2));
    EXPECT_EQ(payloads(transport, 1), (QList<QByteArray>{Net_ReplyPayload(1)})) << "another sub-code";
    EXPECT_EQ(grabs, 0);

    // A capture that fails: answered, its text in the status line, nothing sent.
    monitorState().hooks.Grab_Display = [] { return QImage(); };
    ask.Net_LookWidth = 50;
    ask.Net_LookHeight = 50;
    send(1, NetMon_FirstPayload(ask));
    EXPECT_EQ(payloads(transport, 1), (QList<QByteArray>{Net_ReplyPayload(1)}));
    EXPECT_EQ(sys().Net_Message, QM_ProPlay_Lang_Text(30922));
}

TEST_F(MonitorLink, PictureStopsWhenTheControllerDoesNotAnswer)
{
    receiver();
    netSettings().Net_ChunkSize = 256;
    MonitorSettings ask;
    ask.Net_LookWidth = 200;
    ask.Net_LookHeight = 200;
    send(1, NetMon_FirstPayload(ask));
    ASSERT_EQ(payloads(transport, 1).size(), 2);
    send(1, Net_ReplyPayload(1));
    ASSERT_EQ(payloads(transport, 1).size(), 1) << "the first chunk";
    Net_Cancel(1); // no answer comes: the sending ends
    EXPECT_TRUE(waitFor([] { return !Net_LinkAt(1).Waiting; }));
    EXPECT_TRUE(payloads(transport, 1).isEmpty());
    // The slot is free for the next request.
    send(1, NetMon_NextPayload(0));
    EXPECT_EQ(payloads(transport, 1).size(), 2);
}

TEST_F(MonitorLink, ControllerStoresThePicturePerSlot)
{
    sys().Sys_WorkMode = 4;
    int arrived = -1;
    QString arrivedPath;
    monitorState().hooks.Picture_Arrived = [&](int slot, const QString &p) {
        arrived = slot;
        arrivedPath = p;
    };
    NetEntryRef e;
    e.name = QStringLiteral("Hall");
    e.address = QStringLiteral("192.168.1.20");
    e.port = 8181;
    netLink().Net_TestMode = 1;
    bool up = false;
    QM_Net_Open(0, 1, e, [&](bool ok) { up = ok; });
    transport->completeConnect(0, true);
    ASSERT_TRUE(waitFor([&] { return up; }));
    Net_LinkAt(0).OriginalPeer = false;

    // An older, longer picture is emptied first.
    const QString store = NetMon_StorePath(0);
    QDir().mkpath(QFileInfo(store).path());
    {
        QFile old(store);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
    }
    const QByteArray picture = QByteArray("\xFF\xD8 a picture's bytes \xFF\xD9", 23);
    send(0, QByteArray("FF\x00\x02" "23", 6));
    EXPECT_EQ(payloads(transport, 0), (QList<QByteArray>{Net_ReplyPayload(1)}));
    EXPECT_EQ(Net_LinkAt(0).RecvMark, 70);
    EXPECT_EQ(monitorState().Net_LookFrame, 0);
    send(0, QByteArray("FF\x01\x34\x34", 5) + picture.left(10));
    EXPECT_EQ(payloads(transport, 0), (QList<QByteArray>{Net_ReplyPayload(1)}));
    EXPECT_EQ(arrived, -1);
    send(0, QByteArray("FF\x02\x64\x64", 5) + picture.mid(10));
    EXPECT_EQ(payloads(transport, 0), (QList<QByteArray>{Net_ReplyPayload(1)}));
    EXPECT_EQ(Net_LinkAt(0).RecvMark, 0);
    EXPECT_EQ(monitorState().Net_LookFrame, 1);
    EXPECT_EQ(arrived, 0);
    EXPECT_EQ(arrivedPath, store);
    QFile f(store);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), picture);
    EXPECT_EQ(mainwin::exitState().Net_FramesUsed, 1);

    // A picture beyond the limit is dropped without an answer.
    monitorState().maxPicture = 100;
    send(0, QByteArray("FF\x00\x01" "9", 5));
    payloads(transport, 0);
    send(0, QByteArray("FF\x01\x00\x00", 5) + QByteArray(60, 'a'));
    EXPECT_EQ(payloads(transport, 0).size(), 1);
    send(0, QByteArray("FF\x01\x00\x00", 5) + QByteArray(60, 'a'));
    EXPECT_TRUE(payloads(transport, 0).isEmpty()) << "no answer past the limit";
    EXPECT_EQ(Net_LinkAt(0).RecvMark, 0);
    EXPECT_FALSE(QFile::exists(store));
    EXPECT_EQ(sys().Net_Message, QM_ProPlay_Lang_Text(30924).arg(1));
    // A chunk without its header: answered, nothing written.
    send(0, QByteArray("FF\x02\x00\x00", 5) + QByteArray(10, 'b'));
    EXPECT_EQ(payloads(transport, 0).size(), 1);
    EXPECT_FALSE(QFile::exists(store));

    // A picture broken off with its connection: the next connection's chunk
    // has no header and adds nothing to it.
    monitorState().maxPicture = NetMon_MaxPicture;
    send(0, QByteArray("FF\x00\x01" "9", 5));
    send(0, QByteArray("FF\x01\x00\x00", 5) + QByteArray(4, 'c'));
    payloads(transport, 0);
    Net_LinkAt(0).Generation += 1; // as a new connection does
    send(0, QByteArray("FF\x02\x00\x00", 5) + QByteArray(5, 'd'));
    EXPECT_EQ(payloads(transport, 0).size(), 1);
    EXPECT_EQ(monitorState().Net_LookFrame, 0) << "no picture came whole";
    QFile part(store);
    ASSERT_TRUE(part.open(QIODevice::ReadOnly));
    EXPECT_EQ(part.readAll(), QByteArray(4, 'c'));
}

TEST_F(MonitorLink, ControllerRequestAndItsOutcome)
{
    sys().Sys_WorkMode = 4;
    NetEntryRef e;
    e.name = QStringLiteral("Hall");
    e.address = QStringLiteral("192.168.1.20");
    e.port = 8181;
    netLink().Net_TestMode = 1;
    bool up = false;
    QM_Net_Open(0, 1, e, [&](bool ok) { up = ok; });
    transport->completeConnect(0, true);
    ASSERT_TRUE(waitFor([&] { return up; }));
    Net_LinkAt(0).OriginalPeer = false;

    MonitorSettings s;
    s.Net_LookCell = 2;
    s.Net_LookWidth = 320;
    s.Net_LookHeight = 240;
    s.Net_LookColor = 2;
    int16_t got = -1;
    NetMon_Request(0, true, s, [&](int16_t code) { got = code; });
    EXPECT_EQ(payloads(transport, 0), (QList<QByteArray>{NetMon_FirstPayload(s)}));
    send(0, Net_ReplyPayload(1));
    EXPECT_EQ(got, 1);
    EXPECT_EQ(monitorState().Net_LookFrame, 0) << "a picture is awaited";

    got = -1;
    NetMon_Request(0, false, s, [&](int16_t code) { got = code; });
    EXPECT_EQ(payloads(transport, 0), (QList<QByteArray>{NetMon_NextPayload(2)}));
    Net_Cancel(0); // no answer comes: the wait ends
    EXPECT_TRUE(waitFor([&] { return got >= 0; }));
    EXPECT_EQ(got, 0);
    EXPECT_EQ(monitorState().Net_LookFrame, 2) << "the next request may go";
}

TEST_F(MonitorLink, TheControllerStoresWhatTheReceiverSends)
{
    receiver();
    netSettings().Net_ChunkSize = 1024;
    int arrived = -1;
    monitorState().hooks.Picture_Arrived = [&](int slot, const QString &) { arrived = slot; };
    MonitorSettings ask;
    ask.Net_LookWidth = 300;
    ask.Net_LookHeight = 200;
    ask.Net_LookColor = 2;
    send(1, NetMon_FirstPayload(ask));
    QList<QByteArray> out = payloads(transport, 1);
    ASSERT_EQ(out.value(0), Net_ReplyPayload(1));
    // Each packet of the picture goes to the controller's side (slot 0 of
    // this program), then its answer to the receiver.
    out.removeFirst();
    for (int guard = 0; guard < 1000 && !out.isEmpty(); ++guard) {
        for (const QByteArray &p : out) {
            ASSERT_TRUE(p.size() >= 3 && p[0] == 'F' && p[1] == 'F');
            sys().Sys_WorkMode = 4;
            QM_Net_Picture(0, p);
            sys().Sys_WorkMode = 5;
            send(1, Net_ReplyPayload(1));
        }
        out = payloads(transport, 1);
    }
    EXPECT_EQ(arrived, 0);
    QFile sent(NetMon_SendPath(1)), stored(NetMon_StorePath(0));
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray bytes = stored.readAll();
    EXPECT_EQ(bytes, sent.readAll());
    const QImage got = QImage::fromData(bytes, "jpeg").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(got.size(), QSize(300, 200));
    const QRgb c = got.pixel(50, 100);
    EXPECT_LE(std::abs(qRed(c) - qBlue(c)), 4) << "grey";
    EXPECT_LE(std::abs(qRed(c) - 86), 12) << "the average of (200, 30, 30)";
}
