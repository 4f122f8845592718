// The batch apply without its window: what each tab and scope copies to
// which targets of a three-page screen (and what it leaves alone), the kind
// groups of the animation tab, the exact kinds of the font copies, the
// question before "All", the three kept versions of Undo with the window and
// item counts, the tab switch with the property dialog, and the failures.
#include "editor/tree/apply.h"
#include "editor/tree/tests/apply_fixture.h"

#include "editor/tree/optmode_model.h"
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/screenlist.h"
#include "render/controls.h"
#include "services/lang.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace qm;
using namespace qm::editor;
using namespace qm::test;

namespace {

using Cols = std::vector<std::pair<int, int>>; // (first column, width)

// `target` with the listed columns taken from `source`.
void take(QString &target, const QString &source, const Cols &cols)
{
    // A slice that comes back shorter than len is filled with blanks on the right, so the expected
    // text is overwritten over the full width; leftJustified never cuts a longer one.
    for (auto [col, len] : cols)
        setColumns(target, col, len, columns(source, col, len).leftJustified(len, u' '));
}

// The first place where two screens differ, for the failure message.
std::string firstDifference(const ScreenLayout &a, const ScreenLayout &b)
{
    // The loops run over the fixed slot limits instead of the counts, so a stray write into an
    // unused window or item slot is found too. The first difference ends the search, and an empty
    // string means the screens are equal in the fields compared here.
    for (int p = 0; p < PageSlots; ++p) {
        if (a.Page_WinCount[size_t(p)] != b.Page_WinCount[size_t(p)])
            return "window count of page " + std::to_string(p);
        for (int w = 0; w < WinSlots; ++w) {
            if (a.Win_FileCount[size_t(p)][size_t(w)] != b.Win_FileCount[size_t(p)][size_t(w)])
                return "item count of page " + std::to_string(p) + " window " + std::to_string(w);
        }
        const PageRecord &x = a.page(p), &y = b.page(p);
        if (x.PageInfo != y.PageInfo)
            return "page " + std::to_string(p) + " PageInfo [" + x.PageInfo.toStdString() + "] vs [" +
                   y.PageInfo.toStdString() + "]";
        for (int w = 0; w < WinSlots; ++w) {
            // Only WinInfo is printed for a window. If the two bracketed texts are equal, the
            // difference lies in the picture or in the position and size.
            const WinSlot &u = x.peekWin(w), &v = y.peekWin(w);
            if (u.WinInfo != v.WinInfo || u.WinPic != v.WinPic || u.WinLeft != v.WinLeft ||
                u.WinTop != v.WinTop || u.WinWidth != v.WinWidth || u.WinHeight != v.WinHeight)
                return "page " + std::to_string(p) + " window " + std::to_string(w) + " [" +
                       u.WinInfo.toStdString() + "] vs [" + v.WinInfo.toStdString() + "]";
            for (int i = 0; i < ItemsPerWin; ++i) {
                // itemSlot takes the item first and the window second, the reverse of the order
                // used by current() and by the curWin, curFile pair of the cases.
                const ItemTexts &m = x.peekItem(itemSlot(i, w)), &n = y.peekItem(itemSlot(i, w));
                const std::string where = "page " + std::to_string(p) + " window " + std::to_string(w) +
                                          " item " + std::to_string(i);
                if (m.FileMove != n.FileMove)
                    return where + " FileMove [" + m.FileMove.toStdString() + "] vs [" +
                           n.FileMove.toStdString() + "]";
                if (m.FileInfo != n.FileInfo)
                    return where + " FileInfo";
                if (m.FileFont != n.FileFont)
                    return where + " FileFont [" + m.FileFont.toStdString() + "] vs [" +
                           n.FileFont.toStdString() + "]";
                if (m.FilePic != n.FilePic)
                    return where + " FilePic";
                if (m.FilePath != n.FilePath || m.FileText != n.FileText || m.FileTitle != n.FileTitle)
                    return where + " path, name or content";
            }
        }
    }
    return {};
}

// Each test starts with a fresh layout, the apply window opened on it and the hooks recording
// instead of showing dialogs. The tests then set the selection and the ticks, pick a tab, apply or
// undo, and compare the live screen 1 with a copy taken earlier.
class ApplyDoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        applyLayout();
        // The reply is read when the question is put, so a test can set `answer` at any moment
        // before the click.
        mainwin::fileHooks().Ask = [this](const mainwin::Question &q) {
            asked.push_back(q);
            return answer;
        };
        // Text and title are joined with a bar, so a test can check the title alone by looking at
        // the end of the string.
        mainwin::fileHooks().Message = [this](const QString &t, const QString &title, int32_t) {
            messages.push_back(t + u8("|") + title);
        };
        // Records the argument of each list refresh; the tests check both the value and how often
        // it was called.
        apply().hooks.Win_PageList = [this](int16_t s) { pageLists.push_back(s); };
        Apply_LIST_UpDn();
        before = layout().screen(1);
    }

    // Adds ticks and never removes one. A test that needs a different set has to clear
    // apply().Checked first, or the old boxes take part again. The pairs are (tab, box), and at()
    // throws on a pair outside the table.
    void tick(std::initializer_list<std::pair<int, int>> boxes)
    {
        for (auto [t, b] : boxes)
            apply().Checked.at(size_t(t)).at(size_t(b)) = true;
    }
    // Sets window, item and kind together, since the kind is held apart from the indexes and would
    // otherwise describe the item selected before. The kind is always read from page 2, so a test
    // that moves to another page must set the three fields itself.
    void current(int16_t w, int16_t i)
    {
        LayoutState &lay = layout();
        lay.Cur_Win = w;
        lay.Cur_File = i;
        lay.Cur_FileKind = lay.Page_Rec(2, 1).FileInfo(itemSlot(i, w)).left(2);
    }
    // Returns the live record, which changes with the next apply or undo. Tests that need a
    // snapshot copy it into a PageRecord of their own.
    const PageRecord &page(int p) const { return layout().Page_Rec(p, 1); }

    // A copy by value of screen 1 as it was after opening. A test that changes the layout on
    // purpose has to take it again before comparing.
    ScreenLayout before;
    mainwin::Answer answer = mainwin::Answer::Yes;
    std::vector<mainwin::Question> asked;
    std::vector<QString> messages;
    std::vector<int16_t> pageLists;
};

