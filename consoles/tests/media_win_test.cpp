// The media player window with the scripted player: the files of one choice
// play in order, a file that fails or breaks makes way for the next, closing
// ends the media, and the main window's two entries open the window.
#include "consoles/install.h"
#include "consoles/mediawin.h"
#include "consoles/mediawin_ui.h"
#include "hosted/media/fake.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/variant.h"
#include "platform/clock.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace qm;
using namespace qm::consoles;
using qm::media::FakeScript;

namespace {

// Checks the play list, the window around it and its menu entries against players that log calls
// instead of decoding media. Most tests use a fake back-end with a script for each path and a
// virtual clock; run() advances that clock and polls the list, which is how it notices an ended
// file and opens the next. The last test brings its own back-end, whose open runs a window command
// in the middle of the call. The window and the back-end are reached through shared state, so both
// are set up or removed around each test. The helper below reduces the fake's log to the paths
// opened, failed attempts included.
QStringList opened(const media::FakeBackend &fake)
{
    QStringList out;
    for (const QString &line : fake.log()) {
        const qsizetype at = line.indexOf(QStringLiteral(" open file://"));
        if (at >= 0)
            out << line.mid(at + 13);
    }
    return out;
}

class MediaWinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // From here the players' time moves only by clock::advance, which makes the positions and
        // ends below exact.
        clock::useVirtualClock(1000);
        fake = &media::installFakeBackend();
        // A script holds the length in ms, the picture size (empty for sound), whether opening
        // fails, and the error text for that. The paths are just keys; no such files are made.
        fake->setScript(QStringLiteral("/m/a.mp4"), {3000, QSize(320, 240), false, {}});
        fake->setScript(QStringLiteral("/m/b.avi"), {2000, QSize(320, 240), false, {}});
        fake->setScript(QStringLiteral("/m/song.mp3"), {1500, QSize(), false, {}});
        fake->setScript(QStringLiteral("/m/bad.mp4"), {5000, QSize(), true, QStringLiteral("broken")});
        // Files that fail belong in failures(), not in a box, so the tests that look at errors
        // expect it empty even after failed opens.
        mediaWin().hooks.Error_Box = [this](const QString &t) { errors << t; };
    }
    // The pointer turns null when the window is destroyed, so a test that already closed it leaves
    // nothing to delete here.
    void TearDown() override { delete mediaWin().window.data(); }
    // Runs the play list's timer for ms of virtual time, in 100 ms steps.
    static void run(MediaPlayList &list, int ms)
    {
        // Time is rounded up to whole steps: 250 would advance 300. The clock moves before the
        // poll, so each poll sees the new time.
        for (int t = 0; t < ms; t += 100) {
            clock::advance(100);
            list.Poll();
        }
    }
    media::FakeBackend *fake = nullptr;
    QStringList errors;
};

