// The main window's timers on virtual time: the play timers fire when the
// engine needs a step (every millisecond while an effect steps each
// millisecond, a few times a second on a still page), the page timer's
// seconds, the system timer's completion of a stop (kept while an engine
// has not acted yet) and its start actions, the refresh and Flash timers'
// passes over the screens, the idle pointer, the password expiry and the
// play log hand-over.
#include "mainwin/tests/play_fixture.h"

#include "mainwin/variant.h"
#include "render/paint.h"
#include "services/playlog.h"
#include "services/textfields.h"

#include <QImage>

#include <array>

using namespace qm;
using namespace qm::mainwin;
using qm::test::cols;
using qm::test::MoveParams;
using qm::test::moveText;
using qm::test::PageSetup;

namespace {

class TimersTest : public qm::test::PlayTest {};

TEST_F(TimersTest, PlayTimersStepWhenTheEngineNeedsIt)
{
    screens(2, 1);
    // Screen 1 moves its item in one pixel a millisecond; screen 2 shows a
    // still item for good.
    window(1, 0, 1, {.effect = 101, .interval = 0, .seconds = 30, .pixels = 1}, 1);
    window(1, 0, 1, {.effect = 1, .seconds = 0}, 2);
    timersOn();
    QM_Playing(0, 0);
    run(5);
    ASSERT_EQ(play::Win_Phase(0, 1, 1), 0);
    const uint64_t before = timers().Play_Steps;
    run(10);
    ASSERT_EQ(play::Win_Phase(0, 1, 1), 0);
    EXPECT_GE(timers().Play_Steps - before, 10u); // one step each millisecond for screen 1
    // Once the move is in, both screens are still: a few steps a second.
    ASSERT_GE(runUntilTrue([] { return play::Win_Phase(0, 1, 1) == 1; }, 5000), 0);
    run(100);
    const uint64_t still = timers().Play_Steps;
    run(10000);
    EXPECT_LE(timers().Play_Steps - still, 2u * 10 * 1000 / play::Step_Poll + 100);
    EXPECT_EQ(play::Win_Phase(0, 1, 2), 1);
}

TEST_F(TimersTest, PageTimeInSecondsEndsAtItsTenthTick)
{
    screens(1, 2);
    setPage(
        1,
        {.mode = QStringLiteral("1"), .rounds = QStringLiteral("00"), .seconds = QStringLiteral("00000010")});
    everywhere({.seconds = 60});
    timersOn();
    run(300); // the page timer's phase: its ticks fall 700 ms after the start
    QM_Playing(0, 0);
    const int64_t turned = runUntilTrue([&] { return curPage(1) == 2; }, 20000);
    // The tenth tick after the start, and the step right after it.
    EXPECT_GE(turned, 10000);
    EXPECT_LE(turned, 10001);
}

TEST_F(TimersTest, StopIsCompletedOnlyOnceTheEnginesHaveCarriedItOut)
{
    screens(2, 1);
    everywhere();
    timersOn();
    QM_Playing(0, 0);
    run(100);
    // The request is there, but no screen has stepped since.
    for (int16_t s = 1; s <= 2; ++s)
        play::Play_Request(s, 2, 2);
    Play_StopMark() = 2;
    TimerSystem_Timer();
    EXPECT_EQ(Play_StopMark(), 2); // kept, not dropped
    EXPECT_EQ(sys().Play_State, 1);
    run(501);
    EXPECT_EQ(play::Screen_Playing(1), 0);
    EXPECT_EQ(play::Screen_Playing(2), 0);
    EXPECT_EQ(Play_StopMark(), 0);
    EXPECT_EQ(sys().Play_State, 0);
}

// The shift marks of variant 24 (the day change at 06:00, the shifts at
// 14:00 and 22:00) read the platform's wall clock, as every other timer does.
TEST_F(TimersTest, ShiftMarksFollowThePlatformsWallClock)
{
    screens(1, 1);
    everywhere();
    sys().Sys_Variant = 24;
    sys().Play_Showing = 1;
    const QDate day(2021, 3, 4);
    struct Step {
        QTime at;
        int16_t pending;
    } steps[] = {{QTime(5, 59, 30), 0}, {QTime(6, 0, 5), 1},   {QTime(6, 0, 40), 0},
                 {QTime(13, 59), 0},    {QTime(14, 0, 1), 1},  {QTime(22, 0, 59), 1}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.at.toString().toStdString());
        timers().Shift_Pending = 0;
        clock::setVirtualWallTime(QDateTime(day, s.at));
        TimerSystem_Timer();
        EXPECT_EQ(timers().Shift_Pending, s.pending);
    }
    EXPECT_EQ(timers().Shift_Day, day) << "the day of the 06:00 mark";
    clock::setVirtualWallTime(QDateTime());
}

