// How commands go into the block over time: the answer one second after
// arrival, the wait for the player to take the entry before, refusals, the
// receiver's own actions, order per slot and connections that end.
#include "net/link/tests/commands_support.h"

#include "mainwin/shutdown.h"
#include "platform/paths.h"
#include "services/lang.h"
#include "services/restart.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using namespace qm::net;
using namespace qm::net::test;

namespace {

// Gives 0xFF when the block is too short to hold a state byte, as when none has been written yet.
// No test here expects that value, so a missing block fails the comparison instead of reading past
// the end.
uint8_t stateOf(const QByteArray &b)
{
    return b.size() > netblock::State ? uint8_t(b.at(netblock::State)) : 0xFF;
}

} // namespace

// The clock is stepped by 999 ms and then by 1 ms, so an answer that goes even one millisecond
// early or late is caught. The block itself must be written inside the call, before any timer
// runs.
TEST_F(CommandsTest, AnsweredOneSecondAfterArrival)
{
    QM_Net_Command(1, NetCmd_Payload(3, 0));
    EXPECT_EQ(stateOf(block()), 21) << "written at once";
    EXPECT_EQ(uint8_t(block().at(netblock::Code)), 3);
    timers.advance(999);
    EXPECT_TRUE(replies.empty()) << "no answer before the second has passed";
    timers.advance(1);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].payload, answer(1));
    EXPECT_EQ(replies[0].at, 1000u);
    EXPECT_EQ(timers.pending(), 0u) << "nothing left running";
    EXPECT_FALSE(Commands_Busy(1));
}

// The state-byte rule: an entry the player has not taken is never replaced.
TEST_F(CommandsTest, WaitsForThePlayerToTakeTheEntryBefore)
{
    struct Case {
        const char *name;
        int takenAt;    // ms after the second command when the player writes state 0 (-1 never)
        uint8_t before; // state the first entry is left in
        uint8_t answer; // the second command's answer
        uint8_t code;   // block code afterwards
    };
    // The first entry always carries code 4 and the second command code 5, so the code left in the
    // block tells whether the second was written. State 31 is the one untaken state here that
    // gives way; 20, 21, 30 and 60 all hold the block until the answer is due.
    const std::vector<Case> cases = {
        {"taken at once", 0, 21, 1, 5},
        {"taken after half a second", 500, 21, 1, 5},
        {"taken just before the answer", 950, 21, 1, 5},
        {"never taken: refused, the first stays", -1, 21, 2, 4},
        {"state 30 is not taken yet", -1, 30, 2, 4},
        {"state 20 of a commit not taken", -1, 20, 2, 4},
        {"state 60 of a screen list not taken", -1, 60, 2, 4},
        {"state 31 waits for its time: replaced", -1, 31, 1, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        replies.clear();
        // Frees the block from what the case before left in it, so that command 4 goes in at once
        // and becomes the entry the second command meets.
        player.setState(0);
        QM_Net_Command(1, NetCmd_Payload(4, 0));
        timers.advance(1000);
        ASSERT_EQ(replies.size(), 1u);
        replies.clear();
        ASSERT_TRUE(player.setState(c.before));
        const uint64_t t0 = timers.now();
        // A takenAt of 0 frees the block before the second command is sent, so that command never
        // has to wait. Positive values free it only after the command is already waiting.
        if (c.takenAt == 0)
            player.setState(0);
        QM_Net_Command(1, NetCmd_Payload(5, 0));
        if (c.takenAt > 0) {
            timers.advance(uint64_t(c.takenAt));
            EXPECT_EQ(uint8_t(block().at(netblock::Code)), 4) << "not yet written";
            player.setState(0);
        }
        // Runs only what is left of the second, counted from the command's arrival. With takenAt
        // 950 that is t0 + 1000 - (t0 + 950) = 50 ms, so the waiting command must notice the freed
        // block within those 50 ms and still answer on time.
        timers.advance(t0 + 1000 - timers.now());
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].payload, answer(c.answer));
        EXPECT_EQ(replies[0].at, t0 + 1000);
        const QByteArray b = block();
        EXPECT_EQ(uint8_t(b.at(netblock::Code)), c.code);
        if (c.answer == 2) {
            EXPECT_EQ(stateOf(b), c.before) << "the waiting entry is kept";
            EXPECT_TRUE(sys().Net_Message.endsWith(QM_ProPlay_Lang_Text(1077) + QLatin1Char(' ') +
                                                   QM_ProPlay_Lang_Text(30845)))
                << sys().Net_Message.toStdString();
        } else {
            EXPECT_EQ(stateOf(b), 21);
        }
        // Lets any timer still pending run out here, so that a stray answer cannot be counted in
        // the next case.
        timers.advance(5000);
    }
}

