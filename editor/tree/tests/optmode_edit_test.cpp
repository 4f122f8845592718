// The property dialog's edits: what each control writes into the layout, the
// bounds it keeps, the refreshes it asks for, and the arrangement of its frames.
#include "editor/tree/tests/optmode_fixture.h"

#include "editor/tree/treemodel.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::editor;
using namespace qm::test;

namespace {

// Drives the property dialog's edits without a window: edit() hands a control, its index, an event
// and a text to OptMode_Edit, and the tests then read the result back from the layout's
// fixed-column strings, the dialog's view state and the calls recorded in seen. Layout, view and
// loading flag are program-wide state, so SetUp rebuilds the layout before each test and loads the
// dialog from it. Tests that change Cur_Page or Cur_Win themselves call OptMode_LIST_UpDn again,
// so that the view follows the new selection before they edit.
class OptModeEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        optModeLayout();
        seen.install();
        OptMode_LIST_UpDn();
        // Loading may itself report view changes; zeroing the count afterwards leaves just those
        // that a test's own edits cause.
        seen.viewChanges = 0;
    }
    static void edit(OptCtl c, int16_t i, OptEvent e, const char *value = "")
    {
        OptMode_Edit(c, i, e, q(value));
    }
    // Columns count from 1, so pageCols(12, 2) reads the characters at string positions 11 and 12.
    // It looks at page 1 whatever Cur_Page is; tests on page 5 call columns() directly.
    static QString pageCols(int col, int len) { return columns(page(1).PageInfo, col, len); }
    static QString winCols(int col, int len) { return columns(page(1).WinInfo(0), col, len); }
    // The slot is made from an item and a window number, here item 0 of window 0.
    static QString moveCols(int col, int len) { return columns(page(1).FileMove(itemSlot(0, 0)), col, len); }
    static int16_t modifiedFlag() { return layout().Screen_Modified.at(1); }
    OptModeSeen seen;
};

TEST_F(OptModeEdit, PageBoxesWriteHeldWithinTheirFields)
{
    struct Case {
        int16_t box;
        const char *typed;
        int col, len;
        const char *stored;
    };
    const Case cases[] = {
        {0, "7", 12, 2, "07"},
        {0, "150", 12, 2, "99"},
        {0, "-5", 12, 2, "00"},
        {0, "2.5", 12, 2, "02"},
        {0, "3.5", 12, 2, "04"},
        {0, "x", 12, 2, "00"},
        {1, "150", 24, 2, "99"},
        {1, "12", 24, 2, "12"},
        {2, "120(2m)", 14, 8, "00000120"},
        {2, "99999999", 14, 8, "99999999"},
        {2, "123456789", 14, 8, "99999999"},
        {3, "150", 50, 2, "99"},
        {3, "20", 50, 2, "20"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " into box " + std::to_string(c.box));
        // Cleared for each row, otherwise the first write would satisfy the flag check for the
        // rows after it.
        layout().Screen_Modified.at(1) = 0;
        const QString before = page(1).PageInfo;
        edit(OptCtl::ComboPageNo, c.box, OptEvent::Change, c.typed);
        EXPECT_EQ(pageCols(c.col, c.len), q(c.stored));
        EXPECT_EQ(page(1).PageInfo.size(), 100);
        // The fields share one string, so a write must leave its neighbours alone. For box 0
        // (column 12, length 2) that means the first 11 characters and everything from position 13
        // on.
        EXPECT_EQ(page(1).PageInfo.left(c.col - 1), before.left(c.col - 1));
        EXPECT_EQ(page(1).PageInfo.mid(c.col - 1 + c.len), before.mid(c.col - 1 + c.len));
        EXPECT_EQ(modifiedFlag(), 1);
    }
    EXPECT_TRUE(seen.boxes.empty());
    EXPECT_EQ(seen.draws, 0); // the page boxes need no redraw
}

// The page time can be set only while box 3 holds 0. The view has to follow at once on both event
// kinds, a pick from the list and typed text.
TEST_F(OptModeEdit, PagesPerTurnEnablesThePageTimeAtZero)
{
    layout().Cur_Page = 5;
    OptMode_LIST_UpDn();
    edit(OptCtl::ComboPageNo, 3, OptEvent::Pick, "3");
    EXPECT_FALSE(optMode().view.DTPickerNo1_Enabled);
    edit(OptCtl::ComboPageNo, 3, OptEvent::Change, "0");
    EXPECT_TRUE(optMode().view.DTPickerNo1_Enabled);
    EXPECT_EQ(columns(page(5).PageInfo, 50, 2), q("00"));
}

