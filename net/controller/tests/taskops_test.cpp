// The task table's operations: grid rows, add, delete, move, new, the save
// question, the row check and the timed switch.
#include "net/controller/ctlstate.h"
#include "net/controller/taskops.h"
#include "net/controller/tests/print.h"

#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "platform/paths.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm::netctl;

namespace {

// Literals are decoded as UTF-8, which the non-ASCII name in the last test needs.
QString u(const char *t)
{
    return QString::fromUtf8(t);
}

// Columns go in through Task_SetCol, and those not listed keep what a default NetTask holds. The
// file and the players are separate members, so they are set directly.
NetTask make(std::initializer_list<std::pair<TaskColumn, const char *>> cols, const char *path = "",
             const char *players = "")
{
    NetTask t;
    for (const auto &[c, v] : cols)
        Task_SetCol(t, c, u(v));
    t.TaskPath = u(path);
    t.TaskPlayers = u(players);
    return t;
}

// Tasks count from 1: slot 0 of the table is a filler and row 0 of the grid is the heading, so the
// grid needs at least count + 1 rows. The grid must have its size before the rows are drawn.
// Drawing can also correct a task's screen, so set Screen_Count before calling this.
void setTable(const std::vector<NetTask> &tasks, int32_t cur = 1)
{
    NetCtlState &s = netCtl();
    s.Net_Task.assign(1, NetTask{});
    s.Net_Task.insert(s.Net_Task.end(), tasks.begin(), tasks.end());
    s.Net_TaskCount = int32_t(tasks.size());
    s.Net_TaskCur = cur;
    s.Net_TaskModified = 0;
    s.Net_Grid.assign(size_t(std::max<int32_t>(Net_GridRows, s.Net_TaskCount + 1)), {});
    for (int32_t i = 1; i <= s.Net_TaskCount; ++i)
        QM_ZNet_Team_Row(i);
}

// Expected texts come from the same lookup by number, so the tests do not depend on the wording.
QString T(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

} // namespace

TEST(NetTaskGrid, RowsShowTheirTasks)
{
    // Two screens make 1 and 2 the valid numbers; the cases with 000 and 009 fall outside on
    // either side.
    qm::layout().Screen_Count = 2;
    qm::mainwin::cfg().Screen_Rec[1].Name = u("Hall");
    qm::mainwin::cfg().Screen_Rec[2].Name = u("Door");
    using namespace task_col;
    struct Case {
        const char *name;
        NetTask task;
        std::array<QString, 10> want; // "*" = not checked
    };
    const QString any = u("*");
    // The number in brackets comes from the first three digits of the players: "0030100" gives (3)
    // although a single four-digit entry follows. Column 8 shows a count of 000 as 1 and 012 as
    // 12, and is empty in play mode 2.
    const Case cases[] = {
        {"timed, date and start",
         make({{Status, "2"}, {Date, "2024-05-01"}, {Time, "08:30:00"}, {StartTime, "09:00:00"}, {Name, " Lobby "},
               {PlayMode, "1"}, {PlayDuration, "00:00:00"}, {Screen, "002"}},
              "C:\\docs\\show.qmp", "0030100"),
         {u("1"), any, u("+08:30:00+"), u("Lobby"), u("(3) 2.Door"), u("show.qmp"), QString(), u("09:00:00"), u("1"),
          QString()}},
        {"timed, no date, no start",
         make({{Status, "2"}, {Time, "08:30:00"}, {PlayCount, "000"}, {FilmTime, "00:10:00"}}),
         {u("1"), any, u(" 08:30:00 "), QString(), u("(0) 1.Hall"), QString(), QString(), QString(), u("1"),
          u("00:10:00")}},
        {"stopped, command, repeat, screen 0 becomes 1",
         make({{Status, "1"}, {Function, "1"}, {PlayCommand, "03"}, {PlayMode, "2"}, {Screen, "000"}}),
         {u("1"), any, T(2776), QString(), u("(0) 1.Hall"), u("3.") + T(2795), T(2779), QString(), QString(),
          QString()}},
        {"in turn, insert, count 12, screen 9 of 2",
         make({{Status, "0"}, {Function, "2"}, {PlayCount, "012"}, {Screen, "009"}}, "/a/b.qmp"),
         {u("1"), any, u("    "), QString(), u("(0) 1.Hall"), u("b.qmp"), T(2778), QString(), u("12"), QString()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setTable({c.task});
        const auto &row = netCtl().Net_Grid[1];
        // Column 1 holds the result of the row check, which this test does not run, so it is
        // skipped.
        for (int k = 0; k < 10; ++k)
            if (c.want[size_t(k)] != any)
                EXPECT_EQ(row[size_t(k)], c.want[size_t(k)]) << "column " << k;
        // The correction reaches the task itself and not just the cell: 000 and 009 are both
        // stored as screen 1.
        const int32_t screen = Task_ColNumber(netCtl().Net_Task[1], Screen);
        EXPECT_TRUE(screen == 1 || screen == 2);
    }
    // setTable empties the grid and draws from row 1 on, so a heading found here was written along
    // with a row.
    EXPECT_EQ(netCtl().Net_Grid[0][0], T(2760));
}

TEST(NetTaskOps, AddDeleteMoveKeepTableAndGrid)
{
    qm::msgBox().show = [](const QString &, const QString &, int32_t) {};
    using namespace task_col;
    setTable({make({{Name, "a"}, {Status, "2"}, {FilmTime, "00:01:00"}}, "/x.qmp", "0010100")});
    // Add copies the current task's name and players to the end of the table and makes the copy
    // current. The file is left empty and the film time becomes eight blanks, the width of
    // hh:mm:ss.
    QM_ZNet_Team_Add();
    NetCtlState &s = netCtl();
    ASSERT_EQ(s.Net_TaskCount, 2);
    EXPECT_EQ(s.Net_TaskCur, 2);
    EXPECT_EQ(s.Net_TaskModified, -1);
    EXPECT_EQ(Task_Name(s.Net_Task[2]), u("a"));
    EXPECT_EQ(s.Net_Task[2].TaskPlayers, u("0010100"));
    EXPECT_TRUE(s.Net_Task[2].TaskPath.isEmpty());
    EXPECT_EQ(Task_Col(s.Net_Task[2], FilmTime), QString(8, QLatin1Char(' ')));
    EXPECT_EQ(s.Net_Grid[2][0], u("2"));

    // Delete with 12 tasks (13 rows) drops a grid row; with 5 it empties row 5.
    std::vector<NetTask> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.push_back(make({{Name, qPrintable(QString::number(i))}}));
    // With task 3 current, deleting moves task 4 into slot 3, and its row must be redrawn with the
    // new contents.
    setTable(twelve, 3);
    ASSERT_EQ(s.Net_Grid.size(), 13u);
    QM_ZNet_Team_Delete();
    EXPECT_EQ(s.Net_TaskCount, 11);
    EXPECT_EQ(s.Net_Grid.size(), 12u);
    EXPECT_EQ(Task_Name(s.Net_Task[3]), u("4"));
    EXPECT_EQ(s.Net_Grid[3][3], u("4"));
    // Deleting the last task in the table leaves no task 5, so the current number steps back to 4.
    // The grid keeps its minimum of 11 rows, which is why row 5 has to be emptied rather than
    // removed.
    setTable({twelve.begin(), twelve.begin() + 5}, 5);
    QM_ZNet_Team_Delete();
    EXPECT_EQ(s.Net_TaskCount, 4);
    EXPECT_EQ(s.Net_TaskCur, 4);
    EXPECT_EQ(s.Net_Grid.size(), 11u);
    EXPECT_TRUE(s.Net_Grid[5][0].isEmpty());
    setTable({twelve[0]});
    QM_ZNet_Team_Delete(); // the last task stays
    EXPECT_EQ(s.Net_TaskCount, 1);
    EXPECT_EQ(s.Net_TaskModified, 0);

    // Move(1) swaps the current task with the one below it. The current number goes along, so the
    // same task stays chosen at 2.
    setTable({twelve[0], twelve[1]}, 1);
    QM_ZNet_Team_Move(1);
    EXPECT_EQ(s.Net_TaskCur, 2);
    EXPECT_EQ(Task_Name(s.Net_Task[2]), u("1"));
    EXPECT_EQ(s.Net_Grid[1][3], u("2"));
    EXPECT_EQ(s.Net_TaskModified, -1);

    // 3000 tasks: add refuses with text 2172.
    QStringList shown;
    qm::msgBox().show = [&](const QString &text, const QString &, int32_t) { shown << text; };
    // One more slot than Max_List2, because slot 0 holds no task. The table is exactly full.
    s.Net_Task.assign(size_t(Max_List2) + 1, NetTask{});
    s.Net_TaskCount = Max_List2;
    s.Net_TaskCur = 1;
    QM_ZNet_Team_Add();
    EXPECT_EQ(s.Net_TaskCount, Max_List2);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], T(2172) + u(" 3000"));
}

TEST(NetTaskOps, NewAndTheSaveQuestion)
{
    QTemporaryDir dir;
    qm::path::setAppPath(dir.path() + "/");
    qm::msgBox().show = [](const QString &, const QString &, int32_t) {};
    using namespace task_col;
    // The answer codes used here are 0 for Yes, 1 for No and 2 for Cancel.
    int answer = 2;
    int asked = 0;
    netCtlHooks().Question_YesNoCancel = [&](const QString &, const QString &) {
        ++asked;
        return answer;
    };
    QString caption;
    netCtlHooks().Caption_Set = [&](const QString &c) { caption = c; };
    setTable({make({{Name, "first"}, {Status, "2"}}, "/p.qmp", "001"), make({{Name, "second"}})});
    NetCtlState &s = netCtl();
    // The folder "none" does not exist, so a save to this file fails. Together with the changed
    // mark this sets up the case where Yes must not lose the table.
    s.Net_TaskFile = dir.filePath("none/t.zff");
    s.Net_TaskModified = -1;
    QM_ZNet_Team_New(); // Cancel
    EXPECT_EQ(s.Net_TaskCount, 2);
    answer = 0; // Yes, but the save fails
    QM_ZNet_Team_New();
    EXPECT_EQ(s.Net_TaskCount, 2);
    // A failed save stops New: both tasks remain and the table still counts as changed.
    EXPECT_EQ(s.Net_TaskModified, -1);
    answer = 1; // No
    QM_ZNet_Team_New();
    EXPECT_EQ(asked, 3);
    ASSERT_EQ(s.Net_TaskCount, 1);
    EXPECT_EQ(s.Net_TaskFile, u("Noname.zff"));
    EXPECT_EQ(s.Net_TaskModified, 0);
    // The one task left keeps the name of the first, while its state, file and players are gone.
    NetTask want = make({{Name, "first"}, {Time, "00:00:00"}, {Screen, "001"}}); // the grid row stores the screen
    EXPECT_EQ(s.Net_Task[1], want);
    EXPECT_TRUE(caption.endsWith(u("Noname.zff")));
}

TEST(NetTaskOps, RowCheckAndTimedSwitch)
{
    QTemporaryDir dir;
    const QString doc = dir.filePath("d.qmp");
    {
        // The check needs a file that exists; its contents do not matter here, so it stays empty.
        QFile f(doc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    using namespace task_col;
    // One task for each outcome: timed and complete, stopped, no players ("000"), a file that does
    // not exist, and a command, which needs no file.
    setTable({make({{Status, "2"}, {Trigger, "2"}}, qPrintable(doc), "0010100"),
              make({{Status, "1"}}, qPrintable(doc), "0010100"), make({{Status, "0"}}, qPrintable(doc), "000"),
              make({{Status, "2"}}, "/no/such.qmp", "0010100"), make({{Status, "0"}, {Function, "1"}}, "", "0010100")},
             2);
    int stops = 0;
    netCtlHooks().NetSend_CloseDo = [&](int16_t) { ++stops; };
    // Switching on checks all five rows first; rows that fail are marked and do not keep the
    // switch from going on.
    QM_Playing_NetFile(0);
    NetCtlState &s = netCtl();
    EXPECT_EQ(s.Net_TimedOn, 1);
    EXPECT_EQ(s.Net_QueuePos, 2);
    // The first two characters of TaskInfo after the check. Tasks 1 and 5 pass and keep their
    // state, 2 and 0; the stopped and the failed ones get 1. The second character ends as 0 in
    // each, also for task 1, which set Trigger to 2.
    const char *marks[] = {"20", "10", "10", "10", "00"};
    // A stopped task shows the bare X; text 2806 is added for missing players and 2813 for the
    // missing file.
    const QString cells[] = {QString(), u("X "), u("X ") + T(2806), u("X ") + T(2813), QString()};
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.Net_Task[size_t(i)].TaskInfo.left(2), u(marks[i - 1]));
        EXPECT_EQ(s.Net_Grid[size_t(i)][1], cells[i - 1]);
    }
    QM_Playing_NetFile(1); // off from the stop: no second stop
    EXPECT_EQ(s.Net_TimedOn, 0);
    EXPECT_EQ(stops, 0);
    Net_AutoPlay();
    EXPECT_EQ(s.Net_TimedOn, 1);
    // Switched off from here, the stop is sent through NetSend_CloseDo, unlike the call with 1
    // above.
    IDD_NET_Click(4);
    EXPECT_EQ(s.Net_TimedOn, 0);
    EXPECT_EQ(stops, 1);
}

TEST(NetTaskOps, QuoteIsRefusedAtEntry)
{
    QStringList shown;
    qm::msgBox().show = [&](const QString &text, const QString &, int32_t) { shown << text; };
    setTable({make({{task_col::Name, "old"}}, "/a.qmp")});
    // The quote is refused before anything is stored, so the old name, the old file and the
    // unchanged mark all survive.
    EXPECT_FALSE(Net_Task_SetName(u("x\"y")));
    EXPECT_FALSE(Net_Task_SetPath(u("/b\".qmp")));
    EXPECT_EQ(Task_Name(netCtl().Net_Task[1]), u("old"));
    EXPECT_EQ(netCtl().Net_Task[1].TaskPath, u("/a.qmp"));
    EXPECT_EQ(netCtl().Net_TaskModified, 0);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], T(32050));
    // Without this, a missing text would make the comparison above pass with two empty strings.
    EXPECT_FALSE(T(32050).isEmpty());
    EXPECT_TRUE(Net_Task_SetName(u("大厅")));
    EXPECT_EQ(netCtl().Net_Grid[1][3], u("大厅"));
    EXPECT_EQ(netCtl().Net_TaskModified, -1);
}