TEST_F(CommandsTest, AFailedBlockWriteIsAnsweredTwoNeverOne)
{
    commandActions().Block_Write = [] { return false; };
    // A marker value: the check below shows that a failed write leaves the slot's stored reply
    // code alone.
    replyCodes[1] = 7;
    QM_Net_Command(1, NetCmd_Payload(0, 0));
    timers.advance(1000);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].payload, answer(2));
    EXPECT_EQ(replies[0].at, 1000u) << "still one second later";
    EXPECT_EQ(replyCodes[1], 7) << "the slot's reply stays as it was";
    EXPECT_TRUE(sys().Net_Message.endsWith(QStringLiteral("[play] Send error")))
        << sys().Net_Message.toStdString();
    ASSERT_EQ(info.size(), 1);
    EXPECT_TRUE(info[0].startsWith(QStringLiteral("2 ")));

    replies.clear();
    // No time is advanced after this call. Unlike a command, a commit whose write fails is
    // answered inside the call and not a second later.
    QM_Net_Commit(1, NetCmd_CommitPayload(QByteArray(kNetBlockSize, '\0')));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].payload, answer(2)) << "a commit too";
    EXPECT_TRUE(sys().Net_Message.endsWith(QStringLiteral("Send error")));
}

// The object belongs to the user running the test; what makes it unacceptable is its mode, 0644,
// which lets others read it. The refusal must come out as answer 2, as with any failed write.
TEST_F(CommandsTest, ABlockOfAnotherUserIsAWriteFailure)
{
    // An object under the block's name that is open to others is refused.
    const QByteArray name = shm::Block::objectName(QString::fromLatin1(kNetBlockName));
    const int fd = shm_open(name.constData(), O_CREAT | O_RDWR, 0644);
    ASSERT_GE(fd, 0);
    // The mode given to shm_open is cut by the umask and ignored if the object already exists, so
    // it is set again here. With a umask of 077 the object would otherwise end up as 0600 and not
    // be open to others.
    fchmod(fd, 0644);
    // Gives the object the full block size, so that its size cannot be the reason it is refused.
    // Closing the descriptor afterwards leaves the object in place under its name.
    ASSERT_EQ(ftruncate(fd, kNetBlockSize), 0);
    close(fd);
    QM_Net_Command(1, NetCmd_Payload(0, 0));
    timers.advance(1000);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].payload, answer(2));
}

TEST_F(CommandsTest, CommitWaitsForTheBlockToo)
{
    // This command is answered after its second but never taken by the player, so its entry still
    // holds the block when the commit arrives.
    QM_Net_Command(1, NetCmd_Payload(1, 0));
    timers.advance(1000);
    replies.clear();
    QByteArray img(kNetBlockSize, '\0');
    img[netblock::State] = char(20);
    img[netblock::Kind] = char(0);
    // Not taken yet: the commit waits, then goes in when the player took it.
    QM_Net_Commit(1, NetCmd_CommitPayload(img));
    EXPECT_TRUE(replies.empty());
    timers.advance(300);
    EXPECT_EQ(uint8_t(block().at(netblock::Code)), 1);
    player.setState(0);
    // By now 400 ms have passed since the commit. Its answer goes as soon as the block is written
    // and does not wait for the full second, as a command's answer does.
    timers.advance(100);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].payload, answer(1));
    EXPECT_EQ(stateOf(block()), 20);
}

