// Pacing: a step with nothing due returns at once, the steps called only
// when due play exactly what a step every millisecond plays, and an idle
// screen needs few steps.
#include "engine/tests/engine_fixture.h"

#include "platform/context.h"

using namespace qm;
using namespace qm::play;
using qm::test::MoveParams;
using qm::test::PageSetup;

namespace {

class PacingTest : public qm::test::EngineTest {
protected:
    // Two screens: three play pages with effects, counts, a blink, a hold
    // and a seconds page, and an insert area taking turns on screen 1.
    void busyLayout()
    {
        screens(2, 3);
        effectSteps = 6;
        for (int16_t s = 1; s <= 2; ++s) {
            window(1, 0, 2, {.effect = 200, .interval = 37, .seconds = 1, .count = 2}, s);
            window(1, 1, 1, {.effect = 300, .stayMode = 1, .interval = 13, .seconds = 2}, s);
            setPage(2, {.hold = QStringLiteral("02")}, s);
            window(2, 0, 3, {.effect = 100, .interval = 21, .seconds = 1}, s);
            setPage(3,
                    {.mode = QStringLiteral("1"),
                     .rounds = QStringLiteral("00"),
                     .seconds = QStringLiteral("00000004")},
                    s);
            window(3, 0, 1, {.effect = 1, .seconds = 0}, s);
            window(3, 1, 1, {.effect = 400, .interval = 50, .seconds = 1}, s);
        }
        window(6, 0, 1, {.effect = 500, .interval = 29, .seconds = 1});
        QString &insert = layout().Page_Rec(6, 1).PageInfo;
        setColumns(insert, 50, 2, QStringLiteral("02"));
    }

    // The play state of every window of both screens, as text.
    QString snapshot()
    {
        QString out;
        for (int16_t s = 1; s <= 2; ++s) {
            out += QStringLiteral("s%1 p%2 t%3 |").arg(s).arg(curPage(s)).arg(Screen_InsertTurn(s));
            for (int16_t L = 0; L < LayerCount; ++L) {
                for (int16_t w = 0; w < 3; ++w) {
                    out += QStringLiteral(" %1/%2/%3/%4/%5/%6/%7")
                               .arg(Win_Run(w, L, s))
                               .arg(Win_CurFile(w, L, s))
                               .arg(Win_FileState(w, L, s))
                               .arg(Win_Phase(w, L, s))
                               .arg(Win_Step(w, L, s))
                               .arg(double(Win_StayLeft(w, L, s)))
                               .arg(Win_EffectPos(w, L, s));
                }
            }
            out += u'\n';
        }
        return out;
    }

    QStringList trace(bool paced, uint64_t ms, uint64_t every)
    {
        QStringList out;
        driver.paced = paced;
        playState().Step_FastPath = paced;
        play();
        for (uint64_t t = 0; t < ms; t += every) {
            run(every);
            out << snapshot();
        }
        return out;
    }
};

TEST_F(PacingTest, PacedStepsPlayWhatEveryMillisecondPlays)
{
    busyLayout();
    const QStringList everyMs = trace(false, 30000, 7);
    const uint64_t allSteps = driver.steps;

    // The same run from a clean state, paced.
    qm::ctx().reset();
    starts.clear();
    driver = PlayDriver();
    SetUp();
    busyLayout();
    const QStringList paced = trace(true, 30000, 7);
    ASSERT_EQ(paced.size(), everyMs.size());
    for (int i = 0; i < paced.size(); ++i)
        ASSERT_EQ(paced[i].toStdString(), everyMs[i].toStdString()) << "at " << (i + 1) * 7 << " ms";
    EXPECT_LT(driver.steps, allSteps / 3);
}

TEST_F(PacingTest, IdleScreensNeedFewSteps)
{
    // Four screens of one page with 31 static text windows.
    screens(4, 1);
    for (int16_t s = 1; s <= 4; ++s)
        for (int16_t w = 0; w < 31; ++w)
            window(1, w, 1, {.effect = 1, .seconds = 0}, s);
    driver.paced = true;
    play();
    run(1000);
    const uint64_t before = driver.steps;
    run(30000);
    // One step per screen per poll interval, and one after each media tick
    // (the endless stays are counted down).
    EXPECT_LE(driver.steps - before, 4 * (30000 / Step_Poll + 30000 / 500 + 1));
    for (int16_t w = 0; w < 31; ++w)
        EXPECT_EQ(Win_Phase(w, 1, 4), 1);
    EXPECT_EQ(effectStarts(1, 30, 4), 1);
}

TEST_F(PacingTest, DueFollowsTheEffectInterval)
{
    screens(1, 1);
    effectSteps = 5;
    window(1, 0, 1, {.effect = 200, .interval = 40, .seconds = 1});
    play();
    run(2); // the first effect step, and a step that finds nothing due
    const uint64_t first = clock::tick64() - 1;
    EXPECT_EQ(QM_ZPlaying_Step_Due(1), first + 40);
    run(39);
    EXPECT_EQ(QM_ZPlaying_Step_Due(1), first + 80);
    // Done: the stay waits for the media timer (at most the poll interval).
    run(200);
    ASSERT_EQ(Win_Phase(0, 1, 1), 1);
    EXPECT_EQ(QM_ZPlaying_Step_Due(1), clock::tick64() + Step_Poll);
    QM_ZPlaying_Step_Wake(1);
    EXPECT_LE(QM_ZPlaying_Step_Due(1), clock::tick64());
}

TEST_F(PacingTest, OutsideChangeIsSeenAtTheNextStep)
{
    screens(1, 1);
    window(1, 0, 1, {.seconds = 60});
    play();
    run(100);
    // A request written straight into the table (not through Play_Request).
    Screen_PlayRequest(1) = 2;
    QM_ZPlaying_Play_Step(1);
    EXPECT_EQ(play::Screen_Playing(1), 0);
}

} // namespace
