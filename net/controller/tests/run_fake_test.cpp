// The distribution run over the fake transport, against scripted players:
// success, refusal, silence, a cut, resume, a retry pass, a stop mid-run,
// pairing, and several players at once that never share an address and port.
#include "net/controller/check.h"
#include "net/controller/ctlstate.h"
#include "net/controller/run.h"

#include "mainwin/startup.h"
#include "net/link/frame.h"
#include "net/link/groups.h"
#include "net/link/handshake.h"
#include "net/link/secrets.h"
#include "net/link/settings.h"
#include "net/link/tests/rawframe.h"
#include "net/link/slots.h"
#include "platform/ini.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace qm;
using namespace qm::net;
using namespace qm::netctl;
using qm::test::waitFor;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}


// One scripted player PC.
struct Peer {
    // Refuse answers the verification with status 2. Silent takes the packet and answers nothing,
    // so the run gets on only when its own time-out strikes.
    enum Verify { Accept, Refuse, Silent } verify = Accept;
    bool down = false;         // the connection never comes up
    bool original = true;      // answers without our mark
    // Compared with verifies, which counts across connections: with 1 the first verification is
    // refused and the one of the next pass accepted.
    int refuseTimes = 0;       // verifications refused before it accepts
    // At -1 there is no cut. With 2, two chunks are stored and answered and the third closes the
    // connection without being stored. The count runs over all files, not per file.
    int cutAfterChunks = -1;   // closes the connection after this many chunks
    QByteArray refuseHeaderOf; // a target whose header it answers 0
    std::map<QByteArray, std::pair<QByteArray, QByteArray>> present; // target -> size, time
    std::map<QByteArray, QByteArray> partial;                        // target -> bytes of a broken transfer
    // What it saw.
    std::vector<QByteArray> packets;
    std::map<QByteArray, QByteArray> files; // complete files by target
    std::map<QByteArray, QByteArray> times;
    std::vector<QByteArray> commits;
    int verifies = 0, chunks = 0, connects = 0;
    qint64 lastAnswerMs = -1;
    // Starts far above any real gap, so the first measured one replaces it.
    qint64 closestFollowUpMs = 1 << 30; // shortest time from an answer to the next packet
    // State of the current transfer.
    QByteArray target, data;
    qint64 resumeAt = 0;
};

// Plays the network and the players at once. A connection completes through the event loop, the
// bytes sent reach handle() frame by frame, and handle() records them and queues an answer. The
// counters track how many connections stand open at a time, in all and per address and port.
class ScriptedTransport : public FakeTransport {
public:
    std::map<QString, Peer> peers; // "host:port"
    std::map<QString, int> openNow;
    int maxPerKey = 0, maxAll = 0, all = 0;
    std::vector<QString> order; // connects in order

    QString keyOf(int slot) const
    {
        const auto it = conns.find(slot);
        // A slot without a connection gives an empty key.
        return it == conns.end() ? QString() : it->host + u':' + QString::number(it->port);
    }

    void connectTo(int slot, const QString &host, uint16_t port) override
    {
        FakeTransport::connectTo(slot, host, port);
        const QString key = host + u':' + QString::number(port);
        order.push_back(key);
        // An address no test has scripted gets a default peer here, one that accepts everything
        // and answers without the mark.
        Peer &p = peers[key];
        p.connects++;
        // Counted at the attempt, not at its success, so connections still being made, and those
        // to a player that is down, take part in the maxima.
        maxPerKey = std::max(maxPerKey, ++openNow[key]);
        maxAll = std::max(maxAll, ++all);
        // The zero timer lets connectTo return before the connection is reported, so the run is
        // not called back from inside its own call. For a player that is down nothing is reported
        // at all.
        if (!p.down)
            QTimer::singleShot(0, [this, slot] { completeConnect(slot, true); });
    }

    void close(int slot) override
    {
        const auto it = conns.find(slot);
        // Counts down just for a connection that is being made or is up, so closing the same slot
        // twice does not lower the counters twice. The state has to be read before the base class
        // closes the slot.
        if (it != conns.end() && (it->state == Net_StateConnected || it->state == Net_StateConnecting)) {
            --openNow[keyOf(slot)];
            --all;
        }
        FakeTransport::close(slot);
    }