// A commit that still finds an entry the player has not taken when its delay
// has passed replaces it, and its line says which; only what would be lost
// half taken (a screen list) or the player's own limited play refuses it.
TEST_F(CommandsTest, ACommitReplacesAnEntryThePlayerHasNotTaken)
{
    QByteArray img(kNetBlockSize, '\0');
    img[netblock::State] = char(20);
    img.replace(netblock::Path, 8, "new.zpp\0");
    QByteArray timed(kNetBlockSize, '\0');
    timed[netblock::State] = char(30);
    timed.replace(netblock::Path, 8, "old.zpp\0");
    timed.replace(netblock::StartTime, 8, "07:30:00");
    struct Case {
        const char *name;
        std::function<void()> before; // leaves the block as the player left it
        int answer;
        uint8_t state;                // afterwards
        QString said;                 // in the line, when replaced
    };
    // The expected text names the entry that was lost: a command by its label in brackets, a
    // commit by its path, and a timed commit by its path and start time. States 60 and 41 are the
    // two that refuse the commit, and there the state must stay as it was.
    const std::vector<Case> cases = {
        {"a command not taken", [&] { QM_Net_Command(1, NetCmd_Payload(1, 0)); timers.advance(1000); }, 1, 20,
         QStringLiteral("[") + NetCmd_Label(1) + QStringLiteral("]")},
        {"an earlier commit not taken", [&] { player.setBlock(img); }, 1, 20, QStringLiteral("new.zpp")},
        {"a timed commit not started", [&] { player.setBlock(timed); }, 1, 20, QStringLiteral("old.zpp 07:30:00")},
        {"a screen list not taken", [&] { player.setState(60); }, 2, 60, {}},
        {"a limited play", [&] { player.setState(41); }, 2, 41, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        player.setState(0);
        c.before();
        // Cleared only after before() has run, because the first case sends a command that gets an
        // answer of its own.
        replies.clear();
        const uint64_t t0 = timers.now();
        QM_Net_Commit(1, NetCmd_CommitPayload(img));
        // Goes a second past the expected answer at t0 + 1000, so that a second answer to the same
        // commit would show up in the count.
        timers.advance(2000);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].payload, answer(c.answer));
        EXPECT_EQ(replies[0].at, t0 + 1000);
        EXPECT_EQ(stateOf(block()), c.state);
        if (c.answer == 1) {
            EXPECT_EQ(uint8_t(block().at(netblock::Kind)), 0) << "the commit's entry";
            EXPECT_TRUE(sys().Net_Message.contains(QM_ProPlay_Lang_Text(34400).arg(c.said)))
                << sys().Net_Message.toStdString();
        } else {
            EXPECT_TRUE(sys().Net_Message.endsWith(QM_ProPlay_Lang_Text(30845))) << sys().Net_Message.toStdString();
        }
        timers.advance(5000);
    }
}

TEST_F(CommandsTest, CommitFilesComeFirst)
{
    std::vector<int> asked;
    bool ok = false;
    commandActions().Commit_Files = [&](int slot) {
        asked.push_back(slot);
        return ok;
    };
    // Every byte of this image is 0x14, which is 20, so the state byte is 20 wherever it lies. The
    // block is free, so both commits are answered inside the call and no timer has to be advanced.
    QM_Net_Commit(4, NetCmd_CommitPayload(QByteArray(kNetBlockSize, '\x14')));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].payload, answer(2));
    EXPECT_TRUE(block().isEmpty()) << "a commit whose files failed writes no block";
    ok = true;
    // The hook must be asked again for the second commit: the earlier failure is not remembered,
    // and asked ends up holding slot 4 twice.
    QM_Net_Commit(4, NetCmd_CommitPayload(QByteArray(kNetBlockSize, '\x14')));
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[1].payload, answer(1));
    EXPECT_EQ(asked, (std::vector<int>{4, 4}));
}

