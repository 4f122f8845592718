// The Flash item's handler with a stand-in control, on virtual time: the
// first show (waiting for the movie's values, placing by stage size, the
// frames written back), the frames counted while it plays, pause, resume
// and play again, refused movies and movies that do not load, and the list
// of movies.
#include "hosted/tests/onewindow_fixture.h"

#include "hosted/flash/flashitem.h"
#include "hosted/refresh.h"
#include "mainwin/timers.h"
#include "platform/clock.h"
#include "render/itemdraw.h"
#include "services/lang.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QUrlQuery>
#include <functional>

#include <functional>

#include <map>

namespace qm::test {

using namespace qm::hosted::flash;

namespace {

// The Flash control's stand-in: what it was told; its movie's values come
// between two looks at the loading movies (settle), by the movie's file name.
class FakeFlash : public FlashControl {
public:
    QObject obj;
    QList<QUrl> loads;
    int reloads = 0, plays = 0, pauses = 0, unloads = 0;
    int64_t stop = -2;
    QRect place;
    bool visible = false;
    FlashMeta m;
    void setVisible(bool on) override { visible = on; }
    void setPlace(const QRect &r) override { place = r; }
    void setMenu(bool) override {}
    void setTabStop(bool) override {}
    void setBackColor(ColorRef) override {}
    QObject *object() override { return &obj; }
    void load(const QUrl &page) override
    {
        loads << page;
        m = FlashMeta();
    }
    void unload() override
    {
        ++unloads;
        m = FlashMeta();
    }
    void reload() override { ++reloads; }
    void play() override { ++plays; }
    void pause() override { ++pauses; }
    void stopIn(int64_t ms) override { stop = ms; }
    FlashMeta meta() const override { return m; }
    void resync() override {}
    // The movie's address in the last page loaded.
    QString movie() const
    {
        return loads.isEmpty()
                   ? QString()
                   : QUrlQuery(loads.last()).queryItemValue(QStringLiteral("movie"), QUrl::FullyDecoded);
    }
};

FlashMeta meta(int32_t w, int32_t h, double rate, int32_t frames)
{
    FlashMeta m;
    m.ready = true;
    m.width = w;
    m.height = h;
    m.rate = rate;
    m.frames = frames;
    return m;
}

class FlashItemTest : public OneWindowTest {
protected:
    QTemporaryDir dir;
    FakeFlash *flash = nullptr;
    std::map<QString, FlashMeta> movies; // by file name; others never load
    int yields = 0;