// Clamping works only on numbers that fit the integer type. 123456789 fits 32 bits and is cut to
// 99999999, but 99999999999 is above 2147483647, so it raises a message and leaves the page and
// its changed flag alone.
TEST_F(OptModeEdit, ANumberBeyond32BitsIsReportedAndNothingWritten)
{
    const QString before = page(1).PageInfo;
    edit(OptCtl::ComboPageNo, 2, OptEvent::Change, "99999999999");
    EXPECT_EQ(page(1).PageInfo, before);
    EXPECT_EQ(modifiedFlag(), 0);
    ASSERT_EQ(seen.boxes.size(), 1u);
    EXPECT_TRUE(seen.boxes[0].contains(q("99999999999")));
    // 16 bits for the corner and the line width.
    const QString win = page(1).WinInfo(0);
    // Both values are above 32767, the largest signed 16-bit number; 32768 is the first one
    // refused. Each adds one message to the one already there, which makes three.
    edit(OptCtl::ComboWin, 3, OptEvent::Change, "40000");
    edit(OptCtl::ComboWin, 4, OptEvent::Change, "32768");
    EXPECT_EQ(page(1).WinInfo(0), win);
    EXPECT_EQ(seen.boxes.size(), 3u);
}

TEST_F(OptModeEdit, HandlersReturnWhileTheWindowLoads)
{
    // 0 means that loading is under way and -1 that it is not. While the dialog fills its controls
    // they raise the same events as an operator, and without this guard they would write back into
    // the page.
    sys().Sys_Loading = 0;
    const QString before = page(1).PageInfo;
    edit(OptCtl::ComboPageNo, 0, OptEvent::Change, "7");
    edit(OptCtl::TextPageNo, 0, OptEvent::Change, "News");
    edit(OptCtl::OptPageNo, 1, OptEvent::Click);
    edit(OptCtl::ComboMode, 0, OptEvent::Change, "5");
    EXPECT_EQ(page(1).PageInfo, before);
    EXPECT_EQ(moveCols(13, 4), q("0010"));
    EXPECT_EQ(modifiedFlag(), 0);
    // The flag is program-wide, and edits are ignored for as long as it stays 0.
    sys().Sys_Loading = -1;
}

// The title owns columns 1 to 10. Column 11 belongs to the play mode, so the twelve letters are
// cut after "J" and must not spill into it.
TEST_F(OptModeEdit, TitleBlanksItsFieldAndRenamesThePageNode)
{
    treeModel().pageNodes = {{q("p001"), q("r00"), q("01"), 3}};
    edit(OptCtl::TextPageNo, 0, OptEvent::Change, "ABCDEFGHIJKL");
    EXPECT_EQ(pageCols(1, 11), q("ABCDEFGHIJ "));
    edit(OptCtl::TextPageNo, 0, OptEvent::Change, "Abc");
    // The field is blanked before the shorter title goes in; otherwise the old tail would remain
    // and give "AbcDEFGHIJ".
    EXPECT_EQ(pageCols(1, 11), q("Abc        "));
    // The tree node keeps its page number "01" in front of the new title, and the node's key goes
    // along with the text so that the tree can find it.
    EXPECT_EQ(treeModel().pageNodes[0].text, q("01Abc"));
    ASSERT_EQ(seen.nodeTexts.size(), 2u);
    EXPECT_EQ(seen.nodeTexts[1], (std::pair{q("p001"), q("01Abc")}));
    EXPECT_EQ(modifiedFlag(), 1);
}

TEST_F(OptModeEdit, PlayModeOptionWritesAndReshowsItsBoxes)
{
    edit(OptCtl::OptPageNo, 1, OptEvent::Click);
    // A reference to the live view, so the checks below see each later click without fetching it
    // again.
    const OptModeView &v = optMode().view;
    EXPECT_EQ(pageCols(11, 1), q("1"));
    EXPECT_EQ(v.LabelNo1, QM_ProPlay_Lang_Text(522));
    EXPECT_EQ(v.ComboPageNo_Visible, (std::array<bool, 3>{false, false, true}));
    EXPECT_EQ(modifiedFlag(), 1);
    // Showing the boxes again must leave the loading flag at -1, or the next click would be
    // ignored.
    EXPECT_EQ(sys().Sys_Loading, -1);
    edit(OptCtl::OptPageNo, 2, OptEvent::Click);
    EXPECT_EQ(pageCols(11, 1), q("2"));
    EXPECT_FALSE(v.LabelNo1_Visible);
    edit(OptCtl::OptPageNo, 0, OptEvent::Click);
    EXPECT_EQ(v.ComboPageNo_Visible, (std::array<bool, 3>{true, true, false}));
    EXPECT_GE(seen.viewChanges, 3);
}