// Here the clock setter answers at once, so the block is already written when the call returns.
// The order of the two steps is pinned down by the test with the slow clock, where the block stays
// empty until the setter has answered.
TEST_F(CommandsTest, ClockIsSetBeforeTheBlock)
{
    const QDateTime at(QDate(2027, 1, 2), QTime(3, 4, 5), Qt::LocalTime);
    QM_Net_Command(1, NetCmd_Payload(10, 0, at));
    ASSERT_EQ(clockSets.size(), 1u);
    EXPECT_EQ(clockSets[0], at);
    EXPECT_EQ(uint8_t(block().at(netblock::Code)), 10);
    timers.advance(1000);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].payload, answer(1));
}

TEST_F(CommandsTest, ClockFailuresAreNotAnswered)
{
    struct Case {
        const char *name;
        QByteArray payload;
        QString error; // what the clock setter reports
        bool asked;    // the setter was called
    };
    QByteArray feb30 = NetCmd_Payload(10, 0, QDateTime(QDate(2026, 2, 1), QTime(1, 0), Qt::LocalTime));
    // QDateTime cannot hold 30 February, so the payload is built for 1 February and its day byte,
    // at index 9, is overwritten.
    feb30[9] = char(30);
    const std::vector<Case> cases = {
        {"the service refuses", NetCmd_Payload(10, 0), QStringLiteral("not authorised"), true},
        {"no such date", feb30, QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh state: the second expects no clock call at all and an empty
        // block, which anything left from the first would spoil.
        ctx().reset();
        SetUp();
        clockError = c.error;
        QM_Net_Command(1, c.payload);
        // Well past the one second after which an answer would normally go, so that its absence
        // means something.
        timers.advance(3000);
        EXPECT_EQ(clockSets.size(), c.asked ? 1u : 0u);
        EXPECT_TRUE(replies.empty()) << "the controller's wait ends by its time-out";
        EXPECT_TRUE(block().isEmpty()) << "no block written";
        if (c.asked)
            EXPECT_EQ(sys().Net_Message, c.error);
        else
            EXPECT_TRUE(sys().Net_Message.contains(QStringLiteral("2026-2-30 1:0:0")))
                << sys().Net_Message.toStdString();
        EXPECT_FALSE(Commands_Busy(1)) << "the next command may come";
    }
}

TEST_F(CommandsTest, ASlowClockDelaysTheAnswerUntilItIsSet)
{
    // The setter's callback is kept in pendingClock, and the test decides when the clock reports
    // back.
    clockAnswerLater = true;
    QM_Net_Command(1, NetCmd_Payload(10, 0));
    timers.advance(1500);
    EXPECT_TRUE(replies.empty());
    EXPECT_TRUE(block().isEmpty());
    ASSERT_TRUE(pendingClock);
    // An empty string means success. The second since arrival has already passed at 1500 ms, so
    // the block is written and the answer sent inside this callback, with no further delay.
    pendingClock(QString());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].payload, answer(1));
    EXPECT_EQ(uint8_t(block().at(netblock::Code)), 10);
}

TEST_F(CommandsTest, OpenPlayerStartsQmshowBesideTheProgramAndAsksItToPlay)
{
    QM_Net_Command(1, NetCmd_Payload(13, 2));
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0], path::appPath() + QStringLiteral("qmshow"));
    const QByteArray b = block();
    // Code 13 never reaches the player. It turns into the play command 0, while the screen number
    // 2 is passed on unchanged.
    EXPECT_EQ(uint8_t(b.at(netblock::Code)), 0) << "block command 0, not 13";
    EXPECT_EQ(uint8_t(b.at(netblock::Screen)), 2);
    timers.advance(1000);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].payload, answer(1));
}

