// The property dialog's load of the current page, window and item into what
// its controls show, with the repairs it stores and the captions it reads.
#include "editor/tree/tests/optmode_fixture.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::editor;
using namespace qm::test;

namespace {

// Each test starts from a rebuilt layout and its own recorder. The fakes keep a pointer to `seen`,
// so they must be installed again in SetUp and not once for the whole suite; `seen` has to outlive
// the loads that a test runs.
class OptModeLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        optModeLayout();
        seen.install();
    }
    // Returns a reference to the one shared view, not a copy. A test that holds `v` and calls
    // load() again sees the new values through the same `v`; one that needs the old values has to
    // copy them first.
    const OptModeView &load()
    {
        OptMode_LIST_UpDn();
        return optMode().view;
    }
    OptModeSeen seen;
};

// Blank columns have to give usable values: mode 0, a first count of 1 and the others 0. Loading
// such a page must neither open a message box nor mark the screen as modified.
TEST_F(OptModeLoad, BlankPageShowsCountModeWithItsFirstValues)
{
    const OptModeView &v = load();
    EXPECT_EQ(v.TextPageNo, QString());
    EXPECT_FALSE(v.TextPageNo_Locked);
    EXPECT_EQ(v.OptPageNo, 0);
    EXPECT_TRUE(v.LabelNo1_Visible);
    EXPECT_EQ(v.LabelNo1, QM_ProPlay_Lang_Text(509));
    EXPECT_EQ(v.ComboPageNo_Visible, (std::array<bool, 3>{true, true, false}));
    EXPECT_EQ(v.ComboPageNo[0], q("1"));
    EXPECT_EQ(v.ComboPageNo[1], q("0"));
    EXPECT_EQ(v.ComboPageNo[2], q("0"));
    EXPECT_EQ(v.SSCheckPageNo, (std::array<bool, 2>{false, false}));
    EXPECT_EQ(v.SSCheckPageNo_Enabled, (std::array<bool, 2>{true, true}));
    EXPECT_TRUE(v.FrameNo0_Visible);
    EXPECT_FALSE(v.FrameNo1_Visible);
    // Entry 0 is the "none" choice and the windows follow by number, so a window's number is also
    // its index in the list.
    EXPECT_EQ(v.ComboWin2_List, (QStringList{QM_ProPlay_Lang_Text(534), q("01"), q("02")}));
    EXPECT_EQ(v.ComboWin2, 0);
    EXPECT_EQ(v.TimingImage, 8);
    // The loading guard has to be back at -1 once the load is over, here and after a failed load.
    EXPECT_EQ(sys().Sys_Loading, -1);
    EXPECT_TRUE(seen.boxes.empty());
    EXPECT_GE(seen.viewChanges, 1);
    // The window and its first item.
    EXPECT_EQ(v.TextWin, (std::array<QString, 4>{q("10"), q("20"), q("300"), q("200")}));
    // The layout stores both colours as eight hex digits, in columns 8 to 15 and 16 to 23:
    // "0000FFFF" and "00000001".
    EXPECT_EQ(v.CmdWinColor, (std::array<int32_t, 2>{0xFFFF, 1}));
    EXPECT_EQ(v.ComboWin4, q("1")); // line width shown as at least 1
    // The speed comes from the "0010" in columns 13 to 16 of FileMove, shown without its leading
    // zeros; the next two boxes show 1 for an item left blank.
    EXPECT_EQ(v.ComboMode, (std::array<QString, 4>{q("10"), q("1"), q("1"), q("0")}));
    EXPECT_EQ(layout().Screen_Modified.at(1), 0);
}

TEST_F(OptModeLoad, ShortPageInfoIsPaddedAndStoredBack)
{
    layout().Cur_Page = 2;
    const OptModeView &v = load();
    // The five stored characters plus 95 blanks make the full 100 columns. The padded text goes
    // back into the layout, while the box shows the title without its blanks.
    EXPECT_EQ(page(2).PageInfo, q("Short") + QString(95, u' '));
    EXPECT_EQ(v.TextPageNo, q("Short"));
    EXPECT_EQ(v.ComboPageNo[0], q("1"));
}

