// The play clock: a second program writes the play-control block as the
// network receiver does (real shared memory), and the player's system timer
// carries the entries out on the real play control, timers and engine on
// virtual time, with a virtual wall clock. Timed entries, limited plays
// across midnight and their return to the layout of before, passes counted
// per screen, bare names from the copy folder, the close before the exit,
// the queue player's configuration, new screen tables, bad input, a write
// that comes while an entry is carried out; and the decisions alone on
// images (PlayClock_Decide), and the command records on the real engine.
#include "mainwin/tests/play_fixture.h"

#include "layout/docfile.h"
#include "mainwin/filecmds.h"
#include "mainwin/playclock.h"
#include "mainwin/playcmd.h"
#include "mainwin/shutdown.h"
#include "platform/paths.h"
#include "services/cmdrecord.h"
#include "services/lang.h"
#include "services/netblock.h"
#include "services/playlog.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace qm;
using namespace qm::mainwin;
using qm::test::MoveParams;
using qm::test::PageSetup;

namespace {

namespace nb = netblock;

// The receiver: another program that uses the block
// (services/tests/netblock_child.cpp), holding it while it runs.
class Receiver {
public:
    // The start is waited for but not checked here. A child that did not start shows up in the
    // first write(), which then gets no answer line and returns false, so a test stops at its
    // ASSERT_TRUE(rx.write(...)).
    Receiver()
    {
        p_.start(QStringLiteral(QM_NETBLOCK_CHILD), {});
        p_.waitForStarted(20000);
    }
    // Closing the write channel gives the child the end of its input, its sign to leave. It has 20
    // seconds for that before it is killed, so a hanging child cannot outlive the test and hold
    // the shared block into the next one.
    ~Receiver()
    {
        if (p_.state() != QProcess::NotRunning) {
            p_.closeWriteChannel();
            if (!p_.waitForFinished(20000))
                p_.kill();
        }
    }
    // One request is one line of text, answered by one line, where "1" stands for a done write.
    // The call blocks in real time until that line is there, while the virtual clock stands still.
    // When it returns true the image is in the block and the player has not yet ticked, unless the
    // call came from inside a tick.
    bool write(const QByteArray &image)
    {
        // Hex digits keep zero bytes and line feeds of the image out of the line protocol, where
        // '\n' ends the request.
        p_.write("write " + image.toHex() + '\n');
        while (!p_.canReadLine())
            if (!p_.waitForReadyRead(20000))
                return false;
        return p_.readLine().trimmed() == "1";
    }

private:
    QProcess p_;
};

// Block images as the receiver writes them.
QByteArray blank(int state)
{
    // Bytes that no helper sets stay zero, so texts left out are empty. The peer name set below is
    // what the log test finds in the netplayer column.
    QByteArray b(kNetBlockSize, '\0');
    b[nb::State] = char(state);
    NetBlock_SetText(b, nb::Peer, nb::PeerLen, QStringLiteral("controller 7"));
    return b;
}
// Builds an entry with Kind 1, a command. State 21 asks for it at once, and screen 0 addresses all
// screens. Numbers are cut to one byte, so screen 255 is stored as a negative char and has to be
// read back unsigned.
QByteArray command(int code, int screen = 0, int state = 21)
{
    QByteArray b = blank(state);
    b[nb::Screen] = char(screen);
    b[nb::Kind] = 1;
    b[nb::Code] = char(code);
    b[nb::Mode] = 0;
    b[nb::Count] = 1;
    return b;
}
struct FileEntry {
    QString path{};
    // 0 plays `count` passes, 1 plays for `duration`, 2 plays without end. The table in
    // NextStateByPlayMode shows which state each of them leads to.
    int mode = 2;
    int count = 1;
    QString duration{};
    int screen = 0;
    int state = 20;
    QString start{};
    int kind = 0;
};
// Counterpart of command() with Kind 0, a file. Start time and duration are written as given, even
// when malformed or empty, because the tests of bad input rely on such texts reaching the player.
QByteArray file(const FileEntry &e)
{
    QByteArray b = blank(e.state);
    b[nb::Screen] = char(e.screen);
    b[nb::Kind] = 0;
    b[nb::FileKind] = char(e.kind);
    b[nb::Mode] = char(e.mode);
    b[nb::Count] = char(e.count);
    NetBlock_SetText(b, nb::Path, nb::PathLen, e.path);
    NetBlock_SetText(b, nb::Duration, nb::TimeLen, e.duration);
    NetBlock_SetText(b, nb::StartTime, nb::TimeLen, e.start);
    return b;
}
// Turns a finished command or file image into a timed one. State 30 replaces the 20 or 21 of the
// image; the player answers it with 31 and carries the entry out later. The image is taken by
// value, so the caller's copy keeps its state.
QByteArray timed(QByteArray b, const QString &start)
{
    b[nb::State] = 30;
    NetBlock_SetText(b, nb::StartTime, nb::TimeLen, start);
    return b;
}
// A screen of a screen table: 40 columns.
QString row(int left, int top, int width, int height, const QString &flags = QStringLiteral("0"))
{
    // Zeros are put on the left of the whole number, sign included: -100 would become "00-100".
    // The row with a negative left edge in ScreenTableRows is therefore written out by hand as
    // "-00100".
    auto six = [](int v) { return QString::number(v).rightJustified(6, u'0'); };
    // Four numbers of six columns and the flag at column 24. For example row(10, 20, 300, 40)
    // gives "000010000020000300000040" and "0", followed by 15 blanks up to the 40 columns of a
    // row.
    return (six(left) + six(top) + six(width) + six(height) + flags).leftJustified(40, u' ').left(40);
}
// A count below zero means the number of rows given. Passing one of its own lets the count byte
// disagree with the rows, as in the test that announces 16 screens but describes one.
QByteArray table(const QStringList &rows, int count = -1)
{
    QByteArray b = blank(60);
    b[nb::ScreenCount] = char(count < 0 ? rows.size() : count);
    for (int s = 0; s < rows.size(); ++s)
        b.replace(nb::Screens + nb::ScreenCols * s, nb::ScreenCols, rows[s].toLatin1());
    return b;
}

// A fixed date keeps the tests independent of the real day. The day is 4 unless given; tests that
// cross midnight pass 5 for the day after.
QDateTime at(int h, int m, int s, int day = 4)
{
    return QDateTime(QDate(2026, 5, day), QTime(h, m, s));
}

// The play log's rows (mark|info|screen|netplayer) that match a condition.
QStringList logRows(const QString &where)
{
    QStringList rows;
    {
        // A connection of its own name reads the log beside any connection the player holds. The
        // inner block matters: query and database object must be destroyed before removeDatabase()
        // below, or Qt finds the connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(PlayLog_Path());
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        // The condition goes into the statement as it stands, so callers pass SQL with its own
        // quotes. Ordering by ID gives the rows in the order they were added, which lets the tests
        // compare whole lists.
        EXPECT_TRUE(q.exec(QStringLiteral("select mark, info, screen, netplayer from play where ") + where +
                           QStringLiteral(" order by ID")));
        while (q.next()) {
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString()}
                        .join(u'|');
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

// Fixture for the tests with the running player. It adds to PlayTest a temporary program folder
// with a copy folder, the installed play clock, a recorded instead of a real end of the process,
// and two layouts, a and b, whose texts tell which one a screen shows. The usual course is: set up
// screens, playAll(), let a Receiver write, then runWhileState() until the player has answered.
class PlayClockTest : public qm::test::PlayTest {
protected:
    QTemporaryDir dir;
    QString docA, docB; // a: 2 pages "a1", "a2"; b: 2 pages "b1", "b2"
    QList<int> ended;   // the end of the process asked for
    // The block's state at the moment the end of the process was asked for; -1 until then. It
    // proves the order of answer and exit, which could not be told from the block afterwards.
    int stateAtEnd = -1;

    void SetUp() override
    {
        PlayTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        path::setAppPath(dir.path());
        // The closing slash belongs to the value: a bare file name is appended to it directly,
        // here and in the tests.
        startup().Sys_PathCopy = dir.filePath(QStringLiteral("copy")) + u'/';
        ASSERT_TRUE(QDir().mkpath(startup().Sys_PathCopy));
        view().Sys_Ready = -1; // the start actions ran
        PlayClock_Install();
        // The hook stands in for the real end, so the test process lives on and can check what
        // happened. The state is read inside the hook, before anything else can change the block.
        exitHooks().Process_End = [this](int code) {
            ended << code;
            stateAtEnd = blockByte(nb::State);
        };
        exitHooks().Sys_ShutDown = [](int32_t) { return true; };
        // Tests that set no time of their own begin at noon of day 4, far from midnight.
        wall(at(12, 0, 0));
    }

    static void wall(const QDateTime &t) { clock::setVirtualWallTime(t); }
    // Runs f whenever a screen is woken while a call of the clock runs (a
    // command it carries out wakes the screens).
    static void insideTheCall(std::function<void()> f)
    {
        // The hook found here is captured and still called after f, so waking the screens works as
        // before. f runs once per wake-up, which can be several times in one call of the clock; a
        // caller that wants a single action needs its own flag.
        PlayCmdHooks &h = playCmdHooks();
        h.PlayTimer_Wake = [f = std::move(f), wake = h.PlayTimer_Wake](int16_t s) {
            // Wake-ups from outside the clock, such as those of playAll(), must not trigger f.
            if (playClock().Clock_Running == 1)
                f();
            if (wake)
                wake(s);
        };
    }
    static QDateTime wallNow() { return clock::wallNow(); }

    // A document of `pages` pages (one window, one item of `seconds`) whose
    // texts are word + page, written from screen 1.
    QString document(const QString &path, int16_t pages, const QString &word, int seconds = 60)
    {
        // Builds the layout in the live tables and then saves it, so whatever the tables held
        // before is replaced. With word "a" and two pages the texts are "a1" and "a2". Callers set
        // their screens up anew afterwards.
        screens(1, pages);
        for (int16_t p = 1; p <= pages; ++p) {
            window(p, 0, 1, {.seconds = seconds}, 1);
            layout().Page_Rec(p, 1).item(itemSlot(0, 0)).FileText = word + QString::number(p);
        }
        QMF_Write_File(10, path, 1);
        EXPECT_TRUE(QFile::exists(path)) << qPrintable(path);
        return path;
    }
    // n screens holding document a, which is the current document.
    void screensWithA(int16_t n, int seconds = 60)
    {
        // Both files are written first because document() rebuilds the tables for one screen.
        // After that the n screens are made and each one reads a, so both are on disk while only a
        // is loaded.
        docB = document(dir.filePath(QStringLiteral("b.zpp")), 2, QStringLiteral("b"), seconds);
        docA = document(dir.filePath(QStringLiteral("a.zpp")), 2, QStringLiteral("a"), seconds);
        screens(n, 2);
        for (int16_t s = 1; s <= n; ++s) {
            ASSERT_TRUE(QM__MDI_Document_Read(s, docA, QString()));
            // The document has to be known in two places: per screen in File1, and as the current
            // one in Sys_FileName below. A limited play takes the layout to return to from the
            // first for a single screen and from the second for all screens.
            cfg().Screen_Rec[s].File1 = docA;
        }
        layout().Sys_FileName = docA;
        screenTables().Screen_Resized = 0;
    }
    static QString firstText(int16_t s)
    {
        // as_const picks the const Page_Rec, whose record gives the text through FileText(slot).
        // The non-const one, used in document(), hands out an item to write to.
        return std::as_const(layout()).Page_Rec(1, s).FileText(itemSlot(0, 0));
    }
    static QString fileOf(int16_t s) { return cfg().Screen_Rec.at(s).File1; }

    // The block as it is now.
    static QByteArray blockNow()
    {
        QByteArray b;
        EXPECT_TRUE(NetBlock_Peek(b));
        return b;
    }
    // Returns -1 when the block cannot be read. The byte is taken as unsigned, so state 255 stays
    // 255 and cannot be mistaken for that failure.
    static int blockByte(int i)
    {
        QByteArray b;
        return NetBlock_Peek(b) ? uint8_t(b.at(i)) : -1;
    }
    static int blockState() { return blockByte(nb::State); }
    // Runs the timers until the player has answered (byte 10 no longer s).
    int64_t runWhileState(int s, uint64_t limit = 5000)
    {
        // Both the player's own state and the block must have left s. Right after a write the
        // player's state is still the old one, so a test of that alone would end the wait before
        // the entry was seen. The result is negative when the limit runs out, hence the
        // ASSERT_GE(..., 0) of the callers.
        return runUntilTrue([s] { return netBlock().Net_BlockState != s && blockState() != s; }, limit);
    }
    void playAll()
    {
        // The timers run before the play is asked for, and the 100 ms let the start take effect. A
        // Play_State other than 1 fails here, before the test goes on to its own checks.
        timersOn();
        QM_Playing(0, 0);
        run(100);
        ASSERT_EQ(sys().Play_State, 1);
    }
};

// ---- timed entries ------------------------------------------------------------------------------

TEST_F(PlayClockTest, TimedEntryIsAnsweredAtOnceAndCarriedOutFromItsStartMinute)
{
    // Ten seconds before the start time the entry is written. After 500 ms it is answered with 31
    // but not carried out; 9000 ms more bring the clock to 09:59:59.5, still too early. Command 3
    // blacks the screens, so "black 1" in the calls marks the moment it is carried out, within the
    // first second of 10:00.
    screens(1, 1);
    everywhere();
    timersOn();
    Receiver rx;
    wall(at(9, 59, 50));
    ASSERT_TRUE(rx.write(timed(command(3), QStringLiteral("10:00:00"))));
    run(500);
    EXPECT_EQ(blockState(), 31);
    EXPECT_EQ(playClock().Net_StartTime, QStringLiteral("10:00:00"));
    EXPECT_FALSE(calls.contains(QStringLiteral("black 1")));
    // Not before the start time.
    run(9000);
    EXPECT_EQ(blockState(), 31);
    EXPECT_FALSE(calls.contains(QStringLiteral("black 1")));
    ASSERT_GE(runWhileState(31, 3000), 0);
    const QDateTime done = wallNow();
    EXPECT_GE(done, at(10, 0, 0));
    EXPECT_LT(done, at(10, 0, 1));
    EXPECT_TRUE(calls.contains(QStringLiteral("black 1")));
    EXPECT_EQ(blockState(), 0);
}

// At 10:05:00 the start of 10:00:00 is over, and the entry must be neither caught up at once nor
// dropped. It stays at state 31 through the rest of the day.
TEST_F(PlayClockTest, StartTimeThatHasPassedWaitsForTheNextDay)
{
    screens(1, 1);
    timersOn();
    Receiver rx;
    wall(at(10, 5, 0));
    ASSERT_TRUE(rx.write(timed(command(3), QStringLiteral("10:00:00"))));
    run(1000);
    EXPECT_EQ(blockState(), 31);
    // On to 09:59:58 of the next day (no tick is made up for the jump).
    clock::advance(uint64_t(at(10, 5, 1).msecsTo(at(9, 59, 58, 5))));
    // One second ran since 10:05:00, so the jump was counted from 10:05:01 and ended at 09:59:58.
    // This second leads to 09:59:59, the last check before the entry becomes due.
    run(1000);
    EXPECT_EQ(blockState(), 31);
    EXPECT_FALSE(calls.contains(QStringLiteral("black 1")));
    ASSERT_GE(runWhileState(31, 3000), 0);
    EXPECT_GE(wallNow(), at(10, 0, 0, 5));
    EXPECT_TRUE(calls.contains(QStringLiteral("black 1")));
}

// ---- limited plays ----------------------------------------------------------------------------

TEST_F(PlayClockTest, DurationAcrossMidnightPlaysItsTimeThenTheLayoutOfBeforeReturns)
{
    // Ten minutes from 23:55:00 end at 00:05:00 of day 5. The deadline is kept in ticks, not as a
    // time of day, so midnight has no effect on it.
    screensWithA(1);
    playAll();
    Receiver rx;
    wall(at(23, 55, 0));
    ASSERT_TRUE(rx.write(file({.path = docB, .mode = 1, .duration = QStringLiteral("00:10:00")})));
    ASSERT_GE(runWhileState(20), 0);
    EXPECT_EQ(blockState(), 41);
    // The layout to return to is kept in the block itself, in Saved, next to the state 41 that
    // says the play is limited by time.
    EXPECT_EQ(NetBlock_Text(blockNow(), nb::Saved, nb::SavedLen), docA);
    EXPECT_EQ(fileOf(1), docB);
    EXPECT_EQ(firstText(1), QStringLiteral("b1"));
    EXPECT_EQ(play::Screen_Playing(1), 1);
    // Still b shortly before 00:05, the next day.
    run(10 * 60 * 1000 - 2000);
    // 598 of the 600 seconds have run, so b must still be playing. The wait below allows three
    // seconds for the remaining two.
    EXPECT_EQ(blockState(), 41);
    EXPECT_EQ(fileOf(1), docB);
    ASSERT_GE(runWhileState(41, 3000), 0);
    const QDateTime back = wallNow();
    EXPECT_GE(back, at(0, 5, 0, 5));
    EXPECT_LT(back, at(0, 5, 1, 5));
    EXPECT_EQ(blockState(), 0);
    EXPECT_EQ(fileOf(1), docA);
    EXPECT_EQ(layout().Sys_FileName, docA);
    EXPECT_EQ(firstText(1), QStringLiteral("a1"));
    // a plays on without a limit.
    run(20000);
    EXPECT_EQ(play::Screen_Playing(1), 1);
    EXPECT_EQ(fileOf(1), docA);
    // The return is itself a play without end; a limit left on would end a in its turn.
    EXPECT_EQ(playClock().Net_LimitOn, 0);
}

// Outside the queue a number of passes sets no limit: the answer is 0 at once instead of 40,
// nothing is kept to return to, and b still plays after a minute although three passes were asked
// for.
TEST_F(PlayClockTest, PassesOutsideTheQueueGoToStateZeroAndTheFilePlaysOn)
{
    screensWithA(1);
    playAll();
    Receiver rx;
    ASSERT_TRUE(rx.write(file({.path = docB, .mode = 0, .count = 3})));
    ASSERT_GE(runWhileState(20), 0);
    EXPECT_EQ(blockState(), 0);
    EXPECT_EQ(fileOf(1), docB);
    run(60000);
    EXPECT_EQ(fileOf(1), docB);
    EXPECT_EQ(play::Screen_Playing(1), 1);
}

// While the queue runs, passes are counted per screen the entry plays on:
// screen 2 plays b twice, then a returns; screen 1 is neither counted nor
// stopped.
TEST_F(PlayClockTest, PassesAreCountedOnTheAddressedScreenOnly)
{
    // Items of one second keep the two passes of the two-page layout well inside the 60 seconds
    // waited below.
    screensWithA(2, 1);
    playAll();
    // A number of passes becomes a limit, state 40, while the queue runs; without this line the
    // entry would go straight to state 0.
    timers().Queue_Running = 1;
    PlayClock_Install(); // installed twice: each pass still counts once
    QList<int16_t> ends;
    play::PlayHooks &ph = play::playState().hooks;
    // Wrapped after the installation, so the clock's own counting runs first as `inner` and its
    // result is passed on unchanged. Passes of both screens are noted while the limit is on; the
    // check below counts those of screen 2.
    ph.Run_PassEnd = [inner = ph.Run_PassEnd, &ends](int16_t s) {
        const bool end = inner(s);
        if (playClock().Net_LimitOn == 1)
            ends << s;
        return end;
    };
    Receiver rx;
    ASSERT_TRUE(rx.write(file({.path = docB, .mode = 0, .count = 2, .screen = 2})));
    ASSERT_GE(runWhileState(20), 0);
    ASSERT_EQ(blockState(), 40);
    EXPECT_EQ(fileOf(2), docB);
    EXPECT_EQ(fileOf(1), docA);
    // Indexed by screen number, so entry 0 belongs to no screen. -1 marks a screen whose passes
    // are not counted; screen 2 has its two passes still to play.
    EXPECT_EQ(playClock().Net_PassesLeft, (std::vector<int32_t>{-1, -1, 2}));
    ASSERT_GE(runWhileState(40, 60000), 0);
    EXPECT_EQ(ends.count(2), 2);
    EXPECT_EQ(blockState(), 0);
    EXPECT_EQ(fileOf(2), docA);
    EXPECT_EQ(firstText(2), QStringLiteral("a1"));
    EXPECT_EQ(play::Screen_Playing(1), 1);
    EXPECT_EQ(play::Screen_Playing(2), 1);
    EXPECT_EQ(fileOf(1), docA);
}

TEST_F(PlayClockTest, LimitedPlayWithoutALayoutOfBeforeEndsWithTheScreensStopped)
{
    screensWithA(1);
    playAll();
    // Current document and the screen's own document are both emptied, so nothing can be kept in
    // Saved. With nothing to go back to, the end of the limit stops the screens instead of leaving
    // b running.
    layout().Sys_FileName.clear();
    cfg().Screen_Rec[1].File1.clear();
    Receiver rx;
    ASSERT_TRUE(rx.write(file({.path = docB, .mode = 1, .duration = QStringLiteral("00:00:05")})));
    ASSERT_GE(runWhileState(20), 0);
    ASSERT_EQ(blockState(), 41);
    ASSERT_GE(runWhileState(41, 8000), 0);
    run(1000);
    EXPECT_EQ(blockState(), 0);
    EXPECT_EQ(play::Screen_Playing(1), 0);
    EXPECT_EQ(sys().Play_State, 0);
}

// ---- files -----------------------------------------------------------------------------------------

TEST_F(PlayClockTest, BareNameIsAFileOfTheCopyFolder)
{
    // The copy has the content of b under another name. The path proves that the copy folder was
    // searched, the text "b1" that the file was really loaded.
    screensWithA(1);
    const QString copied = startup().Sys_PathCopy + QStringLiteral("c.zpp");
    ASSERT_TRUE(QFile::copy(docB, copied));
    playAll();
    Receiver rx;
    ASSERT_TRUE(rx.write(file({.path = QStringLiteral("c.zpp")})));
    ASSERT_GE(runWhileState(20), 0);
    EXPECT_EQ(fileOf(1), copied);
    EXPECT_EQ(firstText(1), QStringLiteral("b1"));
}

TEST_F(PlayClockTest, WindowsPathOfTheControllerIsMadeNative)
{
    screensWithA(1);
    playAll();
    Receiver rx;
    QString windows = docB;
    windows.replace(u'/', u'\\');
    ASSERT_TRUE(rx.write(file({.path = windows})));
    ASSERT_GE(runWhileState(20), 0);
    EXPECT_EQ(fileOf(1), docB);
}

TEST_F(PlayClockTest, MissingFileLeavesTheScreensPlayingAndTheStatusSaysSo)
{
    // The entry asks for ten minutes so that a wrongly set limit would show as state 41. The
    // failure goes to the status text and not to a message box, which would wait for an operator,
    // and the screens are not stopped for it.
    screensWithA(1);
    playAll();
    Receiver rx;
    const QString missing = dir.filePath(QStringLiteral("gone.zpp"));
    ASSERT_TRUE(rx.write(file({.path = missing, .mode = 1, .duration = QStringLiteral("00:10:00")})));
    ASSERT_GE(runWhileState(20), 0);
    EXPECT_EQ(blockState(), 0); // no limit for a play that did not start
    EXPECT_EQ(sys().Net_Message, QM_ProPlay_Lang_Text(2813) + missing);
    EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes.join(u'\n'));
    EXPECT_EQ(fileOf(1), docA);
    EXPECT_EQ(layout().Sys_FileName, docA);
    EXPECT_EQ(play::Screen_Playing(1), 1);
    EXPECT_EQ(sys().Play_CmdSource, 0);
}

TEST_F(PlayClockTest, FileThatIsNoLayoutIsRefusedByTheReaderAndTheOldLayoutPlaysOn)
{
    screensWithA(1);
    const QString junk = dir.filePath(QStringLiteral("junk.zpp"));
    {
        // The inner block closes the file, and so writes its bytes out, before the player reads
        // it. Unlike the missing file this one exists, so it is the reader that has to refuse it
        // while a stays loaded.
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3000, '\x07') + "not a layout");
    }
    playAll();
    Receiver rx;
    ASSERT_TRUE(rx.write(file({.path = junk})));
    ASSERT_GE(runWhileState(20), 0);
    EXPECT_EQ(blockState(), 0);
    EXPECT_EQ(fileOf(1), docA);
    EXPECT_EQ(layout().Sys_FileName, docA);
    EXPECT_EQ(firstText(1), QStringLiteral("a1"));
    run(2000);
    EXPECT_EQ(play::Screen_Playing(1), 1);
    EXPECT_FALSE(sys().Net_Message.isEmpty());
}

