// The editor program on a virtual X display, set to play at start, plays
// two pages in turn: the first places an external program (a test window
// that logs each start) inside its window, the second shows a Flash movie
// and a web page in the same play-out window. The program starts once per
// show of its page; after it, the movie and the page show. The program is
// gone after the player ends by SIGTERM and after the remote exit (the
// close-player command of the play-control block). What the display shows
// comes from screenshots.

#include "hosted/flash/tests/swfmovie.h"
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "render/picturebox.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

using namespace qm;

namespace {

const QSize ScreenSize(640, 360);
const QRect Screen1(QPoint(1100, 40), ScreenSize);
// The windows, in screen coordinates: the program's on page 1, the movie's
// at the same place and the web page's beside it on page 2.
const QRect ProgramWin(20, 20, 300, 200);
const QRect FlashWin(20, 20, 300, 200);
const QRect WebWin(330, 20, 300, 200);
constexpr ColorRef Green = 0x00C000; // the test window's colour
constexpr ColorRef Red = 0x0000FF;
constexpr ColorRef Blue = 0xFF0000;

QString fields(int width, std::initializer_list<std::pair<int, QString>> f)
{
    QString s(width, u' ');
    for (const auto &[col, text] : f)
        setColumns(s, col, int(text.size()), text);
    return s;
}

// Shown at once and kept until the page ends.
QString untilThePageEnds()
{
    return fields(50, {{1, QStringLiteral("0001")},
                       {9, QStringLiteral("0000")},
                       {13, QStringLiteral("0000")},
                       {21, QStringLiteral("000000")},
                       {27, QStringLiteral("0001")},
                       {31, QStringLiteral("0")},
                       {32, QStringLiteral("0000")}});
}

void placeWindow(ScreenLayout &l, int p, int w, const QRect &r)
{
    PageRecord &rec = l.page(p);
    rec.WinInfo(w) = QString(50, u' ');
    setColumns(rec.WinInfo(w), 16, 8, QStringLiteral("00000000"));
    rec.WinLeft(w) = int16_t(r.x());
    rec.WinTop(w) = int16_t(r.y());
    rec.WinWidth(w) = int16_t(r.width());
    rec.WinHeight(w) = int16_t(r.height());
    l.Page_WinCount[p] = std::max<int16_t>(l.Page_WinCount[p], int16_t(w + 1));
    l.Win_FileCount[p][w] = 1;
}

ItemTexts &itemOf(ScreenLayout &l, int p, int w, const QString &info, const QString &path)
{
    ItemTexts &it = l.page(p).item(itemSlot(0, w));
    it.FileInfo = info;
    it.FileMove = untilThePageEnds();
    it.FilePath = path;
    return it;
}

// Page 1 (6 s): the program inside window 1, in the window's drawing
// rectangle. Page 2 (12 s): the movie (red) and the web page (blue).
QByteArray document(const QString &command)
{
    ScreenLayout l = test::fullScreenPages(ScreenSize, 2);
    setColumns(l.page(1).PageInfo, 14, 8, col::digits(6, 8));
    setColumns(l.page(2).PageInfo, 14, 8, col::digits(12, 8));
    placeWindow(l, 1, 0, ProgramWin);
    itemOf(l, 1, 0,
           fields(200, {{1, QStringLiteral("17")},
                        {51, QStringLiteral("1")},
                        {52, QStringLiteral("0")},
                        {73, QStringLiteral("0")},
                        {74, QStringLiteral("0")}}),
           command);
    placeWindow(l, 2, 0, FlashWin);
    itemOf(l, 2, 0,
           fields(200, {{1, QStringLiteral("08")},
                        {4, QStringLiteral("00000001")},
                        {59, QStringLiteral("0")},
                        {60, QStringLiteral("0")},
                        {61, QStringLiteral("1")},
                        {62, QStringLiteral("000")}}),
           QStringLiteral("red.swf"));
    placeWindow(l, 2, 1, WebWin);
    itemOf(l, 2, 1, fields(200, {{1, QStringLiteral("13")}, {51, QStringLiteral("1")}}),
           QStringLiteral("blue.html"));
    return test::documentBytes(l, ScreenSize);
}

QRect onDisplay(const QRect &win)
{
    return win.translated(Screen1.topLeft()).adjusted(10, 10, -10, -10);
}

// A process that runs (neither gone nor a zombie).
bool runs(qint64 pid)
{
    const QByteArray stat = test::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && stat.size() > close + 2 && stat.at(close + 2) != 'Z';
}

class QmplayHostedOnXvfb : public ::testing::Test {
protected:
    test::VirtualDisplay x;
    QTemporaryDir dir;
    QString folder, log;
    QProcessEnvironment env;
    QProcess qmplay;

