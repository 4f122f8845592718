// The editor program on a virtual X display, set to play at start, plays a
// three-page document on two display screens in its play-out windows:
// pictures of the display show page 1 moving in (part of each window
// already the new item's colour, part still the window's black), page 2
// once page 1's six seconds are over, and both screens black after the
// black-screen command (the play command code 3 for every screen, given
// through the program's test switch QM_TEST_PLAYKEY and SIGUSR1).

#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "render/picturebox.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

using namespace qm;

namespace {

const QSize ScreenSize(320, 180);
const QRect Screen1(QPoint(1400, 40), ScreenSize);
const QRect Screen2(QPoint(1400, 400), ScreenSize);

// Item colours of the three pages (Windows values 0x00BBGGRR).
constexpr ColorRef Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;

QString hex8(ColorRef c)
{
    return QStringLiteral("%1").arg(quint32(c), 8, 16, QLatin1Char('0')).toUpper();
}

// Three pages of one window over the whole screen (black) with one text
// item in the page's colour: page 1 moves in from the right (effect 102) in
// about two and a half seconds and lasts six seconds; pages 2 and 3 show at
// once and last a minute.
QByteArray document()
{
    ScreenLayout l = test::fullScreenPages(ScreenSize, 3);
    setColumns(l.page(1).PageInfo, 14, 8, col::digits(6, 8));
    const ColorRef colours[] = {Red, Green, Blue};
    for (int p = 1; p <= 3; ++p) {
        // Page 1: large red letters on no background of their own, so that
        // they move in over the window's black; pages 2 and 3: white
        // letters on the page's colour.
        ItemTexts &it = l.page(p).item(itemSlot(0, 0));
        setColumns(it.FileInfo, 1, 2, QStringLiteral("01"));
        setColumns(it.FileInfo, 4, 8, hex8(p == 1 ? Color_None : colours[p - 1]));
        setColumns(it.FileMove, 1, 4, p == 1 ? QStringLiteral("0102") : QStringLiteral("0001"));
        setColumns(it.FileMove, 9, 4, QStringLiteral("0000"));
        setColumns(it.FileMove, 13, 4, QStringLiteral("0030")); // ms between steps
        setColumns(it.FileMove, 21, 6, QStringLiteral("000060"));
        setColumns(it.FileMove, 27, 4, QStringLiteral("0004")); // pixels a step
        setColumns(it.FileMove, 31, 5, QStringLiteral("00001"));
        it.FileFont = test::fontColumns(p == 1 ? 72 : 12, hex8(p == 1 ? Red : 0xFFFFFF));
        setColumns(it.FileFont, 24, 3, QStringLiteral("100")); // bold
        setColumns(it.FileFont, 36, 8, hex8(Color_None));
        setColumns(it.FileFont, 47, 8, QStringLiteral("00000000"));
        it.FileText = p == 1 ? QStringLiteral("HHHH") : QStringLiteral("P%1").arg(p);
    }
    return test::documentBytes(l, ScreenSize);
}

// A picture of the display.
QImage shot(const QProcessEnvironment &env, const QString &name)
{
    return test::grabDisplay(QStringLiteral(QM_XSHOT), env, QStringLiteral(QM_XVFB_SHOT_DIR "/") + name);
}

using test::share;

} // namespace