    // Capturing the peer by reference works because entries of a std::map keep their place when
    // others are added. The time is taken on delivery, not on queuing, so the gap measured in
    // handle() starts when the run can first see the answer.
    void answer(int slot, Peer &p, const QByteArray &payload)
    {
        QTimer::singleShot(0, [this, slot, payload, &p] {
            p.lastAnswerMs = Net_NowMs();
            peerSends(slot, Net_FrameBuild(payload));
        });
    }

    // Tells packets apart by their first bytes: Q and two zeros is the verification, QQ the file
    // check, FG a file transfer and FP the commit. Frames that do not parse are dropped, and other
    // packets are recorded without an answer.
    void handle(int slot, const QByteArray &frame)
    {
        const auto pl = Net_FrameParse(frame);
        if (!pl)
            return;
        const QByteArray &q = *pl;
        Peer &p = peers[keyOf(slot)];
        if (p.lastAnswerMs >= 0)
            p.closestFollowUpMs = std::min(p.closestFollowUpMs, Net_NowMs() - p.lastAnswerMs);
        p.packets.push_back(q);
        const QByteArray mark = p.original ? QByteArray() : QByteArray("QMP1\x01");
        if (q.startsWith(QByteArray("Q\0\0", 3))) {
            ++p.verifies;
            if (p.verify == Peer::Silent)
                return;
            // verifies already includes this request, so with refuseTimes 1 the first gives 1 <= 1
            // and is refused, and the second gives 2 <= 1 and passes.
            const bool refuse = p.verify == Peer::Refuse || p.verifies <= p.refuseTimes;
            // After the status come the copy folder and the play folder, each ended by byte 1, and
            // then the mark, if there is one. The copy folder named here is the front part of the
            // targets that the tests look up. Both folders are separate literals because an E
            // right after \x01 would count as a hex digit.
            answer(slot, p,
                   QByteArray("Q\0\1", 3) + char(refuse ? 2 : 1) + "E:\\play\\copy\\\x01" + "E:\\play\\\x01" +
                       mark);
            return;
        }
        if (q.startsWith("QQ")) {
            const QList<QByteArray> f = q.mid(2).split('\x01');
            const auto it = p.present.find(f.value(0));
            // Size and time are compared as text, and both must match for status 2, which says the
            // file is there already. A differing time alone leads to status 1 and a new copy.
            const bool has =
                it != p.present.end() && it->second.first == f.value(1) && it->second.second == f.value(2);
            answer(slot, p, QByteArray("Q\x01", 2) + char(has ? 2 : 1));
            return;
        }
        if (q.startsWith("FG")) {
            // Phase 0 is the header, 1 a chunk, 2 the last chunk and 3 the file time.
            const int phase = uint8_t(q[2]);
            if (phase == 0) {
                // Byte 3 holds the length of a field that stands before the target, so the target
                // begins at 4 + n and runs to the end of the packet.
                const int n = uint8_t(q[3]);
                p.target = q.mid(4 + n);
                p.data.clear();
                if (!p.refuseHeaderOf.isEmpty() && p.target == p.refuseHeaderOf) {
                    answer(slot, p, QByteArray("Q\x01\x00", 3));
                    return;
                }
                p.resumeAt = 0;
                const auto part = p.partial.find(p.target);
                // Offers to resume with status 3, the number of digits and the offset in digits:
                // for 700 stored bytes that is 3 and then 700. data starts with the stored part,
                // so the chunks that follow complete it and the whole file can be compared.
                if (part != p.partial.end()) {
                    p.data = part->second;
                    p.resumeAt = p.data.size();
                    const QByteArray d = QByteArray::number(p.resumeAt);
                    answer(slot, p, QByteArray("Q\x01\x03", 3) + char(d.size()) + d);
                    return;
                }
            } else if (phase == 1 || phase == 2) {
                ++p.chunks;
                if (p.cutAfterChunks >= 0 && p.chunks > p.cutAfterChunks) {
                    QTimer::singleShot(0, [this, slot] { peerCloses(slot); });
                    return;
                }
                // A chunk packet has a head of five bytes, and the rest is file content. The tests
                // subtract the same 5 to get chunk sizes.
                p.data += q.mid(5);
                if (phase == 2)
                    p.files[p.target] = p.data;
            } else if (phase == 3) {
                p.times[p.target] = q.mid(4);
            }
            answer(slot, p, QByteArray("Q\x01\x01", 3));
            return;
        }
        if (q.startsWith("FP")) {
            // Stored with its four-byte head, which is why the tests read byte n of the block at 4
            // + n.
            p.commits.push_back(q);
            answer(slot, p, QByteArray("Q\x01\x01", 3));
        }
    }
};

