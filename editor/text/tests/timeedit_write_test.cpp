// What the clock editor's controls write into the current item: the columns,
// their pictures, the numbers held at the field's largest value, the marks
// and redraws, and nothing while a window loads.
#include "editor/text/tests/timeedit_fixture.h"

#include "editor/text/colorpick.h"

#include <stdexcept>

namespace {

using namespace qm;
using namespace qm::editor;
using namespace qm::editor::clock;
using qm::test::u8;

using ClockWrite = qm::test::ClockItemTest;

// The colour picker answers with `value` (or cancels with nullopt) and
// records what it was offered.
struct FakePicker {
    std::optional<int32_t> answer;
    // -1 is a value no test expects, so a picker that was never called shows up in the comparison.
    int32_t offered = -1, flag = -1;
    // The returned function reads this object each time it runs. Changing answer later changes the
    // next pick, and the FakePicker has to outlive the hook.
    ColourPick hook()
    {
        return [this](int32_t &value, int32_t &mode, int32_t &show, int32_t &check, int32_t f) {
            // The colour goes in and comes out through the same reference, so the offered one must
            // be noted before it is overwritten.
            offered = value;
            flag = f;
            if (!answer)
                return false;
            value = *answer;
            // Three different values, so that their places can be told apart when stored: two
            // digits for mode, two for show and one for check give 02031.
            mode = 2;
            show = 3;
            check = 1;
            return true;
        };
    }
};

TEST_F(ClockWrite, FaceColoursInTheirColumns)
{
    FakePicker pick;
    timeEdit().hooks.Color_Pick = pick.hook();
    struct Case {
        const char *name;
        int16_t button;
        int32_t colour;
        const char *stored;
    };
    // Colours are stored as hexadecimal digits without leading zeros, filled up with blanks to
    // eight characters. Black is therefore 0, not an empty field.
    const Case cases[] = {
        {"pure red for the hour hand", 0, 0x0000FF, "FF      "},
        {"none for the minute hand", 1, 1, "1       "},
        {"second hand", 2, 0xABCDEF, "ABCDEF  "},
        {"big dots", 3, 0x10, "10      "},
        {"small dots", 4, 0, "0       "},
        {"face fill at 72-79", 5, 0x808080, "808080  "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        unmark();
        const QString before = item().FileInfo;
        pick.answer = c.colour;
        int32_t chosen = -1;
        EXPECT_TRUE(SSCmdColor_Click(c.button, &chosen));
        EXPECT_EQ(chosen, c.colour);
        EXPECT_EQ(pick.flag, 1); // plain colours only
        // Six fields of eight characters follow each other from column 32, so button 3 writes
        // columns 56 to 63.
        const int col = 32 + 8 * c.button;
        EXPECT_EQ(info(col, 8), u8(c.stored));
        // Columns count from 1 and QString positions from 0. For column 72 the left part is the
        // first 71 characters, and the rest starts at position 79, which is column 80. Both must
        // be unchanged.
        EXPECT_EQ(item().FileInfo.left(col - 1), before.left(col - 1));
        EXPECT_EQ(item().FileInfo.mid(col + 7), before.mid(col + 7));
        EXPECT_EQ(modified(), 1);
        EXPECT_EQ(draws, 1);
    }
    // The picker was offered the stored colour.
    pick.answer = 0x123456;
    // The first row stored FF for this button, so the picker must be offered 0xFF again. Passing a
    // null pointer for the chosen colour is allowed.
    SSCmdColor_Click(0, nullptr);
    EXPECT_EQ(pick.offered, 0xFF);

    // Cancelling the picker of the big dots leaves the item and the flag.
    unmark();
    const QString before = item().FileInfo;
    pick.answer.reset();
    EXPECT_FALSE(SSCmdColor_Click(3));
    EXPECT_EQ(item().FileInfo, before);
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(draws, 0);
}

TEST_F(ClockWrite, DirectionInColumn88KeepsTheHourColour)
{
    FakePicker pick;
    timeEdit().hooks.Color_Pick = pick.hook();
    pick.answer = 0x1F03; // "1F03": its fourth digit would be a direction in column 35
    SSCmdColor_Click(0);
    // 0 comes last, so it has to be written over a 3 and cannot pass merely because it was the
    // starting value.
    for (int16_t d : {1, 2, 3, 0}) {
        SCOPED_TRACE(d);
        OptMode_Click(d);
        EXPECT_EQ(info(88, 1), QString::number(d));
        EXPECT_EQ(info(32, 8), u8("1F03    "));
    }
    // Now the other way round: the direction is set first and the colour written after it, and
    // neither may disturb the other.
    OptMode_Click(2);
    pick.answer = 0xFF;
    SSCmdColor_Click(0);
    EXPECT_EQ(info(88, 1), u8("2"));
    EXPECT_EQ(Clock_Show(item(), QDate::currentDate()).direction, 2);
    EXPECT_EQ(Clock_Show(item(), QDate::currentDate()).colours[0], 0xFF);
}

TEST_F(ClockWrite, NumberBoxesHeldAtTheirLargestValue)
{
    struct Case {
        const char *name;
        std::function<void()> act;
        int col, len;
        const char *stored;
    };
    // A minus sign takes one place of the field. Two columns hold 99 but only -9, eight hold
    // 99999999 but only -9999999. Days and lengths are filled with zeros from the left, the offset
    // with blanks on the right. Text that is not a number counts as 0, and 72.5 goes to the even
    // 72.
    const Case cases[] = {
        {"days 7", [] { TextNo_Change(0, u8("7")); }, 81, 2, "07"},
        {"days -5", [] { TextNo_Change(0, u8("-5")); }, 81, 2, "-5"},
        {"days 123 held at 99", [] { TextNo_Change(0, u8("123")); }, 81, 2, "99"},
        {"days -123 held", [] { TextNo_Change(0, u8("-123")); }, 81, 2, "-9"},
        {"days abc", [] { TextNo_Change(0, u8("abc")); }, 81, 2, "00"},
        {"offset 5", [] { TextNo_Change(1, u8("5")); }, 112, 8, "5       "},
        {"offset -42", [] { TextNo_Change(1, u8("-42")); }, 112, 8, "-42     "},
        {"offset 123456789 held", [] { TextNo_Change(1, u8("123456789")); }, 112, 8, "99999999"},
        {"offset -123456789 held", [] { TextNo_Change(1, u8("-123456789")); }, 112, 8, "-9999999"},
        {"hand length 1000 held at 999", [] { ComboNo_Change(0, u8("1000")); }, 120, 3, "999"},
        {"dot ring 72.5 halves to even", [] { ComboNo_Change(1, u8("72.5")); }, 123, 3, "072"},
        {"face shape row 2", [] { ComboWin_Click(0, 2); }, 31, 1, "2"},
        {"face style row 3", [] { ComboWin_Click(1, 3); }, 126, 1, "3"},
        {"zone minus", [] { OptNo_Click(1); }, 80, 1, "1"},
        {"zone plus", [] { OptNo_Click(0); }, 80, 1, "0"},
        {"count down", [] { OptNo_Click(3); }, 91, 1, "1"},
        {"count up", [] { OptNo_Click(2); }, 91, 1, "0"},
        {"zone time", [] { ZoneTime_Change(QTime(7, 5)); }, 83, 5, "07:05"},
        {"target time", [] { TargetTime_Change(QTime(23, 0, 9)); }, 104, 8, "23:00:09"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        unmark();
        const QString before = item().FileInfo;
        c.act();
        EXPECT_EQ(info(c.col, c.len), u8(c.stored));
        // The fields are replaced in place. A value longer or shorter than its field would change
        // the length and shift the columns behind it.
        EXPECT_EQ(item().FileInfo.size(), 200);
        EXPECT_EQ(item().FileInfo.left(c.col - 1), before.left(c.col - 1));
        EXPECT_EQ(item().FileInfo.mid(c.col - 1 + c.len), before.mid(c.col - 1 + c.len));
        EXPECT_EQ(modified(), 1);
        EXPECT_EQ(draws, 1);
    }
    // A number beyond 32 bits is an error; nothing is written or marked.
    unmark();
    const QString before = item().FileInfo;
    // 123456789 above still fits 32 bits and is merely held at the field's limit. This number
    // exceeds 2147483647 and already fails in the conversion, before anything is written.
    EXPECT_THROW(TextNo_Change(1, u8("99999999999")), std::overflow_error);
    EXPECT_EQ(item().FileInfo, before);
    EXPECT_EQ(modified(), 0);
}

// Unlike the spacing lists, which wait for a commit, this box stores and redraws with each change,
// so the half-typed 8 is stored as 008 for a moment.
TEST_F(ClockWrite, HandLengthWritesAtEveryKeystroke)
{
    ComboNo_Change(0, u8("8"));
    EXPECT_EQ(info(120, 3), u8("008"));
    ComboNo_Change(0, u8("85"));
    EXPECT_EQ(info(120, 3), u8("085"));
    EXPECT_EQ(draws, 2);
}

TEST_F(ClockWrite, TargetDateAndNoDate)
{
    // A date takes two fields: the switch in column 92 and the date itself from column 94. The
    // time works the same way with columns 93 and 104.
    TargetDate_Change(QDate(2027, 2, 3));
    EXPECT_EQ(info(92, 1), u8("1"));
    EXPECT_EQ(info(94, 10), u8("2027-02-03"));
    unmark();
    TargetDate_Change(std::nullopt);
    EXPECT_EQ(info(92, 1), u8("0"));
    EXPECT_EQ(info(94, 10), u8("2027-02-03")); // the old date stays
    EXPECT_EQ(modified(), 1);
    // Clock_Show must go by the switch, because the old date is still there to be read.
    EXPECT_FALSE(Clock_Show(item(), QDate(2026, 1, 1)).targetDate.has_value());
    TargetTime_Change(QTime(6, 7, 8));
    EXPECT_EQ(info(93, 1), u8("1"));
    TargetTime_Change(std::nullopt);
    EXPECT_EQ(info(93, 1), u8("0"));
    EXPECT_EQ(info(104, 8), u8("06:07:08"));
}

TEST_F(ClockWrite, FontBlock)
{
    // The size names and the word for dots are looked up when each row runs, so the language has
    // to be set before the loop starts.
    lang().Sys_Lang[0] = 2052;
    struct Case {
        const char *name;
        std::function<void()> act;
        int col, len;
        const char *stored;
    };
    // Sizes given in dots are turned into points: 16 * 72 / 96 = 12 and 128 * 72 / 96 = 96. A bare
    // number is taken as points already, so 1000 is held at 999 and not turned into 750. Text that
    // is no size gives 012. The alignment codes do not follow the buttons: the middle one stores 2
    // and the last one 1, across as well as down.
    const Case cases[] = {
        {"五号 stores 011", [] { ComboWordSize_Commit(QM_ProPlay_Lang_Text(742)); }, 21, 3, "011"},
        {"八号 stores 005", [] { ComboWordSize_Commit(QM_ProPlay_Lang_Text(747)); }, 21, 3, "005"},
        {"16 dots store 012", [] { ComboWordSize_Commit(u8("16") + QM_ProPlay_Lang_Text(731)); }, 21, 3,
         "012"},
        {"128 dots store 096", [] { ComboWordSize_Commit(u8("128") + QM_ProPlay_Lang_Text(731)); }, 21, 3,
         "096"},
        {"abc stores 012", [] { ComboWordSize_Commit(u8("abc")); }, 21, 3, "012"},
        {"1000 held at 999", [] { ComboWordSize_Commit(u8("1000")); }, 21, 3, "999"},
        {"a 24-character name keeps 20", [] { ComboWordFont_Commit(u8("ABCDEFGHIJKLMNOPQRSTUVWX")); }, 1, 20,
         "ABCDEFGHIJKLMNOPQRST"},
        {"a 5-character name is padded", [] { ComboWordFont_Commit(u8("Arial")); }, 1, 20,
         "Arial               "},
        {"bold", [] { Style_Set(5, true); }, 24, 1, "1"},
        {"italic", [] { Style_Set(6, true); }, 25, 1, "1"},
        {"underline released", [] { Style_Set(7, false); }, 26, 1, "0"},
        {"left", [] { EXPECT_EQ(Align_Set(8), 0); }, 45, 1, "0"},
        {"centre", [] { EXPECT_EQ(Align_Set(9), 2); }, 45, 1, "2"},
        {"right", [] { EXPECT_EQ(Align_Set(10), 1); }, 45, 1, "1"},
        {"top", [] { OptMode_Click(4); }, 46, 1, "0"},
        {"middle", [] { OptMode_Click(5); }, 46, 1, "2"},
        {"bottom", [] { OptMode_Click(6); }, 46, 1, "1"},
        {"outline", [] { Shadow_Set(1); }, 44, 1, "1"},
        {"shadow", [] { Shadow_Set(0); }, 44, 1, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        unmark();
        const QString before = item().FileFont;
        c.act();
        EXPECT_EQ(font(c.col, c.len), u8(c.stored));
        // Font names of any length have to fill exactly 20 columns, by cutting or padding, or the
        // size and style fields behind them would move.
        EXPECT_EQ(item().FileFont.size(), 100);
        EXPECT_EQ(item().FileFont.left(c.col - 1), before.left(c.col - 1));
        EXPECT_EQ(item().FileFont.mid(c.col - 1 + c.len), before.mid(c.col - 1 + c.len));
        EXPECT_EQ(modified(), 1);
        EXPECT_EQ(draws, 1);
    }
}

TEST_F(ClockWrite, SpacingCommitsOnlyWhatWasTyped)
{
    struct Case {
        int16_t which;
        const char *typed;
        const char *stored;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. With four characters the
    // limits are -999 and 9999.
    const Case cases[] = {{0, "-3", "-003"},    {0, "2.5", "0002"},   {0, "3.5", "0004"},
                          {1, "-2000", "-999"}, {1, "12345", "9999"}, {1, "x", "0000"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Marks the box as typed in. The commit uses this mark up, so each round has to set it
        // again.
        ComboMode_Change();
        EXPECT_TRUE(ComboMode_Commit(c.which, u8(c.typed)));
        EXPECT_EQ(font(c.which == 0 ? 47 : 51, 4), u8(c.stored));
    }
    // Enter without typing stores nothing.
    unmark();
    const QString before = item().FileFont;
    // The last commit above already used up the typed mark, so a plain Enter is ignored even
    // though 7 is a valid number.
    EXPECT_FALSE(ComboMode_Commit(0, u8("7")));
    EXPECT_EQ(item().FileFont, before);
    EXPECT_EQ(modified(), 0);
}

TEST_F(ClockWrite, TemplateNameAndButtons)
{
    QStringList renamed;
    timeEdit().hooks.Item_Renamed = [&](const QString &t) { renamed << t; };
    std::vector<int32_t> helps;
    timeEdit().hooks.Help_Info = [&](int32_t t) { helps.push_back(t); };

    TextWord_Change(u8("#H:#N\n#YYY"));
    EXPECT_EQ(item().FileText, u8("#H:#N\r\n#YYY")); // stored with CR LF
    EXPECT_EQ(draws, 1);

    unmark();
    TextWordFile_Change(u8("Hall"));
    EXPECT_EQ(item().FileTitle, u8("Hall"));
    EXPECT_EQ(renamed, QStringList{u8("Hall")});
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws, 0); // a name is not drawn

    unmark();
    const QString beforeInfo = item().FileInfo, beforeFont = item().FileFont;
    // Writes neither block but still marks the item and redraws.
    Toolbar_Other(); // the bullet button
    EXPECT_EQ(item().FileInfo, beforeInfo);
    EXPECT_EQ(item().FileFont, beforeFont);
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws, 1);

    unmark();
    Help_Show();
    EXPECT_EQ(helps, std::vector<int32_t>{10013});
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(draws, 0);
}

TEST_F(ClockWrite, TemplateColoursWithTheirGradient)
{
    FakePicker pick;
    timeEdit().hooks.Color_Pick = pick.hook();
    pick.answer = 0x00FFFF;
    EXPECT_TRUE(Color_Do(0));
    // Flag 0 lets the picker offer a gradient, whose settings then go to columns 55 to 59 of the
    // font block. The second colour is asked for with flag 1, plain colours only.
    EXPECT_EQ(pick.flag, 0);
    EXPECT_EQ(font(28, 8), u8("FFFF    "));
    EXPECT_EQ(font(55, 5), u8("02031"));
    pick.answer = 1;
    EXPECT_TRUE(Color_Do(1));
    EXPECT_EQ(pick.flag, 1);
    EXPECT_EQ(font(36, 8), u8("1       "));
    pick.answer = 0xFF0000;
    EXPECT_TRUE(Color_Do(2));
    // The third colour goes to FileInfo, not to the font block, with its gradient settings from
    // column 13.
    EXPECT_EQ(info(4, 8), u8("FF0000  "));
    EXPECT_EQ(info(13, 5), u8("02031"));
    unmark();
    pick.answer.reset();
    EXPECT_FALSE(Color_Do(2));
    EXPECT_EQ(modified(), 0);
}

TEST_F(ClockWrite, NothingIsWrittenWhileAWindowLoads)
{
    // A full copy, not a reference, so it still holds the old texts if a handler writes into the
    // item.
    const ItemTexts before = item();
    {
        // Loading lasts until the closing brace, and the checks come after it. Each call below
        // would store or mark something outside this block, and a new handler that writes to the
        // item belongs in this list too.
        Editor_LoadingScope loading;
        ComboWordFont_Commit(u8("Other"));
        ComboWordSize_Commit(u8("48"));
        OptMode_Click(2);
        ComboMode_Change();
        ComboMode_Commit(0, u8("5"));
        ComboWin_Click(0, 2);
        ComboNo_Change(0, u8("90"));
        Shadow_Set(1);
        OptNo_Click(1);
        TextNo_Change(0, u8("4"));
        TextNo_Change(1, u8("4"));
        ZoneTime_Change(QTime(1, 1));
        TargetDate_Change(QDate(2030, 1, 1));
        TargetTime_Change(QTime(1, 1, 1));
        TextWord_Change(u8("x"));
        TextWordFile_Change(u8("y"));
    }
    // The typed mark must not be set during a load either. It would survive the load and make the
    // next Enter store a value nobody typed.
    EXPECT_FALSE(timeEdit().Spacing_Changed);
    EXPECT_EQ(item().FileInfo, before.FileInfo);
    EXPECT_EQ(item().FileFont, before.FileFont);
    EXPECT_EQ(item().FileText, before.FileText);
    EXPECT_EQ(item().FileTitle, before.FileTitle);
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(draws, 0);
}

TEST_F(ClockWrite, EveryHandlerAddressesTheSelectionAnew)
{
    layout().Cur_File = 4;
    // Another item, given 200 columns so that the handler can write into it. Selecting it takes no
    // more than changing Cur_File.
    ItemTexts &other = layout().Page_Rec(1, 1).item(itemSlot(4, 2));
    other.FileInfo = qm::test::cols(200, {{1, "10"}});
    TextNo_Change(0, u8("3"));
    EXPECT_EQ(columns(other.FileInfo, 81, 2), u8("03"));
    // The item selected before keeps its blanks. A handler that held on to a reference from an
    // earlier call would have written here.
    EXPECT_EQ(info(81, 2), u8("  "));
    // A selection outside the layout is an error.
    layout().Cur_Win = 31;
    // A window number beyond the layout throws and is not moved to the nearest valid one, so no
    // other item gets the value by mistake.
    EXPECT_THROW(TextNo_Change(0, u8("3")), std::out_of_range);
}

} // namespace
