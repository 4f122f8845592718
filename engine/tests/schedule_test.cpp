// Page schedules: every rule, the weekday mask, ranges over midnight and the
// year's end, real dates, links and loops of links.
#include "engine/playstate.h"
#include "engine/schedule.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "services/globals.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::play;

namespace {

// Checks whether a page may play at a given moment, from its rule, time window and weekday mask. A
// Window holds these as fixed-width texts, pageInfo lays them out in the page's columns, and
// setPage stores the result on screen 1. Most tests then ask Page_Schedule_At with an explicit
// moment, so neither a running player nor the real clock is needed. The last two go through
// QM_ZPlaying_Page_Schedule, which takes the play state and the clock hook into account and leaves
// its verdict in Layer_ScheduleOff.
struct Window {
    const char *rule = "000";
    const char *from = "        "; // month, day, hour, minute ("MMDDHHNN"); blanks take the present value
    const char *to = "        ";
    const char *mask = "000";
};

// Start and end are interleaved part by part: both months, both days, both hours, both minutes.
// From "    0800" the hour 08 goes to column 39 and the minute 00 to column 43, with the end's
// hour and minute at 41 and 45. Columns not set here stay blank.
QString pageInfo(const Window &win)
{
    QString s(100, u' ');
    setColumns(s, 28, 3, QString::fromLatin1(win.rule));
    const QString from = QString::fromLatin1(win.from), to = QString::fromLatin1(win.to);
    setColumns(s, 31, 2, from.mid(0, 2));
    setColumns(s, 33, 2, to.mid(0, 2));
    setColumns(s, 35, 2, from.mid(2, 2));
    setColumns(s, 37, 2, to.mid(2, 2));
    setColumns(s, 39, 2, from.mid(4, 2));
    setColumns(s, 41, 2, to.mid(4, 2));
    setColumns(s, 43, 2, from.mid(6, 2));
    setColumns(s, 45, 2, to.mid(6, 2));
    setColumns(s, 47, 3, QString::fromLatin1(win.mask));
    return s;
}

QDateTime at(int y, int mo, int d, int h, int mi, int sec = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, sec));
}

class ScheduleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The screen count is set before the tables are redimensioned, and the entries of screen 1
        // are filled in after that.
        layout().Screen_Count = 1;
        QM_Global_Screen_Redim();
        // Three play pages let a link lead through two others, and make a link to page 9 one
        // beyond the end.
        layout().Screen_PageCount(1) = 3;
        layout().Screen_CurPage[1] = 1;
        // In state 2, the preview, rules are ignored and the tests of stored verdicts would see
        // every page play.
        sys().Play_State = 1;
    }
    // Replaces the whole text, so no rule, window or mask from an earlier call lingers.
    void setPage(int16_t p, const Window &w) { layout().Page_Rec(p, 1).PageInfo = pageInfo(w); }
};

struct WindowCase {
    const char *name;
    Window window;
    QDateTime now;
    int16_t expected;
};

// 2024-01-15 is a Monday.
const WindowCase windowCases[] = {
    {"always", {"000"}, at(2024, 1, 15, 12, 0), Schedule_Plays},
    {"switched_off", {"001"}, at(2024, 1, 15, 12, 0), Schedule_Off},
    {"blank_window_always_inside", {"002"}, at(2024, 6, 3, 3, 17), Schedule_Plays},
    {"end_minute_inclusive", {"002", "    0800", "    0900"}, at(2024, 1, 15, 9, 0, 59), Schedule_Plays},
    {"after_end_minute", {"002", "    0800", "    0900"}, at(2024, 1, 15, 9, 1), Schedule_NotNow},
    {"before_start", {"002", "    0800", "    0900"}, at(2024, 1, 15, 7, 59), Schedule_NotNow},
    {"over_midnight_late", {"002", "    2200", "    0600"}, at(2024, 1, 15, 23, 30), Schedule_Plays},
    {"over_midnight_early", {"002", "    2200", "    0600"}, at(2024, 1, 16, 5, 0), Schedule_Plays},
    {"over_midnight_midday", {"002", "    2200", "    0600"}, at(2024, 1, 15, 12, 0), Schedule_NotNow},
    {"over_year_end_january", {"002", "1201    ", "0131    "}, at(2024, 1, 15, 12, 0), Schedule_Plays},
    {"over_year_end_december", {"002", "1201    ", "0131    "}, at(2024, 12, 5, 12, 0), Schedule_Plays},
    {"over_year_end_june", {"002", "1201    ", "0131    "}, at(2024, 6, 1, 12, 0), Schedule_NotNow},
    {"real_dates_31st", {"002", "0301    ", "0331    "}, at(2024, 3, 31, 12, 0), Schedule_Plays},
    {"real_dates_next_1st", {"002", "0301    ", "0331    "}, at(2024, 4, 1, 12, 0), Schedule_NotNow},
    {"weekday_set", {"002", "        ", "        ", "001"}, at(2024, 1, 15, 12, 0), Schedule_Plays},
    {"weekday_not_set", {"002", "        ", "        ", "001"}, at(2024, 1, 16, 12, 0), Schedule_NotNow},
    {"sunday_bit_6", {"002", "        ", "        ", "064"}, at(2024, 1, 21, 12, 0), Schedule_Plays},
    {"mask_127_every_day", {"002", "    0800", "    0900", "127"}, at(2024, 1, 16, 8, 30), Schedule_Plays},
    {"weekday_set_but_outside_time",
     {"002", "    0800", "    0900", "001"},
     at(2024, 1, 15, 10, 0),
     Schedule_NotNow},
    {"outside_rule_masked_day_all_day",
     {"003", "    0800", "    0900", "001"},
     at(2024, 1, 15, 23, 0),
     Schedule_NotNow},
    {"outside_rule_other_day",
     {"003", "    0800", "    0900", "001"},
     at(2024, 1, 16, 8, 30),
     Schedule_Plays},
    {"outside_rule_inside_window", {"003", "    0800", "    0900"}, at(2024, 1, 15, 8, 30), Schedule_NotNow},
    {"outside_rule_outside_window", {"003", "    0800", "    0900"}, at(2024, 1, 15, 9, 30), Schedule_Plays},
};

