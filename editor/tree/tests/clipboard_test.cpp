// The one-slot clipboards: the plain copies and the copy, cut and paste
// commands on a small two-screen layout, checked after every step for dense
// lists, counts in their limits and function pages in place.
#include "editor/tree/clipboard.h"

#include "editor/tree/treemodel.h"
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace qm;
using namespace qm::editor;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// Window w of page p of screen sc gets the items named (their FileText), at the given place.
void addWindow(int sc, int p, std::vector<const char *> names, int left = 10, int top = 10)
{
    // The old window count becomes the index of the new window and the count grows by one, so
    // repeated calls append: the first call on a page fills window 0, the next window 1. The limit
    // Max_Win is left to the caller.
    LayoutState &lay = layout();
    const int w = lay.Page_WinCount(p, sc)++;
    PageRecord &rec = lay.Page_Rec(p, sc);
    blankWindow(rec, w, lay);
    setColumns(rec.WinInfo(w), 1, 2, s("00"));
    rec.WinLeft(w) = left;
    rec.WinTop(w) = top;
    // Width and height carry the window index, 100 and 50 for window 0, 101 and 51 for window 1,
    // so a pasted window shows by its size which one it came from.
    rec.WinWidth(w) = 100 + w;
    rec.WinHeight(w) = 50 + w;
    rec.WinPic(w) = QStringLiteral("001pic%1.jpg").arg(w);
    for (size_t i = 0; i < names.size(); ++i) {
        // Items of a page share one flat table, and itemSlot turns item and window into the index
        // there. The item count set after the loop decides how many of these slots belong to the
        // window.
        const int k = itemSlot(int(i), w);
        blankItem(rec, k, lay);
        setColumns(rec.FileInfo(k), 1, 2, s("01"));
        rec.FileText(k) = s(names[i]);
        rec.FileTitle(k) = s(names[i]);
        rec.FilePath(k) = QStringLiteral("path-") + s(names[i]);
    }
    lay.Win_FileCount(w, p, sc) = int16_t(names.size());
}

// Blanks the page record before writing the title from column 1, so nothing of an earlier record
// stays. Call it before addWindow, because what the record held is gone afterwards.
void setTitle(int sc, int p, const QString &title)
{
    PageRecord &rec = layout().Page_Rec(p, sc);
    blankPage(rec, layout());
    setColumns(rec.PageInfo, 1, title.size(), title);
}
// Reads the ten title columns through the const accessor and cuts the blanks. A title longer than
// ten characters would come back shortened and fail to compare.
QString titleOf(int sc, int p)
{
    return columns(std::as_const(layout()).Page_Rec(p, sc).PageInfo, 1, 10).trimmed();
}

// Screen 1: page 1 "News" (window 0: A B C, window 1: none), page 2 "Weather"
// (window 0: W), function pages TOP (1 window), BACK, INS, NOTE (1 window).
// Screen 2: page 1 "Other" with one window holding X.
void twoScreens()
{
    // The screen count is set before the tables are sized, and the page counts, titles and windows
    // are filled in after that.
    LayoutState &lay = layout();
    lay.Screen_Count = 2;
    QM_Global_Screen_Redim();
    lay.Cur_Screen = 1;
    lay.Screen_PageCount(1) = 2;
    const char *titles[] = {"News", "Weather", "TOP", "BACK", "INS", "NOTE"};
    // With two play pages, the entries 3 to 6 are the function pages: they have no fixed index and
    // start right behind the last play page. Tests that select page 3 mean TOP, and page 4 is
    // BACK, which has no window.
    for (int p = 1; p <= 6; ++p)
        setTitle(1, p, s(titles[p - 1]));
    addWindow(1, 1, {"A", "B", "C"});
    addWindow(1, 1, {}, 30, 40);
    addWindow(1, 2, {"W"});
    addWindow(1, 3, {"T"});
    addWindow(1, 6, {"N"});
    lay.Screen_PageCount(2) = 1;
    // Screen 2 has one play page, so its function pages stand at 2 to 5 with the titles F2 to F5.
    // The differing names show whether a paste into this screen moved its own function pages.
    for (int p = 1; p <= 5; ++p)
        setTitle(2, p, p == 1 ? s("Other") : s("F%1").arg(p));
    addWindow(2, 1, {"X"});
    lay.Cur_Page = 1;
    lay.Cur_Win = 0;
    lay.Cur_File = 0;
    Tools_Add_TreePage(1);
}

// Puts the selection in place as a click would leave it. Level 0 is a page, 1 a window, 2 an item;
// source 1 is the item tree and 2 the canvas. Cur_Screen must be set beforehand, since the tree is
// built for that screen, and the selection is written after the build so that these values are the
// ones that stand.
void select(int16_t page, int16_t win, int16_t file, int16_t level, int16_t source)
{
    LayoutState &lay = layout();
    Tools_Add_TreePage(lay.Cur_Screen);
    lay.Cur_Page = page;
    lay.Cur_Win = win;
    lay.Cur_File = file;
    lay.Cur_SelLevel = level;
    lay.Cur_SelSource = source;
    // The tree mark must agree with the level: page 1 gives the page key p001, and window 2 of
    // page 1 gives p001002. An item selection marks its window, as items are not in the page tree.
    treeModel().pageSelected = level == 0 ? Tree_PageKey(page) : Tree_WinKey(page, win);
}

