// Task records and task files: columns, the file format of every version,
// damaged and hostile files, and the file commands on the table.
#include "net/controller/ctlstate.h"
#include "net/controller/tasks.h"
#include "net/controller/tests/print.h"

#include "layout/layoutmodel.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "services/msgbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm::netctl;

namespace {

QString u(const char *t)
{
    return QString::fromUtf8(t);
}

// Builds a record through the column setters, so the reserve, path and players are plain strings
// while status, name, time and screen land in the 100-character TaskInfo. The columns not set here
// stay blank.
NetTask task(const char *name, QChar status, const char *path, const char *players, const char *reserve)
{
    NetTask t;
    Task_SetCol(t, task_col::Status, QString(status));
    Task_SetCol(t, task_col::Name, u(name));
    Task_SetCol(t, task_col::Time, QStringLiteral("08:30:00"));
    Task_SetCol(t, task_col::Screen, QStringLiteral("002"));
    t.TaskInfo[99] = QLatin1Char('Z'); // the last column survives too
    t.TaskPath = u(path);
    t.TaskPlayers = u(players);
    t.TaskReserve = u(reserve);
    return t;
}

// Gives the two lines that open a task file: title, version and date, then the count. The count
// goes in unquoted and unchecked, so a case can pass "-7" or even a quoted text to see how the
// reader takes it.
QByteArray head(const char *version, const char *count)
{
    return QByteArray("\"[QMPLAY] multimedia display system, Net File\",\"") + version + "\",\"2024-01-02 03:04:05\"\r\n"
           + count + ",\"\"\r\n";
}

// A task line of the old format: position, attributes, path and players. It has no reserve field,
// so a reader that expects seven fields here would run into the next line.
QByteArray line4(int pos, const QByteArray &info, const char *path, const char *players)
{
    return QByteArray::number(pos) + ",\"" + info + "\",\"" + path + "\",\"" + players + "\"\r\n";
}

// A task line of the current format with seven fields. The two adjacent literals join to the
// players text 0010100: count 001, then one entry of 01 and 00. The reserve is "r" and the last
// two fields are empty.
QByteArray line7(int pos, const QByteArray &info, const char *path)
{
    return QByteArray::number(pos) + ",\"" + info + "\",\"" + path + "\",\"001" "0100\",\"r\",\"\",\"\"\r\n";
}

} // namespace

TEST(NetTaskColumns, ColumnsByMeaning)
{
    NetTask t;
    EXPECT_EQ(t.TaskInfo, QString(100, QLatin1Char(' ')));
    // The name column is ten characters wide, so the longer text is cut to "A very lon". The size
    // check after it shows that setting a column replaces characters in place and never shifts the
    // columns behind it.
    Task_SetCol(t, task_col::Name, QStringLiteral("A very long name"));
    EXPECT_EQ(Task_Col(t, task_col::Name), QStringLiteral("A very lon"));
    EXPECT_EQ(t.TaskInfo.size(), 100);
    EXPECT_EQ(Task_PlayCount(t), 1); // blank count plays once
    // A number too large for its three characters is limited to 999. Cutting the digits instead
    // would give 123, a wrong but believable count.
    Task_SetColNumber(t, task_col::PlayCount, 1234);
    EXPECT_EQ(Task_Col(t, task_col::PlayCount), QStringLiteral("999"));
    // Screen numbers start at 1, and one outside the range falls back to screen 1 instead of the
    // nearest. So 0 gives 1, and 3 gives 3 when four screens exist but 1 when there are two.
    Task_SetColNumber(t, task_col::Screen, 0);
    EXPECT_EQ(Task_Screen(t, 4), 1);
    Task_SetColNumber(t, task_col::Screen, 3);
    EXPECT_EQ(Task_Screen(t, 4), 3);
    EXPECT_EQ(Task_Screen(t, 2), 1);
    // The stored column still says 003 after the fallback above: Task_Screen corrects the value it
    // returns, not the record. The column lies at index 64 to 66, padded with zeros.
    EXPECT_EQ(t.TaskInfo.mid(64, 3), QStringLiteral("003"));

    EXPECT_EQ(Task_PlayerCount(QString()), 0);
    EXPECT_EQ(Task_PlayerCount(QStringLiteral("x12")), 0);
    const std::vector<TaskPlayer> ps{{1, 0}, {12, 34}};
    // The text is a three-digit count followed by four digits for each entry: 002, then 0100 for
    // {1, 0} and 1234 for {12, 34}. The next line reads it back to the same list.
    EXPECT_EQ(Task_PlayersText(ps), QStringLiteral("00201001234"));
    EXPECT_EQ(Task_Players(QStringLiteral("00201001234")), ps);
    // A count larger than the entries held gives what is there.
    EXPECT_EQ(Task_Players(QStringLiteral("0090100")).size(), 1u);
    // A double quote encloses the fields of the file, so it is refused in a text; characters
    // outside ASCII are allowed.
    EXPECT_FALSE(Task_TextAllowed(u("a\"b")));
    EXPECT_TRUE(Task_TextAllowed(u("名字")));
}

