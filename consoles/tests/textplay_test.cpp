// The stage-text play without its window: the grid reload from the
// renderer's page table, the play modes, the keys, the row change and its
// wait on virtual time, the start and the stop.
#include "consoles/textplay.h"

#include "engine/playstate.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/clock.h"
#include "render/textdraw.h"
#include "services/globals.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>

using namespace qm;
using namespace qm::consoles;

namespace {

// Single-shot timers on the virtual clock.
struct VirtualTimers {
    // Keyed by due tick; entries with equal ticks keep their order of arming.
    std::multimap<uint64_t, std::function<void()>> due;
    void arm(int ms, std::function<void()> action) { due.emplace(clock::tick64() + uint64_t(ms), std::move(action)); }
    // Steps the clock to each due tick before running its action. An action therefore sees its own
    // due time, and a timer it arms within the span still fires in the same call.
    void advance(uint64_t ms)
    {
        const uint64_t end = clock::tick64() + ms;
        while (!due.empty() && due.begin()->first <= end) {
            auto it = due.begin();
            clock::advance(it->first - clock::tick64());
            // The entry leaves the map before its action runs, so an action that arms a new timer
            // finds only the waiting ones there.
            auto action = std::move(it->second);
            due.erase(it);
            action();
        }
        // Adds the time left after the last due timer, or the whole span when none was due.
        clock::advance(end - clock::tick64());
    }
};

// A text of n pages "P1 ", "P2 ", ... and its page table.
struct Paged {
    QString text;
    // 1-based start positions with one entry more than there are pages: the last is one past the
    // end of the text and closes the last page.
    std::vector<int32_t> starts;
};
// pages(2) gives the text "P1 P2 " and the starts 1, 4, 7. The space belongs to its page, and
// pages(0) gives an empty text with the single start 1.
Paged pages(int n)
{
    Paged p;
    p.starts.push_back(1);
    for (int i = 1; i <= n; ++i) {
        p.text += QStringLiteral("P%1 ").arg(i);
        p.starts.push_back(int32_t(p.text.size()) + 1);
    }
    return p;
}

// Replaces the neighbours the model calls by recorders, so a test compares the calls and their
// order as strings. The layout has one screen, one page and window 0 with two items. Layout,
// settings and draw state are global, so each test sets what it depends on.
class TextPlayTest : public ::testing::Test {
protected:
    VirtualTimers timers;
    QStringList calls; // what the model asked of its neighbours, in order
    // The model reads and writes this flag itself through the reference that Play_Console returns.
    int16_t playConsole = 0;
    // The answer of the password question: 1 lets the stop go on, 0 refuses it.
    int16_t password = 1;

    void SetUp() override
    {
        clock::useVirtualClock(500000);
        LayoutState &lay = layout();
        lay.Screen_Count = 1;
        lay.Cur_Screen = 1;
        lay.Cur_Page = 1;
        lay.Screen_PageCount(1) = 1;
        lay.Page_WinCount(1, 1) = 1;
        lay.Win_FileCount(0, 1, 1) = 2;
        QM_Global_Screen_Redim();
        TextPlayCalls &c = textPlay().calls;
        // Waits go to the virtual timers, so a test can stop one millisecond before a timer is
        // due.
        c.Later = [this](int ms, std::function<void()> a) { timers.arm(ms, std::move(a)); };
        c.Screen_Play_Key = [this](int16_t code, int16_t s) { calls << QStringLiteral("key %1 %2").arg(code).arg(s); };
        c.Screen_Black = [this](int16_t s) { calls << QStringLiteral("black %1").arg(s); };
        c.Main_Playing = [this](int16_t m) { calls << QStringLiteral("playing %1").arg(m); };
        c.PlayBar_Key = [this](int16_t code) { calls << QStringLiteral("bar %1").arg(code); };
        // Also records the first four columns of the window's play state as they are at the moment
        // of drawing. The page number must therefore be written before the draw call.
        c.Item_Draw = [this](int16_t s, int16_t p, int16_t w, int16_t f) {
            calls << QStringLiteral("draw %1 %2 %3 %4 page %5")
                         .arg(s)
                         .arg(p)
                         .arg(w)
                         .arg(f)
                         .arg(columns(play_state(), 1, 4));
        };
        c.PassUser_Ask = [this](int16_t level, int16_t action) {
            calls << QStringLiteral("password %1 %2").arg(level).arg(action);
            return password;
        };
        // The explicit reference type is needed: without it the lambda would return a copy, and
        // the model's writes would not reach playConsole.
        c.Play_Console = [this]() -> int16_t & { return playConsole; };
        c.Console_TopMost = [this] { calls << QStringLiteral("topmost"); };
        c.Frame_Settings_Hide = [this] { calls << QStringLiteral("settings hidden"); };
    }
    void TearDown() override { clock::useRealClock(); }

