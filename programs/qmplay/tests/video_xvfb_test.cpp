// The editor program on a virtual X display, set to play at start, plays a
// play list of three short clips (red, green, blue) in one window over the
// whole screen. The screen's part of the display is watched several times a
// second: the colours follow one another in the list's order, and no picture
// between the first red and the last blue is black (the picture of one file
// stays until the next one's first picture shows).

#include "hosted/media/tests/clips.h"
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "tests/support/testsupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;

namespace {

const QSize ScreenSize(320, 180);
const QRect Screen1(QPoint(1400, 40), ScreenSize);

// One page of a minute with one black window over the whole screen and one
// video item playing `files` one after the other, stretched, each until its
// end.
QByteArray document(const QStringList &files)
{
    ScreenLayout l = test::fullScreenPages(ScreenSize);
    ItemTexts &it = l.page(1).item(itemSlot(0, 0));
    setColumns(it.FileInfo, 1, 2, QStringLiteral("07"));
    setColumns(it.FileInfo, 31, 8, col::digits(0, 8)); // length: found on opening
    setColumns(it.FileInfo, 39, 8, col::digits(0, 8)); // start
    setColumns(it.FileInfo, 47, 8, col::digits(0, 8)); // end: the file's
    setColumns(it.FileInfo, 55, 3, QStringLiteral("000"));
    setColumns(it.FileInfo, 58, 1, QStringLiteral("1"));   // mute
    setColumns(it.FileInfo, 60, 1, QStringLiteral("0"));   // stretched
    setColumns(it.FileInfo, 61, 1, QStringLiteral("0"));   // no repeat
    setColumns(it.FileInfo, 62, 3, QStringLiteral("000")); // normal speed
    setColumns(it.FileMove, 1, 4, QStringLiteral("0001"));
    setColumns(it.FileMove, 21, 6, QStringLiteral("000000")); // until the content ends
    it.FilePath = col::digits(int(files.size()), 3) + files.join(QChar(1));
    return test::documentBytes(l, ScreenSize);
}

struct Grab {
    qint64 at;
    double r, g, b;
    double brightness() const { return (r + g + b) / 3; }
    // 'R', 'G', 'B' for a picture of mostly one of the clips' colours,
    // '?' otherwise.
    char colour() const
    {
        if (r > 150 && g < 90 && b < 90)
            return 'R';
        if (g > 150 && r < 90 && b < 90)
            return 'G';
        if (b > 150 && r < 90 && g < 90)
            return 'B';
        return '?';
    }
};

} // namespace

TEST(QmplayOnXvfb, PlaysAListOfVideosWithoutBlackBetweenThem)
{
    QStringList files;
    QString why;
    for (const char *colour : {"#FF0000", "#00FF00", "#0000FF"}) {
        files << test::makeClip(
            test::ClipRecipe{2000, ScreenSize, QString::fromLatin1(colour), QStringLiteral("mp4"), false},
            &why);
        if (files.back().isEmpty())
            FAIL() << "cannot make the test clip: " << qPrintable(why);
    }
    test::VirtualDisplay x;
    if (!x.start())
        FAIL() << "Xvfb did not start";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u'/';
    ASSERT_TRUE(test::prepareProgramFolder(folder, 1));
    const QString doc = folder + QStringLiteral("videos.zpp");
    ASSERT_TRUE(test::writeFile(doc, document(files)));
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                                test::autoPlayConfig({Screen1}, QRect(0, 0, 1000, 700), doc)));

    // The watch starts before the program, so that the first file's first
    // pictures are not missed; it stops a second and a half after blue has
    // shown, at the latest after 18 s.
    const QProcessEnvironment env = test::reportingEnvironment(x, folder);
    QProcess watch;
    watch.setProcessEnvironment(env);
    watch.start(QStringLiteral(QM_XSHOT),
                {QStringLiteral("--watch"), QString::number(Screen1.x()), QString::number(Screen1.y()),
                 QString::number(Screen1.width()), QString::number(Screen1.height()), QStringLiteral("40"),
                 QStringLiteral("18000")});
    ASSERT_TRUE(watch.waitForStarted());
    QProcess qmplay;
    ASSERT_TRUE(test::startProgram(qmplay, folder, env));

    std::vector<Grab> grabs;
    qint64 firstBlue = -1;
    QByteArray pending;
    QElapsedTimer t;
    t.start();
    while (watch.state() == QProcess::Running && t.elapsed() < 20000) {
        watch.waitForReadyRead(100);
        pending += watch.readAllStandardOutput();
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> v = pending.left(nl).trimmed().split(' ');
            pending.remove(0, nl + 1);
            if (v.size() != 4)
                continue;
            grabs.push_back({v[0].toLongLong(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble()});
            if (firstBlue < 0 && grabs.back().colour() == 'B')
                firstBlue = grabs.back().at;
        }
        if (firstBlue >= 0 && grabs.back().at - firstBlue > 1500)
            break;
    }
    watch.kill();
    watch.waitForFinished();

    std::string trace;
    for (const Grab &g : grabs)
        trace += QStringLiteral("%1 ms: %2 %3 %4 %5\n")
                     .arg(g.at)
                     .arg(g.r, 0, 'f', 0)
                     .arg(g.g, 0, 'f', 0)
                     .arg(g.b, 0, 'f', 0)
                     .arg(QLatin1Char(g.colour()))
                     .toStdString();
    ASSERT_GE(grabs.size(), 20u) << "too few pictures of the screen\n" << trace;
    // The colours in the order they showed, each run of one colour once.
    std::string order;
    for (const Grab &g : grabs)
        if (g.colour() != '?' && (order.empty() || order.back() != g.colour()))
            order += g.colour();
    EXPECT_EQ(order, "RGB") << trace;
    // Nothing dark from the first red to the last blue.
    size_t first = grabs.size(), last = 0;
    for (size_t i = 0; i < grabs.size(); ++i) {
        if (grabs[i].colour() == 'R' && first == grabs.size())
            first = i;
        if (grabs[i].colour() == 'B')
            last = i;
    }
    for (size_t i = first; i < last; ++i) {
        if (grabs[i].brightness() < 16.0) {
            ADD_FAILURE() << "a dark picture at " << grabs[i].at << " ms\n" << trace;
            break;
        }
    }

    qmplay.terminate();
    ASSERT_TRUE(qmplay.waitForFinished(15000));
    EXPECT_EQ(qmplay.exitCode(), 0);
}