TEST(NetTaskFile, RoundTripKeepsEveryFieldInGbk)
{
    // The expected bytes below hold for code page 936. Under another one the Chinese name would be
    // written differently, so the test stops here.
    ASSERT_EQ(qm::cp::codePage(), 936);
    const std::vector<NetTask> tasks{task("大厅", '0', "/data/a b.qmp", "00201001234", ""),
                                     task("  x  ", '2', "", "", "kept reserve"),
                                     task("", '1', "C:\\docs\\c.qmp", "000", "")};
    const QByteArray bytes = Task_FileWrite(tasks, u("[QMPLAY] multimedia display system"), u("2024-05-01 08:00:00"));
    // GBK bytes of the name, CRLF lines, the version of the writer, no escape.
    EXPECT_TRUE(bytes.contains(qm::cp::toAnsi(u("大厅"))));
    // The writer adds ", Net File" to the title it is given and puts in its own version. The count
    // line follows, then the first task, numbered from 1.
    EXPECT_TRUE(bytes.startsWith("\"[QMPLAY] multimedia display system, Net File\",\"NOVK QMPLAY 0008.70\",\"2024-05-01 "
                                 "08:00:00\"\r\n3,\"\"\r\n1,\""));
    // Two opening lines and three task lines make five line ends, so the last task line ends with
    // CRLF too.
    EXPECT_EQ(bytes.count("\r\n"), 5);

    const TaskFileRead r = Task_FileRead(bytes);
    ASSERT_TRUE(r.ok) << r.errText.toStdString();
    EXPECT_EQ(r.version, u("NOVK QMPLAY 0008.70"));
    ASSERT_EQ(r.tasks.size(), tasks.size());
    // Whole records are compared. That covers the blanks around "  x  ", the empty name, the
    // backslashes in a path, and the difference between empty players and "000".
    for (size_t i = 0; i < tasks.size(); ++i)
        EXPECT_EQ(r.tasks[i], tasks[i]) << i;
}

