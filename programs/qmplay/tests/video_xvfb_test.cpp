// The editor program on a virtual X display, set to play at start, plays
// videos; parts of the display are watched every 40 ms.
// - A play list of three short clips (red, green, blue) in one window over
//   the whole screen, of one container family or of three: the colours
//   follow one another in the list's order, and nothing is dark between the
//   first picture and the last blue (the picture of one file stays until the
//   next one's first picture shows, and nothing blanks a clip's pictures).
// - A page with a video followed by a page with a title and a clock: half a
//   second after the video page ends, nothing of its video is on the screen.

#include "hosted/media/tests/clips.h"
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "programs/qmplay/tests/screenwatch.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "tests/support/testsupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace qm;
using qm::test::Grab;
using qm::test::Watch;

namespace {

const QSize ScreenSize(320, 180);
const QRect Screen1(QPoint(1400, 40), ScreenSize);
// The main window lies under the screen: its canvas shows the page before
// the play-out window comes over it.
const QRect MainPlace(1300, 0, 600, 500);

QString &videoItem(ScreenLayout &l, int page, int window, const QStringList &files, bool repeat)
{
    ItemTexts &it = l.page(page).item(itemSlot(0, window));
    setColumns(it.FileInfo, 1, 2, QStringLiteral("07"));
    setColumns(it.FileInfo, 4, 8, QStringLiteral("00000000"));
    setColumns(it.FileInfo, 31, 8, col::digits(0, 8)); // length: found on opening
    setColumns(it.FileInfo, 39, 8, col::digits(0, 8)); // start
    setColumns(it.FileInfo, 47, 8, col::digits(0, 8)); // end: the file's
    setColumns(it.FileInfo, 55, 3, QStringLiteral("000"));
    setColumns(it.FileInfo, 58, 1, QStringLiteral("1")); // mute
    setColumns(it.FileInfo, 60, 1, QStringLiteral("0")); // stretched
    setColumns(it.FileInfo, 61, 1, repeat ? QStringLiteral("1") : QStringLiteral("0"));
    setColumns(it.FileInfo, 62, 3, QStringLiteral("000")); // normal speed
    setColumns(it.FileMove, 1, 4, QStringLiteral("0001"));
    setColumns(it.FileMove, 21, 6, QStringLiteral("000000")); // until the content ends
    it.FilePath = col::digits(int(files.size()), 3) + files.join(QChar(1));
    return it.FileInfo;
}

// One page of a minute with one black window over the whole screen and one
// video item playing `files` one after the other, stretched, each until its
// end.
QByteArray listDocument(const QStringList &files)
{
    ScreenLayout l = test::fullScreenPages(ScreenSize);
    videoItem(l, 1, 0, files, false);
    return test::documentBytes(l, ScreenSize);
}

// The program of a fresh folder playing `document` at start on Screen1.
struct Player {
    test::VirtualDisplay x;
    QTemporaryDir dir;
    QProcessEnvironment env;
    QProcess qmplay;

    bool prepare(const QByteArray &document)
    {
        if (!x.start() || !dir.isValid())
            return false;
        const QString folder = dir.path() + u'/';
        const QString doc = folder + QStringLiteral("videos.zpp");
        env = test::reportingEnvironment(x, folder);
        return test::prepareProgramFolder(folder, 1) && test::writeFile(doc, document) &&
               test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                               test::autoPlayConfig({Screen1}, MainPlace, doc));
    }
    bool start() { return test::startProgram(qmplay, dir.path() + u'/', env); }
    void end()
    {
        qmplay.terminate();
        ASSERT_TRUE(qmplay.waitForFinished(15000));
        EXPECT_EQ(qmplay.exitCode(), 0);
    }
};

struct ListCase {
    const char *name;
    const char *formats[3]; // of the red, green and blue clip
};

const ListCase ListCases[] = {
    {"mp4", {"mp4", "mp4", "mp4"}},
    {"webm_avi_ogg", {"webm", "avi", "ogg"}},
};

void PrintTo(const ListCase &c, std::ostream *os)
{
    *os << c.name;
}

class VideoList : public ::testing::TestWithParam<ListCase> {};

} // namespace

TEST_P(VideoList, PlaysInOrderWithoutBlack)
{
    QStringList files;
    QString why;
    const char *colours[] = {"#FF0000", "#00FF00", "#0000FF"};
    for (int i = 0; i < 3; ++i) {
        files << test::makeClip(test::ClipRecipe{2000, ScreenSize, QString::fromLatin1(colours[i]),
                                                 QString::fromLatin1(GetParam().formats[i]), true},
                                &why);
        if (files.back().isEmpty())
            FAIL() << "cannot make the test clip: " << qPrintable(why);
    }
    Player p;
    ASSERT_TRUE(p.prepare(listDocument(files)));

    // The watch starts before the program, so that the first file's first
    // pictures are not missed; it stops a second and a half after blue has
    // shown, at the latest after 25 s.
    Watch watch;
    ASSERT_TRUE(watch.start(p.env, {Screen1}, 25000));
    ASSERT_TRUE(p.start());
    qint64 firstBlue = -1;
    const std::vector<Grab> grabs = watch.run([&](const std::vector<Grab> &g) {
        if (firstBlue < 0 && g.back().parts[0].colour() == 'B')
            firstBlue = g.back().at;
        return firstBlue >= 0 && g.back().at - firstBlue > 1500;
    });
    const std::string trace = test::traceOf(grabs);
    ASSERT_GE(grabs.size(), 20u) << "too few pictures of the screen\n" << trace;
    // The colours in the order they showed, each run of one colour once.
    std::string order;
    for (const Grab &g : grabs) {
        const char c = g.parts[0].colour();
        if (c != '?' && (order.empty() || order.back() != c))
            order += c;
    }
    EXPECT_EQ(order, "RGB") << trace;
    // Nothing dark from the first picture (the editor's, under the screen)
    // to the last blue.
    size_t first = grabs.size(), last = 0;
    for (size_t i = 0; i < grabs.size(); ++i) {
        if (grabs[i].parts[0].brightness() >= 16.0 && first == grabs.size())
            first = i;
        if (grabs[i].parts[0].colour() == 'B')
            last = i;
    }
    ASSERT_LT(first, grabs.size()) << trace;
    for (size_t i = first; i < last; ++i) {
        if (grabs[i].parts[0].brightness() < 16.0) {
            ADD_FAILURE() << "a dark picture at " << grabs[i].at << " ms\n" << trace;
            break;
        }
    }
    p.end();
}

