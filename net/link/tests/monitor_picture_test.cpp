// The monitoring picture without a display: requests read into the settings,
// a known display image scaled, copied 1:1 and greyed, the JPEG's quality,
// the file names and their deletion at exit.
#include "net/link/monitor.h"

#include "mainwin/shutdown.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace qm;
using namespace qm::net;

namespace {

// 400 x 300: red, green / blue, white quadrants.
QImage quadrants(int w = 400, int h = 300)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor(255, 0, 0));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(0, 255, 0));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(0, 0, 255));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(255, 255, 255));
    return img;
}

// Every pixel different: x in red, y in green, x ^ y in blue.
QImage pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
    return img;
}

MonitorSettings settings(uint16_t w, uint16_t h, uint8_t normal = 0, uint8_t colour = 0, uint8_t quality = 0)
{
    MonitorSettings s;
    s.Net_LookWidth = w;
    s.Net_LookHeight = h;
    s.Net_LookNormal = normal;
    s.Net_LookColor = colour;
    s.Net_LookQuality = quality;
    s.Net_LookPercent = NetMon_Percent(quality);
    return s;
}

bool near(QRgb a, QColor b, int tol)
{
    return std::abs(qRed(a) - b.red()) <= tol && std::abs(qGreen(a) - b.green()) <= tol &&
           std::abs(qBlue(a) - b.blue()) <= tol;
}

class MonitorPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx().reset();
        ASSERT_TRUE(dir.isValid());
        path::setAppPath(dir.path());
    }
    void TearDown() override { ctx().reset(); }
    QTemporaryDir dir;
};

} // namespace

TEST(MonitorRequest, QualityIndexToPercent)
{
    const std::pair<int, int> table[] = {{0, 100}, {1, 80}, {2, 50}, {3, 20}, {4, 10}, {5, 80}, {6, 80}, {255, 80}, {-1, 80}};
    for (auto [index, percent] : table)
        EXPECT_EQ(NetMon_Percent(index), percent) << "index " << index;
}

TEST(MonitorRequest, FirstRequestSetsEverySettingAndNextOnlyTheCell)
{
    MonitorSettings s;
    const QByteArray first("E\x01\x07\x03\x01\x40\x00\xF0\x01\x01\x02\x05", 12);
    ASSERT_EQ(NetMon_Read(first, s), NetMonRead::First);
    EXPECT_EQ(s.Net_LookCell, 7);
    EXPECT_EQ(s.Net_LookCells, 3);
    EXPECT_EQ(s.Net_LookWidth, 320);
    EXPECT_EQ(s.Net_LookHeight, 240);
    EXPECT_EQ(s.Net_LookNormal, 1);
    EXPECT_EQ(s.Net_LookFull, 1);
    EXPECT_EQ(s.Net_LookColor, 2);
    EXPECT_EQ(s.Net_LookQuality, 5);
    EXPECT_EQ(s.Net_LookPercent, 80) << "quality 5 is 80";
    EXPECT_EQ(s.Net_LookResize, 1);
    EXPECT_EQ(NetMon_FirstPayload(s), first) << "the controller builds the same bytes";

    s.Net_LookResize = 0;
    ASSERT_EQ(NetMon_Read(NetMon_NextPayload(12), s), NetMonRead::Next);
    EXPECT_EQ(s.Net_LookCell, 12);
    EXPECT_EQ(s.Net_LookWidth, 320) << "the rest is kept";
    EXPECT_EQ(s.Net_LookColor, 2);
    EXPECT_EQ(s.Net_LookResize, 0);
    EXPECT_EQ(NetMon_NextPayload(12), QByteArray("E\x02\x0C", 3));
}

