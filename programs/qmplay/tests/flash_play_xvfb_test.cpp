// The editor program on a virtual X display, set to play at start, plays a
// Flash item of two movies, a red one and a blue one, each until its end,
// in one window over the whole screen; the screen is watched every 40 ms:
// from the first red to the first blue nothing else shows (no black page,
// no white view between the movies: the last red stays until blue draws).

#include "hosted/flash/tests/swfmovie.h"
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "programs/qmplay/tests/screenwatch.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "tests/support/testsupport.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;
using qm::test::Grab;

namespace {

const QSize ScreenSize(320, 180);
const QRect Screen1(QPoint(1400, 40), ScreenSize);

QByteArray document()
{
    ScreenLayout l = test::fullScreenPages(ScreenSize);
    ItemTexts &it = l.page(1).item(itemSlot(0, 0));
    setColumns(it.FileInfo, 1, 2, QStringLiteral("08"));
    setColumns(it.FileInfo, 4, 8, QStringLiteral("00000000"));
    setColumns(it.FileInfo, 31, 8, col::digits(0, 8));
    setColumns(it.FileInfo, 39, 8, col::digits(0, 8));
    setColumns(it.FileInfo, 47, 8, col::digits(0, 8));
    setColumns(it.FileInfo, 59, 1, QStringLiteral("1"));   // no input
    setColumns(it.FileInfo, 60, 1, QStringLiteral("0"));   // stretched
    setColumns(it.FileInfo, 61, 1, QStringLiteral("0"));   // no loop
    setColumns(it.FileInfo, 62, 3, QStringLiteral("000")); // its own rate
    setColumns(it.FileMove, 1, 4, QStringLiteral("0001"));
    setColumns(it.FileMove, 21, 6, QStringLiteral("000000")); // until the movie ends
    it.FilePath = QStringLiteral("002a.swf") + QChar(1) + QStringLiteral("b.swf");
    return test::documentBytes(l, ScreenSize);
}

} // namespace

TEST(QmplayOnXvfb, FlashMoviesFollowOneAnotherWithoutABlankBetween)
{
    test::VirtualDisplay x;
    ASSERT_TRUE(x.start());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u'/';
    ASSERT_TRUE(test::prepareProgramFolder(folder, 1));
    // Two seconds each: four frames at two a second.
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("a.swf"),
                                test::swf(160, 90, 2, std::vector<QColor>(4, QColor(240, 20, 20)))));
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("b.swf"),
                                test::swf(160, 90, 2, std::vector<QColor>(4, QColor(20, 20, 240)))));
    const QString doc = folder + QStringLiteral("flash.zpp");
    ASSERT_TRUE(test::writeFile(doc, document()));
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                                test::autoPlayConfig({Screen1}, QRect(0, 0, 1000, 700), doc)));
    QProcessEnvironment env = test::reportingEnvironment(x, folder);
    const QString log = folder + QStringLiteral("boxes.txt");
    env.insert(QStringLiteral("QM_TEST_LOG"), log);

    test::Watch watch;
    ASSERT_TRUE(watch.start(env, {Screen1}, 60000)); // the first start of the browser may take long
    QProcess qmplay;
    ASSERT_TRUE(test::startProgram(qmplay, folder, env));
    qint64 firstBlue = -1;
    const std::vector<Grab> grabs = watch.run([&](const std::vector<Grab> &g) {
        if (firstBlue < 0 && g.back().parts[0].colour() == 'B')
            firstBlue = g.back().at;
        return firstBlue >= 0 && g.back().at - firstBlue > 500;
    });
    test::endProgram(qmplay);
    const std::string trace =
        test::traceOf(grabs) + "messages:\n" + QString::fromUtf8(test::readFile(log)).toStdString();
    size_t firstRed = grabs.size(), blue = grabs.size();
    for (size_t i = 0; i < grabs.size(); ++i) {
        const char c = grabs[i].parts[0].colour();
        if (c == 'R' && firstRed == grabs.size())
            firstRed = i;
        if (c == 'B' && blue == grabs.size())
            blue = i;
    }
    ASSERT_LT(firstRed, grabs.size()) << "the first movie never showed\n" << trace;
    ASSERT_LT(blue, grabs.size()) << "the second movie never showed\n" << trace;
    ASSERT_LT(firstRed, blue) << trace;
    // About two seconds of red, then blue at once.
    EXPECT_GE(grabs[blue].at - grabs[firstRed].at, 1500) << trace;
    for (size_t i = firstRed; i < blue; ++i) {
        if (grabs[i].parts[0].colour() != 'R') {
            ADD_FAILURE() << "not the first movie at " << grabs[i].at << " ms\n" << trace;
            break;
        }
    }
}