INSTANTIATE_TEST_SUITE_P(QmplayOnXvfb, VideoList, ::testing::ValuesIn(ListCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Page 1 (3 s): a repeating green video in the left half of the screen.
// Page 2 (3 s): a title and a clock over the whole screen, on blue.
TEST(QmplayOnXvfb, AVideoGoesWithItsPage)
{
    QString why;
    const QSize half(ScreenSize.width() / 2, ScreenSize.height());
    const QString clip =
        test::makeClip(test::ClipRecipe{2000, half, QStringLiteral("#00FF00"), QStringLiteral("mp4"), false}, &why);
    ASSERT_FALSE(clip.isEmpty()) << qPrintable(why);

    ScreenLayout l = test::fullScreenPages(ScreenSize, 2, 3);
    PageRecord &one = l.page(1);
    one.WinWidth(0) = half.width();
    videoItem(l, 1, 0, {clip}, true);
    PageRecord &two = l.page(2);
    l.Page_WinCount[2] = 2;
    const int titleHeight = ScreenSize.height() / 2;
    for (int w = 0; w < 2; ++w) {
        two.WinInfo(w) = QString(50, u' ');
        setColumns(two.WinInfo(w), 16, 8, QStringLiteral("00FF0000")); // blue
        two.WinLeft(w) = 0;
        two.WinTop(w) = w == 0 ? 0 : titleHeight;
        two.WinWidth(w) = ScreenSize.width();
        two.WinHeight(w) = w == 0 ? titleHeight : ScreenSize.height() - titleHeight;
        l.Win_FileCount[2][w] = 1;
        ItemTexts &it = two.item(itemSlot(0, w));
        it.FileInfo = QString(200, u' ');
        it.FileMove = QString(50, u' ');
        setColumns(it.FileInfo, 1, 2, w == 0 ? QStringLiteral("01") : QStringLiteral("10"));
        setColumns(it.FileInfo, 4, 8, QStringLiteral("00FF0000"));
        setColumns(it.FileMove, 1, 4, QStringLiteral("0001"));
        setColumns(it.FileMove, 21, 6, QStringLiteral("000000"));
        it.FileFont = test::fontColumns(24, QStringLiteral("00FFFFFF"));
        it.FileText = w == 0 ? QStringLiteral("Title") : QStringLiteral("#H:#N:#S");
    }
    Player p;
    ASSERT_TRUE(p.prepare(test::documentBytes(l, ScreenSize)));

    // Left: where the video plays; right: page 2 only.
    const QRect left(Screen1.topLeft(), half);
    const QRect right(Screen1.topLeft() + QPoint(half.width(), 0), half);
    Watch watch;
    ASSERT_TRUE(watch.start(p.env, {left, right}, 30000));
    ASSERT_TRUE(p.start());
    // Until page 2 has come twice and stood for a second each time.
    std::vector<qint64> pageTwo; // when page 2 came
    char before = '?';
    // The display as the first page 2 stands for 600 ms and as the video
    // page stands for a second, kept for the reader of the test's output.
    const QString shots = QStringLiteral(QM_XVFB_SHOT_DIR "/qmplay-video-page-%1.png");
    int shot = 0;
    const std::vector<Grab> grabs = watch.run([&](const std::vector<Grab> &g) {
        const char now = g.back().parts[1].colour();
        if (now == 'B' && before != 'B')
            pageTwo.push_back(g.back().at);
        before = now;
        if (shot == 0 && g.back().parts[0].colour() == 'G' && g.back().at > 1000)
            test::grabDisplay(QStringLiteral(QM_XSHOT), p.env, shots.arg(++shot));
        if (shot == 1 && pageTwo.size() == 1 && g.back().at - pageTwo.back() >= 600)
            test::grabDisplay(QStringLiteral(QM_XSHOT), p.env, shots.arg(++shot));
        return pageTwo.size() >= 2 && g.back().at - pageTwo.back() > 1000;
    });
    const std::string trace = test::traceOf(grabs);
    bool videoSeen = false;
    for (const Grab &g : grabs)
        videoSeen = videoSeen || g.parts[0].colour() == 'G';
    EXPECT_TRUE(videoSeen) << "the video never showed\n" << trace;
    ASSERT_EQ(pageTwo.size(), 2u) << "page 2 did not come twice\n" << trace;
    for (const qint64 from : pageTwo) {
        for (const Grab &g : grabs) {
            if (g.at < from + 500 || g.at > from + 1000)
                continue;
            EXPECT_EQ(g.parts[0].colour(), 'B')
                << "the left half at " << g.at << " ms, page 2 from " << from << " ms\n"
                << trace;
        }
    }
    p.end();
}