TEST_F(TimersTest, StartActionsRunAtTheFirstSystemTickAfterEachStartUp)
{
    screens(1, 1);
    everywhere();
    view().Sys_Ready = 0;
    cfg().Opt_AutoPlay[1] = 1;
    timersOn();
    run(499);
    EXPECT_EQ(sys().Play_State, 0);
    run(1);
    EXPECT_EQ(sys().Play_State, 1);
    EXPECT_EQ(view().Sys_Ready, -1);
    EXPECT_EQ(sys().Sys_Started, -1);
    // A console loaded later clears the flag: the next tick acts again.
    QM_ProPlay_Screen_Play_Key(2, 0);
    run(1000);
    ASSERT_EQ(sys().Play_State, 0);
    view().Sys_Ready = 0;
    run(500);
    EXPECT_EQ(sys().Play_State, 1);
    // Without automatic play nothing starts.
    QM_ProPlay_Screen_Play_Key(2, 0);
    run(1000);
    cfg().Opt_AutoPlay[1] = 0;
    view().Sys_Ready = 0;
    run(500);
    EXPECT_EQ(sys().Play_State, 0);
    EXPECT_EQ(view().Sys_Ready, -1);
}

// The start actions run no event loop; should something under them let a
// system tick run all the same (a box that waits for its OK before the play
// has started), that tick leaves them to the tick that runs them: the play
// starts once, and the play-out windows are not built and started a second
// time under the picture the first start already shows.
TEST_F(TimersTest, StartActionsRunOnceWhenTheSystemTimerFiresAgainWhileTheyRun)
{
    screens(1, 1);
    everywhere();
    view().Sys_Ready = 0;
    cfg().Opt_AutoPlay[1] = 1;
    int ticksInside = 0, yields = 0;
    clock::setYieldHook([&] { ++yields; });
    const auto shown = mainwin::playControlHooks().Playing_Show;
    mainwin::playControlHooks().Playing_Show = [&, shown](int16_t s, const QRect &r, bool top) {
        if (ticksInside == 0 && view().Sys_Ready == 0) {
            ++ticksInside;
            TimerSystem_Timer();
        }
        shown(s, r, top);
    };
    timersOn();
    run(500);
    ASSERT_EQ(ticksInside, 1);
    EXPECT_EQ(yields, 0) << "the start actions ran the event loop";
    EXPECT_EQ(sys().Play_State, 1);
    EXPECT_EQ(calls.filter(QStringLiteral("show 1")).size(), 1) << qPrintable(calls.join(u'\n'));
    EXPECT_EQ(view().Sys_Ready, -1);
    // The next start-up's actions run again.
    clock::setYieldHook(nullptr);
    QM_ProPlay_Screen_Play_Key(2, 0);
    run(1000);
    ASSERT_EQ(sys().Play_State, 0);
    calls.clear();
    view().Sys_Ready = 0;
    run(500);
    EXPECT_EQ(sys().Play_State, 1);
    EXPECT_EQ(calls.filter(QStringLiteral("show 1")).size(), 1) << qPrintable(calls.join(u'\n'));
}

TEST_F(TimersTest, MarqueeTurnsOneCharacterATick)
{
    variant().Sys_Marquee = QStringLiteral("ABC");
    QStringList shown;
    timerHooks().Marquee_Show = [&](const QString &t) { shown << t; };
    timersOn();
    run(1500);
    EXPECT_EQ(shown, (QStringList{"BCA", "CAB", "ABC"}));
}

