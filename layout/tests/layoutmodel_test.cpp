// The layout tables: slot numbering, allocation on demand, attribute strings,
// the page-slot map and the re-size of the per-screen tables.
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/paths.h"
#include "services/msgbox.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qm;

TEST(LayoutModel, ItemSlotsAndAllocationOnDemand)
{
    // A slot is the item number times 31 plus the window number, so 3 * 31 + 5 = 98. Neighbouring
    // slots therefore belong to different windows, and item 1 of window 0 is slot 31, not slot 1.
    EXPECT_EQ(itemSlot(3, 5), 98);
    EXPECT_EQ(itemSlot(30, 30), ItemSlots - 1);

    LayoutState &st = layout();
    // The const reference picks the overloads that only read. The same call through the non-const
    // `st` may create the slot, so the reads that must leave nothing behind go through `cst`.
    const LayoutState &cst = st;
    // Reading never allocates: an unused screen, page, window or item reads empty.
    EXPECT_TRUE(cst.Page_Rec(Max_Page + 4, Max_Screen).FileText(ItemSlots - 1).isEmpty());
    EXPECT_EQ(cst.Page_Rec(3, 50).WinLeft(30), 0);
    EXPECT_EQ(cst.Win_FileCount(30, Max_Page + 4, Max_Screen), 0);
    // Page 3 of screen 50 was read just above, so this shows that the const read left no screen
    // behind.
    EXPECT_FALSE(st.hasScreen(50));
    EXPECT_FALSE(st.hasScreen(Max_Screen));

    // Writing item 3 of window 5 creates that window and that item only.
    PageRecord &rec = st.Page_Rec(2, 1);
    rec.FileText(98) = "x";
    EXPECT_TRUE(rec.hasWin(5));
    EXPECT_FALSE(rec.hasWin(0));
    EXPECT_TRUE(rec.hasItem(98));
    // Slot 2 * 31 + 5 = 67 lies in the same window as slot 98 but was never written: creating a
    // window does not create its lower items.
    EXPECT_FALSE(rec.hasItem(itemSlot(2, 5)));
    EXPECT_EQ(cst.Page_Rec(2, 1).FileText(itemSlot(3, 5)), "x");
    EXPECT_FALSE(st.screen(1).hasPage(3));

    // Bad indexes are reported, not undefined.
    EXPECT_THROW(st.Page_Rec(Max_Page + 5, 1), std::out_of_range);
    // The page comes first and the screen second. Max_Screen and Max_Page + 4 are themselves
    // valid, so these calls go just one past the end.
    EXPECT_THROW(st.Page_Rec(0, Max_Screen + 1), std::out_of_range);
    EXPECT_THROW(rec.WinInfo(31), std::out_of_range);
    EXPECT_THROW(rec.FileInfo(ItemSlots), std::out_of_range);
    // Windows run from 0 to 30. The const overload returns 0 for an unused slot but still throws
    // for an index outside the range.
    EXPECT_THROW(cst.Win_FileCount(31, 0, 1), std::out_of_range);
}

TEST(LayoutModel, CopiesAreDeep)
{
    PageRecord a;
    a.PageInfo = "page";
    a.WinLeft(4) = 7;
    a.FileText(itemSlot(2, 4)) = "item";
    PageRecord b = a;
    // The window and item slots already exist in `a`, so a copy that shared them would let these
    // two writes show through in `a`.
    b.FileText(itemSlot(2, 4)) = "changed";
    b.WinLeft(4) = 8;
    EXPECT_EQ(a.FileText(itemSlot(2, 4)), "item");
    EXPECT_EQ(a.WinLeft(4), 7);
    EXPECT_FALSE(a == b);
    b = a;
    EXPECT_TRUE(a == b);
    // A slot that does not exist equals an empty one.
    PageRecord c = a;
    // Calling the non-const accessor is what makes the slot; clear() then leaves it empty.
    // Equality must compare contents, not which slots have been allocated.
    c.FileTitle(itemSlot(9, 9)).clear();
    EXPECT_TRUE(a == c);
}

