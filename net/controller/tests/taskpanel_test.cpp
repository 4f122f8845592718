// The task panel's controls into the current task's columns, the panel
// filled from a task, the grid's click and the name list.
#include "net/controller/ctlstate.h"
#include "net/controller/taskops.h"
#include "net/controller/taskpanel.h"
#include "net/controller/tests/sched_fixture.h"
#include "net/controller/trees.h"

#include "layout/layoutmodel.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qm::netctl;
using qm::netctl::test::u;

namespace {

// Players are not a parameter here; the tests that need them set TaskPlayers on a copy.
NetTask task(std::initializer_list<std::pair<TaskColumn, const char *>> cols, const char *path = "")
{
    NetTask t;
    for (const auto &c : cols)
        Task_SetCol(t, c.first, u(c.second));
    t.TaskPath = u(path);
    return t;
}

// The changed mark is cleared before the rows are drawn. Tests that expect 0 afterwards therefore
// also show that drawing a row does not mark the table.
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

// Gives the column of the current task as stored, padding included: "Morning" comes back with
// three blanks after it.
QString col(TaskColumn c)
{
    return Task_Col(Net_TaskAt(netCtl().Net_TaskCur), c);
}

QString T(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

// The count 005 and the screen 003 differ from every result the count and screen cases expect, so
// a control that writes nothing is noticed.
const NetTask Base = task({{task_col::Status, "0"}, {task_col::Name, "Morning"}, {task_col::Function, "0"},
                           {task_col::PlayCount, "005"}, {task_col::PlayMode, "0"}, {task_col::Screen, "003"},
                           {task_col::Time, "08:30:00"}},
                          "/data/a.zpp");

} // namespace

TEST(NetTaskPanel, ControlsWriteTheirColumns)
{
    struct Case {
        const char *name;
        std::function<void()> act;
        // The column to check need not be the one the control is named for: the state also lands
        // in the run mark, and choosing a command also zeroes the count.
        TaskColumn column;
        const char *stored;
        bool marks = true; // the table is marked changed
    };
    // Stored values have a fixed width: ten characters for a name, three digits for a count or
    // screen, two for a command. The count takes the number at the start of the text, rounds it
    // and holds it between 0 and 999, so "7.6 times" is stored as 008, 1234 as 999 and -3 as 000.
    const std::vector<Case> cases = {
        {"state timed, copied to the run mark", [] { TaskPanel_Status(2); }, task_col::RunMark, "2"},
        {"state stopped", [] { TaskPanel_Status(1); }, task_col::Status, "1"},
        {"name of twelve keeps ten", [] { TaskPanel_Name(u("ABCDEFGHIJKL")); }, task_col::Name, "ABCDEFGHIJ"},
        {"emptied name is blanks", [] { TaskPanel_Name(QString()); }, task_col::Name, "          "},
        {"function command", [] { TaskPanel_Function(1); }, task_col::Function, "1"},
        {"function command zeroes the count", [] { TaskPanel_Function(1); }, task_col::PlayCount, "000"},
        {"count 12", [] { TaskPanel_Count(u("12")); }, task_col::PlayCount, "012"},
        {"count empty", [] { TaskPanel_Count(QString()); }, task_col::PlayCount, "000"},
        {"count not a number", [] { TaskPanel_Count(u("abc")); }, task_col::PlayCount, "000"},
        {"count leading number", [] { TaskPanel_Count(u("7.6 times")); }, task_col::PlayCount, "008"},
        {"count above 999 stores 999", [] { TaskPanel_Count(u("1234")); }, task_col::PlayCount, "999"},
        {"count negative", [] { TaskPanel_Count(u("-3")); }, task_col::PlayCount, "000"},
        {"command 3", [] { TaskPanel_Command(3); }, task_col::PlayCommand, "03"},
        {"date", [] { TaskPanel_Picker(0, QDateTime(QDate(2024, 5, 1), QTime(13, 0))); }, task_col::Date,
         "2024-05-01"},
        {"time", [] { TaskPanel_Picker(1, QDateTime(QDate(2020, 1, 1), QTime(9, 5, 7))); }, task_col::Time,
         "09:05:07"},
        {"empty start time is blanks", [] { TaskPanel_Picker(2, QDateTime()); }, task_col::StartTime, "        "},
        {"film time", [] { TaskPanel_Picker(4, QDateTime(QDate(2020, 1, 1), QTime(0, 1, 30))); },
         task_col::FilmTime, "00:01:30"},
        {"play mode by time only redraws", [] { TaskPanel_Mode(1); }, task_col::PlayMode, "1", false},
        {"screen 2", [] { TaskPanel_Screen(2); }, task_col::Screen, "002"},
        {"screen beyond the screens", [] { TaskPanel_Screen(9); }, task_col::Screen, "001"},
        {"file kind", [] { TaskPanel_FileKind(0); }, task_col::FileType, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before setTable: drawing the row replaces a screen outside the range, and Base
        // would lose its 003.
        qm::layout().Screen_Count = 3;
        setTable({Base});
        // -1 means no loading is going on, and only then do the controls write to the task.
        qm::sys().Sys_Loading = -1;
        c.act();
        EXPECT_EQ(col(c.column), u(c.stored));
        EXPECT_EQ(netCtl().Net_TaskModified, c.marks ? -1 : 0);

        // While the panel is being filled the same change writes nothing.
        setTable({Base});
        // A copy of the whole task, so that a write to any column or to the file would show up,
        // not just one to the column under test.
        const NetTask before = Net_TaskAt(1);
        qm::sys().Sys_Loading = 0;
        c.act();
        EXPECT_EQ(Net_TaskAt(1), before);
        EXPECT_EQ(netCtl().Net_TaskModified, 0);
        // The flag is shared by the tests in the program, so it goes back to the normal value.
        qm::sys().Sys_Loading = -1;
    }
}

// Follows one task through a run of controls; each step starts from what the previous one left, so
// their order matters.
TEST(NetTaskPanel, ShapeFollowsTheControlsAndTheRowIsRedrawn)
{
    qm::layout().Screen_Count = 1;
    setTable({Base});
    TaskPanelState &p = taskPanel();

    TaskPanel_Status(2);
    EXPECT_TRUE(p.timedShown);
    TaskPanel_Status(0);
    EXPECT_FALSE(p.timedShown);
    // A task that is not timed shows four blanks in the time column, not an empty cell and not its
    // stored 08:30:00.
    EXPECT_EQ(netCtl().Net_Grid[1][2], u("    "));

    // Play mode 2 uses neither a count nor a duration: both boxes go off and the count cell is
    // emptied.
    TaskPanel_Mode(2);
    EXPECT_FALSE(p.countEnabled);
    EXPECT_FALSE(p.durationEnabled);
    EXPECT_EQ(netCtl().Net_Grid[1][8], QString());
    // A command turns the duration box on even though play mode 2 has just turned it off; the
    // count box stays off.
    TaskPanel_Function(1);
    EXPECT_TRUE(p.commandShown);
    EXPECT_TRUE(p.durationEnabled);
    EXPECT_FALSE(p.countEnabled);
    // Back to a file: the count box comes back whatever the play mode.
    TaskPanel_Function(0);
    EXPECT_FALSE(p.commandShown);
    EXPECT_TRUE(p.countEnabled);

    // The file kind empties the box on screen, not the task's file.
    p.path = u("/data/a.zpp");
    TaskPanel_FileKind(0);
    EXPECT_EQ(p.path, QString());
    EXPECT_EQ(Net_TaskAt(1).TaskPath, u("/data/a.zpp"));

    TaskPanel_Name(u("Evening"));
    EXPECT_EQ(netCtl().Net_Grid[1][3], u("Evening"));
    // The task keeps the full path while the grid shows the file name alone.
    TaskPanel_File(u("/data/b.zpp"));
    EXPECT_EQ(Net_TaskAt(1).TaskPath, u("/data/b.zpp"));
    EXPECT_EQ(netCtl().Net_Grid[1][5], u("b.zpp"));
}

TEST(NetTaskPanel, DoubleQuoteInNameOrFileIsRefusedWithAMessage)
{
    QStringList shown;
    qm::msgBox().show = [&](const QString &text, const QString &, int32_t) { shown << text; };
    setTable({Base});
    EXPECT_FALSE(TaskPanel_Name(u("Big \"Sale\"")));
    EXPECT_FALSE(TaskPanel_File(u("/data/\"x\".zpp")));
    // Still the stored form, padded to ten; a refused text does not even trim it.
    EXPECT_EQ(col(task_col::Name), u("Morning   "));
    EXPECT_EQ(Net_TaskAt(1).TaskPath, u("/data/a.zpp"));
    EXPECT_EQ(netCtl().Net_TaskModified, 0);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], T(32050));
}

