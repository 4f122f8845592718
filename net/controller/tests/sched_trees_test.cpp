// The player trees built from the group table, the list menu's choose
// all/none and expand/contract, the player list's mask, and the task panel's
// list of layout files.
#include "net/controller/ctlstate.h"
#include "net/controller/select.h"
#include "net/controller/tests/sched_fixture.h"
#include "net/controller/trees.h"

#include "platform/context.h"
#include "services/lang.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm::netctl;
using namespace qm::netctl::test;

namespace {

// Builds player trees from small group tables and compares them with flat, literal pictures of
// their nodes, then drives the tick, list and file handlers directly, with no window. The
// fixture's table() and node() set up and reach the shared state, and the handlers read and write
// it through netCtl(), trees() and fileList(). Results are read back from that state or, for the
// file list, from hooks that record what a handler passed on. Order matters in the tick tests: the
// tree or list is pressed before the choose command, and the list page is filled before its rows
// are touched.
struct Shape {
    QString key, text;
    int16_t image;
    QString parent;
    bool operator==(const Shape &) const = default;
};

// Replaces the parent index by the parent's key, so an expectation doesn't depend on where a node
// lies in the vector. A negative index gives an empty string: group nodes have it as the root
// does, while player p001000 gives p001.
std::vector<Shape> shape(int16_t tree)
{
    std::vector<Shape> out;
    const PlayerTree &t = trees().Net_Tree[size_t(tree)];
    for (const TreeNode &n : t.nodes)
        out.push_back({n.key, n.text, n.image, n.parent < 0 ? QString() : t.nodes[size_t(n.parent)].key});
    return out;
}

// GoogleTest finds this through the namespace of Shape, so it has to stay beside that type; a
// failed comparison then prints readable nodes.
void PrintTo(const Shape &s, std::ostream *os)
{
    *os << "{" << s.key.toStdString() << ", " << s.text.toStdString() << ", " << s.image << ", "
        << s.parent.toStdString() << "}";
}

} // namespace