TEST_F(OptModeLoad, PlayModesShowTheirBoxes)
{
    // Column 11 is the mode digit, here 1. The "07" after it shows as 7, and the digits up to
    // column 21 end in 45, so the last "0" of the string plays no part in the count.
    setColumns(page(1).PageInfo, 11, 11, q("107000000450"));
    const OptModeView &v = load();
    EXPECT_EQ(v.OptPageNo, 1);
    EXPECT_EQ(v.LabelNo1, QM_ProPlay_Lang_Text(522));
    EXPECT_EQ(v.ComboPageNo_Visible, (std::array<bool, 3>{false, false, true}));
    EXPECT_EQ(v.ComboPageNo[0], q("7"));
    EXPECT_EQ(v.ComboPageNo[2], q("45"));
    setColumns(page(1).PageInfo, 11, 1, q("2"));
    load();
    EXPECT_EQ(v.OptPageNo, 2);
    EXPECT_FALSE(v.LabelNo1_Visible);
    EXPECT_EQ(v.ComboPageNo_Visible, (std::array<bool, 3>{false, false, false}));
    // A mode that is not a digit falls back to mode 0 instead of failing the load.
    setColumns(page(1).PageInfo, 11, 1, q("x"));
    load();
    EXPECT_EQ(v.OptPageNo, 0);
}

// The function pages behind the two play pages.
TEST_F(OptModeLoad, FunctionPagesShowTheirNamesLockedAndTheirAreaSwitchOff)
{
    // Page 3 loses the first area switch and page 4 the second, while the other function pages
    // keep both. Only page 5 swaps the count frame for the insert frame, so exactly one of the two
    // frames is visible on each of these pages.
    struct Case {
        int page;
        int32_t name; // 0: empty
        bool topEnabled, bottomEnabled, insertFrame;
    };
    const Case cases[] = {
        {3, 435, false, true, false}, {4, 436, true, false, false}, {5, 437, true, true, true},
        {6, 438, true, true, false},  {7, 0, true, true, false},    {8, 0, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        // A title is stored on purpose: the box must show the fixed name, or nothing for pages 7
        // and 8, and not this text.
        setColumns(page(c.page).PageInfo, 1, 10, q("Stored    "));
        layout().Cur_Page = int16_t(c.page);
        const OptModeView &v = load();
        EXPECT_EQ(v.TextPageNo, c.name ? QM_ProPlay_Lang_Text(c.name) : QString());
        EXPECT_TRUE(v.TextPageNo_Locked);
        EXPECT_EQ(v.SSCheckPageNo_Enabled, (std::array<bool, 2>{c.topEnabled, c.bottomEnabled}));
        EXPECT_EQ(v.FrameNo1_Visible, c.insertFrame);
        EXPECT_EQ(v.FrameNo0_Visible, !c.insertFrame);
    }
    // Going back to a play page has to release the lock that the function pages left in the shared
    // view.
    layout().Cur_Page = 1;
    EXPECT_FALSE(load().TextPageNo_Locked);
}

TEST_F(OptModeLoad, InsertAreaTimes)
{
    // The insert time is in columns 62 to 69, the number per turn in 50 and 51, the page time in
    // 52 to 59. A time that is no valid clock time shows as midnight. A number above 20 shows as
    // 0, and the page time can be edited just when the number shown is 0: "20" disables it, "21"
    // enables it.
    struct Case {
        const char *name, *insertTime, *perTurn, *pageTime;
        QTime shownInsert, shownPage;
        const char *shownTurn;
        bool pageTimeEnabled;
    };
    const Case cases[] = {
        {"stored times", "12:34:56", "05", "00:10:00", QTime(12, 34, 56), QTime(0, 10), "5", false},
        {"hour 25 shows midnight", "25:00:00", "00", "24:00:01", QTime(0, 0), QTime(0, 0), "0", true},
        {"blank times", "        ", "  ", "        ", QTime(0, 0), QTime(0, 0), "0", true},
        {"unreadable time", "ab:cd:ef", "20", "1", QTime(0, 0), QTime(0, 0), "20", false},
        {"per turn above 20 shows 0", "00:00:30", "21", "00:00:40", QTime(0, 0, 30), QTime(0, 0, 40), "0",
         true},
        {"per turn 99 shows 0", "00:00:30", "99", "00:00:40", QTime(0, 0, 30), QTime(0, 0, 40), "0", true},
    };
    layout().Cur_Page = 5;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString &pi = page(5).PageInfo;
        writeField(pi, PageInfoCol::Title, QString());
        // Padding to eight characters overwrites the whole field, so a short value such as "1"
        // leaves nothing of the previous case's time behind.
        setColumns(pi, 62, 8, q(c.insertTime).leftJustified(8, u' '));
        setColumns(pi, 50, 2, q(c.perTurn));
        setColumns(pi, 52, 8, q(c.pageTime).leftJustified(8, u' '));
        const QString before = pi;
        const OptModeView &v = load();
        EXPECT_EQ(v.DTPickerNo[0], c.shownInsert);
        EXPECT_EQ(v.DTPickerNo[1], c.shownPage);
        EXPECT_EQ(v.ComboPageNo[3], q(c.shownTurn));
        EXPECT_EQ(v.DTPickerNo1_Enabled, c.pageTimeEnabled);
        EXPECT_EQ(page(5).PageInfo, before); // nothing of it is repaired in the layout
    }
}

