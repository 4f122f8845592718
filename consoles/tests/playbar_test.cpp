// The play bar's command codes on the real play command, play control,
// timers and engine (virtual time): what each code does on which screens,
// by the bar's visibility, the screen count and the work mode; the marks a
// close leaves and the system tick that completes it; the play-log entry;
// the screen choice; the place defaults; the page counter.
#include "consoles/playbar.h"

#include "mainwin/tests/play_fixture.h"
#include "queue/queuestate.h"
#include "services/lang.h"

#include <optional>

using namespace qm;
using namespace qm::mainwin;
using namespace qm::consoles;

namespace {

// The tests call the play bar's functions directly, without a bar window, on the real play control
// and engine in virtual time. Hooks note what the bar asks of its window and of other modules in
// one list and the play-log entries in another. A command enters through ImageKey_Click, which
// picks its target screens: a shown bar uses the screen choice, a hidden one Play_BarScreen. Its
// effect is then read from the screens' play requests, their current pages and Play_StopMark. Some
// effects, such as the end of a close, appear only after run() has let the timers work.
class PlayBarTest : public qm::test::PlayTest {
protected:
    QStringList bar;  // what the bar asked of its window and neighbours
    QStringList logs; // play-log entries written

    void SetUp() override
    {
        PlayTest::SetUp();
        PlayBarHooks &h = playBar().hooks;
        // Makes a callback that notes one name. It keeps just the pointer, which is fine for the
        // string literals passed here but would dangle with a temporary string.
        auto rec = [this](const char *what) { return [this, what] { bar << QString::fromLatin1(what); }; };
        h.Window_Show = rec("show");
        h.Window_Hide = rec("hide");
        h.Window_Minimise = rec("minimise");
        h.Window_Raise = rec("raise");
        h.Tools_Popup = rec("tools");
        h.Queue_ShowNormal = rec("queue show");
        h.Queue_Exit = rec("queue exit");
        h.Receiver_Exit = rec("receiver exit");
        h.Main_Exit = rec("main exit");
        h.Timer_Enable = [this](bool on) { bar << (on ? QStringLiteral("timer on") : QStringLiteral("timer off")); };
        h.PlayLog_Add = [this](int16_t mode, const QString &entry) {
            EXPECT_EQ(mode, 0);
            logs << entry;
        };
        // Entries are written only while the run log is on, so the cases that expect one depend on
        // this.
        cfg().Opt_Log = 1;
    }

