// The score exchange and the page timer's serial output against test peers
// on pseudo-terminal pairs.
#include "system/comout.h"
#include "system/ledlink.h"
#include "system/score.h"
#include "system/serialport.h"
#include "system/shift.h"
#include "system/install.h"

#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/playcontrol.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/runlog.h"
#include "services/textfields.h"
#include "system/tests/ptypeer.h"
#include "tests/support/testsupport.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::system;
using qm::test::hex;

namespace {

struct Box {
    QString text, title;
};

// Fixture that maps COM11 to a pseudo-terminal with a test peer behind it and COM12 to a path in
// the temporary folder where nothing exists. The tests call the timer hooks themselves, so one
// call stands for one tick and no real timer is involved.
class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The closing slash is needed because Shift_DbPath appends the file name directly to this
        // path.
        path::setAppPath(dir.path() + u'/');
        ASSERT_TRUE(peer.ok());
        // Message boxes are collected instead of shown, which keeps a warning from blocking the
        // run and lets the tests count them.
        msgBox().show = [this](const QString &t, const QString &title, int32_t) { boxes.push_back({t, title}); };
        ASSERT_TRUE(test::writeFile(dir.path() + QStringLiteral("/qmplay.ini"),
                                    QStringLiteral("[Linux]\r\nCOM11=%1\r\nCOM12=%2\r\n")
                                        .arg(peer.path(), dir.path() + QStringLiteral("/nothing"))
                                        .toUtf8()));
        // JOB1: every second, COM11, 9600, no parity, in use.
        col::put(mainwin::cfg().Opt_ModeString, 201, 8, QStringLiteral("00110200"));
        use(0, true);
        Sys_Serial_Install();
    }
    void TearDown() override
    {
        peer.stop();
        // The ports and the database are closed here, while the temporary folder still exists; the
        // member dir removes it only afterwards. Closing the database does nothing in tests that
        // never opened it.
        QM_ProPlay_Com_CloseAll();
        Shift_CloseDb();
    }
    // The in-use flag is the last of a job's eight columns and jobs lie ten columns apart: job 0
    // has column 208, just behind the seven columns that start at 201.
    static void use(int job, bool on) { col::put(mainwin::cfg().Opt_ModeString, 208 + 10 * job, 1, on ? QStringLiteral("1") : QStringLiteral("0")); }
    static void pass() { mainwin::timerHooks().Score_Com(); }
    // Sends bytes from the peer and runs a pass once they wait.
    void feed(const QByteArray &bytes)
    {
        peer.send(bytes);
        ASSERT_TRUE(test::waitFor([] { return QM_ProPlay_Com_InCount(1) > 0; }, 5000, 5));
        pass();
    }
    QString runLog() { return QString::fromLocal8Bit(test::readFile(QM_RunLog_Path(QDate::currentDate().year()))); }

    QTemporaryDir dir;
    test::PtyPeer peer;
    std::vector<Box> boxes;
};

// Tells the peer how long the next packet is, with 0 meaning that more bytes are needed; the
// acknowledgement of a score frame has four.
int fourBytes(const QByteArray &b)
{
    return b.size() >= 4 ? 4 : 0;
}

QString &scoreItem(int window)
{
    LayoutState &lay = layout();
    return lay.Page_Rec(lay.Cur_Page, lay.Cur_Screen).FileText(itemSlot(0, window));
}