TEST_F(OptModeLoad, MainWindowBeyondTheCountBecomesNone)
{
    // Page 1 has two windows, so 2 is the highest number kept. "03", "99" and "-1" are stored back
    // as "00"; a blank field also shows entry 0 but stays blank in the layout.
    struct Case {
        const char *stored, *after;
        int16_t shown;
    };
    for (const Case &c : {Case{"02", "02", 2}, Case{"03", "00", 0}, Case{"99", "00", 0}, Case{"  ", "  ", 0},
                          Case{"-1", "00", 0}}) {
        SCOPED_TRACE(c.stored);
        setColumns(page(1).PageInfo, 26, 2, q(c.stored));
        EXPECT_EQ(load().ComboWin2, c.shown);
        EXPECT_EQ(columns(page(1).PageInfo, 26, 2), q(c.after));
    }
}

TEST_F(OptModeLoad, MainWindowListFollowsTheWindowCount)
{
    // The list has to be rebuilt when the page changes: two windows on page 1, one on page 5, none
    // on page 2. Mode_ListWins follows that count, down to 0.
    load();
    EXPECT_EQ(optMode().Mode_ListWins, 2);
    layout().Cur_Page = 5;
    EXPECT_EQ(load().ComboWin2_List, (QStringList{QM_ProPlay_Lang_Text(534), q("01")}));
    layout().Cur_Page = 2;
    EXPECT_EQ(load().ComboWin2_List, QStringList{QM_ProPlay_Lang_Text(534)});
    EXPECT_EQ(optMode().Mode_ListWins, 0);
}

TEST_F(OptModeLoad, TimingStateImage)
{
    // A state of 0 or blank gives image 8 and state 1 gives image 10; the higher states tried here
    // share image 9.
    for (auto [state, image] :
         {std::pair{"000", 8}, {"001", 10}, {"002", 9}, {"003", 9}, {"013", 9}, {"   ", 8}}) {
        SCOPED_TRACE(state);
        setColumns(page(1).PageInfo, 28, 3, q(state));
        EXPECT_EQ(load().TimingImage, image);
    }
}