// Lists the item texts up to the window's count, so texts left in slots beyond it don't show. Note
// the accessor takes window, page, screen, the reverse of this function's order.
QStringList itemNames(int sc, int p, int w)
{
    QStringList out;
    const LayoutState &lay = layout();
    for (int i = 0; i < lay.Win_FileCount(w, p, sc); ++i)
        out << lay.Page_Rec(p, sc).FileText(itemSlot(i, w));
    return out;
}

// Counts in limits, the four function pages right behind the play pages.
void expectSound(int sc, const QStringList &functionTitles)
{
    // The page count is asserted first because it bounds the loop below. A failed ASSERT leaves
    // this helper but not the calling test, which goes on with its next line.
    const LayoutState &lay = layout();
    const int n = lay.Screen_PageCount(sc);
    ASSERT_GE(n, 0);
    ASSERT_LE(n, Max_Page);
    // Runs from page 0 through the four function pages: with two play pages that is 0 to 6.
    for (int p = 0; p <= n + 4; ++p) {
        EXPECT_GE(lay.Page_WinCount(p, sc), 0) << "page " << p;
        EXPECT_LE(lay.Page_WinCount(p, sc), Max_Win) << "page " << p;
        for (int w = 0; w < lay.Page_WinCount(p, sc); ++w) {
            EXPECT_GE(lay.Win_FileCount(w, p, sc), 0);
            EXPECT_LE(lay.Win_FileCount(w, p, sc), Max_File);
        }
    }
    for (int i = 0; i < functionTitles.size(); ++i)
        EXPECT_EQ(titleOf(sc, n + 1 + i), functionTitles[i]) << "function page " << i;
}
const QStringList Functions1{s("TOP"), s("BACK"), s("INS"), s("NOTE")};

// Records message boxes instead of showing them. The hook keeps a pointer to this object, so it
// must live as long as calls that may show a box are made, and must not be copied.
struct Boxes {
    std::vector<QString> texts, titles;
    Boxes()
    {
        msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            texts.push_back(text);
            titles.push_back(title);
        };
    }
};

// ---- copy and paste, one case per level and selection --------------------------------

struct PasteCase {
    // Becomes the end of the test's name in gtest, so it has to be unique and made of letters,
    // digits and underscores.
    const char *name;
    int16_t page, win, file, level, source; // selection at copy and paste
    // The level that Clip_SelLevel must work out from level and source alone; the copy and paste
    // that follow are called without a level and depend on it.
    ClipLevel expectLevel;
    int16_t wantPage, wantWin, wantFile; // selection after the paste
    std::function<void()> check;         // the layout after the paste
};

class CopyPaste : public ::testing::TestWithParam<PasteCase> {};

// Runs one selection through copy and paste without naming a level. The copy must leave both the
// document and the modified flag alone; the paste must set the flag, select the new entry, and
// remember its page as the screen's current one. The check of the case then looks at the layout
// itself.
TEST_P(CopyPaste, CopiesTheSelectedEntryAndPastesItAsANewOne)
{
    const PasteCase &c = GetParam();
    twoScreens();
    Boxes boxes;
    select(c.page, c.win, c.file, c.level, c.source);
    EXPECT_EQ(Clip_SelLevel(), c.expectLevel);
    // A full copy of the screen, not a reference, otherwise the comparison after the copy would
    // set the layout against itself.
    const ScreenLayout before = layout().screen(1);
    ASSERT_EQ(Clip_Copy(), ClipResult::Done);
    EXPECT_TRUE(before.sameDocument(layout().screen(1))) << "a copy changes nothing";
    EXPECT_EQ(layout().Screen_Modified[1], 0);

    ASSERT_EQ(Clip_Paste(), ClipResult::Done);
    EXPECT_TRUE(boxes.texts.empty());
    const LayoutState &lay = layout();
    EXPECT_EQ(lay.Cur_Page, c.wantPage);
    EXPECT_EQ(lay.Cur_Win, c.wantWin);
    EXPECT_EQ(lay.Cur_File, c.wantFile);
    EXPECT_EQ(lay.Screen_Modified[1], 1);
    EXPECT_EQ(lay.Screen_CurPage[1], c.wantPage);
    c.check();
    expectSound(1, Functions1);
}

