// The layout invariants: a good screen holds them; each rule, broken alone in
// a copy of it, is reported once and names where it broke.
#include "layout/invariants.h"

#include "layout/layoutmodel.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qm;

namespace {

// Two play pages and the four function pages; page 1 has two windows (two
// items and none), page 2 one window with one item; the function pages one
// window each, the queue insert area none. Every string at its width.
ScreenLayout goodScreen()
{
    const LayoutState &st = layout();
    ScreenLayout l;
    l.Screen_PageCount = 2;
    const int wins[] = {0, 2, 1, 1, 1, 0, 1};
    for (int p = 0; p <= 6; ++p) {
        PageRecord &rec = l.page(p);
        blankPage(rec, st);
        rec.PageInfo.replace(0, 1, QString::number(p));
        l.Page_WinCount[size_t(p)] = int16_t(wins[p]);
        for (int w = 0; w < wins[p]; ++w) {
            blankWindow(rec, w, st);
            rec.WinWidth(w) = 100 + p;
            const int items = (p == 1 && w == 0) ? 2 : (p == 1 ? 0 : 1);
            l.Win_FileCount[size_t(p)][size_t(w)] = int16_t(items);
            for (int i = 0; i < items; ++i) {
                blankItem(rec, itemSlot(i, w), st);
                rec.FileText(itemSlot(i, w)) = QStringLiteral("p%1w%2i%3").arg(p).arg(w).arg(i);
            }
        }
    }
    return l;
}

struct BrokenCase {
    const char *name;
    std::function<void(ScreenLayout &)> breakIt;
    const char *report; // the start of the one line reported
};

} // namespace

TEST(LayoutInvariants, AGoodScreenHolds)
{
    const ScreenLayout l = goodScreen();
    EXPECT_TRUE(Layout_Invariants(l).isEmpty()) << Layout_Invariants(l).join(u'\n').toStdString();
    EXPECT_TRUE(Layout_FunctionPagesKept(l, l).isEmpty());
    // A new, empty layout holds too.
    ScreenLayout blank;
    for (int p = 0; p <= 4; ++p)
        blankPage(blank.page(p), layout());
    EXPECT_TRUE(Layout_Invariants(blank).isEmpty());
    // Slots behind the fourth function page are not looked at.
    ScreenLayout behind = goodScreen();
    behind.Page_WinCount[7] = 99;
    behind.Win_FileCount[7][3] = 5;
    // Nor window slots beyond a page's count: their texts and item counts are
    // what a delete or a move left behind.
    behind.Win_FileCount[2][1] = 1;
    behind.Win_FileCount[5][0] = 3;
    EXPECT_TRUE(Layout_Invariants(behind).isEmpty());
    // A database view keeps no font block; any other kind must have one.
    ScreenLayout db = goodScreen();
    setColumns(db.page(2).FileInfo(itemSlot(0, 0)), 1, 2, QStringLiteral("16"));
    db.page(2).FileFont(itemSlot(0, 0)).clear();
    EXPECT_TRUE(Layout_Invariants(db).isEmpty()) << Layout_Invariants(db).join(u'\n').toStdString();
    setColumns(db.page(2).FileInfo(itemSlot(0, 0)), 1, 2, QStringLiteral("14"));
    EXPECT_EQ(Layout_Invariants(db).size(), 1);
}

