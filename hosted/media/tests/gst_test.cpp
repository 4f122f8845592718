// The GStreamer back-end with short generated clips, headless (the view is
// an off-screen widget; the sound goes wherever the machine has, or to the
// silent sink).
#include "hosted/media/gstbackend.h"
#include "hosted/media/tests/clips.h"
#include "hosted/media/videoview.h"
#include "platform/clock.h"
#include "tests/support/testsupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qm::media;
using qm::test::ClipRecipe;
using qm::test::makeClip;

namespace {

// A clip that could not be made is reported here without ending the test, since a fatal assertion
// cannot be used in a function that returns a value. The URL is then empty.
QUrl clipUrl(const ClipRecipe &recipe)
{
    QString why;
    const QString file = makeClip(recipe, &why);
    EXPECT_FALSE(file.isEmpty()) << qPrintable(why);
    return QUrl::fromLocalFile(file);
}

// Runs the event loop until done() or ms have passed; done()'s last answer.
template <class F> bool waitFor(F done, int ms)
{
    QElapsedTimer t;
    t.start();
    // The condition is asked before the time, so one that already holds succeeds at once, even
    // with ms at 0.
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        // The events must run here, or what the player hands to this thread would never arrive;
        // the short sleep keeps the loop from spinning.
        qm::clock::yieldEvents();
        QThread::msleep(5);
    }
    return true;
}

// The condition never holds, so this runs events for the whole time and the result means nothing.
void pump(int ms)
{
    waitFor([] { return false; }, ms);
}

// img must not be null, because a null image has no pixel to read.
QRgb centre(const QImage &img)
{
    return img.pixel(img.width() / 2, img.height() / 2);
}

// Close enough to colour after a lossy round trip.
bool near(QRgb a, QRgb b)
{
    // The limit of 40 per channel still tells the play list's colours apart: any two of them
    // differ by 0xFF - 0x40 = 191 in two channels.
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
           std::abs(qBlue(a) - qBlue(b)) < 40;
}

class GstMedia : public ::testing::Test {
protected:
    // The back-end is made directly, not through mediaBackend(), so an installed fake plays no
    // part here.
    void SetUp() override { backend = createGstBackend(); }
    std::shared_ptr<MediaBackend> backend;
};

} // namespace

