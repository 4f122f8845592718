// The program item through its handler, with real processes and a desktop
// that records what is asked of it: the rectangle, the placements, the
// write-back, the close that ends only what this run started, failures and
// the editor.
#include "hosted/program/tests/program_fixture.h"

#include "mainwin/config.h"
#include "mainwin/shutdown.h"

#include <csignal>

using namespace qm;
using namespace qm::hosted;

namespace {

class ProgramItemTest : public qm::test::ProgramTest {};

struct RectCase {
    const char *name;
    QString fields; // FileInfo 31-51
    QRect expected;
};

TEST(ProgramRectTest, FromColumnsOrDrawing)
{
    const QRect draw(3, 4, 310, 170);
    const RectCase cases[] = {
        {"plain", QStringLiteral("000100002000300000400"), QRect(10, 20, 300, 40)},
        {"hidden_frame", QStringLiteral("-0008-0030008000060000"), QRect(-8, -30, 808, 630)},
        {"blank", QString(21, u' '), QRect(0, 0, 0, 0)},
        {"drawing_rect", QStringLiteral("000100002000300000401"), draw},
    };
    for (const RectCase &k : cases) {
        SCOPED_TRACE(k.name);
        QString info(200, u' ');
        setColumns(info, 31, int(k.fields.size()), k.fields);
        EXPECT_EQ(Program_Rect(info, draw), k.expected);
    }
}

TEST_F(ProgramItemTest, ShowWritesBackAndCloseEndsTheChild)
{
    program(QStringLiteral("sleep 30"), {}, 5);
    playing(true);
    EXPECT_EQ(show(), 0);
    const int64_t pid = storedPid();
    ASSERT_GT(pid, 0);
    EXPECT_NE(process::startTimeOf(pid), 0u);
    EXPECT_EQ(desk.searched, std::vector<int64_t>{pid});
    EXPECT_EQ(layout().Page_Rec(1, 1).FileTitle(itemSlot(0, 0)), u"sleep 30");
    EXPECT_EQ(play::Win_FileState(0, 1, 1), 3);
    EXPECT_EQ(play::Win_StayLeft(0, 1, 1), 10);
    EXPECT_EQ(play::Win_TimeStart(0, 1, 1), 0);
    EXPECT_TRUE(Win_Controls(0, 1, 1).WinBox->enabled);

    EXPECT_EQ(call(-1), -1);
    EXPECT_TRUE(gone(pid, 10000));
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
    EXPECT_EQ(play::Win_TimeStart(0, 1, 1), -1);
    EXPECT_FALSE(Win_Controls(0, 1, 1).WinBox->enabled);
    // The number stays with the item (saved with the layout).
    EXPECT_EQ(storedPid(), pid);
}

// The first show starts the program and returns at once: nothing is live
// and the window is not looked for until the timer half a second later.
TEST_F(ProgramItemTest, TheFirstShowDoesNotWaitForTheWindow)
{
    program(QStringLiteral("sleep 30"), {}, 5);
    playing(true);
    play::Win_FileState(0, 1, 1) = 1;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(call(0), 0);
    EXPECT_LT(t.elapsed(), 400);
    const int64_t pid = storedPid();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(desk.searched.empty());
    EXPECT_EQ(play::Win_FileState(0, 1, 1), 1);
    EXPECT_EQ(play::Win_TimeStart(0, 1, 1), -1);
    EXPECT_EQ(hosted::Program_Placing(), 1);
    show(); // (the same program: nothing more is started before its window was looked for)
    EXPECT_EQ(desk.searched, std::vector<int64_t>{storedPid()});
    EXPECT_EQ(play::Win_FileState(0, 1, 1), 3);
    EXPECT_EQ(play::Win_TimeStart(0, 1, 1), 0);
    EXPECT_EQ(call(-1), -1);
    EXPECT_TRUE(gone(pid, 10000));
}

// A close before the window was looked for ends the program; the timer then
// finds nothing to place.
TEST_F(ProgramItemTest, ACloseBeforeThePlacementEndsTheProgram)
{
    program(QStringLiteral("sleep 30"));
    playing(true);
    EXPECT_EQ(call(0), 0);
    const int64_t pid = storedPid();
    EXPECT_EQ(call(-1), -1);
    EXPECT_EQ(hosted::Program_Placing(), 0);
    EXPECT_TRUE(gone(pid, 10000));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 700)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(desk.searched.empty());
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
}

