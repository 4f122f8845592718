// The command payload on both sides, the code table and the bytes each code
// and screen put into the play-control block, and the commit's image.
#include "net/link/tests/commands_support.h"

#include "services/lang.h"

#include <QTimeZone>

using namespace qm;
using namespace qm::net;
using namespace qm::net::test;

namespace {

// A block image as an earlier commit left it: every byte set, so that a
// command shows which bytes it writes.
QByteArray commitImage()
{
    QByteArray img(kNetBlockSize, '\0');
    // The pattern runs from 0x40 to 0x71 and starts again every 50 bytes, so it is never zero:
    // byte 12 holds 0x4C, byte 99 holds 0x71 and byte 100 is back at 0x40. A byte that a command
    // clears or overwrites therefore stands out.
    for (int i = 0; i < kNetBlockSize; ++i)
        img[i] = char(0x40 + i % 50);
    // State is the exception to the pattern: 0 is what the player writes back once it has taken an
    // entry, so the next command finds the block in that condition.
    img[netblock::State] = 0;
    return img;
}

} // namespace

// The bytes are written out by hand and checked in both directions. A mistake made alike in the
// builder and the reader would pass a plain round trip, but not this comparison.
TEST(CommandPayload, ControllerBuildsWhatTheReceiverReads)
{
    struct Case {
        const char *name;
        uint8_t code;
        uint16_t screen;
        QByteArray bytes;
    };
    // The clock case carries this time as seven bytes: the year 2026 as 07 EA, high byte first,
    // then 0C 1B for 27 December and 09 05 07 for the time.
    const QDateTime at(QDate(2026, 12, 27), QTime(9, 5, 7), Qt::LocalTime);
    // Each literal needs its length, because the payloads contain zero bytes and a QByteArray made
    // from the pointer alone would end at the first one. The screen sits in bytes 2-3, high byte
    // first, so 0x0102 goes out as 01 02.
    const std::vector<Case> cases = {
        {"play on every screen", 0, 0, QByteArray("P\x00\x00\x00\x00\x00", 6)},
        {"dark on screen 2", 3, 2, QByteArray("P\x03\x00\x02\x00\x00", 6)},
        {"page forward on screen 255", 5, 255, QByteArray("P\x05\x00\xFF\x00\x00", 6)},
        {"screen above 255 goes out as sent", 1, 0x0102, QByteArray("P\x01\x01\x02\x00\x00", 6)},
        {"clock carries its date and time", 10, 0,
         QByteArray("P\x0A\x00\x00\x00\x00\x07\xEA\x0C\x1B\x09\x05\x07", 13)},
        {"reboot", 16, 1, QByteArray("P\x10\x00\x01\x00\x00", 6)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The time is handed over for every code, but only code 10 may append it: 6 bytes become
        // 13 there, while the other cases stay at 6.
        const QByteArray p = NetCmd_Payload(c.code, c.screen, at);
        EXPECT_EQ(p.toHex(' '), c.bytes.toHex(' '));
        NetCommand cmd;
        const NetCmdRead r = NetCmd_Read(p, cmd);
        // A screen out of range is still decoded. For 0x0102, which is 258, the result is
        // ScreenRange, yet code and screen must be filled in, since the receiver names the refused
        // screen in its message.
        EXPECT_EQ(r, c.screen > 255 ? NetCmdRead::ScreenRange : NetCmdRead::Ok);
        EXPECT_EQ(cmd.code, c.code);
        EXPECT_EQ(cmd.screen, c.screen);
        if (c.code == 10) {
            EXPECT_EQ(cmd.clock.toLocal(), at);
            // The text form does not pad the time: 09:05:07 reads 9:5:7.
            EXPECT_EQ(cmd.clock.text(), QStringLiteral("2026-12-27 9:5:7"));
        }
    }
}

TEST(CommandPayload, MalformedPayloadsAreNotCommands)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        NetCmdRead result;
    };
    // Short stands for a wrong first letter as well as for missing bytes. The clock case has its 6
    // leading bytes but only 3 of the 7 that hold the time. The last two entries mark the other
    // side of the border: odd values in bytes 4-5 and extra bytes at the end still give Ok.
    const std::vector<Case> cases = {
        {"empty", QByteArray(), NetCmdRead::Short},
        {"letter only", QByteArray("P"), NetCmdRead::Short},
        {"five bytes", QByteArray("P\x00\x00\x00\x00", 5), NetCmdRead::Short},
        {"another letter", QByteArray("E\x00\x00\x00\x00\x00", 6), NetCmdRead::Short},
        {"clock without its time", QByteArray("P\x0A\x00\x00\x00\x00\x07\xEA\x0C", 9), NetCmdRead::Short},
        {"screen 256", QByteArray("P\x00\x01\x00\x00\x00", 6), NetCmdRead::ScreenRange},
        {"screen 65535", QByteArray("P\x00\xFF\xFF\x00\x00", 6), NetCmdRead::ScreenRange},
        {"bytes 4-5 not zero are read and not used", QByteArray("P\x02\x00\x01\x12\x34", 6), NetCmdRead::Ok},
        {"trailing bytes are ignored", QByteArray("P\x02\x00\x01\x00\x00\x99\x98", 8), NetCmdRead::Ok},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NetCommand cmd;
        EXPECT_EQ(NetCmd_Read(c.bytes, cmd), c.result);
    }
}