    void SetUp() override
    {
        EngineTest::SetUp();
        renderState().hooks.Host_Create = [this](HostKind kind, ControlForm &, const QString &) {
            std::unique_ptr<HostedControl> out;
            if (kind == HostKind::Flash) {
                flash = new FakeFlash;
                out.reset(flash);
            }
            return out;
        };
        oneWindow(dir.path() + u'/');
        play::Screen_Playing(1) = 1;
        Flash_Install();
        itemDraw().kinds[ItemHook::Flash] = QM_Program_Item_Flash;
        for (const char *name : {"a.swf", "b.swf", "c.swf"}) {
            QFile f(dir.path() + u'/' + QString::fromLatin1(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("FWS");
        }
        // Each look at the loading movies comes 100 ms later, and the
        // movie's values have arrived.
        waitStep = [this] {
            clock::advance(100);
            if (!flash || flash->m.ready)
                return;
            const QString name = flash->movie().section(u'/', -1);
            if (const auto it = movies.find(name); it != movies.end())
                flash->m = it->second;
        };
    }
    // What passes between two looks at the movies being loaded.
    std::function<void()> waitStep;
    // The module's looks at the loading movies, until none loads.
    void settle()
    {
        for (int k = 0; k < 1000 && Flash_Loading() > 0; ++k) {
            ++yields;
            waitStep();
            Flash_Settle();
        }
    }

    ItemTexts &item(const QString &path, std::initializer_list<std::pair<int, QString>> fields = {},
                    int stay = 0)
    {
        return windowItem(QStringLiteral("08"),
                          cols(200, {{1, QStringLiteral("08")}, {4, QStringLiteral("00000001")}}), fields,
                          path, stay);
    }
    static QString list(const QStringList &files)
    {
        return zeroPadded(files.size(), 3) + files.join(QChar(1));
    }
    // The handler, then the looks at its movie until it has loaded.
    int16_t call(int16_t mode)
    {
        int16_t m = mode;
        QM_Program_Item_Flash(1, 1, 1, 0, 0, m);
        settle();
        return m;
    }
    QString &info() { return layout().Page_Rec(1, 1).item(itemSlot(0, 0)).FileInfo; }
    HostSlot &slot() { return *Win_Controls(0, 1, 1).WinFlashBox; }
    WinContainer &box() { return *Win_Controls(0, 1, 1).WinBox; }
    QRect drawRect() const
    {
        return QRect(play::Win_DrawLeft(0, 1, 1), play::Win_DrawTop(0, 1, 1), play::Win_DrawWidth(0, 1, 1),
                     play::Win_DrawHeight(0, 1, 1));
    }
    int32_t frame() const { return Flash_Progress(1, 1, 0).frame; }
    // Lets ms pass in ticks of the 10 ms timer, stepping the window as it does.
    void run(uint64_t ms)
    {
        for (uint64_t t = 0; t < ms; t += 10) {
            clock::advance(10);
            Flash_Step(1, 1, 1, 0, 0);
        }
    }
};

TEST_F(FlashItemTest, RuffleFilesAreBuilt)
{
    const QString d = Flash_RuffleDir();
    ASSERT_FALSE(d.isEmpty()) << "Ruffle is missing: npm ci --prefix hosted/flash/ruffle";
    EXPECT_TRUE(QFile::exists(d + QStringLiteral("/ruffle.js")));
    EXPECT_TRUE(QFile::exists(d + QStringLiteral("/flash.html")));
    EXPECT_FALSE(QDir(d).entryList({QStringLiteral("*.wasm")}, QDir::Files).isEmpty());
}

TEST_F(FlashItemTest, BackgroundColourAndPageAddress)
{
    EXPECT_EQ(Flash_Background(cols(20, {{4, QStringLiteral("00336699")}})), u"#996633");
    EXPECT_EQ(Flash_Background(cols(20, {{4, QStringLiteral("00000001")}})), QString());
    EXPECT_EQ(Flash_Background(cols(20, {{4, QStringLiteral("zz")}})), QString());
    EXPECT_EQ(Flash_Background(QString()), QString());
    const QUrl page(QStringLiteral("http://127.0.0.1:5000/t/r1/flash.html"));
    const QUrl movie(QStringLiteral("http://127.0.0.1:5000/t/r2/a b&c.swf"));
    const QUrlQuery q(Flash_PageUrl(page, movie, QStringLiteral("#102030"), 100.0 / 6.0));
    EXPECT_EQ(QUrl(q.queryItemValue(QStringLiteral("movie"), QUrl::FullyDecoded)), movie);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("bg"), QUrl::FullyDecoded), u"#102030");
    EXPECT_NEAR(q.queryItemValue(QStringLiteral("rate")).toDouble(), 16.6667, 1e-3);
    EXPECT_FALSE(QUrlQuery(Flash_PageUrl(page, movie, QString(), 0)).hasQueryItem(QStringLiteral("rate")));
}

TEST_F(FlashItemTest, FirstShowPlacesByStageSizeAndWritesTheFrames)
{
    struct Case {
        const char *name;
        const char *mode;
        QSize stage;
        QRect place; // in the drawing rectangle (0, 0, 320, 180)
    };
    const Case cases[] = {
        {"keep_aspect", "1", {100, 100}, {70, 0, 180, 180}},
        {"own_size", "2", {100, 60}, {110, 60, 100, 60}},
        {"own_size_wider", "2", {400, 60}, {-40, 60, 400, 60}},
        {"fill_height", "3", {100, 100}, {70, 0, 180, 180}},
        {"four_three", "5", {100, 100}, {40, 0, 240, 180}},
        {"stretched", "0", {100, 100}, {0, 0, 320, 180}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        movies[QStringLiteral("a.swf")] = meta(c.stage.width(), c.stage.height(), 12, 30);
        item(QStringLiteral("a.swf"),
             {{60, QString::fromLatin1(c.mode)},
              {39, QStringLiteral("00000040")},
              {47, QStringLiteral("00000000")}},
             7);
        play::Win_State(0, 1, 1).clear();
        ASSERT_EQ(call(0), 0) << boxes.join(u'\n').toStdString();
        ASSERT_TRUE(flash);
        ASSERT_EQ(drawRect(), QRect(0, 0, 320, 180));
        EXPECT_EQ(flash->place, c.place);
        EXPECT_TRUE(flash->visible);
        // The first movie's frames: its count, the end that was 0 and the
        // start above the count corrected, written back.
        EXPECT_EQ(columns(info(), 31, 8), u"00000030");
        EXPECT_EQ(columns(info(), 39, 8), u"00000000");
        EXPECT_EQ(columns(info(), 47, 8), u"00000030");
        EXPECT_EQ(columns(play::Win_State(0, 1, 1), 31, 24), u"000000300000000000000030");
        EXPECT_EQ(play::Win_TimeStart(0, 1, 1), 0);
        EXPECT_EQ(play::Win_FileState(0, 1, 1), 3);
        EXPECT_EQ(play::Win_StayLeft(0, 1, 1), 14.0f);
        EXPECT_EQ(layout().Page_Rec(1, 1).FileTitle(itemSlot(0, 0)),
                  QDir(dir.path()).canonicalPath() + QStringLiteral("/a.swf"));
        EXPECT_TRUE(box().enabled);
        EXPECT_TRUE(boxes.isEmpty());
        // Our page on the loopback server, the movie beside it, no rate of
        // its own, the movie's own background.
        const QUrl page = flash->loads.last();
        EXPECT_EQ(page.host(), u"127.0.0.1");
        EXPECT_TRUE(page.path().endsWith(u"/flash.html"));
        EXPECT_EQ(QUrl(flash->movie()).host(), u"127.0.0.1");
        EXPECT_TRUE(flash->movie().endsWith(u"/a.swf"));
        EXPECT_FALSE(QUrlQuery(page).hasQueryItem(QStringLiteral("rate")));
        EXPECT_FALSE(QUrlQuery(page).hasQueryItem(QStringLiteral("bg")));
        // Paused half a frame into its last frame: after the first frame's
        // lead (83 ms) 29.5 frames of 1/12 s on.
        EXPECT_EQ(flash->stop, 2500 + 41);
        EXPECT_EQ(call(-1), -1);
        EXPECT_FALSE(flash->visible);
        EXPECT_FALSE(box().enabled);
        EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
        EXPECT_EQ(play::Win_TimeStart(0, 1, 1), -1);
    }
}

TEST_F(FlashItemTest, FramesCountedOnTheClock)
{
    struct Case {
        const char *name;
        int speed;
        bool loop;
        int32_t frames;
        int32_t end; // FileInfo 47-54 (0: the whole movie)
        uint64_t ms;
        int32_t frame;
        bool held; // the 10 ms timer paused the movie
    };
    const Case cases[] = {
        // The first frame shows one frame longer (as the emulator shows it).
        {"own_rate_first_frame_held", 0, false, 40, 0, 190, 0, false},
        {"own_rate", 0, false, 40, 0, 1050, 9, false},
        {"own_rate_stops_at_last", 0, false, 40, 0, 9000, 39, false},
        {"own_rate_loops", 0, true, 40, 0, 4500, 4, false},
        {"speed5_600ms", 5, false, 40, 0, 600, 9, false},
        {"speed5_holds_at_end_minus_1", 5, false, 40, 12, 3000, 11, true},
        {"speed5_looping_holds_too", 5, true, 40, 0, 6000, 39, true},
        {"speed1", 1, false, 40, 0, 200, 9, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        movies[QStringLiteral("a.swf")] = meta(100, 100, 10, c.frames);
        item(QStringLiteral("a.swf"),
             {{61, c.loop ? QStringLiteral("1") : QStringLiteral("0")},
              {62, zeroPadded(c.speed, 3)},
              {47, zeroPadded(c.end, 8)}},
             0);
        ASSERT_EQ(call(0), 0) << boxes.join(u'\n').toStdString();
        const int pausesBefore = flash->pauses;
        EXPECT_EQ(frame(), 0);
        if (c.speed > 0) {
            EXPECT_NEAR(QUrlQuery(flash->loads.last()).queryItemValue(QStringLiteral("rate")).toDouble(),
                        100.0 / (c.speed + 1), 1e-6);
            EXPECT_EQ(flash->stop, -1); // the 10 ms timer holds it
        }
        run(c.ms);
        EXPECT_EQ(frame(), c.frame);
        EXPECT_TRUE(Flash_Progress(1, 1, 0).running);
        EXPECT_EQ(flash->pauses > pausesBefore, c.held);
        call(-1);
        EXPECT_FALSE(Flash_Progress(1, 1, 0).running);
    }
}

TEST_F(FlashItemTest, PauseResumeAndPlayAgain)
{
    movies[QStringLiteral("a.swf")] = meta(100, 100, 10, 40);
    item(QStringLiteral("a.swf"), {{61, QStringLiteral("1")}}, 30);
    ASSERT_EQ(call(0), 0);
    run(600);
    EXPECT_EQ(frame(), 5);
    EXPECT_EQ(call(3), 3);
    EXPECT_EQ(flash->pauses, 1);
    EXPECT_EQ(play::Win_HostPaused(0, 1, 1), 1);
    run(2000);
    EXPECT_EQ(frame(), 5);
    EXPECT_EQ(call(1), 1);
    EXPECT_EQ(flash->plays, 1);
    EXPECT_EQ(play::Win_HostPaused(0, 1, 1), 0);
    EXPECT_EQ(play::Win_TimeStart(0, 1, 1), 5);
    run(300); // resumed, no first frame's lead
    EXPECT_EQ(frame(), 8);

    // A looping item that plays the whole movie plays on without a jump.
    EXPECT_EQ(call(4), 4);
    EXPECT_EQ(flash->reloads, 0);
    EXPECT_EQ(frame(), 8);

    // Any other item jumps to its start: the first frame, by a reload.
    struct Case {
        const char *name;
        const char *loop;
        int32_t start, end;
    };
    const Case cases[] = {
        {"not_looping", "0", 0, 0},
        {"part_of_the_movie", "1", 0, 20},
        {"start_above_0_plays_from_the_first_frame", "1", 5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        item(QStringLiteral("a.swf"),
             {{61, QString::fromLatin1(c.loop)}, {39, zeroPadded(c.start, 8)}, {47, zeroPadded(c.end, 8)}},
             30);
        ASSERT_EQ(call(0), 0);
        run(1200);
        const int reloads = flash->reloads;
        EXPECT_EQ(call(4), 4);
        EXPECT_EQ(flash->reloads, reloads + 1);
        EXPECT_EQ(frame(), 0);
        // The frame it plays from is the one seen last, so that the next
        // reading does not take the movie for one that went back.
        EXPECT_EQ(play::Win_TimeStart(0, 1, 1), 0);
        run(400); // the first frame's lead, and three frames
        EXPECT_EQ(frame(), 3);
        call(-1);
    }
}

TEST_F(FlashItemTest, RefreshReadsTheCountedFrames)
{
    // The refresh checks end a movie that stands at its end - 2 and play it
    // again while its stay lasts.
    movies[QStringLiteral("a.swf")] = meta(100, 100, 10, 10);
    item(QStringLiteral("a.swf"), {}, 30);
    play::Win_CurFile(0, 1, 1) = 0;
    layout().Screen_CurPage[1] = 1;
    ASSERT_EQ(play::Layer_Page(1, 1), 1);
    ASSERT_EQ(call(0), 0);
    play::Win_StayLeft(0, 1, 1) = 60;
    // The controls and tables stand built: the checks visit the screen.
    play::Screen_TimerHold(1) = 0;
    screenTables().Screen_Resized = 0;
    const auto &probe = hosted::refreshState().Probe_Flash;
    ASSERT_TRUE(probe);
    run(550);
    EXPECT_TRUE(probe(1, 1, 0).running);
    EXPECT_EQ(probe(1, 1, 0).position, 4.0);
    ASSERT_TRUE(mainwin::timerHooks().Flash_Step);
    QM_Program_Hosted_Refresh(1);
    EXPECT_EQ(flash->reloads, 0);
    run(400);
    QM_Program_Hosted_Refresh(1); // frame 8 >= 10 - 2: played again
    EXPECT_EQ(flash->reloads, 1);
    EXPECT_EQ(frame(), 0);
    run(300);
    QM_Program_Hosted_Refresh(1); // frame 3 goes on from 0
    EXPECT_EQ(flash->reloads, 1);
}

TEST_F(FlashItemTest, RefusedMovieGetsOneTrapAndTheNextPlays)
{
    movies[QStringLiteral("b.swf")] = meta(100, 100, 10, 10);
    QTemporaryDir elsewhere;
    QFile outside(elsewhere.path() + QStringLiteral("/x.swf"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("FWS");
    outside.close();
    const QByteArray outsidePath = outside.fileName().toUtf8();
    const char *const refused[] = {"/etc/hostname", "http://example.com/a.swf", "missing.swf", "javascript:x",
                                   outsidePath.constData()};
    for (const char *r : refused) {
        SCOPED_TRACE(r);
        boxes.clear();
        play::Win_State(0, 1, 1).clear();
        item(list({QString::fromLatin1(r), QStringLiteral("b.swf")}), {}, 5);
        EXPECT_EQ(call(0), 0);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.first().contains(QM_ProPlay_Lang_Text(30810)));
        EXPECT_TRUE(boxes.first().endsWith(QString::fromLatin1(r)));
        EXPECT_EQ(columns(play::Win_State(0, 1, 1), 28, 3), u"002");
        ASSERT_TRUE(flash);
        EXPECT_TRUE(flash->movie().endsWith(u"/b.swf"));
        EXPECT_EQ(play::Win_FileState(0, 1, 1), 3);
        call(-1);
    }
}

TEST_F(FlashItemTest, MovieThatDoesNotLoadWaitsFiveSecondsThenTheNextPlays)
{
    movies[QStringLiteral("b.swf")] = meta(100, 100, 10, 10);
    item(list({QStringLiteral("a.swf"), QStringLiteral("b.swf")}), {}, 5);
    const uint64_t from = clock::tick64();
    EXPECT_EQ(call(0), 0);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(QM_ProPlay_Lang_Text(30812)));
    // a failed after 5 s of looks (and one more look found b's values).
    EXPECT_GE(clock::tick64() - from, 5000u);
    EXPECT_LT(clock::tick64() - from, 5400u);
    EXPECT_GE(yields, 50);
    ASSERT_EQ(flash->loads.size(), 2);
    EXPECT_TRUE(flash->movie().endsWith(u"/b.swf"));
    EXPECT_EQ(flash->unloads, 1);
    // The later movie plays whole, and the first movie's frames are left.
    EXPECT_EQ(columns(play::Win_State(0, 1, 1), 31, 24), u"000000100000000000000010");
    EXPECT_EQ(columns(info(), 31, 8).trimmed(), QString());

    // The last movie closed: the window is ended and the control hidden.
    EXPECT_EQ(call(-1), -1);
    EXPECT_FALSE(flash->visible);
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
}

// The first show loads the movie and returns: nothing is live until the
// movie's values are there, and then the show goes on.
TEST_F(FlashItemTest, AFirstShowReturnsWhileItsMovieLoads)
{
    movies[QStringLiteral("a.swf")] = meta(100, 100, 10, 10);
    item(QStringLiteral("a.swf"), {}, 5);
    play::Win_FileState(0, 1, 1) = 1;
    int16_t m = 0;
    QM_Program_Item_Flash(1, 1, 1, 0, 0, m);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(Flash_Loading(), 1);
    ASSERT_TRUE(flash);
    EXPECT_EQ(flash->loads.size(), 1);
    EXPECT_EQ(play::Win_TimeStart(0, 1, 1), -1);
    EXPECT_EQ(play::Win_FileState(0, 1, 1), 1);
    Flash_Settle(); // the values are not there yet
    EXPECT_EQ(Flash_Loading(), 1);
    EXPECT_TRUE(boxes.isEmpty());
    settle();
    EXPECT_EQ(Flash_Loading(), 0);
    EXPECT_EQ(play::Win_FileState(0, 1, 1), 3);
    EXPECT_EQ(play::Win_TimeStart(0, 1, 1), 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    // A close while a movie loads lets the load go.
    EXPECT_EQ(call(-1), -1);
    QM_Program_Item_Flash(1, 1, 1, 0, 0, m = 0);
    EXPECT_EQ(Flash_Loading(), 1);
    m = -1;
    QM_Program_Item_Flash(1, 1, 1, 0, 0, m);
    EXPECT_EQ(Flash_Loading(), 0);
}

TEST_F(FlashItemTest, TimersLeaveAWindowAloneWhileItsNextMovieLoads)
{
    // The refresh and 10 ms timers run during the wait for the next movie's
    // values; the window, not yet showing it, is not played again or closed
    // under the handler.
    movies[QStringLiteral("a.swf")] = meta(100, 100, 10, 10);
    movies[QStringLiteral("b.swf")] = meta(100, 100, 10, 10);
    item(list({QStringLiteral("a.swf"), QStringLiteral("b.swf"), QStringLiteral("c.swf")}), {}, 0);
    play::Win_CurFile(0, 1, 1) = 0;
    layout().Screen_CurPage[1] = 1;
    sys().Play_State = 1;
    ASSERT_EQ(call(0), 0);
    run(2000); // a stands at its last frame
    int refreshes = 0;
    waitStep = [&] {
        clock::advance(100);
        play::Screen_TimerHold(1) = 0;
        screenTables().Screen_Resized = 0;
        ++refreshes;
        QM_Program_Hosted_Refresh(1);
        Flash_Step(1, 1, 1, 0, 0);
        if (refreshes == 3)
            flash->m = movies[QStringLiteral("b.swf")];
    };
    EXPECT_EQ(call(-1), 0);
    EXPECT_GE(refreshes, 3);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(columns(play::Win_State(0, 1, 1), 28, 3), u"002");
    EXPECT_EQ(flash->loads.size(), 2);
    EXPECT_EQ(flash->reloads, 0);
    EXPECT_TRUE(flash->movie().endsWith(u"/b.swf"));
    EXPECT_EQ(play::Win_TimeStart(0, 1, 1), 0);
}

TEST_F(FlashItemTest, ListPlaysInOrderAndStopsWhenTheScreenDoesNot)
{
    movies[QStringLiteral("a.swf")] = meta(100, 100, 10, 10);
    movies[QStringLiteral("b.swf")] = meta(200, 100, 10, 20);
    item(list({QStringLiteral("a.swf"), QStringLiteral("b.swf")}),
         {{59, QStringLiteral("1")}, {60, QStringLiteral("2")}}, 5);
    ASSERT_EQ(call(0), 0);
    EXPECT_FALSE(box().enabled); // locked
    EXPECT_EQ(flash->place, QRect(110, 40, 100, 100));
    EXPECT_EQ(call(-1), 0);
    EXPECT_TRUE(flash->movie().endsWith(u"/b.swf"));
    EXPECT_EQ(flash->place, QRect(60, 40, 200, 100));
    EXPECT_EQ(columns(play::Win_State(0, 1, 1), 28, 3), u"002");
    EXPECT_EQ(columns(info(), 31, 8), u"00000010"); // the first movie's count only
    EXPECT_EQ(call(-1), -1);
    EXPECT_FALSE(flash->visible);

    // A screen that does not play ends the item after its movie.
    play::Win_State(0, 1, 1).clear();
    ASSERT_EQ(call(0), 0);
    play::Screen_Playing(1) = 0;
    EXPECT_EQ(call(-1), -1);
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
}

TEST_F(FlashItemTest, EmptyPathClosesAndTheEditorShowsTheLabel)
{
    item(QString());
    EXPECT_EQ(call(0), -1);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);

    play::Screen_Playing(1) = 0;
    sys().Play_Showing = 0;
    ItemTexts &it = item(list({QStringLiteral("a.swf"), QStringLiteral("b.swf")}));
    it.FileTitle = QStringLiteral("a.swf");
    drawItem();
    EXPECT_EQ(call(0), 2);
    EXPECT_TRUE(!flash || flash->loads.isEmpty());
    // Yellow text printed into the container.
    const QImage &img = box().image();
    int yellow = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            yellow += img.pixel(x, y) == qRgb(255, 255, 0);
    EXPECT_GT(yellow, 5);
}

} // namespace
} // namespace qm::test
