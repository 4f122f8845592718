// What the text editor's controls write into the item: sizes by row or typed
// (whole points, halves away from zero, held at 999), spacings (halves to
// even, held at -999 .. 9999), styles, alignments, direction, colours,
// shadow or outline, the text with CR LF breaks and the name; which of them
// show page 1 again and which keep the page; the page turns and the frames.
#include "fontedit_fixture.h"

#include "render/textdraw.h"

using namespace fonttest;

namespace {

// Calls the handlers behind the editor's controls on a loaded item and compares the columns they
// write in FileFont and FileInfo, along with the mark, the number of draws and the page shown. A
// handler changes the item first; depending on the control, the preview then goes back to page 1
// or stays where it is. Spacings need two calls, since FontEdit_SpacingChanged sets a flag that
// the commit uses up. SetUp loads the item once, so a test begins with controls that match it and
// with no mark set.
class FontEditWrite : public FontEditFixture {
protected:
    void SetUp() override
    {
        FontEditFixture::SetUp();
        FontEdit_Load();
    }
    // Shows page `page` of `count`.
    void onPage(int count, int page)
    {
        // The page count must be set before LIST_UpDn_Print takes it over. The page has to lie
        // within 1 to count: turning wraps at the last page, so the loop would not end for a page
        // beyond it.
        pages = count;
        LIST_UpDn_Print();
        while (fontEdit().Preview_Page != page)
            FontEdit_PageNext();
    }
};

// An empty shown means that the box's text is not compared, as for picks from the list.
struct SizeWrite {
    const char *name;
    int32_t lang;
    const char *text;
    const char *stored;
    const char *shown; // the box's text afterwards, when no row
};

class FontEditSizeWrite : public FontEditWrite, public ::testing::WithParamInterface<SizeWrite> {};

TEST_P(FontEditSizeWrite, StoresWholePoints)
{
    const SizeWrite &c = GetParam();
    lang().Sys_Lang[0] = c.lang;
    FontEdit_SizeCommit(QString::fromUtf8(c.text));
    EXPECT_EQ(font(21, 3), QString::fromLatin1(c.stored));
    // Column 24 is the bold flag. A size written wider than three columns would run into it.
    EXPECT_EQ(font(24, 1), QStringLiteral("0")); // the next column is left alone
    if (*c.shown)
        EXPECT_EQ(view().sizeText, QString::fromLatin1(c.shown));
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws, 1);
}

// Typed 10.5 is stored as 011; rounding halves to even would give 010. Letters and 0 both fall
// back to 12. 1000 is held at 999, the most three columns can hold, while the box keeps the typed
// 1000.
INSTANTIATE_TEST_SUITE_P(Picks, FontEditSizeWrite,
                         ::testing::Values(SizeWrite{"NoFiveChinese", 2052, "五号", "011", ""},
                                           SizeWrite{"NoEightChinese", 2052, "八号", "005", ""},
                                           SizeWrite{"Dot16", 1033, "16 lattice", "012", ""},
                                           SizeWrite{"Dot16Chinese", 2052, "16点阵", "012", ""},
                                           SizeWrite{"NoFiveEnglish", 1033, "No.5", "011", ""},
                                           SizeWrite{"Letters", 1033, "abc", "012", "12"},
                                           SizeWrite{"Zero", 1033, "0", "012", "12"},
                                           SizeWrite{"Typed", 1033, "37", "037", "37"},
                                           SizeWrite{"HalfUp", 1033, "10.5", "011", ""},
                                           SizeWrite{"HeldAtTheLargest", 1033, "1000", "999", "1000"}),
                         [](const auto &info) { return std::string(info.param.name); });

// List 0 is the line spacing in columns 47 to 50, list 1 the character spacing in columns 51 to
// 54.
struct SpacingWrite {
    const char *name;
    int16_t list;
    const char *text;
    const char *stored;
};

class FontEditSpacingWrite : public FontEditWrite, public ::testing::WithParamInterface<SpacingWrite> {};

TEST_P(FontEditSpacingWrite, StoresFourColumnsHeldAtTheFieldsBounds)
{
    const SpacingWrite &c = GetParam();
    // Without this call the commit would take the value as not typed and store nothing.
    FontEdit_SpacingChanged();
    FontEdit_SpacingCommit(c.list, QString::fromLatin1(c.text));
    EXPECT_EQ(font(c.list == 0 ? 47 : 51, 4), QString::fromLatin1(c.stored));
    // The other spacing must keep the fixture's value, which is -005 for the characters and 0000
    // for the lines.
    EXPECT_EQ(font(c.list == 0 ? 51 : 47, 4), QString::fromLatin1(c.list == 0 ? "-005" : "0000"));
    EXPECT_EQ(modified(), 1);
}