TEST(CommandPayload, ClockTimesThatDoNotExist)
{
    struct Case {
        const char *name;
        NetClockTime t;
        bool valid;
    };
    // The fields run from year to second. 29 February is valid in 2024 but not in 2026, and second
    // 60 is refused because QTime has no leap seconds. Year 0 is refused because QDate has none.
    const std::vector<Case> cases = {
        {"a plain time", {2026, 3, 1, 23, 59, 59}, true}, {"leap day", {2024, 2, 29, 0, 0, 0}, true},
        {"no leap day", {2026, 2, 29, 0, 0, 0}, false},   {"month 13", {2026, 13, 1, 0, 0, 0}, false},
        {"month 0", {2026, 0, 1, 0, 0, 0}, false},        {"hour 24", {2026, 1, 1, 24, 0, 0}, false},
        {"second 60", {2026, 1, 1, 0, 0, 60}, false},     {"year 0", {0, 1, 1, 0, 0, 0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.t.toLocal().isValid(), c.valid);
    }
}

TEST(CommandTable, CodesToLabelsBlockCodesAndActions)
{
    struct Case {
        uint8_t code;
        int32_t label;
        uint8_t block;
        NetCmdAction action;
    };
    // The block code equals the command code except in three rows: 13 writes 0, and 15 and 16
    // write 14, so those two differ from 14 only in label and action. Codes without a label of
    // their own, such as 6 or 99, share text 2896 and still pass their number on to the block.
    const std::vector<Case> cases = {
        {0, 2793, 0, NetCmdAction::None},       {1, 2786, 1, NetCmdAction::None},
        {2, 2794, 2, NetCmdAction::None},       {3, 2795, 3, NetCmdAction::None},
        {4, 110, 4, NetCmdAction::None},        {5, 111, 5, NetCmdAction::None},
        {6, 2896, 6, NetCmdAction::None},       {9, 2896, 9, NetCmdAction::None},
        {10, 2798, 10, NetCmdAction::SetClock}, {11, 2799, 11, NetCmdAction::None},
        {12, 2800, 12, NetCmdAction::None},     {13, 2801, 0, NetCmdAction::StartPlayer},
        {14, 2802, 14, NetCmdAction::None},     {15, 2803, 14, NetCmdAction::PowerOff},
        {16, 2804, 14, NetCmdAction::Restart},  {17, 2896, 17, NetCmdAction::None},
        {99, 2896, 99, NetCmdAction::None},     {255, 2896, 255, NetCmdAction::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.code));
        const NetCmdEntry e = NetCmd_Entry(c.code);
        EXPECT_EQ(e.labelText, c.label);
        EXPECT_EQ(e.blockCode, c.block);
        EXPECT_EQ(e.action, c.action);
        EXPECT_EQ(NetCmd_Label(c.code), QM_ProPlay_Lang_Text(c.label));
    }
    // The loop compares one text look-up with another, so a literal is needed to catch both going
    // wrong together. The ampersand stays in the label.
    EXPECT_EQ(NetCmd_Label(4), QStringLiteral("&Previous Page <-"));
}