// ---- commands ------------------------------------------------------------------------------------

TEST_F(PlayClockTest, CloseFromTheReceiverAnswersStateZeroBeforeTheProgramEnds)
{
    // Command 14 closes the program. The block is shared with another process, so the answer has
    // to be written before the end: afterwards nobody would clear state 21, and the entry could be
    // met again.
    screens(1, 1);
    everywhere();
    playAll();
    Receiver rx;
    ASSERT_TRUE(rx.write(command(14)));
    ASSERT_GE(runWhileState(21), 0);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(stateAtEnd, 0);
    EXPECT_EQ(exitState().Sys_ExitAction, 2);
    EXPECT_TRUE(calls.contains(QStringLiteral("black 1")));
}

TEST_F(PlayClockTest, TimedCloseAlsoAnswersBeforeTheProgramEnds)
{
    screens(1, 1);
    timersOn();
    Receiver rx;
    wall(at(10, 0, 0));
    ASSERT_TRUE(rx.write(timed(command(14), QStringLiteral("10:00:01"))));
    // Waits for the end of the process and not for a state, because a timed entry passes through
    // 31 on its way to 0.
    ASSERT_GE(runUntilTrue([this] { return !ended.isEmpty(); }, 5000), 0);
    EXPECT_EQ(stateAtEnd, 0);
}

