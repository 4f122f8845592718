// The external program item editor without its window: placement and size
// lists, the rectangle and the two boxes, the file button, which event draws
// what, and that nothing of it ever writes the process number (63-72).
#include "editor/media/orderedit.h"
#include "editor/media/tests/webprog_fixture.h"

#include <functional>
#include <optional>

using namespace qm;
using namespace qm::editor;
using namespace webprog_test;

namespace {

class OrderEdit : public EditorFixture {
protected:
    // Each test starts from a freshly prepared program item with both lists already filled, so a
    // test that only loads or clicks needs no set-up of its own.
    void SetUp() override
    {
        Prepare("17", ItemHook::Program);
        order::StatusBarList_Info();
    }
};

TEST_F(OrderEdit, ListsLoadOutOfRangeAsTheirFirstEntryWithoutWriting)
{
    // Column 73 holds the placement and column 74 the size, one digit each. "31" gives placement 3
    // and size 1. In "92" the 9 is past the four placements and the 2 past the two sizes, so both
    // fall back to entry 0, as blanks and letters do.
    const struct {
        const char *name;
        const char *cols; // 73-74
        int place, size;
    } cases[] = {
        {"stored", "31", 3, 1}, {"digit above the list", "92", 0, 0}, {"blank", "  ", 0, 0},
        {"letter", "xy", 0, 0}, {"external, normal", "11", 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setColumns(item().FileInfo, 73, 2, s(c.cols));
        // Taken after the columns are set, so the comparison below sees only what loading does. A
        // bad digit is shown as entry 0 but must stay in the item as it was.
        const QString before = item().FileInfo;
        Reset_Counts();
        order::LIST_UpDn();
        EXPECT_EQ(order::orderEdit().show.place, c.place);
        EXPECT_EQ(order::orderEdit().show.size, c.size);
        EXPECT_EQ(item().FileInfo, before);
        EXPECT_EQ(modified(), 0);
        EXPECT_EQ(previews + redraws, 0);
    }
}

TEST_F(OrderEdit, ListsAreFilledAgainInTheLanguageWithoutSelection)
{
    // Loading selects an entry in both lists, if need be the first, so the -1 expected below can
    // only come from filling them again.
    order::LIST_UpDn();
    order::StatusBarList_Info();
    const order::OrderShow &v = order::orderEdit().show;
    EXPECT_EQ(v.places.size(), 4);
    EXPECT_EQ(v.sizes.size(), 2);
    EXPECT_EQ(v.places[3], QM_ProPlay_Lang_Text(967));
    EXPECT_FALSE(v.sizes[1].endsWith(QLatin1Char('\n')));
    EXPECT_EQ(v.place, -1);
    EXPECT_EQ(v.size, -1);
}

TEST_F(OrderEdit, EventsDrawAsTheyShouldAndNeverTouchTheProcessNumber)
{
    struct Case {
        const char *name;
        std::function<void()> act;
        int previews, redraws;
        int16_t modified;
        int col;             // a column written, 0 none
        const char *written; // what it holds afterwards
    };
    // The numbers pass through the same limits as in the web page editor: "-12" is padded to
    // "-0012", and "1e5" is 100000, which is held at 99999 to fit five columns.
    const Case cases[] = {
        {"command typed", [] { order::Command_Change(s("/usr/bin/xclock -digital")); }, 0, 0, 1, 0, ""},
        {"enter in the command", [] { order::Command_Enter(); }, 1, 0, 0, 0, ""},
        {"placement hide", [] { order::Combo_Click(0, 3); }, 0, 1, 1, 73, "3"},
        {"size normal", [] { order::Combo_Click(1, 1); }, 0, 1, 1, 74, "1"},
        {"window box", [] { order::Check_Click(0, true); }, 0, 1, 1, 51, "1"},
        {"lock box", [] { order::Check_Click(1, true); }, 0, 1, 1, 52, "1"},
        {"left typed", [] { order::Xy_Change(0, s("-12")); }, 0, 0, 1, 31, "-0012"},
        {"height typed", [] { order::Xy_Change(3, s("1e5")); }, 0, 0, 1, 46, "99999"},
        {"stay typed", [] { order::Stay_Change(s("75")); }, 0, 0, 1, 0, ""},
        {"preview button", [] { order::Toolbar_Click(1); }, 1, 0, 0, 0, ""},
        {"stop button", [] { order::Toolbar_Click(2); }, 0, 0, 0, 0, ""},
        {"help button", [] { order::Toolbar_Click(6); }, 0, 0, 0, 0, ""},
        {"loading", [] { order::LIST_UpDn(); }, 0, 0, 0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Prepare("17", ItemHook::Program);
        // The 22 characters fill columns 53-62 with letters, 63-72 with a process number and 73-74
        // with blanks. A write that strays by even one column changes the text checked after the
        // event.
        setColumns(item().FileInfo, 53, 22, s("ABCDEFGHIJ0000012345  "));
        Reset_Counts();
        c.act();
        EXPECT_EQ(previews, c.previews);
        EXPECT_EQ(redraws, c.redraws);
        EXPECT_EQ(modified(), c.modified);
        if (c.col) {
            // The width comes from the expected text, so one check serves both the single-digit
            // flags and the five-column numbers.
            EXPECT_EQ(info(c.col, int(qstrlen(c.written))), s(c.written));
        }
        // The offsets and the process number stay as they were.
        EXPECT_EQ(info(53, 20), s("ABCDEFGHIJ0000012345"));
        EXPECT_TRUE(errors.empty());
    }
    // These two lists gather over the whole table, so the single entries prove that only the stop
    // row reached the play control and only the help row the help window.
    EXPECT_EQ(plays, (std::vector<int16_t>{1}));
    EXPECT_EQ(helps, (std::vector<int32_t>{10063}));
}

TEST_F(OrderEdit, FileButtonOpensOnTheBoxAndStoresTheChoice)
{
    QString startSeen;
    std::optional<QString> answer;
    // The hook holds the answer by reference, so the test can change from cancel (no value) to a
    // chosen path without installing it again.
    hostedit::hostEdit().hooks.File_Open = [&](const QString &, const QString &, const QString &start) {
        startSeen = start;
        return answer;
    };
    item().FilePath = s("/opt/show/run");
    order::LIST_UpDn();
    order::Browse_Click(); // cancelled
    EXPECT_EQ(startSeen, s("/opt/show/run"));
    EXPECT_EQ(item().FileTitle, s("opened"));
    EXPECT_EQ(modified(), 0);

    answer = s("/opt/show/other");
    order::Browse_Click();
    EXPECT_EQ(item().FilePath, s("/opt/show/other"));
    EXPECT_EQ(order::orderEdit().show.command, s("/opt/show/other"));
    EXPECT_EQ(modified(), 1);
    // A newly chosen program has to be opened afresh, hence one preview and no plain redraw.
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(redraws, 0);
}

TEST_F(OrderEdit, WithoutTheHandlerTheStatusLineSaysSo)
{
    Prepare("17", ItemHook::Program, false);
    order::Toolbar_Click(1);
    order::Combo_Click(0, 2);
    EXPECT_EQ(info(73, 1), s("2")); // stored all the same
    // The name is still there because a preview that cannot draw must stop before it empties
    // FileTitle.
    EXPECT_EQ(item().FileTitle, s("opened"));
    EXPECT_EQ(previews + redraws, 0);
    // One text for the tool bar and one for the list. This has to be an ASSERT, since the next
    // line reads the second entry.
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[1], QM_ProPlay_Lang_Text(hostedit::Text_ProgramNotInstalled));
}

} // namespace
