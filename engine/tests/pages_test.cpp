// Page rounds, seconds, hold and repeat; item play counts; windows that wait
// and the page's main window; pages passed over by their schedule; the page
// and window resets.
#include "engine/tests/engine_fixture.h"

#include "engine/schedule.h"

using namespace qm;
using namespace qm::play;
using qm::test::MoveParams;
using qm::test::PageSetup;

namespace {

// Checks, on a virtual clock, when a page gives way, how often items play, which pages the
// schedule passes over and what the resets clear. A test builds its screen with screens, setPage
// and window, calls play, then moves time on with run or runUntilTrue. The latter gives the
// elapsed milliseconds, or -1 when its limit passes first. Effect starts collect in the starts
// list with their item and time, so plays can be counted afterwards. The two reset tests never
// play: they set state by hand and call QM_ZPlaying_Page_Reset directly.
class PagesTest : public qm::test::EngineTest {};

// Times are virtual milliseconds from play(). For three_rounds the first round takes 1500 and the
// other two 1000 each, which gives 3500. For hold_after_rounds the round ends at 1500 and the two
// hold seconds are counted at the 2 s and 3 s marks, so page 2 begins at 3000, not 3500.
struct PageCase {
    const char *name;
    PageSetup page1;
    int64_t from, to; // page 2 begins within [from, to] ms of the start; -1: never within 20 s
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of PageCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const PageCase &c, std::ostream *os)
{
    *os << c.name;
}

// Page 1 has one window with one text item of 1 s; its effect completes at
// its first step. A stay of 1 s ends at the second media tick after it
// began; the first media tick after the controls were built passes the
// screen over, so the first stay of a page lasts 1.5 s.
const PageCase pageCases[] = {
    {"one_round", {}, 1500, 1510},
    {"count_00_plays_one_round", {.rounds = QStringLiteral("00")}, 1500, 1510},
    {"three_rounds", {.rounds = QStringLiteral("03")}, 3500, 3510},
    {"seconds",
     {.mode = QStringLiteral("1"), .rounds = QStringLiteral("00"), .seconds = QStringLiteral("00000004")},
     4000,
     4002},
    {"seconds_0_plays_one_round",
     {.mode = QStringLiteral("1"), .rounds = QStringLiteral("00"), .seconds = QStringLiteral("00000000")},
     1500,
     1510},
    {"hold_after_rounds", {.hold = QStringLiteral("02")}, 3000, 3002},
    {"repeat_never_gives_way", {.mode = QStringLiteral("2")}, -1, -1},
};

// PagesTest already derives from the GoogleTest base class, so the parameter interface alone is
// added; TestWithParam would bring in that base a second time.
class PageRounds : public PagesTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageRounds, NextPageBegins)
{
    const PageCase &c = GetParam();
    screens(1, 2);
    setPage(1, c.page1);
    window(1, 0, 1);
    window(2, 0, 1);
    play();
    const int64_t t = runUntilTrue([&] { return curPage() == 2; }, 20000);
    if (c.from < 0) {
        EXPECT_EQ(t, -1);
        // Starts at 0, 1.5, 2.5 and so on up to 19.5 s would make 20 within the limit; 15 leaves
        // some slack while still ruling out a page that merely stands still.
        EXPECT_GE(effectStarts(1, 0), 15); // it plays again and again
    } else {
        EXPECT_GE(t, c.from);
        EXPECT_LE(t, c.to);
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

// The case name becomes the end of the test's name, so it must be unique in the table and hold
// just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PageRounds, ::testing::ValuesIn(pageCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PagesTest, PagesCycleAndASinglePageRepeats)
{
    screens(1, 3);
    for (int16_t p = 1; p <= 3; ++p)
        window(p, 0, 1);
    play();
    QList<int16_t> seen{curPage()};
    // Steps of 1 ms, so that no page change can slip by between two looks at curPage.
    for (int i = 0; i < 10000; ++i) {
        run(1);
        if (curPage() != seen.back())
            seen << curPage();
    }
    // A page's first stay lasts 1.5 s, so the changes fall at 1.5, 3, 4.5, 6, 7.5 and 9 s: six
    // changes and the opening page make seven entries. The next change, at 10.5 s, lies beyond the
    // 10 s watched.
    EXPECT_EQ(seen, (QList<int16_t>{1, 2, 3, 1, 2, 3, 1}));

    // One play page: it starts again instead of giving way.
    screens(1, 1);
    window(1, 0, 1);
    // The starts of the three-page run also include page 1, window 0, and would be counted in the
    // total below.
    starts.clear();
    play();
    run(5005);
    EXPECT_EQ(curPage(), 1);
    EXPECT_EQ(effectStarts(1, 0), 5); // at 0, 1.5, 2.5, 3.5 and 4.5 s
}

TEST_F(PagesTest, SecondsPageEndsInTheMiddleOfAnEffect)
{
    screens(1, 2);
    setPage(
        1,
        {.mode = QStringLiteral("1"), .rounds = QStringLiteral("00"), .seconds = QStringLiteral("00000002")});
    // At one step per millisecond this effect needs about 100 s, so the page's 2 s limit is
    // certain to cut it short.
    effectSteps = 100000; // never completes
    window(1, 0, 1, {.effect = 100, .interval = 1});
    window(2, 0, 1);
    play();
    run(1500);
    // Phase 0 is the effect and phase 1 the stay, so at 1.5 s the window is still in its effect.
    EXPECT_EQ(Win_Phase(0, 1, 1), 0);
    EXPECT_EQ(Win_Step(0, 1, 1), 1);
    const int64_t t = runUntilTrue([&] { return curPage() == 2; });
    EXPECT_GE(t, 2000);
    EXPECT_LE(t, 2001);
}

TEST_F(PagesTest, HoldWaitsForRunningEffects)
{
    screens(1, 2);
    setPage(1, {.hold = QStringLiteral("01")});
    window(1, 0, 1);                                                 // done after 1 s
    window(1, 1, 1, {.effect = 200, .interval = 100, .seconds = 0}); // effect of 2.4 s, no stay
    window(2, 0, 1);
    // The first step falls at 0 and the 25th at 24 * 100 = 2400 ms, which is when window 1 is
    // done.
    effectSteps = 25;
    play();
    // Window 1 plays out at about 2.4 s; the hold second is counted after it.
    const int64_t t = runUntilTrue([&] { return curPage() == 2; });
    // The single hold second ends at the 3 s mark, not at 3.4 s: it is counted on whole seconds of
    // play, not from the moment the effect ends.
    EXPECT_GE(t, 3000);
    EXPECT_LE(t, 3001);
}

struct CountCase {
    const char *name;
    int count;
    int plays; // plays of item 0 before item 1 begins
};

void PrintTo(const CountCase &c, std::ostream *os)
{
    *os << c.name;
}

const CountCase countCases[] = {{"count_0_plays_once", 0, 1}, {"count_1", 1, 1}, {"count_3", 3, 3}};

class ItemCounts : public PagesTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ItemCounts, PlaysInARow)
{
    const CountCase &c = GetParam();
    screens(1, 1);
    window(1, 0, 2, {.count = c.count});
    play();
    // Stops as soon as item 1 becomes current, so the list holds the whole run of item 0 plays.
    runUntilTrue([&] { return Win_CurFile(0, 1, 1) == 1; });
    int plays = 0;
    // Item 1 may have started by now too, so its entries are left out by comparing the item.
    for (const auto &st : starts)
        plays += st.item == 0;
    EXPECT_EQ(plays, c.plays);
}

INSTANTIATE_TEST_SUITE_P(Cases, ItemCounts, ::testing::ValuesIn(countCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PagesTest, WindowWaitsForTheWindowBefore)
{
    screens(1, 2);
    window(1, 0, 1, {.seconds = 2});
    window(1, 1, 1);
    // This column makes window 1 wait until the window before it has played out.
    setColumns(layout().Page_Rec(1, 1).WinInfo(1), 5, 1, QStringLiteral("1"));
    window(2, 0, 1);
    play();
    run(1500);
    EXPECT_EQ(Win_Run(1, 1, 1), 0);
    EXPECT_EQ(effectStarts(1, 1), 0);
    runUntilTrue([&] { return effectStarts(1, 1) > 0; });
    // Guards the index below: starts[1] must exist, and a third entry would mean that a window had
    // started again too early.
    ASSERT_EQ(starts.size(), 2u);
    // A first stay of 2 s ends at 2.5 s, as the media tick at 500 ms is passed over and the four
    // after it count it down.
    EXPECT_GE(starts[1].at, 2500u);
    EXPECT_LE(starts[1].at, 2510u);
}

TEST_F(PagesTest, MainWindowEndsThePage)
{
    screens(1, 2);
    // The main window is numbered from 1 in the text, so 02 names window index 1, whose 1 s stay
    // ends the page while window 0 still has most of its 30 s left.
    setPage(1, {.mainWin = QStringLiteral("02")});
    window(1, 0, 1, {.seconds = 30});
    window(1, 1, 1, {.seconds = 1});
    window(2, 0, 1);
    play();
    const int64_t t = runUntilTrue([&] { return curPage() == 2; });
    EXPECT_GE(t, 1500);
    EXPECT_LE(t, 1510);
}

TEST_F(PagesTest, MainWindowBeyondTheWindowsCountsAsNone)
{
    screens(1, 2);
    setPage(1, {.mainWin = QStringLiteral("09")});
    window(1, 0, 1, {.seconds = 3});
    window(1, 1, 1, {.seconds = 1});
    window(2, 0, 1);
    play();
    const int64_t t = runUntilTrue([&] { return curPage() == 2; });
    // With no valid main window the page waits for its slowest window: 3 s of stay plus the 500 ms
    // of the skipped tick. Obeying window 1 would give 1500.
    EXPECT_GE(t, 3500);
    EXPECT_LE(t, 3510);
}

struct SkipCase {
    const char *name;
    PageSetup page2;
};

void PrintTo(const SkipCase &c, std::ostream *os)
{
    *os << c.name;
}

// 2024-01-15 12:00 is a Monday noon.
const SkipCase skipCases[] = {
    {"switched_off", {.rule = QStringLiteral("001")}},
    {"outside_its_window", {.rule = QStringLiteral("002")}}, // hours set below
    {"inside_its_outside_window", {.rule = QStringLiteral("003")}},
    {"not_on_this_weekday", {.rule = QStringLiteral("002")}}, // mask Tuesday
    {"follows_a_switched_off_page", {.rule = QStringLiteral("013")}},
    {"loop_of_links", {.rule = QStringLiteral("013")}}, // 2 -> 3 -> 4 -> 3
};

class ScheduleSkip : public PagesTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(ScheduleSkip, PagePassedOver)
{
    const SkipCase &c = GetParam();
    screens(1, 4);
    // The schedule's wall clock stands still at noon while the virtual play clock runs on, so a
    // page's verdict cannot change during the test.
    playState().hooks.Now = [] { return QDateTime(QDate(2024, 1, 15), QTime(12, 0)); };
    setPage(2, c.page2);
    QString &info = layout().Page_Rec(2, 1).PageInfo;
    const std::string name = c.name;
    // Noon lies outside 11:00 to 11:59, which rule 002 needs to be inside, and inside 11:00 to
    // 12:30, which rule 003 needs to be outside. Both pages are therefore passed over.
    if (name == "outside_its_window" || name == "inside_its_outside_window") {
        setColumns(info, 39, 2, QStringLiteral("11")); // 11:00 .. 11:59 or 11:00 .. 12:30
        setColumns(info, 41, 2, name == "outside_its_window" ? QStringLiteral("11") : QStringLiteral("12"));
        setColumns(info, 43, 2, QStringLiteral("00"));
        setColumns(info, 45, 2, name == "outside_its_window" ? QStringLiteral("59") : QStringLiteral("30"));
    }
    if (name == "not_on_this_weekday")
        setColumns(info, 47, 3, QStringLiteral("002"));
    if (name == "follows_a_switched_off_page")
        setPage(3, {.rule = QStringLiteral("001")});
    // Page 2 leads into the circle 3 -> 4 -> 3 and never returns to itself, so it counts as
    // switched off. Pages 3 and 4 do come back to themselves and play, which is why page 4 can
    // still be expected below.
    if (name == "loop_of_links") {
        setPage(3, {.rule = QStringLiteral("014")});
        setPage(4, {.rule = QStringLiteral("013")});
    }
    for (int16_t p = 1; p <= 4; ++p)
        window(p, 0, 1);
    play();
    QList<int16_t> seen;
    // Five looks 1 s apart cannot miss a page, since a page shows for 1.5 s.
    for (int i = 0; i < 5; ++i) {
        seen << curPage();
        run(1000);
    }
    EXPECT_FALSE(seen.contains(2)) << name;
    EXPECT_TRUE(seen.contains(4));
}

INSTANTIATE_TEST_SUITE_P(Cases, ScheduleSkip, ::testing::ValuesIn(skipCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PagesTest, EveryPageSwitchedOffNeverHangs)
{
    screens(1, 3);
    for (int16_t p = 1; p <= 3; ++p) {
        setPage(p, {.rule = QStringLiteral("001")});
        window(p, 0, 1);
    }
    play();
    // Returning from this call is part of the check: a search for the next playable page that
    // circled for ever would never come back.
    run(200);
    EXPECT_EQ(effectStarts(1, 0), 0);
    EXPECT_EQ(play::Screen_Playing(1), 1);
}

TEST_F(PagesTest, PageResetReadsTheLimit)
{
    screens(1, 1);
    window(1, 0, 1);
    // A left value of -1 stands for no usable limit, whether the text is zero or not a number.
    // Mode 1 takes its limit from the seconds and ignores the rounds, so 05 rounds with 120
    // seconds gives 120; the other modes shown read the rounds.
    struct {
        PageSetup params;
        int32_t left;
    } cases[] = {
        {{.rounds = QStringLiteral("03")}, 3},
        {{.rounds = QStringLiteral("00")}, -1},
        {{.mode = QStringLiteral("2"), .rounds = QStringLiteral("04")}, 4},
        {{.mode = QStringLiteral("1"), .rounds = QStringLiteral("05"), .seconds = QStringLiteral("00000120")},
         120},
        {{.mode = QStringLiteral("1"), .seconds = QStringLiteral("00000000")}, -1},
        {{.rounds = QStringLiteral("x1")}, -1},
    };
    for (const auto &c : cases) {
        setPage(1, c.params);
        // Leftovers from an earlier page, set to values the reset does not produce, so that an
        // untouched field shows up.
        Layer_TimeUp(1, 1) = 1;
        Layer_HideLeft(1, 1) = 7;
        Screen_PageJump(1) = 1;
        Layer_PageState(1, 1) = 1;
        QM_ZPlaying_Page_Reset(1, 1);
        EXPECT_EQ(Layer_PageLeft(1, 1), c.left);
        EXPECT_EQ(Layer_TimeUp(1, 1), 0);
        EXPECT_EQ(Layer_HideLeft(1, 1), -1);
        EXPECT_EQ(Screen_PageJump(1), 0);
        EXPECT_EQ(Layer_PageState(1, 1), 0);
    }
}

TEST_F(PagesTest, WindowResetKeepsTheItemAndSparesTheMusicWindow)
{
    screens(1, 1);
    window(1, 0, 2);
    window(1, 1, 1);
    Win_CurFile(0, 1, 1) = 1;
    Win_Run(0, 1, 1) = -1;
    Win_Phase(0, 1, 1) = 2;
    Win_PlayCount(0, 1, 1) = 4;
    Win_EffectVal(0, 0, 1, 1) = 9;
    Win_TimeStart(0, 1, 1) = 12.5;
    // Marks window 1 as the owner of the music, which makes the reset leave its phase and start
    // time alone.
    Win_MusicOwner(1, 1, 1) = 1;
    Win_Phase(1, 1, 1) = 1;
    Win_TimeStart(1, 1, 1) = 3;
    QM_ZPlaying_Page_Reset(1, 1);
    EXPECT_EQ(Win_CurFile(0, 1, 1), 1);
    EXPECT_EQ(Win_Run(0, 1, 1), 0);
    EXPECT_EQ(Win_Phase(0, 1, 1), 0);
    // Play count and start time go back to -1 rather than 0, unlike the run state, phase and
    // effect value.
    EXPECT_EQ(Win_PlayCount(0, 1, 1), -1);
    EXPECT_EQ(Win_EffectVal(0, 0, 1, 1), 0);
    EXPECT_EQ(Win_TimeStart(0, 1, 1), -1);
    EXPECT_EQ(Win_Phase(1, 1, 1), 1);
    EXPECT_EQ(Win_TimeStart(1, 1, 1), 3);
}

} // namespace

namespace {

// Damaged or hostile page and item texts play without a crash or a hang,
// through the stand-in effect and through the real effect frame.
class DamagedTexts : public PagesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DamagedTexts, NeverStopThePlay)
{
    if (GetParam())
        playState().effectStep = nullptr;
    screens(1, 3);
    setPage(1, {.mode = QStringLiteral("9"),
                .rounds = QStringLiteral("-5"),
                .hold = QStringLiteral("-1"),
                .mainWin = QStringLiteral("-3"),
                .rule = QStringLiteral("-99")});
    setPage(2, {.mode = QStringLiteral("1"),
                .seconds = QStringLiteral("x9999999"),
                .mainWin = QStringLiteral("99"),
                .rule = QStringLiteral("999")});
    setPage(3, {.rounds = QStringLiteral("ab"), .hold = QStringLiteral("zz")});
    window(1, 0, 1, {.effect = 9999, .stayMode = -1, .interval = 9999, .seconds = 0, .count = -1});
    window(1, 1, 1);
    window(2, 0, 2);
    window(3, 0, 1);
    layout().Page_Rec(3, 1).item(itemSlot(0, 0)).FileMove = QStringLiteral("garbage");
    layout().Page_Rec(2, 1).item(itemSlot(1, 0)).FileMove.clear();
    layout().Win_FileCount(0, 2, 1) = 31; // item slots beyond those written
    play();
    run(20000);
    EXPECT_EQ(play::Screen_Playing(1), 1);
    if (!GetParam()) {
        EXPECT_GE(starts.size(), 3u);
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, DamagedTexts, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "real_frame" : "stand_in"; });

} // namespace