TEST_F(PlayClockTest, QueuePlayerWritesItsConfigurationAndGoesOn)
{
    // In work mode 3 a command is followed by writing the configuration, without ending the
    // program. Command 5 turns one page on, so three pages leave room for two commands, and page 3
    // at the end shows that the second was carried out as well.
    sys().Sys_WorkMode = 3;
    screens(1, 3);
    everywhere();
    playAll();
    Receiver rx;
    ASSERT_TRUE(rx.write(command(5)));
    ASSERT_GE(runWhileState(21), 0);
    EXPECT_EQ(curPage(1), 2);
    EXPECT_TRUE(QFile::exists(QM_Config_FileName()));
    EXPECT_EQ(exitState().Sys_ExitAction, 0);
    EXPECT_TRUE(ended.isEmpty());
    // It goes on: the next entry is carried out too.
    ASSERT_TRUE(rx.write(command(5)));
    ASSERT_GE(runWhileState(21), 0);
    EXPECT_EQ(curPage(1), 3);
    EXPECT_TRUE(ended.isEmpty());
}

TEST_F(PlayClockTest, CommandsAreLoggedPerScreenAsComingFromTheNetwork)
{
    // One command for all screens gives one log row per screen. Each row carries the screen's
    // number and name, as in "1.left", and the name of the peer from the block.
    screens(2, 1);
    everywhere();
    cfg().Screen_Rec[1].Name = QStringLiteral("left");
    cfg().Screen_Rec[2].Name = QStringLiteral("right");
    cfg().Opt_Log = 1;
    playAll();
    Receiver rx;
    ASSERT_TRUE(rx.write(command(1)));
    ASSERT_GE(runWhileState(21), 0);
    const QString pause = QM_ProPlay_Lang_Text(2786);
    EXPECT_EQ(logRows(QStringLiteral("mark like 'Work%'")),
              (QStringList{QStringLiteral("Work Net|%1|1.left|controller 7").arg(pause),
                           QStringLiteral("Work Net|%1|2.right|controller 7").arg(pause)}));
}

