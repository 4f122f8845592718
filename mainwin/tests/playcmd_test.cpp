// The per-screen play command: each code for one screen and for all,
// disabled screens never touched, the toggle's choice, what happens after
// the screens, and stop requests that are never lost.
#include "mainwin/playcmd.h"

#include "engine/playstart.h"
#include "engine/playstate.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "services/globals.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// The hooks are replaced by recorders that append to one list, so a test checks which calls were
// made and also their order. Lists are compared whole, so an unexpected extra call fails as well.
class PlayCmdTest : public ::testing::Test {
protected:
    QStringList calls;

    void SetUp() override
    {
        // Three screens of one page; screen 2 is disabled.
        LayoutState &lay = layout();
        lay.Screen_Count = 3;
        QM_Global_Screen_Redim();
        for (int16_t s = 1; s <= 3; ++s) {
            lay.Screen_PageCount(s) = 3;
            lay.Screen_CurPage[size_t(s)] = 1;
        }
        // This column is what sets screen 2 apart from its neighbours; the expected results that
        // name 1 and 3 but not 2 rest on it.
        col::put(mainwin::cfg().Screen_Rec[2].ScreenInfo, 25, 1, QStringLiteral("1"));
        PlayCmdHooks &h = playCmdHooks();
        h.QM_Playing = [this](int16_t mode, int16_t s) {
            calls << QStringLiteral("QM_Playing %1 %2").arg(mode).arg(s);
        };
        h.SSCmdPlay_Click = [this](int16_t i) { calls << QStringLiteral("SSCmdPlay_Click %1").arg(i); };
        h.Screen_Black = [this](int16_t s) { calls << QStringLiteral("black %1").arg(s); };
        h.Cover_Hide = [this](int16_t s) { calls << QStringLiteral("cover %1").arg(s); };
        h.SpinWordPage_SpinDown = [this](int16_t s) { calls << QStringLiteral("down %1").arg(s); };
        h.SpinWordPage_SpinUp = [this](int16_t s) { calls << QStringLiteral("up %1").arg(s); };
        // This hook belongs to the play state, not to the command's own hooks. The flag is logged
        // as a digit: "timer 3 1" is the timer of screen 3 switched on.
        play::playState().hooks.PlayTimer_Enable = [this](int16_t s, bool on) {
            calls << QStringLiteral("timer %1 %2").arg(s).arg(on);
        };
    }

    // The system plays; these screens play.
    void playing(std::initializer_list<int16_t> list)
    {
        // The state is written directly, not through a start, so the call list is still empty when
        // the command under test runs.
        sys().Play_State = 1;
        sys().Play_Showing = 1;
        for (int16_t s : list)
            play::Screen_Playing(s) = 1;
    }
    // One digit per screen: 0 no request, 1 pause, 2 stop. "202" is a stop for screens 1 and 3
    // with screen 2 untouched.
    static QString requests()
    {
        return QStringLiteral("%1%2%3")
            .arg(play::Screen_PlayRequest(1))
            .arg(play::Screen_PlayRequest(2))
            .arg(play::Screen_PlayRequest(3));
    }
};