TEST_F(GstMedia, OpensAFilePlaysItToItsEndAndDrawsItsPictures)
{
    struct Case {
        const char *name;
        ClipRecipe recipe;
    };
    const Case cases[] = {
        {"H.264 and AAC in MP4",
         ClipRecipe{1500, QSize(320, 240), QStringLiteral("smpte"), QStringLiteral("mp4")}},
        {"MPEG-4 and MP3 in AVI",
         ClipRecipe{1500, QSize(160, 120), QStringLiteral("#20C0FF"), QStringLiteral("avi")}},
        {"sound only MP3", ClipRecipe{1500, QSize(), {}, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.resize(400, 300);
        auto p = backend->createPlayer();
        QString why;
        ASSERT_TRUE(p->open(clipUrl(c.recipe), &why)) << qPrintable(why);
        EXPECT_EQ(p->state(), PlayerState::Paused);
        // The length is not exactly 1500: at 25 pictures a second the recipe gives 1500 * 25 /
        // 1000 = 37 whole pictures, which is 1480 ms, and encoded sound comes in whole frames too.
        EXPECT_NEAR(double(p->duration()), 1500.0, 120.0);
        EXPECT_EQ(p->hasVideo(), !c.recipe.size.isEmpty());
        EXPECT_EQ(p->videoSize(), c.recipe.size.isEmpty() ? QSize() : c.recipe.size);
        p->setVideoWindow(&parent, QRect(10, 20, 200, 150));
        p->play();
        EXPECT_EQ(p->state(), PlayerState::Playing);
        int64_t last = 0;
        bool forward = true;
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(waitFor(
            [&] {
                const int64_t pos = p->position();
                // Once false, forward stays false, so a single step back anywhere in the run is
                // caught after the wait.
                forward = forward && pos >= last;
                last = pos;
                return p->atEnd();
            },
            6000));
        EXPECT_TRUE(forward);
        EXPECT_GT(t.elapsed(), 1100); // real time, not as fast as it decodes
        EXPECT_EQ(p->state(), PlayerState::Stopped);
        EXPECT_NEAR(double(p->position()), double(p->duration()), 120.0);
        auto *view = parent.findChild<VideoView *>();
        if (c.recipe.size.isEmpty()) {
            // Sound alone may leave the window without a view or with one that never got a
            // picture; both are right.
            EXPECT_TRUE(!view || view->frameCount() == 0);
        } else {
            ASSERT_NE(view, nullptr);
            // About 37 pictures are due; the lower bound leaves room for some dropped on a slow
            // machine.
            EXPECT_GT(view->frameCount(), 20);
            EXPECT_EQ(view->geometry(), QRect(10, 20, 200, 150));
            // The picture keeps the file's own size, whatever the size of the place it is drawn
            // in.
            EXPECT_EQ(view->frame().size(), c.recipe.size);
            if (c.recipe.picture.startsWith(u'#')) {
                EXPECT_TRUE(near(centre(view->frame()), qRgb(0x20, 0xC0, 0xFF)));
            }
        }
        // Played again after its end, from the start.
        QElapsedTimer again;
        again.start();
        p->play();
        EXPECT_FALSE(p->atEnd());
        pump(300);
        // A player that went on from the old end would stand near 1500 here, while one that began
        // again is at about 300. The timer starts before play(), so it also covers the time the
        // restart takes.
        EXPECT_LT(p->position(), again.elapsed() + 200);
        p->close();
        EXPECT_EQ(p->state(), PlayerState::Stopped);
        EXPECT_EQ(p->duration(), -1);
    }
}

TEST_F(GstMedia, SeekPauseResumeAndRate)
{
    auto p = backend->createPlayer();
    ASSERT_TRUE(p->open(clipUrl(ClipRecipe{3000}), nullptr));
    p->seek(1500);
    // A seek need not have landed when seek() returns, so the position is polled until it is near
    // the target.
    ASSERT_TRUE(waitFor([&] { return std::abs(p->position() - 1500) < 60; }, 2000)) << p->position();
    EXPECT_EQ(p->state(), PlayerState::Paused);
    p->play();
    pump(400);
    p->pause();
    pump(100);
    const int64_t paused = p->position();
    // About 400 ms of play from 1500 gives roughly 1900; the wide range allows for a slow start
    // and a late pause.
    EXPECT_GT(paused, 1550);
    EXPECT_LT(paused, 2700);
    pump(400);
    EXPECT_EQ(p->state(), PlayerState::Paused);
    // 40 ms is one picture at 25 a second, the most a paused player may seem to move.
    EXPECT_NEAR(double(p->position()), double(paused), 40.0);
    // Twice as fast: the position runs ahead of the clock.
    p->setRate(2.0);
    QElapsedTimer t;
    t.start();
    p->play();
    pump(300);
    const int64_t ran = p->position() - paused;
    EXPECT_GT(double(ran), 1.3 * double(t.elapsed()) - 100.0) << ran << " ms in " << t.elapsed();
    ASSERT_TRUE(waitFor([&] { return p->atEnd(); }, 4000));
    // A seek after the end leaves the end, paused where it went.
    p->seek(500);
    EXPECT_FALSE(p->atEnd());
    EXPECT_EQ(p->state(), PlayerState::Paused);
}

TEST_F(GstMedia, RepeatingClipStartsAgainByItself)
{
    QWidget parent;
    auto p = backend->createPlayer();
    ASSERT_TRUE(p->open(clipUrl(ClipRecipe{800, QSize(160, 120), QStringLiteral("#FFFFFF")}), nullptr));
    p->setVideoWindow(&parent, QRect(0, 0, 160, 120));
    p->setLooping(true);
    p->play();
    int wraps = 0;
    int64_t last = 0;
    waitFor(
        [&] {
            const int64_t pos = p->position();
            // Only a drop of more than 300 ms counts as a new round, so small jitter in the
            // reported position is not taken for one.
            if (pos + 300 < last)
                ++wraps;
            last = pos;
            return p->atEnd();
        },
        2900);
    EXPECT_FALSE(p->atEnd());
    EXPECT_EQ(p->state(), PlayerState::Playing);
    // 2900 ms hold 3.6 rounds of 800 ms, so three wraps are expected; one either way allows for
    // start-up time and restarts.
    EXPECT_GE(wraps, 2);
    EXPECT_LE(wraps, 4);
    // Repeat off: it ends at the end of the round it is in.
    p->setLooping(false);
    EXPECT_TRUE(waitFor([&] { return p->atEnd(); }, 2000));
}

TEST_F(GstMedia, FileThatCannotBeDecodedFailsToOpenWithAReason)
{
    const QUrl files[] = {
        QUrl::fromLocalFile(qm::test::makeBrokenClip()),
        QUrl::fromLocalFile(QStringLiteral("/nonexistent/clip.mp4")),
    };
    for (const QUrl &u : files) {
        SCOPED_TRACE(qPrintable(u.toString()));
        QWidget parent;
        auto p = backend->createPlayer();
        QString why;
        EXPECT_FALSE(p->open(u, &why));
        EXPECT_FALSE(why.isEmpty());
        // Calls on a player whose open failed must do nothing: no state change, no end reported
        // and no length.
        p->setVideoWindow(&parent, QRect(0, 0, 10, 10));
        p->play();
        p->seek(100);
        EXPECT_EQ(p->state(), PlayerState::Stopped);
        EXPECT_FALSE(p->atEnd());
        EXPECT_EQ(p->duration(), -1);
        // The same player opens a good file afterwards.
        EXPECT_TRUE(p->open(clipUrl(ClipRecipe{500}), &why)) << qPrintable(why);
    }
}

TEST_F(GstMedia, FileWithSpecialCharactersInItsNameOpensByItsUri)
{
    const QString src = makeClip(ClipRecipe{500});
    ASSERT_FALSE(src.isEmpty());
    // Each odd character has a meaning elsewhere: in a URL "#" starts a fragment and "%" an
    // escape, and in a pipeline text "!" links elements and "name=" sets a property. The file
    // opens only if the path is encoded by fromLocalFile() and handed on as a URI.
    const QString odd = QFileInfo(src).dir().filePath(QStringLiteral("a clip #1 ! name=x 100%.mp4"));
    // QFile::copy() does not overwrite, so a copy left by an earlier run of this test in the same
    // process has to go first.
    QFile::remove(odd);
    ASSERT_TRUE(QFile::copy(src, odd));
    auto p = backend->createPlayer();
    QString why;
    EXPECT_TRUE(p->open(QUrl::fromLocalFile(odd), &why)) << qPrintable(why);
    EXPECT_GT(p->duration(), 0);
}

TEST_F(GstMedia, PlayListOfThreeClipsInOneViewPlaysInOrderWithoutBlankingTheView)
{
    const QRgb colours[] = {qRgb(0xFF, 0x40, 0x40), qRgb(0x40, 0xFF, 0x40), qRgb(0x40, 0x40, 0xFF)};
    QList<QUrl> list;
    // qRgb() sets the alpha byte to 0xFF; the mask drops it, which leaves the six digits
    // makeClip() expects, such as "#ff4040".
    for (QRgb c : colours)
        list << clipUrl(
            ClipRecipe{700, QSize(160, 120), QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QChar(u'0'))});
    QWidget parent;
    parent.resize(320, 240);
    VideoView *view = nullptr;
    std::unique_ptr<MediaPlayer> p;
    int n = 0;
    for (const QUrl &u : list) {
        SCOPED_TRACE(n);
        // The window's next file: the old player closed, the new one opened.
        if (p)
            p->close();
        // The new player is made before the assignment deletes the old one, so for a moment both
        // exist and the old one's deletion must not disturb the view.
        p = backend->createPlayer();
        if (view) {
            // isVisibleTo() is asked, not isVisible(), because parent is never shown and
            // isVisible() would be false whatever the view does.
            EXPECT_TRUE(view->isVisibleTo(&parent)); // the last picture stays up
            EXPECT_TRUE(near(centre(view->frame()), colours[n - 1]));
        }
        // The window may be given before or after the file is opened.
        if (n == 1)
            p->setVideoWindow(&parent, QRect(0, 0, 320, 240));
        ASSERT_TRUE(p->open(u, nullptr));
        // The second file, n == 1, got its window before its open; the first and third get theirs
        // here.
        if (n != 1)
            p->setVideoWindow(&parent, QRect(0, 0, 320, 240));
        if (view) {
            EXPECT_EQ(VideoView::of(&parent), view); // one view for all files
        }
        view = VideoView::of(&parent);
        p->play();
        ASSERT_TRUE(waitFor([&] { return p->atEnd(); }, 3000));
        // The end may be reported just before the last picture is drawn, so the events run a
        // little longer.
        pump(20);
        EXPECT_TRUE(near(centre(view->frame()), colours[n]));
        ++n;
    }
    p.reset();
    EXPECT_TRUE(view->isVisibleTo(&parent));
    // With no player to follow, the view goes after a while.
    EXPECT_TRUE(waitFor([&] { return !view->isVisibleTo(&parent); }, 5000));
}

TEST_F(GstMedia, ClosingWhilePlayingKeepsTheLastPicture)
{
    QWidget parent;
    parent.resize(160, 120);
    auto p = backend->createPlayer();
    ASSERT_TRUE(p->open(clipUrl(ClipRecipe{800, QSize(160, 120), QStringLiteral("#FFFFFF")}), nullptr));
    p->setVideoWindow(&parent, QRect(0, 0, 160, 120));
    p->setLooping(true);
    p->play();
    // 1200 ms is well into the second round of the 800 ms clip, so the close comes while pictures
    // are still arriving.
    pump(1200);
    p->close();
    p.reset();
    // Anything still queued by the closed player is delivered now, before the view is checked.
    pump(50);
    auto *view = parent.findChild<VideoView *>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisibleTo(&parent));
    EXPECT_TRUE(near(centre(view->frame()), qRgb(0xFF, 0xFF, 0xFF)));
    // grab() paints the view, so this checks what is drawn and not only the picture it stores.
    const QImage shown = view->grab().toImage();
    EXPECT_TRUE(near(centre(shown), qRgb(0xFF, 0xFF, 0xFF)));
}