TEST_F(MediaWinTest, FilesOfOneChoicePlayInOrderPassingOverTheOnesThatFail)
{
    // Indexes count places in files, failed ones included: with {bad, song} the first file playing
    // has index 1. A failed file appears in opens as well as in failures.
    struct Case {
        const char *name;
        QStringList files;
        QStringList opens; // in order
        int failures;
        int firstIndex;  // the first one playing
        int lastIndex;   // when the list is through
        bool breakFirst; // the first file's stream ends early
    };
    const QString a = QStringLiteral("/m/a.mp4"), b = QStringLiteral("/m/b.avi"),
                  song = QStringLiteral("/m/song.mp3"), bad = QStringLiteral("/m/bad.mp4");
    const Case cases[] = {
        {"three in the dialog's order", {b, song, a}, {b, song, a}, 0, 0, 2, false},
        {"a failing file is passed over", {a, bad, b}, {a, bad, b}, 1, 0, 2, false},
        {"a failing first file", {bad, song}, {bad, song}, 1, 1, 1, false},
        {"a broken stream makes way for the next", {a, b}, {a, b}, 0, 0, 1, true},
        {"the same file twice", {song, song}, {song, song}, 0, 0, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The back-end is shared by all cases, so without this opened() would also return the
        // paths of earlier ones.
        fake->clearLog();
        MediaPlayList list;
        list.Play(c.files);
        // Only the first playable file is open at first.
        ASSERT_NE(list.player(), nullptr);
        EXPECT_EQ(list.player()->state(), media::PlayerState::Playing);
        EXPECT_EQ(list.current(), c.firstIndex);
        // A stream that ends early counts as ended, not as failed: the case expects both files
        // opened and no failures.
        if (c.breakFirst)
            fake->last()->endNow();
        // The longest case needs 2000 + 1500 + 3000 = 6500 ms. The time left over shows that the
        // list stays on its last file instead of starting again.
        run(list, 12000);
        EXPECT_EQ(opened(*fake), c.opens);
        EXPECT_EQ(list.failures().size(), c.failures);
        EXPECT_EQ(list.current(), c.lastIndex);
        // The last file stays at its end, its picture with it.
        ASSERT_NE(list.player(), nullptr);
        EXPECT_TRUE(list.player()->atEnd());
        // One player at a time.
        EXPECT_EQ(fake->alive(), 1);
    }
    // Each list left scope with its case and took its last player along.
    EXPECT_EQ(fake->alive(), 0);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MediaWinTest, EachFileStartsOnlyWhenTheOneBeforeHasEnded)
{
    MediaPlayList list;
    list.Play({QStringLiteral("/m/a.mp4"), QStringLiteral("/m/b.avi")});
    // Still 200 ms short of the end of a.mp4 at 3000. The 400 ms below carry the clock to 3200,
    // past that end, so a poll there moves on to b.avi.
    run(list, 2800);
    EXPECT_EQ(list.current(), 0);
    EXPECT_EQ(list.player()->position(), 2800);
    run(list, 400);
    EXPECT_EQ(list.current(), 1);
    EXPECT_EQ(fake->last()->uri(), QUrl::fromLocalFile(QStringLiteral("/m/b.avi")));
    // players() keeps the records of ended players too, so front() is still the one for a.mp4. It
    // must have been closed exactly once.
    EXPECT_EQ(fake->players().front()->calls().filter(QStringLiteral("close")).size(), 1);
}

TEST_F(MediaWinTest, EveryFileFailingLeavesNoPlayerAndSaysWhy)
{
    // A different error text from that of bad.mp4, so the checks can tell which failure they see.
    fake->setScript(QStringLiteral("/m/bad.avi"), {5000, QSize(), true, QStringLiteral("no decoder")});
    QM_Look_VCD w;
    w.playList().Play({QStringLiteral("/m/bad.mp4"), QStringLiteral("/m/bad.avi")});
    EXPECT_EQ(w.playList().player(), nullptr);
    ASSERT_EQ(w.playList().failures().size(), 2);
    EXPECT_TRUE(w.playList().failures().at(0).startsWith(QStringLiteral("/m/bad.mp4: broken")));
    auto *note = w.findChild<QLabel *>(QStringLiteral("MediaPlayerVcd_Note"));
    ASSERT_NE(note, nullptr);
    // isHidden asks for the note's own state. The test never shows w, and isVisible is false for a
    // child of a window that is not shown.
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(note->text().contains(QStringLiteral("/m/bad.avi: no decoder")));
    // A file that plays covers the note.
    w.playList().Play({QStringLiteral("/m/a.mp4")});
    EXPECT_TRUE(note->isHidden());
}

TEST_F(MediaWinTest, MenuOpensTheChosenFilesClosesTheMediaAndExitUnloads)
{
    std::vector<MediaOpenAsk> asked;
    std::optional<QStringList> answer = QStringList{QStringLiteral("/m/a.mp4"), QStringLiteral("/m/b.avi")};
    // Both variables are captured by reference: changing answer later changes what the next dialog
    // returns. No value means cancelled, which differs from an empty list of files.
    mediaWin().hooks.Files_Choose = [&](const MediaOpenAsk &ask) {
        asked.push_back(ask);
        return answer;
    };
    QM_Look_VCD *w = MediaWin_Open(nullptr);
    ASSERT_NE(w, nullptr);
    // Watches the window, since the plain pointer w says nothing about whether its object still
    // exists.
    QPointer<QM_Look_VCD> alive(w);
    EXPECT_EQ(w->size(), QSize(377, 339));

    // Open: the dialog with the media filter and text 423, then the choice plays.
    w->IDD_LIST(0)->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QM_ProPlay_Lang_Text(423));
    const QStringList filters = mainwin::File_FilterToQt(asked[0].filter).split(QStringLiteral(";;"));
    ASSERT_EQ(filters.size(), 8);
    // The pattern stands twice in an entry, once in the visible label and once in the parentheses
    // Qt reads, just as the last entry ends in "(*.*) (*.*)".
    EXPECT_EQ(filters.first().count(QStringLiteral("*.mp4")), 2);
    EXPECT_EQ(filters.last(), QM_ProPlay_Lang_Text(432) + QStringLiteral("(*.*) (*.*)"));
    EXPECT_EQ(w->playList().current(), 0);
    // The picture covers the inner area, resized with the window.
    media::FakePlayer *first = fake->last();
    EXPECT_EQ(first->videoParent(), w->MediaPlayerVcd());
    w->resize(500, 420);
    // Delivers queued events, so the picture's place has caught up with the new size before it is
    // compared.
    QApplication::sendPostedEvents();
    EXPECT_EQ(first->videoPlace(), w->MediaPlayerVcd()->rect());

    // A cancelled dialog changes nothing.
    answer.reset();
    w->IDD_LIST(0)->trigger();
    EXPECT_EQ(asked.size(), 2u);
    // Counts players ever made, not those alive: 1 means the cancelled dialog did not even lead to
    // an attempt.
    EXPECT_EQ(fake->players().size(), 1u);
    EXPECT_FALSE(first->destroyed());

    // Close: the media ends; a new file then plays in the same window.
    w->IDD_LIST(1)->trigger();
    // The fake's record outlives the player, which is why first can still be asked after the
    // player is gone.
    EXPECT_TRUE(first->destroyed());
    EXPECT_EQ(w->playList().player(), nullptr);
    answer = QStringList{QStringLiteral("/m/song.mp3")};
    w->IDD_LIST(0)->trigger();
    ASSERT_NE(w->playList().player(), nullptr);
    EXPECT_EQ(fake->last()->uri(), QUrl::fromLocalFile(QStringLiteral("/m/song.mp3")));

    // Opening again brings the same window with its media.
    EXPECT_EQ(MediaWin_Open(nullptr), w);
    EXPECT_EQ(fake->alive(), 1);

    // Exit unloads the window, the media with it.
    w->IDD_LIST(3)->trigger();
    EXPECT_EQ(mediaWin().window, nullptr);
    // Exit clears the shared pointer at once but leaves the object to a deferred delete. That
    // event has to be asked for by type here, as no event loop is running to deliver it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(fake->alive(), 0);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MediaWinTest, ClosingByTheCaptionEndsTheMediaAndTheNextOpeningStartsEmpty)
{
    QM_Look_VCD *w = MediaWin_Open(nullptr);
    w->playList().Play({QStringLiteral("/m/a.mp4"), QStringLiteral("/m/b.avi")});
    media::FakePlayer *p = fake->last();
    // close() returns false when the window refuses, and the checks that follow would then mean
    // nothing.
    ASSERT_TRUE(w->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p->destroyed());
    EXPECT_TRUE(p->calls().contains(QStringLiteral("close")));
    EXPECT_EQ(fake->alive(), 0);
    // Nothing further plays: the window's timer went with it.
    clock::advance(10000);
    // Real time has to pass, because Qt timers fire from the event loop, not from the virtual
    // clock. A surviving timer would find a.mp4 past its 3000 ms and open b.avi, making a second
    // player.
    QTest::qWait(150);
    EXPECT_EQ(fake->players().size(), 1u);

    QM_Look_VCD *again = MediaWin_Open(nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->playList().player(), nullptr);
    EXPECT_TRUE(again->playList().files().isEmpty());
}

TEST_F(MediaWinTest, CaptionAndMenuFollowTheLanguage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile lib(dir.filePath(QStringLiteral("qmplay.lang")));
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    // Each line holds a number, the English text, the Chinese text and a last column, split by
    // tabs. The space before Player belongs to the text: the caption is "QM" followed directly by
    // it, while the Chinese column has no such space.
    lib.write(
        "629\t Player\t\xe6\x92\xad\xe6\x94\xbe\xe5\x99\xa8\t-\n630\tFile\t\xe6\x96\x87\xe4\xbb\xb6\t-\n"
        "633\tExit\t\xe9\x80\x80\xe5\x87\xba\t-\n");
    // Closed before the name is handed on, so that buffered lines are in the file when the texts
    // are read.
    lib.close();
    lang().Sys_NetDll = lib.fileName();
    lang().Sys_IniPlay = dir.filePath(QStringLiteral("qmplay.ini"));
    sys().Sys_Started = -1;
    mainwin::variant().Sys_Title = QStringLiteral("QM");
    // Opened once, before the loop, so each case checks that a window already open is renamed, not
    // that a new one gets the right texts.
    QM_Look_VCD *w = MediaWin_Open(nullptr);
    struct Case {
        int16_t lang;
        const char *caption, *menu, *exit;
    };
    const Case cases[] = {{1, "QM Player", "File", "Exit"},
                          {2, "QM\u64ad\u653e\u5668", "\u6587\u4ef6", "\u9000\u51fa"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang);
        QM_ProPlay_Lang_Set(c.lang);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->CM_FILE()->title(), QString::fromUtf8(c.menu));
        EXPECT_EQ(w->IDD_LIST(3)->text(), QString::fromUtf8(c.exit));
    }
}