struct RunOnFake : ::testing::Test {
    // Not owned: SetUp hands the transport over to the link layer and keeps this pointer to script
    // the players and read what they saw.
    ScriptedTransport *t = nullptr;
    QTemporaryDir dir;
    std::vector<std::pair<int16_t, QString>> log;
    std::vector<NetFileEntry> files;
    bool ended = false, result = false;
    QString grid;
    std::shared_ptr<SecretStore> store;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        auto tr = std::make_unique<ScriptedTransport>();
        t = tr.get();
        Net_SetTransport(std::move(tr));
        // One send may carry several frames (chunks sent ahead together).
        t->onSend = [this](int slot, const QByteArray &bytes) {
            for (const QByteArray &f : net::rawframe::framesOf(bytes))
                t->handle(slot, f);
        };
        // The test keeps a share of the store, so that it can put a pairing secret where the run
        // will look for it.
        store = makeMemorySecretStore();
        Net_SetSecretStore(store);
        sys().Sys_WorkMode = 4;
        mainwin::startup().Sys_AppPath = dir.path() + u'/';
        lang().Sys_IniPlay = dir.filePath(s("qmplay.ini"));
        Handshake_Install();
        Net_SetTimeOutSec(0);            // one second
        netSettings().Net_ChunkCode = 0; // 256-byte chunks
        netSettings().Net_ChunkSize = 256;
        netSettings().Net_CopyRule = 0;
        setRetries(0);
        GroupState &g = groups();
        g.Net_GroupCount = 1;
        g.Net_Group.assign(2, NetGroup{});
        g.Net_Group[1].GroupInfo = Net_Fixed(s("Hall"), GroupInfo_Width);
        RunHooks &h = netRun().hooks;
        h.Log = [this](int16_t kind, const QString &line) { log.emplace_back(kind, line); };
        // Each call replaces the last text, so after a run this holds the final state of the
        // task's grid cell.
        h.Grid_Cell = [this](int32_t, const QString &c) { grid = c; };
        h.Screen_Name = [](int16_t) { return s("Hall"); };
        // Hands out a copy of the files made so far by file(), so the list must be complete before
        // the run starts.
        h.Files_List = [this](int16_t, const QString &, int16_t, std::vector<NetFileEntry> &out) {
            out = files;
            return int32_t(0);
        };
        h.Run_End = [this](bool r) {
            ended = true;
            result = r;
        };
    }

    void TearDown() override
    {
        if (qEnvironmentVariableIsSet("QM_RUN_LOG"))
            for (const auto &l : log)
                fprintf(stderr, "%d %s", l.first, qPrintable(l.second));
    }

    void setRetries(int r)
    {
        QString set = Net_SettingFixed(QString());
        // Writes two digits at index 119, so 1 becomes 01. The text is built anew from an empty
        // one each time, which drops whatever else was set in it.
        set.replace(119, 2, QString::asprintf("%02d", r));
        sys().Net_Setting = set;
    }

    // A player of group 1 at an address and port; returns its selection entry.
    QString player(const char *name, const char *host, int port, const char *user = "op",
                   const char *pw = "pw")
    {
        NetGroup &g = groups().Net_Group[1];
        QString e = Net_Fixed(s(name), StationInfo_Width);
        Net_SetField(e, station_col::Address, s(host));
        Net_SetField(e, station_col::Port, QString::number(port));
        Net_SetField(e, station_col::User, s(user));
        Net_SetField(e, station_col::Password, s(pw));
        // The index is taken before the count grows, so the first player is entry 0 and gets 0100,
        // the second 0101. The order of the calls is therefore the order of the entries.
        const int idx = g.Count++;
        g.StationInfo[size_t(idx)] = e;
        return QString::asprintf("01%02d", idx);
    }

    // Creates the peer if it is not there yet, so a test can script it before the run connects.
    // The key must be written exactly as connectTo builds it, host, colon and port.
    Peer &peer(const char *host, int port) { return t->peers[s(host) + u':' + QString::number(port)]; }

    QString file(const char *name, int size, const char *when = "2026-03-04 05:06:07")
    {
        QFile f(dir.filePath(s(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray b(size, '\0');
        // The letters repeat every 26 bytes and start at a place given by the size: 1000 leaves
        // 12, so that file begins with m. A lost chunk of 256 bytes shifts the pattern by 22
        // letters and shows up in the comparison.
        for (int i = 0; i < size; ++i)
            b[i] = char('a' + (i * 7 + size) % 26);
        f.write(b);
        f.close();
        NetFileEntry e;
        e.Mark = QString(20, u' ');
        e.Path = f.fileName();
        e.Size = size;
        e.FileDate = s(when);
        files.push_back(e);
        return f.fileName();
    }

    // Also creates the 300-byte document and appends it to files, so a test that wants the
    // document last makes its other files first. Calling it again adds the same path once more,
    // which the run sends once.
    RunTask task(const QStringList &sel, const char *count = "001")
    {
        RunTask rt;
        rt.index = 3;
        QString info(100, u' ');
        // Indexes here are one less than the columns of the task text: the count at 34 is column
        // 35, the copy mode at 63 is column 64 and the screen at 64 is column 65.
        info.replace(22, 7, s("Morning"));
        info.replace(32, 1, s("0"));
        info.replace(33, 1, s("0"));
        info.replace(34, 3, s(count));
        info.replace(63, 1, s("0"));
        info.replace(64, 3, s("001"));
        rt.TaskInfo = info;
        rt.TaskPath = file("show.zpp", 300);
        rt.TaskPlayers = QString::asprintf("%03d", int(sel.size())) + sel.join(QString());
        return rt;
    }

    // Returns whether the start was accepted and waits for the end just in that case. ended is
    // cleared before the start, so the end of an earlier run is not mistaken for this one's.
    bool run(int16_t mode, const RunTask &rt)
    {
        ended = false;
        const bool started = QM_ZNet_NetSend_Run(mode, rt);
        if (started)
            EXPECT_TRUE(waitFor([this] { return ended; }));
        return started;
    }

    QString joined() const
    {
        QString all;
        for (const auto &l : log)
            all += l.second;
        return all;
    }

    // Indexes of the log lines that mention a player's label.
    std::vector<size_t> linesOf(const QString &name) const
    {
        std::vector<size_t> at;
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].second.contains(name))
                at.push_back(i);
        return at;
    }
};

} // namespace