TEST(LayoutModel, AttributeStrings)
{
    QString s = "abcdef";
    // Columns count from 1. Only columns 5 and 6 exist in this text, so W and X land and YZ is
    // dropped.
    setColumns(s, 5, 4, "WXYZ"); // never grows the text
    EXPECT_EQ(s, "abcdWX");
    // The field is two columns wide but the value has one character: only column 1 changes, and
    // the b in column 2 stays instead of being blanked.
    setColumns(s, 1, 2, "1");
    EXPECT_EQ(s, "1bcdWX");
    EXPECT_EQ(columns(s, 5, 8), "WX");
    EXPECT_EQ(columns(s, 9, 1), "");
    fillTo(s, 8);
    EXPECT_EQ(s, "1bcdWX  ");
    // A target shorter than the text leaves it alone; fillTo pads but never cuts.
    fillTo(s, 3);
    EXPECT_EQ(s, "1bcdWX  ");

    struct ValCase {
        const char *text;
        double value;
    };
    // Blanks are skipped even between digits, so "1 2" reads as 12. Reading stops at the first
    // character that cannot continue the number, and text without a number gives 0.
    for (const ValCase &c : {ValCase{"012", 12}, ValCase{"   ", 0}, ValCase{"1 2", 12}, ValCase{" -7x", -7},
                             ValCase{"2.5", 2.5}, ValCase{"1e2", 100}, ValCase{"abc", 0}, ValCase{"", 0}})
        EXPECT_EQ(textValue(c.text), c.value) << c.text;

    EXPECT_EQ(zeroPadded(16, 3), "016");
    // A value too large for the width becomes all nines instead of losing digits, and a negative
    // one becomes zeros, so the field keeps its width.
    EXPECT_EQ(zeroPadded(1998, 3), "999");
    EXPECT_EQ(zeroPadded(-4, 3), "000");

    EXPECT_EQ(colourValue("FFFFFF  "), 16777215);
    EXPECT_EQ(colourValue("1       "), 1);
    // The digits are hexadecimal, and eight of them fill a signed 32-bit value, so this wraps to
    // -1.
    EXPECT_EQ(colourValue("FFFFFFFF"), -1);
    EXPECT_EQ(colourValue("        "), 0);

    // Kinds run from "01" to "20" and need both digits; anything else, even a lone "1", falls back
    // to "01".
    for (const char *text : {"", " ", "  ", "00", "21", "x1", "1"})
        EXPECT_EQ(itemKind(text), "01") << text;
    EXPECT_EQ(itemKind("14  "), "14");
    EXPECT_EQ(itemKind("20"), "20");
}

TEST(LayoutModel, NewDocumentBlanksEverySlot)
{
    LayoutState &st = layout();
    st.Screen_PageCount(1) = 2;
    st.Page_WinCount(1, 1) = 1;
    st.Win_FileCount(0, 1, 1) = 1;
    PageRecord &p = st.Page_Rec(1, 1);
    p.PageInfo = "title";
    p.WinInfo(0) = "w";
    p.WinLeft(0) = 40;
    // The window count is 1, so slot 1 lies beyond it. Blanking must still reach it, or a window
    // added later would start with old attributes.
    p.WinInfo(1) = "next";
    p.FileText(0) = "text";
    QM_Layout_Blank(1);
    EXPECT_EQ(st.Screen_PageCount(1), 0);
    EXPECT_EQ(st.Page_WinCount(1, 1), 0);
    EXPECT_EQ(st.Win_FileCount(0, 1, 1), 0);
    EXPECT_EQ(p.PageInfo, QString(100, u' '));
    EXPECT_EQ(p.PageInfo1, QString(50, u' '));
    EXPECT_EQ(p.WinInfo(0), QString(50, u' '));
    EXPECT_EQ(p.WinInfo(1), QString(50, u' ')); // the slot after the last window too
    EXPECT_EQ(p.WinLeft(0), 40);                // rectangles keep their numbers
    EXPECT_EQ(p.FileInfo(0), QString(200, u' '));
    EXPECT_EQ(p.FileFont(0), QString(100, u' '));
    // Texts become empty, while the attribute strings become blanks at their full width, because
    // fields in those are addressed by column.
    EXPECT_TRUE(p.FileText(0).isEmpty());
    EXPECT_EQ(st.Page_Rec(Max_Page + 4, 1).PageInfo, QString(100, u' '));

    EXPECT_EQ(QM_Layout_FileExt(1), ".zpp");
    st.Screen_Count = 3;
    EXPECT_EQ(QM_Layout_FileExt(2), ".zpb");
}