// The player's end ends every program the items started, also one that
// ignores SIGTERM, before it returns.
TEST_F(ProgramItemTest, EndAllEndsEveryProgramBeforeItReturns)
{
    program(QStringLiteral(QM_STUBBORN));
    playing(true);
    show();
    const int64_t stubborn = storedPid();
    // A second window's program, not yet placed.
    window(1, 1, 1);
    QM_Program_Screen_Controls(1, 0);
    PageRecord &rec = layout().Page_Rec(1, 1);
    rec.item(itemSlot(0, 1)) = rec.item(itemSlot(0, 0));
    rec.item(itemSlot(0, 1)).FilePath = QStringLiteral("sleep 30");
    int16_t m = 0;
    hosted::QM_Program_Item_Program(1, 1, 1, 1, 0, m);
    const int64_t plain = columns(rec.FileInfo(itemSlot(0, 1)), 63, 10).toLongLong();
    ASSERT_GT(stubborn, 0);
    ASSERT_GT(plain, 0);
    ASSERT_NE(stubborn, plain);
    ASSERT_TRUE(mainwin::exitHooks().Programs_End);
    mainwin::exitHooks().Programs_End();
    EXPECT_EQ(process::startTimeOf(stubborn), 0u);
    EXPECT_EQ(process::startTimeOf(plain), 0u);
    EXPECT_EQ(hosted::Program_Placing(), 0);
}

struct PlaceCase {
    const char *name;
    const char *placement; // 73
    const char *size;      // 74
    const char *lock;      // 52
    int placed;            // the placement asked for
    QRect rect;
};

TEST_F(ProgramItemTest, Placements)
{
    // Left -8, top -30, 800 x 600; the window at (100, 50) on a screen at (1000, 200).
    mainwin::cfg().Screen_Rec[1].Left = 1000;
    mainwin::cfg().Screen_Rec[1].Top = 200;
    const PlaceCase cases[] = {
        {"inside", "0", "0", "0", Program_Inside, QRect(-8, -30, 808, 630)},
        {"inside_locked", "0", "0", "1", Program_Inside, QRect(-8, -30, 808, 630)},
        {"outside", "1", "0", "0", Program_Outside, QRect(1092, 220, 808, 630)},
        {"front_own_size", "2", "1", "0", Program_Front, QRect(1092, 220, 808, 630)},
        {"hidden", "3", "0", "0", Program_Hidden, QRect(1092, 220, 808, 630)},
        {"unknown_is_inside", "9", "0", "0", Program_Inside, QRect(-8, -30, 808, 630)},
    };
    playing(true);
    for (const PlaceCase &k : cases) {
        SCOPED_TRACE(k.name);
        program(QStringLiteral("sleep 30"), {{31, QStringLiteral("-0008-003000800006000")},
                                             {52, QString::fromLatin1(k.lock)},
                                             {73, QString::fromLatin1(k.placement)},
                                             {74, QString::fromLatin1(k.size)}});
        desk.placed.clear();
        EXPECT_EQ(show(), 0);
        const int64_t pid = storedPid();
        ASSERT_EQ(desk.placed.size(), 1u);
        const ProgramPlacement &p = desk.placed.front();
        EXPECT_EQ(p.placement, k.placed);
        EXPECT_EQ(p.rect, k.rect);
        EXPECT_EQ(p.ownSize, *k.size == '1');
        EXPECT_EQ(p.lock, *k.lock == '1');
        EXPECT_EQ(Win_Controls(0, 1, 1).WinBox->enabled, *k.lock != '1');
        EXPECT_EQ(call(-1), -1);
        EXPECT_TRUE(gone(pid, 10000));
    }
}

