// Remote commands and monitoring over the fake transport, against scripted
// players: the command packet (with the clock for code 10), each player's
// block of lines, a player that is down, a retry pass, the questions, a
// stop; monitoring round robin with real cell numbers into the grid, a
// frame that never comes, an oversize frame, commands queued meanwhile.
#include "net/controller/ctlstate.h"
#include "net/controller/lookgrid.h"
#include "net/controller/remote.h"
#include "net/controller/run.h"

#include "mainwin/startup.h"
#include "net/link/dispatcher.h"
#include "net/link/frame.h"
#include "net/link/groups.h"
#include "net/link/handshake.h"
#include "net/link/monitor.h"
#include "net/link/settings.h"
#include "net/link/tests/rawframe.h"
#include "net/link/slots.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "tests/support/testsupport.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

using namespace qm;
using namespace qm::net;
using namespace qm::netctl;
using qm::test::waitFor;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// The script and the record of one player. Players::handle() reads these members at the moment a
// frame arrives, so a test can change them between runs, or even during one.
struct Peer {
    bool down = false;          // never connects
    bool silentCommands = false; // no answer to a command
    bool noFrame = false;       // answers a monitoring request but sends no frame
    QSize frameSize;            // the frame sent (empty: the size asked for)
    QColor colour = Qt::red;
    int failTimes = 0;          // commands answered 2 before it takes one
    std::vector<QByteArray> packets;
    // handle() fills this after a monitoring request. A timer sends the first packet, and each
    // "Q\x01" from the controller releases the next one.
    std::vector<QByteArray> pending; // picture packets still to send, each after an answer
    // Kept from the last full request, because the short request that follows it carries no size
    // and the player must still know how large a picture to draw.
    QSize asked;
};

// Plays the far end of every connection. Players are found by "host:port" and not by slot, so a
// script can be set up before its player connects and stays with it on whatever slot it gets.
class Players : public FakeTransport {
public:
    std::map<QString, Peer> peers;
    std::map<int, QString> keyOfSlot;
    // Timers of a test that has ended find the players gone.
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    template <typename F>
    void later(int ms, F f)
    {
        // The timer has no context object, so it would still fire after this transport is
        // destroyed. The callbacks use a raw `this`; the weak pointer is therefore tested before
        // any of them runs. Even 0 ms waits for the event loop, so no reply arrives from inside
        // the send that caused it.
        QTimer::singleShot(ms, [w = std::weak_ptr<int>(alive), f] {
            if (!w.expired())
                f();
        });
    }

    void connectTo(int slot, const QString &host, uint16_t port) override
    {
        FakeTransport::connectTo(slot, host, port);
        const QString key = host + u':' + QString::number(port);
        // Must be known before the connection completes, since handle() has only the slot to find
        // the player by.
        keyOfSlot[slot] = key;
        // A player no test has named is created here with default values and connects. A down one
        // gets neither success nor failure, so only the controller's time-out can end the attempt.
        if (!peers[key].down)
            later(0, [this, slot] { completeConnect(slot, true); });
    }

    void answer(int slot, const QByteArray &payload)
    {
        later(0, [this, slot, payload] { peerSends(slot, Net_FrameBuild(payload)); });
    }