TEST_F(RunOnFake, SendsEveryFileOnceAndCommitsOnEachPlayer)
{
    file("a.jpg", 1000);
    file("b.png", 256);
    const QString a = player("East", "10.0.0.1", 9001);
    const QString b = player("West", "10.0.0.2", 9001);
    RunTask rt = task({a, b});
    files.push_back(files.front()); // the layout uses a.jpg twice
    std::swap(files[2], files[3]);  // ... and the document stays last
    ASSERT_TRUE(run(1, rt));
    EXPECT_TRUE(result);
    EXPECT_EQ(grid, QM_ProPlay_Lang_Text(2889));
    EXPECT_EQ(netCtl().Net_Running, 0);
    EXPECT_EQ(msgBox().MsgBox_Off, 0);
    // Four entries are listed, and three remain after the second a.jpg is dropped.
    EXPECT_EQ(netRun().Net_FileCount, 4);
    EXPECT_EQ(netRun().Net_FileDistinct, 3);
    for (const char *host : {"10.0.0.1", "10.0.0.2"}) {
        SCOPED_TRACE(host);
        Peer &p = peer(host, 9001);
        ASSERT_EQ(p.files.size(), 3u);
        QFile src(dir.filePath(s("a.jpg")));
        ASSERT_TRUE(src.open(QIODevice::ReadOnly));
        EXPECT_EQ(p.files[QByteArray("E:\\play\\copy\\a.jpg")], src.readAll());
        EXPECT_EQ(p.times[QByteArray("E:\\play\\copy\\a.jpg")], QByteArray("2026-03-04 05:06:07"));
        ASSERT_EQ(p.commits.size(), 1u);
        const QByteArray c = p.commits.front();
        ASSERT_EQ(c.size(), Send_PacketSize);
        EXPECT_EQ(uint8_t(c[4 + 10]), 20);
        EXPECT_EQ(uint8_t(c[4 + 11]), 1);
        // The block names the document by its path on the player, not by the local one. 21
        // characters and two zeros make the 23 bytes: the terminator and the byte behind it, which
        // stays zero.
        EXPECT_EQ(c.mid(4 + 100, 23), QByteArray("E:\\play\\copy\\show.zpp\0", 22) + char(0));
        // An original player: nothing goes within 10 ms of an answer.
        EXPECT_GE(p.closestFollowUpMs, 10);
        // The password goes, readable, to an unpaired player.
        EXPECT_TRUE(p.packets.front().contains("\x01pw\x01"));
    }
    // Each player's lines stand together, the separator last.
    for (const auto &[name, other] : {std::pair{"East", "West"}, std::pair{"West", "East"}}) {
        const auto at = linesOf(s(name));
        ASSERT_GE(at.size(), 3u);
        // With two players at work together their lines could mix, so every line from the first to
        // the last mention of one name must be free of the other name.
        for (size_t i = at.front(); i <= at.back(); ++i)
            EXPECT_FALSE(log[i].second.contains(s(other))) << name;
        ASSERT_LT(at.back() + 1, log.size());
        EXPECT_TRUE(log[at.back() + 1].second.startsWith(QString(58, u'-')));
    }
    const QString all = joined();
    EXPECT_TRUE(all.contains(s("{3.Morning } ")));
    EXPECT_EQ(all.count(QM_ProPlay_Lang_Text(32100)), 2);
    EXPECT_TRUE(all.contains(QM_ProPlay_Lang_Text(1083) + s("2, ") + QM_ProPlay_Lang_Text(1082) + s("0, ") +
                             QM_ProPlay_Lang_Text(1084) + s("2")));
}

