// The PowerPoint item editor without its window: loading, stay seconds,
// the flags, the preview and the tool bar.
#include "editor/media/tests/doc_fixture.h"

#include "editor/media/pointedit.h"

#include <functional>

using namespace qm;
using namespace qm::editor;
using qm::editor::testing::DocFixture;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// Starts each test with a PowerPoint item of 30 stay seconds. The editor is not loaded, so its
// view holds the defaults until a test calls a method that fills it.
class PointEditTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        setInfo(1, s("15"));
        setColumns(item().FileMove, 21, 6, s("000030"));
        item().FilePath = s("/data/show.pptx");
        item().FileTitle = s("/data/show.pptx");
    }
    static QString stay() { return columns(item().FileMove, 21, 6); }
    PointEdit ed;
};

// The flags get opposite values, so a mix-up of columns 37 and 38 would show.
TEST_F(PointEditTest, LoadingShowsTheItemAndWritesNothing)
{
    setInfo(37, s("1"));
    setInfo(38, s("0"));
    const ItemTexts before = item();
    ed.LIST_UpDn();
    EXPECT_EQ(ed.view().path, s("/data/show.pptx"));
    EXPECT_EQ(ed.view().stay, s("30"));
    EXPECT_TRUE(ed.view().lock);
    EXPECT_FALSE(ed.view().hideScroll);
    EXPECT_EQ(item().FileInfo, before.FileInfo);
    EXPECT_EQ(item().FileMove, before.FileMove);
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(sys().Sys_Loading, -1);
}

struct StayCase {
    const char *name;
    const char *typed;
    const char *stored;
};

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Text that is no number counts as
// 0, and values outside 0-999999 are clamped. Each stored entry marks the screen, and none draws.
TEST_F(PointEditTest, TypedStaySecondsAreHeldInTheirField)
{
    const StayCase cases[] = {
        {"negative", "-12", "000000"},   {"plain", "120", "000120"},     {"letters", "abc", "000000"},
        {"half down", "2.5", "000002"},  {"half up", "3.5", "000004"},   {"exponent", "1e5", "100000"},
        {"beyond", "2000000", "999999"}, {"minus five", "-5", "000000"},
    };
    for (const StayCase &c : cases) {
        SCOPED_TRACE(c.name);
        layout().Screen_Modified[1] = 0;
        ed.Stay_Change(s(c.typed));
        EXPECT_EQ(stay(), s(c.stored));
        EXPECT_EQ(modified(), 1);
    }
    EXPECT_EQ(draws, 0);
    // Eleven digits do not fit a 32-bit number, so reading fails before the clamp. The error is
    // reported once, and the field keeps the 000000 of the last case.
    ed.Stay_Change(s("99999999999"));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(stay(), s("000000"));
}

TEST_F(PointEditTest, StaySecondsNeedAnItemInTheWindow)
{
    // Window 0 on page 1 of screen 1 now counts no items, so the typed seconds must not reach the
    // texts that are still there.
    layout().Win_FileCount(0, 1, 1) = 0;
    ed.Stay_Change(s("77"));
    EXPECT_EQ(stay(), s("000030"));
    EXPECT_EQ(modified(), 0);
}

TEST_F(PointEditTest, SpinArrowsStepTheStoredSeconds)
{
    ed.Spin(true);
    EXPECT_EQ(ed.view().stay, s("31"));
    EXPECT_EQ(stay(), s("000031"));
    // Written straight into the item, behind the editor's back. The view still says 31, which
    // shows that the arrows step the stored value.
    setColumns(item().FileMove, 21, 6, s("000000"));
    ed.Spin(false);
    EXPECT_EQ(stay(), s("000000"));
    EXPECT_EQ(ed.view().stay, s("31")); // the box unchanged
    setColumns(item().FileMove, 21, 6, s("999999"));
    ed.Spin(true);
    // The box shows the step as it was made, 999999 + 1, while the stored value is clamped to the
    // limit.
    EXPECT_EQ(ed.view().stay, s("1000000"));
    EXPECT_EQ(stay(), s("999999"));
}

TEST_F(PointEditTest, PreviewShowsPageOneOfTheCount)
{
    // Starting on page 7 shows that a preview goes back to page 1 and does not keep the current
    // page.
    winState().replace(0, 4, s("0007"));
    ed.Toolbar_Click(1);
    EXPECT_EQ(winState().left(4), s("0001"));
    EXPECT_EQ(draws, 1);
    EXPECT_TRUE(item().FileTitle.isEmpty()); // the fake player leaves it for a flag of 0
    // The count is 0 because the fake player writes it only while rendering, and it renders only
    // when column 56 holds "1", which this editor does not set.
    EXPECT_EQ(ed.view().sspSum, s("1/0"));
    EXPECT_EQ(modified(), 0);
}