TEST(LayoutPageSlot, LayersAndSlots)
{
    LayoutState &st = layout();
    st.Screen_PageCount(1) = 5;
    st.Screen_CurPage[1] = 2;
    EXPECT_EQ(QM_Global_Page_Slot(1, 1, 7), 0);
    // With a first argument of 0 the function pages follow the play pages: 5 + 4 = 9.
    EXPECT_EQ(QM_Global_Page_Slot(0, 1, 4), 9);
    EXPECT_EQ(QM_Global_Page_Slot(1, 1, 0), 1);
    EXPECT_EQ(QM_Global_Page_Slot(1, 1, 3), 1);
    EXPECT_EQ(QM_Global_Page_Slot(1, 1, 6), 3);
    EXPECT_EQ(QM_Global_Page_Slot(1, 1, 8), 2);
    EXPECT_EQ(QM_Global_Page_Slot(1, 1, 9), 4);
    // Code 1 gives the current play page, so the result follows Screen_CurPage and not the page
    // count.
    EXPECT_EQ(QM_Global_Page_Slot(0, 1, 1), 2);
    st.Screen_CurPage[1] = 4;
    EXPECT_EQ(QM_Global_Page_Slot(0, 1, 1), 4);

    // No play pages: the function pages at slots 1 to 4.
    EXPECT_EQ(QM_Global_Page_Slot(0, 2, 3), 1);
    EXPECT_EQ(QM_Global_Page_Slot(0, 2, 0), 2);
    EXPECT_EQ(QM_Global_Page_Slot(0, 2, 2), 3);
    EXPECT_EQ(QM_Global_Page_Slot(0, 2, 4), 4);
    // Max_Page play pages: the text notice area at the last slot.
    st.Screen_PageCount(3) = Max_Page;
    EXPECT_EQ(QM_Global_Page_Slot(0, 3, 4), Max_Page + 4);
    // Insertions are followed at once.
    st.Screen_PageCount(1) = 6;
    EXPECT_EQ(QM_Global_Page_Slot(0, 1, 4), 10);
}

TEST(LayoutScreenTables, ResizeKeepsWhatItKeepsAndLoadsTimers)
{
    LayoutState &st = layout();
    ScreenTables &t = screenTables();
    path::setAppPath("/opt/qm");
    std::vector<std::pair<int, int>> timerCalls;
    std::vector<int> windows;
    // The hooks must be set before the first resize, since the calls they record are checked
    // below.
    t.Resize_PlayTimers = [&](int16_t from, int16_t to) { timerCalls.push_back({from, to}); };
    t.Screen_CreateWindows = [&](int16_t s) { windows.push_back(s); };

    st.Screen_Count = 1;
    QM_Global_Screen_Redim();
    st.Screen_CurPage[1] = 3;
    st.Screen_Modified[1] = 1;
    t.Screen_Playing[1] = 1;
    st.Screen_Count = 3;
    QM_Global_Screen_Redim();
    EXPECT_EQ(st.Screen_CountDim, 3);
    EXPECT_EQ(t.Screen_Resized, 1);
    EXPECT_EQ(st.Screen_CurPage[1], 3);
    EXPECT_EQ(st.Screen_Modified[1], 1);
    EXPECT_EQ(t.Screen_Playing.size(), 4u);
    // Play state is reset even for a screen that stays, unlike its current page and modified flag.
    EXPECT_EQ(t.Screen_Playing[1], 0);
    EXPECT_EQ(timerCalls.back(), std::make_pair(1, 3));
    EXPECT_EQ(t.Screen_CountTimer, 3);
    // Each resize calls the hook for every screen from 0 to the new count, not just for added
    // ones: 0 and 1 first, then 0 to 3.
    EXPECT_EQ(windows, (std::vector<int>{0, 1, 0, 1, 2, 3}));
    for (int s = 0; s <= 3; ++s) {
        EXPECT_EQ(st.Screen_Path[s], "/opt/qm/");
        for (int layer = 0; layer < LayerCount; ++layer)
            for (int w = 0; w <= 30; ++w)
                ASSERT_EQ(Win_TimeStart(w, layer, s), -1.0);
    }

    // Set before shrinking, so the check below can tell a cleared flag from one that was never
    // set.
    st.Screen_Modified[3] = 1;
    st.Screen_Count = 1;
    QM_Global_Screen_Redim();
    EXPECT_EQ(timerCalls.back(), std::make_pair(3, 1));
    EXPECT_EQ(st.Screen_Modified[3], 0);
    EXPECT_EQ(st.Screen_Modified[1], 1);
    EXPECT_EQ(t.Win_Kind.size(), 2u);
}

TEST(LayoutScreenTables, AFailureIsReportedAndTheTimerCountStillFollows)
{
    std::vector<QString> shown;
    msgBox().show = [&](const QString &text, const QString &, int32_t) { shown.push_back(text); };
    ScreenTables &t = screenTables();
    // The exception must not leave QM_Global_Screen_Redim: its text goes to the message box once,
    // and the timer count still moves to 2.
    t.Resize_Tables.push_back([](int16_t) { throw std::runtime_error("no room"); });
    layout().Screen_Count = 2;
    QM_Global_Screen_Redim();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "no room");
    EXPECT_EQ(t.Screen_CountTimer, 2);
}