// The two switches sit side by side in columns 22 and 23, and each writes its own column: "1 "
// after the first, "11" after the second, "01" once the first is cleared. During play the value is
// still stored, but the screen is not rebuilt.
TEST_F(OptModeEdit, AreaSwitchesRebuildTheScreenOnlyWhileNothingPlays)
{
    edit(OptCtl::SSCheckPageNo, 0, OptEvent::Click, "1");
    EXPECT_EQ(pageCols(22, 2), q("1 "));
    EXPECT_EQ(seen.screenShows, 1);
    sys().Play_State = 1;
    edit(OptCtl::SSCheckPageNo, 1, OptEvent::Click, "1");
    EXPECT_EQ(pageCols(22, 2), q("11"));
    EXPECT_EQ(seen.screenShows, 1);
    sys().Play_State = 0;
    edit(OptCtl::SSCheckPageNo, 0, OptEvent::Click, "0");
    EXPECT_EQ(pageCols(22, 2), q("01"));
}

TEST_F(OptModeEdit, MainWindowAndTimePickers)
{
    edit(OptCtl::ComboWin, 2, OptEvent::Pick, "2");
    EXPECT_EQ(pageCols(26, 2), q("02"));
    layout().Cur_Page = 5;
    OptMode_LIST_UpDn();
    edit(OptCtl::DTPickerNo, 0, OptEvent::Change, "08:30:05");
    edit(OptCtl::DTPickerNo, 1, OptEvent::Change, "00:02:00");
    // The 18 columns from 52 cover both pickers: picker 1 in 52 to 59, two untouched blanks in 60
    // and 61, picker 0 in 62 to 69.
    EXPECT_EQ(columns(page(5).PageInfo, 52, 18), q("00:02:00") + q("  ") + q("08:30:05"));
    // An empty text means no time, and it blanks all eight columns rather than storing a zero
    // time.
    edit(OptCtl::DTPickerNo, 0, OptEvent::Change, "");
    EXPECT_EQ(columns(page(5).PageInfo, 62, 8), QString(8, u' '));
}

TEST_F(OptModeEdit, BorderStyleShowsItsControlsAndRefreshesTheSize)
{
    edit(OptCtl::ComboWin, 0, OptEvent::Pick, "2");
    EXPECT_EQ(winCols(7, 1), q("2"));
    EXPECT_TRUE(optMode().view.Border_Visible);
    edit(OptCtl::ComboWin, 0, OptEvent::Pick, "0");
    EXPECT_EQ(winCols(7, 1), q("0"));
    EXPECT_FALSE(optMode().view.Border_Visible);
    // Mark 1 stands for the width and 2 for the height, as the rectangle test shows. Both style
    // changes refresh the width, also the one back to style 0.
    EXPECT_EQ(seen.sizeMarks, (std::vector<int16_t>{1, 1}));
    EXPECT_EQ(seen.draws, 2); // hidden controls, still redrawn
    edit(OptCtl::ComboWin, 1, OptEvent::Pick, "3");
    EXPECT_EQ(winCols(3, 1), q("3"));
    EXPECT_EQ(seen.draws, 3);
}

TEST_F(OptModeEdit, CornerAndLineWidthAreHeldAtTheirFields)
{
    edit(OptCtl::ComboWin, 3, OptEvent::Change, "25");
    EXPECT_EQ(winCols(29, 3), q("025"));
    // 5000 fits 16 bits, so it is clamped to the three digits 999 without a message, unlike the
    // 40000 that is refused elsewhere.
    edit(OptCtl::ComboWin, 3, OptEvent::Change, "5000");
    EXPECT_EQ(winCols(29, 3), q("999"));
    edit(OptCtl::ComboWin, 4, OptEvent::Change, "150");
    EXPECT_EQ(winCols(32, 2), q("99"));
    edit(OptCtl::ComboWin, 4, OptEvent::Pick, "7");
    EXPECT_EQ(winCols(32, 2), q("07"));
    EXPECT_EQ(seen.draws, 4);
    edit(OptCtl::CheckWin, 0, OptEvent::Click, "1");
    edit(OptCtl::CheckWin, 2, OptEvent::Click, "1");
    EXPECT_EQ(winCols(5, 1), q("1"));
    EXPECT_EQ(winCols(34, 1), q("1"));
    // Two ticks, but the count rises only from 4 to 5: one of the two switches is stored without a
    // redraw.
    EXPECT_EQ(seen.draws, 5); // only the display conversion shows
    EXPECT_EQ(page(1).WinInfo(0).size(), 50);
}