// A tick that falls inside a running call (the page turn yields) does
// nothing: the entry is carried out once.
TEST_F(PlayClockTest, TickInsideARunningCallDoesNothing)
{
    screens(1, 3);
    everywhere();
    playAll();
    // The call runs no event loop; a tick that runs inside it all the same
    // (here from the screens' wake-up, which the command calls) does nothing.
    int inside = 0, yields = 0;
    // Adds up Clock_Running at each yield, so a sum above zero means that the event loop ran while
    // the clock was at work.
    clock::setYieldHook([&] { yields += playClock().Clock_Running; });
    insideTheCall([&] {
        ++inside;
        QM__MDI_Play_Clock();
    });
    Receiver rx;
    ASSERT_TRUE(rx.write(command(5)));
    ASSERT_GE(runWhileState(21), 0);
    // The hook refers to a local variable of this test, so it is taken out before the checks. Page
    // 2 below, and not a later page, shows that the nested ticks did not carry the command out
    // again.
    clock::setYieldHook(nullptr);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(yields, 0) << "the call ran the event loop";
    EXPECT_EQ(curPage(1), 2);
}

// The receiver writes a new command while the player carries out the one
// before: the player's answer does not overwrite it, and the next tick
// carries it out.
TEST_F(PlayClockTest, CommandWrittenWhileTheOneBeforeIsCarriedOutIsKept)
{
    screens(1, 3);
    everywhere();
    playAll();
    Receiver rx;
    bool written = false;
    insideTheCall([&] {
        // The flag keeps this to a single write. The screens are woken again when the second
        // command runs, and without it that one would be followed by yet another.
        if (!written) {
            written = true;
            EXPECT_TRUE(rx.write(command(4)));
        }
    });
    ASSERT_TRUE(rx.write(command(5)));
    // A fixed time is used here instead of runWhileState(21), since the block shows 21 again as
    // soon as the second command is in it. After the first half second page 2 comes from command 5
    // and code 4 is still waiting; the next half second turns back to page 1.
    run(500);
    ASSERT_TRUE(written);
    EXPECT_EQ(curPage(1), 2);
    EXPECT_EQ(blockState(), 21);
    EXPECT_EQ(blockByte(nb::Code), 4);
    run(500);
    EXPECT_EQ(blockState(), 0);
    EXPECT_EQ(curPage(1), 1);
}

