/*
 * Checks the scripted back-end against the player interface, with a virtual clock in place of real
 * time. The fixture installs the fake and scripts three files, two that open and one that fails.
 * The tests take their players from mediaBackend(), as the hosted handlers do, move the clock by
 * hand and compare positions, states and the fake's call log with exact values.
 */
#include "hosted/media/fake.h"

#include "platform/clock.h"
#include "platform/context.h"

#include <gtest/gtest.h>

using namespace qm::media;

namespace {

class FakeMedia : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock starts at 1000, not 0, so a position that mistook the clock's reading for the
        // time played would be 1000 too large.
        qm::clock::useVirtualClock(1000);
        fake = &installFakeBackend();
        fake->setScript(QStringLiteral("/m/a.mp4"), {5000, QSize(640, 360), false, {}});
        fake->setScript(QStringLiteral("/m/bad.mp4"), {5000, QSize(), true, QStringLiteral("broken")});
        // The empty size makes this a file without video; the looping test counts in its 3000 ms.
        fake->setScript(QStringLiteral("/m/song.mp3"), {3000, QSize(), false, {}});
    }
    FakeBackend *fake = nullptr;
};

QUrl file(const char *path)
{
    return QUrl::fromLocalFile(QString::fromLatin1(path));
}

} // namespace

TEST_F(FakeMedia, InstalledBackendServesThePlayersAndResetReturnsToTheRealOne)
{
    EXPECT_EQ(mediaBackend().name(), QStringLiteral("fake"));
    setMediaBackend(nullptr);
    EXPECT_NE(mediaBackend().name(), QStringLiteral("fake"));
    QString why;
    EXPECT_FALSE(mediaBackend().createPlayer()->open(file("/none.mp4"), &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST_F(FakeMedia, PositionFollowsTheClockTimesTheRateAndEndsAtTheLength)
{
    auto p = mediaBackend().createPlayer();
    QString why;
    ASSERT_TRUE(p->open(file("/m/a.mp4"), &why));
    EXPECT_EQ(p->duration(), 5000);
    EXPECT_EQ(p->videoSize(), QSize(640, 360));
    EXPECT_TRUE(p->hasVideo());
    EXPECT_EQ(p->state(), PlayerState::Paused);
    qm::clock::advance(500);
    EXPECT_EQ(p->position(), 0); // not playing yet
    p->play();
    qm::clock::advance(1000);
    EXPECT_EQ(p->position(), 1000);
    p->setRate(2.0);
    qm::clock::advance(1000);
    // 1000 ms of clock at rate 2.0 add 2000 to the 1000 already played.
    EXPECT_EQ(p->position(), 3000);
    p->pause();
    qm::clock::advance(5000);
    EXPECT_EQ(p->position(), 3000);
    EXPECT_EQ(p->state(), PlayerState::Paused);
    p->play();
    qm::clock::advance(1500);
    // 3000 + 1500 * 2 would be 6000, so the position is held at the length, 5000.
    EXPECT_EQ(p->position(), 5000);
    EXPECT_EQ(p->state(), PlayerState::Stopped);
    EXPECT_TRUE(p->atEnd());
    p->seek(1000);
    EXPECT_FALSE(p->atEnd());
    EXPECT_EQ(p->position(), 1000);
    p->play();
    qm::clock::advance(250);
    // The rate outlasts both the end and the seek: 1000 + 250 * 2 = 1500.
    EXPECT_EQ(p->position(), 1500);
}

TEST_F(FakeMedia, LoopingWrapsAroundAndCounts)
{
    auto p = mediaBackend().createPlayer();
    ASSERT_TRUE(p->open(file("/m/song.mp3"), nullptr));
    EXPECT_FALSE(p->hasVideo());
    p->setLooping(true);
    p->play();
    qm::clock::advance(7000);
    // 7000 = 2 * 3000 + 1000: two whole rounds, then 1000 ms into the third.
    EXPECT_EQ(p->position(), 1000);
    EXPECT_EQ(p->state(), PlayerState::Playing);
    EXPECT_FALSE(p->atEnd());
    EXPECT_EQ(fake->last()->loops(), 2);
}

TEST_F(FakeMedia, FileThatFailsGivesItsReasonAndStaysStopped)
{
    auto p = mediaBackend().createPlayer();
    QString why;
    EXPECT_FALSE(p->open(file("/m/bad.mp4"), &why));
    EXPECT_EQ(why, QStringLiteral("broken"));
    p->play();
    qm::clock::advance(1000);
    EXPECT_EQ(p->state(), PlayerState::Stopped);
    EXPECT_EQ(p->position(), 0);
    EXPECT_FALSE(p->atEnd());
}

TEST_F(FakeMedia, CallsAreLoggedPerPlayerAndPlayersOutliveTheirUsers)
{
    {
        auto p = mediaBackend().createPlayer();
        p->open(file("/m/a.mp4"), nullptr);
        p->setVideoWindow(nullptr, QRect());
        p->setVolume(0.5);
        p->setMuted(true);
        p->setLooping(true);
        p->seek(1200);
        p->play();
        p->close();
    }
    auto q = mediaBackend().createPlayer();
    q->open(file("/m/song.mp3"), nullptr);
    q->setVideoPlace(QRect(1, 2, 30, 40));
    q->setVideoVisible(false);

    ASSERT_EQ(fake->players().size(), 2u);
    const FakePlayer *first = fake->byPath(QStringLiteral("/m/a.mp4"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->destroyed());
    // The record is read after its player has gone: the end of the block deleted p, which added
    // the last entry.
    EXPECT_EQ(first->calls(), (QStringList{QStringLiteral("open file:///m/a.mp4"), QStringLiteral("window none"),
                                           QStringLiteral("volume 0.5"), QStringLiteral("mute 1"),
                                           QStringLiteral("loop 1"), QStringLiteral("seek 1200"),
                                           QStringLiteral("play"), QStringLiteral("close"),
                                           QStringLiteral("destroy")}));
    EXPECT_EQ(fake->last()->id(), 2);
    EXPECT_EQ(fake->last()->videoPlace(), QRect(1, 2, 30, 40));
    EXPECT_FALSE(fake->last()->videoVisible());
    EXPECT_EQ(fake->alive(), 1);
    // Lines of the common log start with the player's id, counted from 1.
    EXPECT_EQ(fake->log().last(), QStringLiteral("2 visible 0"));
    EXPECT_EQ(fake->log().first(), QStringLiteral("1 open file:///m/a.mp4"));
}

TEST_F(FakeMedia, PlayerDeletedAfterAResetDoesNoHarm)
{
    auto p = mediaBackend().createPlayer();
    p->open(file("/m/a.mp4"), nullptr);
    // The context is reset while p still lives, so play() and the deletion both run after its
    // state has gone.
    qm::ctx().reset();
    p->play();
    p.reset();
    SUCCEED();
}