TEST_F(OptModeEdit, ColoursThroughThePicker)
{
    // Border colour: a colour only; the answer none is stored as "1" and seven blanks.
    seen.pickAnswer = OptColorPick{1, 0, 0, 0, 1};
    edit(OptCtl::CmdWinColor, 0, OptEvent::Click);
    ASSERT_EQ(seen.picks.size(), 1u);
    // The picker opens with the stored colour, and flag 1 restricts it to a plain colour without
    // gradient settings.
    EXPECT_EQ(seen.picks[0].Color_Value, 0xFFFF);
    EXPECT_EQ(seen.picks[0].Color_Flag, 1);
    EXPECT_EQ(winCols(8, 8), q("1       "));
    EXPECT_EQ(optMode().view.CmdWinColor[0], 1);
    // Background: the gradient comes and goes with it.
    setColumns(page(1).WinInfo(0), 24, 5, q("03041"));
    seen.pickAnswer = OptColorPick{0xFF00, 4, 2, 0, 0};
    edit(OptCtl::CmdWinColor, 1, OptEvent::Click);
    // The stored "03041" splits into mode 03, show 04 and check 1 for the picker. The answer goes
    // back the same way: mode 4, show 2 and check 0 become "04020", right behind the colour's
    // eight columns 16 to 23.
    EXPECT_EQ(seen.picks[1].Color_Value, 1);
    EXPECT_EQ(seen.picks[1].Color_Mode, 3);
    EXPECT_EQ(seen.picks[1].Color_Show, 4);
    EXPECT_EQ(seen.picks[1].Color_Check, 1);
    EXPECT_EQ(seen.picks[1].Color_Flag, 0);
    EXPECT_EQ(winCols(16, 13), q("FF00    ") + q("04020"));
    EXPECT_EQ(seen.draws, 2);
    EXPECT_EQ(modifiedFlag(), 1);
    // No choice changes nothing.
    layout().Screen_Modified.at(1) = 0;
    // An empty optional stands for a picker left without a choice, which differs from choosing
    // value 1, no colour.
    seen.pickAnswer.reset();
    const QString before = page(1).WinInfo(0);
    edit(OptCtl::CmdWinColor, 1, OptEvent::Click);
    EXPECT_EQ(page(1).WinInfo(0), before);
    EXPECT_EQ(modifiedFlag(), 0);
    EXPECT_EQ(seen.draws, 2);
}

TEST_F(OptModeEdit, BackgroundPictureThroughTheFileChooser)
{
    const QString one = winPicOf({q("/pics/a.jpg")});
    page(1).WinPic(0) = one;
    // Cancel: the chooser gives the old name back.
    edit(OptCtl::SSCmdPic, 0, OptEvent::Click);
    ASSERT_EQ(seen.chooser.size(), 1u);
    const QString t = QM_ProPlay_Lang_Text(548);
    // The filter holds three pairs of description and patterns, parted by bars: all kinds first,
    // then the common picture files, then cursors and metafiles.
    EXPECT_EQ(seen.chooser[0][0],
              t +
                  q("(*.bmp;*.ico;*.jpg;*.png;*.gif;*.cur;*.dib;*.wmf;*.emf)|*.bmp;*.ico;*.jpg;"
                    "*.png;*.gif;*.cur;*.dib;*.wmf;*.emf;|") +
                  t + q("(*.bmp;*.ico;*.jpg;*.png;*.gif)|*.bmp;*.ico;*.jpg;*.png;*.gif|") + t +
                  q("(*.cur;*.dib;*.wmf;*.emf)|*.cur;*.dib;*.wmf;*.emf"));
    EXPECT_EQ(seen.chooser[0][1], QM_ProPlay_Lang_Text(549));
    EXPECT_EQ(seen.chooser[0][2], one);
    EXPECT_EQ(page(1).WinPic(0), one);
    EXPECT_EQ(modifiedFlag(), 0);
    EXPECT_EQ(seen.draws, 0);
    // Two pictures.
    seen.chooserAnswer = winPicOf({q("/a.jpg"), q("/b.jpg")});
    edit(OptCtl::SSCmdPic, 0, OptEvent::Click);
    EXPECT_EQ(page(1).WinPic(0), *seen.chooserAnswer);
    // The tip carries the number of pictures, and with two of them the list of ComboWin 1 becomes
    // available.
    EXPECT_EQ(optMode().view.SSCmdPic_Tip, QM_ProPlay_Lang_Text(521) + q("2"));
    EXPECT_TRUE(optMode().view.ComboWin1_Enabled);
    EXPECT_EQ(modifiedFlag(), 1);
    EXPECT_EQ(seen.draws, 1);
    // Confirmed without a file: no picture.
    seen.chooserAnswer = QString();
    // An empty string inside the optional is a real answer and clears the picture, while an unset
    // optional leaves it as it was.
    edit(OptCtl::SSCmdPic, 0, OptEvent::Click);
    EXPECT_EQ(page(1).WinPic(0), QString());
    EXPECT_EQ(optMode().view.SspWinPic, QM_ProPlay_Lang_Text(521));
    EXPECT_FALSE(optMode().view.ComboWin1_Enabled);
}