// ---- What each tab and scope copies ---------------------------------------------------

struct ApplyCase {
    const char *name;
    // The tabs are 0 page, 1 windows, 2 animation and 3 display.
    int16_t tab;
    // The scopes are 0 for the current window, 1 for the current page and 2 for all pages. The
    // toolbar counts differently: its buttons 1, 2 and 3 are All, Page and Window.
    int16_t scope;
    // Pairs of (tab, box). A box may belong to another tab than the one being applied, which is
    // how the cases check whether such a leftover tick counts.
    std::vector<std::pair<int, int>> boxes;
    int16_t curWin, curFile;
    // True when the apply must put exactly one question; false means none at all.
    bool asks;
    // The screen as it must be afterwards, from the screen before.
    std::function<void(ScreenLayout &)> expect;
};

// The source page is page 2 in every case. The result refers into the screen being changed, so a
// case whose targets include the source item merely copies that item onto itself.
const PageRecord &src(const ScreenLayout &s)
{
    return s.page(2);
}

// Every item of the listed pages and windows that passes `which`.
void forItems(ScreenLayout &s, const std::vector<int> &pages, int onlyWin,
              const std::function<bool(const QString &kind)> &which,
              const std::function<void(ItemTexts &)> &change)
{
    // Stops at the window and item counts, so unused slots are expected to stay as they are. An
    // onlyWin of -1 takes every window of the page; `which` gets the first two characters of
    // FileInfo, the kind.
    for (int p : pages)
        for (int w = 0; w < s.Page_WinCount[size_t(p)]; ++w) {
            if (onlyWin >= 0 && w != onlyWin)
                continue;
            for (int i = 0; i < s.Win_FileCount[size_t(p)][size_t(w)]; ++i) {
                ItemTexts &it = s.page(p).item(itemSlot(i, w));
                if (which(it.FileInfo.left(2)))
                    change(it);
            }
        }
}

// The same seven kinds that the KindGroups test expects to map to "01". They are spelled out here
// so that the expectation does not lean on the function under test.
bool groupOf01(const QString &k)
{
    return k == u8("01") || k == u8("02") || k == u8("03") || k == u8("04") || k == u8("05") ||
           k == u8("06") || k == u8("18");
}