    static QString play_state();
    // Item f of window 0 holds a text of n pages, recorded by the renderer.
    void record(int n, int16_t item = 0)
    {
        const Paged p = pages(n);
        layout().Page_Rec(1, 1).FileText(itemSlot(item, 0)) = p.text;
        TextDrawState &td = textDraw();
        td.Text_PageStarts = p.starts;
        td.Text_PageCount = n;
        // 1 marks a newly recorded table. The next grid reload takes it in and sets the state to
        // 0; a row change that finds it reloads first.
        td.Text_PageTableState = 1;
    }
    // Writes only the settings column. The item's move data stay as they are, and the tool bar
    // follows only after TextPlay_Tools_Apply.
    void mode(int m) { setColumns(textDraw().Opt_TextConsole, 23, 1, QString::number(m)); }
    // Empties the list as well, so each check sees only the calls since the last one. Tests also
    // use it to drop the calls of their preparation.
    QStringList take()
    {
        QStringList c = calls;
        calls.clear();
        return c;
    }
};

QString TextPlayTest::play_state()
{
    return play::Win_State(0, 1, 1);
}

TEST_F(TextPlayTest, GridReloadFromTheRecordedPages)
{
    // rows includes the heading row, so twelve pages make 13. With no page to show, one empty row
    // remains and rows is 2.
    struct Case {
        const char *name;
        int pages, mode;
        bool playing;
        int rows;
        const char *counter, *first, *last;
    };
    const Case cases[] = {
        {"one page: one data row", 1, 0, false, 2, "1/1", "P1 ", "P1 "},
        {"twelve pages: thirteen rows", 12, 0, false, 13, "1/12", "P1 ", "P12 "},
        {"mode 3: one empty row, the pages still counted", 12, 3, false, 2, "1/12", "", ""},
        {"playing: the pages of item 0", 3, 1, true, 4, "1/3", "P1 ", "P3 "},
        {"nothing recorded: one empty row", 0, 0, false, 2, "1/0", "", ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        layout().Cur_File = 1;
        sys().Play_State = k.playing ? 1 : 0;
        // When stopped, record() overwrites this text because it fills item 1, the current one.
        // While playing it fills item 0, and this text must not appear although Cur_File still
        // names item 1.
        layout().Page_Rec(1, 1).FileText(itemSlot(1, 0)) = QStringLiteral("not shown while playing");
        record(k.pages, k.playing ? 0 : 1);
        mode(k.mode);
        LIST_UpDn_Refresh();
        const TextPlayState &t = textPlay();
        EXPECT_EQ(t.Grid_Rows, k.rows);
        // The texts have no entry for the heading row, hence one fewer than Grid_Rows.
        ASSERT_EQ(t.Grid_Texts.size(), size_t(k.rows - 1));
        EXPECT_EQ(t.Grid_Texts.front(), QString::fromUtf8(k.first));
        EXPECT_EQ(t.Grid_Texts.back(), QString::fromUtf8(k.last));
        EXPECT_EQ(t.Grid_Numbers.front(), u"1 ");
        EXPECT_EQ(t.Grid_Counter, QString::fromUtf8(k.counter));
        EXPECT_EQ(t.Grid_Row, 1);
        EXPECT_EQ(textDraw().Text_PageTableState, 0);
        EXPECT_EQ(textDraw().Text_PageNo, 1);
    }
}

TEST(TextPlayRows, PagesCutToTheTextAndTheTable)
{
    struct Case {
        const char *name;
        const char *text;
        std::vector<int32_t> starts;
        int32_t count;
        QStringList want;
    };
    // Page i runs from its start up to the next start, 1-based: with 1, 4, 6 the first page is
    // characters 1 to 3 and the second 4 to 5. Two starts thus make one page, whatever the count
    // says. Positions outside the text are pulled to its ends, so -7 begins at 1 and 99 ends "bc"
    // at the text's end. A start behind the next one gives an empty page, and a negative count
    // gives none.
    const Case cases[] = {
        {"two pages", "ab\ncd", {1, 4, 6}, 2, {"ab\n", "cd"}},
        {"count beyond the table", "ab\ncd", {1, 4}, 5, {"ab\n"}},
        {"entries beyond the text", "abc", {1, 2, 99, 120}, 3, {"a", "bc", ""}},
        {"entries before the text and backwards", "abcd", {-7, 3, 2}, 2, {"ab", ""}},
        {"negative count", "abcd", {1, 5}, -3, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<QString> numbers, texts;
        TextPlay_Rows(QString::fromUtf8(k.text), k.starts, k.count, numbers, texts);
        EXPECT_EQ(QStringList(texts.begin(), texts.end()), k.want);
        ASSERT_EQ(numbers.size(), texts.size());
        // back() on an empty vector is undefined, and the negative count gives empty vectors.
        if (!numbers.empty()) {
            EXPECT_EQ(numbers.back(), QStringLiteral("%1 ").arg(texts.size()));
        }
    }
}

TEST_F(TextPlayTest, ModesWriteTheItemsFileMoveAndTheToolBar)
{
    // entry, stay and pixels are columns 1 to 4, 21 to 26 and 27 to 30 of the item's move data;
    // the three flags are the state of the tool bar and the points box after the click.
    struct Case {
        const char *name;
        int16_t mode;
        int32_t height;
        const char *entry, *stay, *pixels;
        bool pageKeys, moveKey, points;
    };
    // Mode 0 leaves the item's values alone. The others set the entry and the stay, with 999999 in
    // mode 1 to hold the page and 000000 in modes 2 and 3. The pixel step becomes 0005 in a window
    // 600 high but keeps the item's 0003 at 500.
    const Case cases[] = {
        {"normal keeps the item's own", 0, 600, "0101", "000005", "0003", true, true, false},
        {"one page on 600 px", 1, 600, "0001", "999999", "0005", true, false, false},
        {"one page on 500 px keeps its step", 1, 500, "0001", "999999", "0003", true, false, false},
        {"one line on 600 px", 2, 600, "0002", "000000", "0005", false, true, true},
        {"picture up on 500 px", 3, 500, "0002", "000000", "0003", false, true, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        LayoutState &lay = layout();
        lay.Cur_Win = 0;
        lay.Cur_File = 1;
        PageRecord &rec = lay.Page_Rec(1, 1);
        rec.WinHeight(0) = k.height;
        QString &move = rec.FileMove(itemSlot(1, 0));
        // Each case starts again from the same item values, because the click before it has
        // overwritten them.
        move = QString(50, u' ');
        setColumns(move, 1, 4, QStringLiteral("0101"));
        setColumns(move, 21, 6, QStringLiteral("000005"));
        setColumns(move, 27, 4, QStringLiteral("0003"));
        OptWork_Click(k.mode);
        EXPECT_EQ(columns(move, 1, 4), QString::fromUtf8(k.entry));
        EXPECT_EQ(columns(move, 21, 6), QString::fromUtf8(k.stay));
        EXPECT_EQ(columns(move, 27, 4), QString::fromUtf8(k.pixels));
        // The data are fixed columns, so writing a field must not change their length.
        EXPECT_EQ(move.size(), 50);
        EXPECT_EQ(TextPlay_Mode(), k.mode);
        const TextPlayState &t = textPlay();
        EXPECT_EQ(t.Tool_PageEnabled, k.pageKeys);
        EXPECT_EQ(t.Tool_MoveEnabled, k.moveKey);
        EXPECT_EQ(t.Points_Visible, k.points);
    }
    // While the console fills its controls the options change nothing.
    sys().Sys_Loading = 0;
    OptWork_Click(1);
    EXPECT_EQ(TextPlay_Mode(), 3);
    // The flag is global and would otherwise silence the option clicks that follow.
    sys().Sys_Loading = -1;
    // A mode beyond 3 in the settings counts as normal.
    mode(7);
    EXPECT_EQ(TextPlay_Mode(), 0);
}

TEST_F(TextPlayTest, MoveUpPoints)
{
    struct Case {
        const char *text;
        const char *columns;
        int16_t step;
    };
    // A text without a number counts as 0, 12.6 is rounded to 13, a negative value becomes 0, and
    // text after the number is dropped, so "300 px" gives 300.
    const Case cases[] = {
        {"30", "00030", 30}, {"auto", "00000", 0}, {"12.6", "00013", 13}, {"-40", "00000", 0}, {"300 px", "00300", 300},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text);
        ComboWork_Click(QString::fromUtf8(k.text));
        EXPECT_EQ(columns(textDraw().Opt_TextConsole, 24, 5), QString::fromUtf8(k.columns));
        EXPECT_EQ(textDraw().Text_LineStep, k.step);
        EXPECT_EQ(textDraw().Opt_TextConsole.size(), 50);
    }
}

TEST_F(TextPlayTest, RowChangeWhileStoppedDrawsTheChosenPage)
{
    // Item 1 is current, which is why the draw calls below end their item numbers with 1.
    layout().Cur_File = 1;
    record(12, 1);
    LIST_UpDn_Refresh();
    take();
    GridText_RowColChange(3);
    // The screen is blacked before the page is drawn.
    EXPECT_EQ(take(), (QStringList{"black 1", "draw 1 1 0 1 page 0003"}));
    EXPECT_EQ(textPlay().Grid_Counter, u"3/12");
    EXPECT_EQ(textDraw().Text_PageNo, 3);

    // A row beyond the recorded pages shows nothing and keeps the counter.
    textDraw().Text_PageCount = 2;
    GridText_RowColChange(5);
    EXPECT_TRUE(take().isEmpty());
    EXPECT_EQ(textPlay().Grid_Counter, u"3/12");

    // New pages recorded: the row change reloads first and shows page 1.
    record(4, 1);
    // Row 3 is asked for, but the reload puts the grid back to row 1, and page 1 is what gets
    // drawn.
    GridText_RowColChange(3);
    EXPECT_EQ(take(), (QStringList{"black 1", "draw 1 1 0 1 page 0001"}));
    EXPECT_EQ(textPlay().Grid_Row, 1);
    EXPECT_EQ(textPlay().Grid_Counter, u"1/4");
}

TEST_F(TextPlayTest, RowChangeWhilePlayingWaitsOnATimerAndTheNewerReplacesIt)
{
    record(12);
    LIST_UpDn_Refresh();
    sys().Play_State = 1;
    take();

    GridText_RowColChange(3);
    // While playing, the change blacks the screen twice and draws nothing itself; the new page
    // comes with the play key after the wait.
    EXPECT_EQ(take(), (QStringList{"black 1", "black 1"}));
    EXPECT_TRUE(textPlay().Row_Pending);
    // 99 ms and then 1 ms more pin the wait to exactly 100 ms.
    timers.advance(99);
    EXPECT_TRUE(take().isEmpty());
    timers.advance(1);
    EXPECT_EQ(take(), QStringList{"key 0 0"});
    EXPECT_EQ(textDraw().Text_PageNo, 3);
    EXPECT_FALSE(textPlay().Row_Pending);

    // Two changes within the wait: only the newer plays, 100 ms after it.
    GridText_RowColChange(4);
    timers.advance(50);
    GridText_RowColChange(5);
    timers.advance(60);
    EXPECT_EQ(take(), (QStringList{"black 1", "black 1", "black 1", "black 1"}));
    timers.advance(40);
    EXPECT_EQ(take(), QStringList{"key 0 0"});
    EXPECT_EQ(textDraw().Text_PageNo, 5);
    // A long wait shows that the replaced change does not play late.
    timers.advance(1000);
    EXPECT_TRUE(take().isEmpty());
}

TEST_F(TextPlayTest, KeysOfTheGrid)
{
    struct Case {
        const char *name;
        int16_t mode;
        int32_t fromRow;
        int press;       // key press (13, 32) or 0
        int key;         // key down, or 0
        bool ctrl;
        int32_t row, top; // the grid's current and top row after
        QStringList want;
    };
    // "key 0 1" is the move-up on screen 1. Space gives it in mode 2 but acts as Enter in mode 1,
    // while Right gives it in mode 1 too. Enter from row 6 to 7 moves the top row to 2; End leaves
    // it at 1.
    const Case cases[] = {
        {"Enter moves one down", 0, 2, 13, 0, false, 3, 1, {"black 1", "draw 1 1 0 0 page 0003"}},
        {"Enter from row 6 scrolls", 0, 6, 13, 0, false, 7, 2, {"black 1", "draw 1 1 0 0 page 0007"}},
        {"Enter on the last row", 0, 12, 13, 0, false, 12, 1, {}},
        {"Space in mode 2 moves up", 2, 2, 32, 0, false, 2, 1, {"key 0 1"}},
        {"Space in mode 1 as Enter", 1, 2, 32, 0, false, 3, 1, {"black 1", "draw 1 1 0 0 page 0003"}},
        {"Right moves up also in mode 1", 1, 2, 0, Qt::Key_Right, false, 2, 1, {"key 0 1"}},
        {"Ctrl+Enter blacks the screen", 0, 2, 0, Qt::Key_Return, true, 2, 1, {"black 1"}},
        {"End goes to the last row", 0, 2, 0, Qt::Key_End, false, 12, 1, {"black 1", "draw 1 1 0 0 page 0012"}},
        {"Home goes to row 1", 0, 4, 0, Qt::Key_Home, false, 1, 1, {"black 1", "draw 1 1 0 0 page 0001"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        record(12);
        mode(k.mode);
        // The reload also puts the current and the top row back to 1, so a case does not inherit
        // the scrolling of the one before.
        LIST_UpDn_Refresh();
        TextPlay_Tools_Apply();
        // Set directly, without the row-change call, so choosing the start row draws nothing.
        textPlay().Grid_Row = k.fromRow;
        take();
        if (k.press) {
            EXPECT_TRUE(GridText_KeyPress(k.press));
        }
        if (k.key) {
            EXPECT_TRUE(GridText_KeyDown(k.key, k.ctrl));
        }
        EXPECT_EQ(take(), k.want);
        EXPECT_EQ(textPlay().Grid_Row, k.row);
        EXPECT_EQ(textPlay().Grid_TopRow, k.top);
    }
    // Up and Down are the grid's own; Enter without Ctrl is a key press.
    EXPECT_FALSE(GridText_KeyDown(Qt::Key_Down, false));
    EXPECT_FALSE(GridText_KeyDown(Qt::Key_Return, false));
}

TEST_F(TextPlayTest, ToolBarPageButtonsStopAtTheEnds)
{
    record(3);
    LIST_UpDn_Refresh();
    TextPlay_Tools_Apply();
    take();
    ToolbarMenu_ButtonClick(TextTool_PageUp); // row 1: nothing
    EXPECT_TRUE(take().isEmpty());
    ToolbarMenu_ButtonClick(TextTool_PageDown);
    ToolbarMenu_ButtonClick(TextTool_PageDown);
    ToolbarMenu_ButtonClick(TextTool_PageDown); // the last row: nothing
    // Three clicks give two pages: from row 1 to 2 and to 3, then the end of the grid stops the
    // third.
    EXPECT_EQ(take(), (QStringList{"black 1", "draw 1 1 0 0 page 0002", "black 1", "draw 1 1 0 0 page 0003"}));
    ToolbarMenu_ButtonClick(TextTool_PageUp);
    EXPECT_EQ(textPlay().Grid_Row, 2);
    ToolbarMenu_ButtonClick(TextTool_Black);
    ToolbarMenu_ButtonClick(TextTool_MoveUp);
    EXPECT_EQ(take(), (QStringList{"black 1", "draw 1 1 0 0 page 0002", "black 1", "key 0 1"}));
    // Modes 2 and 3 disable the page buttons, mode 1 the move-up button.
    mode(2);
    // The enabled flags are worked out here; mode() alone would leave the page button working.
    TextPlay_Tools_Apply();
    ToolbarMenu_ButtonClick(TextTool_PageDown);
    mode(1);
    TextPlay_Tools_Apply();
    ToolbarMenu_ButtonClick(TextTool_MoveUp);
    // One check covers both disabled buttons, since neither click may leave a call.
    EXPECT_TRUE(take().isEmpty());
}

TEST_F(TextPlayTest, StartAndStopWithTheLock)
{
    struct Case {
        const char *name;
        bool lock;
        int16_t password;
        QStringList stop;
        int16_t after;
    };
    // The password is asked only at the stop and only with the lock set. When it is refused, "bar
    // 5" is missing and the play console flag stays 1.
    const Case cases[] = {
        {"no lock", false, 0, {"bar 5"}, 0},
        {"lock, password given", true, 1, {"password 0 0", "bar 5"}, 0},
        {"lock, password refused: plays on", true, 0, {"password 0 0"}, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        playConsole = 0;
        password = k.password;
        // Column 21 of the settings holds the lock.
        setColumns(textDraw().Opt_TextConsole, 21, 1, k.lock ? QStringLiteral("1") : QStringLiteral("0"));
        ToolbarMenu_ButtonClick(TextTool_Play);
        EXPECT_EQ(take(), (QStringList{"settings hidden", "playing 0"}));
        EXPECT_EQ(playConsole, 1);
        EXPECT_TRUE(textPlay().Play_Image);
        // The same button starts and stops; which one it does depends on the play console flag
        // that the first click has set.
        ToolbarMenu_ButtonClick(TextTool_Play);
        EXPECT_EQ(take(), k.stop);
        EXPECT_EQ(playConsole, k.after);
        EXPECT_EQ(textPlay().Play_Image, k.after == 1);
        // One second after a stop the console is top-most again.
        timers.advance(999);
        EXPECT_TRUE(take().isEmpty());
        timers.advance(1);
        // A refused stop arms no timer, so the console is not put on top while the play goes on.
        EXPECT_EQ(take(), k.after == 0 ? QStringList{"topmost"} : QStringList{});
    }
}

} // namespace

namespace {

TEST_F(TextPlayTest, NewDocumentStartsWithTheItemOfThePlayMode)
{
    struct Case {
        int16_t mode;
        const char *kind, *entry;
        bool reloaded;
    };
    // Modes 0 and 3 add an item of kind 03, modes 1 and 2 one of kind 01. Mode 0 leaves the entry
    // columns blank; the others write the entry of their mode, and mode 3 shares 0002 with mode 2.
    const Case cases[] = {
        {0, "03", "    ", false}, {1, "01", "0001", true}, {2, "01", "0002", true}, {3, "03", "0002", false}};
    // -1 stands for a finished start-up; at 0 no item is added, as the end of this test shows.
    sys().Sys_Started = -1;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.mode);
        LayoutState &lay = layout();
        lay.Cur_Win = 0;
        lay.Win_FileCount(0, 1, 1) = 0;
        // Stands in for the tool that adds an item: the old count becomes the index of the new
        // current item, then the count goes up. On an empty window that makes item 0 current and
        // the count 1.
        textPlay().calls.Tools_AddFile = [&](int16_t kind) {
            LayoutState &lay = layout();
            lay.Cur_File = lay.Win_FileCount(0, 1, 1)++;
            lay.Page_Rec(1, 1).FileInfo(itemSlot(lay.Cur_File, 0)) = QStringLiteral("%1").arg(kind, 2, 10, QChar(u'0'));
            lay.Page_Rec(1, 1).FileMove(itemSlot(lay.Cur_File, 0)) = QString(50, u' ');
        };
        record(2);
        // Clears the mark that record() has set, so a reload can only come from the table that
        // TextPlay_New asks for.
        textDraw().Text_PageTableState = 0;
        mode(k.mode);
        // 20 is a value no reload of two pages can give: a reload makes 3 rows, heading included,
        // and without one the 20 stays.
        textPlay().Grid_Rows = 20;
        TextPlay_New();
        const PageRecord &rec = std::as_const(lay).Page_Rec(1, 1);
        EXPECT_EQ(lay.Win_FileCount(0, 1, 1), 1);
        EXPECT_EQ(rec.FileInfo(itemSlot(0, 0)), QString::fromUtf8(k.kind));
        EXPECT_EQ(columns(rec.FileMove(itemSlot(0, 0)), 1, 4), QString::fromUtf8(k.entry));
        // Modes 1 and 2 ask for a new page table and reload the grid from it.
        EXPECT_EQ(textPlay().Grid_Rows, k.reloaded ? 3 : 20);
    }
    // Inside the start-up no item is added (no dialog holds the start).
    sys().Sys_Started = 0;
    layout().Win_FileCount(0, 1, 1) = 0;
    mode(3);
    TextPlay_New();
    EXPECT_EQ(layout().Win_FileCount(0, 1, 1), 0);
    // The request for a page table is still made during the start-up and stays open at 2.
    EXPECT_EQ(textDraw().Text_PageTableState, 2);
}

} // namespace
