// Shaped windows on a virtual X display: the windows of qm_shape_show are
// shaped by QM_TransForm (the mask becomes the window's X SHAPE), and a
// screenshot of the display (qm_xshot) shows the root window, Xvfb's
// black-and-white weave, through every key pixel and the picture everywhere
// else; a window entirely of the key colour leaves the root as it was.

#include "render/picturebox.h"
#include "screens/transform.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "tests/support/virtualdisplay.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

constexpr ColorRef Key = 0xFF00FF; // magenta
const QRect WindowA(100, 80, 160, 120);
const QRect WindowB(400, 80, 80, 60);


QImage shot(const QProcessEnvironment &env, const QString &file)
{
    QDir().mkpath(QFileInfo(file).path());
    QProcess grab;
    grab.setProcessEnvironment(env);
    grab.start(QStringLiteral(QM_XSHOT), {file});
    if (!grab.waitForFinished(20000) || grab.exitCode() != 0)
        return QImage();
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// Red with a blue band at the top, a key hole in the middle and a key strip
// along the lower right edge.
QImage pictureA()
{
    QImage img(WindowA.size(), QImage::Format_RGB32);
    img.fill(QColor(255, 0, 0));
    QPainter p(&img);
    p.fillRect(0, 0, img.width(), 10, QColor(0, 0, 255));
    p.fillRect(30, 30, 60, 40, QColor(rgbFromColorRef(Key)));
    p.fillRect(150, 50, 10, 70, QColor(rgbFromColorRef(Key)));
    return img;
}

QImage pictureB()
{
    QImage img(WindowB.size(), QImage::Format_RGB32);
    img.fill(QColor(rgbFromColorRef(Key)));
    return img;
}

} // namespace

TEST(TransFormXvfb, TheRootShowsThroughTheKeyPixels)
{
    test::VirtualDisplay x;
    ASSERT_TRUE(x.start(QStringLiteral("640x480x24"), {QStringLiteral("-retro")})) << "Xvfb is needed (package xvfb)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shots = QStringLiteral(QM_XVFB_SHOT_DIR "/");
    const QImage a = pictureA(), b = pictureB();
    ASSERT_TRUE(a.save(dir.filePath(QStringLiteral("a.png"))) &&
                b.save(dir.filePath(QStringLiteral("b.png"))));

    const QImage root = shot(x.environment(), shots + QStringLiteral("shape-root.png"));
    ASSERT_FALSE(root.isNull()) << "no screenshot of the bare display";

    QProcess show;
    show.setProcessEnvironment(x.environment());
    show.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    qm::test::endWithTest(show);
    show.start(QStringLiteral(QM_SHAPE_SHOW),
               {QString::number(Key), dir.filePath(QStringLiteral("a.png")), QString::number(WindowA.x()),
                QString::number(WindowA.y()), dir.filePath(QStringLiteral("b.png")),
                QString::number(WindowB.x()), QString::number(WindowB.y())});
    ASSERT_TRUE(show.waitForStarted());
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (out.count('\n') < 3 && t.elapsed() < 20000 && show.state() == QProcess::Running) {
        show.waitForReadyRead(500);
        out += show.readAllStandardOutput();
    }
    const QList<QByteArray> lines = out.split('\n');
    ASSERT_GE(lines.size(), 3) << out.constData();
    ASSERT_EQ(lines[0], "shaped");
    // The windows' masks as the program applied them: A's region as computed
    // here, B's nothing of the window.
    QByteArray expectA = "100 80 160 120";
    for (const QRect &r : screens::ShapeMe_Region(a, Key))
        expectA += ' ' + QByteArray::number(r.x()) + ',' + QByteArray::number(r.y()) + ',' +
                   QByteArray::number(r.width()) + ',' + QByteArray::number(r.height());
    EXPECT_EQ(lines[1], expectA);
    EXPECT_EQ(lines[2], "400 80 80 60 -1,-1,1,1");

    // Wait until the window's picture is on the display (the red of A).
    QImage s;
    t.restart();
    do {
        s = shot(x.environment(), shots + QStringLiteral("shape.png"));
        if (!s.isNull() && s.pixel(WindowA.x() + 5, WindowA.bottom() - 5) == qRgb(255, 0, 0))
            break;
        QThread::msleep(200);
    } while (t.elapsed() < 20000);
    ASSERT_FALSE(s.isNull());
    ASSERT_EQ(s.size(), root.size());

    const QRgb key = rgbFromColorRef(Key) | 0xFF000000u;
    int keyPixels = 0, wrong = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int xx = 0; xx < a.width(); ++xx) {
            const QPoint at = WindowA.topLeft() + QPoint(xx, y);
            const QRgb want = a.pixel(xx, y) == key ? root.pixel(at) : a.pixel(xx, y);
            keyPixels += a.pixel(xx, y) == key;
            wrong += s.pixel(at) != want;
        }
    }
    EXPECT_EQ(keyPixels, 60 * 40 + 10 * 70);
    EXPECT_EQ(wrong, 0) << "pixels of window A that show neither its picture nor the root";
    // The weave is there in the hole: black and white both, never the key.
    int black = 0, white = 0;
    for (int y = 30; y < 70; ++y)
        for (int xx = 30; xx < 90; ++xx) {
            const QRgb c = s.pixel(WindowA.topLeft() + QPoint(xx, y));
            black += c == qRgb(0, 0, 0);
            white += c == qRgb(255, 255, 255);
        }
    EXPECT_EQ(black + white, 60 * 40);
    EXPECT_GT(black, 60 * 40 / 8);
    EXPECT_GT(white, 60 * 40 / 8); // the weave: a quarter white
    int changed = 0;
    for (int y = WindowB.top(); y <= WindowB.bottom(); ++y)
        for (int xx = WindowB.left(); xx <= WindowB.right(); ++xx)
            changed += s.pixel(xx, y) != root.pixel(xx, y);
    EXPECT_EQ(changed, 0) << "window B is all key colour: nothing of it shows";

    show.closeWriteChannel();
    if (!show.waitForFinished(10000)) {
        show.kill();
        show.waitForFinished();
    }
}
