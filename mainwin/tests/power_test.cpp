// Timed monitor power and the brightness schedule on virtual time: the real
// play control, timers and engine, the monitors through the platform's fake.
#include "mainwin/power.h"

#include "mainwin/shutdown.h"
#include "mainwin/tests/play_fixture.h"
#include "platform/monitorpower.h"
#include "platform/paths.h"
#include "services/lang.h"
#include "services/runlog.h"

#include <QDateTime>
#include <QTemporaryDir>

using namespace qm;
using namespace qm::mainwin;

namespace {

const QDate Day(2026, 3, 2);

class PowerTest : public test::PlayTest {
protected:
    std::shared_ptr<MonitorPowerFake> monitors = std::make_shared<MonitorPowerFake>();
    QStringList panels; // what the message panels were asked, in order
    QStringList exits;

    void SetUp() override
    {
        PlayTest::SetUp();
        monitors = std::make_shared<MonitorPowerFake>();
        panels.clear();
        exits.clear();
        calls.clear();
        monitorPower().impl = monitors;
        PowerHooks &h = powerHooks();
        h.Panel_Show = [this](int16_t s) { panels << QStringLiteral("show %1").arg(s); };
        h.Panel_Text = [this](int16_t s, const QString &t) {
            panels << QStringLiteral("text %1|").arg(s) + t;
        };
        h.Panel_Hide = [this](int16_t s) { panels << QStringLiteral("hide %1").arg(s); };
        play::playState().hooks.Exit_Program = [this] { exits << QStringLiteral("exit"); };
        screens(2, 1);
        everywhere();
        cfg().Opt_Power = 1;
    }
    // Power pair i (0 .. 2): on and off time.
    void pair(int i, const char *on, const char *off)
    {
        col::put(cfg().OptionString, 70 + 10 * i, 5, QString::fromLatin1(on));
        col::put(cfg().OptionString, 75 + 10 * i, 5, QString::fromLatin1(off));
    }
    void at(const QTime &t, const QDate &d = Day) { clock::setVirtualWallTime(QDateTime(d, t)); }
    void playOut()
    {
        timersOn();
        QM_Playing(0, 0);
        run(1000);
        ASSERT_EQ(sys().Play_State, 1);
        ASSERT_EQ(sys().Play_Showing, 1);
    }
    // The panel texts of screen s, with repeats dropped.
    QStringList countdown(int16_t s) const
    {
        QStringList out;
        const QString head = QStringLiteral("text %1|").arg(s);
        for (const QString &p : panels) {
            if (p.startsWith(head) && (out.isEmpty() || out.last() != p.mid(head.size())))
                out << p.mid(head.size());
        }
        return out;
    }
    int blacks(int16_t s) const { return int(calls.count(QStringLiteral("black %1").arg(s))); }
};

} // namespace

// Pair 1 on 08:00, off 22:00: at 22:00 every panel counts down from 10 to 1 in
// half-second ticks, then playing stops, the screens go black and the
// monitors to low power; at 08:00 they come on and playing starts again.
TEST_F(PowerTest, OffAtTenOClockCountsDownThenOnAtEight)
{
    pair(0, "08:00", "22:00");
    at(QTime(21, 59, 58));
    playOut();
    EXPECT_TRUE(panels.isEmpty());
    run(1500); // 22:00 has come
    EXPECT_EQ(powerState().Power_State, 11);
    EXPECT_EQ(panels.mid(0, 2), (QStringList{"show 1", "show 2"}));
    run(12000);
    QStringList expected;
    for (int n = 10; n >= 1; --n)
        expected << QLatin1Char(' ') + QString::number(n) + QLatin1Char(' ') + QM_ProPlay_Lang_Text(1587);
    EXPECT_EQ(countdown(1), expected);
    EXPECT_EQ(countdown(2), expected);
    // Half-second ticks: each number but the first shows twice.
    EXPECT_EQ(panels.count(QStringLiteral("text 1|") + expected.first()), 1);
    EXPECT_EQ(panels.count(QStringLiteral("text 1|") + expected.last()), 2);
    EXPECT_TRUE(panels.contains(QStringLiteral("hide 1")));
    EXPECT_TRUE(panels.contains(QStringLiteral("hide 2")));
    EXPECT_EQ(powerState().Power_State, 1);
    EXPECT_EQ(sys().Play_State, 0);
    EXPECT_EQ(play::Screen_Playing(1), 0);
    EXPECT_EQ(play::Screen_Playing(2), 0);
    EXPECT_GE(blacks(1), 1);
    EXPECT_GE(blacks(2), 1);
    EXPECT_EQ(monitors->calls, (std::vector<int16_t>{1, 1}));
    EXPECT_TRUE(exits.isEmpty());
    EXPECT_EQ(exitState().Sys_ExitAction, 0);

    // The rest of the night passes (the wall clock is put on).
    at(QTime(7, 59, 59), Day.addDays(1));
    run(500);
    EXPECT_EQ(monitors->calls.size(), 2u);
    run(1000);
    EXPECT_EQ(powerState().Power_State, 0);
    EXPECT_EQ(monitors->calls, (std::vector<int16_t>{1, 1, -1, -1}));
    run(1000);
    EXPECT_EQ(sys().Play_State, 1);
    EXPECT_GT(play::Screen_Playing(1), 0);
    EXPECT_GT(play::Screen_Playing(2), 0);
}

