// The PowerPoint item: the browser's widening, the slide times and their
// loop, the slide page, and a presentation through our real LibreOffice.

#include "hosted/office/officebridge_real.h"
#include "hosted/office/officecache.h"
#include "hosted/office/pointplay.h"
#include "hosted/office/tests/point_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

using namespace qm::hosted::office;

namespace {

// Gives 200 blanks with the flag in column 38. Columns count from 1 and string indexes from 0,
// hence index 37.
QString infoWith38(const char *flag)
{
    QString info(200, u' ');
    info[37] = QLatin1Char(flag[0]);
    return info;
}

// With flag 1 the extra width is the left edge plus 16, so a left edge of 5 gives 21. With 0 or a
// blank it is 0, whatever the left edge: the blank case at 40 gives 0, not 56.
TEST(PointPlay, WideningByLeftEdge)
{
    struct Case {
        const char *name;
        const char *flag;
        int32_t L;
        int32_t extra;
    } cases[] = {
        {"widened at left 0", "1", 0, 16},
        {"widened at left 5", "1", 5, 21},
        {"not widened", "0", 5, 0},
        {"blank flag", " ", 40, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Point_Extra(infoWith38(c.flag), c.L), c.extra) << c.name;
}

// A slide's own advance time is used when it is above zero; a missing, zero, negative or NaN value
// falls back to the slide seconds, and these are raised to at least one second. Times come out in
// milliseconds, so {2.0, 0.0, 0.5} with 4 seconds gives 2000, 4000 and 500.
TEST(PointPlay, SlideTimesAndLoop)
{
    struct Case {
        const char *name;
        std::vector<double> advance;
        int32_t slides;
        int32_t seconds;
        std::vector<int32_t> times;
        // A slide's end already belongs to the next one, and the elapsed time wraps at the sum of
        // all times. With 2000, 4000 and 500 the round is 6500 long, so 8500 counts as 2000 and
        // gives slide 1. Slides count from 0 here, and an empty list gives 0.
        std::vector<std::pair<int64_t, int32_t>> at; // elapsed ms -> slide
    } cases[] = {
        {"no advance times: slide seconds", {}, 3, 5, {5000, 5000, 5000},
         {{0, 0}, {4999, 0}, {5000, 1}, {14999, 2}, {15000, 0}, {20000, 1}}},
        {"own advance times win", {2.0, 0.0, 0.5}, 3, 4, {2000, 4000, 500},
         {{1999, 0}, {2000, 1}, {6000, 2}, {6500, 0}, {8500, 1}}},
        {"bad advance values fall back", {-3.0, std::nan("")}, 2, 7, {7000, 7000}, {{7000, 1}, {14000, 0}}},
        {"absurd slide seconds kept in range", {}, 1, 0, {1000}, {{999, 0}, {123456, 0}}},
        {"no slides", {1.0}, 0, 5, {}, {{1000, 0}}},
    };
    for (const Case &c : cases) {
        const std::vector<int32_t> t = Point_SlideTimes(c.advance, c.slides, c.seconds);
        EXPECT_EQ(t, c.times) << c.name;
        for (const auto &[ms, slide] : c.at)
            EXPECT_EQ(Point_SlideAt(t, ms), slide) << c.name << " at " << ms;
    }
}

TEST(PointPlay, SlidePageListsSlidesWithTimes)
{
    // The second name has a quote in it, which must reach the page's script escaped, or it would
    // end the string early and break the whole list.
    const QString html = Point_PageHtml({QStringLiteral("slide1.png"), QStringLiteral("a\"b.png")}, {2000, 5000});
    EXPECT_TRUE(html.contains(QStringLiteral("[\"slide1.png\",2000]")));
    EXPECT_TRUE(html.contains(QStringLiteral("[\"a\\\"b.png\",5000]")));
    EXPECT_TRUE(html.contains(QStringLiteral("setTimeout")));
}

TEST(PointPlayReal, PptxConvertsToThreeColouredSlides)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pptx = threeSlidePptx(dir);
    ASSERT_FALSE(pptx.isEmpty());

    RealBridgeOptions o;
    o.script = QStringLiteral(QM_OFFICEBRIDGE_SCRIPT);
    // The profile lies in the test's own folder, apart from the one threeSlidePptx used for its
    // conversion.
    o.profileDir = dir.filePath(QStringLiteral("temp/office/profile"));
    o.timeoutMs = 120000;
    RealOfficeBridge bridge(o);
    const QString pdf = dir.filePath(QStringLiteral("deck.pdf"));
    const BridgeExport r = bridge.Point_Export(pptx, pdf);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.pages, 3);
    // The deck sets no advance times, yet the list must still have one entry for each slide.
    EXPECT_EQ(r.advanceSeconds.size(), size_t(3));
    const QRgb want[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int n = 1; n <= 3; ++n) {
        // Page numbers count from 1, while the wanted colours are indexed from 0.
        const QImage img = Office_RenderPdf(pdf, n);
        ASSERT_FALSE(img.isNull()) << "slide " << n;
        const QRgb c = img.pixel(img.width() / 2, img.height() / 2);
        // The mask drops the alpha byte, so only red, green and blue are compared, and those
        // exactly: a plain fill has no edges at the centre that could blend.
        EXPECT_EQ(c & 0xFFFFFF, want[n - 1] & 0xFFFFFF) << "slide " << n;
    }
    // Ends LibreOffice while its profile folder still exists; dir was declared before the bridge
    // and is removed after it.
    bridge.Quit();
}

} // namespace

