// The headless page tree and item tree: the nodes built from a layout, the
// selection after a rebuild and the click rules.
#include "editor/tree/treemodel.h"

#include "engine/playstate.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/screenlist.h"
#include "services/globals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace qm;
using namespace qm::editor;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// Adds a window with items of the given kinds (titles empty) to page p of screen 1.
void addWindow(int p, std::vector<const char *> kinds)
{
    LayoutState &lay = layout();
    // The count is raised in place and its old value becomes the index of the new window, so
    // repeated calls for a page append: the first call on page 1 yields window 0 and leaves the
    // count at 1.
    const int w = lay.Page_WinCount(p, 1)++;
    PageRecord &rec = lay.Page_Rec(p, 1);
    blankWindow(rec, w, lay);
    for (size_t i = 0; i < kinds.size(); ++i) {
        // Item records belong to the page, not to a window, so itemSlot turns the item index and
        // the window index into a slot of the page record.
        const int k = itemSlot(int(i), w);
        blankItem(rec, k, lay);
        // The kind is a two-digit code in columns 1 and 2 of FileInfo, with columns counted from
        // 1. It goes in after blankItem has prepared the field.
        setColumns(rec.FileInfo(k), 1, 2, s(kinds[i]));
    }
    lay.Win_FileCount(w, p, 1) = int16_t(kinds.size());
}

// Writes a title from column 1 on, after blanking the page record. The width comes from the byte
// length, which equals the number of characters for ASCII titles like those used here. An empty
// title writes zero columns.
void setTitle(int p, const char *title)
{
    PageRecord &rec = layout().Page_Rec(p, 1);
    blankPage(rec, layout());
    setColumns(rec.PageInfo, 1, int(qstrlen(title)), s(title));
}

// Two play pages and the four function pages:
//   page 1 "News" + blanks, window 0 with 3 items, window 1 without items;
//   page 2 a title of 12 characters, no windows;
//   top fixed area (3) 1 window, background area (4) none, insertion area (5)
//   2 windows, text notice area (6) 1 window (never shown).
void smallLayout()
{
    LayoutState &lay = layout();
    lay.Screen_Count = 1;
    QM_Global_Screen_Redim(); // the per-screen play tables
    lay.Cur_Screen = 1;
    // The function pages are numbered right after the play pages, so a count of 2 makes them pages
    // 3 to 6. The addWindow calls below depend on that numbering.
    lay.Screen_PageCount(1) = 2;
    // The padding to ten columns shows that trailing blanks are dropped from the node text, which
    // becomes "01News". The 12 characters of page 2 show the cut after ten: "02ABCDEFGHIJ".
    setTitle(1, "News      ");
    setTitle(2, "ABCDEFGHIJKL");
    addWindow(1, {"01", "03", "07"});
    addWindow(1, {});
    addWindow(3, {"02"});
    addWindow(5, {});
    addWindow(5, {"10", "10"});
    addWindow(6, {"01"});
    // The selection is set last and explicitly, so a test that starts from this layout has page 1,
    // window 0, item 0 as its known starting point.
    lay.Cur_Page = 1;
    lay.Cur_Win = 0;
    lay.Cur_File = 0;
}

// The page tree expected for smallLayout. A page key is "p" and three digits, and a window key
// adds three digits for the zero-based window, so p001001 is the second window of page 1. The text
// counts windows from 1 and gives the number of items in brackets: "02Win(0)". Function pages
// carry "00" instead of a page number. The pictures are 1 and 2 for the roots, 3 for play pages, 4
// for function pages and 5 for windows.
std::vector<TreeNode> smallTree()
{
    return {
        {s("r00"), {}, s("Play Page"), 1},
        {s("p001"), s("r00"), s("01News"), 3},
        {s("p001000"), s("p001"), s("01Win(3)"), 5},
        {s("p001001"), s("p001"), s("02Win(0)"), 5},
        {s("p002"), s("r00"), s("02ABCDEFGHIJ"), 3},
        {s("r01"), {}, s("Work Page"), 2},
        {s("p003"), s("r01"), s("00Top fixed area"), 4},
        {s("p003000"), s("p003"), s("01Win(1)"), 5},
        {s("p004"), s("r01"), s("00Background area"), 4},
        {s("p005"), s("r01"), s("00Insertion area"), 4},
        {s("p005000"), s("p005"), s("01Win(0)"), 5},
        {s("p005001"), s("p005"), s("02Win(2)"), 5},
    };
}