// A code without an action still has to be answered with 0, or it would be met again at the next
// tick. The page, the play and the play request stay as they were.
TEST_F(PlayClockTest, UnknownCodeOnlyAddsItsLogRow)
{
    screens(1, 2);
    everywhere();
    cfg().Opt_Log = 1;
    playAll();
    Receiver rx;
    ASSERT_TRUE(rx.write(command(42)));
    ASSERT_GE(runWhileState(21), 0);
    EXPECT_EQ(blockState(), 0);
    EXPECT_EQ(play::Screen_Playing(1), 1);
    EXPECT_EQ(play::Screen_PlayRequest(1), 0);
    EXPECT_EQ(curPage(1), 1);
    EXPECT_EQ(logRows(QStringLiteral("mark = 'Work Net'")).size(), 1);
}

// ---- screen tables ----------------------------------------------------------------------------------

TEST_F(PlayClockTest, ScreenTableOfTheSameCountRelabelsAndMovesTheScreens)
{
    // With the number of screens unchanged, the list is updated in mode 1 and the tables keep
    // their size. The flag "1" in the second row disables that screen, so its window is hidden and
    // not moved.
    screens(2, 1);
    everywhere();
    QList<int16_t> added;
    int listed = 0;
    startupHooks().Screen_Add = [&](int16_t mode) { added << mode; };
    startupHooks().Screen_List = [&] { ++listed; };
    Receiver rx;
    timersOn();
    ASSERT_TRUE(rx.write(table({row(10, 20, 300, 40), row(320, 20, 200, 40, QStringLiteral("1"))})));
    ASSERT_GE(runWhileState(60), 0);
    EXPECT_EQ(blockState(), 0);
    EXPECT_EQ(layout().Screen_Count, 2);
    EXPECT_EQ(added, QList<int16_t>{1});
    EXPECT_EQ(listed, 1);
    const ScreenRecord &r1 = cfg().Screen_Rec.at(1);
    EXPECT_EQ(QRect(r1.Left, r1.Top, r1.Width, r1.Height), QRect(10, 20, 300, 40));
    EXPECT_EQ(r1.Name, QM_ProPlay_Lang_Text(1516) + u'1');
    // The first 40 columns are the row as received; the rest is filled up to ScreenInfo_Width, so
    // later columns can be read at fixed places.
    EXPECT_EQ(r1.ScreenInfo.left(40), row(10, 20, 300, 40));
    EXPECT_EQ(r1.ScreenInfo.size(), ScreenInfo_Width);
    EXPECT_EQ(cfg().Screen_Rec.at(2).Name, QM_ProPlay_Lang_Text(1516) + u'2');
    EXPECT_TRUE(Screen_Disabled(2));
    // The play-out windows at their new places (the place kept before is not).
    EXPECT_TRUE(calls.contains(QStringLiteral("show 1 10,20 300x40"))) << qPrintable(calls.join(u'\n'));
    EXPECT_TRUE(calls.contains(QStringLiteral("hide 2")));
    EXPECT_EQ(layout().Sys_LoadShow, -1);
    EXPECT_EQ(play::Screen_Playing(1), 0); // not started
}

TEST_F(PlayClockTest, ScreenTableOfAnotherCountStopsThePlayAndSizesTheTablesAnew)
{
    screens(2, 1);
    everywhere();
    // Screen 2 is current but missing from the new table, so the current screen has to fall back
    // to 1.
    layout().Cur_Screen = 2;
    QList<int16_t> added;
    startupHooks().Screen_Add = [&](int16_t mode) {
        added << mode;
        if (mode == 0)
            QM_Global_Screen_Redim();
    };
    playAll();
    // The screens are told to stop and carry their stops out in the two
    // seconds before the table is taken (nothing waits for them).
    Receiver rx;
    ASSERT_TRUE(rx.write(table({row(0, 0, 100, 30)})));
    // Taken after the write and before any tick, so the difference below covers the whole wait.
    // The limit of 10000 leaves room for the two seconds the screens get to stop.
    const uint64_t t = clock::tick64();
    ASSERT_GE(runWhileState(60, 10000), 0);
    EXPECT_GE(clock::tick64() - t, 2000u);
    EXPECT_EQ(layout().Screen_Count, 1);
    EXPECT_EQ(layout().Screen_CountDim, 1);
    EXPECT_EQ(screenTables().Screen_CountTimer, 1); // the re-size took the old count and set the new
    EXPECT_EQ(layout().Cur_Screen, 1);
    EXPECT_EQ(added, QList<int16_t>{0});
    EXPECT_EQ(play::Screen_Playing(1), 0);
    run(1000);
    EXPECT_EQ(sys().Play_State, 0);
    EXPECT_EQ(blockState(), 0);
}

// A table of no screens is answered with 0 but not applied; taking it over would leave the player
// without a screen.
TEST_F(PlayClockTest, ScreenTableOfNoScreensChangesNothing)
{
    screens(2, 1);
    cfg().Screen_Rec[1].Name = QStringLiteral("kept");
    timersOn();
    Receiver rx;
    ASSERT_TRUE(rx.write(table({}, 0)));
    ASSERT_GE(runWhileState(60), 0);
    EXPECT_EQ(blockState(), 0);
    EXPECT_EQ(layout().Screen_Count, 2);
    EXPECT_EQ(cfg().Screen_Rec.at(1).Name, QStringLiteral("kept"));
}