TEST(LayoutInvariants, EachBrokenRuleIsReported)
{
    const BrokenCase cases[] = {
        {"page_count_above_the_limit", [](ScreenLayout &l) { l.Screen_PageCount = Max_Page + 1; },
         "page count 51 is not 0 .. 50"},
        {"page_count_negative", [](ScreenLayout &l) { l.Screen_PageCount = -1; }, "page count -1 is not"},
        {"function_page_missing",
         [](ScreenLayout &l) {
             // Three play pages now: the text notice area would be slot 7, which was never made.
             l.Screen_PageCount = 3;
         },
         "page 7: no page record"},
        {"short_page_info", [](ScreenLayout &l) { l.page(2).PageInfo.chop(1); },
         "page 2: PageInfo is 99 columns, not 100"},
        {"short_page_info1", [](ScreenLayout &l) { l.page(0).PageInfo1.clear(); },
         "page 0: PageInfo1 is 0 columns, not 50"},
        {"window_count_above_the_limit", [](ScreenLayout &l) { l.Page_WinCount[3] = Max_Win + 1; },
         "page 3: window count 31 is not 0 .. 30"},
        {"window_count_negative", [](ScreenLayout &l) { l.Page_WinCount[3] = -2; },
         "page 3: window count -2 is not"},
        {"window_gap",
         [](ScreenLayout &l) {
             // The page counts a third window that was never made.
             l.Page_WinCount[1] = 3;
         },
         "page 1 window 2: no window slot"},
        {"short_win_info", [](ScreenLayout &l) { l.page(4).WinInfo(0).truncate(23); },
         "page 4 window 0: WinInfo is 23 columns, not 50"},
        {"item_count_above_the_limit", [](ScreenLayout &l) { l.Win_FileCount[2][0] = ItemsPerWin + 1; },
         "page 2 window 0: item count 32 is not 0 .. 31"},
        {"item_gap", [](ScreenLayout &l) { l.Win_FileCount[1][0] = 3; },
         "page 1 window 0 item 2: no item slot"},
        {"short_file_info", [](ScreenLayout &l) { l.page(1).FileInfo(itemSlot(1, 0)).clear(); },
         "page 1 window 0 item 1: FileInfo is 0 columns, not 200"},
        {"short_file_move", [](ScreenLayout &l) { l.page(6).FileMove(itemSlot(0, 0)).chop(10); },
         "page 6 window 0 item 0: FileMove is 40 columns, not 50"},
        {"short_file_font", [](ScreenLayout &l) { l.page(2).FileFont(itemSlot(0, 0)) = QStringLiteral("x"); },
         "page 2 window 0 item 0: FileFont is 1 columns, not 100"},
    };
    for (const BrokenCase &c : cases) {
        SCOPED_TRACE(c.name);
        ScreenLayout l = goodScreen();
        c.breakIt(l);
        const QStringList got = Layout_Invariants(l);
        ASSERT_EQ(got.size(), 1) << got.join(u'\n').toStdString();
        EXPECT_TRUE(got.front().startsWith(QLatin1String(c.report))) << got.front().toStdString();
    }
}

TEST(LayoutInvariants, FunctionPagesStayBehindThePlayPages)
{
    const ScreenLayout before = goodScreen();

    // A play page inserted in front of them moves all four up: kept.
    ScreenLayout added = before;
    for (int p = 7; p >= 2; --p) {
        added.page(p) = before.page(p - 1);
        added.Page_WinCount[size_t(p)] = before.Page_WinCount[size_t(p - 1)];
        added.Win_FileCount[size_t(p)] = before.Win_FileCount[size_t(p - 1)];
    }
    added.Screen_PageCount = 3;
    EXPECT_TRUE(Layout_FunctionPagesKept(before, added).isEmpty());
    EXPECT_TRUE(Layout_Invariants(added).isEmpty());

    const BrokenCase cases[] = {
        {"count_raised_without_the_shift", [](ScreenLayout &l) { l.Screen_PageCount = 3; },
         "top fixed area (page 4, was page 3): its record changed"},
        {"text_notice_area_edited",
         [](ScreenLayout &l) { l.page(6).FileText(itemSlot(0, 0)) = QStringLiteral("x"); },
         "text notice area (page 6, was page 6): its record changed"},
        {"window_count_changed", [](ScreenLayout &l) { l.Page_WinCount[5] = 1; },
         "queue insert area (page 5, was page 5): window count 1, was 0"},
        {"item_count_changed", [](ScreenLayout &l) { l.Win_FileCount[4][0] = 0; },
         "bottom background area (page 4, was page 4): item count of window 0 changed"},
    };
    for (const BrokenCase &c : cases) {
        SCOPED_TRACE(c.name);
        ScreenLayout after = before;
        c.breakIt(after);
        const QStringList got = Layout_FunctionPagesKept(before, after);
        ASSERT_FALSE(got.isEmpty());
        EXPECT_TRUE(got.front().startsWith(QLatin1String(c.report))) << got.front().toStdString();
    }
}