TEST(NetTrees, BuiltFromTheGroupTable)
{
    const QString all = QM_ProPlay_Lang_Text(2805);
    struct Case {
        const char *name;
        std::vector<Group> groups;
        std::vector<Shape> want;
    };
    // A group's key is p and its number from 1 in three digits, and a player's key adds the index
    // from 0 in three more. The text starts with a two-digit position from 1, so player p001000
    // reads 01. The cut counts the name without that prefix: the first twenty characters of the
    // group name end in a blank, which the expected text lacks.
    const Case cases[] = {
        {"no groups", {}, {{u("r"), all, 1, {}}}},
        {"a group without players",
         {{"Lobby", {}}},
         {{u("r"), all, 1, {}}, {u("p001"), u("01Lobby"), 1, {}}}},
        {"names cut to twenty columns",
         {{"A group name longer than twenty", {{"A player name longer than twenty"}}}},
         {{u("r"), all, 1, {}},
          {u("p001"), u("01A group name longer"), 1, {}},
          {u("p001000"), u("01A player name longer"), 2, u("p001")}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qm::ctx().reset();
        table(c.groups);
        EXPECT_EQ(shape(0), c.want);
        // Both trees come from the same table, so the second must equal the first.
        EXPECT_EQ(shape(1), c.want);
    }
    // Group 7 with East and West.
    qm::ctx().reset();
    // Six groups without players push Seven to number 7 and leave its two players as the last
    // nodes of the tree.
    std::vector<Group> seven(6, Group{"G", {}});
    seven.push_back({"Seven", {{"East"}, {"West"}}});
    table(seven);
    const std::vector<Shape> all7 = shape(0);
    const std::vector<Shape> tail(all7.end() - 3, all7.end());
    EXPECT_EQ(tail, (std::vector<Shape>{{u("p007"), u("07Seven"), 1, {}},
                                        {u("p007000"), u("01East"), 2, u("p007")},
                                        {u("p007001"), u("02West"), 2, u("p007")}}));
    // Rebuilding drops the ticks.
    node(0, "p007001").checked = true;
    // The rebuild makes new nodes under the same keys, so the lookup by key has to be done again
    // after it.
    Tools_Add_TreePage(0);
    EXPECT_FALSE(node(0, "p007001").checked);
}

TEST(NetTrees, ChooseAllOrNone)
{
    table({{"North", {{"Ann"}, {"Bob"}}}, {"South", {{"Sue"}}}});
    // On the tree: some ticked -> none; none -> all.
    node(0, "p001001").checked = true;
    // Setting checked by hand tells nobody, so the handler a real click would reach is called with
    // the node's index.
    TreeViewPage_NodeCheck(0, trees().Net_Tree[0].find(u("p001001")));
    Net_ListPress(0);
    Net_ChooseAll();
    // The text starts with a three-digit count, so no players is 000 and not an empty string.
    EXPECT_EQ(netCtl().Net_Task[1].TaskPlayers, u("000"));
    for (const TreeNode &n : trees().Net_Tree[0].nodes)
        EXPECT_FALSE(n.checked) << n.key.toStdString();
    Net_ChooseAll();
    // Reads as 003, then 0100, 0101 and 0200: three players, each a two-digit group from 1 and a
    // two-digit player index from 0. Ann is 0100, Bob 0101 and Sue 0200.
    EXPECT_EQ(netCtl().Net_Task[1].TaskPlayers, u("003010001010200"));
    for (const TreeNode &n : trees().Net_Tree[0].nodes)
        EXPECT_TRUE(n.checked) << n.key.toStdString();

    // On list 1: rows flip, the mask follows once there is a current row.
    netCtl().Net_Tab = 1;
    netCtl().Net_TreeSel[1] = u("00201000200");
    // One character per row, in row order: Ann (0100) is ticked and Sue (0200) is not.
    netCtl().Net_ListMask[1] = u("10");
    LIST_UpDn_Page(1);
    Net_ListPress(1);
    trees().Net_List[1].current = -1;
    Net_ChooseAll();
    EXPECT_FALSE(trees().Net_List[1].rows[0].checked);
    EXPECT_EQ(netCtl().Net_ListMask[1], u("10")) << "no current row: no mask";
    EXPECT_EQ(trees().Net_ViewChanged[1], 0);
    trees().Net_List[1].current = 0;
    Net_ChooseAll();
    // The second press finds no ticked row and ticks both. Inverting the rows one by one would
    // have come back to 10 after two presses.
    EXPECT_EQ(netCtl().Net_ListMask[1], u("11"));
    EXPECT_EQ(trees().Net_ViewChanged[1], 1);
}

TEST(NetTrees, ListClickOnlyOnTheRemoteList)
{
    table({{"North", {{"Ann"}, {"Bob"}}}});
    netCtl().Net_TreeSel[1] = u("00201000101");
    netCtl().Net_ListMask[1] = u("11");
    LIST_UpDn_Page(1);
    // From here the row and the mask disagree, so a click that is ignored shows as a mask still at
    // 11.
    trees().Net_List[1].rows[1].checked = false;
    trees().Sys_Loading = 0;
    NetList_Click(1);
    EXPECT_EQ(netCtl().Net_ListMask[1], u("11")) << "while loading";
    trees().Sys_Loading = -1;
    NetList_Click(0);
    EXPECT_EQ(netCtl().Net_ListMask[1], u("11")) << "list 0";
    NetList_Click(1);
    EXPECT_EQ(netCtl().Net_ListMask[1], u("10"));
    EXPECT_EQ(trees().Net_ViewChanged[1], 1);
}

TEST(NetTrees, ExpandContractFollowsTheTreeMode)
{
    table({});
    netCtl().Net_TreeMode = 1;
    Net_TreeModeApply();
    EXPECT_FALSE(trees().Net_Tree[0].expandShown);
    EXPECT_FALSE(trees().Net_Tree[1].expandShown);
    // The command acts on the tree of the current tab, so the tab is set before the call.
    netCtl().Net_Tab = 1;
    Net_ExpandContract();
    EXPECT_EQ(netCtl().Net_TreeMode, 0);
    EXPECT_TRUE(trees().Net_Tree[1].expandShown);
    EXPECT_FALSE(trees().Net_Tree[0].expandShown) << "only the current tab's tree";
}

TEST(NetTrees, FileList)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two names must stay out of the list: c.txt has another extension, and d.zp lacks the one
    // character that the question mark in the later pattern stands for.
    for (const char *name : {"b.zp1", "A.zpa", "c.txt", "d.zp"}) {
        QFile f(dir.filePath(u(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    NetOpenBox_SetFolder(dir.path());
    EXPECT_EQ(fileList().files, (QStringList{u("A.zpa"), u("b.zp1")}));
    NetOpenBox_SetPattern(u("*.zp1"));
    EXPECT_EQ(fileList().files, QStringList{u("b.zp1")});
    // A screen's pattern of two parts lists what either part matches.
    NetOpenBox_SetPattern(u("*.zpa;*.zp1"));
    EXPECT_EQ(fileList().files, (QStringList{u("A.zpa"), u("b.zp1")}));
    // Back to the wide pattern, so that in the cases below index 0 is A.zpa and index 1 is b.zp1.
    NetOpenBox_SetPattern(u("*.zp?"));

    struct Case {
        const char *name;
        int32_t key;      // 0 the double-click
        int current;
        bool timedOn, playing, answer;
        const char *taken;   // the path the task got ("" none)
        const char *preview; // the path shown ("" none)
        bool deleted;
    };
    // The list joins folder and name with a backslash, so the expected paths do too, while the
    // checks on disk go through dir.filePath.
    const QString base = dir.path() + u("\\");
    // The confirmed delete has to stay last, since the cases before it need b.zp1 on disk. The row
    // with key 65 answers yes to show that the key, not the answer, decides.
    const Case cases[] = {
        {"no current file", 0, -1, false, false, false, "", "", false},
        {"double-click takes and shows", 0, 1, false, false, false, "b.zp1", "b.zp1", false},
        {"Enter as the double-click", 13, 0, false, false, false, "A.zpa", "A.zpa", false},
        {"timed on: no preview", 0, 1, true, false, false, "b.zp1", "", false},
        {"playing: no preview", 0, 1, false, true, false, "b.zp1", "", false},
        {"Delete, No", 46, 1, false, false, false, "", "", false},
        {"another key", 65, 1, false, false, true, "", "", false},
        {"Delete, Yes", 46, 1, false, false, true, "", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The refresh comes before the choice of the current row, which is an index into the fresh
        // list.
        NetOpenBox_Refresh();
        fileList().current = c.current;
        netCtl().Net_TimedOn = c.timedOn ? 1 : 0;
        QString taken, preview, asked;
        // The hooks refer to this pass's strings and case, so they are set again on each pass.
        fileListHooks().Task_FileSet = [&](const QString &p) { taken = p; };
        fileListHooks().Show_DemoFile = [&](const QString &p) { preview = p; };
        fileListHooks().Playing = [&] { return c.playing; };
        fileListHooks().Question_YesNo = [&](const QString &t, const QString &) {
            asked = t;
            return c.answer;
        };
        if (c.key == 0)
            NetOpenBox_DblClick();
        else
            NetOpenBox_KeyDown(c.key);
        // An empty name in the case means that the hook must not have been called; the string then
        // keeps its initial empty value.
        EXPECT_EQ(taken, *c.taken ? base + u(c.taken) : QString());
        EXPECT_EQ(preview, *c.preview ? base + u(c.preview) : QString());
        EXPECT_EQ(!QFile::exists(dir.filePath(u("b.zp1"))), c.deleted);
        if (c.key == 46) {
            // The question carries the full path, whether the answer is yes or no.
            EXPECT_EQ(asked, QM_ProPlay_Lang_Text(413) + base + u("b.zp1"));
        }
    }
    EXPECT_EQ(fileList().files, QStringList{u("A.zpa")}) << "refreshed after the delete";
}