    void handle(int slot, const QByteArray &frame)
    {
        // Bytes that do not parse as a frame are dropped without an answer or a record.
        const auto pl = Net_FrameParse(frame);
        if (!pl)
            return;
        const QByteArray &q = *pl;
        // This reference stays good while other players are added, because std::map does not move
        // its elements; the picture timer below relies on that too.
        Peer &p = peers[keyOfSlot[slot]];
        // Recorded before any reply is chosen, so a command that a silent player ignores still
        // counts as received.
        p.packets.push_back(q);
        // The zero bytes need the explicit lengths; without them the literal would end after "Q".
        // In the reply each path ends with \x01, and the two paths are separate literals because
        // "\x01E" written as one would take the E as another hex digit.
        if (q.startsWith(QByteArray("Q\0\0", 3))) {
            answer(slot, QByteArray("Q\0\1\1", 4) + "E:\\play\\copy\\\x01" + "E:\\play\\\x01");
            return;
        }
        if (q.startsWith(QByteArray("Q\x01", 2))) {
            // The controller's answer to a picture packet: the next one.
            if (!p.pending.empty()) {
                answer(slot, p.pending.front());
                p.pending.erase(p.pending.begin());
            }
            return;
        }
        if (q.startsWith("P")) {
            if (p.silentCommands)
                return;
            // With failTimes 1, the first command is answered 2 and the second 1, which is what a
            // retry pass needs to succeed.
            const bool refuse = p.failTimes > 0;
            if (refuse)
                --p.failTimes;
            answer(slot, QByteArray("Q\x01", 2) + char(refuse ? 2 : 1));
            return;
        }
        if (q.startsWith("E")) {
            // The request is acknowledged even when no picture will follow, so with noFrame the
            // controller is left waiting for the frame and not for the answer.
            answer(slot, QByteArray("Q\x01\x01", 3));
            // Width and height are two bytes each, high byte first: 0, 0x64, 0, 0x32 gives 100 x
            // 50. The casts matter where char is signed, as a byte of 0xC8 would otherwise count
            // as -56 and not 200.
            if (q.size() >= 12 && q[1] == 1)
                p.asked = QSize((uint8_t(q[4]) << 8) | uint8_t(q[5]), (uint8_t(q[6]) << 8) | uint8_t(q[7]));
            if (p.noFrame || (q.size() >= 2 && q[1] == 22))
                return;
            // An unset frameSize is a default QSize, which counts as empty, so the picture
            // normally fits the cell exactly.
            QImage img(p.frameSize.isEmpty() ? p.asked : p.frameSize, QImage::Format_RGB32);
            img.fill(p.colour);
            QByteArray png;
            QBuffer b(&png);
            b.open(QIODevice::WriteOnly);
            img.save(&b, "PNG");
            const QByteArray digits = QByteArray::number(png.size());
            // The first packet announces the size as decimal text with its digit count in front: a
            // PNG of 1234 bytes gives a byte 4 and then "1234". The second packet carries the
            // whole PNG at once.
            p.pending.push_back(QByteArray("FF\0", 3) + char(digits.size()) + digits);
            p.pending.push_back(QByteArray("FF\x02", 3) + char(100) + char(100) + png);
            // One millisecond, against 0 for the acknowledgement, puts the picture after it. The
            // queue is tested again because an answer from the controller may have emptied it by
            // then.
            later(1, [this, slot, &p] {
                if (!p.pending.empty()) {
                    answer(slot, p.pending.front());
                    p.pending.erase(p.pending.begin());
                }
            });
        }
    }
};

// Joins the controller to the scripted players and gathers what its hooks report: log lines,
// questions, and the end and result of each run. SetUp() starts from a fresh context, so no test
// inherits links or settings.
struct RemoteOnFake : ::testing::Test {
    Players *t = nullptr;
    QTemporaryDir dir;
    std::vector<std::pair<int16_t, QString>> log;
    int ends = 0;
    bool result = false;
    std::vector<int32_t> asked;