TEST_F(GstMedia, HidingTheVideoHidesThePictureLeftBehindByAClose)
{
    QWidget parent;
    auto p = backend->createPlayer();
    ASSERT_TRUE(p->open(clipUrl(ClipRecipe{500, QSize(160, 120), QStringLiteral("#FFFFFF")}), nullptr));
    p->setVideoWindow(&parent, QRect(0, 0, 160, 120));
    // No play() is needed: the picture decoded by the open is enough to bring the view up.
    ASSERT_TRUE(waitFor(
        [&] {
            return parent.findChild<VideoView *>() && parent.findChild<VideoView *>()->isVisibleTo(&parent);
        },
        2000));
    p->close();
    // The order matters: the player is closed already and must still reach the view it left its
    // picture in.
    p->setVideoVisible(false);
    EXPECT_FALSE(parent.findChild<VideoView *>()->isVisibleTo(&parent));
}

TEST_F(GstMedia, FileCutOffInItsMiddleEndsWhereItBreaks)
{
    const QString whole =
        makeClip(ClipRecipe{2000, QSize(320, 240), QStringLiteral("smpte"), QStringLiteral("avi")});
    ASSERT_FALSE(whole.isEmpty());
    QByteArray bytes = qm::test::readFile(whole);
    // An AVI file carries its index at the end, so the cut takes away the index as well as half of
    // the pictures and sound.
    bytes.truncate(bytes.size() / 2);
    const QString cut = QFileInfo(whole).dir().filePath(QStringLiteral("cut.avi"));
    ASSERT_TRUE(qm::test::writeFile(cut, bytes));
    auto p = backend->createPlayer();
    QString why;
    if (!p->open(QUrl::fromLocalFile(cut), &why)) {
        EXPECT_FALSE(why.isEmpty()); // refusing it is as good as playing its first half
        return;
    }
    p->play();
    EXPECT_TRUE(waitFor([&] { return p->atEnd(); }, 4000));
    EXPECT_EQ(p->state(), PlayerState::Stopped);
}