// Typing only marks a box as pending; the commit writes it and clears the mark. So leaving a box
// untouched, or committing twice, causes neither a write nor a redraw.
TEST_F(OptModeEdit, RectangleCommitsOnlyWhatWasTyped)
{
    const int32_t left = page(1).WinLeft(0);
    edit(OptCtl::TextWin, 0, OptEvent::Commit); // leaving a box without typing
    EXPECT_EQ(page(1).WinLeft(0), left);
    EXPECT_EQ(modifiedFlag(), 0);
    EXPECT_EQ(seen.draws, 0);
    edit(OptCtl::TextWin, 0, OptEvent::Change, "-40");
    EXPECT_EQ(page(1).WinLeft(0), left); // not before the commit
    edit(OptCtl::TextWin, 0, OptEvent::Commit);
    EXPECT_EQ(page(1).WinLeft(0), -40);
    EXPECT_EQ(modifiedFlag(), 1);
    EXPECT_EQ(seen.draws, 1);
    EXPECT_TRUE(seen.sizeMarks.empty());
    edit(OptCtl::TextWin, 0, OptEvent::Commit); // a second commit writes nothing more
    EXPECT_EQ(seen.draws, 1);
    struct Case {
        int16_t box;
        const char *typed;
        int32_t stored;
        const char *shown;
        int16_t mark;
    };
    // A width or height of zero or less becomes 16, and the box shows the corrected number. A
    // typed position is not held to the screen: top 9999 is stored although the screen is 600
    // high. Only width and height ask for a size mark.
    for (const Case &c : {Case{2, "0", 16, "16", 1}, Case{3, "-7", 16, "16", 2},
                          Case{2, "250", 250, "250", 1}, Case{1, "9999", 9999, "9999", 0}}) {
        SCOPED_TRACE(c.typed);
        seen.sizeMarks.clear();
        edit(OptCtl::TextWin, c.box, OptEvent::Change, c.typed);
        edit(OptCtl::TextWin, c.box, OptEvent::Commit);
        // Ordered like the box numbers, so that c.box picks the matching cell.
        const int32_t cells[4] = {page(1).WinLeft(0), page(1).WinTop(0), page(1).WinWidth(0),
                                  page(1).WinHeight(0)};
        EXPECT_EQ(cells[c.box], c.stored);
        EXPECT_EQ(optMode().view.TextWin[size_t(c.box)], q(c.shown));
        EXPECT_EQ(seen.sizeMarks, c.mark ? std::vector<int16_t>{c.mark} : std::vector<int16_t>{});
    }
}

// A spin step is refused, not clamped, when position plus size would pass the screen edge: 501 +
// 300 = 801 is more than 800, so left stays 500. Typed values have no such limit, which is how a
// test gets a window to a negative position.
TEST_F(OptModeEdit, SpinButtonsKeepTheWindowOnTheScreen)
{
    // Window 0: left 10, top 20, width 300, height 200 on an 800 x 600 screen.
    edit(OptCtl::SpinWin, 0, OptEvent::Up);
    EXPECT_EQ(page(1).WinLeft(0), 11);
    edit(OptCtl::TextWin, 0, OptEvent::Change, "500");
    edit(OptCtl::TextWin, 0, OptEvent::Commit);
    edit(OptCtl::SpinWin, 0, OptEvent::Up); // 501 + 300 > 800
    EXPECT_EQ(page(1).WinLeft(0), 500);
    EXPECT_EQ(optMode().view.TextWin[0], q("500"));
    edit(OptCtl::SpinWin, 2, OptEvent::Up); // 301 + 500 > 800
    EXPECT_EQ(page(1).WinWidth(0), 300);
    edit(OptCtl::SpinWin, 3, OptEvent::Up); // 201 + 20 fits
    EXPECT_EQ(page(1).WinHeight(0), 201);
    EXPECT_EQ(seen.sizeMarks.back(), 2);
    // Down stops at 0, goes on below it, and a width of 1 spun down becomes 16.
    edit(OptCtl::TextWin, 1, OptEvent::Change, "0");
    edit(OptCtl::TextWin, 1, OptEvent::Commit);
    edit(OptCtl::SpinWin, 1, OptEvent::Down);
    EXPECT_EQ(page(1).WinTop(0), 0);
    edit(OptCtl::TextWin, 1, OptEvent::Change, "-3");
    edit(OptCtl::TextWin, 1, OptEvent::Commit);
    edit(OptCtl::SpinWin, 1, OptEvent::Down);
    EXPECT_EQ(page(1).WinTop(0), -4);
    edit(OptCtl::TextWin, 2, OptEvent::Change, "1");
    edit(OptCtl::TextWin, 2, OptEvent::Commit);
    // The step gives 1 - 1 = 0, and a size of 0 is replaced by 16, as on a commit.
    edit(OptCtl::SpinWin, 2, OptEvent::Down);
    EXPECT_EQ(page(1).WinWidth(0), 16);
    EXPECT_EQ(optMode().view.TextWin[2], q("16"));
}