TEST(NetTaskFile, VersionsAndDamagedFiles)
{
    // Attributes as an old file holds them, with status at index 2. Each replacement is as long as
    // what it replaces, which keeps the string at 100 characters. The text at index 40 must be
    // gone after reading.
    QByteArray oldInfo(100, ' ');
    oldInfo[2] = '2';              // status in column 3
    oldInfo.replace(22, 4, "Hall"); // name
    oldInfo.replace(40, 5, "junk!"); // not valid in old files
    QByteArray newInfo(100, ' ');
    newInfo[3] = '1';
    newInfo.replace(40, 5, "kept!");

    struct Case {
        const char *name;
        QByteArray bytes;
        bool ok;
        size_t tasks;
    };
    // One task more than the reader accepts, with a count that matches the lines, so the limit of
    // 3000 is what ends the reading and not the end of the data.
    QByteArray many = head("NOVK QMPLAY 0008.70", "3001");
    for (int i = 1; i <= 3001; ++i)
        many += line7(i, newInfo, "p");
    // The count is an upper limit, not a promise: 5 with three lines gives 3 tasks, and 2000000000
    // with one line gives 1. A count below 1 still gives one task, even when no line follows. A
    // count that is no number fails, and so does a line cut inside a field, but the tasks read
    // before the cut are kept.
    const Case cases[] = {
        {"old four fields", head("NOVK QMPLAY 0008.30", "2") + line4(1, oldInfo, "a", "000") + line4(2, oldInfo, "b", ""),
         true, 2},
        {"seven fields from 0008.31", head("NOVK QMPLAY 0008.31", "1") + line7(1, newInfo, "a"), true, 1},
        {"short file: count 5, 3 lines", head("NOVK QMPLAY 0008.70", "5") + line7(1, newInfo, "a") + line7(2, newInfo, "b")
             + line7(3, newInfo, "c"),
         true, 3},
        {"count 0", head("NOVK QMPLAY 0008.70", "0"), true, 1},
        {"count negative", head("NOVK QMPLAY 0008.70", "-7") + line7(1, newInfo, "a"), true, 1},
        {"3001 tasks are cut to 3000", many, true, 3000},
        {"huge count, one line", head("NOVK QMPLAY 0008.70", "2000000000") + line7(1, newInfo, "a"), true, 1},
        {"count not a number", head("NOVK QMPLAY 0008.70", "\"x\""), false, 0},
        {"cut inside task 2", head("NOVK QMPLAY 0008.70", "2") + line7(1, newInfo, "a") + "2,\"" + newInfo.left(50),
         false, 1},
        {"empty", QByteArray(), false, 0},
        {"short attribute string padded", head("NOVK QMPLAY 0008.70", "1") + "1,\"   2\",\"a\",\"\",\"\",\"\",\"\"\r\n",
         true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TaskFileRead r = Task_FileRead(c.bytes);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.tasks.size(), c.tasks);
        // Holds for failed reads as well, since their tasks can still reach the table. The short
        // attribute string "   2" must come out padded, because code that takes columns by index
        // relies on the full length.
        for (const NetTask &t : r.tasks)
            EXPECT_EQ(t.TaskInfo.size(), 100);
    }

    // The old file: status moved from column 3 to 4, columns 33-100 blank, no reserve.
    const TaskFileRead old = Task_FileRead(cases[0].bytes);
    ASSERT_EQ(old.tasks.size(), 2u);
    EXPECT_EQ(Task_Status(old.tasks[0]), QLatin1Char('2'));
    EXPECT_EQ(Task_Name(old.tasks[0]), u("Hall"));
    EXPECT_EQ(old.tasks[0].TaskInfo.mid(32), QString(68, QLatin1Char(' ')));
    EXPECT_EQ(old.tasks[1].TaskPath, u("b"));
    EXPECT_TRUE(old.tasks[1].TaskReserve.isEmpty());
    // The current file keeps columns 33-100 and the reserve.
    const TaskFileRead cur = Task_FileRead(cases[1].bytes);
    ASSERT_EQ(cur.tasks.size(), 1u);
    EXPECT_EQ(cur.tasks[0].TaskInfo.mid(40, 5), u("kept!"));
    EXPECT_EQ(cur.tasks[0].TaskReserve, u("r"));
    EXPECT_EQ(cur.tasks[0].TaskPlayers, u("0010100"));
}