std::vector<ApplyCase> applyCases()
{
    // Box 0 owns two separate ranges, columns 11 to 21 and 24 to 25. The gap belongs to box 1
    // (column 22) and box 2 (column 23), so the three boxes together cover 11 to 25. The lambdas
    // below capture the lists by value because they run after this function has returned.
    const Cols pageBox0{{11, 11}, {24, 2}};
    const Cols allMove{{1, 35}};
    return {
        {"page tab, All: every play page takes the page values without a question",
         0,
         2,
         {{0, 0}, {0, 1}, {0, 2}},
         0,
         0,
         false,
         [=](ScreenLayout &s) {
             for (int p = 0; p <= 3; ++p) {
                 take(s.page(p).PageInfo, src(s).PageInfo, pageBox0);
                 take(s.page(p).PageInfo, src(s).PageInfo, {{22, 1}, {23, 1}});
             }
         }},
        {"page tab, All, only the top area box",
         0,
         2,
         {{0, 1}},
         0,
         0,
         false,
         [](ScreenLayout &s) {
             // With box 1 alone just column 22 may move; a change to the columns of boxes 0 and 2
             // would fail the case.
             for (int p = 0; p <= 3; ++p)
                 take(s.page(p).PageInfo, src(s).PageInfo, {{22, 1}});
         }},
        {"page tab, Page: the page boxes land on the page itself",
         0,
         1,
         {{0, 0}, {0, 1}, {0, 2}},
         0,
         0,
         false,
         [](ScreenLayout &) {}},
        {"windows tab, Page: every box on every window of the page",
         1,
         1,
         {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {0, 1}},
         0,
         0,
         false,
         [](ScreenLayout &s) {
             // Window 0 is the source, so the loop starts at window 1 and ends with window 2, the
             // last of the three on this page. The extra tick {0, 1} belongs to the page tab and
             // must leave PageInfo untouched here.
             const PageRecord &from = src(s);
             for (int w = 1; w < 3; ++w) {
                 WinSlot &win = s.page(2).win(w);
                 win.WinWidth = 300;
                 win.WinHeight = 200;
                 // Three single columns, then columns 8 to 15 and 16 to 23. With the width, the
                 // height and the picture this gives one change for each of the eight boxes.
                 // WinLeft and WinTop are not among them, so every window stays where it is.
                 take(win.WinInfo, from.WinInfo(0), {{3, 1}, {5, 1}, {7, 1}, {8, 8}, {16, 8}});
                 win.WinPic = from.WinPic(0);
             }
         }},
        {"windows tab, All: width and border colour on every page",
         1,
         2,
         {{1, 0}, {1, 6}},
         0,
         0,
         true,
         [](ScreenLayout &s) {
             // The loop begins at page 1, unlike the page tab cases, which begin at 0. A change to
             // any window of page 0 would therefore fail this case.
             for (int p = 1; p <= 3; ++p)
                 for (int w = 0; w < s.Page_WinCount[size_t(p)]; ++w) {
                     s.page(p).win(w).WinWidth = 300;
                     take(s.page(p).win(w).WinInfo, src(s).WinInfo(0), {{8, 8}});
                 }
         }},
        {"windows tab, Window: copying onto itself changes nothing",
         1,
         0,
         {{1, 0}, {1, 2}},
         0,
         0,
         false,
         [](ScreenLayout &) {}},
        {"animation tab, Window: the items of the kind group of the window",
         2,
         0,
         {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}},
         0,
         0,
         false,
         [=](ScreenLayout &s) {
             // Six ticked boxes together replace columns 1 to 35 of FileMove. Window 0 is both the
             // source window and the only target, and its items of other kinds must keep their
             // text.
             forItems(s, {2}, 0, groupOf01,
                      [&](ItemTexts &it) { take(it.FileMove, src(s).FileMove(0), allMove); });
         }},
        {"animation tab, Page: the play count and the pixels reach the group whole",
         2,
         1,
         {{2, 4}, {2, 5}},
         0,
         0,
         false,
         [=](ScreenLayout &s) {
             // The two ranges are columns 27 to 30 and 32 to 35. Column 31 between them belongs to
             // box 2, which is not ticked, so one copy from 27 to 35 would be wrong.
             forItems(s, {2}, -1, groupOf01, [&](ItemTexts &it) {
                 take(it.FileMove, src(s).FileMove(0), {{27, 4}, {32, 4}});
             });
         }},
        {"animation tab, All: the group of every page, never the video or table items",
         2,
         2,
         {{2, 1}},
         0,
         0,
         true,
         [=](ScreenLayout &s) {
             // Box 1 alone brings two ranges, columns 13 to 20 and columns 27 to 30. The second is
             // also reached through boxes 4 and 5 in the case before.
             forItems(s, {0, 1, 2, 3}, -1, groupOf01, [&](ItemTexts &it) {
                 take(it.FileMove, src(s).FileMove(0), {{13, 8}, {27, 4}});
             });
         }},
        {"animation tab, Page, from a video item: the other media item only",
         2,
         1,
         {{2, 0}},
         0,
         2,
         false,
         [=](ScreenLayout &s) {
             // Item 2 of window 0, matching the curFile of 2 above. The group follows the kind of
             // the selected item, so the "01" items of the same page stay as they are.
             const QString from = src(s).FileMove(itemSlot(2, 0));
             forItems(
                 s, {2}, -1, [](const QString &k) { return k == u8("07") || k == u8("08"); },
                 [&](ItemTexts &it) {
                     take(it.FileMove, from, {{1, 12}});
                 });
         }},
        {"animation tab with a window box still ticked: the windows take it too",
         2,
         1,
         {{1, 1}, {2, 2}},
         0,
         0,
         false,
         [=](ScreenLayout &s) {
             // Box {1, 1} is a windows box, yet it counts while the animation tab is current.
             // Leftover page boxes are not treated this way: the windows tab case above ticks one
             // without effect.
             for (int w = 1; w < 3; ++w)
                 s.page(2).win(w).WinHeight = 200;
             forItems(s, {2}, -1, groupOf01, [&](ItemTexts &it) {
                 take(it.FileMove, src(s).FileMove(0), {{31, 1}});
             });
         }},
        {"display tab, Page, background picture: every item whatever its kind",
         3,
         1,
         {{3, 2}},
         0,
         0,
         false,
         [](ScreenLayout &s) {
             const QString pic = src(s).FilePic(0);
             forItems(
                 s, {2}, -1, [](const QString &) { return true; }, [&](ItemTexts &it) { it.FilePic = pic; });
         }},
        {"display tab, Page, font and colour: fonts to the exact kind, colours to all",
         3,
         1,
         {{3, 0}, {3, 1}, {3, 3}},
         0,
         0,
         false,
         [](ScreenLayout &s) {
             // Taken as a value before the loops start, so the source cannot shift while the
             // items, the source among them, are being written.
             const ItemTexts from = src(s).peekItem(0);
             forItems(
                 s, {2}, -1, [](const QString &k) { return k == u8("01"); },
                 [&](ItemTexts &it) {
                     // The font goes to kind "01" alone, not to the whole group that the animation
                     // tab uses; items of kind "02" or "18" keep their font.
                     take(it.FileFont, from.FileFont, {{1, 44}});
                 });
             forItems(
                 s, {2}, -1, [](const QString &) { return true; },
                 [&](ItemTexts &it) {
                     // Starts at column 3 because columns 1 and 2 hold the kind, and copying them
                     // would turn every target into an item of the source's kind. The rich-text
                     // case below has no box 3 and gets columns 4 to 11, so column 3 is the part
                     // that box 3 adds.
                     take(it.FileInfo, from.FileInfo, {{3, 9}});
                 });
         }},
        {"display tab, All, font from a clock item: the clock items only",
         3,
         2,
         {{3, 0}},
         2,
         0,
         true,
         [](ScreenLayout &s) {
             // Item 0 of window 2 has kind "10". Its font copy covers columns 1 to 27, shorter
             // than the 44 columns expected from the "01" item above.
             const QString font = src(s).FileFont(itemSlot(0, 2));
             forItems(
                 s, {0, 1, 2, 3}, -1, [](const QString &k) { return k == u8("10"); },
                 [&](ItemTexts &it) {
                     take(it.FileFont, font, {{1, 27}});
                 });
         }},
        {"display tab, Page, font from a rich-text item: no kind outside the list",
         3,
         1,
         {{3, 0}, {3, 1}},
         1,
         0,
         false,
         [](ScreenLayout &s) {
             // No FileFont change is expected although the font box is ticked. The colours in
             // columns 4 to 11 of FileInfo still go to every item, since they do not depend on the
             // kind.
             const QString info = src(s).FileInfo(itemSlot(0, 1));
             forItems(
                 s, {2}, -1, [](const QString &) { return true; },
                 [&](ItemTexts &it) {
                     take(it.FileInfo, info, {{4, 8}});
                 });
         }},
        {"display tab, Window: the current window's items only",
         3,
         0,
         {{3, 2}},
         0,
         0,
         false,
         [](ScreenLayout &s) {
             const QString pic = src(s).FilePic(0);
             forItems(
                 s, {2}, 0, [](const QString &) { return true; }, [&](ItemTexts &it) { it.FilePic = pic; });
         }},
    };
}