void expectNodes(const std::vector<TreeNode> &got, const std::vector<TreeNode> &want)
{
    // A different size ends the helper here, so the loop cannot index past the end of got.
    // ASSERT_EQ returns from this function alone; the calling test goes on with its next line.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].key, want[i].key) << "node " << i;
        EXPECT_EQ(got[i].parent, want[i].parent) << "node " << i;
        EXPECT_EQ(got[i].text, want[i].text) << "node " << i;
        EXPECT_EQ(got[i].picture, want[i].picture) << "node " << i;
    }
}

} // namespace

TEST(TreeBuild, SmallLayoutGivesEveryNodeInOrderAndNoTextNoticeArea)
{
    smallLayout();
    Tools_Add_TreePage(1);
    expectNodes(treeModel().pageNodes, smallTree());
    EXPECT_EQ(treeModel().pageSelected, s("p001"));
    // Comparing the first four characters covers the page node and any window nodes below it. Page
    // 6 does have a window in this layout, so its absence is not just due to an empty page.
    for (const TreeNode &n : treeModel().pageNodes)
        EXPECT_NE(n.key.left(4), s("p006")) << "the text notice area has no node";
}

TEST(TreeBuild, LayoutWithoutWindowsAndWithoutPlayPages)
{
    // Cur_Page is deliberately not set: the test relies on it being 0 on entry, which the rebuild
    // turns into 1 because a play page exists. With one play page the function pages start at
    // p002.
    layout().Cur_Screen = 1;
    layout().Screen_PageCount(1) = 1;
    setTitle(1, "");
    Tools_Add_TreePage(1);
    expectNodes(treeModel().pageNodes, {
                                           {s("r00"), {}, s("Play Page"), 1},
                                           {s("p001"), s("r00"), s("01"), 3},
                                           {s("r01"), {}, s("Work Page"), 2},
                                           {s("p002"), s("r01"), s("00Top fixed area"), 4},
                                           {s("p003"), s("r01"), s("00Background area"), 4},
                                           {s("p004"), s("r01"), s("00Insertion area"), 4},
                                       });
    EXPECT_EQ(layout().Cur_Page, 1) << "Cur_Page 0 with a play page present selects page 1";
    EXPECT_EQ(treeModel().pageSelected, s("p001"));

    // No play pages at all: the function pages are still listed, nothing is
    // selected and no error is reported.
    ctx().reset();
    layout().Cur_Screen = 1;
    // The page count stays at 0 after the reset, so page 3 here is the insertion area. The rebuild
    // must lower the selection to 0, as there is no play page to fall back to.
    layout().Cur_Page = 3;
    int errors = 0;
    treeModel().hooks.Tree_Error = [&](const QString &, bool) { ++errors; };
    Tools_Add_TreePage(1);
    expectNodes(treeModel().pageNodes, {
                                           {s("r00"), {}, s("Play Page"), 1},
                                           {s("r01"), {}, s("Work Page"), 2},
                                           {s("p001"), s("r01"), s("00Top fixed area"), 4},
                                           {s("p002"), s("r01"), s("00Background area"), 4},
                                           {s("p003"), s("r01"), s("00Insertion area"), 4},
                                       });
    EXPECT_EQ(layout().Cur_Page, 0);
    EXPECT_TRUE(treeModel().pageSelected.isEmpty());
    EXPECT_EQ(errors, 0);
}