TEST_F(ProgramItemTest, NoWindowFoundRunsUnplacedAndCloses)
{
    desk.window = 0;
    program(QStringLiteral("sleep 30"));
    playing(true);
    EXPECT_EQ(show(), 0);
    const int64_t pid = storedPid();
    EXPECT_TRUE(desk.placed.empty());
    EXPECT_EQ(play::Win_FileState(0, 1, 1), 3);
    EXPECT_EQ(play::Win_StayLeft(0, 1, 1), -1);
    EXPECT_EQ(errorBoxes(), 0);
    EXPECT_EQ(call(-1), -1);
    EXPECT_TRUE(gone(pid, 10000));
}

// The number in 63-72 names a process this run did not start (left from an
// earlier run, or given again by the system): the close leaves it alone.
TEST_F(ProgramItemTest, CloseLeavesAForeignPidAlone)
{
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted(10000));
    const int64_t foreign = other.processId();
    program(QStringLiteral("sleep 30"), {{63, zeroPadded(foreign, 10)}});
    playing(true);
    EXPECT_EQ(call(-1), -1);
    // A show and close of the item's own program in between end only that one.
    EXPECT_EQ(call(0), 0);
    const int64_t own = storedPid();
    EXPECT_NE(own, foreign);
    setColumns(layout().Page_Rec(1, 1).FileInfo(itemSlot(0, 0)), 63, 10, zeroPadded(foreign, 10));
    EXPECT_EQ(call(-1), -1);
    EXPECT_TRUE(gone(own, 10000));
    EXPECT_FALSE(gone(foreign, 2500));
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished(5000);
}

TEST_F(ProgramItemTest, ProgramIgnoringTermIsKilled)
{
    program(QStringLiteral(QM_STUBBORN));
    playing(true);
    EXPECT_EQ(call(0), 0);
    const int64_t pid = storedPid();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(call(-1), -1);
    EXPECT_TRUE(gone(pid, 15000));
}