TEST_F(ApplyDoTest, EachTabAndScopeCopiesTheTickedPropertiesToItsTargets)
{
    // The cases share one fixture, so each rebuilds the layout, clears the ticks and opens the
    // window again before its selection is set. Without this a case would start from the result of
    // the one before.
    for (const ApplyCase &c : applyCases()) {
        SCOPED_TRACE(c.name);
        applyLayout();
        apply().Checked = {};
        Apply_LIST_UpDn();
        current(c.curWin, c.curFile);
        for (auto [t, b] : c.boxes)
            apply().Checked.at(size_t(t)).at(size_t(b)) = true;
        SSTabPage_Click(c.tab);
        asked.clear();
        pageLists.clear();
        // The expected screen is a separate copy taken before the apply and changed by the case
        // alone. Whatever the case does not touch has to remain exactly as it was.
        ScreenLayout expected = layout().screen(1);
        c.expect(expected);

        EXPECT_TRUE(Apply_Do(c.scope));

        EXPECT_EQ(firstDifference(layout().screen(1), expected), "");
        EXPECT_EQ(asked.size(), c.asks ? 1u : 0u);
        // Holds even for the cases that change nothing: a completed apply marks the screen as
        // modified and refreshes the list once.
        EXPECT_EQ(layout().Screen_Modified[1], 1);
        EXPECT_EQ(pageLists, std::vector<int16_t>{1});
        EXPECT_TRUE(apply().Button_Enabled[5]);
        // Position 2 is the copy taken after the apply, so it must equal the live page.
        EXPECT_EQ(apply().Apply_SavedPos, 2);
        EXPECT_TRUE(apply().Apply_Saved[2].rec == page(2));
        // Unlike the questions and the refreshes, the messages are not cleared for each case, so
        // one error also fails every case after it.
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(ApplyDoTest, AllOnTheOtherTabsAsksFirstAndNoChangesNothing)
{
    // One box is ticked for each tab, so every tab would have something to copy if the answer were
    // ignored.
    tick({{0, 0}, {1, 0}, {2, 5}, {3, 2}});
    answer = mainwin::Answer::No;
    for (int16_t tab : {1, 2, 3}) {
        SCOPED_TRACE(tab);
        SSTabPage_Click(tab);
        asked.clear();
        EXPECT_FALSE(Apply_Do(2));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, u8("Apply to all page, will use for the config ?"));
        EXPECT_EQ(asked[0].title, u8("Apply All"));
        EXPECT_EQ(asked[0].buttons, mainwin::Buttons::YesNo);
        EXPECT_EQ(asked[0].defaultAnswer, mainwin::Answer::No);
        EXPECT_EQ(firstDifference(layout().screen(1), before), "");
        EXPECT_EQ(layout().Screen_Modified[1], 0);
        EXPECT_TRUE(pageLists.empty());
        EXPECT_FALSE(apply().Button_Enabled[5]);
        // The copy of step one holds the page as it was.
        EXPECT_TRUE(apply().Apply_Saved[1].rec == page(2));
    }
    // The page tab asks nothing.
    SSTabPage_Click(0);
    asked.clear();
    // The answer is still No here, so a true result shows that the page tab never consults it.
    EXPECT_TRUE(Apply_Do(2));
    EXPECT_TRUE(asked.empty());
}

TEST_F(ApplyDoTest, KindGroups)
{
    // A kind outside the three shared groups is its own group. That includes the empty and the
    // blank kind, which must come back unchanged and not fall into a default group.
    const std::vector<std::pair<const char *, const char *>> table{
        {"01", "01"}, {"02", "01"}, {"03", "01"}, {"04", "01"}, {"05", "01"}, {"06", "01"},
        {"18", "01"}, {"07", "07"}, {"08", "07"}, {"09", "07"}, {"14", "14"}, {"19", "14"},
        {"10", "10"}, {"11", "11"}, {"12", "12"}, {"13", "13"}, {"15", "15"}, {"16", "16"},
        {"17", "17"}, {"20", "20"}, {"", ""},     {"  ", "  "},
    };
    for (auto [kind, group] : table)
        EXPECT_EQ(Apply_KindGroup(u8(kind)), u8(group)) << kind;
}

// ---- Sources that are not there -------------------------------------------------------

TEST_F(ApplyDoTest, AWindowWithoutItemsOrAPageWithoutWindowsCopiesNoBlanks)
{
    // Window 1 of page 1 has no item: nothing to copy from, so no item gets
    // empty pictures or blank animation columns.
    LayoutState &lay = layout();
    // The arguments run window, page, screen: this empties window 1 on page 2 of screen 1.
    // `before` is taken again afterwards, or the changed count itself would be reported as a
    // difference.
    lay.Win_FileCount(1, 2, 1) = 0;
    before = lay.screen(1);
    lay.Cur_Win = 1;
    lay.Cur_File = 0;
    lay.Cur_FileKind.clear();
    tick({{2, 0}, {2, 5}, {3, 1}, {3, 2}});
    SSTabPage_Click(3);
    // An apply with no source still returns true. It counts as carried out, not as a failure, and
    // no message appears.
    EXPECT_TRUE(Apply_Do(1));
    SSTabPage_Click(2);
    EXPECT_TRUE(Apply_Do(1));
    EXPECT_EQ(firstDifference(lay.screen(1), before), "");

    // A current page without windows: no window takes a zero rectangle.
    applyLayout();
    // Only the count is set to zero. The pages around it still have windows, which would take on a
    // wrong size if the copy went ahead.
    lay.Page_WinCount(2, 1) = 0;
    before = lay.screen(1);
    apply().Checked = {};
    Apply_LIST_UpDn();
    tick({{1, 0}, {1, 1}, {1, 4}});
    SSTabPage_Click(1);
    answer = mainwin::Answer::Yes;
    EXPECT_TRUE(Apply_Do(2));
    EXPECT_EQ(firstDifference(lay.screen(1), before), "");
    EXPECT_TRUE(messages.empty());
}

TEST_F(ApplyDoTest, ASelectionOutsideTheLayoutIsReportedAndChangesNothing)
{
    tick({{1, 0}});
    SSTabPage_Click(1);
    layout().Cur_Win = 31;
    // Goes through the toolbar handler because a failure has to end there as one message box,
    // without an exception reaching the caller. The screen mark and the Undo button must stay as
    // if nothing had been clicked.
    ToolbarPlay_ButtonClick(2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].endsWith(u8("|Error Prompt"))) << messages[0].toStdString();
    EXPECT_EQ(firstDifference(layout().screen(1), before), "");
    EXPECT_EQ(layout().Screen_Modified[1], 0);
    EXPECT_FALSE(apply().Button_Enabled[5]);
}