TEST_F(OptModeEdit, WindowFrameOnAPageWithoutWindowsChangesNothing)
{
    layout().Cur_Page = 2;
    OptMode_LIST_UpDn();
    // An answer is ready, so the empty picks list below proves that the picker was not even
    // opened.
    seen.pickAnswer = OptColorPick{0xFF, 0, 0, 0, 0};
    edit(OptCtl::ComboWin, 0, OptEvent::Pick, "1");
    edit(OptCtl::CmdWinColor, 0, OptEvent::Click);
    edit(OptCtl::TextWin, 2, OptEvent::Change, "50");
    edit(OptCtl::TextWin, 2, OptEvent::Commit);
    edit(OptCtl::SpinWin, 0, OptEvent::Up);
    // Writing to window 0 must not bring it into being on a page that has none.
    EXPECT_FALSE(page(2).hasWin(0));
    EXPECT_TRUE(seen.picks.empty());
    EXPECT_EQ(modifiedFlag(), 0);
}

// The lists offer entries such as "99 slow" or "7200(2h)", of which only the leading number is
// stored, padded to the field: "0099" and "007200". Numbers too long for the field become all
// nines, and negative ones zero.
TEST_F(OptModeEdit, AnimationBoxesClampToTheirFields)
{
    struct Case {
        int16_t box;
        const char *typed;
        int col, len;
        const char *stored;
    };
    const Case cases[] = {
        {0, "-5", 13, 4, "0000"},        {0, "12345", 13, 4, "9999"},     {0, "0 fast", 13, 4, "0000"},
        {0, "99 slow", 13, 4, "0099"},   {1, "1 slow", 27, 4, "0001"},    {1, "100000", 27, 4, "9999"},
        {2, "150", 32, 4, "0150"},       {2, "999", 32, 4, "0999"},       {2, "9999", 32, 4, "9999"},
        {2, "10000", 32, 4, "9999"},     {3, "120(2m)", 21, 6, "000120"}, {3, "7200(2h)", 21, 6, "007200"},
        {3, "1234567", 21, 6, "999999"}, {3, "-1", 21, 6, "000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        edit(OptCtl::ComboMode, c.box, OptEvent::Change, c.typed);
        EXPECT_EQ(moveCols(c.col, c.len), q(c.stored));
        EXPECT_EQ(page(1).FileMove(itemSlot(0, 0)).size(), 50);
    }
    EXPECT_EQ(modifiedFlag(), 1);
    edit(OptCtl::CheckWin, 1, OptEvent::Click, "1");
    // Column 31 lies between the fields of box 1 (27 to 30) and box 2 (32 to 35), so a write one
    // column too wide would overwrite this switch.
    EXPECT_EQ(moveCols(31, 1), q("1"));
    EXPECT_EQ(seen.draws, 0);
}

TEST_F(OptModeEdit, AnimationOfAWindowWithoutItemsChangesNothing)
{
    // Window 1 exists but holds no items; the edits must neither create one nor open an effect
    // menu for it.
    layout().Cur_Win = 1;
    OptMode_LIST_UpDn();
    edit(OptCtl::ComboMode, 0, OptEvent::Change, "5");
    edit(OptCtl::CheckWin, 1, OptEvent::Click, "1");
    edit(OptCtl::ToolbarMode_Move, 1, OptEvent::Click);
    EXPECT_FALSE(page(1).hasItem(itemSlot(0, 1)));
    EXPECT_TRUE(seen.popups.empty());
    EXPECT_EQ(modifiedFlag(), 0);
}

TEST_F(OptModeEdit, EffectButtonsPopUpTheEffectMenusAtTheirOffsets)
{
    struct Case {
        int16_t arrangement;
        const char *code;
        int16_t button;
        OptEvent event;
        const char *popup;
    };
    // The arrow of button 1 opens the submenu named by the code's first two digits: "0305" gives
    // I_EDIT_IN3 and "0023" gives I_EDIT_IN0, while "0000", no effect, gives the general menu. The
    // arrow shifts the menu 75 to the right, and button 2 lies 35 lower. Arrangement 1 adds 351
    // downwards (83 + 351 = 434), and arrangement 2 adds 435 to the right (10 + 435 = 445).
    const Case cases[] = {
        {0, "0305", 1, OptEvent::Click, "I_EDIT_IN@10,83"},
        {0, "0305", 1, OptEvent::Arrow, "I_EDIT_IN3@85,83"},
        {0, "0000", 1, OptEvent::Arrow, "I_EDIT_IN@85,83"},
        {0, "0023", 1, OptEvent::Arrow, "I_EDIT_IN0@85,83"},
        {0, "0305", 2, OptEvent::Click, "I_EDIT_ADD@10,118"},
        {0, "0305", 2, OptEvent::Arrow, "I_EDIT_ADD@85,118"},
        {1, "0305", 1, OptEvent::Click, "I_EDIT_IN@10,434"},
        {1, "0305", 2, OptEvent::Arrow, "I_EDIT_ADD@85,469"},
        {2, "0305", 1, OptEvent::Click, "I_EDIT_IN@445,83"},
        {2, "0000", 1, OptEvent::Arrow, "I_EDIT_IN@520,83"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.popup);
        mainwin::cfg().Opt_ModeLayout = c.arrangement;
        // The menu position depends on the arrangement, so it has to be applied before the button
        // is pressed.
        OptMode_PageMode_Show(20000, 12000);
        setColumns(page(1).FileMove(itemSlot(0, 0)), 1, 4, q(c.code));
        seen.popups.clear();
        edit(OptCtl::ToolbarMode_Move, c.button, c.event);
        ASSERT_EQ(seen.popups.size(), 1u);
        EXPECT_EQ(seen.popups[0], q(c.popup));
    }
    EXPECT_EQ(modifiedFlag(), 0); // the menus' choices write, the buttons do not
}

TEST_F(OptModeEdit, ToolbarAndMenuButtons)
{
    std::vector<QString> calls;
    OptModeHooks &h = optMode().hooks;
    h.SSCmdPlay_Click = [&](int16_t i) { calls.push_back(q("play%1").arg(i)); };
    h.IDD_QM_Apply = [&] { calls.push_back(q("apply")); };
    h.IDD_ModeTime = [&](int16_t m) { calls.push_back(q("time%1").arg(m)); };
    h.IDD_ModePage = [&](int16_t m) { calls.push_back(q("template%1").arg(m)); };
    h.Help_Info = [&](const QString &t) { calls.push_back(t); };
    for (int16_t b = 1; b <= 8; ++b)
        edit(OptCtl::ToolbarPlay, b, OptEvent::Click);
    layout().Cur_Page = 3;
    edit(OptCtl::ToolbarPlay, 8, OptEvent::Click);
    // The loop's eight presses give seven calls, so one button calls none of these hooks. Button 8
    // is the help button and its text depends on the page: 10005 on page 1, 10033 on page 3.
    EXPECT_EQ(calls, (std::vector<QString>{q("play2"), q("play3"), q("play1"), q("apply"), q("time0"),
                                           q("template0"), QM_ProPlay_Lang_Text(10005),
                                           QM_ProPlay_Lang_Text(10033)}));
    edit(OptCtl::CmdMode, 2, OptEvent::Click);
    edit(OptCtl::CmdMode, 3, OptEvent::Click);
    EXPECT_EQ(seen.places, (std::vector<int16_t>{3, 5}));
}

// ---- Arrangement ---------------------------------------------------------------------

TEST(OptModeArrange, TheThreeArrangementsAndTheDockingAtTheRight)
{
    optModeLayout();
    struct Case {
        int16_t arrangement;
        int tops[3], lefts[3];
        int32_t width, height, top;
        bool panel;
    };
    const int32_t mainW = 18000, mainH = 12000;
    // Stacked frames follow each other by their height of 176 (24, 200, 376); side by side they
    // step by 218 (4, 222, 440). The dialog docks 200 short of the main window's right edge, so
    // for the first row left is 18000 - 3510 - 200 = 14290. The horizontal one also sits near the
    // bottom, at 12000 - 3400 - 2000 = 6600.
    const Case cases[] = {
        {0, {24, 24, 24}, {4, 4, 4}, 3510, 3850, 0, true},
        {1, {24, 200, 376}, {4, 4, 4}, 3510, 8700, 0, false},
        {2, {24, 24, 24}, {4, 222, 440}, 10000, 3400, mainH - 3400 - 2000, false},
    };
    // Selects the third frame, the one that the combined arrangement must show alone; the other
    // two arrangements show all three whatever is selected.
    renderState().Cur_OptTab = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arrangement);
        mainwin::cfg().Opt_ModeLayout = c.arrangement;
        OptMode_PageMode_Show(mainW, mainH);
        const OptModeView &v = optMode().view;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(v.FramePage[size_t(i)].top(), c.tops[i]);
            EXPECT_EQ(v.FramePage[size_t(i)].left(), c.lefts[i]);
            EXPECT_EQ(v.FramePage[size_t(i)].size(), QSize(220, 176));
        }
        EXPECT_EQ(v.WidthTw, c.width);
        EXPECT_EQ(v.HeightTw, c.height);
        EXPECT_EQ(v.TopTw, c.top);
        EXPECT_EQ(v.LeftTw, mainW - c.width - 200);
        EXPECT_EQ(v.SspPage_Visible, c.panel);
        EXPECT_EQ(v.FramePage_Visible, c.panel ? (std::array<bool, 3>{false, false, true})
                                               : (std::array<bool, 3>{true, true, true}));
    }
    // Any other value changes neither frames nor size nor top.
    mainwin::cfg().Opt_ModeLayout = 7;
    // The wider main window still moves the dialog to 19000 - 10000 - 200 = 8800, because the
    // docking at the right does not depend on the arrangement value.
    OptMode_PageMode_Show(mainW + 1000, mainH);
    EXPECT_EQ(optMode().view.WidthTw, 10000);
    EXPECT_EQ(optMode().view.FramePage[2].left(), 440);
    EXPECT_EQ(optMode().view.LeftTw, mainW + 1000 - 10000 - 200);
}