TEST_F(OptModeLoad, WindowFields)
{
    QString &wi = page(1).WinInfo(0);
    // The pieces fill columns 1 to 34 without a gap: 7 + 8 + 8 + 4 + 1 + 3 + 2 + 1. Column 3 is
    // the picture mode and column 7 the border style. "FF" followed by blanks still reads as hex
    // 255, and "025" and "04" lose their leading zeros.
    setColumns(wi, 1, 34,
               q("0021100") + q("FF      ") + q("1       ") + q("0203") + q("1") + q("025") + q("04") +
                   q("1"));
    const OptModeView &v = load();
    EXPECT_EQ(v.ComboWin1, 2);
    EXPECT_TRUE(v.CheckWin[0]);
    EXPECT_EQ(v.ComboWin0, 0);
    EXPECT_FALSE(v.Border_Visible);
    EXPECT_EQ(v.CmdWinColor, (std::array<int32_t, 2>{0xFF, 1}));
    EXPECT_EQ(v.ComboWin3, q("25"));
    EXPECT_EQ(v.ComboWin4, q("4"));
    EXPECT_TRUE(v.CheckWin[2]);
    // Only the style changes from 0 to 3, which is enough to make the border visible.
    setColumns(wi, 7, 1, q("3"));
    EXPECT_TRUE(load().Border_Visible);
    EXPECT_EQ(v.ComboWin0, 3);
}

TEST_F(OptModeLoad, BorderStyleOrPictureModeOutsideTheListLoadsAsTheFirstEntry)
{
    QString &wi = page(1).WinInfo(0);
    // The style list has five entries, so 9 has no entry to select. Unlike a main window number
    // that is too high, these values are shown as entry 0 but left as they are in the layout.
    setColumns(wi, 3, 1, q("7"));
    setColumns(wi, 7, 1, q("9"));
    const QString before = wi;
    const OptModeView &v = load();
    EXPECT_EQ(v.ComboWin0, 0);
    EXPECT_FALSE(v.Border_Visible);
    EXPECT_EQ(v.ComboWin1, 0);
    EXPECT_EQ(page(1).WinInfo(0), before); // not written
    EXPECT_TRUE(seen.boxes.empty());       // and no error box
    EXPECT_EQ(v.ComboMode[0], q("10"));    // the load went on to the item
}