void PrintTo(const WindowCase &c, std::ostream *os)
{
    *os << c.name;
}

class ScheduleWindowTest : public ScheduleTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(ScheduleWindowTest, Rule)
{
    const WindowCase &c = GetParam();
    setPage(1, c.window);
    // Times compare by the minute: 09:00:59 is still inside a window ending at 09:00, 09:01 is
    // not. An end before its start wraps round, so 22:00 to 06:00 holds 23:30 and 05:00 but not
    // noon. In the mask Monday is 1 and Sunday 64, and 000 sets no limit. Under rule 003 a day in
    // the mask is barred all day, even at 23:00, while other days play even inside the hours.
    EXPECT_EQ(Page_Schedule_At(1, 1, c.now), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScheduleWindowTest, ::testing::ValuesIn(windowCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScheduleTest, LinksFollowAnotherPage)
{
    const QDateTime now = at(2024, 1, 15, 12, 0);
    // A link is 10 plus the page number, so 012 follows page 2 and takes over its verdict.
    setPage(1, {"012"});
    setPage(2, {"001"});
    EXPECT_EQ(Page_Schedule_At(1, 1, now), Schedule_Off);
    setPage(1, {"011"}); // itself
    EXPECT_EQ(Page_Schedule_At(1, 1, now), Schedule_Plays);
    setPage(1, {"019"}); // beyond the last play page: page 1, the page tested
    EXPECT_EQ(Page_Schedule_At(1, 1, now), Schedule_Plays);
    setPage(3, {"019"}); // from page 3: page 1's rule
    // Page 3's link to the missing page 9 falls back to page 1, so switching page 1 off switches
    // page 3 off as well.
    setPage(1, {"001"});
    EXPECT_EQ(Page_Schedule_At(1, 3, now), Schedule_Off);
    setPage(1, {"012"}); // 1 -> 2 -> 1
    setPage(2, {"011"});
    // A chain that returns to the page it began with ends as playing, although no page in it has a
    // rule of its own.
    EXPECT_EQ(Page_Schedule_At(1, 1, now), Schedule_Plays);
}

TEST_F(ScheduleTest, LoopOfLinksEndsSwitchedOff)
{
    // Page 1 -> 2 -> 3 -> 2 never comes back to page 1.
    setPage(1, {"012"});
    setPage(2, {"013"});
    setPage(3, {"012"});
    // The circle between pages 2 and 3 must be cut off somewhere, and the verdict is then off, in
    // contrast to a chain that gets back to its first page.
    EXPECT_EQ(Page_Schedule_At(1, 1, at(2024, 1, 15, 12, 0)), Schedule_Off);
}

TEST_F(ScheduleTest, StoredForTheLayerAndEveryPagePlaysInAPreview)
{
    setPage(1, {"001"});
    QM_ZPlaying_Page_Schedule(1, 1, 1);
    EXPECT_EQ(Layer_ScheduleOff(1, 1), Schedule_Off);
    // The rule still says off; the change of play state alone turns the stored verdict round.
    sys().Play_State = 2;
    QM_ZPlaying_Page_Schedule(1, 1, 1);
    EXPECT_EQ(Layer_ScheduleOff(1, 1), Schedule_Plays);
}

TEST_F(ScheduleTest, PresentMomentFromTheHook)
{
    setPage(2, {"002", "    0800", "    0900"});
    playState().hooks.Now = [] { return at(2024, 1, 15, 8, 15); };
    // The page asked about is 2 while the current page is 1; the verdict is stored for the layer,
    // not for the page.
    QM_ZPlaying_Page_Schedule(1, 1, 2);
    EXPECT_EQ(Layer_ScheduleOff(1, 1), Schedule_Plays);
    playState().hooks.Now = [] { return at(2024, 1, 15, 10, 15); };
    // The stored verdict does not follow the clock by itself, so the page is tested again after
    // the hook changes.
    QM_ZPlaying_Page_Schedule(1, 1, 2);
    EXPECT_EQ(Layer_ScheduleOff(1, 1), Schedule_NotNow);
}

} // namespace
