// The editor program on a virtual X display with a clock on its canvas:
// while nothing plays, the clock shows its time (the canvas picture of the
// clock changes from one second to the next).

#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

using namespace qm;

namespace {

const QSize ScreenSize(320, 120);
const QRect MainPlace(0, 0, 1200, 900);

// One page with one window over the screen: a clock of hours, minutes and
// seconds in large white letters on black.
QByteArray document()
{
    ScreenLayout l = test::fullScreenPages(ScreenSize, 1, 0);
    setColumns(l.page(1).PageInfo, 11, 13, QStringLiteral("0010000000000"));
    ItemTexts &it = l.page(1).item(itemSlot(0, 0));
    setColumns(it.FileInfo, 1, 2, QStringLiteral("10"));
    setColumns(it.FileInfo, 4, 8, QStringLiteral("00000000"));
    setColumns(it.FileMove, 1, 4, QStringLiteral("0001"));
    it.FileFont = test::fontColumns(48, QStringLiteral("00FFFFFF"));
    it.FileText = QStringLiteral("#H:#N:#S");
    return test::documentBytes(l, ScreenSize);
}

// Pixels of the picture brighter than mid grey (the clock's letters).
int lit(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qGray(img.pixel(x, y)) > 128;
    return n;
}

} // namespace

TEST(QmplayOnXvfb, ClockOnTheCanvasShowsItsTimeWhileNothingPlays)
{
    test::VirtualDisplay x;
    ASSERT_TRUE(x.start()) << "no Xvfb";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u'/';
    QProcess qmplay;
    QString why;
    const QStringList lines =
        test::startOnDocument(qmplay, x, folder, QStringLiteral("clock.zpp"), document(),
                              test::screensConfig({QRect(QPoint(1240, 0), ScreenSize)}, MainPlace), &why);
    ASSERT_FALSE(lines.isEmpty()) << why.toStdString();
    const QProcessEnvironment env = test::reportingEnvironment(x, folder);
    const QStringList canvas = lines.filter(QStringLiteral("canvas 1 ")).value(0).split(u' ');
    ASSERT_EQ(canvas.size(), 7) << lines.join(u'\n').toStdString();
    const QRect area(QPoint(canvas.value(2).toInt(), canvas.value(3).toInt()), ScreenSize);

    // Pictures of the canvas for a few seconds: the clock's letters show,
    // and they change as the seconds go by.
    const QString shot = QDir::tempPath() + QStringLiteral("/qmplay-clock-%1.png").arg(qmplay.processId());
    std::vector<QImage> seen;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 6000) {
        QProcess grab;
        grab.setProcessEnvironment(env);
        grab.start(QStringLiteral(QM_XSHOT), {shot});
        ASSERT_TRUE(grab.waitForFinished(20000));
        ASSERT_EQ(grab.exitCode(), 0);
        const QImage img = QImage(shot).copy(area);
        QFile::remove(shot);
        ASSERT_FALSE(img.isNull());
        if (lit(img) > 200 && (seen.empty() || img != seen.back()))
            seen.push_back(img);
        QThread::msleep(400);
    }
    EXPECT_GE(seen.size(), 3u) << "the clock on the canvas did not change its picture from second to second";

    qmplay.terminate();
    ASSERT_TRUE(qmplay.waitForFinished(15000));
}