TEST_F(RunOnFake, RefusalSilenceACutAndADownPlayerFailOnlyThemselves)
{
    file("a.jpg", 2000);
    const QString ok = player("Good", "10.0.1.1", 9001);
    const QString refused = player("Refuse", "10.0.1.2", 9001);
    const QString silent = player("Silent", "10.0.1.3", 9001);
    const QString cut = player("Cut", "10.0.1.4", 9001);
    const QString down = player("Down", "10.0.1.5", 9001);
    peer("10.0.1.2", 9001).verify = Peer::Refuse;
    peer("10.0.1.3", 9001).verify = Peer::Silent;
    // 2000 bytes make 8 chunks of 256 or less, so the cut falls inside the first file, long before
    // a commit.
    peer("10.0.1.4", 9001).cutAfterChunks = 2;
    peer("10.0.1.5", 9001).down = true;
    ASSERT_TRUE(run(1, task({ok, refused, silent, cut, down})));
    EXPECT_TRUE(result);
    // The cell reads succeeded, failed, total. The run itself still reports true, because failed
    // players do not make the run fail.
    EXPECT_EQ(grid, s("1/4/5"));
    EXPECT_EQ(peer("10.0.1.1", 9001).commits.size(), 1u);
    EXPECT_TRUE(peer("10.0.1.4", 9001).commits.empty());
    struct Expect {
        const char *name;
        QString reason;
    };
    // Silence and a connection that does not come up give the same reason, since both end by
    // time-out.
    const Expect expects[] = {
        {"Refuse", QM_ProPlay_Lang_Text(2882)},
        {"Silent", QM_ProPlay_Lang_Text(2879)},
        {"Cut", QM_ProPlay_Lang_Text(2821)},
        {"Down", QM_ProPlay_Lang_Text(2879)},
    };
    for (const Expect &e : expects) {
        SCOPED_TRACE(e.name);
        const auto at = linesOf(s(e.name));
        ASSERT_FALSE(at.empty());
        QString block;
        for (size_t i = at.front(); i <= at.back(); ++i)
            block += log[i].second;
        EXPECT_TRUE(block.contains(e.reason));
        // The last line that names the player carries kind 2, the red one, and the failure text.
        EXPECT_EQ(log[at.back()].first, 2);
        EXPECT_TRUE(log[at.back()].second.contains(s("X ") + QM_ProPlay_Lang_Text(1077)));
    }
}