    void SetUp() override
    {
        ctx().reset();
        ASSERT_TRUE(dir.isValid());
        path::setAppPath(dir.path() + u'/');
        auto tr = std::make_unique<Players>();
        // Taken before the move, as Net_SetTransport() receives the ownership. The fixture keeps
        // this pointer only to script the players and read their records.
        t = tr.get();
        Net_SetTransport(std::move(tr));
        // One send may carry several frames (chunks sent ahead together).
        t->onSend = [this](int slot, const QByteArray &bytes) {
            for (const QByteArray &f : net::rawframe::framesOf(bytes))
                t->handle(slot, f);
        };
        sys().Sys_WorkMode = 4;
        mainwin::startup().Sys_AppPath = dir.path() + u'/';
        lang().Sys_IniPlay = dir.filePath(s("qmplay.ini"));
        Handshake_Install();
        NetRemote_Install();
        Net_SetTimeOutSec(0); // one second
        setRetries(0);
        GroupState &g = groups();
        g.Net_GroupCount = 1;
        // Two entries because groups are counted from 1; entry 0 is just filler.
        g.Net_Group.assign(2, NetGroup{});
        g.Net_Group[1].GroupInfo = Net_Fixed(s("Hall"), GroupInfo_Width);
        RemoteHooks &h = netRemote().hooks;
        h.Log = [this](int16_t kind, const QString &line) { log.emplace_back(kind, line); };
        // Answers with the value answerYes has when the question comes, so a test can switch to No
        // halfway through.
        h.Ask = [this](int32_t q) {
            asked.push_back(q);
            return answerYes;
        };
        h.Screen = [] { return int16_t(2); };
        // A count and not a flag, so that command() can tell the end of its own run from that of
        // an earlier one.
        h.Run_End = [this](bool r) {
            ++ends;
            result = r;
        };
    }
    void TearDown() override
    {
        // Stops whatever is still running before the context it works on is reset.
        NetLook_CloseDo(0);
        if (qEnvironmentVariableIsSet("QM_RUN_LOG"))
            for (const auto &l : log)
                fprintf(stderr, "%d %s", l.first, qPrintable(l.second));
        ctx().reset();
    }

    bool answerYes = true;

    void setRetries(int r)
    {
        QString set = Net_SettingFixed(QString());
        // The retry count is two digits starting at index 119, so 1 is written as "01". A count of
        // 100 or more would take three characters and shift everything behind it. The whole
        // setting string is rebuilt, so other values set in it earlier are lost.
        set.replace(119, 2, QString::asprintf("%02d", r));
        sys().Net_Setting = set;
    }

    // Players of group 1 on 10.0.0.n, port 9000 + n; the remote-control
    // selection names them all.
    void players(int n)
    {
        NetGroup &g = groups().Net_Group[1];
        // The selection is a three-digit count, then for each player a two-digit group and a
        // two-digit index from 0: three players give "003" "0100" "0101" "0102". The indexes match
        // StationInfo only if the group was empty before, so call this once in a test.
        QString sel = QString::asprintf("%03d", n);
        for (int i = 0; i < n; ++i) {
            QString e = Net_Fixed(QStringLiteral("Screen%1").arg(i + 1), StationInfo_Width);
            Net_SetField(e, station_col::Address, QStringLiteral("10.0.0.%1").arg(i + 1));
            Net_SetField(e, station_col::Port, QString::number(9001 + i));
            g.StationInfo[size_t(g.Count++)] = e;
            sel += QString::asprintf("01%02d", i);
        }
        netCtl().Net_TreeSel[1] = sel;
        netCtl().Net_ListMask[1] = QString(n, u'1');
    }
    Peer &peer(int i) { return t->peers[QStringLiteral("10.0.0.%1:%2").arg(i).arg(9000 + i)]; }

    std::vector<QByteArray> commandsOf(int i)
    {
        std::vector<QByteArray> out;
        for (const QByteArray &q : peer(i).packets)
            if (q.startsWith("P"))
                out.push_back(q);
        return out;
    }
    int lines(int16_t kind, const QString &what) const
    {
        // Kind and text must both match. The text may stand anywhere in the line, so callers need
        // not know what is put before it.
        int n = 0;
        for (const auto &[k, l] : log)
            n += (k == kind && l.contains(what)) ? 1 : 0;
        return n;
    }
    bool command(int32_t choice)
    {
        // Read before the choice is made, so a run that ends at once is not missed. The return
        // value says only that a run ended within 20 seconds; whether it went well is in `result`.
        const int before = ends;
        NetLook_PlayChoose(choice);
        return waitFor([&] { return ends > before; }, 20000, 5);
    }
};

} // namespace