// 2.5 goes down to 2 and 3.5 up to 4, unlike the sizes, where a half goes away from zero. The
// bounds differ because a minus sign takes one of the four columns. Text without a number stores
// 0000 over the -005 that was there.
INSTANTIATE_TEST_SUITE_P(Spacings, FontEditSpacingWrite,
                         ::testing::Values(SpacingWrite{"Negative", 0, "-3", "-003"},
                                           SpacingWrite{"HalfToEvenDown", 0, "2.5", "0002"},
                                           SpacingWrite{"HalfToEvenUp", 1, "3.5", "0004"},
                                           SpacingWrite{"HeldAtMinus999", 1, "-2000", "-999"},
                                           SpacingWrite{"HeldAt9999", 0, "20000", "9999"},
                                           SpacingWrite{"NoNumber", 1, "wide", "0000"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FontEditWrite, SpacingCommitWithoutATypedValueStoresNothing)
{
    FontEdit_SpacingCommit(0, QStringLiteral("7")); // Enter without typing
    EXPECT_EQ(font(47, 4), QStringLiteral("0000"));
    EXPECT_EQ(modified(), 0);
    FontEdit_SpacingChanged();
    FontEdit_SpacingCommit(0, QStringLiteral("7"));
    // The commit before this one cleared the flag, so 9 is dropped and 0007 stays.
    FontEdit_SpacingCommit(0, QStringLiteral("9")); // the flag was used up
    EXPECT_EQ(font(47, 4), QStringLiteral("0007"));
}

TEST_F(FontEditWrite, AnOverflowingSpacingIsTrappedAndWritesNothing)
{
    FontEdit_SpacingChanged();
    // Beyond the range of a 32-bit integer, so it is not held at 9999 as 20000 is: the error is
    // trapped before the columns are touched.
    FontEdit_SpacingCommit(0, QStringLiteral("99999999999"));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(font(47, 4), QStringLiteral("0000"));
}

TEST_F(FontEditWrite, BoldFontSizeAndSpacingShowPageOneTheOthersKeepThePage)
{
    struct Step {
        const char *name;
        std::function<void()> act;
        int pageAfter;
    };
    // The steps work on the same item in this order and their writes add up, which is why the
    // columns are checked together after the loop.
    const std::vector<Step> steps = {
        {"bold", [] { FontEdit_Style(FontCol::Bold, true); }, 1},
        {"font", [] { FontEdit_FontCommit(QStringLiteral("SimSun")); }, 1},
        {"size", [] { FontEdit_SizeCommit(QStringLiteral("48")); }, 1},
        {"spacing",
         [] {
             FontEdit_SpacingChanged();
             FontEdit_SpacingCommit(1, QStringLiteral("4"));
         },
         1},
        {"italic", [] { FontEdit_Style(FontCol::Italic, true); }, 2},
        {"underline", [] { FontEdit_Style(FontCol::Underline, true); }, 2},
        {"align", [] { FontEdit_Align(1); }, 2},
        {"direction", [] { FontEdit_Option(2); }, 2},
        {"middle", [] { FontEdit_Option(5); }, 2},
        {"text", [] { FontEdit_TextChanged(QStringLiteral("more")); }, 2},
    };
    for (const Step &s : steps) {
        // Every step starts on page 2 of 3, so a return to page 1 can be told from a page that was
        // kept.
        onPage(3, 2);
        s.act();
        EXPECT_EQ(fontEdit().Preview_Page, s.pageAfter) << s.name;
        // The window state holds the page twice, with four digits in columns 1 to 4 and three in
        // columns 9 to 11; both have to follow the page shown.
        EXPECT_EQ(columns(winState(), 1, 4), zeroPadded(s.pageAfter, 4)) << s.name;
        EXPECT_EQ(columns(winState(), 9, 3), zeroPadded(s.pageAfter, 3)) << s.name;
        EXPECT_EQ(view().pageText, QString::number(s.pageAfter) + QStringLiteral("/3")) << s.name;
    }
    EXPECT_EQ(font(24, 3), QStringLiteral("111"));
    EXPECT_EQ(font(1, 20), fixedWidth(QStringLiteral("SimSun"), 20));
    EXPECT_EQ(font(21, 3), QStringLiteral("048"));
    // Alignment 1 in column 45, then the 2 that option 5 stores in column 46.
    EXPECT_EQ(font(45, 2), QStringLiteral("12"));
    EXPECT_EQ(columns(item().FileInfo, 35, 1), QStringLiteral("2"));
}

TEST_F(FontEditWrite, PageTurnsWrapBothWays)
{
    onPage(3, 3);
    FontEdit_PageNext();
    EXPECT_EQ(fontEdit().Preview_Page, 1);
    FontEdit_PagePrev();
    EXPECT_EQ(fontEdit().Preview_Page, 3);
    EXPECT_EQ(view().pageText, QStringLiteral("3/3"));
    // The draw itself saw page 3 in the window state, so the state was written before the drawing.
    EXPECT_EQ(pageSeen.back(), QStringLiteral("0003"));
    EXPECT_EQ(modified(), 0); // turning pages writes nothing
    // The renderer counts fewer pages than the page shown: previous goes to the last.
    fontEdit().Preview_Page = 5;
    fontEdit().Preview_PageCount = 2;
    // One page back from 5 would be 4, still past the last page, so the result is held at the
    // count of 2.
    FontEdit_PagePrev();
    EXPECT_EQ(fontEdit().Preview_Page, 2);
}

TEST_F(FontEditWrite, AReflowCountsThePagesAgainAndAsksTheStageTextForANewTable)
{
    // Starts at 7 so that the 0004 below can come just from the new count.
    setColumns(item().FileInfo, 31, 4, QStringLiteral("0007"));
    textDraw().Text_PageTableState = 0;
    pages = 4;
    FontEdit_Style(FontCol::Bold, true);
    EXPECT_EQ(textDraw().Text_PageTableState, 2); // play page 1, window 0
    EXPECT_EQ(columns(item().FileInfo, 31, 4), QStringLiteral("0004"));
    EXPECT_EQ(fontEdit().Preview_PageCount, 4);

    // Another window than window 0 has no stage-text table.
    textDraw().Text_PageTableState = 0;
    // The same style change in window 1 must leave the state at 0.
    layout().Cur_Win = 1;
    FontEdit_Style(FontCol::Bold, false);
    EXPECT_EQ(textDraw().Text_PageTableState, 0);
}

TEST_F(FontEditWrite, FontNamesAreCutOrPaddedToTwentyColumns)
{
    // 24 letters, of which the first 20 fit. The size behind them must still read 023, as an uncut
    // name would overwrite it.
    FontEdit_FontCommit(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX"));
    EXPECT_EQ(font(1, 20), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(font(21, 3), QStringLiteral("023"));
    // Three letters and 17 blanks make 20 columns; the blanks also wipe out the rest of the longer
    // name.
    FontEdit_FontCommit(QStringLiteral("Hei"));
    EXPECT_EQ(font(1, 20), QStringLiteral("Hei") + QString(17, u' '));
}

TEST_F(FontEditWrite, TextIsStoredWithCrLfBreaksAndDrawn)
{
    // The text mixes both kinds of break. The bare LF gains a CR, and the CR LF must not become CR
    // CR LF.
    FontEdit_TextChanged(QStringLiteral("one\ntwo\r\nthree"));
    EXPECT_EQ(item().FileText, QStringLiteral("one\r\ntwo\r\nthree"));
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws, 1);
    FontEdit_TitleChanged(QStringLiteral("News"));
    EXPECT_EQ(item().FileTitle, QStringLiteral("News"));
    EXPECT_EQ(draws, 1); // the name is not drawn
}

TEST_F(FontEditWrite, TheNameRenamesTheItemsTreeNode)
{
    QString node;
    fontEdit().hooks.Tree_FileNodeText = [&](const QString &t) { node = t; };
    FontEdit_TitleChanged(QStringLiteral("Clock text"));
    EXPECT_EQ(node, QStringLiteral("Clock text"));
}

TEST_F(FontEditWrite, ChangeHandlersReturnWhileLoadingButtonsDoNot)
{
    {
        // Five change handlers and one button run under the guard. The button's italic flag in
        // column 25 is the one write expected to arrive.
        Editor_LoadingScope loading;
        FontEdit_TextChanged(QStringLiteral("lost"));
        FontEdit_SizeCommit(QStringLiteral("48"));
        FontEdit_FontCommit(QStringLiteral("Lost"));
        FontEdit_Option(3);
        FontEdit_SpacingChanged();
        FontEdit_Style(FontCol::Italic, true); // a tool bar button acts
    }
    EXPECT_EQ(item().FileText, QStringLiteral("Enter the word"));
    EXPECT_EQ(font(21, 3), QStringLiteral("023"));
    EXPECT_EQ(font(1, 5), QStringLiteral("Arial"));
    EXPECT_EQ(columns(item().FileInfo, 35, 1), QStringLiteral(" "));
    // A flag set while loading would let the next commit store a value that the user did not type.
    EXPECT_FALSE(fontEdit().Spacing_Changed);
    EXPECT_EQ(font(25, 1), QStringLiteral("1"));
}

TEST_F(FontEditWrite, ColoursGoThroughThePickerAndACancelChangesNothing)
{
    FontEditColour seen;
    bool choose = false;
    // The colour is copied before the hook changes it, so seen holds what the handler offered.
    // Returning false is a cancel; on true the handler stores what the hook left in the argument.
    fontEdit().hooks.Color_Pick = [&](FontEditColour &c) {
        seen = c;
        if (!choose)
            return false;
        c.Color_Value = 0x00FF00;
        c.Color_Mode = 3;
        c.Color_Show = 12;
        c.Color_Check = 1;
        return true;
    };
    FontEdit_Colour(0);
    EXPECT_EQ(seen.Color_Value, 0xFF);
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(draws, 0);

    choose = true;
    FontEdit_Colour(0);
    // The value is written in hex without leading zeros and padded to eight columns: 0x00FF00
    // becomes FF00 and four blanks.
    EXPECT_EQ(font(28, 8), QStringLiteral("FF00    "));
    // Two digits of mode, two of show and one of check: 3, 12 and 1 give 03121.
    EXPECT_EQ(font(55, 5), QStringLiteral("03121"));
    EXPECT_EQ(modified(), 1);

    FontEdit_Colour(1);
    EXPECT_EQ(seen.Color_Flag, 1); // plain colours only
    EXPECT_EQ(seen.Color_Value, 1);
    EXPECT_EQ(font(36, 8), QStringLiteral("FF00    "));

    FontEdit_Colour(2);
    // The third colour goes into FileInfo instead of the font block, in the same two formats.
    EXPECT_EQ(columns(item().FileInfo, 4, 8), QStringLiteral("FF00    "));
    EXPECT_EQ(columns(item().FileInfo, 13, 5), QStringLiteral("03121"));
}

TEST_F(FontEditWrite, ShadowAndOutlineSwitchAndDrawDirectly)
{
    FontEdit_ShadowToggle();
    EXPECT_EQ(font(44, 1), QStringLiteral("1"));
    EXPECT_EQ(view().shadowPicture, Picture_Outline);
    EXPECT_EQ(draws, 1);
    EXPECT_TRUE(pageSeen.back().trimmed().isEmpty()); // no page handling: the state was never written
    // The second click goes back from outline to shadow, in the column and on the button alike.
    FontEdit_ShadowToggle();
    EXPECT_EQ(font(44, 1), QStringLiteral("0"));
    EXPECT_EQ(view().shadowPicture, Picture_Shadow);
}

TEST_F(FontEditWrite, FramesToggleHideEachOtherAndKeepColumn125)
{
    QString &opt = mainwin::cfg().OptionString;
    SSCmdNo_Click(1);
    EXPECT_EQ(view().frame, (std::array<bool, 2>{false, true}));
    // Index 124 is column 125. It follows the first frame alone, so opening the second leaves it
    // at 0.
    EXPECT_EQ(opt.at(124), u'0');
    SSCmdNo_Click(0);
    EXPECT_EQ(view().frame, (std::array<bool, 2>{true, false}));
    EXPECT_EQ(opt.at(124), u'1');
    // A click on the open frame closes it, which leaves both closed and puts the column back to 0.
    SSCmdNo_Click(0);
    EXPECT_EQ(view().frame, (std::array<bool, 2>{false, false}));
    EXPECT_EQ(opt.at(124), u'0');
    EXPECT_EQ(opt.size(), mainwin::OptionString_Width);
    EXPECT_EQ(modified(), 0);
}

} // namespace

namespace {

// An item that keeps no font block (or a document's short one): a write
// fills it to its full width first, so that the layout keeps whole strings.
TEST_F(FontEditWrite, AWriteIntoAShortFontBlockFillsItToItsWidth)
{
    item().FileFont.clear();
    item().FileInfo = QStringLiteral("01");
    // Loading the short strings has to work first; it is the write after it that fills them.
    FontEdit_Load();
    FontEdit_SizeCommit(QStringLiteral("20"));
    // The size lands in its own place, behind 20 blanks for the name, and blanks fill the rest up
    // to 100.
    EXPECT_EQ(item().FileFont, fixedWidth(QString(20, u' ') + QStringLiteral("020"), 100));
    FontEdit_Option(1);
    // FileInfo had two characters. It is widened to 200 before column 35 is written, so the digit
    // does not end up at position 3.
    EXPECT_EQ(item().FileInfo.size(), 200);
    EXPECT_EQ(columns(item().FileInfo, 35, 1), QStringLiteral("1"));
}

} // namespace