TEST_F(RunOnFake, ResumesABrokenFileAndSkipsOneThePlayerHas)
{
    const QString big = file("big.avi", 1500);
    file("same.jpg", 600);
    const QString a = player("East", "10.0.2.1", 9001);
    Peer &p = peer("10.0.2.1", 9001);
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    p.partial[QByteArray("E:\\play\\copy\\big.avi")] = whole.left(700);
    p.present[QByteArray("E:\\play\\copy\\same.jpg")] = {QByteArray("600"),
                                                         QByteArray("2026-03-04 05:06:07")};
    ASSERT_TRUE(run(1, task({a})));
    EXPECT_EQ(grid, QM_ProPlay_Lang_Text(2889));
    EXPECT_EQ(p.files[QByteArray("E:\\play\\copy\\big.avi")], whole);
    // count() looks without creating the entry, which operator[] would add as an empty file.
    EXPECT_EQ(p.files.count(QByteArray("E:\\play\\copy\\same.jpg")), 0u);
    // The 800 bytes behind the resume point in 256-byte chunks, then the document's 300.
    std::vector<int> chunks;
    for (const QByteArray &q : p.packets)
        if (q.startsWith("FG") && (q[2] == 1 || q[2] == 2))
            chunks.push_back(int(q.size()) - 5);
    // 800 is 3 x 256 + 32 and 300 is 256 + 44. The file the player already has adds no chunk at
    // all.
    EXPECT_EQ(chunks, (std::vector<int>{256, 256, 256, 32, 256, 44}));
}

TEST_F(RunOnFake, OwnReceiversTakeLongChunksOriginalOnesTheSettingsChunk)
{
    // Two full long chunks and 1000 bytes over give exactly 3 chunks for the marked receiver. The
    // other one needs the size divided by 4096, rounded up by adding 4095 first.
    const int size = 2 * Run_OwnPeerChunk + 1000;
    const QString big = file("big.avi", size);
    const QString a = player("Original", "10.0.5.1", 9001);
    const QString b = player("Ours", "10.0.5.2", 9001);
    peer("10.0.5.2", 9001).original = false;
    netSettings().Net_ChunkSize = 4096;
    ASSERT_TRUE(run(1, task({a, b})));
    EXPECT_EQ(grid, QM_ProPlay_Lang_Text(2889));
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    struct Expect {
        const char *host;
        int first, count; // of the big file's chunks, the document's one after them
    };
    for (const Expect &e : {Expect{"10.0.5.1", 4096, (size + 4095) / 4096}, Expect{"10.0.5.2", Run_OwnPeerChunk, 3}}) {
        SCOPED_TRACE(e.host);
        Peer &p = peer(e.host, 9001);
        EXPECT_EQ(p.files[QByteArray("E:\\play\\copy\\big.avi")], whole);
        std::vector<int> chunks;
        for (const QByteArray &q : p.packets)
            if (q.startsWith("FG") && (q[2] == 1 || q[2] == 2))
                chunks.push_back(int(q.size()) - 5);
        // One more than the big file's chunks: the 300-byte document fits into a single chunk
        // under both sizes.
        ASSERT_EQ(chunks.size(), size_t(e.count) + 1);
        EXPECT_EQ(chunks.front(), e.first);
        EXPECT_EQ(chunks.back(), 300);
    }
}

TEST_F(RunOnFake, ARetryPassContactsOnlyThePlayersThatFailed)
{
    file("a.jpg", 300);
    const QString a = player("East", "10.0.3.1", 9001);
    const QString b = player("West", "10.0.3.2", 9001);
    peer("10.0.3.2", 9001).refuseTimes = 1;
    setRetries(1);
    ASSERT_TRUE(run(1, task({a, b})));
    EXPECT_EQ(grid, QM_ProPlay_Lang_Text(2889));
    // The player that succeeded is not contacted again. The other one is refused on its first
    // connection and commits on its second.
    EXPECT_EQ(peer("10.0.3.1", 9001).connects, 1);
    EXPECT_EQ(peer("10.0.3.2", 9001).connects, 2);
    EXPECT_EQ(peer("10.0.3.2", 9001).commits.size(), 1u);
    const QString all = joined();
    EXPECT_TRUE(
        all.contains(QM_ProPlay_Lang_Text(2829) + s(" (1) ") + QM_ProPlay_Lang_Text(1082) + s("(1) ")));
    // The readable-password line once per player, not once per pass.
    EXPECT_EQ(all.count(QM_ProPlay_Lang_Text(32100)), 2);

    // Without retries the failed player stays failed: 1 OK, 1 failed of 2.
    log.clear();
    // Winding the counter back makes refuseTimes 1 apply once more, and without retries no second
    // pass can make up for it.
    peer("10.0.3.2", 9001).verifies = 0;
    setRetries(0);
    ASSERT_TRUE(run(1, task({a, b})));
    EXPECT_EQ(grid, s("1/1/2"));
}