INSTANTIATE_TEST_SUITE_P(
    Clipboards, CopyPaste,
    ::testing::Values(
        PasteCase{"PageAfterTheCurrentOne", 1, 0, 0, 0, 0, ClipLevel::Page, 2, 0, 0,
                  [] {
                      // The copy of News goes in at page 2, so Weather moves from 2 to 3 and the
                      // function pages from 3 to 6 on to 4 to 7.
                      const LayoutState &lay = layout();
                      EXPECT_EQ(lay.Screen_PageCount(1), 3);
                      EXPECT_EQ(titleOf(1, 2), s("News"));
                      EXPECT_EQ(titleOf(1, 3), s("Weather"));
                      EXPECT_EQ(lay.Page_WinCount(2, 1), 2);
                      EXPECT_EQ(itemNames(1, 2, 0), (QStringList{s("A"), s("B"), s("C")}));
                      // The source's second window has no items; its zero count has to come along
                      // with the record, which doesn't hold the counts.
                      EXPECT_EQ(lay.Win_FileCount(1, 2, 1), 0);
                      EXPECT_EQ(lay.Page_Rec(2, 1), lay.Page_Rec(1, 1));
                      EXPECT_EQ(treeModel().pageSelected, s("p002"));
                  }},
        PasteCase{"PageFromTheTopFixedAreaGoesInAsPage2", 3, 0, 0, 0, 0, ClipLevel::Page, 2, 0, 0,
                  [] {
                      // Page 3 is TOP, a function page. A copy placed right after it would be page
                      // 4, amid the function pages, so it goes in among the play pages as page 2
                      // instead, and the original TOP moves on to page 4.
                      const LayoutState &lay = layout();
                      EXPECT_EQ(lay.Screen_PageCount(1), 3);
                      EXPECT_EQ(titleOf(1, 1), s("News"));
                      EXPECT_EQ(titleOf(1, 2), s("TOP"));
                      EXPECT_EQ(itemNames(1, 2, 0), QStringList{s("T")});
                  }},
        PasteCase{"WindowAsTheLastOne20PixelsOff", 1, 0, 0, 1, 0, ClipLevel::Window, 1, 2, 0,
                  [] {
                      const LayoutState &lay = layout();
                      const PageRecord &r = lay.Page_Rec(1, 1);
                      EXPECT_EQ(lay.Page_WinCount(1, 1), 3);
                      EXPECT_EQ(itemNames(1, 1, 2), (QStringList{s("A"), s("B"), s("C")}));
                      // The source window stands at 10, 10, and the paste shifts it 20 to the
                      // right and down so that it doesn't hide the original.
                      EXPECT_EQ(r.WinLeft(2), 30);
                      EXPECT_EQ(r.WinTop(2), 30);
                      EXPECT_EQ(r.WinWidth(2), 100);
                      EXPECT_EQ(r.WinHeight(2), 50);
                      EXPECT_EQ(r.WinInfo(2), r.WinInfo(0));
                      EXPECT_EQ(r.WinPic(2), s("001pic0.jpg"));
                      EXPECT_EQ(treeModel().pageSelected, s("p001002"));
                      EXPECT_EQ(treeModel().fileNodes.size(), 3u);
                      const auto &nodes = treeModel().pageNodes;
                      const auto node = std::find_if(nodes.begin(), nodes.end(),
                                                     [](const TreeNode &n) { return n.key == s("p001002"); });
                      ASSERT_NE(node, nodes.end());
                      // The leading 03 is the window index 2 counted from one; the number in
                      // brackets is its item count.
                      EXPECT_EQ(node->text, s("03Win(3)")) << "the tree shows the pasted item count";
                  }},
        PasteCase{"EmptyWindowOfAPage", 1, 1, 0, 1, 0, ClipLevel::Window, 1, 2, 0,
                  [] {
                      const LayoutState &lay = layout();
                      EXPECT_EQ(lay.Page_WinCount(1, 1), 3);
                      EXPECT_EQ(lay.Win_FileCount(2, 1, 1), 0);
                      // The source is window 1 at 30, 40, so the shift of 20 gives 50, 60. A
                      // window without items can be copied like one with items.
                      EXPECT_EQ(lay.Page_Rec(1, 1).WinLeft(2), 50);
                      EXPECT_EQ(lay.Page_Rec(1, 1).WinTop(2), 60);
                  }},
        PasteCase{"ItemFromTheItemTree", 1, 0, 1, 2, 1, ClipLevel::Item, 1, 0, 3,
                  [] {
                      // The item goes to the end of the list, not behind the selected one: B from
                      // slot 1 lands in slot 3.
                      EXPECT_EQ(itemNames(1, 1, 0), (QStringList{s("A"), s("B"), s("C"), s("B")}));
                      const PageRecord &r = layout().Page_Rec(1, 1);
                      EXPECT_EQ(r.FilePath(itemSlot(3, 0)), s("path-B"));
                      EXPECT_EQ(r.FileInfo(itemSlot(3, 0)), r.FileInfo(itemSlot(1, 0)));
                      // The item tree counts its nodes from one, so the item with index 3 is node
                      // 4.
                      EXPECT_EQ(treeModel().fileSelected, 4);
                  }},
        PasteCase{"ItemSelectedOnTheCanvas", 2, 0, 0, 2, 2, ClipLevel::Item, 2, 0, 1,
                  [] {
                      EXPECT_EQ(itemNames(1, 2, 0), (QStringList{s("W"), s("W")}));
                  }}),
    [](const ::testing::TestParamInfo<PasteCase> &i) { return std::string(i.param.name); });