    // Screen_PlayRequest of every screen, one digit each ("020").
    static QString requests()
    {
        QString r;
        for (int16_t s = 1; s <= layout().Screen_Count; ++s)
            r += QString::number(play::Screen_PlayRequest(s));
        return r;
    }
    // Current page of every screen, screen 1 first: "113" means that screen 3 is on page 3. Pages
    // from 10 on would run together, so this suits tests with few pages.
    static QString pages()
    {
        QString r;
        for (int16_t s = 1; s <= layout().Screen_Count; ++s)
            r += QString::number(layout().Screen_CurPage.at(size_t(s)));
        return r;
    }
    // A log entry's columns 33, 62-63 and 65-67 ("1|01|002"); the entry
    // holds nothing else.
    static QString logColumns(const QString &e)
    {
        // The known columns are blanked in a copy, and whatever is left must be spaces. A value
        // written one column off therefore fails here even if the three fields look right. Pausing
        // screen 2 puts 1 in column 33, 01 in 62-63 and 002 in 65-67, giving "1|01|002".
        QString rest = e;
        for (auto [c, n] : {std::pair{33, 1}, {62, 2}, {65, 3}})
            col::put(rest, c, n, QString(n, u' '));
        EXPECT_EQ(e.size(), 150);
        EXPECT_EQ(rest.trimmed(), QString()) << e.toStdString();
        return col::get(e, 33, 1) + u'|' + col::get(e, 62, 2).trimmed() + u'|' + col::get(e, 65, 3);
    }
};

// ---- the codes ----------------------------------------------------------------------------------------

struct CodeCase {
    const char *name;
    // Decides where an exit leads: 3 to the queue's exit, 5 to the receiver's, 1 and 9 to the main
    // window's.
    int32_t workMode;
    int16_t screens;
    bool shown;        // Opt_PlayShow(0) 1 with the choice below, else Play_BarScreen below
    int16_t choice;    // the screen choice (0 "All")
    int16_t barScreen; // Play_BarScreen
    bool playing;      // every screen plays before the command
    int16_t stopped;   // this screen (when not 0) is stopped before the command
    // In the rows 0 plays, 1 pauses, 2 stops, 3 and 4 turn the page back and forward, 5 closes, 6
    // minimises, 7 exits, 8 opens the tools, 93 goes black and 99 toggles between play and stop.
    // Other codes do nothing, as the row with 42 shows.
    int16_t code;
    const char *requests; // Screen_PlayRequest of every screen afterwards
    const char *pages;    // current page of every screen afterwards
    int32_t stopMark;     // Play_StopMark afterwards
    const char *log;      // the play-log entry's columns, "" for none
    const char *calls;    // what the bar asked, joined by ","
};

// Two rows worth following: page back on screen 3 wraps from page 1 to the last of three, so the
// pages read "113" and no request is made. Code 99 is logged as the command it turned into, 02 for
// stop or 00 for play, with 1 in the first column, where a direct play or stop has 0. Codes 5 to 8
// write no entry.
const CodeCase Codes[] = {
    {"play_shown_all", 1, 3, true, 0, 2, true, 0, 0, "000", "111", 0, "0||000", ""},
    {"pause_shown_one", 1, 3, true, 2, 1, true, 0, 1, "010", "111", 0, "1|01|002", ""},
    {"stop_shown_all", 1, 3, true, 0, 1, true, 0, 2, "222", "111", 2, "0||000", ""},
    {"stop_hidden_acts_on_the_bar_screen", 1, 3, false, 0, 3, true, 0, 2, "002", "111", 2, "0||003", ""},
    {"page_back_shown_one", 1, 3, true, 3, 1, false, 0, 3, "000", "113", 0, "1|04|003", ""},
    {"page_forward_hidden", 9, 3, false, 0, 2, false, 0, 4, "000", "121", 0, "1|05|002", ""},
    {"black_shown_one", 1, 3, true, 2, 1, true, 0, 93, "020", "111", 3, "1|03|002", ""},
    {"toggle_all_into_stop", 1, 3, true, 0, 1, true, 0, 99, "222", "111", 2, "1|02|000", ""},
    {"toggle_all_into_play", 1, 3, true, 0, 1, false, 0, 99, "000", "111", 0, "1|00|000", ""},
    {"toggle_hidden_all_choice_acts_on_the_bar_screen", 1, 3, false, 0, 2, true, 0, 99, "020", "111", 2,
     "1|02|002", ""},
    {"toggle_a_stopped_screen_plays_it", 1, 3, true, 2, 1, true, 2, 99, "000", "111", 0, "1|00|002", ""},
    {"one_screen_stop", 1, 1, true, 1, 1, true, 0, 2, "2", "1", 2, "0||001", ""},
    {"close_editor", 1, 3, true, 2, 1, true, 0, 5, "222", "111", 1, "", "hide,timer off"},
    {"close_receiver", 5, 1, true, 1, 1, true, 0, 5, "2", "1", 1, "", "hide,timer off"},
    {"close_stage_text", 9, 3, false, 0, 1, true, 0, 5, "222", "111", 1, "", "hide,timer off"},
    {"minimise", 1, 3, true, 0, 1, true, 0, 6, "000", "111", 0, "", "minimise"},
    {"exit_editor", 1, 3, true, 0, 1, true, 0, 7, "000", "111", 0, "", "main exit"},
    {"exit_queue_player", 3, 3, true, 0, 1, true, 0, 7, "000", "111", 0, "", "queue exit"},
    {"exit_receiver", 5, 3, true, 0, 1, true, 0, 7, "000", "111", 0, "", "receiver exit"},
    {"exit_stage_text", 9, 3, true, 0, 1, true, 0, 7, "000", "111", 0, "", "main exit"},
    {"tools", 1, 3, true, 0, 1, true, 0, 8, "000", "111", 0, "", "tools"},
    {"unknown_code", 1, 3, true, 0, 1, true, 0, 42, "000", "111", 0, "", ""},
};

class PlayBarCodes : public PlayBarTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(PlayBarCodes, CarryOutTheirCommandOnTheTarget)
{
    const CodeCase &c = GetParam();
    screens(c.screens, 3);
    everywhere();
    timersOn();
    if (c.playing) {
        QM_Playing(0, 0);
        run(100);
    }
    sys().Sys_WorkMode = c.workMode;
    Screen_Add(0);
    playBar().Bar_Loaded = true;
    cfg().Opt_PlayShow[0] = c.shown ? 1 : 0;
    // Choosing an entry also sets Play_BarScreen, with "All" setting it to 1. The row's own bar
    // screen is therefore stored after this call; the other way round it would be overwritten.
    ComboScreen_Click(c.choice);
    startup().Play_BarScreen = c.barScreen;
    // Makes one screen look stopped while the others play on. With screen 2 as the target, code 99
    // must then choose play by that screen's state and not by play-out as a whole.
    if (c.stopped) {
        play::Screen_Playing(c.stopped) = 0;
        play::Play_Request(c.stopped, 2, 2);
    }
    // Drops what the preparation asked for. No virtual time runs after the click, so the requests
    // are seen as the command left them, before the engine takes them.
    bar.clear();
    ImageKey_Click(c.code);