TEST_F(TimersTest, RefreshCountsStaysOfEnabledScreensOnly)
{
    screens(2, 1);
    everywhere({.seconds = 5});
    timersOn();
    QM_Playing(0, 0);
    run(520); // the first tick after the controls were built passes the screens over
    ASSERT_EQ(play::Win_Phase(0, 1, 1), 1);
    EXPECT_EQ(play::Win_StayLeft(0, 1, 1), 10.0f);
    std::vector<int16_t> hosted;
    timerHooks().Hosted_Refresh = [&](int16_t s) { hosted.push_back(s); };
    disable(2);
    run(1000); // two refresh ticks
    EXPECT_EQ(play::Win_StayLeft(0, 1, 1), 8.0f);
    EXPECT_EQ(play::Win_StayLeft(0, 1, 2), 10.0f);
    EXPECT_EQ(hosted, (std::vector<int16_t>{1, 1}));
    // Tables sized anew under a tick: that tick ends, the next goes on.
    screenTables().Screen_Resized = 1;
    TimerPlay_Timer();
    EXPECT_EQ(screenTables().Screen_Resized, 0);
    EXPECT_EQ(play::Win_StayLeft(0, 1, 1), 8.0f);
}

TEST_F(TimersTest, FlashTimerStepsTheOtherScreensWhileOneIsPaused)
{
    screens(3, 1);
    for (int16_t s = 1; s <= 3; ++s) {
        window(1, 0, 1, {}, s);
        setColumns(layout().Page_Rec(1, s).FileInfo(itemSlot(0, 0)), 1, 2, QStringLiteral("08"));
        setColumns(layout().Page_Rec(1, s).FileInfo(itemSlot(0, 0)), 62, 3, QStringLiteral("002"));
        Win_TimeStart(0, 1, s) = 0;
        play::Win_StayLeft(0, 1, s) = 4;
    }
    startup().Play_ScreenFirst = 1;
    startup().Play_ScreenLast = 3;
    sys().Play_State = 1;
    std::vector<int16_t> stepped;
    timerHooks().Flash_Step = [&](int16_t s, int16_t L, int16_t, int16_t w, int16_t) {
        EXPECT_EQ(L, 1);
        EXPECT_EQ(w, 0);
        stepped.push_back(s);
    };
    play::Screen_PlayRequest(1) = 1;
    play::Screen_PauseDone(1) = 1;
    play::Screen_PageJump(3) = 1;
    TimerMove_Timer();
    EXPECT_EQ(stepped, (std::vector<int16_t>{2}));
    // A window whose hosted item is not running is passed over.
    Win_TimeStart(0, 1, 2) = -1;
    stepped.clear();
    TimerMove_Timer();
    EXPECT_TRUE(stepped.empty());
}

TEST_F(TimersTest, FlashTimerRunsOnlyWithAFlashHandler)
{
    timersOn();
    EXPECT_FALSE(timers().moveOn);
    Timers_Disable();
    timerHooks().Flash_Step = [](int16_t, int16_t, int16_t, int16_t, int16_t) {};
    timersOn();
    EXPECT_TRUE(timers().moveOn);
}

TEST_F(TimersTest, PointerHidesAfterTheIdleSecondsAndAPressShowsIt)
{
    screens(1, 1);
    everywhere();
    cfg().Opt_PageCheck = 2;
    bool pressed = false;
    timerHooks().Mouse_Pressed = [&] { return pressed; };
    std::vector<bool> pointer;
    playControlHooks().Playing_Pointer = [&](int16_t, bool idle) { pointer.push_back(idle); };
    timersOn();
    QM_Playing(0, 0); // hides the pointer at once
    timers().Play_MousePointer = 0;
    startup().Sys_TimeStart = clock::tick64();
    run(2000);
    EXPECT_EQ(timers().Play_MousePointer, 0); // 2 s are not more than 2 s
    run(1000);
    EXPECT_EQ(timers().Play_MousePointer, 99);
    pressed = true;
    run(1000);
    EXPECT_EQ(timers().Play_MousePointer, 0);
    // A press at the tick at which the idle time would run out keeps it shown.
    run(3000);
    EXPECT_EQ(timers().Play_MousePointer, 0);
    EXPECT_EQ(pointer, (std::vector<bool>{false, true, false}));
}