TEST_F(GstMedia, FileWhoseEndOfStreamIsLostEndsByItsPosition)
{
    const ClipRecipe recipes[] = {
        ClipRecipe{1000, QSize(160, 120), QStringLiteral("smpte"), QStringLiteral("mp4")},
        ClipRecipe{1000, QSize(), {}, {}},
    };
    // Only players opened after this call are affected, so it comes before the first open.
    gstSetLoseEndOfStream(true);
    for (const ClipRecipe &r : recipes) {
        SCOPED_TRACE(r.size.isEmpty() ? "sound only" : "video");
        auto p = backend->createPlayer();
        QString why;
        ASSERT_TRUE(p->open(clipUrl(r), &why)) << qPrintable(why);
        p->play();
        QElapsedTimer t;
        t.start();
        // The guard only: the end comes by the position within about a
        // second of the file's length.
        ASSERT_TRUE(waitFor([&] { return p->atEnd(); }, 20000));
        // The fallback must not cut the file short: an end well before its 1000 ms would fail
        // here.
        EXPECT_GT(t.elapsed(), 800);
        EXPECT_EQ(p->state(), PlayerState::Stopped);
        EXPECT_NEAR(double(p->position()), double(p->duration()), 120.0);
        // Played again from the start, it ends again.
        p->play();
        EXPECT_FALSE(p->atEnd());
        EXPECT_TRUE(waitFor([&] { return p->atEnd(); }, 20000));
    }
    // The setting outlives the players, so it is put back for the tests that follow.
    gstSetLoseEndOfStream(false);
}

TEST_F(GstMedia, CloseWhileOpeningStopsTheWaitAndTheFileIsNotOpened)
{
    const QUrl clip = clipUrl(ClipRecipe{500});
    auto p = backend->createPlayer();
    // The timer can fire only once events run, which first happens inside the wait of the open()
    // below; the inner open() and close() therefore both arrive in the middle of it.
    QTimer::singleShot(0, [&] {
        QString busy;
        EXPECT_FALSE(p->open(clip, &busy)); // one open at a time
        p->close();
    });
    QString why;
    EXPECT_FALSE(p->open(clip, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(p->state(), PlayerState::Stopped);
    EXPECT_EQ(p->duration(), -1);
    // An open given up halfway leaves nothing behind that keeps the same player from opening the
    // file again.
    EXPECT_TRUE(p->open(clip, &why)) << qPrintable(why);
}