TEST(TreeBuild, WildCountsNeverReachPastTheSlots)
{
    LayoutState &lay = layout();
    lay.Cur_Screen = 1;
    // Each count is out of range in its own way: too many pages, too many windows and a negative
    // number of items. The tree has to limit them while building, not trust the layout.
    lay.Screen_PageCount(1) = 32000;
    lay.Page_WinCount(1, 1) = 500;
    lay.Win_FileCount(0, 1, 1) = -7;
    lay.Cur_Page = 1;
    Tools_Add_TreePage(1);
    const auto &nodes = treeModel().pageNodes;
    ASSERT_FALSE(nodes.empty());
    // Counting by parent picks out the windows of page 1: the 500 claimed windows are cut to the
    // WinSlots that exist.
    EXPECT_EQ(
        std::count_if(nodes.begin(), nodes.end(), [](const TreeNode &n) { return n.parent == s("p001"); }),
        WinSlots);
    // Nodes 0 and 1 are the root and page 1, so node 2 is the first window. Its item count of -7
    // is shown as 0.
    EXPECT_EQ(nodes[2].text, s("01Win(0)"));
    // The play pages are cut to Max_Page and three function pages follow, so the last node belongs
    // to page Max_Page + 3. Taking four characters makes the check hold for a page node as well as
    // a window node.
    EXPECT_EQ(nodes.back().key.left(4), Tree_PageKey(Max_Page + 3));
    Tools_Add_TreeFile(1, 0);
    EXPECT_TRUE(treeModel().fileNodes.empty());
}

TEST(TreeBuild, SelectionIsLoweredByTheFullRebuild)
{
    smallLayout();
    LayoutState &lay = layout();
    // With two play pages, 3 is above the play page count, so the full rebuild lowers it to 2.
    lay.Cur_Page = 3; // the top fixed area
    Tools_Add_TreePage(1);
    EXPECT_EQ(lay.Cur_Page, 2) << "a function page gives way to the last play page";
    EXPECT_EQ(treeModel().pageSelected, s("p002"));

    lay.Cur_Page = 1;
    // Page 1 has windows 0 and 1, so 9 is lowered to 1. The selected node is still p001 and not
    // p001001.
    lay.Cur_Win = 9;
    Tools_Add_TreePage(1);
    EXPECT_EQ(lay.Cur_Win, 1);
    EXPECT_EQ(treeModel().pageSelected, s("p001")) << "the full rebuild selects the page, never a window";
}