TEST_F(TimersTest, RememberedPasswordsAreForgottenOnceAfterTheClearSeconds)
{
    cfg().Opt_PageCheck2 = 3;
    TimersState &t = timers();
    t.Pass_Remembered[2][4] = -1;
    timersOn();
    run(2000);
    EXPECT_EQ(t.Pass_Remembered[2][4], -1);
    run(1000);
    EXPECT_EQ(t.Pass_Remembered[2][4], 0);
    t.Pass_Remembered[2][4] = -1; // accepted again without a reset of the count
    run(5000);
    EXPECT_EQ(t.Pass_Remembered[2][4], -1);
    // With no clear seconds they are never forgotten.
    cfg().Opt_PageCheck2 = 0;
    t.Pass_ClearCount = 0;
    run(5000);
    EXPECT_EQ(t.Pass_Remembered[2][4], -1);
}

TEST_F(TimersTest, StartRecordIsWrittenOnceByTheFirstStepAfterAStart)
{
    screens(2, 1);
    everywhere();
    playLog().Play_LogText = QStringLiteral("entry");
    int records = 0;
    timerHooks().PlayLog_Add = [&](int16_t code, const QString &, const QString &entry) {
        EXPECT_EQ(code, 0);
        EXPECT_EQ(entry, QStringLiteral("entry"));
        ++records;
    };
    for (int16_t log : {int16_t(0), int16_t(1)}) {
        SCOPED_TRACE(log);
        cfg().Opt_Log = log;
        records = 0;
        playLog().Play_LogStart = 0;
        playLog().Play_LogTextLast.clear();
        QM_Playing(0, 0);
        run(10);
        EXPECT_EQ(records, log);
        EXPECT_EQ(playLog().Play_LogStart, t0 + now() - 10 + 1);
        EXPECT_EQ(playLog().Play_LogStop, playLog().Play_LogStart);
        EXPECT_EQ(playLog().Play_LogTextLast, col::fixed(QStringLiteral("entry"), 150));
        QM_ProPlay_Screen_Play_Key(2, 0);
        run(10);
        QM_Playing(1, 0);
    }
}

} // namespace