// ---- cut ---------------------------------------------------------------------------

TEST(Clipboards, CutRemovesTheEntryAndAPasteBringsItBack)
{
    twoScreens();
    Boxes boxes;
    // Item B from the item tree: C moves into its place.
    select(1, 0, 1, 2, 1);
    EXPECT_EQ(Clip_CutLevel(), ClipLevel::Item);
    ASSERT_EQ(Clip_Cut(), ClipResult::Done);
    // The slots must stay dense: with B gone from slot 1, C moves down from slot 2 and the count
    // drops to two.
    EXPECT_EQ(itemNames(1, 1, 0), (QStringList{s("A"), s("C")}));
    EXPECT_EQ(layout().Screen_Modified[1], 1);
    // Clip_Rec has one record per level, 0 for pages, 1 for windows and 2 for items. A single item
    // lies in slot 0 whatever slot it came from.
    EXPECT_EQ(layout().Clip_Rec[2].FileText(0), s("B"));
    ASSERT_EQ(Clip_Paste(ClipLevel::Item), ClipResult::Done);
    // A paste appends, so B comes back as the last item and not in its old place between A and C.
    EXPECT_EQ(itemNames(1, 1, 0), (QStringList{s("A"), s("C"), s("B")}));

    // Window 0 of page 1 (window level through the canvas: delete's rule).
    select(1, 0, 0, 2, 2);
    // Copy and cut read this selection differently: an item picked on the canvas is copied as an
    // item, but cut takes its whole window.
    EXPECT_EQ(Clip_CutLevel(), ClipLevel::Window);
    ASSERT_EQ(Clip_Cut(), ClipResult::Done);
    EXPECT_EQ(layout().Page_WinCount(1, 1), 1);
    EXPECT_EQ(layout().Page_Rec(1, 1).WinLeft(0), 30) << "window 1 moved into its place";
    EXPECT_EQ(layout().Win_FileCount(0, 1, 1), 0);
    EXPECT_EQ(layout().Cur_File, 0);
    ASSERT_EQ(Clip_Paste(ClipLevel::Window), ClipResult::Done);
    // The window comes back as the last one, index 1, with its items in the order left by the item
    // step above.
    EXPECT_EQ(itemNames(1, 1, 1), (QStringList{s("A"), s("C"), s("B")}));

    // Page 1: Weather becomes page 1, the function pages move down behind it.
    select(1, 0, 0, 0, 0);
    ASSERT_EQ(Clip_Cut(), ClipResult::Done);
    EXPECT_EQ(layout().Screen_PageCount(1), 1);
    EXPECT_EQ(titleOf(1, 1), s("Weather"));
    expectSound(1, Functions1);
    // With one play page left the function pages stand at 2 to 5, so NOTE has moved from page 6 to
    // 5, and its window and item count must have moved with it.
    EXPECT_EQ(itemNames(1, 5, 0), QStringList{s("N")}) << "text notice area keeps its window";
    ASSERT_EQ(Clip_Paste(ClipLevel::Page), ClipResult::Done);
    EXPECT_EQ(layout().Screen_PageCount(1), 2);
    EXPECT_EQ(titleOf(1, 2), s("News"));
    EXPECT_EQ(layout().Page_WinCount(2, 1), 2);
    expectSound(1, Functions1);
    EXPECT_TRUE(boxes.texts.empty());
}

// A refused cut returns Nothing and shows no box. It must also leave the clipboard of that level
// empty, so the refusal has to come before the copy that a cut makes.
TEST(Clipboards, CutGuardsChangeNothing)
{
    struct Case {
        const char *name;
        std::function<void()> setUp;
        ClipLevel level;
    };
    const std::vector<Case> cases{
        {"function page", [] { select(3, 0, 0, 0, 0); }, ClipLevel::Page},
        {"play pages root",
         [] {
             select(1, 0, 0, 0, 0);
             // Set after select, which would overwrite it with the page key. Cur_Page still says 1
             // here, so the tree mark alone is what stops the cut.
             treeModel().pageSelected = s("r00");
         },
         ClipLevel::Page},
        {"only play page",
         [] {
             // The screen is switched before select so that the tree is built for screen 2, whose
             // single play page must not be removed.
             layout().Cur_Screen = 2;
             select(1, 0, 0, 0, 0);
         },
         ClipLevel::Page},
        {"page without windows", [] { select(4, 0, 0, 1, 0); }, ClipLevel::Window},
        {"window without items", [] { select(1, 1, 0, 2, 1); }, ClipLevel::Item},
    };
    for (const Case &c : cases) {
        // Starts from a fresh state, clipboards included, or the check for an empty clipboard
        // could see what an earlier case left.
        ctx().reset();
        twoScreens();
        Boxes boxes;
        c.setUp();
        // Read after setUp, because one case moves to screen 2.
        const int16_t sc = layout().Cur_Screen;
        const ScreenLayout before = layout().screen(sc);
        EXPECT_EQ(Clip_Cut(c.level), ClipResult::Nothing) << c.name;
        EXPECT_TRUE(before.sameDocument(layout().screen(sc))) << c.name;
        EXPECT_EQ(layout().Screen_Modified[sc], 0) << c.name;
        EXPECT_TRUE(Clip_IsEmpty(c.level)) << c.name;
        EXPECT_TRUE(boxes.texts.empty()) << c.name;
    }
}