// The hook throws in the middle of the change. The error must not leave the clock's tick: it
// becomes a status text and one box, the state goes to 0 and Clock_Running back to 0. If it stayed
// at 1, later ticks would do nothing. Two more seconds without a second call show that the entry
// is gone.
TEST_F(PlayClockTest, ErrorIsTrappedReportedAndTheEntryIsNotTriedAgain)
{
    screens(2, 1);
    int added = 0;
    startupHooks().Screen_Add = [&](int16_t) {
        ++added;
        throw std::runtime_error("no screen list");
    };
    timersOn();
    Receiver rx;
    ASSERT_TRUE(rx.write(table({row(0, 0, 100, 30), row(100, 0, 100, 30)})));
    ASSERT_GE(runWhileState(60), 0);
    EXPECT_EQ(blockState(), 0);
    EXPECT_EQ(sys().Net_Message, QStringLiteral("no screen list"));
    EXPECT_EQ(boxes, QStringList{QM_ProPlay_Lang_Text(1) + QStringLiteral("|no screen list")});
    EXPECT_EQ(sys().Play_CmdSource, 0);
    EXPECT_EQ(playClock().Clock_Running, 0);
    run(2000);
    EXPECT_EQ(added, 1);
}

// ---- bad input ---------------------------------------------------------------------------------------

TEST_F(PlayClockTest, BadInputIsAnsweredWithStateZeroAndAStatusLine)
{
    // `text` is the number of the status message and `arg` what is filled into it: the refused
    // time text, the screen count, or the number of the bad row counted from 1.
    struct Case {
        const char *name;
        QByteArray image;
        int32_t text;
        QString arg;
    };
    const QString b = dir.filePath(QStringLiteral("b.zpp"));
    const Case cases[] = {
        {"hour 24", timed(command(3), QStringLiteral("24:00:00")), 30040, QStringLiteral("24:00:00")},
        {"start without seconds", timed(command(3), QStringLiteral("10:00")), 30040, QStringLiteral("10:00")},
        {"start not a number", timed(command(3), QStringLiteral("1a:00:00")), 30040,
         QStringLiteral("1a:00:00")},
        {"start empty", timed(command(3), QString()), 30040, QString()},
        {"duration minute 60", file({.path = b, .mode = 1, .duration = QStringLiteral("00:60:00")}), 30041,
         QStringLiteral("00:60:00")},
        {"duration empty", file({.path = b, .mode = 1}), 30041, QString()},
        {"sixteen screens", table({row(0, 0, 10, 10)}, 16), 30042, QStringLiteral("16")},
        {"width not a number", table({row(0, 0, 10, 10), QStringLiteral("000000000000abcdef000010")}), 30043,
         QStringLiteral("2")},
        {"no height", table({row(0, 0, 10, 0)}), 30043, QStringLiteral("1")},
    };
    screensWithA(2);
    playAll();
    Receiver rx;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Message and calls are emptied per case, so a result of the case before cannot satisfy
        // the checks of this one.
        sys().Net_Message.clear();
        calls.clear();
        ASSERT_TRUE(rx.write(c.image));
        ASSERT_GE(runWhileState(uint8_t(c.image.at(nb::State))), 0);
        EXPECT_EQ(blockState(), 0);
        EXPECT_EQ(sys().Net_Message, QM_ProPlay_Lang_Text(c.text).arg(c.arg));
        // The timed cases carry command 3, so a "black" call would mean that an entry with a
        // refused start time was carried out after all.
        EXPECT_TRUE(calls.filter(QStringLiteral("black")).isEmpty());
        EXPECT_EQ(layout().Screen_Count, 2);
        EXPECT_EQ(fileOf(1), docA);
        EXPECT_EQ(play::Screen_Playing(1), 1);
        EXPECT_EQ(play::Screen_Playing(2), 1);
        EXPECT_TRUE(boxes.isEmpty());
    }
}

TEST_F(PlayClockTest, StateNotKnownLeavesTheBlockAsItIs)
{
    screens(1, 1);
    everywhere();
    playAll();
    Receiver rx;
    // Mostly neighbours of the states in use, which are 20, 21, 30, 31, 40, 41 and 60, and 255 as
    // the largest byte. The whole image is compared, so a single byte changed by the player would
    // show.
    for (int state : {1, 22, 32, 42, 59, 61, 255}) {
        SCOPED_TRACE(state);
        QByteArray image = command(3, 0, state);
        ASSERT_TRUE(rx.write(image));
        run(1000);
        EXPECT_EQ(blockNow(), image);
        EXPECT_FALSE(calls.contains(QStringLiteral("black 1")));
        EXPECT_TRUE(sys().Net_Message.isEmpty());
    }
}

// ---- the command records on the real engine ------------------------------------------------------------

QString record(const QString &code, const QString &screen, bool command = true, QChar kind = u'0')
{
    // A record as the command function reads it, with columns counted from 0: 32 command or file,
    // 33 kind of file, 61 and 62 the code, 64 to 66 the screen. Code and screen must have exactly
    // two and three characters, or the replacement shifts the columns after them.
    QString r(150, u' ');
    r[32] = command ? u'1' : u'0';
    r[33] = kind;
    r.replace(61, 2, code);
    r.replace(64, 3, screen);
    return r;
}

TEST_F(PlayClockTest, RecordsOnTheEngine)
{
    // Screen 2 is disabled, so commands for all screens have to pass over it: it does not start,
    // is not blacked and gets no monitor call.
    screens(3, 2);
    everywhere();
    disable(2);
    QStringList power;
    play::playState().hooks.Monitor_On = [&](int16_t s) { power << QStringLiteral("on %1").arg(s); };
    play::playState().hooks.Monitor_LowPower = [&](int16_t s) { power << QStringLiteral("low %1").arg(s); };
    timersOn();
    // Play for all while nothing plays: the engines start directly.
    ASSERT_TRUE(
        QM_ProPlay_Play_Command_Do(1, QString(), record(QStringLiteral("00"), QStringLiteral("000"))));
    EXPECT_EQ(sys().Play_State, 1);
    EXPECT_EQ(play::Screen_Playing(1), 1);
    EXPECT_EQ(play::Screen_Playing(2), 0);
    EXPECT_EQ(play::Screen_Playing(3), 1);
    EXPECT_TRUE(timerOn(1));
    // Pause and play again: the screen goes on where it stood.
    ASSERT_TRUE(
        QM_ProPlay_Play_Command_Do(1, QString(), record(QStringLiteral("01"), QStringLiteral("001"))));
    run(100);
    EXPECT_EQ(play::Screen_PlayRequest(1), 1);
    ASSERT_TRUE(
        QM_ProPlay_Play_Command_Do(1, QString(), record(QStringLiteral("00"), QStringLiteral("001"))));
    EXPECT_EQ(play::Screen_PlayRequest(1), 0);
    EXPECT_EQ(play::Screen_Playing(1), 1);
    // Monitor on through the first enabled screen.
    ASSERT_TRUE(
        QM_ProPlay_Play_Command_Do(1, QString(), record(QStringLiteral("11"), QStringLiteral("000"))));
    // Monitor off: every enabled screen black, then low power once.
    calls.clear();
    ASSERT_TRUE(
        QM_ProPlay_Play_Command_Do(1, QString(), record(QStringLiteral("12"), QStringLiteral("999"))));
    EXPECT_EQ(calls.filter(QStringLiteral("black")), (QStringList{"black 1", "black 3"}));
    // Monitor on went through screen 1, the first enabled one. Low power was asked for once,
    // through screen 3, although two screens went black.
    EXPECT_EQ(power, (QStringList{"on 1", "low 3"}));
    run(1000);
    EXPECT_EQ(play::Screen_Playing(1), 0);
    EXPECT_EQ(play::Screen_Playing(3), 0);
}