// ---- Undo ------------------------------------------------------------------------------

TEST_F(ApplyDoTest, UndoCyclesThroughTheThreeVersionsWithTheirCounts)
{
    LayoutState &lay = layout();
    // loaded, edited and applied are copies by value, one for each version kept in slots 0, 1 and
    // 2. The edit to WinLeft below makes the first two differ, so that mixing them up would show.
    const PageRecord loaded = page(2);
    tick({{1, 0}});
    SSTabPage_Click(1);
    EXPECT_FALSE(apply().Button_Enabled[5]);
    ToolbarPlay_ButtonClick(5); // disabled: nothing
    EXPECT_EQ(apply().Apply_SavedPos, 0);

    // An edit in the property dialog between loading and applying.
    lay.Page_Rec(2, 1).WinLeft(1) = 55;
    const PageRecord edited = page(2);
    ToolbarPlay_ButtonClick(2);
    const PageRecord applied = page(2);
    EXPECT_EQ(applied.WinWidth(2), 300);
    EXPECT_TRUE(apply().Button_Enabled[5]);

    // While the dialog stays open, a window and an item are added.
    blankWindow(lay.Page_Rec(2, 1), 3, lay);
    lay.Page_Rec(2, 1).WinWidth(3) = 77;
    // The counts are stored outside the page record, so putting back the record alone would leave
    // four windows and five items in window 0. Undo has to return them to 3 and 4.
    lay.Page_WinCount(2, 1) = 4;
    blankItem(lay.Page_Rec(2, 1), itemSlot(4, 0), lay);
    lay.Win_FileCount(0, 2, 1) = 5;
    // Selects the window that the undo is about to remove, to check that the selection is
    // corrected.
    lay.Cur_Win = 3;
    lay.Cur_File = 0;
    lay.Cur_FileKind.clear();
    // Cleared so that the check at the end proves that Undo itself marks the screen as modified.
    lay.Screen_Modified[1] = 0;
    pageLists.clear();

    struct Step {
        int16_t pos;
        const PageRecord *rec;
    };
    // First the page as loaded, then the page before the apply, then after it.
    for (const Step &st : {Step{0, &loaded}, Step{1, &edited}, Step{2, &applied}}) {
        SCOPED_TRACE(st.pos);
        ToolbarPlay_ButtonClick(5);
        EXPECT_EQ(apply().Apply_SavedPos, st.pos);
        EXPECT_TRUE(page(2) == *st.rec);
        EXPECT_EQ(lay.Page_WinCount(2, 1), 3);
        EXPECT_EQ(lay.Win_FileCount(0, 2, 1), 4);
        EXPECT_EQ(lay.Win_FileCount(1, 2, 1), 3);
        EXPECT_EQ(lay.Win_FileCount(3, 2, 1), 0);
    }
    // The selection is back inside the page, on an item of its window.
    EXPECT_EQ(lay.Cur_Win, 2);
    EXPECT_EQ(lay.Cur_File, 0);
    EXPECT_EQ(lay.Cur_FileKind, u8("10"));
    EXPECT_EQ(lay.Screen_Modified[1], 1);
    EXPECT_EQ(pageLists.size(), 3u);
    EXPECT_TRUE(apply().Button_Enabled[5]);
}

