// Loading a text, text-file or text-field item into the text editor: the
// size row or number, the kind's caption and lock, the field boxes from the
// item's own source, the buttons and options from the font block, and the
// repairs of junk columns; loading never marks or draws.
#include "fontedit_fixture.h"

#include "mainwin/tablemenus.h"

using namespace fonttest;

namespace {

// Checks what FontEdit_Load puts into the view by writing chosen columns into the fixture's item,
// loading, and comparing the view's values. Columns count from 1, so setColumns(s, 21, 3, "018")
// fills characters 21 to 23. Several tests load the same item repeatedly without a reset, because
// values left over from an earlier load are part of what they look for. Modified marks, draws,
// trapped errors and the loading guard are checked beside the view. The last test drives the
// loader and the handlers with generated junk and looks at lengths, page bounds and the guard
// instead of exact values.
struct SizeCase {
    const char *name;
    int32_t lang;
    const char *stored; // FileFont 21-23
    int row;            // -1: the text below is shown
    const char *text;
};

class FontEditSize : public FontEditFixture, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FontEditSize, ShowsTheFirstRowOfTheStoredSizeElseTheNumber)
{
    const SizeCase &c = GetParam();
    // The language must be set before the load, since the same stored size can have a row in one
    // language and none in another: 024 is row 10 under 2052 but plain text 24 under 1033.
    lang().Sys_Lang[0] = c.lang;
    setColumns(item().FileFont, 21, 3, QString::fromLatin1(c.stored));
    FontEdit_Load();
    EXPECT_EQ(view().sizeRow, c.row);
    // The text is compared just when no row is expected; the cases with a row carry an empty text
    // that says nothing about the box.
    if (c.row < 0)
        EXPECT_EQ(view().sizeText, QString::fromLatin1(c.text));
}