TEST(MonitorRequest, SizesShortAndOtherSubcodes)
{
    struct Case {
        const char *name;
        uint16_t w, h;
        NetMonRead want;
    };
    const Case cases[] = {
        {"one pixel", 1, 1, NetMonRead::First},
        {"8192 a side", 8192, 8192, NetMonRead::First},
        {"8193 wide", 8193, 10, NetMonRead::Oversize},
        {"8193 high", 10, 8193, NetMonRead::Oversize},
        {"32767 square", 32767, 32767, NetMonRead::Oversize},
        {"65535 wide", 65535, 1, NetMonRead::Oversize},
        {"zero wide", 0, 10, NetMonRead::Oversize},
        {"zero high", 10, 0, NetMonRead::Oversize},
    };
    for (const Case &c : cases) {
        MonitorSettings s = settings(50, 40);
        MonitorSettings asked = settings(c.w, c.h);
        asked.Net_LookCell = 9;
        EXPECT_EQ(NetMon_Read(NetMon_FirstPayload(asked), s), c.want) << c.name;
        if (c.want == NetMonRead::Oversize) {
            EXPECT_EQ(s.Net_LookWidth, 50) << c.name << ": settings unchanged";
            EXPECT_EQ(s.Net_LookCell, 0) << c.name;
        } else {
            EXPECT_EQ(s.Net_LookWidth, c.w) << c.name;
        }
    }
    MonitorSettings s = settings(50, 40);
    EXPECT_EQ(NetMon_Read(NetMon_FirstPayload(settings(9, 9)).left(11), s), NetMonRead::Short);
    EXPECT_EQ(s.Net_LookWidth, 50);
    EXPECT_EQ(NetMon_Read(QByteArray("E\x02", 2), s), NetMonRead::Short);
    EXPECT_EQ(NetMon_Read(QByteArray("E", 1), s), NetMonRead::Short);
    EXPECT_EQ(NetMon_Read(QByteArray("E\x03\x01", 3), s), NetMonRead::Other);
    EXPECT_EQ(NetMon_Read(QByteArray("E\x00", 2), s), NetMonRead::Other);
    EXPECT_EQ(NetMon_Read(QByteArray("P\x01", 2), s), NetMonRead::Short);
}

TEST(MonitorImage, ScaledToTheAskedSize)
{
    const QImage pic = NetMon_Picture(quadrants(), settings(200, 150));
    ASSERT_EQ(pic.size(), QSize(200, 150));
    EXPECT_TRUE(near(pic.pixel(50, 37), QColor(255, 0, 0), 2));
    EXPECT_TRUE(near(pic.pixel(150, 37), QColor(0, 255, 0), 2));
    EXPECT_TRUE(near(pic.pixel(50, 112), QColor(0, 0, 255), 2));
    EXPECT_TRUE(near(pic.pixel(150, 112), QColor(255, 255, 255), 2));
    // Up as well as down, and to another aspect.
    const QImage up = NetMon_Picture(quadrants(40, 30), settings(321, 77));
    ASSERT_EQ(up.size(), QSize(321, 77));
    EXPECT_TRUE(near(up.pixel(300, 70), QColor(255, 255, 255), 2));
}

TEST(MonitorImage, NormalSwitchCopiesTheTopLeftCornerOneToOne)
{
    const QImage display = pattern(300, 200);
    const QImage pic = NetMon_Picture(display, settings(120, 90, 1));
    ASSERT_EQ(pic.size(), QSize(120, 90));
    for (int y = 0; y < 90; y += 7)
        for (int x = 0; x < 120; x += 5)
            ASSERT_EQ(pic.pixel(x, y), display.pixel(x, y)) << x << "," << y;
    // Larger than the display: the display at its own size, black beyond.
    const QImage big = NetMon_Picture(display, settings(400, 250, 1));
    ASSERT_EQ(big.size(), QSize(400, 250));
    EXPECT_EQ(big.pixel(299, 199), display.pixel(299, 199));
    EXPECT_EQ(big.pixel(350, 10), qRgb(0, 0, 0));
    EXPECT_EQ(big.pixel(10, 220), qRgb(0, 0, 0));
}

TEST(MonitorImage, GreyIsTheChannelAverageAndOnlyColourTwoGreys)
{
    const QImage display = pattern(64, 64);
    const QImage grey = NetMon_Picture(display, settings(64, 64, 1, 2));
    for (int y = 0; y < 64; y += 3)
        for (int x = 0; x < 64; x += 3) {
            const QRgb c = display.pixel(x, y);
            const int v = (qRed(c) + qGreen(c) + qBlue(c)) / 3;
            ASSERT_EQ(grey.pixel(x, y), qRgb(v, v, v)) << x << "," << y;
        }
    for (uint8_t colour : {uint8_t(0), uint8_t(1), uint8_t(3)}) {
        const QImage pic = NetMon_Picture(display, settings(64, 64, 1, colour));
        EXPECT_EQ(pic, display.convertToFormat(QImage::Format_RGB32)) << "colour " << int(colour);
    }
}