TEST_F(ApplyDoTest, UndoAfterAllRestoresTheCurrentPageOnly)
{
    tick({{0, 1}});
    SSTabPage_Click(0);
    // Button 1 is All. The kept copies cover just the current page, so the undo below cannot bring
    // back what this click writes to pages 1 and 3.
    ToolbarPlay_ButtonClick(1);
    EXPECT_EQ(columns(page(1).PageInfo, 22, 1), u8("1"));
    EXPECT_EQ(columns(page(3).PageInfo, 22, 1), u8("1"));
    ToolbarPlay_ButtonClick(5);
    EXPECT_TRUE(page(2) == before.page(2));
    EXPECT_EQ(columns(page(1).PageInfo, 22, 1), u8("1"));
    EXPECT_EQ(columns(page(3).PageInfo, 22, 1), u8("1"));

    // A second apply keeps the page as loaded in copy 0 and the page before
    // it in copy 1.
    apply().Checked = {};
    tick({{0, 2}});
    layout().Page_Rec(2, 1).PageInfo[22] = u'0'; // column 23 of the source
    const PageRecord beforeSecond = page(2);
    EXPECT_TRUE(Apply_Do(2));
    // Copy 0 survives a further apply on the same page, while copy 1 is taken anew each time. The
    // first undo therefore still leads back to the page as it was when the window opened.
    EXPECT_TRUE(apply().Apply_Saved[0].rec == before.page(2));
    EXPECT_TRUE(apply().Apply_Saved[1].rec == beforeSecond);
}