TEST_F(RemoteOnFake, EachChoiceSendsItsCommandAndEachPlayerLogsOneBlock)
{
    players(3);
    peer(2).down = true;
    struct Case {
        int32_t choice;
        uint8_t code;
    };
    // The menu choice and the code in the packet's second byte differ: 11 sends 0, 12 to 15 send 2
    // to 5, and 20 to 26 send 10 to 16.
    const Case cases[] = {{11, 0}, {12, 2}, {13, 3}, {14, 4}, {15, 5}, {20, 10},
                          {21, 11}, {22, 12}, {23, 13}, {24, 14}, {25, 15}, {26, 16}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        log.clear();
        for (int i : {1, 3})
            peer(i).packets.clear();
        const QDateTime before = QDateTime::currentDateTime();
        ASSERT_TRUE(command(c.choice));
        EXPECT_TRUE(result);
        for (int i : {1, 3}) {
            const std::vector<QByteArray> cmds = commandsOf(i);
            ASSERT_EQ(cmds.size(), 1u);
            const QByteArray &q = cmds[0];
            EXPECT_EQ(q.left(6), (QByteArray("P", 1) + char(c.code) + QByteArray("\0\2\0\0", 4)));
            if (c.code == 10) {
                // Six bytes of header and seven of clock: the year in two bytes, high byte first
                // (7 and 233 make 2025), then month, day, hour, minute and second.
                ASSERT_EQ(q.size(), 13);
                const QDateTime sent(QDate((uint8_t(q[6]) << 8) | uint8_t(q[7]), q[8], q[9]),
                                     QTime(q[10], q[11], q[12]));
                EXPECT_GE(sent.secsTo(QDateTime::currentDateTime()), 0);
                EXPECT_LE(before.secsTo(sent), 1);
                // The packet has no milliseconds, so the time sent can lie a fraction of a second
                // before the one noted at the start.
                EXPECT_GE(before.secsTo(sent), -1);
            } else {
                EXPECT_EQ(q.size(), 6);
            }
        }
        // Two green player lines, one red, each player's lines together.
        const QString caption = u'[' + NetLook_Caption(int16_t(c.code)) + u']';
        EXPECT_EQ(lines(1, caption + u' ' + QM_ProPlay_Lang_Text(1078)), 2);
        EXPECT_EQ(lines(2, caption + QStringLiteral(" X ") + QM_ProPlay_Lang_Text(1077)), 1);
        // The summary counts add up: three selected, two done, one failed.
        EXPECT_EQ(lines(1, QM_ProPlay_Lang_Text(1084) + s("3, ") + QM_ProPlay_Lang_Text(1083) + s("2, ") +
                               QM_ProPlay_Lang_Text(1082) + s("1")),
                  1);
        // The down player's reason stands right before its failure line.
        for (size_t i = 0; i < log.size(); ++i) {
            if (log[i].second.contains(caption + s(" X "))) {
                EXPECT_TRUE(i > 0 && log[i - 1].second.contains(s("02.01-02 ")));
            }
        }
    }
    // Gathered over all twelve choices, so this also proves that nine of them run without asking.
    EXPECT_EQ(asked, (std::vector<int32_t>{2826, 2827, 2828}));
    EXPECT_EQ(netCtl().Net_Running, 0);
}