    void SetUp() override
    {
        ASSERT_TRUE(x.start()) << "Xvfb did not start";
        ASSERT_TRUE(dir.isValid());
        folder = QDir(dir.path()).canonicalPath() + u'/';
        ASSERT_TRUE(test::prepareProgramFolder(folder, 1));
        log = folder + QStringLiteral("program.log");
        ASSERT_TRUE(
            test::writeFile(folder + QStringLiteral("red.swf"), test::swf(160, 120, 4, {Qt::red, Qt::red})));
        ASSERT_TRUE(test::writeFile(
            folder + QStringLiteral("blue.html"),
            "<!DOCTYPE html><html><body style=\"margin:0;background:#0000ff\"></body></html>"));
        const QString doc = folder + QStringLiteral("hosted.zpp");
        ASSERT_TRUE(test::writeFile(
            doc, document(QStringLiteral(QM_TESTWIN) + u' ' + log + QStringLiteral(" 150 120 netpid"))));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                                    test::autoPlayConfig({Screen1}, QRect(0, 0, 1000, 700), doc)));
        env = test::reportingEnvironment(x, folder);
    }
    void TearDown() override
    {
        for (qint64 pid : started())
            if (runs(pid))
                ::kill(pid_t(pid), SIGKILL); // not left behind by the test
        if (qmplay.state() != QProcess::NotRunning) {
            qmplay.kill();
            qmplay.waitForFinished(5000);
        }
    }
    // The screen plays doc (written from bytes) at start.
    void useDocument(const QByteArray &bytes)
    {
        const QString doc = folder + QStringLiteral("other.zpp");
        ASSERT_TRUE(test::writeFile(doc, bytes));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                                    test::autoPlayConfig({Screen1}, QRect(0, 0, 1000, 700), doc)));
    }
    // The message boxes of window 1 on the display (their window ids), shown
    // in the play (numbered) or before it.
    QStringList windowOneBoxes()
    {
        return test::runTool(QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), QStringLiteral("error at -- window 1( \\(|$)")},
                             env)
            .split(u'\n', Qt::SkipEmptyParts);
    }
    void launch()
    {
        QFile::remove(test::reportFile(folder));
        ASSERT_TRUE(test::startProgram(qmplay, folder, env));
        ASSERT_FALSE(test::waitForReport(test::reportFile(folder), qmplay).isEmpty())
            << "no report from qmplay";
    }
    // The test windows started so far (their "start" lines).
    QList<qint64> started() const
    {
        QList<qint64> out;
        for (const QString &line : QString::fromLatin1(test::readFile(log)).split(u'\n'))
            if (line.startsWith(QStringLiteral("start ")))
                out << line.mid(6).toLongLong();
        return out;
    }
    QImage shot()
    {
        return test::grabDisplay(QStringLiteral(QM_XSHOT), env, folder + QStringLiteral("shot.png"));
    }
    bool programShown(const QImage &img) { return test::share(img, onDisplay(ProgramWin), Green) > 0.8; }
    bool pageTwoShown(const QImage &img)
    {
        return test::share(img, onDisplay(FlashWin), Red) > 0.8 &&
               test::share(img, onDisplay(WebWin), Blue) > 0.8;
    }
    // Pictures until one satisfies ok (within ms), kept under name; starts
    // gets the test windows started before that picture was taken.
    bool waitForShot(const std::function<bool(const QImage &)> &ok, const QString &name,
                     int *starts = nullptr, int ms = 90000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && qmplay.state() == QProcess::Running) {
            const int before = int(started().size());
            const QImage img = shot();
            if (!img.isNull() && ok(img)) {
                if (starts)
                    *starts = before;
                img.save(QStringLiteral(QM_XVFB_SHOT_DIR "/") + name);
                return true;
            }
            QThread::msleep(150);
        }
        return false;
    }
    // Every test window started has gone (within ms).
    bool allGone(int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            bool any = false;
            for (qint64 pid : started())
                any = any || runs(pid);
            if (!any)
                return true;
            if (t.elapsed() > ms)
                return false;
            QThread::msleep(100);
        }
    }
    int block(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QM_BLOCK_TOOL), args);
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        return p.exitCode();
    }
};

} // namespace