TEST_F(OptModeLoad, BackgroundPictureToolTips)
{
    // The tip is the path itself for a single picture, but the fixed text followed by the count
    // for several: three pictures give that text plus "3". The picture mode can be chosen only
    // once there is a picture.
    struct Case {
        const char *name;
        QString winPic, tip;
        bool modeEnabled;
    };
    const QString t521 = QM_ProPlay_Lang_Text(521);
    const Case cases[] = {
        {"none", QString(), t521, false},
        {"one picture", winPicOf({q("/pics/a.jpg")}), q("/pics/a.jpg"), true},
        {"three pictures", winPicOf({q("/a.jpg"), q("/b.jpg"), q("/c.jpg")}), t521 + q("3"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        page(1).WinPic(0) = c.winPic;
        const OptModeView &v = load();
        EXPECT_EQ(v.SSCmdPic_Tip, c.tip);
        EXPECT_EQ(v.SspWinPic, c.tip);
        EXPECT_EQ(v.ComboWin1_Enabled, c.modeEnabled);
    }
}

TEST_F(OptModeLoad, KindsWithoutEffectsDisableTheEffectButtonsSpeedAndPixels)
{
    struct Case {
        const char *kind;
        bool effects;
    };
    const Case cases[] = {{"01", true},  {"02", true},  {"07", false}, {"08", false},
                          {"09", false}, {"10", true},  {"12", false}, {"13", false},
                          {"14", true},  {"15", false}, {"16", true},  {"18", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // Only the current kind changes; the item's own record still says "01". The load therefore
        // has to go by Cur_FileKind, which callers must keep in step with the selected item.
        layout().Cur_FileKind = q(c.kind);
        const OptModeView &v = load();
        EXPECT_EQ(v.Move_Enabled, (std::array<bool, 3>{c.effects, c.effects, false}));
        EXPECT_EQ(v.ComboMode_Enabled, (std::array<bool, 4>{c.effects, c.effects, true, true}));
        EXPECT_TRUE(v.CheckWin1_Enabled);
    }
}

TEST_F(OptModeLoad, WindowWithoutItemsDisablesTheAnimationButShowsTheSlot)
{
    layout().Cur_Win = 1;
    // The fixture blanks slots only for the items it creates, so slot 0 of this empty window has
    // to be prepared here.
    blankItem(page(1), itemSlot(0, 1), layout());
    // Fills columns 13 to 35. "0020" shows as 20 and "000030" as 30, although the window's item
    // count is 0 and the controls are disabled.
    setColumns(page(1).FileMove(itemSlot(0, 1)), 13, 23,
               q("0020") + q("    ") + q("000030") + q("0000") + q("0") + q("0000"));
    const OptModeView &v = load();
    EXPECT_EQ(v.ComboMode_Enabled, (std::array<bool, 4>{false, false, false, false}));
    EXPECT_EQ(v.Move_Enabled, (std::array<bool, 3>{false, false, false}));
    EXPECT_FALSE(v.CheckWin1_Enabled);
    EXPECT_EQ(v.ComboMode, (std::array<QString, 4>{q("20"), q("1"), q("1"), q("30")}));
}

TEST_F(OptModeLoad, PageWithoutWindowsKeepsTheWindowAndAnimationOfTheLastLoad)
{
    const OptModeView &v = load();
    // `auto` makes copies here; references into `v` would change with the next load and the
    // comparison would prove nothing.
    const auto rect = v.TextWin;
    const auto modes = v.ComboMode;
    layout().Cur_Page = 2;
    load();
    EXPECT_EQ(v.TextWin, rect);
    EXPECT_EQ(v.ComboMode, modes);
    // The new title shows that the page part was loaded, so the unchanged window and animation
    // values are not the result of a load that did nothing.
    EXPECT_EQ(v.TextPageNo, q("Short"));
}

TEST_F(OptModeLoad, EffectButtonCaptionsComeFromTheEffectMenus)
{
    // The fake caption spells out the menu array and index, so the result shows which entries were
    // looked up. The first two digits pick the group and the last two the effect: "0305" reads
    // I_EDIT_IN at 3, then I_EDIT_IN3 at 5. "0023" goes one level deeper, to I_EDIT_IN0_IN0 at 2.
    // A blank display effect counts as 0.
    struct Case {
        const char *entry, *display;
        QString caption, displayCaption;
    };
    const Case cases[] = {
        {"0000", "0000", q("I_EDIT_IN:0 I_EDIT_IN0:0 "), q("I_EDIT_ADD:0 ")},
        {"0002", "0001", q("I_EDIT_IN:0 I_EDIT_IN0:2 "), q("I_EDIT_ADD:1 ")},
        {"0023", "0002", q("I_EDIT_IN:0 I_EDIT_IN0_IN0:2 "), q("I_EDIT_ADD:2 ")},
        {"0305", "    ", q("I_EDIT_IN:3 I_EDIT_IN3:5 "), q("I_EDIT_ADD:0 ")},
        {"0703", "0000", q("I_EDIT_IN:7 I_EDIT_IN7:3 "), q("I_EDIT_ADD:0 ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        QString &fm = page(1).FileMove(itemSlot(0, 0));
        setColumns(fm, 1, 4, q(c.entry));
        setColumns(fm, 9, 4, q(c.display));
        const OptModeView &v = load();
        EXPECT_EQ(v.Move_Caption[0], c.caption);
        EXPECT_EQ(v.Move_Caption[1], c.displayCaption);
    }
}

TEST_F(OptModeLoad, TheCombinedArrangementShowsTheCurrentFrame)
{
    renderState().Cur_OptTab = 2;
    layout().Cur_SelLevel = 0;
    const OptModeView &v = load();
    EXPECT_EQ(v.FramePage_Visible, (std::array<bool, 3>{false, false, true}));
    EXPECT_EQ(v.OptPage, 2);
    EXPECT_EQ(v.Caption, QM_ProPlay_Lang_Text(547));
    EXPECT_EQ(layout().Cur_SelLevel, 1);
    // The simple user level shows only the animation frame by itself.
    mainwin::cfg().Opt_UserLevel = 0;
    // Tab 0 asks for the first frame, yet at this user level the load must still end on frame 2.
    renderState().Cur_OptTab = 0;
    load();
    EXPECT_EQ(v.OptPage, 2);
    EXPECT_EQ(layout().Cur_SelLevel, 1);
    // Stacked: nothing is switched.
    mainwin::cfg().Opt_UserLevel = 2;
    mainwin::cfg().Opt_ModeLayout = 1;
    // Cur_OptTab is still 0 and the user level is 2 again, so a switch would move OptPage; the 2
    // is what the load before left there.
    load();
    EXPECT_EQ(v.OptPage, 2);
}

TEST_F(OptModeLoad, AFailedLoadIsReportedAndEndsWithTheGuardRestored)
{
    // The failure must not escape from load(): the user gets one message box, and the guard
    // returns to -1 so that later loads and edits do not find it still set.
    layout().Cur_Page = 999; // no such page slot
    load();
    ASSERT_EQ(seen.boxes.size(), 1u);
    EXPECT_EQ(sys().Sys_Loading, -1);
}

TEST(OptModeLists, FixedListsAndTheStaySecondsPresets)
{
    // Plain seconds come first, then minutes at index 59 + m and then hours: 2 minutes is at 61,
    // 59 minutes at 118 and 2 hours at 120. The entries carry the seconds first with the unit in
    // brackets, so the number leads the text.
    const QStringList stay = OptMode_StaySecondsList();
    ASSERT_EQ(stay.size(), 144);
    EXPECT_EQ(stay.at(59), q("59"));
    EXPECT_EQ(stay.at(61), q("120(2m)"));
    EXPECT_EQ(stay.at(118), q("3540(59m)"));
    EXPECT_EQ(stay.at(120), q("7200(2h)"));
    EXPECT_EQ(stay.last(), q("999999"));
    EXPECT_EQ(OptMode_List(OptCtl::ComboPageNo, 2).size(), 1001);
    EXPECT_EQ(OptMode_List(OptCtl::ComboPageNo, 2).last(), q("99999999"));
    const QStringList speed = OptMode_List(OptCtl::ComboMode, 0);
    EXPECT_EQ(speed.first(), q("0") + QM_ProPlay_Lang_Text(544));
    EXPECT_EQ(speed.at(speed.size() - 2), q("99") + QM_ProPlay_Lang_Text(543));
    EXPECT_EQ(speed.size(), 1 + 50 + 4 + 2);
    EXPECT_EQ(OptMode_List(OptCtl::ComboMode, 1).size(), 1 + 19 + 7 + 2);
    // The first fifty entries are skipped; just these three larger steps follow them.
    EXPECT_EQ(OptMode_List(OptCtl::ComboMode, 2).mid(50), (QStringList{q("99"), q("999"), q("9999")}));
    EXPECT_EQ(OptMode_List(OptCtl::ComboWin, 3).size(), 21);
    EXPECT_EQ(OptMode_List(OptCtl::ComboWin, 0).size(), 5);
    EXPECT_EQ(OptMode_List(OptCtl::ComboWin, 1).last(), QM_ProPlay_Lang_Text(523));
    const OptModeTexts t = OptMode_Texts();
    EXPECT_EQ(t.get(q("Caption")), QM_ProPlay_Lang_Text(501));
    EXPECT_EQ(t.get(q("ComboWin3")), QM_ProPlay_Lang_Text(594) + q("%"));
    EXPECT_EQ(t.get(q("ToolbarPlay6")), QM_ProPlay_Lang_Text(2010));
    // A button without a text gives an empty string.
    EXPECT_EQ(t.get(q("ToolbarPlay4")), QString());
}

} // namespace
