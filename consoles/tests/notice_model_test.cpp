// The notice manager without its window: the item adder's strings, the
// working page, the insertion into the notice area of three screens and its
// end, the states the real engine steps bring back to 0, the target choice,
// the tool bar's actions and the tick.
#include "consoles/noticemodel.h"

#include "engine/playstart.h"
#include "engine/playstate.h"
#include "engine/tests/engine_fixture.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/screenlist.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace qm;
using namespace qm::consoles;
using qm::test::MoveParams;

namespace {

// Columns count from 1, so cols(s, 1, 11) is the first eleven characters of a record.
QString cols(const QString &s, int col, int len)
{
    return columns(s, col, len);
}

class NoticeModelTest : public qm::test::EngineTest {
protected:
    QStringList noticeBoxes; // title|text of the model's warning boxes
    std::vector<std::pair<int16_t, int16_t>> keys; // play commands (code, screen)

    // The base fixture is set up first and the hooks are put on top of it. Error_Box and
    // Screen_Key record into the members above, so a test can check messages and commands without
    // a window.
    void SetUp() override
    {
        EngineTest::SetUp();
        // The size is read from the configuration at the time of the call, so the sizes that
        // screensOf writes later are the ones the code under test sees.
        layoutHooks().Screen_Size = [](int16_t s) {
            const mainwin::ScreenRecord &r = mainwin::cfg().Screen_Rec.at(s);
            return QSize(r.Width, r.Height);
        };
        // sizeFor and the height tests measure with this same family; another font here would
        // change the line heights that the expected tops are built on.
        lang().Sys_FontName = QStringLiteral("Liberation Sans");
        NoticeHooks &h = notice().hooks;
        h.Error_Box = [this](const QString &text, const QString &title) { noticeBoxes << title + u'|' + text; };
        h.Screen_Key = [this](int16_t code, int16_t s) { keys.emplace_back(code, s); };
        // An insertion while nothing plays calls this hook, so it needs a body even where a test
        // does not care about the start.
        h.Play_All = [] {};
    }

    // Screens of the given sizes, one play page each with one window; every
    // notice page has its three windows.
    void screensOf(const std::vector<QSize> &sizes)
    {
        // The screens must exist before their records are filled below. Screens count from 1 and
        // the vector from 0, hence the s - 1.
        screens(int16_t(sizes.size()), 1);
        mainwin::cfg().Cur_ScreenWidth = sizes.front().width();
        for (int16_t s = 1; s <= int16_t(sizes.size()); ++s) {
            mainwin::ScreenRecord &r = mainwin::cfg().Screen_Rec[s];
            r.Width = sizes[size_t(s - 1)].width();
            r.Height = sizes[size_t(s - 1)].height();
            window(1, 0, 1, MoveParams{.seconds = 5}, s);
            // Page 5 is the notice page of a screen with one play page. The number moves with the
            // page count: the target test gives screen 2 three pages and gets page 7.
            layout().Page_WinCount(5, s) = 3;
        }
    }
    void disable(int16_t s) { col::put(mainwin::cfg().Screen_Rec[s].ScreenInfo, 25, 1, QStringLiteral("1")); }

    // The working page built with the range of all screens.
    void build()
    {
        // With Sys_Loading at 0 the screen choice is ignored, so it has to be -1 before entry 0,
        // all screens, is chosen. Notice_Build alone leaves the range as it finds it or sets its
        // own, which is why the choice comes last.
        sys().Sys_Loading = -1;
        Notice_Build();
        Live_ComboScreen_Click(0);
    }

