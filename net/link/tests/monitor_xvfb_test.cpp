// The receiver's capture on a virtual X display of 640 x 480: a window of
// known colours fills it (red, green / blue, white quadrants) and the
// capture's JPEG has the asked size and those colours within JPEG
// tolerance, scaled, 1:1 and grey; quality index 5 writes quality 80; a side
// above 8192 writes nothing.
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/support/virtualdisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Checks red, green and blue separately and ignores alpha; a difference equal to tol still passes.
// With the default 24, a red channel of 231 counts as 255 (24 off) and 230 does not.
bool near(QRgb a, int r, int g, int b, int tol = 24)
{
    return std::abs(qRed(a) - r) <= tol && std::abs(qGreen(a) - g) <= tol && std::abs(qBlue(a) - b) <= tol;
}

// Each test gets its own fixture object, so its own display and its own folder; both are gone
// after it. The capture runs as a separate process that finds the display through the environment
// passed to it.
class MonitorXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, so no capture runs without
        // a folder and a display.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(display.start(QStringLiteral("640x480x24"))) << "Xvfb is part of the set-up";
    }
    // Runs the capture; its exit code.
    int shot(const QString &name, int w, int h, int normal, int colour, int quality)
    {
        QProcess p;
        p.setProcessEnvironment(display.environment());
        p.start(QStringLiteral(QM_MONITOR_SHOT),
                {dir.filePath(name), QString::number(w), QString::number(h), QString::number(normal),
                 QString::number(colour), QString::number(quality)});
        // A capture that cannot start or hangs gives -1, which the callers' comparison with 0
        // turns into a failure.
        if (!p.waitForFinished(60000))
            return -1;
        // Any non-zero exit is already a test failure here, with the program's own error text, so
        // a run that is meant to be refused cannot go through this helper.
        if (p.exitCode() != 0)
            ADD_FAILURE() << p.readAllStandardError().toStdString();
        return p.exitCode();
    }
    QImage picture(const QString &name)
    {
        QImageReader r(dir.filePath(name));
        // An EXPECT, because fatal assertions need a function returning void. A failed read
        // returns a null image, which the callers' size checks stop before a pixel is read.
        EXPECT_EQ(r.format(), QByteArray("jpeg")) << name.toStdString();
        return r.read().convertToFormat(QImage::Format_RGB32);
    }
    QTemporaryDir dir;
    qm::test::VirtualDisplay display;
};

} // namespace

TEST_F(MonitorXvfb, TheDisplayScaledOneToOneAndGrey)
{
    ASSERT_EQ(shot(QStringLiteral("scaled.jpg"), 320, 240, 0, 0, 1), 0);
    const QImage s = picture(QStringLiteral("scaled.jpg"));
    ASSERT_EQ(s.size(), QSize(320, 240));
    // Halving 640 x 480 makes each 320 x 240 quadrant 160 x 120, so (80, 60) and its three
    // counterparts are quadrant centres, far from the edges that JPEG blurs.
    EXPECT_TRUE(near(s.pixel(80, 60), 255, 0, 0));
    EXPECT_TRUE(near(s.pixel(240, 60), 0, 255, 0));
    EXPECT_TRUE(near(s.pixel(80, 180), 0, 0, 255));
    EXPECT_TRUE(near(s.pixel(240, 180), 255, 255, 255));

    // 1:1: the top-left 200 x 100 of the display lie inside its red quarter.
    ASSERT_EQ(shot(QStringLiteral("normal.jpg"), 200, 100, 1, 0, 0), 0);
    const QImage n = picture(QStringLiteral("normal.jpg"));
    ASSERT_EQ(n.size(), QSize(200, 100));
    for (QPoint at : {QPoint(5, 5), QPoint(100, 50), QPoint(194, 94)})
        EXPECT_TRUE(near(n.pixel(at), 255, 0, 0)) << at.x() << "," << at.y();
    // Wider than the display at 1:1: its corner at its own size.
    ASSERT_EQ(shot(QStringLiteral("wide.jpg"), 700, 300, 1, 0, 0), 0);
    const QImage w = picture(QStringLiteral("wide.jpg"));
    ASSERT_EQ(w.size(), QSize(700, 300));
    // At 1:1 the points are the display's own coordinates: x 480 is past the split at 320, and y
    // 280 is past the split at 240.
    EXPECT_TRUE(near(w.pixel(160, 120), 255, 0, 0));
    EXPECT_TRUE(near(w.pixel(480, 120), 0, 255, 0));
    EXPECT_TRUE(near(w.pixel(480, 280), 255, 255, 255));
    // The display ends at column 639, so column 680 has no source pixel.
    EXPECT_TRUE(near(w.pixel(680, 120), 0, 0, 0)) << "beyond the display: black";

    // Grey: each quarter its channel average.
    ASSERT_EQ(shot(QStringLiteral("grey.jpg"), 320, 240, 0, 2, 0), 0);
    const QImage g = picture(QStringLiteral("grey.jpg"));
    ASSERT_EQ(g.size(), QSize(320, 240));
    // The plain average of (255, 0, 0) is 85. The usual luminance weights would give about 76, 150
    // and 29 for red, green and blue, all outside the narrower tolerance of 8.
    EXPECT_TRUE(near(g.pixel(80, 60), 85, 85, 85, 8));
    EXPECT_TRUE(near(g.pixel(240, 60), 85, 85, 85, 8));
    EXPECT_TRUE(near(g.pixel(80, 180), 85, 85, 85, 8));
    EXPECT_TRUE(near(g.pixel(240, 180), 255, 255, 255, 8));
}

TEST_F(MonitorXvfb, QualityFiveIsEightyAndOversizeIsRefused)
{
    ASSERT_EQ(shot(QStringLiteral("q5.jpg"), 320, 240, 0, 0, 5), 0);
    ASSERT_EQ(shot(QStringLiteral("q1.jpg"), 320, 240, 0, 0, 1), 0);
    ASSERT_EQ(shot(QStringLiteral("q4.jpg"), 320, 240, 0, 0, 4), 0);
    auto bytes = [this](const char *n) {
        QFile f(dir.filePath(QString::fromLatin1(n)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(bytes("q5.jpg"), bytes("q1.jpg")) << "the same display at quality 80 both times";
    // The reader returns empty bytes for a file it cannot open, so without this check two missing
    // files would pass as equal.
    EXPECT_FALSE(bytes("q5.jpg").isEmpty());
    // Shows that the index does reach the encoder; otherwise the equality above would prove
    // nothing.
    EXPECT_NE(bytes("q4.jpg"), bytes("q1.jpg"));

    // Started directly, since the helper would report the expected non-zero exit as a failure.
    QProcess p;
    p.setProcessEnvironment(display.environment());
    // One above the limit in width only; the height is well within it.
    p.start(QStringLiteral(QM_MONITOR_SHOT), {dir.filePath(QStringLiteral("big.jpg")), QStringLiteral("8193"),
                                              QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("0"),
                                              QStringLiteral("1")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 3) << "refused";
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("big.jpg"))));
}