// The program ends (its state goes) before the SIGKILL was due: it is sent then.
TEST_F(ProgramItemTest, ProgramIgnoringTermIsKilledWhenTheStateGoes)
{
    program(QStringLiteral(QM_STUBBORN));
    playing(true);
    EXPECT_EQ(call(0), 0);
    const int64_t pid = storedPid();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(call(-1), -1);
    qm::ctx().reset();
    // No events run here: the timer cannot be what ends it.
    QElapsedTimer t;
    t.start();
    while (process::startTimeOf(pid) != 0 && t.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(process::startTimeOf(pid), 0u);
}

TEST_F(ProgramItemTest, SecondShowEndsTheFirst)
{
    program(QStringLiteral("sleep 30"));
    playing(true);
    EXPECT_EQ(call(0), 0);
    const int64_t first = storedPid();
    // Drawn again while it starts: the same program goes on (it starts once).
    EXPECT_EQ(call(0), 0);
    EXPECT_EQ(storedPid(), first);
    EXPECT_EQ(hosted::Program_Placing(), 1);
    show();
    EXPECT_EQ(desk.searched, std::vector<int64_t>{first});
    // A show after it was placed ends it and starts anew.
    EXPECT_EQ(call(0), 0);
    const int64_t second = storedPid();
    EXPECT_NE(first, second);
    EXPECT_TRUE(gone(first, 10000));
    EXPECT_EQ(call(-1), -1);
    EXPECT_TRUE(gone(second, 10000));
}

// The editor's canvas started the program (the screen did not play); the
// play's first show of the same window and command shows that one: it
// starts once, and its window is placed again.
TEST_F(ProgramItemTest, ThePlayShowsTheProgramTheEditorStarted)
{
    program(QStringLiteral("sleep 30"));
    playing(false);
    show();
    const int64_t pid = storedPid();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(desk.searched, std::vector<int64_t>{pid});
    layout().Page_Rec(1, 1).FileTitle(itemSlot(0, 0)).clear();
    playing(true);
    show();
    EXPECT_EQ(storedPid(), pid);
    EXPECT_EQ(desk.searched, std::vector<int64_t>{pid}) << "its window is known";
    EXPECT_EQ(desk.placed.size(), 2u) << "placed again for the play";
    EXPECT_EQ(play::Win_FileState(0, 1, 1), 3);
    EXPECT_NE(process::startTimeOf(pid), 0u);
    EXPECT_EQ(call(-1), -1);
    EXPECT_TRUE(gone(pid, 10000));
}

TEST_F(ProgramItemTest, CannotStartIsTrappedOnceAndClosed)
{
    const QString missing = QStringLiteral("/no/such/program --x");
    program(missing);
    playing(true);
    EXPECT_EQ(call(0), -1);
    EXPECT_EQ(errorBoxes(), 1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.front().endsWith(missing));
    EXPECT_EQ(info(63, 10).trimmed(), QString());
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
    EXPECT_TRUE(desk.searched.empty());
}

TEST_F(ProgramItemTest, EditorLabelStartsNothing)
{
    ItemTexts &it = program(QStringLiteral("sleep 30"), {{52, QStringLiteral("1")}});
    it.FileTitle = it.FilePath;
    playing(false);
    sys().Play_Showing = 0;
    EXPECT_EQ(call(0), 2);
    EXPECT_TRUE(desk.searched.empty());
    EXPECT_EQ(info(63, 10).trimmed(), QString());
    EXPECT_FALSE(Win_Controls(0, 1, 1).WinBox->enabled);
}

// The label outlines the program rectangle in dotted red; with the drawing
// rectangle (51 "1") nothing is outlined.
TEST_F(ProgramItemTest, LabelOutlinesTheRectangleDotted)
{
    playing(false);
    sys().Play_Showing = 0;
    for (const bool drawing : {false, true}) {
        SCOPED_TRACE(drawing ? "drawing rectangle" : "own rectangle");
        ItemTexts &it =
            program(QStringLiteral("sleep 30"), {{31, QStringLiteral("00010000200010000050")},
                                                 {51, drawing ? QStringLiteral("1") : QStringLiteral("0")}});
        it.FileTitle = it.FilePath;
        WinContainer &box = *Win_Controls(0, 1, 1).WinBox;
        box.fillRect(0, 0, box.width(), box.height(), 0);
        EXPECT_EQ(call(0), 2);
        int red = 0;
        for (int x = 10; x < 110; ++x)
            red += box.point(x, 20) == 0x0000FF;
        if (drawing) {
            EXPECT_EQ(red, 0);
        } else {
            EXPECT_GT(red, 10); // an outline along the top edge
            EXPECT_LT(red, 90); // with gaps
        }
    }
    EXPECT_TRUE(desk.searched.empty());
}

TEST_F(ProgramItemTest, OtherModes)
{
    program(QStringLiteral("sleep 30"));
    playing(true);
    EXPECT_EQ(call(3), 3);
    EXPECT_EQ(play::Win_HostPaused(0, 1, 1), 1);
    EXPECT_EQ(call(1), 1);
    EXPECT_EQ(call(4), 4);
    EXPECT_TRUE(desk.searched.empty());
    // An empty command is a close.
    program(QString());
    EXPECT_EQ(call(0), -1);
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
    // A window beyond the table is the trap's, once, and starts nothing.
    int16_t m = 0;
    QM_Program_Item_Program(1, 1, 1, 40, 0, m);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(desk.searched.empty());
}

} // namespace