TEST_F(ExchangeTest, ScoreFramesAfterJunkAndSplitAcrossReads)
{
    // The kinds are read in pairs: "02  01" gives window 1 a picture item, window 2 a blank kind
    // and window 11 a text item. Items of blank kind take the score like text items do.
    struct Case {
        const char *name, *kinds; // kinds of the items of windows 1, 2, 11 ('-': no item)
        const char *home, *guest, *set;
    } cases[] = {
        {"text items", "0101  ", "7", "12", "第3局"},
        {"no items", "------", "", "", ""},
        {"a picture item keeps its text", "02  01", "old", "12", "第3局"},
    };
    sys().Sys_WorkMode = 7;
    peer.start(fourBytes, [](const QByteArray &) { return QByteArray(); });
    pass(); // opens the port
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LayoutState &lay = layout();
        PageRecord &rec = lay.Page_Rec(lay.Cur_Page, lay.Cur_Screen);
        // The windows of the case before are dropped, otherwise the "no items" case would find
        // their items.
        rec.dropWindows();
        const int windows[] = {1, 2, 11};
        for (int i = 0; i < 3; ++i) {
            const QString kind = QString::fromLatin1(c.kinds + 2 * i, 2);
            if (kind != u"--") {
                rec.FileInfo(itemSlot(0, windows[i])) = kind + QString(20, u' ');
                rec.FileText(itemSlot(0, windows[i])) = QStringLiteral("old");
            }
        }
        const size_t acks = peer.packets().size();
        // The carriage return in the junk must not end anything, as no start byte came before it.
        // The frame begins at the zero byte, and its first three digits have to be kept until the
        // next pass.
        feed(QByteArray("junk\x0D\x00", 6) + QByteArray("007", 3)); // the frame cut after the home score
        EXPECT_EQ(peer.packets().size(), acks);
        // Completes the ten bytes: zero, "007", set "3", " 12", one more byte and the carriage
        // return. Home becomes 7 and guest 12, without the padding.
        feed(QByteArray("3 12x\x0D", 6));
        // The peer keeps its packets over all cases, so the acknowledgement is counted from the
        // number noted before the feed.
        ASSERT_TRUE(test::waitFor([&] { return peer.packets().size() == acks + 1; }, 5000, 5));
        EXPECT_EQ(peer.packets().back().bytes, hex("0C 31 3D 0D"));
        const int wins[] = {1, 2, 11};
        const char *want[] = {c.home, c.guest, c.set};
        for (int i = 0; i < 3; ++i) {
            // A score must not create an item in a window that had none.
            if (c.kinds[2 * i] == '-')
                EXPECT_FALSE(rec.hasItem(itemSlot(0, wins[i])));
            else
                EXPECT_EQ(rec.FileText(itemSlot(0, wins[i])), QString::fromUtf8(want[i])) << wins[i];
        }
        // The set number reaches the score clock in all the cases, also where no item shows it.
        EXPECT_EQ(col::get(scoreClock().Score_Text, 3, 2), QStringLiteral("03"));
    }
    // A frame with a letter in a score is no frame: nothing written, no ack.
    scoreItem(1) = QStringLiteral("7");
    const size_t acks = peer.packets().size();
    // The literal is split after \x00 because a hex escape takes in all hex digits that follow,
    // and "0A7" would become part of it.
    feed(QByteArray("\x00" "0A7" "4" " 12" "x" "\x0D", 10));
    EXPECT_EQ(scoreItem(1), QStringLiteral("7"));
    EXPECT_EQ(peer.packets().size(), acks);
}