TEST_F(ApplyDoTest, UndoOnAnotherPageLeavesItAlone)
{
    tick({{1, 0}});
    SSTabPage_Click(1);
    ASSERT_TRUE(Apply_Do(1));
    const ScreenLayout after = layout().screen(1);
    // The copies still belong to page 2. Undo has to refuse here, or it would write the record of
    // page 2 over page 3.
    layout().Cur_Page = 3;
    EXPECT_FALSE(Apply_Undo());
    EXPECT_EQ(firstDifference(layout().screen(1), after), "");

    // An apply there takes its copies afresh: Undo then brings back page 3.
    layout().Cur_Win = 0;
    layout().Cur_FileKind = u8("01");
    tick({{0, 1}});
    SSTabPage_Click(1);
    // Makes page 3 differ from its state when the window was opened. The undo below has to return
    // this edited page, so copy 0 must come from the moment of the apply and not from the opening.
    layout().Page_Rec(3, 1).WinWidth(0) = 999;
    const PageRecord threeEdited = page(3);
    ASSERT_TRUE(Apply_Do(1));
    EXPECT_EQ(apply().Saved_Page, 3);
    EXPECT_TRUE(Apply_Undo());
    EXPECT_TRUE(page(3) == threeEdited);
    EXPECT_TRUE(page(2) == after.page(2));
}

// ---- Tabs, buttons, the property dialog, texts ---------------------------------------------