TEST_F(CommandsTest, OpenPlayerWithTheRealStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    path::setAppPath(dir.path());
    // Without the hook the built-in start is used, so a real process is launched from the
    // temporary program folder.
    commandActions().Program_Run = nullptr;
    // Without qmshow: nothing starts, play is still written and answered.
    QM_Net_Command(1, NetCmd_Payload(13, 0));
    timers.advance(1000);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].payload, answer(1));
    EXPECT_EQ(restart().Program_Process, 0);
    // With a stub: it runs in its folder.
    const QString stub = dir.filePath(QStringLiteral("qmshow"));
    {
        QFile f(stub);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho started > \"$(dirname \"$0\")/qmshow.ran\"\n");
    }
    // The file has to be closed before this point, which the inner scope sees to: its buffered
    // text is then on disk, and Linux refuses to execute a file that is still open for writing.
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    player.setState(0);
    QM_Net_Command(1, NetCmd_Payload(13, 0));
    EXPECT_GT(restart().Program_Process, 0);
    const QString ran = dir.filePath(QStringLiteral("qmshow.ran"));
    QElapsedTimer t;
    t.start();
    // The stub is a real process, so this wait runs on real time. The command's answer hangs on
    // the fake timers and cannot come before the advance below.
    while (!QFile::exists(ran) && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(QFile::exists(ran));
    timers.advance(1000);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[1].payload, answer(1));
}

TEST_F(CommandsTest, PowerOffAndRestartEndTheReceiverTwoSecondsAfterTheAnswer)
{
    struct Case {
        uint8_t code;
        int16_t cause;
    };
    // Code 15 ends the receiver with cause 10 and code 16 with cause 12; in both cases the player
    // gets code 14. The answer is due at t0 + 1000 and the exit 2000 ms after it, at t0 + 3000, so
    // the test stops at 2999 to see that the exit has not come yet.
    for (const Case &c : {Case{15, 10}, Case{16, 12}}) {
        SCOPED_TRACE(int(c.code));
        replies.clear();
        exits.clear();
        player.setState(0);
        const uint64_t t0 = timers.now();
        QM_Net_Command(1, NetCmd_Payload(c.code, 0));
        EXPECT_EQ(uint8_t(block().at(netblock::Code)), 14) << "the player is asked to close";
        timers.advance(2999);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].at, t0 + 1000);
        EXPECT_TRUE(exits.empty());
        timers.advance(1);
        ASSERT_EQ(exits.size(), 1u);
        EXPECT_EQ(exits[0].first, c.cause);
        EXPECT_EQ(exits[0].second, t0 + 3000);
        EXPECT_EQ(mainwin::exitState().Sys_ExitAction, c.cause);
    }
}

TEST_F(CommandsTest, ThePowerOffGoesThroughTheMainExit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    path::setAppPath(dir.path());
    std::vector<int32_t> asked;
    std::vector<int> ended;
    // Both exit hooks are replaced before the real exit path is switched on below. Without them
    // the test would ask the machine to restart and end its own process.
    mainwin::exitHooks().Sys_ShutDown = [&](int32_t mode) {
        asked.push_back(mode);
        return true;
    };
    mainwin::exitHooks().Process_End = [&](int code) { ended.push_back(code); };
    commandActions().Receiver_Exit = nullptr;
    QM_Net_Command(1, NetCmd_Payload(16, 0));
    timers.advance(3000);
    EXPECT_EQ(mainwin::exitState().Sys_ExitAction, 12);
    EXPECT_EQ(asked, (std::vector<int32_t>{2})) << "restart through logind";
    EXPECT_EQ(ended.size(), 1u);
}

TEST_F(CommandsTest, ASlotsCommandsRunInTheirOrder)
{
    QM_Net_Command(1, NetCmd_Payload(1, 0));
    QM_Net_Command(1, NetCmd_Payload(2, 0));
    // Commands queue per slot, but all slots share one block. Command 2 waits behind command 1 of
    // its own slot and does not compete for the block yet, so command 3 gets it as soon as it is
    // free.
    QM_Net_Command(2, NetCmd_Payload(3, 0)); // another slot: its own turn, the block still holds 1
    EXPECT_EQ(uint8_t(block().at(netblock::Code)), 1);
    EXPECT_TRUE(Commands_Busy(1));
    player.setState(0);
    timers.advance(200);
    EXPECT_EQ(uint8_t(block().at(netblock::Code)), 3) << "slot 2 took the free block";
    timers.advance(800);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].slot, 1);
    EXPECT_EQ(replies[0].payload, answer(1));
    EXPECT_EQ(replies[1].slot, 2);
    EXPECT_EQ(replies[1].payload, answer(1));
    // The second of slot 1 starts only now.
    player.setState(0);
    timers.advance(1000);
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[2].slot, 1);
    // The second counts from the moment the command starts, not from its arrival: it arrived at 0,
    // started when the first was answered at 1000, and is answered at 2000.
    EXPECT_EQ(replies[2].at, 2000u);
    EXPECT_EQ(uint8_t(block().at(netblock::Code)), 2);
}