TEST_F(MediaWinTest, BothEntriesOfTheMainWindowOpenTheOneWindowAndOthersPassOn)
{
    sys().Sys_WorkMode = 1;
    auto mdi = std::make_unique<QM__MDI>();
    mdi->StatusBarList_Info();
    std::vector<std::string> later;
    // Set before MediaWin_Install, so that the installed handling comes first and passes on what
    // it does not take. A command that lands in later was therefore not the media window's.
    mdi->Command_Later = [&](const char *array, int16_t index) {
        later.push_back(std::string(array) + " " + std::to_string(index));
        return true;
    };
    MediaWin_Install(*mdi);
    EXPECT_TRUE(mediaWin().hooks.Files_Choose); // the real dialog

    struct Case {
        const char *array;
        int16_t index;
        bool opens;
    };
    // The last two differ from the first two only in the index, so matching the array name alone
    // would fail here.
    const Case cases[] = {
        {"I_TOOLS", 3, true}, {"I_PLAY_Show", 2, true}, {"I_TOOLS", 4, false}, {"I_PLAY_Show", 1, false}};
    QM_Look_VCD *first = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.array) + " " + std::to_string(c.index));
        later.clear();
        mdi->menus().click(QString::fromLatin1(c.array), c.index);
        EXPECT_EQ(later.empty(), c.opens);
        if (!c.opens)
            continue;
        ASSERT_NE(mediaWin().window, nullptr);
        EXPECT_TRUE(mediaWin().window->isVisible());
        EXPECT_FALSE(mediaWin().window->isModal());
        EXPECT_EQ(mediaWin().window->parentWidget(), mdi.get());
        if (!first)
            first = mediaWin().window;
        EXPECT_EQ(mediaWin().window, first); // brought forward, not made anew
    }
    // The media window is a child of the main window and is destroyed with it, which leaves
    // TearDown nothing to delete.
    mdi.reset();
    EXPECT_EQ(mediaWin().window, nullptr); // it goes with the main window
}