TEST_F(QmplayHostedOnXvfb, AProgramStartsOncePerShowAndTheMovieAndThePageShowAfterIt)
{
    launch();
    ASSERT_TRUE(
        waitForShot([&](const QImage &i) { return programShown(i); }, QStringLiteral("hosted-program.png")))
        << "the program's window never showed in its window";
    int starts = 0;
    ASSERT_TRUE(waitForShot([&](const QImage &i) { return pageTwoShown(i); },
                            QStringLiteral("hosted-after.png"), &starts))
        << "after the placed program the movie and the web page did not both show";
    EXPECT_EQ(starts, 1) << "one show, one start";
    EXPECT_TRUE(allGone()) << "the page's end did not end the program";
    EXPECT_EQ(started().size(), 1) << "started again while page 2 showed";
    ASSERT_TRUE(
        waitForShot([&](const QImage &i) { return programShown(i); }, QStringLiteral("hosted-again.png")))
        << "the program did not show again";
    ASSERT_TRUE(waitForShot([&](const QImage &i) { return pageTwoShown(i); },
                            QStringLiteral("hosted-after-2.png"), &starts))
        << "the second time the movie and the web page did not both show";
    EXPECT_EQ(starts, 2) << "two shows, two starts";

    // SIGTERM while the program shows: it ends with the player.
    ASSERT_TRUE(
        waitForShot([&](const QImage &i) { return programShown(i); }, QStringLiteral("hosted-term.png")));
    ASSERT_TRUE(runs(started().back()));
    qmplay.terminate();
    ASSERT_TRUE(qmplay.waitForFinished(30000)) << "qmplay did not end";
    EXPECT_TRUE(allGone()) << "the program outlived the player's end by SIGTERM";

    // The remote exit (the close-player command): the same.
    launch();
    ASSERT_TRUE(
        waitForShot([&](const QImage &i) { return programShown(i); }, QStringLiteral("hosted-remote.png")));
    ASSERT_TRUE(runs(started().back()));
    EXPECT_EQ(block({QStringLiteral("--command"), QStringLiteral("14")}), 0);
    ASSERT_TRUE(qmplay.waitForFinished(30000)) << "qmplay did not end on the close-player command";
    EXPECT_TRUE(allGone()) << "the program outlived the remote exit";
}

// A capture item whose device is not there: one box, which closes by
// itself, for the whole play of its page (shown three times meanwhile).
TEST_F(QmplayHostedOnXvfb, AMissingCaptureDeviceGivesOneBox)
{
    ScreenLayout l = test::fullScreenPages(ScreenSize, 1, 4);
    placeWindow(l, 1, 0, ProgramWin);
    itemOf(l, 1, 0,
           fields(200, {{1, QStringLiteral("12")},
                        {4, QStringLiteral("00FF0000")},
                        {41, QStringLiteral("00")},
                        {60, QStringLiteral("1")}}),
           QStringLiteral("Stored device"));
    useDocument(test::documentBytes(l, ScreenSize));
    // The boxes are looked for from the program's start on.
    ASSERT_TRUE(test::startProgram(qmplay, folder, env));
    QSet<QString> seen;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 16000 && qmplay.state() == QProcess::Running) {
        for (const QString &id : windowOneBoxes())
            seen.insert(id.trimmed());
        QThread::msleep(100);
    }
    ASSERT_EQ(qmplay.state(), QProcess::Running);
    EXPECT_EQ(seen.size(), 1) << "boxes for the missing device";
    EXPECT_TRUE(windowOneBoxes().isEmpty()) << "its box did not close";
}
