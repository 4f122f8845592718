// The editor program playing a layout of two pages for a long time, under a
// virtual X display, while its resident memory and threads are sampled:
// page 1 a title, a clock and a picture, page 2 a repeating 1280x720 video
// and a text, each page for PAGE_SECONDS (default 20). After SOAK_SECONDS
// (default 3600) the play is stopped as by the play bar's Stop and sampled
// for STOP_SECONDS more (default 60); then the program is ended.
//
//   qm_video_soak            (run by scripts/video-soak.sh)
//
// One line a sample on standard output:
//   sample <seconds since the start> <resident kB> <threads> <play|stop>
// and at the start "page_seconds <n>". Not a test: the script judges the
// figures.

#include "hosted/media/tests/clips.h"
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "tests/support/testsupport.h"
#include "tests/support/virtualdisplay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>

using namespace qm;

namespace {

const QSize ScreenSize(1280, 720);
const QRect Screen1(QPoint(0, 0), ScreenSize);

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

void text(ScreenLayout &l, int p, int w, const QString &kind, const QString &body, int points)
{
    ItemTexts &it = test::firstItem(l, p, w, kind);
    it.FileFont = test::fontColumns(points, QStringLiteral("00FFFFFF"));
    it.FileText = body;
}

QByteArray document(const QString &clip, const QString &picture, int pageSeconds)
{
    ScreenLayout l = test::fullScreenPages(ScreenSize, 2, pageSeconds);
    // Page 1: a title, a clock and a picture.
    PageRecord &one = l.page(1);
    l.Page_WinCount[1] = 3;
    test::placeWindow(one, 0, QRect(0, 0, 1280, 120), QStringLiteral("00400000"));
    text(l, 1, 0, QStringLiteral("01"), QStringLiteral("Soak page one"), 48);
    test::placeWindow(one, 1, QRect(0, 120, 640, 120), QStringLiteral("00000040"));
    text(l, 1, 1, QStringLiteral("10"), QStringLiteral("#H:#N:#S"), 48);
    test::placeWindow(one, 2, QRect(0, 240, 1280, 480), QStringLiteral("00000000"));
    ItemTexts &pic = test::firstItem(l, 1, 2, QStringLiteral("03"));
    setColumns(pic.FileInfo, 3, 1, QStringLiteral("0"));
    pic.FilePic = QStringLiteral("001") + picture;
    // Page 2: a repeating video and a text.
    PageRecord &two = l.page(2);
    l.Page_WinCount[2] = 2;
    test::placeWindow(two, 0, QRect(0, 0, 1280, 600), QStringLiteral("00000000"));
    ItemTexts &v = test::firstItem(l, 2, 0, QStringLiteral("07"));
    setColumns(v.FileInfo, 31, 8, col::digits(0, 8));
    setColumns(v.FileInfo, 39, 8, col::digits(0, 8));
    setColumns(v.FileInfo, 47, 8, col::digits(0, 8));
    setColumns(v.FileInfo, 55, 3, QStringLiteral("050"));
    setColumns(v.FileInfo, 58, 1, QStringLiteral("0"));
    setColumns(v.FileInfo, 60, 1, QStringLiteral("0"));
    setColumns(v.FileInfo, 61, 1, QStringLiteral("1")); // repeat
    setColumns(v.FileInfo, 62, 3, QStringLiteral("000"));
    v.FilePath = QStringLiteral("001") + clip;
    test::placeWindow(two, 1, QRect(0, 600, 1280, 120), QStringLiteral("00004000"));
    text(l, 2, 1, QStringLiteral("01"), QStringLiteral("Soak page two"), 48);
    return test::documentBytes(l, ScreenSize);
}

// Resident kB and threads of a process.
std::pair<long, long> usage(qint64 pid)
{
    const QByteArray status = test::readFile(QStringLiteral("/proc/%1/status").arg(pid));
    long rss = -1, threads = -1;
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith("VmRSS:"))
            rss = line.mid(6).trimmed().split(' ').value(0).toLong();
        else if (line.startsWith("Threads:"))
            threads = line.mid(8).trimmed().toLong();
    }
    return {rss, threads};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int soak = envInt("SOAK_SECONDS", 3600);
    const int every = envInt("EVERY", 5);
    const int pageSeconds = envInt("PAGE_SECONDS", 20);
    const int stopSeconds = envInt("STOP_SECONDS", 60);

    QString why;
    const QString clip =
        test::makeClip(test::ClipRecipe{5000, QSize(1280, 720), QStringLiteral("ball"), QStringLiteral("mp4")}, &why);
    if (clip.isEmpty()) {
        std::fprintf(stderr, "video-soak: cannot make the clip: %s\n", qPrintable(why));
        return 1;
    }
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QImage picture(1280, 480, QImage::Format_RGB32);
    picture.fill(QColor(30, 120, 60));
    {
        QPainter p(&picture);
        p.fillRect(QRect(100, 100, 400, 280), QColor(220, 200, 40));
    }
    const QString pictureFile = folder + QStringLiteral("picture.png");
    picture.save(pictureFile);

    test::VirtualDisplay x;
    if (!x.start()) {
        std::fprintf(stderr, "video-soak: Xvfb did not start\n");
        return 1;
    }
    const QString doc = folder + QStringLiteral("soak.zpp");
    if (!test::prepareProgramFolder(folder, 1) || !test::writeFile(doc, document(clip, pictureFile, pageSeconds)) ||
        !test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                         test::autoPlayConfig({Screen1}, QRect(1300, 0, 600, 500), doc))) {
        std::fprintf(stderr, "video-soak: cannot prepare %s\n", qPrintable(folder));
        return 1;
    }
    QProcessEnvironment env = x.environment();
    env.insert(QStringLiteral("QM_TEST_PLAYKEY"), QStringLiteral("2,0")); // SIGUSR1: Stop
    QProcess qmplay;
    qmplay.setProcessEnvironment(env);
    qmplay.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    qmplay.setStandardOutputFile(QProcess::nullDevice());
    qmplay.start(folder + QStringLiteral("qmplay"), {});
    if (!qmplay.waitForStarted()) {
        std::fprintf(stderr, "video-soak: qmplay did not start\n");
        return 1;
    }
    const qint64 pid = qmplay.processId();
    std::printf("page_seconds %d\n", pageSeconds);
    std::fflush(stdout);

    QElapsedTimer t;
    t.start();
    bool stopped = false;
    qint64 next = 0;
    while (qmplay.state() == QProcess::Running) {
        const qint64 now = t.elapsed();
        if (!stopped && now >= qint64(soak) * 1000) {
            ::kill(pid_t(pid), SIGUSR1);
            stopped = true;
        }
        if (now >= qint64(soak + stopSeconds) * 1000)
            break;
        if (now >= next) {
            const auto [rss, threads] = usage(pid);
            std::printf("sample %.1f %ld %ld %s\n", double(now) / 1000.0, rss, threads, stopped ? "stop" : "play");
            std::fflush(stdout);
            next += qint64(every) * 1000;
        }
        qmplay.waitForFinished(200);
    }
    if (qmplay.state() != QProcess::Running) {
        std::fprintf(stderr, "video-soak: qmplay ended by itself (status %d)\n", qmplay.exitCode());
        return 1;
    }
    qmplay.terminate();
    if (!qmplay.waitForFinished(20000))
        qmplay.kill();
    return 0;
}