// Runs the file commands on the global task table inside a temporary program folder. Message
// boxes, the caption and the call to edit a task are caught in members, so a test can count them
// and no window is needed.
class NetTaskTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qm::path::setAppPath(dir.path() + "/");
        qm::msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u("|") + text;
        };
        netCtlHooks().Caption_Set = [this](const QString &c) { caption = c; };
        netCtlHooks().Team_Edit = [this] { ++edits; };
    }
    // Fills the table as the commands expect it: index 0 is a blank placeholder and the tasks
    // start at 1, so Net_TaskCount is one less than the size of the vector. The last task is
    // current and the table is marked as modified with -1.
    void setTable(const std::vector<NetTask> &tasks)
    {
        NetCtlState &s = netCtl();
        s.Net_Task.assign(1, NetTask{});
        s.Net_Task.insert(s.Net_Task.end(), tasks.begin(), tasks.end());
        s.Net_TaskCount = int32_t(tasks.size());
        s.Net_TaskCur = s.Net_TaskCount;
        s.Net_TaskModified = -1;
    }
    QTemporaryDir dir;
    QStringList boxes;
    QString caption;
    int edits = 0;
};

TEST_F(NetTaskTable, SaveAndLoadBareNameInProgramFolder)
{
    qm::layout().Screen_Count = 2; // the tasks' screen 2 exists
    const std::vector<NetTask> tasks{task("one", '0', "/a.qmp", "0010100", ""), task("two", '2', "", "", "r")};
    setTable(tasks);
    ASSERT_TRUE(QM_ZNet_Team_Save(u("Noname.zff")));
    EXPECT_TRUE(QFile::exists(dir.filePath("Noname.zff")));
    EXPECT_EQ(netCtl().Net_TaskModified, 0);
    EXPECT_TRUE(caption.endsWith(dir.filePath("Noname.zff"))) << caption.toStdString();

    // Empties the table and sets a modified mark and a current task of 5, beyond the two in the
    // file. What is checked after loading can then come from the load alone, not be left from the
    // save.
    Net_Task_Reset();
    netCtl().Net_TaskModified = -1;
    netCtl().Net_TaskCur = 5;
    ASSERT_TRUE(QM_ZNet_Team_Load(u("Noname.zff")));
    const NetCtlState &s = netCtl();
    ASSERT_EQ(s.Net_TaskCount, 2);
    EXPECT_EQ(s.Net_Task[1], tasks[0]);
    EXPECT_EQ(s.Net_Task[2], tasks[1]);
    EXPECT_EQ(s.Net_TaskCur, 1);
    EXPECT_EQ(s.Net_TaskModified, 0);
    // The load asks for the edit display once, while the save before it did not.
    EXPECT_EQ(edits, 1);
    // Loading also makes the file's folder the path of the current screen, with the slash at its
    // end.
    EXPECT_EQ(qm::layout().Screen_Path[size_t(qm::layout().Cur_Screen)], dir.path() + "/");
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(NetTaskTable, FailedOpenKeepsTableAndScreenFolder)
{
    setTable({task("keep", '0', "", "", "")});
    // A folder unlike the program folder, so a load that changed the path before it had opened the
    // file would show.
    qm::layout().Screen_Path[size_t(qm::layout().Cur_Screen)] = u("/screen/folder/");
    EXPECT_FALSE(QM_ZNet_Team_Load(dir.filePath("missing.zff")));
    EXPECT_EQ(netCtl().Net_TaskCount, 1);
    EXPECT_EQ(Task_Name(netCtl().Net_Task[1]), u("keep"));
    EXPECT_EQ(netCtl().Net_TaskCur, 1);
    EXPECT_EQ(netCtl().Net_TaskModified, -1);
    EXPECT_EQ(qm::layout().Screen_Path[size_t(qm::layout().Cur_Screen)], u("/screen/folder/"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(u("missing.zff")));
    EXPECT_EQ(edits, 1); // task 1 is shown all the same
}

TEST_F(NetTaskTable, DamagedFileIsKeptAsBadBeforeASaveOverwritesIt)
{
    QByteArray info(100, ' ');
    // The count promises three tasks, the first is whole and the second ends inside an open quote.
    // One good task and a failure are expected.
    const QByteArray damaged = head("NOVK QMPLAY 0008.70", "3") + line7(1, info, "a") + "2,\"broken";
    const QString path = dir.filePath("d.zff");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    EXPECT_FALSE(QM_ZNet_Team_Load(path));
    EXPECT_EQ(netCtl().Net_TaskCount, 1); // what was read stays
    EXPECT_EQ(netCtl().Net_Task[1].TaskPath, u("a"));
    EXPECT_EQ(boxes.size(), 1);
    // Saving to the path of the damaged file would destroy the tasks that could not be read. The
    // original bytes must therefore be in the ".bad" copy once the save has succeeded.
    ASSERT_TRUE(QM_ZNet_Team_Save(path));
    QFile bad(path + ".bad");
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), damaged);
}