TEST_F(RunOnFake, AStopMidRunEndsEveryPlayerAndTheRun)
{
    // 40 chunks for each player leave enough of the transfer to go when the stop arrives, so no
    // player can have reached its commit.
    file("a.jpg", 256 * 40);
    QStringList sel;
    for (int i = 0; i < 4; ++i)
        sel << player("P", qPrintable(QString::asprintf("10.0.4.%d", i + 1)), 9001);
    bool stopped = false;
    netRun().hooks.Progress = [&](float, const QString &text) {
        if (!stopped && text.contains(QM_ProPlay_Lang_Text(2824))) {
            stopped = true;
            // The stop goes through a zero timer, so it runs from the event loop and not from
            // inside the run's own progress call. The flag keeps later progress texts from asking
            // again.
            QTimer::singleShot(0, [] { NetSend_CloseDo(0); });
        }
    };
    ASSERT_TRUE(run(1, task(sel)));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(netCtl().Net_Running, 0);
    EXPECT_FALSE(netRun().active);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(peer(qPrintable(QString::asprintf("10.0.4.%d", i + 1)), 9001).commits.empty());
    EXPECT_EQ(grid, s("X ") + QM_ProPlay_Lang_Text(1077));
    EXPECT_EQ(t->all, 0); // every connection closed
    // A start while a run goes on is a stop request.
    ended = false;
    // Started directly and not through run(), which would wait for the end before the second start
    // could be made. That second call returns false and starts nothing, and the first run then
    // ends.
    ASSERT_TRUE(QM_ZNet_NetSend_Run(1, task(sel)));
    EXPECT_FALSE(QM_ZNet_NetSend_Run(1, task(sel)));
    ASSERT_TRUE(waitFor([this] { return ended; }));
    EXPECT_EQ(netCtl().Net_Running, 0);
}

TEST_F(RunOnFake, PlayersRunInParallelButNeverTwiceOnOneAddressAndPort)
{
    file("a.jpg", 256 * 6);
    QStringList sel;
    for (int i = 0; i < 5; ++i)
        sel << player("Own", qPrintable(QString::asprintf("10.0.5.%d", i + 1)), 9001);
    for (int i = 0; i < 3; ++i)
        sel << player("Shared", "10.0.5.99", 9100); // three entries, one receiver
    ASSERT_TRUE(run(1, task(sel)));
    EXPECT_EQ(grid, QM_ProPlay_Lang_Text(2889));
    // The three entries for one receiver have to take turns, so its key shows at most one open
    // connection, while the others overlap with it or with one another.
    EXPECT_EQ(t->maxPerKey, 1);
    EXPECT_GE(t->maxAll, 2);
    EXPECT_EQ(peer("10.0.5.99", 9100).commits.size(), 3u);

    // NetParallel 1: strictly one after the other, in selection order.
    ini::writeString(lang().Sys_IniPlay, s("Linux"), s("NetParallel"), s("1"));
    EXPECT_EQ(Net_ParallelRead(), 1);
    // The maximum and the order are cleared because they still hold the parallel run. Eight
    // connects are then expected, five own addresses first and the shared one three times at the
    // end.
    t->maxAll = 0;
    t->order.clear();
    ASSERT_TRUE(run(1, task(sel)));
    EXPECT_EQ(t->maxAll, 1);
    ASSERT_EQ(t->order.size(), 8u);
    EXPECT_EQ(t->order.front(), s("10.0.5.1:9001"));
    EXPECT_EQ(t->order.back(), s("10.0.5.99:9100"));
}

TEST_F(RunOnFake, APairedPlayerSendsNoPasswordAndRefusesAnUnmarkedAnswer)
{
    file("a.jpg", 300);
    const QString a = player("Paired", "10.0.6.1", 9001);
    // player() has already stored the entry, so the pair id is set in place through a reference.
    // The secret goes into the store under the key made from the same id, where the run finds it.
    QString &st = groups().Net_Group[1].StationInfo[0];
    const QString id = Net_PairId_New();
    Net_SetField(st, station_col::PairId, id);
    store->write(Net_PairKey(id), Net_PairSecret_New());
    ASSERT_TRUE(run(1, task({a})));
    Peer &p = peer("10.0.6.1", 9001);
    ASSERT_FALSE(p.packets.empty());
    EXPECT_FALSE(p.packets.front().contains("pw"));
    // The peer keeps its default of answering without the mark, so the run gives up after the
    // verification and neither files nor a commit follow.
    EXPECT_TRUE(p.commits.empty());
    EXPECT_EQ(grid, s("X ") + QM_ProPlay_Lang_Text(1077));
    const QString all = joined();
    EXPECT_TRUE(all.contains(QM_ProPlay_Lang_Text(32101)));
    EXPECT_FALSE(all.contains(QM_ProPlay_Lang_Text(32100)));
}