TEST(QmplayOnXvfb, PlaysTheDocumentOnBothScreensAndBlacksThem)
{
    test::VirtualDisplay x;
    if (!x.start())
        FAIL() << "Xvfb did not start";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u'/';
    ASSERT_TRUE(test::prepareProgramFolder(folder, 1));
    const QString doc = folder + QStringLiteral("three.zpp");
    ASSERT_TRUE(test::writeFile(doc, document()));
    // The document beside the pictures, for a look with the frame tool.
    test::writeFile(QStringLiteral(QM_XVFB_SHOT_DIR "/qmplay-play.zpp"), document());
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                                test::autoPlayConfig({Screen1, Screen2}, QRect(0, 0, 1000, 700), doc)));

    QProcessEnvironment env = test::reportingEnvironment(x, folder);
    env.insert(QStringLiteral("QM_TEST_PLAYKEY"), QStringLiteral("3,0"));
    QProcess qmplay;
    ASSERT_TRUE(test::startProgram(qmplay, folder, env));
    ASSERT_FALSE(test::waitForReport(test::reportFile(folder), qmplay).isEmpty()) << "no report from qmplay";

    // Pictures until page 2 shows on both screens: the share of red (page
    // 1's letters) and green (page 2) of each screen over time.
    struct Seen {
        qint64 at;
        double red1, red2, green1, green2;
    };
    std::vector<Seen> seen;
    std::vector<QImage> pictures;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 25000) {
        const QImage img = shot(env, QStringLiteral("qmplay-play-last.png"));
        ASSERT_FALSE(img.isNull());
        seen.push_back({t.elapsed(), share(img, Screen1, Red), share(img, Screen2, Red),
                        share(img, Screen1, Green), share(img, Screen2, Green)});
        pictures.push_back(img.copy(QRect(Screen1.topLeft(), Screen2.bottomRight())));
        if (seen.back().green1 > 0.5 && seen.back().green2 > 0.5)
            break;
    }
    // The chosen moments are kept beside the other pictures of the tests.
    auto keep = [&](size_t i, const char *name) {
        pictures.at(i).save(QStringLiteral(QM_XVFB_SHOT_DIR "/") + QString::fromLatin1(name));
    };
    std::string trace;
    for (const Seen &v : seen)
        trace += QStringLiteral("%1 ms: red %2 %3 green %4 %5\n")
                     .arg(v.at)
                     .arg(v.red1, 0, 'f', 3)
                     .arg(v.red2, 0, 'f', 3)
                     .arg(v.green1, 0, 'f', 3)
                     .arg(v.green2, 0, 'f', 3)
                     .toStdString();
    // Page 1 in full: its letters' share once they stand.
    double full = 0;
    qint64 firstRed = -1, firstGreen = -1;
    for (const Seen &v : seen) {
        if (v.green1 > 0.5 && v.green2 > 0.5) {
            firstGreen = v.at;
            break;
        }
        full = std::max(full, std::min(v.red1, v.red2));
        if (firstRed < 0 && (v.red1 > 0 || v.red2 > 0))
            firstRed = v.at;
    }
    ASSERT_GT(full, 0.1) << "page 1 never showed\n" << trace;
    // Moving in: a picture with part of the letters on both screens.
    bool movingIn = false;
    for (size_t i = 0; i < seen.size() && !movingIn; ++i) {
        const Seen &v = seen[i];
        movingIn = v.red1 > 0.02 && v.red1 < 0.8 * full && v.red2 > 0.02 && v.red2 < 0.8 * full;
        if (movingIn)
            keep(i, "qmplay-play-moving-in.png");
    }
    EXPECT_TRUE(movingIn) << "no picture of page 1 moving in on both screens\n" << trace;
    // Page 2 after page 1's six seconds, not before five.
    ASSERT_GT(firstGreen, 0) << "page 2 never showed on both screens\n" << trace;
    keep(seen.size() - 1, "qmplay-play-page2.png");
    EXPECT_GE(firstGreen - firstRed, 4500) << trace;
    EXPECT_LE(firstGreen - firstRed, 9000) << trace;

    // The black-screen command: both play-out windows black.
    ASSERT_EQ(::kill(pid_t(qmplay.processId()), SIGUSR1), 0);
    QThread::msleep(1500);
    const QImage black = shot(env, QStringLiteral("qmplay-play-black.png"));
    ASSERT_FALSE(black.isNull());
    EXPECT_GT(share(black, Screen1, 0), 0.99);
    EXPECT_GT(share(black, Screen2, 0), 0.99);
    // Black stays black (nothing plays on).
    QThread::msleep(1000);
    const QImage still = shot(env, QStringLiteral("qmplay-play-black2.png"));
    EXPECT_GT(share(still, Screen1, 0), 0.99);

    qmplay.terminate();
    ASSERT_TRUE(qmplay.waitForFinished(15000));
    EXPECT_EQ(qmplay.exitCode(), 0);
}