TEST(ItemTree, NodeTextsPicturesAndWrittenBackNames)
{
    // One item with its expected node. Building the nodes also writes to the page record, so
    // titleAfter and kindAfter give the stored values afterwards. For known kinds the picture is
    // the kind plus 2, for example 3 for kind 01 and 22 for kind 20.
    struct Case {
        const char *name;
        const char *kind;
        const char *title;
        // The path is the shown text for some kinds. Kind 05 shows it whole, while kinds 13 and 17
        // show its first 15 characters: "/usr/bin/some-long-tool" gives "/usr/bin/some-l". Without
        // a path, kind 17 falls back to "Process3".
        const char *path;
        // Matters for the unknown kinds at the end of the table: the node shows the first nine
        // characters of this text, "0123456789abc" giving "012345678", and the stored kind becomes
        // 01. The title is left empty, and an empty text gives an empty node rather than "TEXT3".
        const char *fileText;
        const char *shown;
        int picture;
        // Default names are written back for some kinds and not for others: an untitled text item
        // is stored as "TEXT3", while an untitled flash item shows "FLASH File3" and keeps its
        // empty title. Kinds 07 and 11 show the default name even over a title, which stays as it
        // was.
        const char *titleAfter;
        const char *kindAfter;
    };
    // Each case is the third item of window 0 of page 1, after two text items.
    const Case cases[] = {
        {"text empty title", "01", "", "", "", "TEXT3", 3, "TEXT3", "01"},
        {"text with title", "01", "Hello", "", "", "Hello", 3, "Hello", "01"},
        {"rich text", "02", "", "", "", "RTF3", 4, "RTF3", "02"},
        {"picture", "03", "", "", "", "PICTURE3", 5, "PICTURE3", "03"},
        {"text file", "04", "", "", "", "Text File3", 6, "Text File3", "04"},
        {"word path", "05", "x", "/data/a very long document name.doc", "",
         "/data/a very long document name.doc", 7, "x", "05"},
        {"excel", "06", "", "b.xls", "", "b.xls", 8, "", "06"},
        {"video ignores title", "07", "Mine", "", "", "Video File3", 9, "Mine", "07"},
        {"flash", "08", "", "", "", "FLASH File3", 10, "", "08"},
        {"music", "09", "", "", "", "Music File3", 11, "", "09"},
        {"clock", "10", "", "", "", "TIME3", 12, "TIME3", "10"},
        {"graphic", "11", "T", "", "", "DRAW3", 13, "T", "11"},
        {"capture", "12", "", "", "", "Video3", 14, "", "12"},
        {"web first 15", "13", "", "http://example.com/page", "", "http://example.", 15, "", "13"},
        {"table", "14", "", "", "", "TABLE3", 16, "TABLE3", "14"},
        {"powerpoint", "15", "", "c.ppt", "", "c.ppt", 17, "", "15"},
        {"database", "16", "", "", "", "Database3", 18, "Database3", "16"},
        {"program path", "17", "", "/usr/bin/some-long-tool", "", "/usr/bin/some-l", 19, "", "17"},
        {"program no path", "17", "", "", "", "Process3", 19, "", "17"},
        {"field", "18", "", "", "", "FIELD3", 20, "FIELD3", "18"},
        {"table text", "19", "", "", "", "TABLE TEXT3", 21, "TABLE TEXT3", "19"},
        {"chart", "20", "", "", "", "GRAPH3", 22, "GRAPH3", "20"},
        {"kind 99", "99", "", "", "0123456789abc", "012345678", 3, "", "01"},
        {"kind 00", "00", "", "", "short", "short", 3, "", "01"},
        {"kind blank", "  ", "", "", "abc", "abc", 3, "", "01"},
        {"kind 21", "21", "", "", "", "", 3, "", "01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, addWindow would append a further window on each pass, while the slot
        // below addresses window 0. The names written back by the previous case would remain too.
        ctx().reset();
        layout().Cur_Screen = 1;
        layout().Screen_PageCount(1) = 1;
        addWindow(1, {"01", "01", c.kind});
        PageRecord &rec = layout().Page_Rec(1, 1);
        const int k = itemSlot(2, 0);
        // These fields are filled after addWindow, because that call blanks the item record first.
        rec.FileTitle(k) = s(c.title);
        rec.FilePath(k) = s(c.path);
        rec.FileText(k) = s(c.fileText);
        const std::vector<TreeNode> nodes = Tree_FileNodes(1, 1, 0);
        ASSERT_EQ(nodes.size(), 3u);
        EXPECT_EQ(nodes[0].text, s("TEXT1"));
        EXPECT_EQ(nodes[2].text, s(c.shown));
        EXPECT_EQ(nodes[2].picture, c.picture);
        // The item tree is a flat list: its nodes have neither key nor parent and are addressed by
        // position.
        EXPECT_TRUE(nodes[2].key.isEmpty() && nodes[2].parent.isEmpty());
        EXPECT_EQ(rec.FileTitle(k), s(c.titleAfter));
        EXPECT_EQ(columns(rec.FileInfo(k), 1, 2), s(c.kindAfter));
        EXPECT_EQ(rec.FileInfo(k).size(), 200) << "the repair keeps the field's width";
        // Writing back names and kinds while building the tree must not mark screen 1 as modified.
        EXPECT_EQ(layout().Screen_Modified[1], 0);
    }
}

TEST(ItemTree, CurFileIsClampedAndAWindowlessPageLeavesItAlone)
{
    smallLayout();
    LayoutState &lay = layout();
    // Cur_File counts from 0 and fileSelected from 1, with 0 for no selection. Three items
    // therefore lower 7 to 2 and select node 3.
    lay.Cur_File = 7;
    Tools_Add_TreeFile(1, 0);
    EXPECT_EQ(treeModel().fileNodes.size(), 3u);
    EXPECT_EQ(lay.Cur_File, 2);
    EXPECT_EQ(treeModel().fileSelected, 3);

    // An out-of-range value makes the difference visible: with no items there is nothing to clamp
    // to, so 5 stays instead of becoming 0 or -1.
    lay.Cur_File = 5;
    Tools_Add_TreeFile(1, 1); // a window without items
    EXPECT_TRUE(treeModel().fileNodes.empty());
    EXPECT_EQ(treeModel().fileSelected, 0);
    EXPECT_EQ(lay.Cur_File, 5);

    Tools_Add_TreeFile(2, 0); // a page without windows
    EXPECT_TRUE(treeModel().fileNodes.empty());
    EXPECT_EQ(lay.Cur_File, 5);
}

namespace {

// The refreshes a click called.
struct Calls {
    int pageList = 0;
    int canvas = 0;
    int stateReset = 0;
    // Keeps the sequence of states, so a test can look at the last one after a click.
    std::vector<bool> addPage;
    // The hooks capture this object's address, so it must stay in place and outlive the clicks
    // that call them.
    void install()
    {
        TreeHooks &h = treeModel().hooks;
        h.Win_PageList = [this](int16_t) { ++pageList; };
        h.Form_Play_LIST_UpDn = [this] { ++canvas; };
        h.Win_StateReset = [this] { ++stateReset; };
        h.Add_Page_Enable = [this](bool on) { addPage.push_back(on); };
    }
};

} // namespace

TEST(PageClick, ClickRules)
{
    // One click and the state expected after it. The steps of a case run on the same layout, so
    // each starts from the selection the previous one left. The level is 0 for a page node and 1
    // for a window node.
    struct Step {
        const char *key;
        bool playing;
        int page, win, file, level;
        bool pageList;
        bool addPage;
        bool jump;
        size_t items; // nodes of the item tree afterwards
    };
    struct Case {
        const char *name;
        int startPage, startWin, startFile;
        std::vector<Step> steps;
    };
    // A click on a window of another page changes the page and resets window and item to 0, so
    // p001001 first shows the three items of window 0. The same click again finds the page current
    // and takes window 1, which is empty. While playing, a page change also requests a jump, and a
    // click within the current page leaves the page list alone.
    const std::vector<Case> cases = {
        {"window of another page, then again",
         2,
         0,
         4,
         {{"p001001", false, 1, 0, 0, 1, true, true, false, 3},
          {"p001001", false, 1, 1, 0, 1, true, true, false, 0}}},
        {"page of the current page keeps the item",
         1,
         0,
         2,
         {{"p001", false, 1, 0, 2, 0, true, true, false, 3}}},
        {"r00 gives page 1", 2, 0, 0, {{"r00", false, 1, 0, 0, 0, true, true, false, 3}}},
        {"r01 gives the top fixed area, a play page enables again",
         1,
         0,
         0,
         {{"r01", false, 3, 0, 0, 0, true, false, false, 1},
          {"p003000", false, 3, 0, 0, 1, true, false, false, 1},
          {"p005001", false, 5, 0, 0, 1, true, false, false, 0},
          {"p002", false, 2, 0, 0, 0, true, true, false, 0}}},
        {"while playing: another page jumps", 2, 0, 0, {{"p001001", true, 1, 0, 0, 1, true, true, true, 3}}},
        {"while playing: a window of the current page",
         1,
         0,
         1,
         {{"p001001", true, 1, 1, 1, 1, false, true, false, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ctx().reset();
        smallLayout();
        Calls calls;
        calls.install();
        LayoutState &lay = layout();
        // The tree must exist before a click can find a node. It is built before the start values
        // are set, because the full rebuild adjusts the selection itself.
        Tools_Add_TreePage(1);
        lay.Cur_Page = int16_t(c.startPage);
        lay.Cur_Win = int16_t(c.startWin);
        lay.Cur_File = int16_t(c.startFile);
        // A value other than the expected 0, so the check below proves that the click wrote it.
        lay.Cur_SelSource = 2;
        for (const Step &st : c.steps) {
            SCOPED_TRACE(st.key);
            sys().Play_State = st.playing ? 1 : 0;
            // Cleared before each step, so a jump found afterwards comes from this click.
            play::Screen_PageJump(1) = 0;
            // The counters run on through all steps of a case; the difference isolates the current
            // click.
            const int before = calls.pageList;
            const PageClick r = TreeViewPage_NodeClick(s(st.key));
            EXPECT_EQ(lay.Cur_Page, st.page);
            EXPECT_EQ(lay.Cur_Win, st.win);
            EXPECT_EQ(lay.Cur_File, st.file);
            EXPECT_EQ(lay.Cur_SelLevel, st.level);
            EXPECT_EQ(Tree_OptTab(), st.level);
            EXPECT_EQ(lay.Cur_SelSource, 0);
            if (r.pageChanged) {
                EXPECT_EQ(lay.Screen_CurPage[1], st.page);
            }
            EXPECT_EQ(calls.pageList - before, st.pageList ? 1 : 0);
            EXPECT_EQ(r.pageListCalled, st.pageList);
            // Stops before back() is called on an empty vector, which would be undefined.
            ASSERT_FALSE(calls.addPage.empty());
            EXPECT_EQ(calls.addPage.back(), st.addPage);
            EXPECT_EQ(treeModel().addPageEnabled, st.addPage);
            EXPECT_EQ(play::Screen_PageJump(1), st.jump ? 1 : 0);
            EXPECT_EQ(treeModel().fileNodes.size(), st.items);
        }
    }
}

TEST(ItemClick, SetsTheItemAndCallsTheCanvas)
{
    smallLayout();
    Calls calls;
    calls.install();
    LayoutState &lay = layout();
    lay.Cur_Layer = 1;
    Tools_Add_TreePage(1);
    // The window click puts the three items of window 0 into the item tree, so the item clicks
    // below have nodes to refer to.
    TreeViewPage_NodeClick(s("p001000"));

    // The argument is the node's position counted from 1, so 3 sets Cur_File to 2.
    TreeViewFile_NodeClick(3);
    EXPECT_EQ(lay.Cur_File, 2);
    EXPECT_EQ(lay.Cur_SelSource, 1);
    EXPECT_EQ(lay.Cur_SelLevel, 2);
    EXPECT_EQ(Tree_OptTab(), 2);
    EXPECT_EQ(play::Win_CurFile(0, 1, 1), 2);
    // The counters also cover the window click above. Together the two clicks make one state reset
    // and one canvas refresh.
    EXPECT_EQ(calls.stateReset, 1);
    EXPECT_EQ(calls.canvas, 1);

    sys().Play_State = 1; // while playing the window's shown item stays
    TreeViewFile_NodeClick(1);
    EXPECT_EQ(lay.Cur_File, 0);
    EXPECT_EQ(play::Win_CurFile(0, 1, 1), 2);
    // Still 1: an item click while playing does not reset the state, though it moves the selection
    // and refreshes the canvas.
    EXPECT_EQ(calls.stateReset, 1);
    EXPECT_EQ(calls.canvas, 2);
}

TEST(Refresh, ListUpDnSelectsWithoutChangingTheSelection)
{
    smallLayout();
    LayoutState &lay = layout();
    Tools_Add_TreePage(1);
    lay.Cur_Page = 1;
    lay.Cur_Win = 0;
    lay.Cur_File = 1;
    // Tree_OptTab decides what LIST_UpDn selects: 1 takes the node of the current window, 0 that
    // of the current page.
    Tree_OptTab() = 1;
    EXPECT_TRUE(LIST_UpDn());
    EXPECT_EQ(treeModel().pageSelected, s("p001000"));
    EXPECT_EQ(treeModel().fileSelected, 2);
    EXPECT_EQ(sys().Sys_Loading, -1);

    // The window frame on a page without windows: ends silently, item tree unchanged.
    int errors = 0;
    treeModel().hooks.Tree_Error = [&](const QString &, bool) { ++errors; };
    lay.Cur_Page = 2;
    EXPECT_FALSE(LIST_UpDn());
    EXPECT_EQ(treeModel().pageSelected, s("p001000"));
    EXPECT_EQ(treeModel().fileNodes.size(), 3u);
    // The loading flag must return to -1 on the failing path too, not just after a successful
    // refresh.
    EXPECT_EQ(sys().Sys_Loading, -1);
    EXPECT_EQ(errors, 0);

    Tree_OptTab() = 0;
    EXPECT_TRUE(LIST_UpDn());
    EXPECT_EQ(treeModel().pageSelected, s("p002"));
    // Page 2 has no windows, so selecting it through the page frame empties the item tree, whereas
    // the failed window refresh above left the three old items in place.
    EXPECT_TRUE(treeModel().fileNodes.empty());
}

TEST(Rebuild, LayoutEditedThenRebuilt)
{
    smallLayout();
    LayoutState &lay = layout();
    Tools_Add_TreePage(1);
    TreeViewPage_NodeClick(s("p001001"));
    ASSERT_EQ(lay.Cur_Win, 1);

    // A third window on page 1: only that page's window nodes are rebuilt.
    addWindow(1, {"09"});
    // The new window has index 2. Tools_Add_TreeWin selects the window in Cur_Win, unlike the full
    // rebuild, which selects the page.
    lay.Cur_Win = 2;
    Tools_Add_TreeWin(1);
    std::vector<TreeNode> want = smallTree();
    // Position 4 lies behind the root, page 1 and its two windows, directly before p002.
    want.insert(want.begin() + 4, {s("p001002"), s("p001"), s("03Win(1)"), 5});
    expectNodes(treeModel().pageNodes, want);
    EXPECT_EQ(treeModel().pageSelected, s("p001002"));

    // Window 2 gone again, Cur_Win beyond the count: lowered to the last window.
    lay.Page_WinCount(1, 1) = 2;
    Tools_Add_TreeWin(1);
    expectNodes(treeModel().pageNodes, smallTree());
    EXPECT_EQ(lay.Cur_Win, 1);
    EXPECT_EQ(treeModel().pageSelected, s("p001001"));

    // Every window of page 1 removed: the page node is selected.
    lay.Page_WinCount(1, 1) = 0;
    Tools_Add_TreeWin(1);
    EXPECT_EQ(treeModel().pageSelected, s("p001"));

    // A third play page: the function pages move up one key.
    lay.Page_WinCount(1, 1) = 2;
    lay.Screen_PageCount(1) = 3;
    // Page 3 was the top fixed area while there were two play pages. The page count alone decides
    // the role of a number, so the record is blanked and titled as a play page.
    setTitle(3, "Third");
    Tools_Add_TreePage(1);
    const auto &nodes = treeModel().pageNodes;
    // The lambda searches the live node list on each call, so it also sees the tree after the
    // later rebuild. Iterators from before a rebuild must not be kept.
    auto find = [&](const char *key) {
        return std::find_if(nodes.begin(), nodes.end(), [&](const TreeNode &n) { return n.key == s(key); });
    };
    ASSERT_NE(find("p003"), nodes.end());
    EXPECT_EQ(find("p003")->parent, s("r00"));
    EXPECT_EQ(find("p003")->text, s("03Third"));
    ASSERT_NE(find("p004"), nodes.end());
    EXPECT_EQ(find("p004")->text, s("00Top fixed area"));
    EXPECT_EQ(find("p006")->text, s("00Insertion area"));
    EXPECT_EQ(find("p007"), nodes.end());

    // A title edited, then rebuilt.
    setColumns(lay.Page_Rec(2, 1).PageInfo, 1, 10, s("Weather   "));
    Tools_Add_TreePage(1);
    EXPECT_EQ(find("p002")->text, s("02Weather"));
}

TEST(Rebuild, ListInitSetsTheLoadingGuardBack)
{
    smallLayout();
    // LIST_Init builds the page tree by itself; no Tools_Add_TreePage call precedes it.
    LIST_Init();
    EXPECT_EQ(sys().Sys_Loading, -1);
    expectNodes(treeModel().pageNodes, smallTree());
}

TEST(Rebuild, AMissingNodeIsReportedAndChangesNothing)
{
    smallLayout();
    LayoutState &lay = layout();
    Tools_Add_TreePage(1);
    std::vector<std::pair<QString, bool>> errors;
    treeModel().hooks.Tree_Error = [&](const QString &t, bool programBox) {
        errors.push_back({t, programBox});
    };

    // The text notice area has no node: its windows cannot be rebuilt.
    Tools_Add_TreeWin(6);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0].first.isEmpty());
    EXPECT_FALSE(errors[0].second) << "the window rebuild reports in the platform's box";
    expectNodes(treeModel().pageNodes, smallTree());

    // A key beyond every page slot: the click is reported and selects nothing new.
    lay.Cur_Page = 2;
    TreeViewPage_NodeClick(s("p999"));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[1].second) << "the page click reports in the program's box";
    EXPECT_EQ(lay.Cur_Page, 2);
}