TEST_F(RunOnFake, RefusedTasksAndACommandTask)
{
    const QString a = player("East", "10.0.7.1", 9001);
    struct Case {
        const char *name;
        std::function<void(RunTask &)> edit;
        int text;
    };
    const Case cases[] = {
        {"no file", [](RunTask &r) { r.TaskPath.clear(); }, 2812},
        {"missing file", [this](RunTask &r) { r.TaskPath = dir.filePath(s("gone.zpp")); }, 2813},
        {"no player", [](RunTask &r) { r.TaskPlayers = s("000"); }, 2806},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        RunTask rt = task({a});
        c.edit(rt);
        // A refused task does not start, so run() returns false without waiting. The running flag
        // must be back at 0, or the next start would count as a stop request.
        EXPECT_FALSE(run(1, rt));
        EXPECT_EQ(netCtl().Net_Running, 0);
        EXPECT_TRUE(joined().contains(QM_ProPlay_Lang_Text(c.text)));
        EXPECT_TRUE(joined().contains(QM_ProPlay_Lang_Text(2809)));
    }
    // A play command: no file check, no copy, the command in the block.
    RunTask rt = task({a}, "999");
    // Index 32 is column 33, where 1 makes it a command task, and index 61 is column 62 with
    // command 02. They return as bytes 13 and 14 of the block. The empty path, refused for a
    // layout above, is accepted here.
    rt.TaskInfo.replace(32, 1, s("1"));
    rt.TaskInfo.replace(61, 2, s("02"));
    rt.TaskPath.clear();
    ASSERT_TRUE(run(1, rt));
    Peer &p = peer("10.0.7.1", 9001);
    ASSERT_EQ(p.commits.size(), 1u);
    EXPECT_EQ(uint8_t(p.commits[0][4 + 13]), 1);
    EXPECT_EQ(uint8_t(p.commits[0][4 + 14]), 2);
    for (const QByteArray &q : p.packets)
        EXPECT_FALSE(q.startsWith("QQ") || q.startsWith("FG"));
    EXPECT_EQ(grid, QM_ProPlay_Lang_Text(2889));
}

TEST_F(RunOnFake, ACountAbove255GoesAs255WithARedLine)
{
    file("a.jpg", 300);
    const QString a = player("East", "10.0.8.1", 9001);
    ASSERT_TRUE(run(1, task({a}, "999")));
    Peer &p = peer("10.0.8.1", 9001);
    ASSERT_EQ(p.commits.size(), 1u);
    // 999 does not fit into one byte, so 255 is sent, and the log line names the number that was
    // asked for.
    EXPECT_EQ(uint8_t(p.commits[0][4 + 17]), 255);
    bool red = false;
    for (const auto &l : log)
        red = red || (l.first == 2 && l.second.contains(QM_ProPlay_Lang_Text(32102).arg(999)));
    EXPECT_TRUE(red);
    EXPECT_EQ(grid, QM_ProPlay_Lang_Text(2889));
}

TEST_F(RunOnFake, AFailedLastFileFailsThatPlayerNotTheRun)
{
    file("a.jpg", 300);
    const QString a = player("East", "10.0.9.1", 9001);
    const QString b = player("West", "10.0.9.2", 9001);
    // Refuses the document, the last file in the list, after a.jpg has arrived. The failure thus
    // comes at the last step before the commit, and the commit must not follow.
    peer("10.0.9.1", 9001).refuseHeaderOf = QByteArray("E:\\play\\copy\\show.zpp");
    // One player at a time: the second starts after the first has failed, so its commit shows that
    // the run went on.
    ini::writeString(lang().Sys_IniPlay, s("Linux"), s("NetParallel"), s("1"));
    ASSERT_TRUE(run(1, task({a, b})));
    EXPECT_EQ(grid, s("1/1/2"));
    EXPECT_TRUE(peer("10.0.9.1", 9001).commits.empty());
    EXPECT_EQ(peer("10.0.9.2", 9001).commits.size(), 1u);
    EXPECT_TRUE(joined().contains(QM_ProPlay_Lang_Text(2821)));
}