// Menu entries arrive as button numbers 11 to 13 and select arrangements 0 to 2. The frames move
// at once and the offset for the effect menus moves with them, so the menus still open beside
// their buttons.
TEST(OptModeArrange, ArrangementMenuOfTheHelpButton)
{
    optModeLayout();
    OptMode_PageMode_Show(18000, 12000);
    OptMode_Edit(OptCtl::ToolbarPlay, 12, OptEvent::Click); // "vertical"
    EXPECT_EQ(mainwin::cfg().Opt_ModeLayout, 1);
    EXPECT_EQ(optMode().view.HeightTw, 8700);
    EXPECT_EQ(optMode().view.FramePage[2].top(), 376);
    EXPECT_EQ(OptMode_MenuOffset(), QPoint(0, 351));
    OptMode_Edit(OptCtl::ToolbarPlay, 13, OptEvent::Click); // "horizontal"
    EXPECT_EQ(OptMode_MenuOffset(), QPoint(435, 0));
    OptMode_Edit(OptCtl::ToolbarPlay, 11, OptEvent::Click); // "combined"
    EXPECT_EQ(OptMode_MenuOffset(), QPoint(0, 0));
    EXPECT_EQ(optMode().view.WidthTw, 3510);
}

TEST(OptModeArrange, FrameSwitchSetsTheLevelAndCaption)
{
    optModeLayout();
    const OptModeView &v = optMode().view;
    // Only frame 0 works on level 0; the other two share level 1 and differ just in caption and
    // tab.
    for (auto [index, level, caption] : {std::tuple{0, 0, 545}, {1, 1, 546}, {2, 1, 547}}) {
        OptPage_Click(int16_t(index));
        EXPECT_EQ(layout().Cur_SelLevel, level);
        EXPECT_EQ(v.Caption, QM_ProPlay_Lang_Text(caption));
        EXPECT_EQ(renderState().Cur_OptTab, index);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(v.FramePage_Visible[size_t(k)], k == index);
    }
    // A click during loading must not change the tab, so it stays at 2 from the last round of the
    // loop.
    sys().Sys_Loading = 0;
    OptPage_Click(0);
    EXPECT_EQ(renderState().Cur_OptTab, 2);
    sys().Sys_Loading = -1;
}