// Every code and the screens 0, 255 and 256 through the receiver into the
// block, over an image an earlier commit filled.
TEST_F(CommandsTest, EveryCodeAndScreenIntoTheBlock)
{
    struct Case {
        uint8_t code;
        uint16_t screen;
        bool written;
        uint8_t block;
    };
    // 17 codes with 3 screens each make 51 cases. The expected block code comes from the table,
    // which CodesToLabelsBlockCodesAndActions checks against literals.
    std::vector<Case> cases;
    for (int code : {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 200}) {
        const uint8_t block = NetCmd_Entry(uint8_t(code)).blockCode;
        for (uint16_t screen : {0, 255, 256})
            cases.push_back({uint8_t(code), screen, screen <= 255, block});
    }
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0, 0), Qt::LocalTime);
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("code %1 screen %2").arg(c.code).arg(c.screen).toStdString());
        replies.clear();
        replyCodes.clear();
        const QByteArray before = commitImage();
        // The receiver's own copy and the shared block both start from the same pattern, so
        // whatever differs afterwards was written by this one command.
        netBlock().Net_Block = before;
        ASSERT_TRUE(QM_ProPlay_ShareNet_Write());
        QM_Net_Command(3, NetCmd_Payload(c.code, c.screen, now));
        // The answer to a command is due 1000 ms after it, so the fake time has to move before
        // replies can be checked.
        timers.advance(1000);
        const QByteArray after = block();
        ASSERT_EQ(after.size(), kNetBlockSize);
        if (!c.written) {
            EXPECT_EQ(after, before) << "nothing is written";
            EXPECT_TRUE(replies.empty()) << "and nothing answered";
            EXPECT_EQ(sys().Net_Message, QM_ProPlay_Lang_Text(30840).arg(c.screen));
            continue;
        }
        // Six bytes may change and the rest must keep the pattern. Code 15 on screen 255 gives 21,
        // 255, 1, 14, 0 and 1 at offsets 10, 11, 13, 14, 16 and 17, while bytes 12 and 15 between
        // them stay 0x4C and 0x4F.
        QByteArray expected = before;
        expected[10] = char(21);
        expected[11] = char(c.screen);
        expected[13] = char(1);
        expected[14] = char(c.block);
        expected[16] = char(0);
        expected[17] = char(1);
        for (int i = 0; i < kNetBlockSize; ++i)
            ASSERT_EQ(uint8_t(after.at(i)), uint8_t(expected.at(i))) << "byte " << i;
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].payload, answer(1));
        EXPECT_EQ(replies[0].slot, 3);
        EXPECT_EQ(replyCodes[3], 1);
        // Running these out here keeps a delayed exit of one case from falling due in the middle
        // of the next.
        timers.advance(5000); // the exits of 15 and 16
        exits.clear();
        player.setState(0);
    }
}

TEST_F(CommandsTest, TheLogLineCarriesLinkTimeLabelAndOutcome)
{
    QM_Net_Command(2, NetCmd_Payload(4, 0));
    timers.advance(1000);
    const QString line = sys().Net_Message;
    EXPECT_TRUE(line.startsWith(QStringLiteral("02.01-02 Hall ("))) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral(") [&Previous Page <-] Send OK!"))) << line.toStdString();
    // The time of day comes from the real clock, so only its width is checked: the pattern
    // HH:MM:SS stands for eight characters.
    EXPECT_EQ(line.size(), QStringLiteral("02.01-02 Hall (HH:MM:SS) [&Previous Page <-] Send OK!").size());
    ASSERT_EQ(info.size(), 1);
    // The fake Net_Info puts the colour before the line, so the leading 1 is the colour.
    EXPECT_EQ(info[0], QStringLiteral("1 ") + line);
}