// Off action "1": after the countdown and the stop the program ends with cause
// 10, which shuts the machine down.
TEST_F(PowerTest, OffActionOneEndsTheProgramWithCauseTen)
{
    pair(1, "08:00", "22:00");
    col::put(cfg().OptionString, 65, 1, QStringLiteral("1"));
    at(QTime(21, 59, 59));
    playOut();
    run(13000);
    EXPECT_EQ(powerState().Power_State, 1);
    EXPECT_FALSE(exits.isEmpty());
    EXPECT_EQ(exitState().Sys_ExitAction, 10);
    EXPECT_FALSE(monitors->calls.empty());
    EXPECT_EQ(monitors->calls.front(), 1);
}

// A screen started again while the monitors are off (as the play-control
// block starts one) plays on, and its later stop neither blacks it, nor
// switches the monitors again, nor ends the program.
TEST_F(PowerTest, ScreenStartedWhileTheMonitorsAreOffIsNotBlackedAgain)
{
    pair(0, "08:00", "22:00");
    col::put(cfg().OptionString, 65, 1, QStringLiteral("1"));
    at(QTime(21, 59, 59));
    playOut();
    run(13000);
    ASSERT_EQ(powerState().Power_State, 1);
    const size_t switched = monitors->calls.size();
    const int blacked = blacks(1);
    exits.clear();
    exitState().Sys_ExitAction = 0;
    play::Screen_Playing(1) = 1;
    QM_ZPlaying_Play_Start(1);
    play::Play_Timer(1, true);
    run(2000);
    EXPECT_GT(play::Screen_Playing(1), 0);
    QM_ProPlay_Screen_Play_Key(2, 1);
    run(2000);
    EXPECT_EQ(play::Screen_Playing(1), 0);
    EXPECT_EQ(blacks(1), blacked);
    EXPECT_EQ(monitors->calls.size(), switched);
    EXPECT_TRUE(exits.isEmpty());
    EXPECT_EQ(exitState().Sys_ExitAction, 0);
}

