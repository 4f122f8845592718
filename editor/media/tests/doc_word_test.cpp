// The Word item editor without its window: loading, preview, stop, page
// arrows, the scale box, background pictures and colour, and which events
// redraw, render the page again or draw nothing.
#include "editor/media/tests/doc_fixture.h"

#include "editor/media/wordedit.h"

#include <functional>

using namespace qm;
using namespace qm::editor;
using qm::editor::testing::DocFixture;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// Starts with a Word item, kind 05, whose columns 57 to 59 hold the scale 100 and whose column 60
// holds display row 1. The item is complete before Load() runs, and a test that alters stored
// columns later calls LIST_UpDn() to have them read again.
class WordEditTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        setInfo(1, s("05"));
        setInfo(51, s("1"));
        setInfo(57, s("1001"));
        item().FilePath = s("/data/report.docx");
        // A page name left from an earlier rendering. Tests compare against it to see whether a
        // preview replaced it.
        item().FileTitle = s("cache-old");
        ed.Load();
    }
    WordEdit ed;
};

TEST_F(WordEditTest, LoadingShowsTheItemAndWritesNothing)
{
    // The values below are partly out of range on purpose. Loading shows a usable value instead, 0
    // for the picture mode and the display row and 100 for the scale, but leaves the stored text
    // as it is.
    setInfo(3, s("7"));     // beyond the picture modes
    setInfo(31, s("0003")); // three pages
    setInfo(60, s("9"));    // beyond the display rows
    setInfo(57, s("000"));  // scale 0 shows 100
    setInfo(4, s("FF      "));
    setInfo(12, s("1"));
    // The first four characters of the window state hold the page, here 2. With the count of 3
    // from column 31 the box shows 2/3.
    winState().replace(0, 4, s("0002"));
    // Taken after the columns are set, so the comparison below covers just what the load does.
    const QString before = item().FileInfo;
    ed.LIST_UpDn();
    EXPECT_EQ(ed.view().path, s("/data/report.docx"));
    EXPECT_EQ(ed.Preview_Page, 2);
    EXPECT_EQ(ed.view().sspSum, s("2/3"));
    EXPECT_EQ(ed.view().picMode, 0);
    EXPECT_EQ(ed.view().display, 0);
    EXPECT_EQ(ed.view().scale, s("100"));
    EXPECT_EQ(ed.view().backColour, 0xFF);
    EXPECT_TRUE(ed.view().invert);
    EXPECT_TRUE(ed.view().width);
    EXPECT_FALSE(ed.view().picModeOn);
    EXPECT_EQ(modeShows, 1);
    EXPECT_EQ(item().FileInfo, before);
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(sys().Sys_Loading, -1);
}

TEST_F(WordEditTest, LoadingResetsAPageBeyondTheCount)
{
    setInfo(31, s("0004"));
    winState().replace(0, 4, s("0009"));
    ed.LIST_UpDn();
    EXPECT_EQ(ed.Preview_Page, 1);
    // The corrected page is written back to the window state. That is not part of the layout's
    // content, so the layout stays unmarked.
    EXPECT_EQ(winState().left(4), s("0001"));
    EXPECT_EQ(modified(), 0);
}