TEST_F(PlayClockTest, ShutDownInTheControllerBlacksAndGoesOn)
{
    // In work mode 4 command 15 blacks the screens and sets the exit action, but the process is
    // not ended and Exit_Ended stays 0.
    sys().Sys_WorkMode = 4;
    screens(2, 1);
    everywhere();
    ASSERT_TRUE(
        QM_ProPlay_Play_Command_Do(1, QString(), record(QStringLiteral("15"), QStringLiteral("000"))));
    EXPECT_EQ(calls.filter(QStringLiteral("black")), (QStringList{"black 1", "black 2"}));
    EXPECT_EQ(exitState().Sys_ExitAction, 10);
    EXPECT_TRUE(ended.isEmpty());
    EXPECT_EQ(exitState().Exit_Ended, 0);
}

TEST_F(PlayClockTest, FileOfAnotherKindRestartsTheScreensWithTheirOldLayouts)
{
    // Kind '3' is not a layout to load. Although docB is passed, both screens start again with a,
    // and the entry leaves its mark in Play_LogPending.
    screensWithA(2);
    playAll();
    ASSERT_TRUE(QM_ProPlay_Play_Command_Do(1, docB,
                                           record(QStringLiteral("  "), QStringLiteral("000"), false, u'3')));
    for (int16_t s = 1; s <= 2; ++s) {
        EXPECT_EQ(fileOf(s), docA);
        EXPECT_EQ(firstText(s), QStringLiteral("a1"));
        EXPECT_EQ(play::Screen_Playing(s), 1);
    }
    EXPECT_EQ(playLog().Play_LogPending, 1);
}

TEST_F(PlayClockTest, FileForAllScreensWhilePlayingLoadsAndRestartsEachOne)
{
    // Screen "000" with a file replaces the layout on each of the two screens. The two seconds at
    // the end make sure that the restart was not followed by a late stop.
    screensWithA(2);
    playAll();
    ASSERT_TRUE(
        QM_ProPlay_Play_Command_Do(1, docB, record(QStringLiteral("  "), QStringLiteral("000"), false)));
    for (int16_t s = 1; s <= 2; ++s) {
        EXPECT_EQ(fileOf(s), docB);
        EXPECT_EQ(firstText(s), QStringLiteral("b1"));
        EXPECT_EQ(play::Screen_Playing(s), 1);
    }
    run(2000);
    EXPECT_EQ(play::Screen_Playing(1), 1);
}

// ---- the decisions on images ---------------------------------------------------------------------

ClockInput input(QTime t = QTime(12, 0, 0))
{
    // PlayClock_Decide gets all it needs to know through this struct, so these tests need no
    // engine, timers or shared block. Screen_File is indexed by screen number: screen 1 has a
    // document of its own, screen 2 has none.
    ClockInput in;
    in.time = t;
    in.tick = 1000;
    in.Screen_Count = 2;
    in.Sys_PathCopy = QStringLiteral("/p/copy/");
    in.Sys_FileName = QStringLiteral("/p/current.zpp");
    in.Screen_File = {QString(), QStringLiteral("/p/one.zpp"), QString()};
    return in;
}

TEST(PlayClockDecide, RecordColumns)
{
    QByteArray b = file({.path = QStringLiteral("x"), .screen = 2, .kind = 3});
    b[nb::Code] = 7;
    b[nb::Extra] = 12;
    const QString r = PlayClock_Record(b);
    EXPECT_EQ(r.size(), 150);
    EXPECT_EQ(r.mid(32, 2), QStringLiteral("03"));
    EXPECT_EQ(r.mid(61, 2), QStringLiteral("07"));
    // Screen and extra byte, three digits each: 2 and 12 give "002" and "012".
    EXPECT_EQ(r.mid(64, 6), QStringLiteral("002012"));
    EXPECT_TRUE(r.left(32).trimmed().isEmpty());
    EXPECT_TRUE(r.mid(34, 27).trimmed().isEmpty());
    EXPECT_TRUE(r.mid(70).trimmed().isEmpty());
    // A command: column 34 stays blank; a code of three digits is no code.
    QByteArray c = command(200, 255);
    const QString rc = PlayClock_Record(c);
    EXPECT_EQ(rc.mid(32, 2), QStringLiteral("1 "));
    // The code has two columns, and 200 does not fit. It becomes "99" and is not cut to "20" or
    // "00", which could be read as another command.
    EXPECT_EQ(rc.mid(61, 2), QStringLiteral("99"));
    EXPECT_EQ(rc.mid(64, 3), QStringLiteral("255"));
}

TEST(PlayClockDecide, PathsOfTheEntry)
{
    // A bare name is the copy folder's; Windows separators become native.
    ClockDecision d = PlayClock_Decide(file({.path = QStringLiteral("show.zpp")}), input());
    EXPECT_EQ(d.path, QStringLiteral("/p/copy/show.zpp"));
    d = PlayClock_Decide(file({.path = QStringLiteral("D:\\shows\\show.zpp")}), input());
    EXPECT_EQ(d.path, QStringLiteral("D:/shows/show.zpp"));
    // A path of 100 bytes without a 0 ends at byte 199.
    QByteArray b = file({});
    // The leading slash keeps the text from being taken for a bare name, and the final "z" shows
    // whether the last byte was read. The X put into Saved must not turn up at the end of the
    // path.
    const QByteArray hundred = "/" + QByteArray(98, 'p') + "z";
    b.replace(nb::Path, nb::PathLen, hundred);
    b[nb::Saved] = 'X';
    d = PlayClock_Decide(b, input());
    EXPECT_EQ(d.path, QString::fromLatin1(hundred));
}