TEST_F(CommandsTest, AFloodOfCommandsIsCapped)
{
    for (int i = 0; i < 50; ++i)
        QM_Net_Command(1, NetCmd_Payload(0, 0));
    EXPECT_EQ(sys().Net_Message, QM_ProPlay_Lang_Text(30848));
    // Sixty rounds are more than the 50 commands sent, each round freeing the block and passing
    // one second. If nothing were capped, all 50 would be answered, so the lower count below comes
    // from the cap alone.
    for (int i = 0; i < 60; ++i) {
        player.setState(0);
        timers.advance(1000);
    }
    // One command in hand plus those the queue holds. The rest were dropped on arrival and get no
    // answer.
    EXPECT_EQ(int(replies.size()), 1 + NetCmd_MaxQueued);
    EXPECT_FALSE(Commands_Busy(1));
}

TEST_F(CommandsTest, AnswersGoOnlyToTheConnectionTheyCameOn)
{
    QM_Net_Command(1, NetCmd_Payload(0, 0));
    QM_Net_Command(1, NetCmd_Payload(1, 0));
    connections[1] = 2; // the controller went, another came
    player.setState(0);
    timers.advance(3000);
    EXPECT_TRUE(replies.empty());

    // Dropped when the link says so: the one in hand is not answered, those
    // behind it never run.
    QM_Net_Command(1, NetCmd_Payload(3, 0));
    QM_Net_Command(1, NetCmd_Payload(4, 0));
    Commands_Drop(1);
    player.setState(0);
    timers.advance(3000);
    EXPECT_TRUE(replies.empty());
    // Code 3 was in hand when the slot was dropped and still reaches the block, only without an
    // answer. Code 4 was queued behind it and must leave no trace.
    EXPECT_EQ(uint8_t(block().at(netblock::Code)), 3);
    EXPECT_FALSE(Commands_Busy(1));
}

TEST_F(CommandsTest, StateResetCancelsWhatIsInHand)
{
    QM_Net_Command(1, NetCmd_Payload(0, 0));
    // Takes the pending callbacks out of the fixture, so that they can still be fired after the
    // reset. They must then cope with the state they were started for being gone.
    auto keep = std::make_shared<FakeTimers>(std::move(timers));
    ctx().reset();
    keep->advance(5000); // the timers of the old state find nothing
    EXPECT_TRUE(replies.empty());
}

// The default timers of the event loop: the answer comes about a second later.
TEST_F(CommandsTest, RealTimersAnswerAboutASecondLater)
{
    // Without the hook the delays run on the event loop's own timers, so the loops below have to
    // process events for anything to happen.
    commandActions().Later = nullptr;
    QElapsedTimer t;
    t.start();
    QM_Net_Command(1, NetCmd_Payload(0, 0));
    while (replies.empty() && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(replies.size(), 1u);
    // Qt's coarse timers may fire up to 5% early, which is 50 ms of 1000, hence 950 and not 1000.
    EXPECT_GE(t.elapsed(), 950);
    EXPECT_EQ(replies[0].payload, answer(1));

    // A busy block, taken by the player half a second later.
    replies.clear();
    t.restart();
    QM_Net_Command(1, NetCmd_Payload(5, 0));
    // The first command's entry was never taken, so it keeps the block busy during this half
    // second while the new command waits.
    while (t.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    player.setState(0);
    while (replies.empty() && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_GE(t.elapsed(), 950);
    // Normally written once the player took the one before; on a loaded
    // machine the second may pass first. Either way the answer says which.
    const bool written = uint8_t(block().at(netblock::Code)) == 5;
    EXPECT_EQ(replies[0].payload, answer(written ? 1 : 2));
}
