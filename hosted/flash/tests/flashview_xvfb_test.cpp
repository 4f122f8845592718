// Flash items through the Ruffle emulator on a virtual X display: movies
// written here (a full-stage rectangle of its own colour in every frame)
// play one after the other, placed by their stage size; a movie stepped at
// speed 5 shows the frame counted on the clock; a refused movie gets one
// message and the next movie plays. The screen is read back with qm_xshot.
#include "engine/tests/engine_fixture.h"

#include "hosted/flash/flashitem.h"
#include "hosted/flash/tests/swfmovie.h"
#include "hosted/flash/flashview.h"
#include "hosted/refresh.h"
#include "hosted/web/webview.h"
#include "platform/clock.h"
#include "render/itemdraw.h"
#include "services/lang.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <vector>

namespace {

const bool startupDone = [] {
    qm::hosted::web::WebEngine_Startup();
    return true;
}();

} // namespace

namespace qm::test {

using namespace qm::hosted::flash;

TEST(FlashTitle, ValuesOfOurPageOnly)
{
    struct Case {
        const char *name;
        const char *title;
        bool ready;
        int32_t w, h, frames;
        double rate;
    };
    const Case cases[] = {
        {"values", "qmflash:160:120:4:8", true, 160, 120, 8, 4},
        {"fractions", "qmflash:550.4:400:29.97:1200", true, 550, 400, 1200, 29.97},
        {"loading", "qmflash:loading", false, 0, 0, 0, 0},
        {"error", "qmflash:error", false, 0, 0, 0, 0},
        {"other_page", "qmflashy:1:2:3:4", false, 0, 0, 0, 0},
        {"shown", "qmflash:160:120:4:8:shown", true, 160, 120, 8, 4},
        {"too_many", "qmflash:1:2:3:4:5", false, 0, 0, 0, 0},
        {"negative", "qmflash:-1:2:3:4", false, 0, 0, 0, 0},
        {"huge_count", "qmflash:1:2:3:99999999999", false, 0, 0, 0, 0},
        {"not_a_number", "qmflash:1:2:NaN:4", false, 0, 0, 0, 0},
        {"address", "127.0.0.1:5000/x/flash.html", false, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FlashMeta m = Flash_ParseTitle(QString::fromLatin1(c.title));
        EXPECT_EQ(m.ready, c.ready);
        EXPECT_EQ(m.width, c.w);
        EXPECT_EQ(m.height, c.h);
        EXPECT_EQ(m.frames, c.frames);
        EXPECT_DOUBLE_EQ(m.rate, c.rate);
        EXPECT_EQ(m.shown, QByteArray(c.title).endsWith(":shown"));
    }
}

class FlashXvfbTest : public EngineTest {
protected:
    QTemporaryDir dir;
    std::unique_ptr<QWidget> host;
    const QRect win{100, 50, 320, 180}; // the window on the display

    void SetUp() override
    {
        EngineTest::SetUp();
        clock::useRealClock(); // the emulator plays on real time
        ASSERT_FALSE(Flash_RuffleDir().isEmpty()) << "Ruffle is missing: npm ci --prefix hosted/flash/ruffle";
        Flash_View_Install();
        Flash_Install();
        itemDraw().kinds[ItemHook::Flash] = QM_Program_Item_Flash;
        flashState().loadWaitMs = 60000; // the first start of the browser may take long here
        screens(1, 1);
        layout().Screen_Path[1] = dir.path() + u'/';
        layout().Screen_CurPage[1] = 1;
        window(1, 0, 1);
        PageRecord &rec = layout().Page_Rec(1, 1);
        rec.WinLeft(0) = int16_t(win.left());
        rec.WinTop(0) = int16_t(win.top());
        rec.WinWidth(0) = int16_t(win.width());
        rec.WinHeight(0) = int16_t(win.height());
        QM_Program_Screen_Controls(1, 0);
        host = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        QPalette pal = host->palette();
        pal.setColor(QPalette::Window, Qt::black);
        host->setPalette(pal);
        host->setAutoFillBackground(true);
        host->setGeometry(QRect(0, 0, 640, 480));
        host->show();
        Screen_Form(1, Form_PlayOut).widget = host.get();
        Win_Controls(0, 1, 1).WinBox->setVisible(true);
        play::Screen_Playing(1) = 1;
        sys().Play_State = 1;
        waitFor([&] { return host->windowHandle() && host->windowHandle()->isExposed(); });
    }
    void TearDown() override
    {
        ctx().reset();
        host.reset();
    }

    void movie(const QString &name, const QByteArray &data)
    {
        QFile f(dir.path() + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    void show(const QString &path, int speed, const char *displayMode, bool locked = false)
    {
        ItemTexts &it = layout().Page_Rec(1, 1).item(itemSlot(0, 0));
        it.FileInfo = cols(200, {{1, QStringLiteral("08")},
                                 {4, QStringLiteral("00000001")},
                                 {59, locked ? QStringLiteral("1") : QStringLiteral("0")},
                                 {60, QString::fromLatin1(displayMode)},
                                 {62, zeroPadded(speed, 3)}});
        MoveParams stay;
        stay.seconds = 0; // until the movie ends
        it.FileMove = moveText(stay);
        it.FilePath = path;
        it.FileTitle.clear();
        play::Win_Kind(0, 1, 1) = QStringLiteral("08");
        play::Win_CurFile(0, 1, 1) = 0;
        play::Win_State(0, 1, 1).clear();
        int16_t m = 0;
        QM_Program_Item_Flash(1, 1, 1, 0, 0, m);
        ASSERT_EQ(m, 0) << boxes.join(u'\n').toStdString();
        // The show goes on once the movie has loaded (the module's timer).
        ASSERT_TRUE(waitFor([] { return Flash_Loading() == 0; }, flashState().loadWaitMs + 10000));
    }
    // The refresh timer's checks, as the 500 ms timer runs them.
    void refresh()
    {
        play::Screen_TimerHold(1) = 0;
        screenTables().Screen_Resized = 0;
        QM_Program_Hosted_Refresh(1);
    }
    static QString list(const QStringList &files)
    {
        return zeroPadded(files.size(), 3) + files.join(QChar(1));
    }

    // True as soon as cond() is (it is not asked again after).
    template <class F> static bool waitFor(F &&cond, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            if (cond())
                return true;
            if (t.elapsed() >= ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    QImage shot()
    {
        const QString file = dir.path() + QStringLiteral("/shot.png");
        QFile::remove(file);
        QProcess p;
        p.start(QStringLiteral(QM_XSHOT), {file});
        // The page plays on while the shot is taken.
        QElapsedTimer t;
        t.start();
        while (p.state() != QProcess::NotRunning && t.elapsed() < 20000)
            if (!p.waitForFinished(10))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }
    static bool near(QRgb p, QColor c, int tol = 8)
    {
        return std::abs(qRed(p) - c.red()) <= tol && std::abs(qGreen(p) - c.green()) <= tol &&
               std::abs(qBlue(p) - c.blue()) <= tol;
    }
    // The index of the colour of colours that p shows, -1 for none.
    static int which(QRgb p, const std::vector<QColor> &colours)
    {
        for (size_t i = 0; i < colours.size(); ++i)
            if (near(p, colours[i]))
                return int(i);
        return -1;
    }
};

TEST_F(FlashXvfbTest, TwoMoviesPlayInOrderPlacedByTheirStageSize)
{
    EXPECT_TRUE(startupDone);
    const std::vector<QColor> a{{230, 30, 30},  {230, 130, 30},  {230, 230, 30}, {130, 230, 30},
                                {230, 30, 130}, {230, 130, 130}, {170, 30, 30},  {170, 100, 30}};
    const std::vector<QColor> b{{30, 30, 230},  {30, 130, 230},  {30, 230, 230}, {130, 30, 230},
                                {30, 100, 170}, {100, 100, 230}, {30, 30, 170},  {30, 170, 170}};
    movie(QStringLiteral("a.swf"), swf(160, 120, 2, a));
    movie(QStringLiteral("b.swf"), swf(80, 60, 2, b));
    std::vector<QColor> all = a;
    all.insert(all.end(), b.begin(), b.end());
    // Own size: a 160 x 120 stage centred in the window, then b's 80 x 60.
    const QRect placeA(win.left() + 80, win.top() + 30, 160, 120);
    const QRect placeB(win.left() + 120, win.top() + 60, 80, 60);

    show(list({QStringLiteral("a.swf"), QStringLiteral("b.swf")}), 0, "2");
    ASSERT_TRUE(Flash_Progress(1, 1, 0).running);
    std::vector<int> seen; // the colours shown, in order (indices into all)
    bool placedA = false, placedB = false;
    QElapsedTimer t, tick;
    t.start();
    tick.start();
    while (play::Win_FileState(0, 1, 1) != -1 && t.elapsed() < 60000) {
        const QImage img = shot();
        const int at = which(img.pixel(win.center()), all);
        if (at >= 0 && (seen.empty() || seen.back() != at))
            seen.push_back(at);
        const bool isA = at >= 0 && at < int(a.size());
        const QRect place = isA ? placeA : placeB;
        if (at >= 0) {
            const QColor c = all[size_t(at)];
            // The movie's colour fills its place, and stops at its edges.
            const bool inside = near(img.pixel(place.topLeft() + QPoint(2, 2)), c) &&
                                near(img.pixel(place.bottomRight() - QPoint(2, 2)), c);
            const bool outside = !near(img.pixel(place.left() - 3, place.center().y()), c) &&
                                 !near(img.pixel(place.center().x(), place.bottom() + 3), c);
            if (inside && outside)
                (isA ? placedA : placedB) = true;
            if (isA && !placedA)
                img.save(QStringLiteral("/tmp/flash_a.png"));
        }
        if (tick.elapsed() >= 500) {
            tick.restart();
            refresh();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1) << "the list did not end";
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    // a's frames, then b's, never a's again.
    size_t firstB = seen.size();
    for (size_t i = 0; i < seen.size(); ++i)
        if (seen[i] >= int(a.size())) {
            firstB = i;
            break;
        }
    std::string order;
    for (int s : seen)
        order += std::to_string(s) + ' ';
    EXPECT_GE(firstB, 2u) << order;
    EXPECT_GE(seen.size() - firstB, 2u) << order;
    for (size_t i = firstB; i < seen.size(); ++i)
        EXPECT_GE(seen[i], int(a.size())) << order;
    for (size_t i = 1; i < firstB; ++i)
        EXPECT_GT(seen[i], seen[i - 1]) << order; // a's frames in their order
    EXPECT_TRUE(placedA);
    EXPECT_TRUE(placedB);
    // The ended window's control is hidden.
    EXPECT_TRUE(waitFor([&] { return which(shot().pixel(win.center()), all) < 0; }, 10000));
}

TEST_F(FlashXvfbTest, SpeedFiveShowsTheFrameCountedOnTheClock)
{
    // 120 frames, each of a colour of its own.
    std::vector<QColor> c;
    for (int i = 0; i < 120; ++i)
        c.emplace_back(40 + (i % 10) * 20, 40 + (i / 10) * 16, 128);
    movie(QStringLiteral("c.swf"), swf(64, 36, 30, c)); // its own rate is not used
    QElapsedTimer before;
    before.start();
    show(QStringLiteral("c.swf"), 5, "0");
    QElapsedTimer t;
    t.start();
    int samples = 0, within = 0;
    std::string misses;
    while (t.elapsed() < 5000) {
        const int32_t before = Flash_Progress(1, 1, 0).frame;
        const QImage img = shot();
        const int32_t after = Flash_Progress(1, 1, 0).frame;
        const int f = which(img.pixel(win.center()), c);
        if (f >= 0) {
            ++samples;
            if (f >= before - 2 && f <= after + 2)
                ++within;
            else
                misses +=
                    std::to_string(f) + " in " + std::to_string(before) + ".." + std::to_string(after) + "; ";
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    std::printf("speed 5: %d of %d frames seen within 2 of the counted frame\n", within, samples);
    // The count runs at 100 / 6 frames a second by the clock (after the
    // first frame's 60 ms) from the show on.
    const int64_t longest = before.elapsed(), shortest = t.elapsed();
    const int32_t counted = Flash_Progress(1, 1, 0).frame;
    EXPECT_GE(counted, int32_t((shortest - 60) * 100 / 6000) - 1);
    EXPECT_LE(counted, int32_t((longest - 60) * 100 / 6000) + 1);
    // The emulator shows the counted frame (within 2): on a loaded machine
    // its page may fall behind now and then, so three in four shots will do.
    EXPECT_GE(samples, 3);
    EXPECT_GE(within * 4, samples * 3) << misses;
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(FlashXvfbTest, ALockedMovieTakesNoInput)
{
    const std::vector<QColor> a{{230, 30, 30}, {230, 130, 30}};
    movie(QStringLiteral("a.swf"), swf(160, 90, 4, a));
    for (bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "open");
        show(QStringLiteral("a.swf"), 0, "0", locked);
        QWidget *clip = host->findChild<QWidget *>(QStringLiteral("FlashClip"));
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->isEnabled(), !locked);
        EXPECT_TRUE(clip->isVisible());
        EXPECT_EQ(clip->geometry(), win);
        if (locked) {
            // Sound starts without a click: the page's audio runs by itself.
            auto *view =
                qobject_cast<QWebEngineView *>(Win_Controls(0, 1, 1).WinFlashBox->existing()->object());
            ASSERT_TRUE(view);
            QString state;
            view->page()->runJavaScript(QStringLiteral("new AudioContext().state"),
                                        [&](const QVariant &v) { state = v.toString(); });
            EXPECT_TRUE(waitFor([&] { return !state.isEmpty(); }, 20000));
            EXPECT_EQ(state, u"running");
        }
        int16_t m = -1;
        QM_Program_Item_Flash(1, 1, 1, 0, 0, m);
        EXPECT_FALSE(clip->isVisible());
        EXPECT_FALSE(clip->isEnabled());
    }
}

TEST_F(FlashXvfbTest, RefusedMovieGetsOneMessageAndTheNextPlays)
{
    const std::vector<QColor> a{{230, 30, 30}, {230, 130, 30}, {230, 230, 30}, {130, 230, 30}};
    movie(QStringLiteral("a.swf"), swf(160, 90, 2, a));
    QTemporaryDir elsewhere;
    QFile outside(elsewhere.path() + QStringLiteral("/x.swf"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write(swf(160, 90, 4, a));
    outside.close();
    show(list({outside.fileName(), QStringLiteral("a.swf")}), 0, "0");
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(boxes.first().contains(QM_ProPlay_Lang_Text(30810)));
    EXPECT_TRUE(columns(play::Win_State(0, 1, 1), 28, 3) == u"002");
    QRgb last = 0;
    QElapsedTimer waited;
    waited.start();
    EXPECT_TRUE(waitFor(
        [&] {
            last = shot().pixel(win.center());
            return which(last, a) >= 0;
        },
        60000))
        << std::hex << last << std::dec << " after " << waited.elapsed() << " ms";
    EXPECT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
    // Paused at its end (the emulator tells no frame, so it pauses on the
    // last frame or, started late or early, next to it), the movie keeps
    // showing a frame of its own: no overlay over it, no frame after it.
    EXPECT_TRUE(waitFor([&] { return Flash_Progress(1, 1, 0).frame == 3; }, 20000));
    waitFor([] { return false; }, 1500);
    const QRgb paused = shot().pixel(win.center());
    EXPECT_GE(which(paused, a), 0) << std::hex << paused;
    waitFor([] { return false; }, 1500);
    last = shot().pixel(win.center());
    EXPECT_EQ(last, paused) << std::hex << last;
}

} // namespace qm::test