TEST(CommitImage, KeepsTheLinkTextAndTakesTheRest)
{
    QByteArray image(kNetBlockSize, '\0');
    NetBlock_SetText(image, netblock::Peer, netblock::PeerLen, QStringLiteral("03.01-03 Hall "));
    const QByteArray peer = image.mid(netblock::Peer, netblock::PeerLen);
    QByteArray sent(kNetBlockSize, '\0');
    // Values run from 1 to 200 and are never zero, so a byte that was not copied shows up against
    // the zeroed image.
    for (int i = 0; i < kNetBlockSize; ++i)
        sent[i] = char(1 + i % 200);
    const QByteArray payload = NetCmd_CommitPayload(sent);
    ASSERT_EQ(payload.size(), 4 + kNetBlockSize);
    EXPECT_EQ(payload.left(4), QByteArray("FP\0\0", 4));
    ASSERT_TRUE(NetCmd_CommitToImage(image, payload));
    EXPECT_EQ(image.mid(netblock::Peer, netblock::PeerLen), peer) << "bytes 70-99 stay the receiver's";
    EXPECT_EQ(image.left(netblock::Peer), sent.left(netblock::Peer));
    EXPECT_EQ(image.mid(100), sent.mid(100));

    struct Bad {
        const char *name;
        QByteArray payload;
    };
    // One payload is too short for the four-byte head, one has another head and one is a single
    // byte longer than the block. A refusal must leave the image as it was, hence the fresh copy
    // for each case.
    const std::vector<Bad> bad = {
        {"no head", QByteArray("FP", 2)},
        {"another packet", QByteArray("FG\0\0", 4) + sent},
        {"one byte too many", payload + 'x'},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.name);
        QByteArray img = image;
        EXPECT_FALSE(NetCmd_CommitToImage(img, b.payload));
        EXPECT_EQ(img, image);
    }
    // A short image changes only the bytes it has.
    QByteArray img = image;
    // Two bytes after the head land at offsets 0 and 1. Too few bytes are accepted, while too many
    // are refused.
    ASSERT_TRUE(NetCmd_CommitToImage(img, QByteArray("FP\0\0\x07\x08", 6)));
    EXPECT_EQ(img.left(2), QByteArray("\x07\x08", 2));
    EXPECT_EQ(img.mid(2), image.mid(2));
}

TEST_F(CommandsTest, CommitWritesTheImageButNeverBytes70To99)
{
    NetBlock_SetText(netBlock().Net_Block, netblock::Peer, netblock::PeerLen,
                     QStringLiteral("05.01-05 Hall "));
    // The sender fills bytes 70-99 with 0x5A too, so the link text below survives only if the
    // receiver leaves them out of the copy.
    QByteArray sent(kNetBlockSize, '\x5A');
    sent[netblock::State] = char(20);
    QM_Net_Commit(5, NetCmd_CommitPayload(sent));
    ASSERT_EQ(replies.size(), 1u) << "a commit is answered at once";
    EXPECT_EQ(replies[0].payload, answer(1));
    // Fake time has not moved, so the answer cannot have waited in a timer, unlike the answer to a
    // command.
    EXPECT_EQ(replies[0].at, 0u);
    const QByteArray b = block();
    EXPECT_EQ(NetBlock_Text(b, netblock::Peer, netblock::PeerLen), QStringLiteral("05.01-05 Hall "));
    EXPECT_EQ(uint8_t(b.at(netblock::State)), 20);
    EXPECT_EQ(b.mid(100), sent.mid(100));
    // The fake Slot_Name has a fixed time, which lets the whole line be compared.
    EXPECT_EQ(sys().Net_Message, QStringLiteral("05.01-05 Hall (10:00:00) Send OK!"));
    EXPECT_EQ(replyCodes[5], 1);

    // A later command keeps the commit's path, times and byte 12.
    player.setState(0);
    QM_Net_Command(5, NetCmd_Payload(2, 1));
    timers.advance(1000);
    const QByteArray c = block();
    EXPECT_EQ(c.mid(100, 100), sent.mid(100, 100));
    EXPECT_EQ(c.mid(38, 24), sent.mid(38, 24));
    EXPECT_EQ(c.at(12), sent.at(12));
    EXPECT_EQ(c.at(15), sent.at(15));
    // This shows that the command did reach the block, without which the unchanged bytes above
    // would prove nothing.
    EXPECT_EQ(uint8_t(c.at(14)), 2);
}

TEST_F(CommandsTest, MalformedCommitsAreNotAnswered)
{
    QM_Net_Commit(1, QByteArray("FP\0\0", 4) + QByteArray(kNetBlockSize + 1, '\1'));
    QM_Net_Commit(1, QByteArray("FP", 2));
    // Well past the 1000 ms of a command's answer, so a late one would show too.
    timers.advance(3000);
    EXPECT_TRUE(replies.empty());
    // The message holds the latest refusal: 2 is the length of the second payload.
    EXPECT_EQ(sys().Net_Message, QM_ProPlay_Lang_Text(30846).arg(2));
    EXPECT_TRUE(block().isEmpty()) << "no block was made";
}