TEST_F(ExchangeTest, MeterReadingsThenZeroAfterThirtyPollsWithoutAFrame)
{
    sys().Sys_Variant = 23;
    pass();
    EXPECT_EQ(QM_Program_Score_Com(1, QStringLiteral("1A")), QStringLiteral("0.0"));
    // A 19-byte frame with its three readings at offset 10, three bytes each: a 16-bit whole part
    // with the sign in the top bit, then the tenths. 80 05 03 is -5.3 and 01 2C 07 is 300.7, since
    // 0x012C is 300.
    QByteArray frame(19, '\0');
    frame[0] = char(0x7E);
    const QByteArray readings = hex("80 05 03 01 2C 07 00 00 09");
    frame.replace(10, 9, readings);
    feed(frame);
    // Tags starting with 0, 1 or 4 are expected to reach the readings just received, while 2A
    // still has none and gives 0.0.
    const struct {
        const char *tag, *value;
    } cases[] = {{"1A", "-5.3"}, {"1B", "300.7"}, {"1C", "0.9"}, {"4A", "-5.3"}, {"0B", "300.7"}, {"2A", "0.0"}};
    for (const auto &c : cases)
        EXPECT_EQ(QM_Program_Score_Com(1, QString::fromLatin1(c.tag)), QString::fromLatin1(c.value)) << c.tag;
    // Passes without a frame are counted: after 29 the last reading still stands, and the
    // thirtieth sets it to zero.
    for (int i = 0; i < 29; ++i)
        pass();
    EXPECT_EQ(QM_Program_Score_Com(1, QStringLiteral("1A")), QStringLiteral("-5.3"));
    pass();
    EXPECT_EQ(QM_Program_Score_Com(1, QStringLiteral("1A")), QStringLiteral("0.0"));
    // Other variants keep the text as sent, in entry A.
    sys().Sys_Variant = 0;
    feed(QByteArray("hello"));
    EXPECT_EQ(QM_Program_Score_Com(1, QStringLiteral("1A")), QStringLiteral("hello"));
    // The text fills entry A alone; B gives an empty string and no longer a number.
    EXPECT_EQ(QM_Program_Score_Com(1, QStringLiteral("1B")), QString());
}

// 49 counting devices, device 3 silent; a shift change clears all of them
// first; the counts reach Counter_Text and the day's rows.
TEST_F(ExchangeTest, CountingDevicesFeedTheCountersAndTheShiftRows)
{
    sys().Sys_Variant = 24;
    // Devices are numbered from 0, so a highest slot of 48 means 49 polls, while the table gets
    // rows for 1 to 48 only.
    mainwin::startup().Com_SlotMax = 48;
    layout().Cur_Screen = 1;
    // Creates the database in the temporary folder and the day's rows with zeros. Without these
    // rows the pass would have nowhere to write its counts.
    mainwin::laterHooks().Shift_Open();
    ASSERT_FALSE(shiftState().Shift_Conn.isEmpty());
    peer.start([](const QByteArray &b) { return b.size() >= 15 ? 15 : 0; },
               [](const QByteArray &p) {
                   // Byte 2 of a request is the device number and byte 10 the command: F2 clears
                   // and is answered by all devices, F5 asks for the count and gets no answer from
                   // device 3.
                   const int d = uint8_t(p.at(2));
                   if (uint8_t(p.at(10)) == 0xF2)
                       return hex("AF 02 00 00 00");
                   if (d == 3)
                       return QByteArray();
                   QByteArray r = hex("AF 01 00 00 00 00 00 00 00 00 00 00 00 00 00");
                   // Byte 6 of the reply weighs 65536 and byte 8 weighs 1, so device 1 reports
                   // 65536 + 1 = 65537 and the others report their own number.
                   r[6] = char(d == 1 ? 1 : 0);
                   r[8] = char(d);
                   return r;
               });
    scoreState().Counter_WaitMs = 1000; // the answering devices in time on a loaded machine
    QStringList shown;
    scoreState().Status_Show = [&](const QString &t) { shown << t; };
    // Marks a shift change as due; the next pass must clear all the devices before it asks for
    // counts, and then reset the mark.
    mainwin::timers().Shift_Pending = 1;
    pass();
    const auto sent = peer.packets();
    ASSERT_EQ(sent.size(), size_t(49 + 49));
    EXPECT_EQ(sent.at(0).bytes, hex("A0 A1 00 01 05 00 00 00 00 F2 F2 00 00 00 00"));
    EXPECT_EQ(sent.at(49 + 3).bytes, hex("A0 A1 03 01 05 00 00 00 00 F5 F5 00 00 00 00"));
    EXPECT_EQ(mainwin::timers().Shift_Pending, 0);
    ASSERT_EQ(shown.size(), 1);
    // 48 of 49 devices answered, and the number of the silent one follows.
    EXPECT_EQ(shown.front(), QStringLiteral("(48/49) 3 "));
    EXPECT_EQ(textFields().Counter_Text(1, 1), QStringLiteral("65537"));
    EXPECT_EQ(textFields().Counter_Text(48, 1), QStringLiteral("48"));
    QSqlQuery q(QSqlDatabase::database(shiftState().Shift_Conn));
    // Adding up all three shift columns makes the result independent of the hour at which the test
    // runs.
    ASSERT_TRUE(q.exec(QStringLiteral("select sum(N1) + sum(N2) + sum(N3) from LOG")) && q.next());
    // 1..48 without 3, device 1 counting 65537.
    EXPECT_EQ(q.value(0).toLongLong(), 48 * 49 / 2 - 3 - 1 + 65537);
    // The total matches only if the sums are recomputed after the counts were written: 1176 - 3 -
    // 1 + 65537 = 66709.
    EXPECT_EQ(textFields().Day_Sum[0], QString::number(48 * 49 / 2 - 3 - 1 + 65537));
}