TEST_F(NetTaskTable, FailedSaveKeepsModifiedFlagAndFile)
{
    setTable({task("x", '0', "", "", "")});
    // The save does not create missing folders. It fails with one message, and the table stays
    // marked as modified so that the changes still count as unsaved.
    EXPECT_FALSE(QM_ZNet_Team_Save(dir.filePath("no/such/folder/t.zff")));
    EXPECT_EQ(netCtl().Net_TaskModified, -1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_FALSE(QM_ZNet_Team_Save(QString())); // empty path: nothing
    EXPECT_EQ(boxes.size(), 1);
}

TEST(NetCtlWindowState, TabsKeepTheirScreens)
{
    qm::layout().Screen_Count = 3;
    // The argument ends up in Net_ScreenKeep and does not choose the screen: the window starts on
    // tab 0 with screen 1.
    Net_State_Load(2);
    NetCtlState &s = netCtl();
    EXPECT_EQ(s.Net_Tab, 0);
    EXPECT_EQ(s.Net_Screen, 1);
    EXPECT_EQ(s.Net_TimedOn, 0);
    EXPECT_EQ(s.Net_ScreenKeep, 2);
    // Screen 3 is chosen while tab 1 is open, so it belongs to that tab. Going back to tab 0
    // brings screen 1 again, and tab 1 brings 3; the layout's current screen follows each change.
    Net_TabChange(1);
    Net_ScreenChoose(3);
    Net_TabChange(0);
    EXPECT_EQ(s.Net_Screen, 1);
    EXPECT_EQ(qm::layout().Cur_Screen, 1);
    Net_TabChange(1);
    EXPECT_EQ(s.Net_Screen, 3);
    EXPECT_EQ(qm::layout().Cur_Screen, 3);
}

TEST(NetTaskFile, DoubleQuoteNeverBreaksTheFile)
{
    // A quote that got in (an unquoted field of a read file, a chosen path)
    // is written as "'": the rest of the file still reads.
    const std::vector<NetTask> tasks{task("a\"b", '0', "/x/\"q\".qmp", "001", ""), task("next", '1', "/y", "", "")};
    const TaskFileRead r = Task_FileRead(Task_FileWrite(tasks, u("p"), u("d")));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.tasks.size(), 2u);
    EXPECT_EQ(Task_Name(r.tasks[0]), u("a'b"));
    EXPECT_EQ(r.tasks[0].TaskPath, u("/x/'q'.qmp"));
    // The task behind the one with quotes comes back unchanged, which shows that the field borders
    // stayed in place.
    EXPECT_EQ(r.tasks[1], tasks[1]);
    // An unquoted field holding a quote is read as it stands.
    const TaskFileRead raw = Task_FileRead(head("NOVK QMPLAY 0008.70", "1") + "1,\"0\", /a\"b,\"\",\"\",\"\",\"\"\r\n");
    ASSERT_TRUE(raw.ok);
    // The blank between the comma and the unquoted path is dropped, while the quote inside the
    // path is kept. It becomes an apostrophe on writing, not on reading.
    EXPECT_EQ(raw.tasks[0].TaskPath, u("/a\"b"));
}