// ---- repeated pastes, other screens ------------------------------------------------

TEST(Clipboards, TwoPastesGiveTwoIdenticalEntries)
{
    twoScreens();
    select(2, 0, 0, 1, 0);
    ASSERT_EQ(Clip_Copy(), ClipResult::Done);
    ASSERT_EQ(Clip_Paste(), ClipResult::Done);
    ASSERT_EQ(Clip_Paste(), ClipResult::Done);
    const LayoutState &lay = layout();
    const PageRecord &r = lay.Page_Rec(2, 1);
    ASSERT_EQ(lay.Page_WinCount(2, 1), 3);
    EXPECT_EQ(itemNames(1, 2, 1), itemNames(1, 2, 2));
    // The shift is counted from the clipboard's window, not from the last paste: both copies of
    // the window at 10 stand at 30, and none at 50.
    EXPECT_EQ(r.WinLeft(1), r.WinLeft(2));
    EXPECT_EQ(r.WinInfo(1), r.WinInfo(2));
    EXPECT_EQ(lay.Cur_Win, 2);

    select(1, 0, 0, 0, 0);
    ASSERT_EQ(Clip_Copy(), ClipResult::Done);
    ASSERT_EQ(Clip_Paste(), ClipResult::Done);
    ASSERT_EQ(Clip_Paste(), ClipResult::Done);
    EXPECT_EQ(lay.Screen_PageCount(1), 4);
    // The first paste selects page 2, so the second goes in behind that as page 3, and Weather
    // ends at page 4.
    EXPECT_EQ(lay.Cur_Page, 3);
    EXPECT_EQ(lay.Page_Rec(2, 1), lay.Page_Rec(3, 1));
    EXPECT_EQ(lay.Page_Rec(1, 1), lay.Page_Rec(3, 1));
    EXPECT_EQ(titleOf(1, 4), s("Weather"));
    expectSound(1, Functions1);
}

TEST(Clipboards, PastesGoToTheCurrentScreen)
{
    twoScreens();
    // Fills the three clipboards one after the other; a copy at one level must not disturb the
    // others, as the pastes on screen 2 below use all three.
    select(1, 0, 0, 0, 0);
    ASSERT_EQ(Clip_Copy(ClipLevel::Page), ClipResult::Done);
    select(1, 0, 2, 2, 1);
    ASSERT_EQ(Clip_Copy(ClipLevel::Item), ClipResult::Done);
    select(1, 0, 0, 1, 0);
    ASSERT_EQ(Clip_Copy(ClipLevel::Window), ClipResult::Done);
    const ScreenLayout screen1 = layout().screen(1);

    LayoutState &lay = layout();
    lay.Cur_Screen = 2;
    select(1, 0, 0, 0, 0);
    ASSERT_EQ(Clip_Paste(ClipLevel::Page), ClipResult::Done);
    EXPECT_EQ(lay.Screen_PageCount(2), 2);
    EXPECT_EQ(titleOf(2, 2), s("News"));
    EXPECT_EQ(itemNames(2, 2, 0), (QStringList{s("A"), s("B"), s("C")}));
    // Screen 2's own function pages move from 2 to 5 on to 3 to 6; those of screen 1 must not come
    // with the page.
    expectSound(2, {s("F2"), s("F3"), s("F4"), s("F5")});
    select(1, 0, 0, 1, 0);
    ASSERT_EQ(Clip_Paste(ClipLevel::Window), ClipResult::Done);
    EXPECT_EQ(itemNames(2, 1, 1), (QStringList{s("A"), s("B"), s("C")}));
    select(1, 0, 0, 2, 1);
    ASSERT_EQ(Clip_Paste(ClipLevel::Item), ClipResult::Done);
    EXPECT_EQ(itemNames(2, 1, 0), (QStringList{s("X"), s("C")}));
    EXPECT_EQ(lay.Screen_Modified[2], 1);
    EXPECT_EQ(lay.Screen_Modified[1], 0);
    EXPECT_TRUE(screen1.sameDocument(lay.screen(1)));
}