// A back-end whose open waits as the real one does: while it waits, the
// operator's next command (a script step) runs, as from the event loop.
struct WaitingShared {
    std::function<void()> duringOpen; // run once, by the next open
    QStringList log;
    int alive = 0;
};

// Log and count live in the shared state, so they can be read after the player is gone. While
// open() runs its command, waiting_ is set; a destructor called at that moment logs it, since
// open() would go on using a deleted object.
class WaitingPlayer final : public media::MediaPlayer {
public:
    explicit WaitingPlayer(std::shared_ptr<WaitingShared> s) : s_(std::move(s)) { ++s_->alive; }
    ~WaitingPlayer() override
    {
        if (waiting_)
            s_->log << QStringLiteral("deleted while waiting");
        --s_->alive;
    }
    // The window opens through the wait only.
    bool startOpen(const QUrl &) override { return false; }
    media::OpenState openState() const override { return media::OpenState::Closed; }
    QString openError() const override { return {}; }
    bool open(const QUrl &uri, QString *error) override
    {
        s_->log << QStringLiteral("open ") + uri.fileName();
        waiting_ = true;
        // Taken out before it is called, so a later open, even one made by the command itself,
        // does not run it again.
        if (auto f = std::exchange(s_->duringOpen, nullptr))
            f();
        waiting_ = false;
        // A close() that came during the wait makes the open fail, so the caller has no reason to
        // start this player.
        if (closed_) {
            *error = QStringLiteral("closed");
            return false;
        }
        // Opening alone does not play: play() is a call of its own with its own log line, so the
        // log shows which file really started.
        state_ = media::PlayerState::Paused;
        return true;
    }
    QSize videoSize() const override { return {}; }
    bool hasVideo() const override { return false; }
    void setVideoWindow(QWidget *, const QRect &) override {}
    void setVideoPlace(const QRect &) override {}
    void setVideoVisible(bool) override {}
    void play() override
    {
        s_->log << QStringLiteral("play");
        state_ = media::PlayerState::Playing;
    }
    void pause() override {}
    void close() override
    {
        closed_ = true;
        state_ = media::PlayerState::Stopped;
    }
    void seek(int64_t) override {}
    media::PlayerState state() const override { return state_; }
    // Never at its end, so the list does not move on by itself and further opens in the log come
    // from commands.
    bool atEnd() const override { return false; }
    int64_t position() const override { return 0; }
    int64_t duration() const override { return -1; }
    void setLooping(bool) override {}
    void setRate(double) override {}
    void setVolume(double) override {}
    void setMuted(bool) override {}

private:
    std::shared_ptr<WaitingShared> s_;
    bool waiting_ = false;
    bool closed_ = false;
    media::PlayerState state_ = media::PlayerState::Stopped;
};