TEST_F(RemoteOnFake, NoAnswerNoPlayerAUntickedLineARetryPassAndAStop)
{
    players(3);
    // Any run going on: a choice stops it and sends nothing.
    netCtl().Net_Running = 1;
    NetLook_PlayChoose(11);
    EXPECT_EQ(netCtl().Net_Running, 0);
    EXPECT_FALSE(netRemote().active);
    // A No to the question sends nothing.
    answerYes = false;
    NetLook_PlayChoose(24);
    EXPECT_FALSE(netRemote().active);
    EXPECT_TRUE(log.empty());

    // Line 2 unticked: only 1 and 3 are asked; player 3 refuses once and a
    // retry pass asks only it again.
    setRetries(1);
    netCtl().Net_ListMask[1] = s("101");
    peer(3).failTimes = 1;
    ASSERT_TRUE(command(11));
    EXPECT_EQ(commandsOf(1).size(), 1u);
    // An unticked line gets no command although the selection still names it.
    EXPECT_EQ(commandsOf(2).size(), 0u);
    EXPECT_EQ(commandsOf(3).size(), 2u);
    EXPECT_EQ(lines(2, QM_ProPlay_Lang_Text(2829) + s(" (1) ")), 1);
    // Player 3 counts once, by its final outcome, and the unticked player is left out of the total
    // as well.
    EXPECT_EQ(lines(1, QM_ProPlay_Lang_Text(1084) + s("2, ") + QM_ProPlay_Lang_Text(1083) + s("2, ")), 1);

    // A player that never answers: the link's time-out fails it, the run ends.
    log.clear();
    setRetries(0);
    netCtl().Net_ListMask[1] = s("111");
    peer(2).silentCommands = true;
    ASSERT_TRUE(command(13));
    EXPECT_EQ(lines(2, QM_ProPlay_Lang_Text(2807)), 1);
    EXPECT_EQ(lines(1, QM_ProPlay_Lang_Text(1083) + s("2, ")), 1);

    // A stop while it waits: "operate stop!" and no summary.
    log.clear();
    const int before = ends;
    // Called directly, since command() would wait for the end. Player 2 is still silent, so the
    // run cannot finish before the stop below reaches it.
    NetLook_PlayChoose(12);
    ASSERT_TRUE(netRemote().active);
    NetLook_CloseDo(0);
    ASSERT_TRUE(waitFor([&] { return ends > before; }, 10000, 5));
    EXPECT_FALSE(result);
    EXPECT_EQ(lines(2, QM_ProPlay_Lang_Text(2809)), 1);
    EXPECT_EQ(lines(1, QM_ProPlay_Lang_Text(2823)), 0);
    EXPECT_EQ(netCtl().Net_Running, 0);

    // No player: the message and nothing sent.
    log.clear();
    netCtl().Net_TreeSel[1] = s("000");
    NetLook_PlayChoose(11);
    EXPECT_EQ(lines(2, QM_ProPlay_Lang_Text(2806)), 1);
    EXPECT_FALSE(netRemote().active);
    NetLook_PlayChoose(1);
    EXPECT_EQ(netRemote().Look_RunMode, 0) << "monitoring of nobody is not left half on";
}

TEST_F(RemoteOnFake, MonitoringGoesRoundTheCellsWithRealCellNumbers)
{
    players(3);
    netCtl().Net_LookCells = 1; // 4 cells
    // With 2 x 2 cells this picture gives cells of 100 x 50, the size expected in the requests
    // below.
    netCtl().PicLook = QImage(200, 100, QImage::Format_RGB32);
    const QColor colours[] = {QColor(220, 0, 0), QColor(0, 220, 0), QColor(0, 0, 220)};
    for (int i = 1; i <= 3; ++i)
        peer(i).colour = colours[i - 1];
    int paints = 0;
    netCtlHooks().Look_Paint = [&] { ++paints; };
    NetLook_PlayChoose(1);
    ASSERT_EQ(netRemote().Look_RunMode, Look_CodeLook);
    // Two rounds: each player asked twice, first the full request, then the
    // short one with its own cell.
    const bool went = (waitFor(
        [&] {
            int e = 0;
            for (const QByteArray &q : peer(3).packets)
                e += q.startsWith("E") ? 1 : 0;
            // Player 3 comes last in a round, so its second request means the others have had
            // theirs. A request alone does not show that its frame was drawn, hence the paints as
            // well.
            return e >= 2 && paints >= 7;
        },
        20000, 5));
    ASSERT_TRUE(went);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        std::vector<QByteArray> e;
        for (const QByteArray &q : peer(i).packets)
            if (q.startsWith("E"))
                e.push_back(q);
        ASSERT_GE(e.size(), 2u);
        EXPECT_EQ(e[0].size(), 12);
        EXPECT_EQ(e[0][1], 1);
        EXPECT_EQ(e[0][2], char(i)) << "the full request names the player's own cell";
        EXPECT_EQ(e[0].mid(4, 4), QByteArray("\0\x64\0\x32", 4)) << "100 x 50 cells";
        EXPECT_EQ(e[1], (QByteArray("E\x02", 2) + char(i)));
    }
    const QImage &pic = netCtl().PicLook;
    // The probes are the centres of cells 1 to 3, so a frame drawn into a neighbour's cell shows
    // up as the wrong colour.
    EXPECT_EQ(pic.pixel(50, 25), colours[0].rgb());
    EXPECT_EQ(pic.pixel(150, 25), colours[1].rgb());
    EXPECT_EQ(pic.pixel(50, 75), colours[2].rgb());
    EXPECT_EQ(pic.pixel(150, 75), qRgb(0, 0, 0)) << "no fourth player";
    EXPECT_TRUE(netCtl().LabLook.endsWith(u's'));

    // A changed setting: the next request of each player is the full one again.
    auto fullOf = [this](int i) {
        int n = 0;
        for (const QByteArray &q : peer(i).packets)
            n += (q.startsWith("E") && q.size() == 12) ? 1 : 0;
        return n;
    };
    // Compared with a count taken before the restart, because the full request of the first round
    // is already among the packets.
    const int fullBefore = fullOf(1);
    netCtl().Net_LookColor = 2;
    NetLook_Restart();
    ASSERT_TRUE(waitFor([&] { return fullOf(1) > fullBefore; }, 20000, 5))
        << fullBefore << " mode " << netRemote().Look_RunMode << " asking " << netRemote().lookAsking << " state "
        << netRemote().Look_State << " restart " << netRemote().Look_Restart[1] << " cell " << netRemote().Look_Cell
        << " timer " << (netRemote().TimerLook && netRemote().TimerLook->isActive());
    // The loop keeps the last full request; the earlier one still carries the old colour.
    QByteArray again;
    for (const QByteArray &q : peer(1).packets)
        if (q.startsWith("E") && q.size() == 12)
            again = q;
    EXPECT_EQ(again[10], 2) << "the new colour";
    EXPECT_EQ(again[2], 1);

    NetLook_CloseDo(0);
    EXPECT_EQ(netRemote().Look_RunMode, 0);
    EXPECT_EQ(netRemote().Look_KeepLink, 0);
}