TEST(OptModeArrange, ResizeKeepsTheSavedPlaceInsideTheMainWindow)
{
    optModeLayout();
    mainwin::ConfigState &c = mainwin::cfg();
    OptMode_PageMode_Show(18000, 12000);
    // Never saved: the docked place.
    EXPECT_EQ(OptMode_ResizePlace(18000, 12000), QPoint(18000 - 3510 - 200, 0));
    // Five digits each for left (columns 20 to 24) and top (25 to 29). The saved numbers count in
    // steps of 15, so 100 becomes 1500 and 20 becomes 300.
    setColumns(c.OptionString, 20, 10, q("0010000020"));
    EXPECT_EQ(OptMode_ResizePlace(18000, 12000), QPoint(1500, 300));
    // In a narrow main window the saved 1500 would push the dialog out at the right, so left falls
    // back to 4000 - 3510 - 200 = 290 while the saved top still fits.
    EXPECT_EQ(OptMode_ResizePlace(4000, 12000), QPoint(4000 - 3510 - 200, 300));
    c.Opt_ModeLayout = 2;
    OptMode_PageMode_Show(18000, 6000);
    // 500 times 15 is 7500, below the bottom of a main window 6000 high, so top is held at 6000 -
    // 3400 - 2000 = 600. The saved left of 1500 fits and is kept.
    setColumns(c.OptionString, 25, 5, q("00500"));
    EXPECT_EQ(OptMode_ResizePlace(18000, 6000), QPoint(1500, 6000 - 3400 - 2000));
}

} // namespace