TEST_F(TimersTest, ClockOnTheEditorsCanvasShowsItsTimeWhileNothingPlays)
{
    screens(1, 1, QSize(240, 60));
    window(1, 0, 1);
    PageRecord &rec = layout().Page_Rec(1, 1);
    rec.WinWidth(0) = 240;
    rec.WinHeight(0) = 60;
    ItemTexts &it = rec.item(itemSlot(0, 0));
    it.FileInfo = cols(200, {{1, QStringLiteral("10")}, {4, QStringLiteral("00000000")}});
    it.FileFont = cols(100, {{1, QStringLiteral("Arial")},
                             {21, QStringLiteral("024")},
                             {28, QStringLiteral("00FFFFFF")},
                             {45, QStringLiteral("22")}});
    it.FileText = QStringLiteral("#H:#N:#S");
    textFields().Now = [this] {
        return QDateTime(QDate(2024, 5, 7), QTime(10, 0, 0)).addMSecs(qint64(now()));
    };
    ASSERT_EQ(Screen_FormKind(), Form_Canvas);
    QM_Program_Screen_Controls(1, 0);
    Win_Controls(0, 1, 1).WinBox->setVisible(true);
    const ControlForm &canvas = Screen_Form(1, Form_Canvas);
    timersOn();
    run(1000); // the first refresh tick after the build passes the screen over
    std::vector<QImage> seen;
    for (int k = 0; k < 4; ++k) {
        run(1000);
        seen.push_back(QM_Render_Form_Image(canvas, QSize(240, 60)));
    }
    ASSERT_EQ(sys().Play_State, 0);
    for (size_t k = 1; k < seen.size(); ++k)
        EXPECT_NE(seen[k], seen[k - 1]) << k;
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

// ---- the frame timer -----------------------------------------------------------------

namespace {

// A play of two screens of 240 x 60, each a page that repeats with three
// windows of two items; every item brings its own colour and white text.
struct FramePlay {
    const char *name;
    std::array<std::array<int, 2>, 3> effects; // per window, per item
    int interval = 0;                          // ms between steps
    int pixels = 1;                            // a step
    int seconds = 0;                           // stay
    int stayMode = 0;                          // 1 blink
    float zoom = 1;
    // Every family draws its steps from the progress alone and steps every
    // millisecond: the play timers tick far less often than every step.
    bool fewerTicks = false;
    // Screen 1 paused at this moment (ms from the start) for this long.
    uint64_t pauseAt = 0, pauseFor = 0;
};

const FramePlay FramePlays[] = {
    {"MoveEveryMillisecond", {{{100, 102}, {101, 103}, {103, 100}}}, 0, 1, 0, 0, 1, true},
    {"DisplayAndCover", {{{200, 311}, {205, 302}, {210, 306}}}, 0, 2, 0, 0, 1, true},
    {"FadesAndStill", {{{700, 701}, {703, 700}, {701, 1}}}, 0, 9, 0, 0, 1, true},
    {"BuiltOnEarlierSteps", {{{400, 503}, {605, 601}, {406, 500}}}, 0, 2},
    {"IntervalBetweenFrames", {{{102, 207}, {300, 101}, {704, 100}}}, 7, 3},
    {"IntervalAboveAFrame", {{{100, 200}, {301, 103}, {700, 102}}}, 23, 4},
    {"RandomChoice", {{{0, 21}, {25, 0}, {27, 23}}}, 0, 2},
    {"StaysAndBlinks", {{{101, 1}, {202, 100}, {1, 300}}}, 0, 3, 1, 1},
    {"Zoomed", {{{100, 203}, {302, 102}, {700, 101}}}, 5, 2, 0, 0, 1.5f},
    {"PausedInTheMiddleOfAnEffect", {{{100, 201}, {700, 103}, {305, 102}}}, 0, 1, 0, 0, 1, false, 1207, 733},
};

class FramesTest : public qm::test::PlayTest {
protected:
    static constexpr QSize Size{240, 60};

    void layoutFor(const FramePlay &c)
    {
        screens(2, 1, Size);
        sys().Play_Zoom = c.zoom;
        const QRect places[3] = {QRect(0, 0, 120, 60), QRect(120, 0, 120, 30), QRect(120, 30, 120, 30)};
        const char *backs[2][3] = {{"000000FF", "00FF0000", "0000FF00"},
                                   {"0000FFFF", "00FF00FF", "00808080"}};
        for (int16_t s = 1; s <= 2; ++s) {
            setPage(1, {.mode = QStringLiteral("2")}, s);
            for (int16_t w = 0; w < 3; ++w) {
                window(1, w, 2, {}, s);
                PageRecord &rec = layout().Page_Rec(1, s);
                rec.WinLeft(w) = places[w].x();
                rec.WinTop(w) = places[w].y();
                rec.WinWidth(w) = places[w].width();
                rec.WinHeight(w) = places[w].height();
                for (int i = 0; i < 2; ++i) {
                    ItemTexts &it = rec.item(itemSlot(i, w));
                    it.FileInfo =
                        cols(200, {{1, QStringLiteral("01")}, {4, QString::fromLatin1(backs[i][w])}});
                    it.FileMove = moveText({.effect = c.effects[size_t(w)][size_t(i)],
                                            .stayMode = c.stayMode,
                                            .interval = c.interval,
                                            .seconds = c.seconds,
                                            .pixels = c.pixels});
                    it.FileFont = cols(100, {{1, QStringLiteral("Arial")},
                                             {21, QStringLiteral("016")},
                                             {28, QStringLiteral("00FFFFFF")},
                                             {45, QStringLiteral("22")}});
                    it.FileText = QStringLiteral("s%1 w%2 i%3").arg(s).arg(w).arg(i);
                }
            }
        }
    }

    // Screen 1's pause, as the play command gives it.
    void events(const FramePlay &c, uint64_t t)
    {
        if (c.pauseFor == 0)
            return;
        if (t == c.pauseAt || t == c.pauseAt + c.pauseFor) {
            play::Play_Request(1, t == c.pauseAt ? 1 : 0);
            mainwin::TimerPlayRun_Wake(1);
        }
    }

    static ControlForm *shownForm(int16_t s)
    {
        const auto &forms = screenRender(s).forms;
        return forms[size_t(Screen_FormKind())].get();
    }
};

// The pictures the windows show at each display frame are those the play
// shows when every step presents at once, at the same moment; a window
// repaints at most once a frame.
TEST_F(FramesTest, FramesShowWhatEveryStepShowsAtTheSameMoments)
{
    constexpr uint64_t Length = 4000;
    for (const FramePlay &c : FramePlays) {
        SCOPED_TRACE(c.name);
        // Presents paced by the frame timer: the picture of each present.
        struct Present {
            uint64_t at;
            QImage picture;
        };
        std::array<std::vector<Present>, 3> paced;
        qm::ctx().reset();
        SetUp();
        layoutFor(c);
        mainwin::TimerFrame_Install();
        renderState().hooks.Form_Update = [&](ControlForm &form) {
            if (form.kind == Screen_FormKind() && form.screen >= 1 && form.screen <= 2)
                paced[size_t(form.screen)].push_back({now(), QM_Render_Form_Image(form, Size)});
        };
        timersOn();
        QM_Playing(0, 0);
        const uint64_t start = now();
        for (uint64_t t = start; t < start + Length; ++t) {
            run(1);
            events(c, now() - start);
        }
        const uint64_t steps = timers().Play_Steps;
        ASSERT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();

        // Every step presented at once, looked at every millisecond.
        qm::ctx().reset();
        SetUp();
        layoutFor(c);
        timersOn();
        QM_Playing(0, 0);
        ASSERT_EQ(now(), start);
        std::array<size_t, 3> next{};
        std::array<QImage, 3> shown, before;
        int frames = 0, changes = 0;
        for (uint64_t t = start; t < start + Length; ++t) {
            run(1);
            events(c, now() - start);
            if (Present_FrameNext(t0 + now()) != t0 + now())
                continue;
            ++frames;
            for (int16_t s = 1; s <= 2; ++s) {
                // The picture shown at this frame: the last present up to now.
                const std::vector<Present> &list = paced[size_t(s)];
                size_t &k = next[size_t(s)];
                while (k < list.size() && list[k].at <= now())
                    shown[size_t(s)] = list[k++].picture;
                ControlForm *form = shownForm(s);
                ASSERT_NE(form, nullptr);
                const QImage every = QM_Render_Form_Image(*form, Size);
                ASSERT_EQ(shown[size_t(s)], every) << "screen " << s << " at " << now() << " ms";
                changes += every != before[size_t(s)];
                before[size_t(s)] = every;
            }
        }
        EXPECT_GT(frames, int(Length) * 59 / 1000);
        // The play moved: new pictures at many frames.
        EXPECT_GT(changes, 16);
        // At most one present a frame for each screen.
        for (int16_t s = 1; s <= 2; ++s) {
            const std::vector<Present> &list = paced[size_t(s)];
            for (size_t k = 1; k < list.size(); ++k)
                EXPECT_GT(Present_FrameBegin(t0 + list[k].at), Present_FrameBegin(t0 + list[k - 1].at))
                    << "screen " << s << " presents at " << list[k - 1].at << " and " << list[k].at << " ms";
        }
        if (c.fewerTicks) {
            EXPECT_LT(steps, timers().Play_Steps / 2);
        }
    }
}

} // namespace