TEST(Clipboards, FirstPageOfAScreenWithoutPlayPagesKeepsTheFunctionPagesBehindIt)
{
    twoScreens();
    select(2, 0, 0, 0, 0);
    ASSERT_EQ(Clip_Copy(), ClipResult::Done);
    LayoutState &lay = layout();
    lay.Cur_Screen = 2;
    // Lowering the count moves no records, so the titles are written again at 1 to 4. The paste
    // from page 0 then goes in as page 1 and must push these four to 2 to 5.
    lay.Screen_PageCount(2) = 0; // the function pages now stand at 1 .. 4
    for (int p = 1; p <= 4; ++p)
        setTitle(2, p, s("F%1").arg(p));
    lay.Cur_Page = 0;
    ASSERT_EQ(Clip_Paste(ClipLevel::Page), ClipResult::Done);
    EXPECT_EQ(lay.Screen_PageCount(2), 1);
    EXPECT_EQ(lay.Cur_Page, 1);
    EXPECT_EQ(titleOf(2, 1), s("Weather"));
    expectSound(2, {s("F1"), s("F2"), s("F3"), s("F4")});
}

TEST(Clipboards, AWindowPastedNearTheEdgeOfTheNumbersStopsThere)
{
    twoScreens();
    // Five below the largest int32_t: adding 20 would overflow, so the paste has to stop at the
    // largest value. The top edge still moves as usual, from 10 to 30.
    layout().Page_Rec(1, 1).WinLeft(0) = std::numeric_limits<int32_t>::max() - 5;
    select(1, 0, 0, 1, 0);
    ASSERT_EQ(Clip_Copy(), ClipResult::Done);
    ASSERT_EQ(Clip_Paste(), ClipResult::Done);
    EXPECT_EQ(layout().Page_Rec(1, 1).WinLeft(2), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(layout().Page_Rec(1, 1).WinTop(2), 30);
}

// ---- full tables and empty clipboards ------------------------------------------------

TEST(Clipboards, FullTablesAndEmptyClipboardsAreReportedAndChangeNothing)
{
    struct Case {
        const char *name;
        std::function<void()> setUp;
        ClipLevel level;
        ClipResult result;
        QString message;
    };
    // The clipboard is filled before a table is made full or the target changed, so that the
    // result comes from the target and not from an empty clipboard.
    const auto copied = [](int16_t p, int16_t w, int16_t f, int16_t lvl, int16_t src) {
        select(p, w, f, lvl, src);
        ASSERT_EQ(Clip_Copy(), ClipResult::Done);
    };
    // The expected texts are fetched here, before the loop resets the state, so they match only
    // while the reset leaves the language as it was.
    const std::vector<Case> cases{
        {"empty page clipboard", [] { select(1, 0, 0, 0, 0); }, ClipLevel::Page, ClipResult::Empty,
         QM_ProPlay_Lang_Text(30095)},
        {"empty window clipboard", [] { select(1, 0, 0, 1, 0); }, ClipLevel::Window, ClipResult::Empty,
         QM_ProPlay_Lang_Text(30095)},
        {"empty item clipboard", [] { select(1, 0, 0, 2, 1); }, ClipLevel::Item, ClipResult::Empty,
         QM_ProPlay_Lang_Text(30095)},
        {"50 play pages",
         [&] {
             copied(1, 0, 0, 0, 0);
             // Raising the count alone is enough to make the table full; the pages in between stay
             // unfilled, as the paste must refuse before it touches them.
             layout().Screen_PageCount(1) = Max_Page;
         },
         ClipLevel::Page, ClipResult::Full, QM_ProPlay_Lang_Text(45) + s("50")},
        {"30 windows",
         [&] {
             copied(1, 0, 0, 1, 0);
             // addWindow raises the count that this loop tests, starting from the two windows page
             // 1 already has.
             while (layout().Page_WinCount(1, 1) < Max_Win)
                 addWindow(1, 1, {"Z"});
         },
         ClipLevel::Window, ClipResult::Full, QM_ProPlay_Lang_Text(46) + s("30")},
        {"30 items",
         [&] {
             copied(1, 0, 0, 2, 1);
             LayoutState &lay = layout();
             PageRecord &r = lay.Page_Rec(1, 1);
             for (int i = 3; i < Max_File; ++i)
                 r.FileText(itemSlot(i, 0)) = s("Z");
             lay.Win_FileCount(0, 1, 1) = Max_File;
         },
         ClipLevel::Item, ClipResult::Full, QM_ProPlay_Lang_Text(47) + s("30")},
        {"item onto a page without windows",
         [&] {
             copied(1, 0, 0, 2, 1);
             // Page 4 is BACK, which has no window to take the item.
             select(4, 0, 0, 2, 1);
         },
         ClipLevel::Item, ClipResult::NoWindow, QM_ProPlay_Lang_Text(30096)},
    };
    for (const Case &c : cases) {
        ctx().reset();
        twoScreens();
        c.setUp();
        // Made after setUp, so the one box expected below can come only from the paste.
        Boxes boxes;
        layout().Screen_Modified[1] = 0;
        const ScreenLayout before = layout().screen(1);
        const int16_t page = layout().Cur_Page, win = layout().Cur_Win, file = layout().Cur_File;
        EXPECT_EQ(Clip_Paste(c.level), c.result) << c.name;
        EXPECT_TRUE(before.sameDocument(layout().screen(1))) << c.name;
        EXPECT_EQ(layout().Screen_Modified[1], 0) << c.name;
        EXPECT_EQ(layout().Cur_Page, page) << c.name;
        EXPECT_EQ(layout().Cur_Win, win) << c.name;
        EXPECT_EQ(layout().Cur_File, file) << c.name;
        ASSERT_EQ(boxes.texts.size(), 1u) << c.name;
        EXPECT_EQ(boxes.texts[0], c.message) << c.name;
        // Guards the comparison above: with missing language texts, two blank strings would also
        // be equal.
        EXPECT_FALSE(c.message.trimmed().isEmpty()) << c.name;
        EXPECT_EQ(boxes.titles[0], QM_ProPlay_Lang_Text(7)) << c.name;
    }
}

// ---- the plain copies ------------------------------------------------------------------

TEST(ClipboardCopies, FiveItemsPastedOverEightLeaveFive)
{
    twoScreens();
    addWindow(1, 2, {"a", "b", "c", "d", "e"});
    addWindow(1, 2, {"1", "2", "3", "4", "5", "6", "7", "8"});
    LayoutState &lay = layout();
    // Differs from the page pasted to, so the check below shows that the plain copies leave the
    // selection alone.
    lay.Cur_Page = 1;
    UseWin_Copy(1, 2, 1);
    // The first index is the window clipboard and the second its window slot: a copied window lies
    // in slot 0, wherever it came from.
    EXPECT_EQ(lay.Clip_FileCount[1][0], 5);
    UseWin_Paste(1, 2, 2);
    const PageRecord &r = lay.Page_Rec(2, 1);
    EXPECT_EQ(itemNames(1, 2, 2), (QStringList{s("a"), s("b"), s("c"), s("d"), s("e")}));
    // The paste writes the five items it holds and lowers the count from eight to five. The old
    // texts stay in slots 5 to 7, out of reach of code that goes by the count.
    EXPECT_EQ(r.FileText(itemSlot(5, 2)), s("6"));
    EXPECT_EQ(r.FileText(itemSlot(7, 2)), s("8"));
    // The plain paste keeps the position; the shift of 20 belongs to Clip_Paste.
    EXPECT_EQ(r.WinLeft(2), r.WinLeft(1));
    EXPECT_EQ(r.WinPic(2), r.WinPic(1));
    // The contract: page count, selection and the modified flag stay.
    EXPECT_EQ(lay.Page_WinCount(2, 1), 3);
    EXPECT_EQ(lay.Cur_Page, 1);
    EXPECT_EQ(lay.Screen_Modified[1], 0);

    // Any page slot, a function page included, and a window beyond the count.
    UseWin_Paste(1, 6, 20);
    EXPECT_EQ(lay.Win_FileCount(20, 6, 1), 5);
    // The page still counts one window, so window 20 is written but not part of the page until the
    // caller raises the count.
    EXPECT_EQ(lay.Page_WinCount(6, 1), 1);
    EXPECT_EQ(lay.Page_Rec(6, 1).FileText(itemSlot(4, 20)), s("e"));
}

TEST(ClipboardCopies, PagePasteRestoresTheCountsAndUseWinUseCopyMovesInsideTheClipboard)
{
    twoScreens();
    LayoutState &lay = layout();
    UsePage_Copy(1, 1);
    // Overwrites page 2 and inserts nothing, so Weather is gone afterwards and the page count
    // stays.
    UsePage_Paste(1, 2);
    EXPECT_EQ(lay.Page_WinCount(2, 1), 2);
    EXPECT_EQ(lay.Win_FileCount(0, 2, 1), 3);
    EXPECT_EQ(lay.Win_FileCount(1, 2, 1), 0);
    EXPECT_EQ(lay.Page_Rec(2, 1), lay.Page_Rec(1, 1));

    // The notice manager's way: a whole page into the window clipboard, then
    // window e brought into slot 0 and pasted.
    addWindow(1, 6, {"n1", "n2"});
    lay.Clip_Rec[1] = std::as_const(lay).Page_Rec(6, 1);
    // Item counts lie beside the page records, so assigning the record doesn't bring them, and the
    // count for window 1 has to be set by hand.
    lay.Clip_FileCount[1][1] = 2;
    UseWin_Use_Copy(0, 0, 1);
    EXPECT_EQ(lay.Clip_FileCount[1][0], 2);
    UseWin_Paste(1, 3, 0);
    EXPECT_EQ(itemNames(1, 3, 0), (QStringList{s("n1"), s("n2")}));

    // An item pasted beyond the count is written but stays outside it.
    UseFile_Copy(1, 1, 0, 2);
    UseFile_Paste(1, 1, 1, 4);
    EXPECT_EQ(lay.Page_Rec(1, 1).FileText(itemSlot(4, 1)), s("C"));
    EXPECT_EQ(lay.Win_FileCount(1, 1, 1), 0);
    // Copies item 2 over item 0 directly, target before source, so A becomes C while the count
    // stays three.
    UseFile_Use(1, 1, 0, 0, 2);
    EXPECT_EQ(itemNames(1, 1, 0), (QStringList{s("C"), s("B"), s("C")}));
}

TEST(ClipboardCopies, ASwapThroughTheClipboardLeavesTheHigherEntryInIt)
{
    twoScreens();
    LayoutState &lay = layout();
    // Window 0 is saved first, then window 1 is written over it, then the saved one goes into
    // window 1. In another order one of the two would be lost. The window clipboard's former
    // content is replaced on the way.
    UseWin_Copy(1, 1, 0);
    UseWin_Use(1, 1, 0, 1);
    UseWin_Paste(1, 1, 1);
    EXPECT_EQ(itemNames(1, 1, 1), (QStringList{s("A"), s("B"), s("C")}));
    EXPECT_EQ(lay.Win_FileCount(0, 1, 1), 0);
    EXPECT_EQ(lay.Page_Rec(1, 1).WinLeft(0), 30);
    EXPECT_EQ(lay.Clip_Rec[1].FileText(itemSlot(2, 0)), s("C"));
    EXPECT_EQ(lay.Clip_FileCount[1][0], 3);
}

TEST(ClipboardCopies, BadIndexesThrowAndTheCommandsReportThem)
{
    twoScreens();
    // The plain copies let the exception out to the caller, so code that uses them directly must
    // keep its indexes in range or catch it.
    EXPECT_THROW(UseWin_Copy(1, 1, 31), std::out_of_range);
    EXPECT_THROW(UsePage_Copy(1, PageSlots), std::out_of_range);
    EXPECT_THROW(UseFile_Paste(1, 1, 0, 31), std::out_of_range);
    Boxes boxes;
    layout().Cur_Page = 1;
    layout().Cur_Win = 40; // out of the slots
    // A window index beyond the page's count means nothing is selected, which shows no box. The
    // negative page below is a failure and does, which is why one box is expected after both
    // calls.
    EXPECT_EQ(Clip_Copy(ClipLevel::Window), ClipResult::Nothing);
    layout().Cur_Page = -3;
    EXPECT_EQ(Clip_Copy(ClipLevel::Page), ClipResult::Failed);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.titles[0], QM_ProPlay_Lang_Text(1));
}