struct Case {
    const char *name;
    // Screen 0 addresses all the enabled screens.
    int16_t code, screen;
    bool plays;        // the system and screens 1 and 3 play
    const char *want;  // requests of screens 1 to 3 afterwards
    // Stop and black both leave request 2; the mark tells them apart, 2 for stop and 3 for black.
    int32_t mark;      // Play_StopMark afterwards
    QStringList calls; // what was called, in order
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case. A
// failure then prints the row's name.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

const Case cases[] = {
    {"pause_one", 1, 3, true, "001", 0, {}},
    {"pause_all_skips_the_disabled", 1, 0, true, "101", 0, {}},
    {"stop_one", 2, 1, true, "200", 2, {}},
    {"stop_all", 2, 0, true, "202", 2, {}},
    {"black_while_playing_waits_for_the_steps", 3, 0, true, "202", 3, {}},
    {"black_while_nothing_plays_covers_at_once", 3, 0, false, "202", 3, {"black 1", "black 3"}},
    {"page_back_one", 4, 3, true, "000", 0, {"down 3"}},
    {"page_forward_all", 5, 0, false, "000", 0, {"up 1", "up 3"}},
    {"play_while_nothing_plays_starts_every_screen", 0, 3, false, "000", 0, {"QM_Playing 0 0"}},
    {"toggle_of_all_while_playing_stops", 99, 0, true, "202", 2, {}},
    {"toggle_of_all_while_stopped_plays", 99, 0, false, "000", 0, {"QM_Playing 0 0"}},
    {"disabled_screen_is_never_touched", 1, 2, true, "000", 0, {}},
    {"unknown_code_does_nothing", 42, 0, true, "000", 0, {}},
};

class PlayCmdCase : public PlayCmdTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PlayCmdCase, CarriesOutTheCode)
{
    const Case &c = GetParam();
    // The else branch matters for code 0: without Play_Showing the command goes to SSCmdPlay_Click
    // instead of QM_Playing.
    if (c.plays)
        playing({1, 3});
    else
        sys().Play_Showing = 1;
    QM_ProPlay_Screen_Play_Key(c.code, c.screen);
    EXPECT_EQ(requests(), QString::fromLatin1(c.want));
    EXPECT_EQ(Play_StopMark(), c.mark);
    EXPECT_EQ(calls, c.calls);
}

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Codes, PlayCmdCase, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlayCmdTest, PlayWhileNothingPlaysOutsideThePlayOutWindowsPlaysTheEditorsScreen)
{
    // Play_Showing is not set here. The screen asked for, 3, is not passed on: the hook gets 0.
    QM_ProPlay_Screen_Play_Key(0, 3);
    EXPECT_EQ(calls, (QStringList{"SSCmdPlay_Click 0"}));
}

TEST_F(PlayCmdTest, ToggleOfOneScreenStartsItWhenItIsStopped)
{
    playing({1});
    // Screen 1 keeps the system playing, yet the toggle starts screen 3: for a single screen its
    // own state decides.
    QM_ProPlay_Screen_Play_Key(99, 3);
    EXPECT_EQ(play::Screen_Playing(3), 1);
    EXPECT_EQ(calls, (QStringList{"cover 3", "timer 3 1"}));
    EXPECT_EQ(Play_StopMark(), 0);
    // Now it plays: the toggle stops it.
    calls.clear();
    QM_ProPlay_Screen_Play_Key(99, 3);
    EXPECT_EQ(play::Screen_PlayRequest(3), 2);
    EXPECT_EQ(Play_StopMark(), 2);
}

TEST_F(PlayCmdTest, PlayReleasesAPauseWithoutRestartingTheScreen)
{
    playing({1, 3});
    QM_ProPlay_Screen_Play_Key(1, 0);
    // The pause left "101" and play clears it to "000". A restart would also have logged a "timer"
    // entry, as the toggle's start does.
    QM_ProPlay_Screen_Play_Key(0, 0);
    EXPECT_EQ(requests(), QStringLiteral("000"));
    EXPECT_EQ(calls, (QStringList{"cover 1", "cover 3"}));
}

TEST_F(PlayCmdTest, APendingStopIsNotReleasedByPlayOrPause)
{
    playing({1, 3});
    QM_ProPlay_Screen_Play_Key(3, 1);
    QM_ProPlay_Screen_Play_Key(0, 1);
    QM_ProPlay_Screen_Play_Key(1, 1);
    // Play would clear a pause to 0 and pause would write 1; neither may replace the pending 2.
    EXPECT_EQ(play::Screen_PlayRequest(1), 2);
    EXPECT_EQ(play::screenValues(1).Screen_StopMark, 3); // it still ends black
    EXPECT_TRUE(play::Play_StopPending());
}

TEST_F(PlayCmdTest, BlackOfAScreenStoppedWhileOthersPlayCoversIt)
{
    // Screen 3 stopped on its own: it has no step that would black it.
    playing({1});
    // The choice is made per screen: screen 1 plays and gets only the request, while screen 3 is
    // covered at once, so "black 1" must not appear.
    QM_ProPlay_Screen_Play_Key(3, 0);
    EXPECT_EQ(calls, (QStringList{"black 3"}));
    EXPECT_EQ(requests(), QStringLiteral("202"));
}

} // namespace