TEST(PlayClockDecide, LayoutKeptForTheLimitedPlay)
{
    struct Case {
        const char *name;
        int screen;
        bool limitOn;
        QString want;
    };
    const Case cases[] = {
        {"one screen: its own document", 1, false, QStringLiteral("/p/one.zpp")},
        {"one screen without a document: the current one", 2, false, QStringLiteral("/p/current.zpp")},
        {"every screen: the current document", 0, false, QStringLiteral("/p/current.zpp")},
        {"a screen beyond the table: the current document", 9, false, QStringLiteral("/p/current.zpp")},
        {"during a limited play: the one of before it", 1, true, QStringLiteral("/p/before.zpp")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClockInput in = input();
        in.limitOn = c.limitOn;
        // Far beyond the tick of 1000, so the running limit is not over when the new entry comes.
        // In the last case the layout kept is the one from before the first limited play, so
        // limited plays in a row still lead back to it.
        in.endTime = 999999;
        in.savedLayout = QStringLiteral("/p/before.zpp");
        const ClockDecision d = PlayClock_Decide(file({.path = QStringLiteral("/x.zpp"),
                                                       .mode = 1,
                                                       .duration = QStringLiteral("00:00:10"),
                                                       .screen = c.screen}),
                                                 in);
        ASSERT_EQ(d.act, ClockAct::Entry);
        EXPECT_EQ(d.next, 41);
        EXPECT_EQ(d.durationMs, 10000u);
        EXPECT_EQ(NetBlock_Text(d.image, nb::Saved, nb::SavedLen), c.want);
    }
}

TEST(PlayClockDecide, NextStateByPlayMode)
{
    struct Case {
        const char *name;
        QByteArray image;
        int16_t queue;
        int16_t next;
        int32_t count;
    };
    const Case cases[] = {
        {"passes outside the queue", file({.path = QStringLiteral("/x"), .mode = 0, .count = 3}), 0, 0, 3},
        {"passes in the queue", file({.path = QStringLiteral("/x"), .mode = 0, .count = 3}), 1, 40, 3},
        {"no passes count as one", file({.path = QStringLiteral("/x"), .mode = 0, .count = 0}), 1, 40, 1},
        {"zero duration is one pass",
         file({.path = QStringLiteral("/x"), .mode = 1, .duration = QStringLiteral("00:00:00")}), 1, 40, 1},
        {"without end", file({.path = QStringLiteral("/x"), .mode = 2}), 1, 0, -1},
        {"a command keeps no limit", command(1), 1, 0, 1},
        {"a command's play mode is not read",
         [] {
             QByteArray c = command(1);
             c[nb::Mode] = 1;
             return c;
         }(),
         1, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClockInput in = input();
        in.Queue_Running = c.queue;
        const ClockDecision d = PlayClock_Decide(c.image, in);
        ASSERT_EQ(d.act, ClockAct::Entry);
        EXPECT_EQ(d.next, c.next);
        EXPECT_EQ(uint8_t(d.image.at(nb::State)), c.next);
        // The count is what will really be played: 0 passes become 1, a duration of zero becomes
        // one pass, and -1 stands for no end.
        EXPECT_EQ(d.count, c.count);
    }
}

// An entry is due from its start second to the end of that minute: for 10:00:30 this is 10:00:30
// to 10:00:59. A tick that comes a little late still finds it, while 10:01:00 has to wait for the
// next day.
TEST(PlayClockDecide, StartMinute)
{
    struct Case {
        QTime now;
        bool carried;
    };
    const Case cases[] = {
        {QTime(9, 59, 59), false}, {QTime(10, 0, 29), false}, {QTime(10, 0, 30), true},
        {QTime(10, 0, 59), true},  {QTime(10, 1, 0), false},  {QTime(22, 0, 30), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now.toString().toStdString());
        QByteArray b = timed(command(5), QStringLiteral("10:00:30"));
        // State 30 is just answered, whatever the time. Even an entry that is already due needs a
        // second decision, with state 31, before it is carried out.
        EXPECT_EQ(PlayClock_Decide(b, input(c.now)).act, ClockAct::Answer);
        b[nb::State] = 31;
        const ClockDecision d = PlayClock_Decide(b, input(c.now));
        EXPECT_EQ(d.act, c.carried ? ClockAct::Entry : ClockAct::None);
        EXPECT_EQ(d.write, c.carried);
    }
}

TEST(PlayClockDecide, LimitsEnd)
{
    QByteArray b = file({.path = QStringLiteral("/x"), .screen = 2});
    NetBlock_SetText(b, nb::Saved, nb::SavedLen, QStringLiteral("C:\\before.zpp"));
    ClockInput in = input();
    in.limitOn = true;
    in.endTime = 5000;
    // 41: until the deadline.
    b[nb::State] = 41;
    // The deadline itself belongs to the end: at tick 4999 the play goes on, at 5000 it is over.
    in.tick = 4999;
    EXPECT_EQ(PlayClock_Decide(b, in).act, ClockAct::None);
    in.tick = 5000;
    ClockDecision d = PlayClock_Decide(b, in);
    ASSERT_EQ(d.act, ClockAct::LimitEnd);
    EXPECT_FALSE(d.command);
    EXPECT_EQ(d.path, QStringLiteral("C:/before.zpp"));
    EXPECT_EQ(d.record.mid(32, 2), QStringLiteral("00"));
    EXPECT_EQ(d.record.mid(64, 3), QStringLiteral("002"));
    EXPECT_EQ(d.next, 0);
    // 40: until the passes are played.
    b[nb::State] = 40;
    EXPECT_EQ(PlayClock_Decide(b, in).act, ClockAct::None);
    // State 40 ignores the deadline, which is reached by now, and waits for this flag alone.
    in.passesUsedUp = true;
    EXPECT_EQ(PlayClock_Decide(b, in).act, ClockAct::LimitEnd);
    // A limit this player does not keep is over; nothing kept: a stop.
    in.passesUsedUp = false;
    // The block says 40 but no limit is kept here, so no pass could ever end it; it therefore
    // counts as over. With Saved empty, the decision is a command with code 02, a stop, in place
    // of a file.
    in.limitOn = false;
    NetBlock_SetText(b, nb::Saved, nb::SavedLen, QString());
    d = PlayClock_Decide(b, in);
    ASSERT_EQ(d.act, ClockAct::LimitEnd);
    EXPECT_TRUE(d.command);
    EXPECT_EQ(d.record.mid(61, 2), QStringLiteral("02"));
}

TEST(PlayClockDecide, ScreenTableRows)
{
    const ClockDecision d = PlayClock_Decide(
        table({row(0, 0, 1920, 1080), QStringLiteral("-00100000050   640   480") + QString(16, u' ')}),
        input());
    ASSERT_EQ(d.act, ClockAct::ScreenTable);
    ASSERT_EQ(d.screens.size(), 2u);
    EXPECT_EQ(d.screens[0].rect, QRect(0, 0, 1920, 1080));
    // The second row shows what a number may look like: a sign in front of zeros, "-00100", and
    // blanks on the left, "   640".
    EXPECT_EQ(d.screens[1].rect, QRect(-100, 50, 640, 480));
    // Bytes that are no plain characters are blanks in the columns.
    QByteArray b = table({row(0, 0, 10, 10)});
    // Both bytes lie behind the four numbers and the flag, so the row stays valid. Each one
    // becomes exactly one blank, which keeps the columns after it in place.
    b[nb::Screens + 30] = '\0';
    b[nb::Screens + 31] = char(0xB5);
    const ClockDecision e = PlayClock_Decide(b, input());
    ASSERT_EQ(e.screens.size(), 1u);
    EXPECT_EQ(e.screens[0].info.mid(30, 2), QStringLiteral("  "));
}

TEST(PlayClockDecide, TimeTexts)
{
    // Midnight is 0, a valid result, so a refused text has to give -1. The upper end is 23 * 3600
    // + 59 * 60 + 59 = 86399. The list below asks for exactly eight characters with plain digits:
    // signs, blanks, a missing digit and a full-width digit are refused.
    EXPECT_EQ(PlayClock_TimeText(QStringLiteral("00:00:00")), 0);
    EXPECT_EQ(PlayClock_TimeText(QStringLiteral("23:59:59")), 86399);
    for (const char *bad : {"24:00:00", "12:60:00", "12:00:60", "12-00-00", " 1:00:00", "1:00:00", "+1:00:00",
                            "12:00:00 ", "", "１２:00:00"})
        EXPECT_EQ(PlayClock_TimeText(QString::fromUtf8(bad)), -1) << bad;
}

} // namespace