// ---- saved and read back -----------------------------------------------------------------

// The layout as a document write and read gives it back.
std::unique_ptr<ScreenLayout> readBack(const ScreenLayout &now)
{
    DocScreenFields fields;
    const QByteArray bytes = doc::writeDocument(now, fields, doc::WriteOptions{});
    auto back = std::make_unique<ScreenLayout>();
    DocScreenFields readFields;
    const doc::ReadResult r = doc::readDocument(bytes, doc::ReadOptions{}, *back, readFields);
    // EXPECT and not ASSERT, because gtest's ASSERT macros can't be used in a function that
    // returns a value. After a failed read the test goes on with what was read.
    EXPECT_TRUE(r.ok()) << r.errText.toStdString();
    return back;
}

TEST(Clipboards, PastedLayoutSurvivesADocumentWriteAndRead)
{
    twoScreens();
    // setScreen takes over the new layout, so the tree is built again from it before the first
    // selection.
    layout().setScreen(1, readBack(layout().screen(1))); // the screen as a document gives it
    Tools_Add_TreePage(1);
    select(1, 0, 0, 0, 0);
    ASSERT_EQ(Clip_Copy(), ClipResult::Done);
    ASSERT_EQ(Clip_Paste(), ClipResult::Done);
    select(2, 0, 0, 1, 0);
    ASSERT_EQ(Clip_Copy(), ClipResult::Done);
    ASSERT_EQ(Clip_Paste(), ClipResult::Done);
    // By now page 2 is the copy of News and window 2 the copy of its first window. Item 1 there is
    // B, and its copy becomes the fourth item.
    select(2, 2, 1, 2, 1);
    ASSERT_EQ(Clip_Copy(), ClipResult::Done);
    ASSERT_EQ(Clip_Paste(), ClipResult::Done);
    // Weather is page 3 since the page paste. Cutting its one item leaves a window with a count of
    // zero, which the document must also keep.
    select(3, 0, 0, 2, 1);
    ASSERT_EQ(Clip_Cut(), ClipResult::Done);

    const ScreenLayout &now = layout().screen(1);
    const std::unique_ptr<ScreenLayout> back = readBack(now);
    EXPECT_TRUE(back->sameDocument(now));
    EXPECT_EQ(back->Screen_PageCount, 3);
    EXPECT_EQ(back->Page_WinCount[2], 3);
    EXPECT_EQ(back->Win_FileCount[2][2], 4);
    EXPECT_EQ(back->Win_FileCount[3][0], 0);
    EXPECT_EQ(back->page(2).FileText(itemSlot(3, 2)), s("B"));
}

} // namespace