TEST_F(WordEditTest, ATypedNumberBeyond32BitsShowsTheErrorBoxAndStoresNothing)
{
    // The number is above 2147483647, so the conversion fails before anything is stored. A number
    // that merely exceeds the field, such as 1500, is held at 999 instead and raises no error.
    ed.Combo_Click(1, -1, s("99999999999"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(info(57, 3), s("100"));
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(draws, 0);
}

TEST_F(WordEditTest, PreviewRendersAgainAndMarksNothing)
{
    winState().replace(0, 4, s("0003"));
    ed.LIST_UpDn();
    // Button 1 is the preview. It sets column 56 to 1, renders the page, takes over the new cache
    // name and learns the page count, five from the fake, without marking the layout.
    ed.Toolbar_Click(1);
    EXPECT_EQ(info(56, 1), s("1"));
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(item().FileTitle, s("cache-page"));
    EXPECT_EQ(winState().mid(8, 3), s("001")); // page 3 was beyond the count 0: loading set page 1
    EXPECT_EQ(ed.view().sspSum, s("1/5"));
    EXPECT_EQ(modified(), 0);

    // The page is kept twice in the window state, as four digits at the start and as three digits
    // from the ninth character. Both have to move together.
    ed.Spin(true); // page 2 of 5
    EXPECT_EQ(winState().left(4), s("0002"));
    EXPECT_EQ(winState().mid(8, 3), s("002"));
    EXPECT_EQ(ed.view().sspSum, s("2/5"));
}

TEST_F(WordEditTest, StopShowsTheFileNameWithoutMarking)
{
    ed.Toolbar_Click(1);
    ed.Toolbar_Click(2);
    EXPECT_EQ(info(56, 1), s("0"));
    // One draw for the preview and one for the stop. Stop sets column 56 back to 0, and the next
    // preview sets it to 1 again.
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(modified(), 0);
    ed.Toolbar_Click(1);
    EXPECT_EQ(info(56, 1), s("1"));
}

TEST_F(WordEditTest, PagesWrapAtBothEnds)
{
    ed.Toolbar_Click(1); // five pages
    ASSERT_EQ(ed.Preview_PageCount, 5);
    // Down from page 1 goes to page 5, and up from page 5 goes back to page 1.
    ed.Spin(false);
    EXPECT_EQ(ed.Preview_Page, 5);
    EXPECT_EQ(winState().left(4), s("0005"));
    ed.Spin(true);
    EXPECT_EQ(ed.Preview_Page, 1);
    EXPECT_EQ(winState().left(4), s("0001"));
    EXPECT_EQ(modified(), 0);

    // With a single page there is nowhere to go, so neither arrow draws. The new count arrives
    // with the preview, and the draw counter is read after that so the preview itself is not
    // counted.
    pages = 1;
    ed.Toolbar_Click(1);
    const int before = draws;
    ed.Spin(true);
    ed.Spin(false);
    EXPECT_EQ(draws, before);
    EXPECT_EQ(ed.Preview_Page, 1);
}

// What is typed into the scale box, the three digits stored for it in columns 57 to 59, and what
// the box shows after the next load.
struct ScaleCase {
    const char *name;
    const char *typed;
    const char *stored;
    const char *loads;
};

TEST_F(WordEditTest, TypedScalesAreHeldInTheirField)
{
    // Input is rounded half to even, so 2.5 gives 2 and 3.5 gives 4, and then held between 0 and
    // 999: 1e5 is 100000 and becomes 999, -12 becomes 000. Letters count as 0. A stored 000 loads
    // as 100, so those cases differ between stored and loaded.
    const ScaleCase cases[] = {
        {"plain", "150", "150", "150"},    {"zero", "0", "000", "100"},     {"beyond", "1500", "999", "999"},
        {"negative", "-12", "000", "100"}, {"inside", "120", "120", "120"}, {"letters", "abc", "000", "100"},
        {"half down", "2.5", "002", "2"},  {"half up", "3.5", "004", "4"},  {"exponent", "1e5", "999", "999"},
    };
    for (const ScaleCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case; otherwise the mark left by the case before would satisfy the
        // check.
        layout().Screen_Modified[1] = 0;
        ed.Combo_Click(1, -1, s(c.typed));
        EXPECT_EQ(info(57, 3), s(c.stored));
        EXPECT_EQ(modified(), 1);
        // Column 60 follows the scale directly, so a value written with four digits would show up
        // here.
        EXPECT_EQ(info(60, 1), s("1")); // no other column
        ed.LIST_UpDn();
        EXPECT_EQ(ed.view().scale, s(c.loads));
    }
}

// The text the picture chooser returns, with the tip and the state of the picture mode box
// expected from it.
struct PicCase {
    const char *name;
    QString chosen;
    QString tip;
    bool modeOn;
};

TEST_F(WordEditTest, PictureTipsFollowTheCount)
{
    const QChar sep(1);
    // The stored form is a three-digit count followed by the paths, joined by the character with
    // code 1. Several pictures give text 722 and the count as the tip, a single one gives its
    // path, and none gives text 722 alone and switches the mode box off.
    const PicCase cases[] = {
        {"three", s("003/p/a.jpg") + sep + s("/p/b.jpg") + sep + s("/p/c.jpg"),
         QM_ProPlay_Lang_Text(722) + s(" 3"), true},
        {"one", s("001/p/a.jpg"), s("/p/a.jpg"), true},
        {"none", QString(), QM_ProPlay_Lang_Text(722), false},
    };
    for (const PicCase &c : cases) {
        SCOPED_TRACE(c.name);
        layout().Screen_Modified[1] = 0;
        const int before = draws, rendersBefore = renders;
        picChosen = c.chosen;
        ed.Pic_Click();
        EXPECT_EQ(item().FilePic, c.chosen);
        EXPECT_EQ(ed.view().picTip, c.tip);
        EXPECT_EQ(ed.view().picModeOn, c.modeOn);
        EXPECT_EQ(modified(), 1);
        EXPECT_EQ(draws, before + 1);
        EXPECT_EQ(renders, rendersBefore); // the cached page stays in use

        // The same choice again (or the chooser left): nothing happens.
        layout().Screen_Modified[1] = 0;
        ed.Pic_Click();
        EXPECT_EQ(modified(), 0);
        EXPECT_EQ(draws, before + 1);
        // The load has no chooser result to go by, so the tip must come out the same from the
        // stored FilePic.
        ed.LIST_UpDn();
        EXPECT_EQ(ed.view().picTip, c.tip);
    }
}

TEST_F(WordEditTest, TheColourGoesIntoItsColumnsAndPreviews)
{
    colourChosen = 0x00FF00;
    ed.Colour_Click();
    // The colour is written in hexadecimal without leading zeros and filled with blanks to eight
    // columns, so 0x00FF00 becomes FF00 and four blanks. The rest of the choice goes to columns 13
    // to 17, and column 12 between them belongs to invert.
    EXPECT_EQ(info(4, 8), s("FF00    "));
    EXPECT_EQ(info(13, 5), s("02031"));
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(ed.view().backColour, 0x00FF00);

    colourChosen.reset(); // left without a choice
    layout().Screen_Modified[1] = 0;
    ed.Colour_Click();
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(renders, 1);
}

TEST_F(WordEditTest, ChoosingADocumentStartsAtPageOne)
{
    // Previewing first gives a page count of five, so the two arrows really reach page 3 and the
    // return to page 1 can be seen.
    ed.Toolbar_Click(1);
    ed.Spin(true);
    ed.Spin(true); // page 3
    fileChosen = s("/data/other.doc");
    ed.FilePlay_Click();
    EXPECT_EQ(item().FilePath, s("/data/other.doc"));
    EXPECT_EQ(ed.view().path, s("/data/other.doc"));
    EXPECT_EQ(winState().left(4), s("0001"));
    EXPECT_EQ(ed.Preview_Page, 1);
    EXPECT_EQ(modified(), 1);
    // The new path is shown in the box under the loading flag's control, and the flag must be down
    // again afterwards or the guarded handlers would ignore the operator.
    EXPECT_EQ(sys().Sys_Loading, -1);
    ASSERT_FALSE(filters.empty());
    EXPECT_TRUE(filters.back().contains(s("*.docx;*.doc;*.rtf")));

    fileChosen.reset(); // cancelled: nothing changes
    layout().Screen_Modified[1] = 0;
    const int before = draws;
    ed.FilePlay_Click();
    EXPECT_EQ(item().FilePath, s("/data/other.doc"));
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(draws, before);
    EXPECT_TRUE(errors.empty());
}

// Which events draw: "redraw" keeps the cached page, "preview" renders it
// again, "nothing" leaves the canvas alone.
enum class Drawn { Nothing, Redraw, Preview };
// One event: the call that raises it, what it may draw, and whether it marks the layout modified.
struct EventCase {
    const char *name;
    std::function<void(WordEdit &)> act;
    Drawn drawn;
    bool marks;
};

TEST_F(WordEditTest, WhichEventsRedrawOrPreview)
{
    const EventCase cases[] = {
        {"load", [](WordEdit &e) { e.LIST_UpDn(); }, Drawn::Nothing, false},
        {"typing the path", [](WordEdit &e) { e.Path_Change(s("/x.docx")); }, Drawn::Nothing, true},
        {"enter in the path", [](WordEdit &e) { e.Path_Enter(); }, Drawn::Preview, false},
        {"page arrow", [](WordEdit &e) { e.Spin(true); }, Drawn::Preview, false},
        {"invert", [](WordEdit &e) { e.Check_Click(0, true); }, Drawn::Preview, true},
        {"window width", [](WordEdit &e) { e.Check_Click(1, false); }, Drawn::Preview, true},
        {"display", [](WordEdit &e) { e.Combo_Click(0, 2, s("middle")); }, Drawn::Preview, true},
        {"scale", [](WordEdit &e) { e.Combo_Click(1, -1, s("80")); }, Drawn::Preview, true},
        {"colour", [](WordEdit &e) { e.Colour_Click(); }, Drawn::Preview, true},
        {"pictures", [](WordEdit &e) { e.Pic_Click(); }, Drawn::Redraw, true},
        {"picture mode", [](WordEdit &e) { e.PicMode_Click(3); }, Drawn::Redraw, true},
        {"preview", [](WordEdit &e) { e.Toolbar_Click(1); }, Drawn::Preview, false},
        {"stop", [](WordEdit &e) { e.Toolbar_Click(2); }, Drawn::Redraw, false},
        {"open", [](WordEdit &e) { e.Toolbar_Click(4); }, Drawn::Nothing, false},
        {"new", [](WordEdit &e) { e.Toolbar_Click(5); }, Drawn::Nothing, false},
        {"help", [](WordEdit &e) { e.Toolbar_Click(6); }, Drawn::Nothing, false},
        {"separator", [](WordEdit &e) { e.Toolbar_Click(3); }, Drawn::Nothing, false},
    };
    // Colour_Click does nothing without a choice, so the colour case needs one ready.
    colourChosen = 0xFF;
    for (const EventCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The item is not reset between cases and keeps the edits of the rows above. The preview
        // at the start of each case brings back the page count and the cached page, which the page
        // arrow and the plain redraws depend on.
        ed.Toolbar_Click(1); // five pages shown, cache name set
        // The case name makes the path differ from the stored one. Choosing the same picture again
        // is ignored and would draw nothing.
        picChosen = s("001/p/") + s(c.name) + s(".jpg");
        layout().Screen_Modified[1] = 0;
        // Read after the preparing preview, so the differences below belong to the event alone.
        const int d = draws, r = renders;
        c.act(ed);
        // A preview counts in both: it renders the page once and draws the item once. A redraw
        // adds to draws alone.
        EXPECT_EQ(draws - d, c.drawn == Drawn::Nothing ? 0 : 1);
        EXPECT_EQ(renders - r, c.drawn == Drawn::Preview ? 1 : 0);
        EXPECT_EQ(modified(), c.marks ? 1 : 0);
    }
    EXPECT_EQ(helps, std::vector<int32_t>{10008});
    // Open and New wait for the office programs: the status line says so.
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[0], QM_ProPlay_Lang_Text(Text_DocOfficeLater));
}

TEST_F(WordEditTest, GuardedHandlersDoNothingWhileLoading)
{
    // 0 means a load is running and -1 that none is. While widgets are being filled their change
    // signals reach these same handlers, and the guard keeps the loaded values from being written
    // back as edits.
    sys().Sys_Loading = 0;
    const QString before = item().FileInfo;
    ed.Path_Change(s("typed"));
    ed.Check_Click(0, true);
    ed.Combo_Click(1, -1, s("50"));
    ed.PicMode_Click(2);
    EXPECT_EQ(item().FileInfo, before);
    EXPECT_EQ(item().FilePath, s("/data/report.docx"));
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(draws, 0);
}

TEST_F(WordEditTest, WithoutAPlayerTheItemIsLeftAloneAndTheStatusLineSaysSo)
{
    installPlayer(false);
    const QString before = item().FileInfo;
    ed.Toolbar_Click(1);
    EXPECT_EQ(draws, 0);
    // The preview gives up before touching the item: column 56 stays as it was and the old cache
    // name is kept.
    EXPECT_EQ(item().FileInfo, before);
    EXPECT_EQ(item().FileTitle, s("cache-old"));
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0], QM_ProPlay_Lang_Text(Text_DocNoPlayer));
    // The comparison above uses the same lookup on both sides, so it would also hold if the lookup
    // gave nothing or a bare number. These two lines rule that out.
    EXPECT_FALSE(status[0].isEmpty());
    EXPECT_NE(status[0], s("30500"));

    ed.PicMode_Click(2); // the column is written, the canvas waits for the player
    EXPECT_EQ(info(3, 1), s("2"));
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(status.size(), 2u);
}

} // namespace