TEST_F(ApplyDoTest, TabsEnableTheScopesAndSwitchThePropertyFrameWhenCombined)
{
    struct Row {
        int16_t tab;
        bool page, window;
    };
    for (const Row &r : {Row{0, false, false}, Row{1, true, false}, Row{2, true, true}, Row{3, true, true}}) {
        SSTabPage_Click(r.tab);
        // Button 1, All, is available on every tab. Page needs at least the windows tab and Window
        // at least the animation tab.
        EXPECT_TRUE(apply().Button_Enabled[1]);
        EXPECT_EQ(apply().Button_Enabled[2], r.page) << r.tab;
        EXPECT_EQ(apply().Button_Enabled[3], r.window) << r.tab;
    }

    // Stacked or side by side: the dialog opens on tab 1 or 2 and leaves the
    // property dialog as it is.
    for (int16_t arrangement : {1, 2}) {
        mainwin::cfg().Opt_ModeLayout = arrangement;
        // Both values start at 1, while a click on tab 3 in the combined arrangement would set
        // them to 2. Finding them still at 1 shows that no switch took place.
        renderState().Cur_OptTab = 1;
        optMode().view.OptPage = 1;
        Apply_LIST_UpDn();
        EXPECT_EQ(apply().Tab, arrangement);
        SSTabPage_Click(3);
        EXPECT_EQ(renderState().Cur_OptTab, 1);
        EXPECT_EQ(optMode().view.OptPage, 1);
    }

    // Combined: tab 0 shows the page frame, tab 3 the animation frame.
    mainwin::cfg().Opt_ModeLayout = 0;
    mainwin::view().Apply_Shown = 0;
    Apply_LIST_UpDn();
    EXPECT_EQ(apply().Tab, 0);
    EXPECT_EQ(mainwin::view().Apply_Shown, 1);
    EXPECT_EQ(renderState().Cur_OptTab, 0);
    EXPECT_EQ(optMode().view.OptPage, 0);
    EXPECT_TRUE(optMode().view.FramePage_Visible[0]);
    SSTabPage_Click(3);
    // The tab number is not the frame number: tab 3 maps to frame 2, whereas tabs 0 and 1 map to
    // the frames of the same number.
    EXPECT_EQ(renderState().Cur_OptTab, 2);
    EXPECT_EQ(optMode().view.OptPage, 2);
    EXPECT_TRUE(optMode().view.FramePage_Visible[2]);
    SSTabPage_Click(1);
    EXPECT_EQ(renderState().Cur_OptTab, 1);
}

TEST_F(ApplyDoTest, TextsOfTheWindow)
{
    // The blank at the end of "page " is part of the text and is compared as well. The last row
    // asks for a box that has no text and expects an empty string.
    const std::vector<std::pair<const char *, const char *>> table{
        {"Caption", "Apply Function"},
        {"ToolbarPlay1", "&All"},
        {"ToolbarPlay1_Tip", "apply to all pages, windows, files"},
        {"ToolbarPlay2", "&Page"},
        {"ToolbarPlay2_Tip", "apply to the files, windows of this page"},
        {"ToolbarPlay3", "&Window"},
        {"ToolbarPlay3_Tip", "apply to the files of this windows"},
        {"ToolbarPlay5", "&Undo"},
        {"ToolbarPlay5_Tip", "&Undo"},
        {"ToolbarPlay6", "help"},
        {"Tab0", "page "},
        {"Tab3", "file show"},
        {"CheckNo0_0", "Page play"},
        {"CheckNo1_4", "window background picture"},
        {"CheckNo1_7", "Next window wait"},
        {"CheckNo2_4", "move bits"},
        {"CheckNo3_3", "background picture mode"},
        {"CheckNo3_4", ""},
    };
    for (auto [control, want] : table)
        EXPECT_EQ(Apply_Text(u8(control)), u8(want)) << control;
}

TEST_F(ApplyDoTest, HelpAndCloseWithoutAWindow)
{
    std::vector<int32_t> help;
    apply().hooks.Help_Info = [&](int32_t n) { help.push_back(n); };
    ToolbarPlay_ButtonClick(6);
    EXPECT_EQ(help, std::vector<int32_t>{10020});
    // Asking for help must leave the window open; only Apply_Close resets the flag.
    EXPECT_EQ(mainwin::view().Apply_Shown, 1);
    Apply_Close();
    EXPECT_EQ(mainwin::view().Apply_Shown, 0);
}

} // namespace