TEST(NetTaskPanel, FilledFromTheTask)
{
    struct Case {
        const char *name;
        NetTask t;
        // The check also receives the task, because the last case looks at what was stored and not
        // just at what is shown.
        std::function<void(const TaskPanelState &, const NetTask &)> check;
    };
    // Values outside a list are shown as its first entry: state 7, command 09 and play mode 5 all
    // appear as 0. The date 2003-12-31 and the start time 99:00:00 leave their pickers empty,
    // while blank times appear as 00:00:00.
    const std::vector<Case> cases = {
        {"timed with date and start",
         task({{task_col::Status, "2"}, {task_col::Date, "2024-05-01"}, {task_col::Time, "08:30:00"},
               {task_col::StartTime, "09:00:00"}, {task_col::Screen, "002"}}),
         [](const TaskPanelState &p, const NetTask &) {
             EXPECT_EQ(p.status, 2);
             EXPECT_TRUE(p.timedShown);
             EXPECT_EQ(p.picker[0], u("2024-05-01"));
             EXPECT_EQ(p.picker[1], u("08:30:00"));
             EXPECT_EQ(p.picker[2], u("09:00:00"));
             EXPECT_EQ(p.screen, 2);
         }},
        {"old date, no start, blank times",
         task({{task_col::Status, "0"}, {task_col::Date, "2003-12-31"}, {task_col::StartTime, "99:00:00"}}),
         [](const TaskPanelState &p, const NetTask &) {
             EXPECT_FALSE(p.timedShown);
             EXPECT_EQ(p.picker[0], QString());
             EXPECT_EQ(p.picker[1], u("00:00:00"));
             EXPECT_EQ(p.picker[2], QString());
             EXPECT_EQ(p.picker[3], u("00:00:00"));
         }},
        {"insert function and odd numbers show the first entries",
         task({{task_col::Status, "7"}, {task_col::Function, "2"}, {task_col::PlayCommand, "09"},
               {task_col::PlayMode, "5"}, {task_col::PlayCount, "000"}}),
         [](const TaskPanelState &p, const NetTask &) {
             EXPECT_EQ(p.status, 0);
             // Function 2 has no entry of its own in the panel and appears as 0, so the count box
             // is on and the command is hidden.
             EXPECT_EQ(p.function, 0);
             EXPECT_FALSE(p.commandShown);
             EXPECT_EQ(p.command, 0);
             EXPECT_EQ(p.playMode, 0);
             EXPECT_TRUE(p.countEnabled);
             // A stored count of 000 is shown as 1, as in the grid.
             EXPECT_EQ(p.count, u("1"));
         }},
        {"command task in play by time", task({{task_col::Function, "1"}, {task_col::PlayMode, "1"},
                                               {task_col::PlayCommand, "04"}, {task_col::Name, "  Night  "}}),
         [](const TaskPanelState &p, const NetTask &) {
             EXPECT_TRUE(p.commandShown);
             EXPECT_EQ(p.command, 4);
             EXPECT_FALSE(p.countEnabled);
             // For a command the duration box stays on, and play by time turns the count box off.
             EXPECT_TRUE(p.durationEnabled);
             EXPECT_EQ(p.name, u("Night"));
         }},
        {"screen outside the screens is stored as 001", task({{task_col::Screen, "000"}}),
         [](const TaskPanelState &p, const NetTask &t) {
             EXPECT_EQ(p.screen, 1);
             // Drawing the row in setTable already stores 001, so the panel finds a valid screen
             // when it is filled.
             EXPECT_EQ(Task_Col(t, task_col::Screen), u("001"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qm::layout().Screen_Count = 2;
        setTable({c.t});
        qm::sys().Sys_Loading = -1;
        TaskPanel_Edit();
        c.check(taskPanel(), Net_TaskAt(1));
        // Filling must leave the loading flag at -1, or later input from the operator would write
        // nothing.
        EXPECT_EQ(qm::sys().Sys_Loading, -1);
        // Showing a task is not a change, although the fill sets the same controls the operator
        // uses.
        EXPECT_EQ(netCtl().Net_TaskModified, 0);
    }
}

// Entries in TaskPlayers are a three-digit count followed by four digits for each player, two for
// the group and two for the player, with players counted from 0. "0010101" is thus one player, 01
// in group 01, whose key is p001001: West.
TEST(NetTaskPanel, FillReticksTheDistributionTree)
{
    test::table({{"North", {{"East"}, {"West"}}}});
    NetTask t = Base;
    t.TaskPlayers = u("0010101");
    setTable({Base, t});
    // Set directly rather than through a click, so that only TaskPanel_Edit can have ticked the
    // tree.
    netCtl().Net_TaskCur = 2;
    TaskPanel_Edit();
    EXPECT_TRUE(test::node(0, "p001001").checked);
    EXPECT_FALSE(test::node(0, "p001000").checked);
    // The list beside the tree is rebuilt from the ticks and holds the one chosen player.
    ASSERT_EQ(trees().Net_List[0].rows.size(), 1u);
}

TEST(NetTaskGrid, ClickChoosesTheCurrentTask)
{
    test::table({{"North", {{"East"}, {"West"}}}});
    NetTask two = Base;
    // Two players, 0100 and 0101: East and West of the first group.
    two.TaskPlayers = u("00201000101");
    setTable({Base, two, Base});
    std::map<int, bool> bar;
    int edits = 0;
    // Records only the buttons the click touches. A missing number means that the button was left
    // as it was, which differs from false.
    netCtlHooks().Toolbar_Enable = [&](int b, bool on) { bar[b] = on; };
    netCtlHooks().Team_Edit = [&] {
        ++edits;
        // The hook stands in for the window and has to fill the panel itself; the player counts in
        // the tool tips checked below depend on it.
        TaskPanel_Edit();
    };

    EXPECT_FALSE(GridNet_Click(1)); // already current: not shown again
    EXPECT_EQ(edits, 0);
    EXPECT_TRUE(bar.empty());

    EXPECT_TRUE(GridNet_Click(2));
    EXPECT_EQ(netCtl().Net_TaskCur, 2);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(taskPanel().gridToolTip, u("2/3"));
    // Buttons 14, 15 and 16 are delete, up and down. Task 2 of 3 has a neighbour on both sides, so
    // all are on.
    EXPECT_EQ(bar, (std::map<int, bool>{{14, true}, {15, true}, {16, true}}));
    EXPECT_EQ(trees().Net_List[0].toolTip, T(2747) + u(" 2"));
    EXPECT_EQ(trees().Net_Tree[0].toolTip, T(2862) + u(" 2"));

    EXPECT_TRUE(GridNet_Click(3));
    // The last task cannot go further down.
    EXPECT_FALSE(bar[16]);

    // The heading, the first row after the three tasks and the last row of the grid. None holds a
    // task: the current one stays at 3 and the three buttons go off.
    for (int row : {0, 4, 10}) {
        SCOPED_TRACE(row);
        bar.clear();
        EXPECT_FALSE(GridNet_Click(row));
        EXPECT_EQ(netCtl().Net_TaskCur, 3);
        EXPECT_EQ(bar, (std::map<int, bool>{{14, false}, {15, false}, {16, false}}));
    }

    // A single task: delete keeps its state, up and down go off.
    setTable({Base, Base});
    netCtl().Net_TaskCount = 1;
    // With 1 already current the click would be turned away as in the first step; 0 makes it count
    // as a change.
    netCtl().Net_TaskCur = 0;
    bar.clear();
    EXPECT_TRUE(GridNet_Click(1));
    EXPECT_EQ(bar, (std::map<int, bool>{{15, false}, {16, false}}));
}

TEST(NetTaskPanel, NameListAndItsEditor)
{
    setTable({Base});
    TaskPanelState &p = taskPanel();
    // An empty list makes the fill fall back to the default names.
    netCtl().Net_NameList.clear();
    qm::sys().Sys_Loading = 0; // at the window's load: nothing is written
    QM_ZNet_NameList_Fill();
    qm::sys().Sys_Loading = -1;
    EXPECT_EQ(netCtl().Net_NameList, TaskPanel_DefaultNames());
    ASSERT_EQ(p.names.size(), 5);
    EXPECT_EQ(p.names[4], T(2771) + u("5"));
    // The box shows the task's own name, which is not among the five in the list.
    EXPECT_EQ(p.name, u("Morning"));
    EXPECT_EQ(netCtl().Net_TaskModified, 0);

    TaskPanel_NameEditOpen();
    EXPECT_TRUE(p.editorShown);
    EXPECT_EQ(p.editorText, netCtl().Net_NameList);
    TaskPanel_NameEditText(u("A\r\nB"));
    // 0 discards: the editor's text returns to the stored list and the names in the box are
    // untouched.
    CmdNo_Click(0); // discarded
    EXPECT_FALSE(p.editorShown);
    EXPECT_EQ(p.editorText, TaskPanel_DefaultNames());
    EXPECT_EQ(p.names.size(), 5);

    TaskPanel_NameEditOpen();
    TaskPanel_NameEditText(u("A\r\nB\r\nC"));
    // 1 accepts: the text becomes the list, split at CR LF into the names of the box. The loading
    // flag is -1 by now, so refilling the box writes the name and marks the table, which the fill
    // at load did not.
    CmdNo_Click(1);
    EXPECT_EQ(netCtl().Net_NameList, u("A\r\nB\r\nC"));
    EXPECT_EQ(p.names, (QStringList{u("A"), u("B"), u("C")}));
    EXPECT_EQ(p.name, u("Morning"));
    EXPECT_EQ(netCtl().Net_TaskModified, -1); // the name written again
}