TEST_F(PointEditTest, ChoosingAFileStoresAndPreviews)
{
    fileChosen = s("/data/next.ppt");
    ed.FilePlay_Click();
    EXPECT_EQ(item().FilePath, s("/data/next.ppt"));
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws, 1);
    EXPECT_TRUE(filters.back().startsWith(s("PowerPoint ")));
    // An empty result stands for a closed dialog. Path, mark and draw count must all stay as the
    // first choice left them.
    fileChosen.reset();
    layout().Screen_Modified[1] = 0;
    ed.FilePlay_Click();
    EXPECT_EQ(item().FilePath, s("/data/next.ppt"));
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(draws, 1);
    EXPECT_TRUE(errors.empty());
}

// One action, the draws it must cause, whether it marks the screen, and what columns 37 and 38
// hold afterwards.
struct EventCase {
    const char *name;
    std::function<void(PointEdit &)> act;
    int draws;
    bool marks;
    const char *col37, *col38;
};

// The cases run in order on one item, so the column values build up: "hide scroll" sets column 38
// for all later rows, and "unlock" leaves "0" in column 37. Moving a row means working out its
// expected columns again.
TEST_F(PointEditTest, WhichEventsRedraw)
{
    const EventCase cases[] = {
        {"load", [](PointEdit &e) { e.LIST_UpDn(); }, 0, false, " ", " "},
        {"hide scroll", [](PointEdit &e) { e.Check_Click(0, true); }, 1, true, " ", "1"},
        {"lock", [](PointEdit &e) { e.Check_Click(1, true); }, 1, true, "1", "1"},
        {"unlock", [](PointEdit &e) { e.Check_Click(1, false); }, 1, true, "0", "1"},
        {"typing the path", [](PointEdit &e) { e.Path_Change(s("/p.pps")); }, 0, true, "0", "1"},
        {"enter", [](PointEdit &e) { e.Path_Enter(); }, 1, false, "0", "1"},
        {"stay", [](PointEdit &e) { e.Stay_Change(s("9")); }, 0, true, "0", "1"},
        {"spin", [](PointEdit &e) { e.Spin(true); }, 0, true, "0", "1"},
        {"preview", [](PointEdit &e) { e.Toolbar_Click(1); }, 1, false, "0", "1"},
        {"stop", [](PointEdit &e) { e.Toolbar_Click(2); }, 0, false, "0", "1"},
        {"new", [](PointEdit &e) { e.Toolbar_Click(5); }, 0, false, "0", "1"},
        {"help", [](PointEdit &e) { e.Toolbar_Click(6); }, 0, false, "0", "1"},
    };
    for (const EventCase &c : cases) {
        SCOPED_TRACE(c.name);
        layout().Screen_Modified[1] = 0;
        const int d = draws;
        c.act(ed);
        EXPECT_EQ(draws - d, c.draws);
        EXPECT_EQ(modified(), c.marks ? 1 : 0);
        EXPECT_EQ(info(37, 1), s(c.col37));
        EXPECT_EQ(info(38, 1), s(c.col38));
    }
    // Over the whole run "stop", "help" and "new" each reach their hook once. "new" ends in a
    // status message because the presentation list hook is not set.
    EXPECT_EQ(plays, std::vector<int16_t>{1});
    EXPECT_EQ(helps, std::vector<int32_t>{10018});
    EXPECT_EQ(status, std::vector<QString>{QM_ProPlay_Lang_Text(Text_DocOfficeLater)});
}

// A preview without a player changes nothing in the item, so the title stays. A flag is stored
// before the redraw is tried, so the lock is kept. Each of the two calls leaves a status message.
TEST_F(PointEditTest, WithoutAPlayerTheItemIsLeftAlone)
{
    installPlayer(false);
    ed.Toolbar_Click(1);
    ed.Check_Click(1, true);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(item().FileTitle, s("/data/show.pptx"));
    EXPECT_EQ(info(37, 1), s("1"));
    EXPECT_EQ(status.size(), 2u);
    EXPECT_EQ(status[0], QM_ProPlay_Lang_Text(Text_DocNoPlayer));
}

} // namespace
