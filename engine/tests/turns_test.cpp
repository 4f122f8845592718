// Insert-area turns: the setup from the insert page, when there are none,
// counted turns alternating with the play pages, timed turns, and what the
// switch shows and hides.
#include "engine/tests/engine_fixture.h"

#include "engine/turns.h"
#include "mainwin/config.h"

using namespace qm;
using namespace qm::play;
using qm::test::MoveParams;
using qm::test::PageSetup;

namespace {

class TurnsTest : public qm::test::EngineTest {
protected:
    // Depends on the page count, so screens() has to come first: one play page puts the insert
    // page at 4, three put it at 6.
    int16_t insertPage() const { return int16_t(layout().Screen_PageCount(1) + 3); }
    void insertTimes(const char *rounds, const char *playTime, const char *insertTime)
    {
        QString &info = layout().Page_Rec(insertPage(), 1).PageInfo;
        setColumns(info, 50, 2, QString::fromLatin1(rounds));
        // An empty argument becomes eight blanks, which cover the whole field and read as no time.
        setColumns(info, 52, 8, QString::fromLatin1(playTime).leftJustified(8));
        setColumns(info, 62, 8, QString::fromLatin1(insertTime).leftJustified(8));
    }
    // What started its effect, in order: "I" the insert area, else the play page's number.
    QStringList sequence() const
    {
        // Page numbers come from the recorded page changes, so trackPages() must run before
        // play(); without it every play-page start is reported as page 1. Starts on the other
        // layers are left out.
        QStringList out;
        for (const auto &st : starts) {
            if (st.L == 2)
                out << QStringLiteral("I");
            else if (st.L == 1)
                out << QString::number(pageAt(st.at));
        }
        return out;
    }
    // Keeps the last change not later than t. With page 1 from 0 and page 2 from 1500, 1499 gives
    // 1 and 1500 gives 2, so a start in the same millisecond as the change belongs to the new
    // page.
    int16_t pageAt(uint64_t t) const
    {
        int16_t p = 1;
        for (const auto &[at, page] : pages)
            if (at <= t)
                p = page;
        return p;
    }
    std::vector<std::pair<uint64_t, int16_t>> pages; // the current page from each time on
    void trackPages()
    {
        // The seed entry keeps back() valid in the hook, which then adds an entry only when the
        // page differs from the last one.
        pages.push_back({0, curPage()});
        driver.afterTick = [this](uint64_t) {
            if (curPage() != pages.back().second)
                pages.push_back({now(), curPage()});
        };
    }
};

// Suffix 0 holds the expected values of the play pages and suffix 1 those of the insert area,
// matching the first index of Screen_InsertRounds and Screen_InsertSeconds.
struct SetupCase {
    const char *name;
    const char *rounds, *playTime, *insertTime;
    int32_t rounds0, seconds0, rounds1, seconds1;
};

void PrintTo(const SetupCase &c, std::ostream *os)
{
    *os << c.name;
}

// A side ends up with either rounds or seconds, never both: 00 rounds with 00:05:00 gives 0 and
// 300, while 00 rounds with no time falls back to 1 round.
const SetupCase setupCases[] = {
    {"three_play_pages", "03", "", "", 3, 0, 1, 0},
    {"rounds_00_no_time_one_page", "00", "", "", 1, 0, 1, 0},
    {"timed_play_pages", "00", "00:05:00", "", 0, 300, 1, 0},
    {"timed_insert_area", "02", "", "00:00:30", 2, 0, 0, 30},
    {"blank_rounds_both_timed", "  ", "01:00:00", "00:01:05", 0, 3600, 0, 65},
};

class TurnSetup : public TurnsTest, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(TurnSetup, ReadsTheInsertPage)
{
    const SetupCase &c = GetParam();
    screens(1, 1);
    insertTimes(c.rounds, c.playTime, c.insertTime);
    QM_ZPlaying_Insert_Setup(1);
    EXPECT_EQ(Screen_InsertRounds(0, 1), c.rounds0);
    EXPECT_EQ(Screen_InsertSeconds(0, 1), c.seconds0);
    EXPECT_EQ(Screen_InsertRounds(1, 1), c.rounds1);
    EXPECT_EQ(Screen_InsertSeconds(1, 1), c.seconds1);
    EXPECT_EQ(Screen_InsertTurn(1), 1);
    EXPECT_EQ(Screen_TurnLeft(1), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TurnSetup, ::testing::ValuesIn(setupCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TurnsTest, NoTurnsWithoutInsertWindowsInAPreviewByOptionOrSchedule)
{
    // Each of the first four rows differs from the last in one field, so a failure points to the
    // one condition that should have prevented turns.
    struct Case {
        const char *name;
        bool windows;
        int16_t playState;
        int16_t noInsert;
        const char *rule;
    } cases[] = {{"no_windows", false, 1, 0, "000"},
                 {"preview", true, 2, 0, "000"},
                 {"option", true, 1, 1, "000"},
                 {"schedule", true, 1, 0, "001"},
                 {"turns", true, 1, 0, "000"}};
    for (const Case &c : cases) {
        screens(1, 1);
        window(1, 0, 1);
        if (c.windows)
            window(insertPage(), 0, 1);
        setColumns(layout().Page_Rec(insertPage(), 1).PageInfo, 28, 3, QString::fromLatin1(c.rule));
        mainwin::cfg().Opt_NoInsert = c.noInsert;
        sys().Play_State = c.playState;
        play::Screen_Playing(1) = c.playState;
        QM_ZPlaying_Play_Start(1);
        // Only the start has run, so the turn still stands at 1; the first switch makes it 2.
        EXPECT_EQ(Screen_InsertTurn(1), std::string(c.name) == "turns" ? 1 : 0) << c.name;
    }
}

TEST_F(TurnsTest, CountedTurnsAlternateWithThePlayPages)
{
    screens(1, 3);
    for (int16_t p = 1; p <= 3; ++p)
        window(p, 0, 1);
    window(insertPage(), 0, 1);
    insertTimes("02", "", "");
    trackPages();
    play();
    run(14000);
    const QStringList seq = sequence();
    ASSERT_GE(seq.size(), 9);
    // The play pages carry on where their last turn left them: 1 and 2, then 3 and round to 1,
    // then 2 and 3.
    EXPECT_EQ(seq.mid(0, 9), (QStringList{"I", "1", "2", "I", "3", "1", "I", "2", "3"}));
}

TEST_F(TurnsTest, SwitchShowsTheSideThatHasTheTurn)
{
    screens(1, 1);
    window(1, 0, 1);
    window(insertPage(), 0, 1);
    play();
    run(1);
    EXPECT_EQ(Screen_InsertTurn(1), 2);
    WinContainer *playBox = Win_Controls(0, 1, 1).WinBox;
    WinContainer *insertBox = Win_Controls(0, 2, 1).WinBox;
    ASSERT_TRUE(playBox && insertBox);
    EXPECT_FALSE(playBox->visible());
    EXPECT_TRUE(insertBox->visible());
    EXPECT_EQ(Win_Suspend(0, 2, 1), 0);
    runUntilTrue([&] { return Screen_InsertTurn(1) == 1; });
    run(1);
    EXPECT_TRUE(playBox->visible());
    EXPECT_FALSE(insertBox->visible());
}

TEST_F(TurnsTest, TimedInsertTurnEndsByTheClock)
{
    screens(1, 1);
    window(1, 0, 1);
    // The 10 s stay outlasts the 2 s turn, so only the clock can end it.
    window(insertPage(), 0, 1, {.seconds = 10});
    insertTimes("01", "", "00:00:02");
    play();
    run(1);
    EXPECT_EQ(Screen_TurnLeft(1), -1);
    const int64_t t = runUntilTrue([&] { return Screen_InsertTurn(1) == 1; });
    EXPECT_GE(t, 2000); // the media timer looks at the clock every 500 ms
    // 2000 ms of turn, up to 500 ms until the next look at the clock, and 1 ms of slack.
    EXPECT_LE(t, 2501);
    // The insert side's windows hold their hosted content, the play page's run.
    EXPECT_EQ(Win_Suspend(0, 2, 1), 1);
    EXPECT_EQ(Win_Suspend(0, 1, 1), 0);
}

TEST_F(TurnsTest, TimedPlayTurnEndsAtTheFirstPageEndOrByTheClock)
{
    screens(1, 2);
    window(1, 0, 1);                  // 1.5 s
    window(2, 0, 1, {.seconds = 20}); // longer than the turn
    window(insertPage(), 0, 1);
    insertTimes("00", "00:00:03", "");
    trackPages();
    play();
    run(1);
    // Insert area first (1.5 s), then page 1 until its end (1 s later).
    int64_t t = runUntilTrue([&] { return Screen_InsertTurn(1) == 1; });
    EXPECT_GE(t, 1500);
    t = runUntilTrue([&] { return Screen_InsertTurn(1) == 2; });
    EXPECT_GE(t, 2500);
    // A page end does not wait for the media timer, so the margin is a few milliseconds and not
    // the half second a clock end needs.
    EXPECT_LE(t, 2510);
    // Insert again, then page 2 until the clock ends its turn after 3 s.
    t = runUntilTrue([&] { return Screen_InsertTurn(1) == 1; });
    // runUntilTrue gives a reading of the clock, not the time waited, so the length of this turn
    // is the difference of two readings.
    const int64_t playTurn = t;
    t = runUntilTrue([&] { return Screen_InsertTurn(1) == 2; });
    EXPECT_GE(t - playTurn, 3000);
    EXPECT_LE(t - playTurn, 3501);
    EXPECT_EQ(sequence().mid(0, 4), (QStringList{"I", "1", "I", "2"}));
}

} // namespace