#include "hosted/office/tests/play_fixture.h"
#include "hosted/web/webitem.h"
#include "platform/ini.h"

namespace qm::test {

// A converter whose presentations are three pages of a PDF, with advance
// times for the first slide only; or a failure for the files named bad.
class PointFake : public FakeBridge {
public:
    hosted::office::BridgeExport Point_Export(const QString &path, const QString &pdf) override
    {
        hosted::office::BridgeExport r;
        // Counted before the outcome is known, so failed conversions count too. The test of bad
        // files relies on that.
        ++points;
        if (path.endsWith(QStringLiteral("bad.pptx"))) {
            r.error = QStringLiteral("cannot be opened");
            return r;
        }
        // The pages are only 96 by 54, far smaller than the browser, so a slide picture of the
        // browser's size shows that it was drawn for that size.
        if (!writePdf(pdf, {{QSize(96, 54), pageColour(1)}, {QSize(96, 54), pageColour(2)},
                            {QSize(96, 54), pageColour(3)}}))
            return r;
        r.status = hosted::office::BridgeStatus::Ok;
        r.pages = 3;
        // Slides 2 and 3 have no time of their own, so their times in the page show which slide
        // seconds were used.
        r.advanceSeconds = {2.0, 0.0, 0.0};
        return r;
    }
    int points = 0;
};

// The browser control of the tests: what it was told.
class StubBrowser : public hosted::web::WebControl {
public:
    void setVisible(bool) override {}
    void setPlace(const QRect &) override {}
    void setMenu(bool) override {}
    void setTabStop(bool) override {}
    void setBackColor(ColorRef) override {}
    QObject *object() override { return nullptr; }
    void navigate(const QUrl &url) override { urls.push_back(url); }
    void resync() override {}
    // Keeps the callback without running it. The tests check whether one is set: it should be
    // there during the show and empty after the close.
    void onLoaded(std::function<void()> done) override { loaded = std::move(done); }
    std::vector<QUrl> urls;
    std::function<void()> loaded;
};

class PointPlayTest : public PlayTest {
protected:
    std::shared_ptr<PointFake> point = std::make_shared<PointFake>();
    // Does not own the control: the hook hands it to the program, which may destroy it. It stays
    // null until a browser is asked for.
    StubBrowser *browser = nullptr;
    void SetUp() override
    {
        PlayTest::SetUp();
        // Set after the base set-up, so this converter is the one in use when the test starts.
        hosted::office::Office_SetBridge(point);
        renderState().hooks.Host_Create = [this](HostKind kind, ControlForm &,
                                                 const QString &) -> std::unique_ptr<HostedControl> {
            if (kind != HostKind::WebBrowser)
                return nullptr;
            auto b = std::make_unique<StubBrowser>();
            // The plain pointer is taken before the return moves the ownership out of b.
            browser = b.get();
            return b;
        };
    }
    int16_t show()
    {
        // The same variable carries the request in and the result out: 0 asks for the show, and
        // comes back as 0 when it is up or -1 when it failed.
        int16_t m = 0;
        QM_Program_Item_PowerPoint(1, 1, 1, 0, 0, m);
        return m;
    }
    // The slide page the browser was sent to, read from the cache folder.
    QString slidePage()
    {
        const QString folder = hosted::office::Office_CacheFolder();
        for (const QFileInfo &d : QDir(folder).entryInfoList({QStringLiteral("slides_*")}, QDir::Dirs)) {
            QFile f(d.filePath() + QStringLiteral("/index.html"));
            if (f.open(QIODevice::ReadOnly))
                return QString::fromUtf8(f.readAll());
        }
        // An empty text when no slides folder has a readable page, so the checks on its content
        // fail instead of passing on nothing.
        return {};
    }
    // The size of the first slide's picture beside the page.
    QSize slideSize()
    {
        const QString folder = hosted::office::Office_CacheFolder();
        for (const QFileInfo &d : QDir(folder).entryInfoList({QStringLiteral("slides_*")}, QDir::Dirs))
            if (QFileInfo::exists(d.filePath() + QStringLiteral("/slide1.png")))
                return QImage(d.filePath() + QStringLiteral("/slide1.png")).size();
        // A default QSize is invalid (-1 by -1) and so never equals the size wanted.
        return {};
    }
};

TEST_F(PointPlayTest, ShowsTheSlidePageWidenedWithoutTabStop)
{
    struct Case {
        const char *name;
        const char *seconds; // SlideSeconds in qmplay.ini (null: none)
        const char *times;   // the slide times in the page
    } cases[] = {
        {"default five seconds", nullptr, "[\"slide1.png\",2000],[\"slide2.png\",5000],[\"slide3.png\",5000]"},
        {"slide seconds of the ini", "3", "[\"slide1.png\",2000],[\"slide2.png\",3000],[\"slide3.png\",3000]"},
    };
    // The same presentation both times: its page follows SlideSeconds anew.
    file(QStringLiteral("deck.pptx"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The ini is removed first, so that the case without a setting really runs on the default
        // and no case inherits the value of another.
        QFile::remove(Lang_IniPlayPath());
        if (c.seconds)
            ASSERT_TRUE(ini::writeString(Lang_IniPlayPath(), QStringLiteral("Linux"), QStringLiteral("SlideSeconds"),
                                         QString::fromLatin1(c.seconds)));
        playing(true);
        doc(QStringLiteral("15"), QStringLiteral("deck.pptx"), {{38, QStringLiteral("1")}});
        ASSERT_EQ(show(), 0) << boxes.join(u'\n').toStdString();
        EXPECT_TRUE(boxes.isEmpty());
        HostSlot *slot = Win_Controls(0, 1, 1).WinIEWebBox;
        const int32_t L = play::Win_DrawLeft(0, 1, 1);
        // Column 38 holds 1, so the width grows by the left edge plus 16, the same rule as in
        // WideningByLeftEdge. The height is not widened.
        EXPECT_EQ(slot->place(), QRect(L, play::Win_DrawTop(0, 1, 1), W() + L + 16, H()));
        EXPECT_TRUE(slot->visible());
        EXPECT_FALSE(slot->tabStop());
        ASSERT_NE(browser, nullptr);
        ASSERT_FALSE(browser->urls.empty());
        EXPECT_EQ(browser->urls.back().scheme(), u"http");
        EXPECT_EQ(browser->urls.back().host(), u"127.0.0.1");
        EXPECT_TRUE(slidePage().contains(QString::fromLatin1(c.times))) << slidePage().toStdString();
        // The slides are drawn at the browser's size, not stretched from their own.
        EXPECT_EQ(slideSize(), QSize(W() + L + 16, H()));
        EXPECT_TRUE(bool(browser->loaded));
        EXPECT_EQ(fileState(), 3);
        EXPECT_EQ(play::Win_TimeStart(0, 1, 1), 0);

        // An m of -1 closes the item: the browser is hidden, sent to a blank page so the slides
        // stop running, and its load callback is dropped.
        int16_t m = -1;
        QM_Program_Item_PowerPoint(1, 1, 1, 0, 0, m);
        EXPECT_FALSE(slot->visible());
        EXPECT_EQ(browser->urls.back(), QUrl(QStringLiteral("about:blank")));
        EXPECT_FALSE(bool(browser->loaded));
        EXPECT_EQ(fileState(), -1);
    }
    // Slides whose PDF is gone are swept at the next show.
    const QString stale = hosted::office::Office_CacheFolder() + QStringLiteral("/slides_gone");
    // The folder has no PDF that belongs to it. The show must remove it and still leave the live
    // presentation's page in place, which the last check confirms.
    ASSERT_TRUE(QDir().mkpath(stale));
    playing(true);
    ASSERT_EQ(show(), 0);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_FALSE(slidePage().isEmpty());
}

TEST_F(PointPlayTest, BadPresentationIsReportedOnceAndCloses)
{
    struct Case {
        const char *name;
        const char *path;
        // Whether the file is put on disk. Only then does the item get as far as the converter;
        // the missing one must fail before that.
        bool write;
    } cases[] = {
        {"missing file", "gone.pptx", false},
        {"converter fails", "bad.pptx", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        playing(true);
        if (c.write)
            file(QString::fromLatin1(c.path));
        doc(QStringLiteral("15"), QString::fromLatin1(c.path));
        EXPECT_EQ(show(), -1);
        EXPECT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
        EXPECT_TRUE(boxes.join(u'\n').contains(QString::fromLatin1(c.path)));
        EXPECT_EQ(fileState(), -1);
        // Shown again: closed at once, not reported again.
        playing(true);
        EXPECT_EQ(show(), -1);
        EXPECT_EQ(boxes.size(), 1);
    }
    // Four shows lead to a single conversion: the missing file never reaches the converter, and
    // the second show of bad.pptx does not try it again.
    EXPECT_EQ(point->points, 1); // the failed file is not converted again
}

} // namespace qm::test
