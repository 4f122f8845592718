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
#include <QProcess>
#include <QTemporaryDir>

using namespace qm::hosted::office;

namespace {

QString infoWith38(const char *flag)
{
    QString info(200, u' ');
    info[37] = QLatin1Char(flag[0]);
    return info;
}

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

TEST(PointPlay, SlideTimesAndLoop)
{
    struct Case {
        const char *name;
        std::vector<double> advance;
        int32_t slides;
        int32_t seconds;
        std::vector<int32_t> times;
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
    o.profileDir = dir.filePath(QStringLiteral("temp/office/profile"));
    o.timeoutMs = 120000;
    RealOfficeBridge bridge(o);
    const QString pdf = dir.filePath(QStringLiteral("deck.pdf"));
    const BridgeExport r = bridge.Point_Export(pptx, pdf);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.pages, 3);
    EXPECT_EQ(r.advanceSeconds.size(), size_t(3));
    const QRgb want[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int n = 1; n <= 3; ++n) {
        const QImage img = Office_RenderPdf(pdf, n);
        ASSERT_FALSE(img.isNull()) << "slide " << n;
        const QRgb c = img.pixel(img.width() / 2, img.height() / 2);
        EXPECT_EQ(c & 0xFFFFFF, want[n - 1] & 0xFFFFFF) << "slide " << n;
    }
    bridge.Quit();
}

} // namespace