TEST_F(RemoteOnFake, AMissingOrOversizeFrameFailsThatTurnAndTheCycleGoesOn)
{
    players(2);
    netCtl().Net_LookCells = 1;
    netCtl().PicLook = QImage(200, 100, QImage::Format_RGB32);
    peer(1).noFrame = true;
    // Far larger than the 100 x 50 cell that the controller asks for.
    peer(2).frameSize = QSize(4000, 3000);
    NetLook_PlayChoose(1);
    // Player 1 is asked again after its frame never came.
    ASSERT_TRUE(waitFor(
        [&] {
            int e = 0;
            for (const QByteArray &q : peer(1).packets)
                e += q.startsWith("E") ? 1 : 0;
            return e >= 2;
        },
        20000, 5));
    // Both faults log the same text, one line from each player. The cycle keeps running, so more
    // may have come by now.
    EXPECT_GE(lines(2, QM_ProPlay_Lang_Text(2807)), 2) << "no frame, and a frame larger than its cell";
    EXPECT_EQ(netCtl().PicLook.pixel(150, 25), qRgb(0, 0, 0)) << "the oversize frame was not drawn";
    NetLook_CloseDo(0);
}

TEST_F(RemoteOnFake, ACommandChosenWhileMonitoringRunsAtTheCyclesNextTurn)
{
    players(1);
    netCtl().PicLook = QImage(100, 100, QImage::Format_RGB32);
    NetLook_PlayChoose(1);
    // Play (code 0) is queued, not lost.
    NetLook_PlayChoose(11);
    EXPECT_EQ(netRemote().Look_Pending, 1);
    // The choice returns before anything is sent; the command has to wait for the monitoring cycle
    // to reach it.
    EXPECT_TRUE(commandsOf(1).empty());
    ASSERT_TRUE(waitFor([&] { return ends >= 1; }, 20000, 5));
    ASSERT_EQ(commandsOf(1).size(), 1u);
    EXPECT_EQ(commandsOf(1)[0][1], 0);
    // Monitoring goes on after it, connecting again.
    const size_t seen = peer(1).packets.size();
    ASSERT_TRUE(waitFor(
        [&] {
            for (size_t i = seen; i < peer(1).packets.size(); ++i)
                if (peer(1).packets[i].startsWith("E"))
                    return true;
            return false;
        },
        20000, 5));
    EXPECT_EQ(netRemote().Look_RunMode, Look_CodeLook);
}