class WaitingBackend final : public media::MediaBackend {
public:
    QString name() const override { return QStringLiteral("waiting"); }
    std::unique_ptr<media::MediaPlayer> createPlayer() override { return std::make_unique<WaitingPlayer>(s); }
    // Handed to each player made; the test sets the command and reads the log through the same
    // object.
    std::shared_ptr<WaitingShared> s = std::make_shared<WaitingShared>();
};

TEST(MediaWinWaitTest, CommandsDuringAnOpenTakeOverOnceTheWaitIsOver)
{
    struct Case {
        const char *name;
        std::function<void(QM_Look_VCD &)> during;
        QStringList log;
        int playing; // index playing afterwards, -1 none
        bool unloads;
    };
    const Case cases[] = {
        {"a new choice replaces the list",
         [](QM_Look_VCD &w) {
             // Calls Play while an outer Play is still inside its open. The expected log shows
             // that a.mp4 never plays and b.mp4 is never tried; index 0 is then c.mp4 in the new
             // list.
             w.playList().Play({QStringLiteral("/m/c.mp4"), QStringLiteral("/m/d.mp4")});
         },
         {QStringLiteral("open a.mp4"), QStringLiteral("open c.mp4"), QStringLiteral("play")},
         0,
         false},
        {"close ends it",
         [](QM_Look_VCD &w) { w.IDD_LIST_Click(1); },
         {QStringLiteral("open a.mp4")},
         -1,
         false},
        {"exit unloads once the wait is over",
         [](QM_Look_VCD &w) { w.IDD_LIST_Click(3); },
         {QStringLiteral("open a.mp4")},
         -1,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new back-end for each case, so its log and player count start empty.
        auto backend = std::make_shared<WaitingBackend>();
        media::setMediaBackend(backend);
        QPointer<QM_Look_VCD> w = MediaWin_Open(nullptr);
        // Runs inside the Play call on the next line, before that call returns, so the references
        // to c and w still hold.
        backend->s->duringOpen = [&] { c.during(*w); };
        w->playList().Play({QStringLiteral("/m/a.mp4"), QStringLiteral("/m/b.mp4")});
        EXPECT_EQ(backend->s->log, c.log);
        ASSERT_FALSE(w.isNull()); // never deleted under the wait
        EXPECT_EQ(w->playList().current(), c.playing);
        EXPECT_EQ(backend->s->alive, c.playing < 0 ? 0 : 1);
        // Real time for work put off until after the wait; the deferred delete is then delivered
        // by hand. Only the exit case may lose its window here.
        QTest::qWait(100);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(w.isNull(), c.unloads);
        // Null after the exit case, where this does nothing. In the others the window and its
        // player go before the back-end is taken away.
        delete w.data();
        media::setMediaBackend(nullptr);
    }
}

} // namespace