// The stop command, run from the event loop during a wait, ends the pass.
TEST_F(ExchangeTest, TheStopEndsACountingPassWhileItWaits)
{
    sys().Sys_Variant = 24;
    mainwin::startup().Com_SlotMax = 48;
    peer.start([](const QByteArray &b) { return b.size() >= 15 ? 15 : 0; },
               [](const QByteArray &) { return QByteArray(); });
    scoreState().Counter_WaitMs = 10;
    bool shown = false;
    scoreState().Status_Show = [&](const QString &) { shown = true; };
    pass(); // opens the port: 49 silent devices
    ASSERT_TRUE(shown);
    shown = false;
    // With 200 ms for each silent device a full pass would take about 9.8 s. The stop at 300 ms
    // falls into the wait for the second device, so far fewer than ten requests may go out.
    scoreState().Counter_WaitMs = 200;
    const size_t before = peer.packets().size();
    QTimer::singleShot(300, [] { mainwin::playControl().Score_StopFlag = 1; });
    pass();
    EXPECT_LT(peer.packets().size() - before, size_t(10));
    // A stopped pass shows no status line, and it must also release the busy flag or later passes
    // could not be told from a running one.
    EXPECT_FALSE(shown);
    EXPECT_FALSE(scoreState().Score_Busy);
}