TEST(MonitorImage, NothingForOversizeOrNoDisplay)
{
    EXPECT_TRUE(NetMon_Picture(quadrants(), settings(8193, 10)).isNull());
    EXPECT_TRUE(NetMon_Picture(quadrants(), settings(10, 0)).isNull());
    EXPECT_TRUE(NetMon_Picture(QImage(), settings(10, 10)).isNull());
    EXPECT_EQ(NetMon_Picture(quadrants(), settings(8192, 1)).size(), QSize(8192, 1));
}

TEST_F(MonitorPicture, JpegAtTheQualityOfItsIndex)
{
    const QImage pic = NetMon_Picture(pattern(256, 256), settings(256, 256));
    auto reference = [&pic](int quality) {
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        QImageWriter w(&b, "jpeg");
        w.setQuality(quality);
        EXPECT_TRUE(w.write(pic));
        return b.data();
    };
    auto written = [&](uint8_t index) {
        const QString file = dir.filePath(QStringLiteral("q%1.jpg").arg(index));
        EXPECT_EQ(NetMon_WriteJpeg(pic, file, NetMon_Percent(index)), QString());
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    EXPECT_EQ(written(5), reference(80)) << "quality index 5 writes quality 80";
    EXPECT_EQ(written(0), reference(100));
    EXPECT_EQ(written(4), reference(10));
    EXPECT_GT(written(0).size(), written(2).size());
    EXPECT_GT(written(2).size(), written(4).size());
    QImageReader r(dir.filePath(QStringLiteral("q5.jpg")));
    EXPECT_EQ(r.format(), QByteArray("jpeg"));
    EXPECT_EQ(r.read().size(), QSize(256, 256));
}

TEST_F(MonitorPicture, WriteErrorsComeBackAsText)
{
    EXPECT_EQ(NetMon_WriteJpeg(QImage(), dir.filePath(QStringLiteral("x.jpg")), 80), QM_ProPlay_Lang_Text(30922));
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString err = NetMon_WriteJpeg(quadrants(), dir.filePath(QStringLiteral("file/x.jpg")), 80);
    EXPECT_FALSE(err.isEmpty()) << "a folder that cannot be made";
}

TEST_F(MonitorPicture, FileNamesPerSlotAndTheExitDeletesThem)
{
    const QString root = path::appPath();
    EXPECT_EQ(NetMon_SendPath(1), root + QStringLiteral("temp/~!qmshow11.jpg"));
    EXPECT_EQ(NetMon_SendPath(101), root + QStringLiteral("temp/~!qmshow1101.jpg"));
    EXPECT_EQ(NetMon_StorePath(0), root + QStringLiteral("temp/~!qmshow20.jpg"));
    EXPECT_EQ(NetMon_StorePath(12), root + QStringLiteral("temp/~!qmshow212.jpg"));

    monitorState().hooks.Grab_Display = [] { return quadrants(); };
    EXPECT_EQ(mainwin::exitState().Net_FramesUsed, 0);
    ASSERT_EQ(NetMon_CaptureToFile(settings(100, 75), NetMon_SendPath(3)), QString());
    EXPECT_EQ(mainwin::exitState().Net_FramesUsed, 1) << "the first picture marks the exit's deletion";
    EXPECT_EQ(QImage(NetMon_SendPath(3)).size(), QSize(100, 75));
    QFile other(root + QStringLiteral("temp/keep.jpg"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    mainwin::Exit_Temp_Delete();
    EXPECT_FALSE(QFile::exists(NetMon_SendPath(3)));
    EXPECT_TRUE(QFile::exists(other.fileName())) << "only the pictures go";
}

TEST_F(MonitorPicture, CaptureRefusesOversizeAndAMissingDisplay)
{
    monitorState().hooks.Grab_Display = [] { return QImage(); };
    EXPECT_EQ(NetMon_CaptureToFile(settings(10, 10), NetMon_SendPath(1)), QM_ProPlay_Lang_Text(30922));
    monitorState().hooks.Grab_Display = [] { return quadrants(); };
    EXPECT_FALSE(NetMon_CaptureToFile(settings(9000, 10), NetMon_SendPath(1)).isEmpty());
    EXPECT_FALSE(QFile::exists(NetMon_SendPath(1)));
    EXPECT_EQ(mainwin::exitState().Net_FramesUsed, 0);
}
