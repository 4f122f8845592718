// The refresh timer's checks with the real music handler and the scripted
// media back-end, on virtual time through the main window's timers: pause
// and resume by the play bar's pause and by a notice, the end of the
// content (played out, at its end position less one), and at the stay's end
// playing again a window's one item against closing one of two.
#include "hosted/mci.h"
#include "hosted/tests/refresh_fixture.h"

using namespace qm;
using qm::test::cols;
using qm::test::MoveParams;

namespace {

class RefreshPlayTest : public qm::test::HostedPlayTest {
protected:
    void SetUp() override
    {
        HostedPlayTest::SetUp();
        hostedScreens(1, 1);
    }
    QString file(const QString &name, int64_t ms) { return musicFile(name, ms); }
    // Window 0 of page 1 with music items playing the given files.
    void music(const QStringList &names, int stay, const QString &end = QStringLiteral("00000000"))
    {
        window(1, 0, int(names.size()), MoveParams{.seconds = stay});
        for (int k = 0; k < names.size(); ++k) {
            ItemTexts &it = layout().Page_Rec(1, 1).item(itemSlot(k, 0));
            it.FileInfo = cols(200, {{1, QStringLiteral("09")},
                                     {47, end},
                                     {55, QStringLiteral("100")},
                                     {58, QStringLiteral("0")}});
            it.FilePath = names[k];
        }
    }
    // Starts playing and waits until window 0's item runs.
    void start()
    {
        timersOn();
        mainwin::QM_Playing(0, 0);
        ASSERT_GE(runUntilTrue([] { return Win_TimeStart(0, 1, 1) != -1; }, 3000), 0);
    }
    media::FakePlayer *player(const QString &path) const { return fake->byPath(path); }
};

TEST_F(RefreshPlayTest, PauseAndResumeByThePlayBarAndByANotice)
{
    const QString song = file(QStringLiteral("song.mp3"), 60000);
    music({QStringLiteral("song.mp3")}, 0);
    start();
    media::FakePlayer *p = player(song);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->state(), media::PlayerState::Playing);

    struct Hold {
        const char *name;
        std::function<void(bool)> set;
    } holds[] = {
        {"play bar pause", [](bool on) { QM_ProPlay_Screen_Play_Key(on ? 1 : 0, 1); }},
        {"notice", [](bool on) { play::Screen_NoticeOnly(1) = on ? 1 : 0; }},
        {"layer held", [](bool on) { play::Win_Suspend(0, 1, 1) = on ? 1 : 0; }},
    };
    for (const Hold &h : holds) {
        SCOPED_TRACE(h.name);
        h.set(true);
        run(500);
        EXPECT_EQ(p->state(), media::PlayerState::Paused);
        EXPECT_EQ(play::Win_HostPaused(0, 1, 1), 1);
        const int64_t at = p->position();
        run(3000); // held: the music stands, and it is paused only once
        EXPECT_EQ(p->position(), at);
        EXPECT_EQ(p->calls().count(QStringLiteral("pause")), int(&h - holds) + 1);
        h.set(false);
        run(500);
        EXPECT_EQ(p->state(), media::PlayerState::Playing);
        EXPECT_EQ(play::Win_HostPaused(0, 1, 1), 0);
    }
}

TEST_F(RefreshPlayTest, AWindowsOneItemPlaysAgainAtItsEnd)
{
    const QString song = file(QStringLiteral("song.mp3"), 3000);
    music({QStringLiteral("song.mp3")}, 0); // stay 0: until the music ends
    start();
    media::FakePlayer *p = player(song);
    ASSERT_NE(p, nullptr);
    run(2000);
    EXPECT_GT(p->position(), 1500);
    // Played out: found at the next tick and played again from its start.
    run(1500);
    media::FakePlayer *q = player(song);
    EXPECT_EQ(q->state(), media::PlayerState::Playing);
    EXPECT_LT(q->position(), 1000);
    EXPECT_NE(Win_TimeStart(0, 1, 1), -1);
}

TEST_F(RefreshPlayTest, OneOfTwoItemsIsClosedAtItsEndAndTheNextOneOpens)
{
    const QString one = file(QStringLiteral("one.mp3"), 3000);
    const QString two = file(QStringLiteral("two.mp3"), 60000);
    music({QStringLiteral("one.mp3"), QStringLiteral("two.mp3")}, 0);
    start();
    media::FakePlayer *p = player(one);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(player(two), nullptr);
    ASSERT_GE(runUntilTrue([&] { return player(two) != nullptr; }, 5000), 0);
    EXPECT_FALSE(p->isOpen());
    EXPECT_EQ(player(two)->state(), media::PlayerState::Playing);
    EXPECT_EQ(play::Win_CurFile(0, 1, 1), 1);
}

struct EarlyEnd {
    const char *name;
    int stay;
    const char *end; // FileInfo 47-54, hundredths
    int64_t endsBy;  // ms after the start by which it has played again
};

class RefreshEarlyEnd : public RefreshPlayTest, public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P(RefreshEarlyEnd, PlaysAgainFromItsStart)
{
    const EarlyEnd &c = GetParam();
    const QString song = file(QStringLiteral("long.mp3"), 60000);
    music({QStringLiteral("long.mp3")}, c.stay, QString::fromLatin1(c.end));
    start();
    media::FakePlayer *p = player(song);
    ASSERT_NE(p, nullptr);
    run(uint64_t(c.endsBy) - 1500);
    EXPECT_GT(p->position(), 500);
    run(1500);
    media::FakePlayer *q = player(song);
    EXPECT_EQ(q->state(), media::PlayerState::Playing);
    EXPECT_LT(q->position(), 1000);
    EXPECT_NE(Win_TimeStart(0, 1, 1), -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefreshEarlyEnd,
                         ::testing::Values(EarlyEnd{"end_position_less_one", 0, "00000200", 2500},
                                           EarlyEnd{"stay_of_3_s", 3, "00000000", 3500}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