    EXPECT_EQ(requests(), QString::fromLatin1(c.requests));
    EXPECT_EQ(pages(), QString::fromLatin1(c.pages));
    EXPECT_EQ(Play_StopMark(), c.stopMark);
    EXPECT_EQ(bar.join(u','), QString::fromLatin1(c.calls));
    if (*c.log) {
        ASSERT_EQ(logs.size(), 1);
        EXPECT_EQ(logColumns(logs.at(0)), QString::fromLatin1(c.log));
    } else {
        EXPECT_TRUE(logs.isEmpty());
    }
    // The close also drops the bar's shown flag. Work mode 3 closes in another way and has its own
    // cases below.
    if (c.code == 5)
        EXPECT_EQ(cfg().Opt_PlayShow[0], 0);
}

// The row names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Codes, PlayBarCodes, ::testing::ValuesIn(Codes),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlayBarTest, NoRecordWhileTheRunLogIsOff)
{
    screens(1, 1);
    cfg().Opt_Log = 0;
    // Switching the log off must not stop the command: the pause request still arrives.
    ImageKey_Click(1);
    EXPECT_EQ(play::Screen_PlayRequest(1), 1);
    EXPECT_TRUE(logs.isEmpty());
}

TEST_F(PlayBarTest, CloseInTheEditorBringsTheEditorBackAtTheNextSystemTick)
{
    screens(2, 1);
    everywhere();
    timersOn();
    layout().Cur_Screen = 2;
    QM_Playing(0, 0);
    run(100);
    Screen_Add(0);
    cfg().Opt_PlayShow[0] = 1;
    calls.clear();
    ImageKey_Click(5);
    // Right after the click the close has merely left its mark, 1, as the row close_editor shows.
    // The system tick within this time clears it, ends play-out on both screens and brings the
    // main window back.
    run(500);
    EXPECT_EQ(Play_StopMark(), 0);
    EXPECT_EQ(sys().Play_State, 0);
    EXPECT_EQ(sys().Play_Showing, 0);
    EXPECT_EQ(play::Screen_Playing(1), 0);
    EXPECT_EQ(play::Screen_Playing(2), 0);
    for (const char *c : {"hide 1", "hide 2", "main show", "controls on"})
        EXPECT_TRUE(calls.contains(QString::fromLatin1(c))) << c;
}

// Close in the queue player: control goes back to the queue manager, behind
// the first-level password while the manager's window is hidden.
struct QueueCloseCase {
    const char *name;
    bool managerVisible;
    std::optional<int16_t> answer; // the password's answer; none: no question expected
    bool handedBack;
};

const QueueCloseCase QueueCloses[] = {
    {"manager_visible_asks_nothing", true, std::nullopt, true},
    {"password_accepted", false, 1, true},
    {"password_refused", false, 0, false},
};

class PlayBarQueueClose : public PlayBarTest, public ::testing::WithParamInterface<QueueCloseCase> {};

TEST_P(PlayBarQueueClose, HandsControlBackToTheQueueManager)
{
    const QueueCloseCase &c = GetParam();
    screens(2, 1);
    everywhere();
    QM_Playing(0, 0);
    sys().Sys_WorkMode = 3;
    cfg().Opt_PlayShow[0] = 1;
    // Column 10 holds "1" while the bar has control; the hand-over sets it to "0", and a refused
    // password leaves it.
    col::put(queue::queueState().Queue_OptString, 10, 1, QStringLiteral("1"));
    playBar().hooks.Queue_Visible = [&] { return c.managerVisible; };
    int asked = 0;
    msgBox().PassUser_Ask = [&](int16_t level, int16_t action) {
        ++asked;
        EXPECT_EQ(level, 0);
        EXPECT_EQ(action, 0);
        // In the row that expects no question, this would accept one asked by mistake and the
        // hand-over would look right. The count of questions is what catches it.
        return c.answer.value_or(1);
    };
    ImageKey_Click(5);
    EXPECT_EQ(asked, c.answer ? 1 : 0);
    EXPECT_EQ(col::get(queue::queueState().Queue_OptString, 10, 1), c.handedBack ? "0" : "1");
    // The queue manager is shown before the bar hides. After a refusal nothing is asked of any
    // window.
    EXPECT_EQ(bar.join(u','), c.handedBack ? "queue show,hide,timer off" : "");
    EXPECT_EQ(cfg().Opt_PlayShow[0], c.handedBack ? 0 : 1);
    EXPECT_EQ(requests(), "00") << "the queue player's screens play on";
    EXPECT_EQ(Play_StopMark(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayBarQueueClose, ::testing::ValuesIn(QueueCloses),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- the screen choice --------------------------------------------------------------------------------

TEST_F(PlayBarTest, ScreenChoiceMarksDisabledScreensAndFollowsTheMainWindow)
{
    lang().Sys_Lang[0] = 2052;
    // Stops here if the language text is not loaded, instead of failing later on an entry that
    // merely lacks its mark.
    ASSERT_EQ(QM_ProPlay_Lang_Text(2776), QStringLiteral("停用"));
    screens(3, 1);
    const char *names[] = {"Front", "Hall", "Gate"};
    for (int16_t s = 1; s <= 3; ++s)
        cfg().Screen_Rec[s].Name = QString::fromLatin1(names[s - 1]);
    disable(2);
    layout().Cur_Screen = 3;
    Screen_Add(0);
    EXPECT_EQ(playBar().Bar_Entries, (QStringList{"All", "1.Front", "2.(停用)Hall", "3.Gate"}));
    EXPECT_EQ(playBar().Bar_Choice, 3);
    EXPECT_TRUE(playBar().Bar_ChoiceShown);

    // Mode 1 rewrites the entries in place; the choice stays.
    cfg().Screen_Rec[1].Name = QStringLiteral("Stage");
    // With mode 0 the new current screen would become the choice, so the 3 expected below shows
    // that mode 1 leaves it alone.
    layout().Cur_Screen = 1;
    Screen_Add(1);
    EXPECT_EQ(playBar().Bar_Entries.value(1), QStringLiteral("1.Stage"));
    EXPECT_EQ(playBar().Bar_Choice, 3);

    // A disabled screen stays selectable; "All" sets the bar's screen to 1.
    playBar().Bar_Loaded = true;
    ComboScreen_Click(2);
    EXPECT_EQ(startup().Play_BarScreen, 2);
    ComboScreen_Click(0);
    EXPECT_EQ(startup().Play_BarScreen, 1);
    EXPECT_EQ(PlayBar_Counter(1), QStringLiteral("1/1"));

    // One screen: the choice is hidden and on screen 1.
    screens(1, 1);
    Screen_Add(0);
    EXPECT_EQ(playBar().Bar_Entries.size(), 2);
    EXPECT_EQ(playBar().Bar_Choice, 1);
    EXPECT_FALSE(playBar().Bar_ChoiceShown);
}

TEST_F(PlayBarTest, AScreenFiveHundredAndTwelvePixelsWideIsEnabledAndPlays)
{
    screens(2, 1, QSize(512, 64));
    QString &info = cfg().Screen_Rec[1].ScreenInfo;
    info = QString(200, u' ');
    col::put(info, 1, 24, QStringLiteral("000100000000000512000064"));
    // The width 000512 fills columns 13 to 18, which puts its digit 1 in column 17. This makes
    // sure the test really has a "1" there, so that code taking this column for the disabled mark
    // would fail. The rest of the record, from column 25 on, is blank.
    ASSERT_EQ(col::get(info, 17, 1), QStringLiteral("1"));
    everywhere();
    EXPECT_FALSE(Screen_Disabled(1));
    EXPECT_EQ(Screen_EntryText(1), QStringLiteral("1.") + cfg().Screen_Rec[1].Name);
    QM_Playing(0, 0);
    EXPECT_EQ(play::Screen_Playing(1), 1);
    cfg().Opt_PlayShow[0] = 0;
    startup().Play_BarScreen = 1;
    ImageKey_Click(1);
    EXPECT_EQ(requests(), QStringLiteral("10"));
}

TEST_F(PlayBarTest, APressOnAPlayOutWindowSelectsItsScreenAndRaisesTheShownBar)
{
    screens(3, 1);
    Screen_Add(0);
    cfg().Opt_PlayShow[0] = 0;
    PlayBar_ScreenSelect(3);
    EXPECT_EQ(startup().Play_BarScreen, 3);
    EXPECT_TRUE(bar.isEmpty()) << "a hidden bar stays as it is";
    cfg().Opt_PlayShow[0] = 1;
    PlayBar_ScreenSelect(2);
    EXPECT_EQ(startup().Play_BarScreen, 2);
    EXPECT_EQ(playBar().Bar_Choice, 2);
    EXPECT_EQ(bar, (QStringList{"raise"}));
    // There are three screens, so a number beyond them changes nothing.
    PlayBar_ScreenSelect(9);
    EXPECT_EQ(startup().Play_BarScreen, 2);
}

// ---- place, showing, closing ------------------------------------------------------------------------

TEST(PlayBarPlace, StoredPlacesAtOrOffTheDisplaysEdgesAreDefaulted)
{
    // The default is 50 from the left and 120 above the bottom, here 1080 - 120 = 960, and each
    // axis is replaced by itself. A left of 0, of -250 or less, or of 1920 and more becomes 50,
    // while -249 and 1919 stay. A top of 0, of -40 or less, or of 1080 and more becomes 960, while
    // -39 and 1079 stay.
    const QSize d(1920, 1080);
    struct Case {
        QPoint stored, placed;
    } cases[] = {
        {{0, 0}, {50, 960}},         {{-250, 300}, {50, 300}},     {{-249, -39}, {-249, -39}},
        {{1920, 1080}, {50, 960}},   {{1919, 1079}, {1919, 1079}}, {{1921, 1081}, {50, 960}},
        {{700, -40}, {700, 960}},    {{300, 500}, {300, 500}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PlayBar_PlaceDefault(c.stored, d), c.placed) << c.stored.x() << ',' << c.stored.y();
}

TEST_F(PlayBarTest, LoadStoresTheDefaultedPlaceAndShowAndCloseKeepTheFlagAndTimer)
{
    screens(1, 1);
    // Fixes the display size so that the expected place does not depend on the machine. Only the
    // left of 0 is replaced; the top of 400 lies within 720 and stays.
    playBar().hooks.Display_Size = [] { return QSize(1280, 720); };
    QPoint at;
    playBar().hooks.Window_Move = [&](QPoint p) { at = p; };
    cfg().Opt_PlayLeft[0] = 0;
    cfg().Opt_PlayTop[0] = 400;
    PlayBar_Load();
    EXPECT_EQ(at, QPoint(50, 400));
    EXPECT_EQ(cfg().Opt_PlayLeft[0], 50);
    EXPECT_EQ(bar, QStringList()) << "loaded hidden";

    // With this option the bar is still shown, flagged and given its timer, and minimised as the
    // last step.
    cfg().Opt_HidePlayer = 1;
    LIST_UpDn_ShowForm();
    EXPECT_EQ(cfg().Opt_PlayShow[0], 1);
    EXPECT_EQ(bar, (QStringList{"show", "timer on", "minimise"}));
    bar.clear();
    playBar().hooks.Window_Pos = [] { return QPoint(333, 444); };
    PlayBar_Close();
    EXPECT_EQ(bar, (QStringList{"hide", "timer off"}));
    EXPECT_EQ(cfg().Opt_PlayShow[0], 0);
    EXPECT_EQ(QPoint(cfg().Opt_PlayLeft[0], cfg().Opt_PlayTop[0]), QPoint(333, 444));
}

TEST_F(PlayBarTest, TheTimerAnimatesAndCountsPagesOnlyWhilePlaying)
{
    screens(2, 12);
    everywhere();
    startup().Play_BarScreen = 2;
    layout().Screen_CurPage[2] = 3;
    int refreshed = 0;
    playBar().hooks.Picture_Refresh = [&] { ++refreshed; };
    TimerTime_Timer();
    EXPECT_EQ(refreshed, 0) << "nothing changes while nothing plays";
    sys().Play_State = 1;
    TimerTime_Timer();
    EXPECT_EQ(playBar().Bar_Counter, QStringLiteral("3/12"));
    EXPECT_EQ(playBar().Move_Phase[0], 1);
    TimerTime_Timer();
    EXPECT_EQ(playBar().Move_Phase[0], 0);
    // A third tick while playing leaves the phase at 1 again. Without it the phase would already
    // be 0 and the reset after the stop could not be seen.
    TimerTime_Timer();
    sys().Play_State = 0;
    TimerTime_Timer();
    EXPECT_EQ(playBar().Move_Phase[0], 0);
    EXPECT_EQ(playBar().Bar_Counter, QStringLiteral("3/12")) << "the counter keeps its last text";
    // Three ticks while playing and the one after the stop, which puts the phase back; the very
    // first tick found nothing to change.
    EXPECT_EQ(refreshed, 4);
    EXPECT_TRUE(playBar().Counter_White);
    LabKey_Click();
    EXPECT_FALSE(playBar().Counter_White);
}

} // namespace