// Times that never act: a pair of equal times, an off time while nothing
// plays, and the power function switched off.
TEST_F(PowerTest, EqualPairNothingPlayingOrSwitchOffDoNothing)
{
    struct Case {
        const char *name;
        const char *on, *off;
        bool play;
        int16_t power;
    } const cases[] = {
        {"equal pair", "22:00", "22:00", true, 1},
        {"nothing plays", "08:00", "22:00", false, 1},
        {"function off", "08:00", "22:00", true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ctx().reset();
        SetUp();
        pair(0, c.on, c.off);
        cfg().Opt_Power = c.power;
        at(QTime(21, 59, 59));
        if (c.play) {
            playOut();
        } else {
            timersOn();
            run(1000);
        }
        run(70000);
        EXPECT_EQ(powerState().Power_State, 0);
        EXPECT_TRUE(panels.isEmpty());
        EXPECT_TRUE(monitors->calls.empty());
        EXPECT_EQ(sys().Play_State, c.play ? 1 : 0);
    }
}

// The power state is its own value: the queue player's configuration write
// (exit cause 3) during the countdown and while the monitors are off stops
// neither the power-off nor the power-on.
TEST_F(PowerTest, ExitCauseThreeLeavesTheTimedPowerRunning)
{
    pair(2, "08:00", "22:00");
    at(QTime(21, 59, 59));
    playOut();
    run(1000);
    ASSERT_EQ(powerState().Power_State, 11);
    exitState().Sys_ExitAction = 3;
    run(12000);
    EXPECT_EQ(powerState().Power_State, 1);
    EXPECT_EQ(monitors->calls, (std::vector<int16_t>{1, 1}));
    EXPECT_GE(blacks(1), 1);
    exitState().Sys_ExitAction = 0;
    exitState().Sys_ExitAction = 3;
    at(QTime(7, 59, 59), Day.addDays(1));
    run(2000);
    EXPECT_EQ(powerState().Power_State, 0);
    EXPECT_EQ(monitors->calls, (std::vector<int16_t>{1, 1, -1, -1}));
}

// Without monitor power (no X server, XWayland, no DPMS) nothing is switched
// and the run log says so once a run.
TEST_F(PowerTest, MonitorPowerNotAvailableIsLoggedOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    path::setAppPath(dir.path());
    monitorPower().impl = std::make_shared<MonitorPowerFake>(false);
    for (int16_t s : {1, 2, 1})
        Monitor_Power(s, 1);
    Monitor_Power(1, -1);
    QFile log(QM_RunLog_Path(QDate::currentDate().year()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QString text = QString::fromLocal8Bit(log.readAll());
    EXPECT_EQ(text.count(QStringLiteral("Monitor power not available")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("(fake)"))) << text.toStdString();
}

namespace {

class BrightTest : public PowerTest {
protected:
    std::vector<int> sent; // brightness values handed to the LED link
    bool takes = true;     // the controller takes what it is sent

    void SetUp() override
    {
        PowerTest::SetUp();
        sent.clear();
        takes = true;
        sys().Sys_Variant = 18;
        cfg().Opt_BrightMode = 0;
        powerHooks().LedCard_Usb_Do = [this](int16_t action) {
            EXPECT_EQ(action, 2);
            EXPECT_EQ(powerState().Bright_Auto, 1);
            sent.push_back(powerState().Bright_Value);
            return takes;
        };
    }
    // Brightness row r: start, end, brightness, on.
    void row(int r, const char *start, const char *end, int value, bool on = true)
    {
        QString &m = cfg().Opt_ModeString;
        const int at = 15 + 15 * r;
        col::put(m, at, 5, QString::fromLatin1(start));
        col::put(m, at + 5, 5, QString::fromLatin1(end));
        col::put(m, at + 10, 3, col::digits(value, 3));
        col::put(m, at + 13, 1, on ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Ticks of the schedule at a minute while something plays.
    void ticks(const QTime &t, int n = 3)
    {
        sys().Play_State = 1;
        timers().Play_ComDelay = 0;
        at(t);
        for (int i = 0; i < n; ++i)
            QM__MDI_Bright_Timer();
    }
};

} // namespace

// Rows 00:00-06:00 and 18:00-00:00: at 23:59 the second applies (its end is
// 24:00), at 00:00 the first; each is sent once while it is the row sent last.
// A row whose start equals its end is never sent, but 00:00-00:00 covers the
// whole day.
TEST_F(BrightTest, RowsByTheMinute)
{
    struct Case {
        const char *name;
        std::vector<std::tuple<const char *, const char *, int>> rows;
        QTime now;
        std::vector<int> sent;
    } const cases[] = {
        {"23:59 in the evening row", {{"00:00", "06:00", 10}, {"18:00", "00:00", 200}}, QTime(23, 59), {200}},
        {"00:00 in the night row", {{"00:00", "06:00", 10}, {"18:00", "00:00", 200}}, QTime(0, 0), {10}},
        {"06:00 in neither", {{"00:00", "06:00", 10}, {"18:00", "00:00", 200}}, QTime(6, 0), {}},
        {"whole day", {{"00:00", "00:00", 77}}, QTime(12, 34), {77}},
        {"whole day at midnight", {{"00:00", "00:00", 77}}, QTime(0, 0), {77}},
        {"equal times never", {{"06:00", "06:00", 50}}, QTime(6, 0), {}},
        {"first covering row", {{"08:00", "20:00", 30}, {"10:00", "12:00", 40}}, QTime(11, 0), {30}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ctx().reset();
        SetUp();
        for (size_t r = 0; r < c.rows.size(); ++r)
            row(int(r), std::get<0>(c.rows[r]), std::get<1>(c.rows[r]), std::get<2>(c.rows[r]));
        ticks(c.now);
        EXPECT_EQ(sent, c.sent);
    }
}

TEST_F(BrightTest, RowIsSentAgainAfterAnotherRowOrAPlayPreparation)
{
    row(0, "00:00", "06:00", 10);
    row(1, "18:00", "00:00", 200);
    ticks(QTime(23, 59));
    ticks(QTime(0, 0));
    ticks(QTime(0, 1));
    EXPECT_EQ(sent, (std::vector<int>{200, 10}));
    EXPECT_EQ(powerState().Bright_RowSent, (std::array<int16_t, 5>{1, 0, 0, 0, 0}));
    // Each play preparation clears the marks: the row goes out again.
    QM_PLAY_Init();
    EXPECT_EQ(powerState().Bright_RowSent, (std::array<int16_t, 5>{}));
    ticks(QTime(0, 2));
    EXPECT_EQ(sent, (std::vector<int>{200, 10, 10}));
}

TEST_F(BrightTest, RefusedSendIsTriedAgainAtTheNextTick)
{
    row(0, "00:00", "00:00", 64);
    takes = false;
    ticks(QTime(9, 0), 3);
    EXPECT_EQ(sent, (std::vector<int>{64, 64, 64}));
    EXPECT_EQ(powerState().Bright_RowSent[0], 0);
    takes = true;
    ticks(QTime(9, 0), 2);
    EXPECT_EQ(sent.size(), 4u);
    EXPECT_EQ(powerState().Bright_RowSent[0], 1);
}

// Nothing is sent: another variant, brightness mode 1 or 2, nothing playing,
// the link's start delay, a row switched off; without a link, nothing is taken.
TEST_F(BrightTest, ScheduleSendsNothingOutsideItsConditions)
{
    struct Case {
        const char *name;
        std::function<void()> set;
    } const cases[] = {
        {"variant 17", [] { sys().Sys_Variant = 17; }},
        {"mode 1", [] { cfg().Opt_BrightMode = 1; }},
        {"mode 2", [] { cfg().Opt_BrightMode = 2; }},
        {"row off", [this] { row(0, "00:00", "00:00", 64, false); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ctx().reset();
        SetUp();
        row(0, "00:00", "00:00", 64);
        c.set();
        ticks(QTime(9, 0));
        EXPECT_TRUE(sent.empty());
    }
    ctx().reset();
    SetUp();
    row(0, "00:00", "00:00", 64);
    at(QTime(9, 0));
    sys().Play_State = 0;
    QM__MDI_Bright_Timer();
    sys().Play_State = 1;
    timers().Play_ComDelay = 2;
    QM__MDI_Bright_Timer();
    EXPECT_TRUE(sent.empty());
    powerHooks().LedCard_Usb_Do = nullptr;
    ticks(QTime(9, 0));
    EXPECT_EQ(powerState().Bright_RowSent[0], 0);
    EXPECT_EQ(powerState().Bright_Auto, 0);
    EXPECT_FALSE(QM_ProPlay_LedCard_Usb_Do(2));
}

// The schedule runs in the system timer while the screens play out, once the
// LED link's start delay is over (three page-timer seconds).
TEST_F(BrightTest, SystemTimerSendsTheRowInPlayOutMode)
{
    row(2, "21:00", "23:00", 150);
    at(QTime(22, 0));
    playOut();
    EXPECT_TRUE(sent.empty()); // the start delay
    run(4000);
    EXPECT_EQ(sent, (std::vector<int>{150}));
}