    // The font size in whole points whose text line is h pixels high.
    static std::optional<int> sizeFor(int32_t h)
    {
        // Tries the sizes upward and returns the first whose font height plus 2 matches, the same
        // sum that Live_TextHeight is tested for. Some heights fall between two sizes and give no
        // result, so the caller has to check.
        for (int size = 1; size <= 300; ++size)
            if (QFontMetrics(QFont(QStringLiteral("Liberation Sans"), size)).height() + 2 == h)
                return size;
        return std::nullopt;
    }
    // The size sits in columns 21 to 23, padded with zeros: 13 is written as "013". Three digits
    // are enough for the largest size that sizeFor tries.
    static void setSize(int size)
    {
        setColumns(Live_T().FileFont, 21, 3, QString::number(size).rightJustified(3, u'0'));
    }
};

// ---- the item adder and the working page --------------------------------------------

struct AddCase {
    const char *name;
    int16_t kind;
    int16_t window;
    QString info1to11, move1to4, move13to16, fontSize;
    QString info31to58; // empty: blank
};

// GoogleTest finds this function by its name and signature and uses it to print the parameter of a
// failed case; without it the struct would be shown as raw bytes.
void PrintTo(const AddCase &c, std::ostream *os)
{
    *os << c.name;
}

class AddFile : public NoticeModelTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddFile, WritesTheKindsFieldsIntoTheFocusItem)
{
    const AddCase &c = GetParam();
    screensOf({QSize(320, 64)});
    NoticeState &n = notice();
    // PlayLives_AddFile takes its target window from Live_Win and the kind from its argument, so
    // the window must be set before the call.
    n.Live_Win = c.window;
    PlayLives_AddFile(c.kind);
    const ItemTexts &it = n.Live_Page.peekItem(itemSlot(0, c.window));
    EXPECT_EQ(n.Live_FileCount[size_t(c.window)], 1);
    // The three records have fixed widths of 200, 50 and 100 characters. Fields are found by
    // column, so a record that came out shorter would shift or lose the fields behind the gap.
    EXPECT_EQ(it.FileInfo.size(), 200);
    EXPECT_EQ(it.FileMove.size(), 50);
    EXPECT_EQ(it.FileFont.size(), 100);
    EXPECT_EQ(cols(it.FileInfo, 1, 11), c.info1to11);
    EXPECT_EQ(cols(it.FileMove, 1, 4), c.move1to4);
    EXPECT_EQ(cols(it.FileMove, 13, 4), c.move13to16);
    // These 28 columns are filled for a video only: 24 zeros in columns 31 to 54, then "1000" in
    // 55 to 58. The video end test below relies on both parts.
    EXPECT_EQ(cols(it.FileInfo, 31, 28), c.info31to58.isEmpty() ? QString(28, u' ') : c.info31to58);
    // The font name is padded to 20 columns, so the size starts at column 21. With 3 digits of
    // size, 23 fixed characters and 8 zeros the used part ends at column 54, and the other 46
    // columns are blank.
    const QString font = QStringLiteral("Liberation Sans     ") + c.fontSize +
                         QStringLiteral("0000000000FF00000001022") + QStringLiteral("00000000");
    EXPECT_EQ(cols(it.FileFont, 1, 54), font);
    EXPECT_EQ(cols(it.FileFont, 55, 46), QString(46, u' '));
    // Only the text kind brings a default text and sets a rectangle; the other kinds leave their
    // window's height at 0.
    if (c.kind == 1) {
        EXPECT_EQ(it.FileText, QM_ProPlay_Lang_Text(1007));
        EXPECT_EQ(n.Live_Page.WinWidth(0), 320);
        EXPECT_EQ(n.Live_Page.WinHeight(0), 32);
    } else {
        EXPECT_EQ(n.Live_Page.WinHeight(c.window), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AddFile,
    ::testing::Values(AddCase{"text", 1, 0, "01000000001", "0102", "0010", "023", {}},
                      AddCase{"video", 7, 1, "07000000001", "    ", "0010", "012",
                              QString(24, u'0') + QStringLiteral("1000")},
                      AddCase{"picture", 3, 2, "03000000001", "    ", "0010", "012", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(NoticeModelTest, BuildCopiesTheWholeWorkingPageIntoTheCurrentScreensNoticePage)
{
    screensOf({QSize(320, 64), QSize(200, 61)});
    // Screen 2 is made current so that a build that always wrote to screen 1 would fail. The "old"
    // item lies in window 5, outside the three notice windows, and disappears only if the whole
    // page is replaced and not just its used windows.
    layout().Cur_Screen = 2;
    layout().Page_Rec(5, 2).FileText(itemSlot(0, 5)) = QStringLiteral("old");
    Notice_Build();
    const NoticeState &n = notice();
    EXPECT_EQ(n.Live_Screen, 2);
    EXPECT_EQ(n.Live_ScreenFirst, 1);
    EXPECT_EQ(n.Live_ScreenLast, 2);
    EXPECT_EQ(n.Live_Win, 0);
    EXPECT_EQ(n.Live_WinCount, 3);
    EXPECT_EQ(n.Live_NoticePage, 5);
    EXPECT_EQ(layout().Page_WinCount(5, 2), 3);
    for (int16_t w = 0; w < 3; ++w)
        EXPECT_EQ(layout().Win_FileCount(w, 5, 2), 1) << w;
    // Comparing whole pages also covers the "old" item, which the working page does not have.
    EXPECT_TRUE(layout().Page_Rec(5, 2) == n.Live_Page);
    EXPECT_EQ(cols(layout().Page_Rec(5, 2).FileInfo(itemSlot(0, 1)), 1, 2), QStringLiteral("07"));
    // Screen 1's notice page is not touched.
    EXPECT_FALSE(layout().Page_Rec(5, 1).hasItem(itemSlot(0, 0)));
}

// ---- the text line's height and place ---------------------------------------------

TEST_F(NoticeModelTest, TextHeightIsOneArialLinePlusTwo)
{
    // "Arial" is Liberation Sans on the systems the program runs on.
    ASSERT_EQ(QFontInfo(QFont(QStringLiteral("Arial"), 12)).family(), QStringLiteral("Liberation Sans"));
    // The expected height is measured with Liberation Sans while the code asks for Arial, so it
    // holds only where the check above has shown that both are the same font.
    for (int size : {5, 12, 23, 48, 96})
        EXPECT_EQ(Live_TextHeight(size), QFontMetrics(QFont(QStringLiteral("Liberation Sans"), size)).height() + 2)
            << size;
}

// The middle is half of screen height minus line height, and a half goes to the even neighbour: 61
// - 20 is 41, half is 20.5, and the top is 20, not 21. A line higher than the screen gets a
// negative top and is cut at both ends in the middle place, or at its top in the bottom place.
TEST(NoticeTextTop, ByPlaceWithHalvesToEven)
{
    struct Case {
        int16_t place;
        int32_t screen, h, top;
    } cases[] = {
        {Live_PlaceMiddle, 64, 21, 22}, // 21.5
        {Live_PlaceMiddle, 61, 20, 20}, // 20.5
        {Live_PlaceMiddle, 65, 20, 22}, // 22.5
        {Live_PlaceMiddle, 32, 40, -4},
        {Live_PlaceBottom, 32, 40, -8},
        {Live_PlaceBottom, 64, 21, 43},
        {7, 64, 21, 43}, // any other index is the bottom
        {Live_PlaceTop, 64, 21, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Live_TextTop(c.place, c.screen, c.h), c.top) << c.place << ' ' << c.screen << ' ' << c.h;
}

// ---- the insertion ------------------------------------------------------------------

struct InsertCase {
    // The vectors run in step: tops[i] is the expected top on screens[i]. The test walks screens 1
    // to 3, so both need three entries.
    const char *name;
    int16_t place;
    int32_t h;
    std::vector<QSize> screens;
    std::vector<int32_t> tops;
};

void PrintTo(const InsertCase &c, std::ostream *os)
{
    *os << c.name;
}

// The heights are those Liberation Sans gives at whole point sizes (13 pt:
// 21, 11 pt: 19, 26 pt: 41).
class TextInsert : public NoticeModelTest, public ::testing::WithParamInterface<InsertCase> {};

// The line is prepared in window 0 of the working page and arrives in window 2 of each screen's
// notice page, while window 1 there belongs to the video. The test marks everything next to that
// target and checks that the marks survive.
TEST_P(TextInsert, EveryScreenOfTheRangeGetsTheLineInItsNoticeWindowTwoOnly)
{
    const InsertCase &c = GetParam();
    screensOf(c.screens);
    // Screen 2 is disabled but stays in the range, and the loop below expects the line on it as on
    // the others.
    disable(2);
    build();
    const std::optional<int> size = sizeFor(c.h);
    ASSERT_TRUE(size) << "no font size gives a line of " << c.h;
    // Size, text and place are set after build, which creates the working page they are written
    // to.
    setSize(*size);
    Live_T().FileText = QStringLiteral("Gate 4 closes");
    notice().Live_Place = c.place;
    // What must stay: the window clipboard, and the notice page's other windows.
    LayoutState &lay = layout();
    lay.Clip_Rec[1].FileText(itemSlot(0, 0)) = QStringLiteral("clipboard");
    lay.Clip_Rec[1].WinWidth(0) = 77;
    lay.Clip_FileCount[1][0] = 4;
    // This is a copy, not a reference, so the comparison after the insertion is against the
    // earlier contents.
    const PageRecord clip = lay.Clip_Rec[1];
    for (int16_t s = 1; s <= 3; ++s) {
        lay.Page_Rec(5, s).FileText(itemSlot(0, 1)) = QStringLiteral("video %1").arg(s);
        lay.Page_Rec(5, s).WinWidth(1) = 11;
        lay.Win_FileCount(1, 5, s) = 1;
    }

    ASSERT_TRUE(Live_Insert(0));
    EXPECT_TRUE(noticeBoxes.isEmpty()) << noticeBoxes.join(u'\n').toStdString();
    for (int16_t s = 1; s <= 3; ++s) {
        SCOPED_TRACE(s);
        const PageRecord &page = lay.Page_Rec(5, s);
        EXPECT_EQ(page.WinLeft(2), 0);
        EXPECT_EQ(page.WinWidth(2), c.screens[size_t(s - 1)].width());
        EXPECT_EQ(page.WinHeight(2), c.h);
        // The top is worked out for each screen from its own height. For middle_h21 the screens of
        // 64, 61 and 32 give 21.5, 20 and 5.5, which become 22, 20 and 6.
        EXPECT_EQ(page.WinTop(2), c.tops[size_t(s - 1)]);
        EXPECT_EQ(page.FileText(itemSlot(0, 2)), QStringLiteral("Gate 4 closes"));
        EXPECT_EQ(page.FileFont(itemSlot(0, 2)), Live_T().FileFont);
        EXPECT_EQ(page.FileMove(itemSlot(0, 2)), Live_T().FileMove);
        EXPECT_EQ(page.FileInfo(itemSlot(0, 2)), Live_T().FileInfo);
        EXPECT_EQ(lay.Page_WinCount(5, s), 3);
        EXPECT_EQ(lay.Win_FileCount(2, 5, s), 1);
        // The video window is left as it was.
        EXPECT_EQ(page.FileText(itemSlot(0, 1)), QStringLiteral("video %1").arg(s));
        EXPECT_EQ(page.WinWidth(1), 11);
        // State 2 and window request 2 mean inserted but not yet taken up by the engine. No engine
        // step has run, so the shown flag is still 0, and the request of the video window 1 is not
        // touched.
        EXPECT_EQ(play::Screen_NoticeState(s), 2);
        EXPECT_EQ(play::Screen_NoticeWin(2, s), 2);
        EXPECT_EQ(play::Screen_NoticeShown(2, s), 0);
        EXPECT_EQ(play::Screen_NoticeWin(1, s), 0);
    }
    EXPECT_TRUE(lay.Clip_Rec[1] == clip);
    EXPECT_EQ(lay.Clip_FileCount[1][0], 4);
    // The working copy keeps the rectangle of the last screen.
    EXPECT_EQ(notice().Live_Page.WinTop(0), c.tops.back());
    EXPECT_EQ(notice().Live_Page.WinWidth(0), c.screens.back().width());
}

// For bottom_h41 the tops are 33 - 41 = -8, 64 - 41 = 23 and 41 - 41 = 0, which covers a line that
// is too high, one that fits and one that fills the screen.
INSTANTIATE_TEST_SUITE_P(
    Places, TextInsert,
    ::testing::Values(
        InsertCase{"middle_h21", Live_PlaceMiddle, 21, {QSize(320, 64), QSize(200, 61), QSize(96, 32)}, {22, 20, 6}},
        InsertCase{"middle_h19", Live_PlaceMiddle, 19, {QSize(320, 61), QSize(200, 64), QSize(96, 34)}, {21, 22, 8}},
        InsertCase{"bottom_h41", Live_PlaceBottom, 41, {QSize(320, 33), QSize(200, 64), QSize(96, 41)}, {-8, 23, 0}},
        InsertCase{"top_h21", Live_PlaceTop, 21, {QSize(320, 64), QSize(200, 61), QSize(96, 32)}, {0, 0, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(NoticeModelTest, VideoFillsEachScreenAndAnEmptyFileBoxIsRefused)
{
    screensOf({QSize(320, 64), QSize(200, 48)});
    build();
    // Selects the video item of the working page; the video button then inserts that item and not
    // the text line.
    notice().Live_Win = Live_VideoWin;
    // A copy of the last screen's page, to show that a refused insertion has written nothing, not
    // even on part of the range.
    const PageRecord before = layout().Page_Rec(5, 2);

    // No file: the message, no state, no page written.
    notice().Live_VideoPath = QStringLiteral("  ");
    EXPECT_FALSE(ToolbarLive_ButtonClick(12));
    ASSERT_EQ(noticeBoxes.size(), 1);
    // The recorder puts the title before the bar, so text 7 is the title and 31900 the message.
    EXPECT_EQ(noticeBoxes[0], QM_ProPlay_Lang_Text(7) + u'|' + QM_ProPlay_Lang_Text(31900));
    EXPECT_EQ(play::Screen_NoticeState(2), 0);
    EXPECT_TRUE(layout().Page_Rec(5, 2) == before);

    // The refusal leaves nothing behind that blocks the next try: the same button works once a
    // path is set.
    notice().Live_VideoPath = QStringLiteral("/media/notice.mp4");
    EXPECT_TRUE(ToolbarLive_ButtonClick(12));
    for (int16_t s = 1; s <= 2; ++s) {
        SCOPED_TRACE(s);
        const PageRecord &page = layout().Page_Rec(5, s);
        const QSize size(mainwin::cfg().Screen_Rec[s].Width, mainwin::cfg().Screen_Rec[s].Height);
        EXPECT_EQ(QRect(page.WinLeft(1), page.WinTop(1), page.WinWidth(1), page.WinHeight(1)), QRect(QPoint(), size));
        EXPECT_EQ(page.FilePath(itemSlot(0, 1)), QStringLiteral("/media/notice.mp4"));
        EXPECT_EQ(play::Screen_NoticeWin(1, s), 2);
        EXPECT_EQ(play::Screen_NoticeWin(2, s), 0);
    }
}

TEST_F(NoticeModelTest, InsertionWhileNothingPlaysStartsEveryScreenFirst)
{
    screensOf({QSize(320, 64), QSize(200, 48)});
    build();
    std::vector<int16_t> statesAtStart;
    // Replaces the empty hook from SetUp. It notes screen 1's notice state at the moment of the
    // start and sets Play_State as a real start would, so that the second insertion finds the
    // program playing.
    notice().hooks.Play_All = [&] {
        statesAtStart.push_back(play::Screen_NoticeState(1));
        sys().Play_State = 1;
    };
    sys().Play_State = 0;
    ASSERT_TRUE(Live_Insert(0));
    // The start came before the insertion's state, which it would clear.
    EXPECT_EQ(statesAtStart, std::vector<int16_t>{0});
    EXPECT_EQ(play::Screen_NoticeState(1), 2);
    ASSERT_TRUE(Live_Insert(0));
    EXPECT_EQ(statesAtStart.size(), 1u); // playing: no second start
}

TEST_F(NoticeModelTest, VideoEndCopiesThePlayedLengthFromTheScreensNoticePage)
{
    screensOf({QSize(320, 64), QSize(200, 48)});
    build();
    notice().Live_Win = Live_VideoWin;
    notice().Live_VideoPath = QStringLiteral("/media/notice.mp4");
    ASSERT_TRUE(Live_Insert(1));
    // The media handler wrote the length into screen 1's played item.
    QString &played = layout().Page_Rec(5, 1).FileInfo(itemSlot(0, 1));
    setColumns(played, 31, 24, QStringLiteral("00012345") + QStringLiteral("99999999") + QStringLiteral("88888888"));
    // A different length on screen 2 shows which screen the end action reads from.
    setColumns(layout().Page_Rec(5, 2).FileInfo(itemSlot(0, 1)), 31, 8, QStringLiteral("00000777"));
    ASSERT_TRUE(Live_Insert(Live_EndAction));
    // Only 31-38, only from Live_Screen (screen 1 with all screens chosen).
    EXPECT_EQ(cols(Live_V().FileInfo, 31, 24), QStringLiteral("00012345") + QString(16, u'0'));
    EXPECT_EQ(cols(Live_V().FileInfo, 55, 4), QStringLiteral("1000"));
    EXPECT_EQ(Live_V().FileInfo.size(), 200);
}

// ---- the states and the engine ----------------------------------------------------

TEST_F(NoticeModelTest, EngineStepsBringTheStatesBackToZero)
{
    screensOf({QSize(320, 64), QSize(200, 48)});
    build();
    // A short line: shown at once, stays one second.
    setColumns(Live_T().FileMove, 1, 4, QStringLiteral("0001"));
    setColumns(Live_T().FileMove, 21, 6, QStringLiteral("000001"));
    // The pages must be playing before the insertion, because it is the engine's steps that take
    // up the request and later clear it.
    play();
    run(100);

    // Played out by itself: state, request and shown back to 0.
    ASSERT_TRUE(Live_Insert(0));
    run(2);
    // The request has gone from 2 to 1: the engine has taken the line up and its box is visible.
    EXPECT_EQ(play::Screen_NoticeWin(2, 1), 1);
    EXPECT_TRUE(Win_Controls(2, 4, 1).WinBox->visible());
    // runUntilTrue gives a negative value when the condition is not met in time, so a result of 0
    // or more means both screens came back by themselves.
    EXPECT_GE(runUntilTrue([] { return play::Screen_NoticeState(1) == 0 && play::Screen_NoticeState(2) == 0; }), 0);
    run(2);
    EXPECT_FALSE(Win_Controls(2, 4, 1).WinBox->visible());
    EXPECT_EQ(play::Screen_NoticeWin(2, 1), 0);

    // Ended by the operator while it stays: 1, then 0 at the next step.
    setColumns(Live_T().FileMove, 21, 6, QStringLiteral("000100"));
    ASSERT_TRUE(Live_Insert(0));
    run(300);
    ASSERT_EQ(play::Screen_NoticeWin(2, 1), 1);
    ASSERT_TRUE(Live_Insert(Live_EndAction));
    EXPECT_EQ(play::Screen_NoticeState(1), 1);
    EXPECT_GE(runUntilTrue([] { return play::Screen_NoticeState(1) == 0 && play::Screen_NoticeState(2) == 0; }, 2000),
              0);
    run(2);
    EXPECT_FALSE(Win_Controls(2, 4, 1).WinBox->visible());

    // Ended on a screen that does not play: 0 at once (nothing would close it).
    QM_ZPlaying_Play_Stop(2, 0);
    // The stopped screen 2 is still in the range and takes state 2 like a playing one. The end
    // then has to clear it directly, while playing screen 1 goes to 1 and waits for its next step.
    ASSERT_TRUE(Live_Insert(0));
    EXPECT_EQ(play::Screen_NoticeState(2), 2);
    ASSERT_TRUE(Live_Insert(Live_EndAction));
    EXPECT_EQ(play::Screen_NoticeState(2), 0);
    EXPECT_EQ(play::Screen_NoticeState(1), 1);
}

// ---- the target choice --------------------------------------------------------------

TEST_F(NoticeModelTest, TargetChoiceSetsTheRange)
{
    screensOf({QSize(320, 64), QSize(200, 48), QSize(96, 32)});
    // Three pages on screen 2 put its notice page at 7, against 5 on the others, so the table
    // below can tell whose page was taken.
    layout().Screen_PageCount(2) = 3;
    disable(3);
    layout().Cur_Screen = 2;
    sys().Sys_Loading = -1;
    Notice_Build();
    Live_Screen_Add(0);
    NoticeState &n = notice();
    // Entry 0 stands for all screens and entry n for screen n, so a choice can be used as a screen
    // number directly.
    EXPECT_EQ(n.Live_Entries, (QStringList{QM_ProPlay_Lang_Text(272), mainwin::Screen_EntryText(1),
                                           mainwin::Screen_EntryText(2), mainwin::Screen_EntryText(3)}));
    EXPECT_TRUE(n.Live_Entries[3].contains(QM_ProPlay_Lang_Text(2776)));
    EXPECT_TRUE(n.Live_ChoiceEnabled);
    // The rebuild chose the main window's current screen.
    EXPECT_EQ(n.Live_Choice, 2);

    // The rows run in order on the same state. The last two expect what the row for entry 3 left,
    // because a choice that is ignored must change nothing.
    struct Case {
        int16_t entry;
        int16_t loading;
        int16_t screen, first, last, page;
    } cases[] = {
        {2, -1, 2, 2, 2, 7},
        {0, -1, 1, 1, 3, 5},
        {3, -1, 3, 3, 3, 5}, // a disabled screen is a target too
        {1, 0, 3, 3, 3, 5},  // nothing while the controls are filled
        {4, -1, 3, 3, 3, 5}, // no such screen
    };
    for (const Case &c : cases) {
        sys().Sys_Loading = c.loading;
        Live_ComboScreen_Click(c.entry);
        EXPECT_EQ(n.Live_Screen, c.screen) << c.entry;
        EXPECT_EQ(n.Live_ScreenFirst, c.first) << c.entry;
        EXPECT_EQ(n.Live_ScreenLast, c.last) << c.entry;
        EXPECT_EQ(n.Live_NoticePage, c.page) << c.entry;
    }
    // The loop ends with -1 anyway; setting it again keeps the part below independent of the
    // table's last row.
    sys().Sys_Loading = -1;

    // One screen: its entry, the list disabled.
    layout().Screen_Count = 1;
    // With one screen the list still has the entry for all screens in front, which makes two
    // entries, but screen 1 is chosen and the choice is locked.
    Live_Screen_Add(0);
    EXPECT_EQ(n.Live_Entries.size(), 2);
    EXPECT_EQ(n.Live_Choice, 1);
    EXPECT_FALSE(n.Live_ChoiceEnabled);
}

TEST_F(NoticeModelTest, InsertionReachesOnlyTheChosenScreen)
{
    screensOf({QSize(320, 64), QSize(200, 48), QSize(96, 32)});
    build();
    // Narrows the range that build had set to all screens; the neighbours on both sides must then
    // stay at 0.
    Live_ComboScreen_Click(2);
    ASSERT_TRUE(Live_Insert(0));
    EXPECT_EQ(play::Screen_NoticeState(1), 0);
    EXPECT_EQ(play::Screen_NoticeState(2), 2);
    EXPECT_EQ(play::Screen_NoticeState(3), 0);
    EXPECT_FALSE(layout().Page_Rec(5, 3).hasItem(itemSlot(0, 2)));
    EXPECT_EQ(layout().Page_Rec(5, 2).WinWidth(2), 200);
}

// ---- the tool bar and the tick ------------------------------------------------------

TEST_F(NoticeModelTest, ToolbarActsOnTheRangeOrTheChosenEntry)
{
    screensOf({QSize(320, 64), QSize(200, 48), QSize(96, 32)});
    build();
    std::vector<QString> turns;
    notice().hooks.Page_Back = [&](int16_t s) { turns.push_back(QStringLiteral("back %1").arg(s)); };
    notice().hooks.Page_Forward = [&](int16_t s) { turns.push_back(QStringLiteral("forward %1").arg(s)); };
    // Page turns go to each screen of the range in ascending order: three calls for all screens,
    // one for entry 3.
    Live_ComboScreen_Click(0);
    ToolbarLive_ButtonClick(1);
    Live_ComboScreen_Click(3);
    ToolbarLive_ButtonClick(2);
    EXPECT_EQ(turns, (std::vector<QString>{"back 1", "back 2", "back 3", "forward 3"}));

    // Key commands differ from page turns: one command is sent with the chosen entry as its
    // screen, so all screens gives a single command for screen 0 and not one for each screen.
    ToolbarLive_ButtonClick(4);
    Live_ComboScreen_Click(0);
    ToolbarLive_ButtonClick(6);
    EXPECT_EQ(keys, (std::vector<std::pair<int16_t, int16_t>>{{0, 3}, {2, 0}}));

    // This button sets a play request on each screen of the range and adds nothing to the recorded
    // keys.
    ToolbarLive_ButtonClick(5);
    for (int16_t s = 1; s <= 3; ++s)
        EXPECT_EQ(play::Screen_PlayRequest(s), 1) << s;

    // The text button inserts the line; its end button ends it.
    EXPECT_TRUE(ToolbarLive_ButtonClick(9));
    EXPECT_EQ(play::Screen_NoticeWin(2, 3), 2);
    EXPECT_FALSE(ToolbarLive_ButtonClick(10));
    EXPECT_EQ(play::Screen_NoticeWin(2, 3), 0);
}

TEST_F(NoticeModelTest, TickBlinksTheIconWhileSomeScreenOfTheRangeHasANotice)
{
    screensOf({QSize(320, 64), QSize(200, 48), QSize(96, 32)});
    build();
    Live_ComboScreen_Click(2);
    // A fixed time with one-digit parts shows that the caption pads them with zeros.
    const QTime at(9, 5, 7);
    EXPECT_EQ(Notice_Tick(at).caption, QM_ProPlay_Lang_Text(3301) + QStringLiteral(" 09:05:07"));
    EXPECT_EQ(Notice_Tick(at).icon, -1);
    play::Screen_NoticeState(3) = 2; // outside the range
    EXPECT_EQ(Notice_Tick(at).icon, -1);
    // State 1, a notice that is ending, counts as a notice too, so the icon blinks until the state
    // is 0.
    play::Screen_NoticeState(2) = 1;
    std::vector<int16_t> icons;
    for (int i = 0; i < 3; ++i)
        icons.push_back(Notice_Tick(at).icon);
    // The icon changes between 2 and 1 from tick to tick; -1 means that there is no picture to
    // set.
    EXPECT_EQ(icons, (std::vector<int16_t>{2, 1, 2}));
    play::Screen_NoticeState(2) = 0;
    EXPECT_EQ(Notice_Tick(at).icon, -1);
    EXPECT_EQ(notice().Icon_Phase, 1); // the icon keeps its picture
}

} // namespace