// Where several rows share a size the first one wins. A size without a row is shown as a number
// without its leading zeros, so 013 becomes 13. Blank columns and x#9 both read as 0: the 9 behind
// the junk is not picked out.
INSTANTIATE_TEST_SUITE_P(Rows, FontEditSize,
                         ::testing::Values(SizeCase{"Dot24English", 1033, "018", 1, ""},
                                           SizeCase{"Dot24Chinese", 2052, "018", 1, ""},
                                           SizeCase{"Dot16English", 1033, "012", 0, ""},
                                           SizeCase{"Dot16Chinese", 2052, "012", 0, ""},
                                           SizeCase{"SmallOneChinese", 2052, "024", 10, ""},
                                           SizeCase{"TwentyFourEnglish", 1033, "024", -1, "24"},
                                           SizeCase{"NoFiveChinese", 2052, "011", 17, ""},
                                           SizeCase{"ElevenEnglish", 1033, "011", -1, "11"},
                                           SizeCase{"ThirteenEverywhere", 2052, "013", -1, "13"},
                                           SizeCase{"BlankShowsZero", 1033, "   ", -1, "0"},
                                           SizeCase{"JunkShowsZero", 1033, "x#9", -1, "0"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Three kinds are loaded one after another into the same view, so a lock, button or icon that the
// loader sets for one kind but forgets to reset for the next would show up here.
TEST_F(FontEditFixture, TextFileIsReadOnlyAndATextAfterItIsEditableAgain)
{
    setKind(QStringLiteral("04"));
    item().FilePath = QStringLiteral("/data/news.txt");
    FontEdit_Load();
    EXPECT_TRUE(view().readOnly);
    EXPECT_EQ(view().caption, QStringLiteral("Text File /data/news.txt"));
    EXPECT_EQ(view().icon, Icon_TextFile);
    EXPECT_FALSE(view().fieldButton);

    setKind(QStringLiteral("18"));
    FontEdit_Load();
    EXPECT_FALSE(view().readOnly);
    EXPECT_TRUE(view().fieldButton);
    EXPECT_EQ(view().icon, Icon_TextField);

    setKind(QString()); // a window without items loads as text
    FontEdit_Load();
    EXPECT_FALSE(view().readOnly);
    EXPECT_FALSE(view().fieldButton);
    EXPECT_EQ(view().caption, QStringLiteral("Text Window"));
}

TEST_F(FontEditFixture, TextFieldBoxesComeFromTheItemsOwnSource)
{
    // What the last drawing of another field item left in the slot.
    TextFieldState &f = textFields();
    // These values differ from the item's own source in all three parts, so a loader that filled
    // the boxes from this shared slot would fail the expectations below.
    f.IniDef_File[0] = QStringLiteral("other.ini");
    f.IniDef_Section[0] = QStringLiteral("Other");
    f.IniDef_Key[0] = QStringLiteral("Key9");
    setKind(QStringLiteral("18"));
    // The source is one string: file, character 1, section, character 2, key, character 3. The
    // caption takes just the part before character 1.
    item().FilePath = QStringLiteral("play.ini") + QChar(1) + QStringLiteral("Play View") + QChar(2) +
                      QStringLiteral("Play_Num0") + QChar(3);
    // The second frame is open before the load. It has to stay open for a text field and close
    // when the plain text is loaded at the end.
    view().frame = {false, true};
    FontEdit_Load();
    EXPECT_EQ(view().field[0], QStringLiteral("play.ini"));
    EXPECT_EQ(view().field[1], QStringLiteral("Play View"));
    EXPECT_EQ(view().field[2], QStringLiteral("Play_Num0"));
    EXPECT_EQ(view().caption, QStringLiteral("Text Field play.ini"));
    EXPECT_TRUE(view().frame[1]); // the field frame keeps its state

    // An empty source empties the boxes; a file alone fills the file box.
    item().FilePath.clear();
    FontEdit_Load();
    EXPECT_EQ(view().field, (std::array<QString, 3>{}));
    // Without character 1 the whole string counts as the file, and the section stays empty.
    item().FilePath = QStringLiteral("only.ini");
    FontEdit_Load();
    EXPECT_EQ(view().field[0], QStringLiteral("only.ini"));
    EXPECT_TRUE(view().field[1].isEmpty());

    setKind(QStringLiteral("01"));
    FontEdit_Load();
    EXPECT_FALSE(view().frame[1]); // hidden for a plain text
}

TEST_F(FontEditFixture, ButtonsAndOptionsFollowTheFontBlock)
{
    QString &ff = item().FileFont;
    // Columns 24, 25 and 26 hold bold, italic and underline, so 101 means bold and underline
    // without italic.
    setColumns(ff, 24, 3, QStringLiteral("101"));
    setColumns(ff, 44, 1, QStringLiteral("1"));
    setColumns(ff, 45, 1, QStringLiteral("1"));
    // The digit is not the option's number: 1 in column 46 selects option 6, a blank there gives
    // option 4, and FontEdit_Option(5) stores a 2.
    setColumns(ff, 46, 1, QStringLiteral("1"));
    setColumns(ff, 47, 4, QStringLiteral("0012"));
    setColumns(item().FileInfo, 35, 1, QStringLiteral("2"));
    // Columns 31 to 34 of FileInfo hold the page count; 0003 with page 1 showing gives the text
    // 1/3.
    setColumns(item().FileInfo, 31, 4, QStringLiteral("0003"));
    item().FileTitle = QStringLiteral("Headline");
    FontEdit_Load();
    EXPECT_EQ(view().fontName, QStringLiteral("Arial"));
    EXPECT_TRUE(view().bold);
    EXPECT_FALSE(view().italic);
    EXPECT_TRUE(view().underline);
    EXPECT_EQ(view().shadowPicture, Picture_Outline);
    EXPECT_EQ(view().align, 1);
    EXPECT_EQ(view().vOption, 6);
    EXPECT_EQ(view().lineSpacing, QStringLiteral("12"));
    // Not set in this test: the fixture's font block has -005 in columns 51 to 54, shown without
    // its zeros.
    EXPECT_EQ(view().charSpacing, QStringLiteral("-5"));
    EXPECT_EQ(view().direction, 2);
    EXPECT_EQ(view().pageText, QStringLiteral("1/3"));
    EXPECT_EQ(view().title, QStringLiteral("Headline"));
    EXPECT_EQ(view().text, QStringLiteral("Enter the word"));
    // Filling the controls must not look like an edit: no mark, no draw, and the guard is back at
    // its idle value of -1.
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(sys().Sys_Loading, -1);
}

TEST_F(FontEditFixture, JunkColumnsLoadWithTheirRepairs)
{
    QString &ff = item().FileFont;
    setColumns(ff, 44, 3, QStringLiteral("x7 ")); // outline junk, alignment 7, blank vertical
    // Eight columns cover both spacings, 47 to 50 and 51 to 54. A line spacing of abc# reads as 0.
    setColumns(ff, 47, 8, QStringLiteral("abc#####"));
    setColumns(item().FileInfo, 35, 1, QStringLiteral("9"));
    // A blank page count is shown as one page, so the text reads 1/1 and not 1/0.
    setColumns(item().FileInfo, 31, 4, QStringLiteral("    "));
    FontEdit_Load();
    EXPECT_EQ(view().shadowPicture, Picture_Shadow);
    EXPECT_EQ(view().align, 0);
    EXPECT_EQ(view().vOption, 4);
    EXPECT_EQ(view().lineSpacing, QStringLiteral("0"));
    EXPECT_EQ(view().direction, 0);
    EXPECT_EQ(view().pageText, QStringLiteral("1/1"));

    // A font block shorter than its columns and an empty FileInfo.
    item().FileFont = QStringLiteral("Ar");
    item().FileInfo.clear();
    // The block now ends at column 2, so the size in columns 21 to 23 lies past its end. The load
    // has to read that as 0 without a trapped error.
    FontEdit_Load();
    EXPECT_EQ(view().fontName, QStringLiteral("Ar"));
    EXPECT_EQ(view().sizeText, QStringLiteral("0"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(FontEditFixture, PictureTipNamesTheOnePictureOrTheCount)
{
    // Three digits come first, then the paths, parted by character 1. With 002 the tip gives the
    // number; with 001, as below, it gives what follows the digits, /pics/a.png.
    item().FilePic = QStringLiteral("002/a.png") + QChar(1) + QStringLiteral("/b.png");
    FontEdit_Load();
    EXPECT_EQ(view().pictureTip, QStringLiteral("background picture 2"));
    item().FilePic = QStringLiteral("001/pics/a.png");
    FontEdit_Load();
    EXPECT_EQ(view().pictureTip, QStringLiteral("/pics/a.png"));
    item().FilePic.clear();
    FontEdit_Load();
    EXPECT_EQ(view().pictureTip, QStringLiteral("background picture"));
}

TEST_F(FontEditFixture, ASelectionOutsideTheLayoutIsTrappedAndTheGuardComesBack)
{
    // The load fails part way here. The guard must still return to -1, because the change handlers
    // do nothing while it is set and the editor would stop taking input.
    layout().Cur_Win = 40;
    FontEdit_Load();
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(sys().Sys_Loading, -1);
}

} // namespace

namespace {

// Junk columns from documents: random FileInfo, FileFont and FileText of any
// length (control characters, surrogates, digits, signs) through the loader
// and every handler; nothing throws past the trap, the guard comes back and
// a write keeps each string's length where it was long enough.
TEST_F(FontEditFixture, JunkColumnsThroughTheLoaderAndTheHandlers)
{
    // A fixed seed gives the same strings in every run, so a failing round can be repeated.
    uint32_t seed = 12345;
    // The multiplication wraps in 32 bits by design. The low 8 bits are dropped because they
    // repeat after short periods in such a generator; the result lies in 0 to 65535.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    const char16_t alphabet[] = u" 0123456789-+.#eEFx\x01\x02\x03\r\n\xD800\xDC00\x4E2D";
    // Returns 0 to maxLen characters. The - 1 in the index keeps the literal's closing zero out of
    // the draw.
    auto junk = [&](int maxLen) {
        QString s;
        const int n = int(next() % uint32_t(maxLen + 1));
        for (int i = 0; i < n; ++i)
            s += QChar(alphabet[next() % (sizeof(alphabet) / sizeof(alphabet[0]) - 1)]);
        return s;
    };
    for (int round = 0; round < 300; ++round) {
        setKind(QStringList{QStringLiteral("01"), QStringLiteral("04"), QStringLiteral("18"), QString()}.at(
            int(next() % 4)));
        // The greatest lengths lie above the full widths of 200 and 100, so the rounds can yield
        // both short and full strings.
        item().FileInfo = junk(220);
        item().FileFont = junk(120);
        item().FileText = junk(60);
        item().FilePath = junk(30);
        item().FilePic = junk(20);
        lang().Sys_Lang[0] = (round % 2) ? 2052 : 1033;
        FontEdit_Load();
        // An assertion that ends the test: with the guard left set, the change handlers below
        // would return at once and check nothing.
        ASSERT_EQ(sys().Sys_Loading, -1);
        const qsizetype fontLen = item().FileFont.size(), infoLen = item().FileInfo.size();
        FontEdit_SizeCommit(junk(5));
        // Arms the commit on the next line, which stores nothing without a change reported first.
        FontEdit_SpacingChanged();
        FontEdit_SpacingCommit(int16_t(round % 2), junk(6));
        FontEdit_Style(FontCol::Bold, round % 3 == 0);
        FontEdit_Align(int16_t(round % 3));
        FontEdit_Option(int16_t(round % 7));
        FontEdit_PageNext();
        FontEdit_PagePrev();
        FontEdit_TextChanged(junk(40));
        // The length rule holds for full blocks. A shorter one may grow, as a write fills it to
        // its width.
        if (fontLen >= 100)
            EXPECT_EQ(item().FileFont.size(), fontLen);
        if (infoLen >= 200)
            EXPECT_EQ(item().FileInfo.size(), infoLen);
        EXPECT_GE(fontEdit().Preview_Page, 1);
        // The max lets page 1 stand when the count is 0.
        EXPECT_LE(fontEdit().Preview_Page, std::max(1, fontEdit().Preview_PageCount));
    }
}

} // namespace