TEST_F(ExchangeTest, SerialOutputAsksTheControllerOnBothSlotsOfJob1)
{
    sys().Sys_Variant = 18;
    std::atomic<bool> silent{false};
    peer.start(test::serialFraming, [&](const QByteArray &) {
        if (silent)
            return QByteArray();
        // The reply starts with the first two bytes of the request swapped, 01 10 for 10 01,
        // followed by the same F0.
        QByteArray r(25, '\0');
        r[0] = 0x01;
        r[1] = 0x10;
        r[2] = char(0xF0);
        return r;
    });
    col::put(mainwin::cfg().Opt_ModeString, 201, 7, QStringLiteral("0511074")); // every 6 s; baud and parity unused
    mainwin::timerHooks().Com_Output();
    auto sent = peer.packets();
    ASSERT_EQ(sent.size(), size_t(2));
    for (const auto &p : sent) {
        EXPECT_EQ(p.bytes, hex("10 01 F0 01 08 08"));
        EXPECT_EQ(p.speed, speed_t(B9600));
        EXPECT_EQ(p.cflag & PARENB, tcflag_t(0));
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(ledLink().device.isOpen());
    // The first call sent at once; with a period of six calls the next five send nothing and the
    // seventh is due again.
    for (int i = 0; i < 5; ++i)
        mainwin::timerHooks().Com_Output();
    EXPECT_EQ(peer.packets().size(), size_t(2));
    silent = true;
    mainwin::timerHooks().Com_Output(); // due again: no reply within 3 s, one warning
    // One packet is added and not two: after the first slot gets no reply, the second is not
    // asked.
    EXPECT_EQ(peer.packets().size(), size_t(3));
    ASSERT_EQ(boxes.size(), size_t(1));
    EXPECT_EQ(boxes[0].text, QM_ProPlay_Lang_Text(2431));
    EXPECT_EQ(boxes[0].title, QM_ProPlay_Lang_Text(7));
    EXPECT_FALSE(ledLink().device.isOpen());
}

TEST_F(ExchangeTest, SerialOutputReportsAPortThatCannotOpenAndRefusesAWaitingLink)
{
    sys().Sys_Variant = 20;
    // Columns 203 and 204 name port 12, whose path does not exist, so opening fails before
    // anything is sent.
    col::put(mainwin::cfg().Opt_ModeString, 201, 7, QStringLiteral("0012070"));
    mainwin::timerHooks().Com_Output();
    ASSERT_EQ(boxes.size(), size_t(1));
    EXPECT_TRUE(boxes[0].text.endsWith(QM_ProPlay_Lang_Text(1057) + QStringLiteral("12") + QM_ProPlay_Lang_Text(1058)));
    EXPECT_EQ(boxes[0].title, QM_ProPlay_Lang_Text(1));

    // While the LED link waits for its reply the page timer's call is refused.
    sys().Sys_Variant = 18;
    // The LED link is given COM11 too, the port on which the peer listens.
    col::put(mainwin::cfg().Opt_ModeString, 1, 4, QStringLiteral("1102"));
    ledLink().LED_Reload = 1;
    peer.start(test::serialFraming, [](const QByteArray &) { return QByteArray(); });
    // Fires inside the link's wait for a reply, which the silent peer draws out; this works
    // because the wait runs the event loop.
    QTimer::singleShot(100, [] { QM_Program_Com_Output(); });
    QM_ProPlay_LedCard_Usb_Do(0);
    EXPECT_TRUE(runLog().contains(QM_ProPlay_Lang_Text(32441)));
    // The one packet is the link's own request. The refused call left its trace in the run log and
    // sent nothing.
    EXPECT_EQ(peer.packets().size(), size_t(1));
}

TEST(ScoreFrames, TakenOnlyWhole)
{
    // The last column tells what must stay in the buffer: bytes behind a whole frame, or a cut
    // frame from its zero byte on. Rejected bytes are removed, so they cannot hold up the next
    // frame.
    const struct {
        const char *name;
        QByteArray bytes;
        bool frame;
        int home, guest, left; // bytes left after the call
    } cases[] = {
        {"plain", QByteArray("\x00" "007" "3" " 12" "x" "\x0D", 10), true, 7, 12, 0},
        {"junk in front, bytes after", QByteArray("ab\x00" "100" "1" "  0" "x" "\x0D" "zz", 14), true, 100, 0, 2},
        {"cut: its start kept", QByteArray("abcdefghij\x00" "12", 13), false, 0, 0, 3},
        {"no start: nothing kept", QByteArray("abcdefghijklmn"), false, 0, 0, 0},
        {"set not a digit", QByteArray("\x00" "007" "x" " 12" "x" "\x0D", 10), false, 0, 0, 0},
        {"sign in a score", QByteArray("\x00" "-07" "1" " 12" "x" "\x0D", 10), false, 0, 0, 0},
    };
    for (const auto &c : cases) {
        QByteArray b = c.bytes;
        ScoreFrame f;
        EXPECT_EQ(Score_TakeFrame(b, f), c.frame) << c.name;
        EXPECT_EQ(b.size(), c.left) << c.name;
        // Packs both scores into one number for a single comparison; with at most three digits for
        // the guest they cannot mix, as in 7 and 12 giving 7012.
        if (c.frame)
            EXPECT_EQ(f.home * 1000 + f.guest, c.home * 1000 + c.guest) << c.name;
    }
}

} // namespace
