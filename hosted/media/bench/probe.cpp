// Plays clips in a window of an X display and reports what an operator
// would see: pictures near black around the switches between files and the
// restarts of a repeating file, the longest wait between two pictures, the
// process CPU time and its resident memory. Runs through our media layer or,
// for comparison, through Qt Multimedia's player.
//
//   qm_media_probe [--qt | --qt-reuse] [--size WxH] [--seconds S] [--rss-every S] [--grab]
//                  (--list clip... | --loop clip)
//
// --list plays the files one after the other, each in a new player, in one
// window; --loop repeats one file until --seconds have passed. --grab takes
// a picture of the window's part of the screen every 10 ms and counts the
// dark ones (mean brightness below 16 of 255) after the first bright one.
// --qt plays each file in a new QMediaPlayer, --qt-reuse in one for all.
#include "hosted/media/gstbackend.h"
#include "hosted/media/mediaplayer.h"
#include "hosted/media/videoview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#ifdef QM_PROBE_QT
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#endif

#include <sys/resource.h>

#include <cstdio>
#include <memory>

namespace {

struct Options {
    bool qt = false;
    bool qtReuse = false; // Qt: one player for all files (setSource)
    bool loop = false;
    bool grab = false;
    QSize size = QSize(640, 360);
    double seconds = 0;
    double rssEvery = 0;
    QStringList files;
};

long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double meanBrightness(const QImage &img)
{
    const QImage small = img.scaled(64, 36).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < small.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(small.constScanLine(y));
        for (int x = 0; x < small.width(); ++x)
            sum += qGray(row[x]);
    }
    return sum / double(small.width() * small.height());
}

// What the probe watches, whichever player plays.
struct Watch {
    QElapsedTimer clock;
    qint64 lastFrameAt = -1;
    qint64 maxGap = 0;
    qint64 maxOpen = 0; // the longest switch to the next file (close, open, play)
    qint64 frames = 0;
    int grabs = 0;
    int dark = 0;
    int darkAfterClose = 0;
    bool sawBright = false;
    int switches = 0;
    QList<qint64> darkAt; // ms since the start
    QList<qint64> switchAt;

    void frame()
    {
        const qint64 now = clock.elapsed();
        if (lastFrameAt >= 0)
            maxGap = std::max(maxGap, now - lastFrameAt);
        lastFrameAt = now;
        ++frames;
    }
};

// Our media layer.
class OurPlayer {
public:
    OurPlayer(QWidget *window, Watch *watch, bool) : window_(window)
    {
        QObject::connect(qm::media::VideoView::of(window), &qm::media::VideoView::frameShown, [watch] {
            watch->frame();
        });
    }
    bool start(const QString &file, bool loop)
    {
        if (player_)
            player_->close();
        player_ = qm::media::mediaBackend().createPlayer();
        QString why;
        if (!player_->open(QUrl::fromLocalFile(file), &why)) {
            std::fprintf(stderr, "open failed: %s\n", qPrintable(why));
            return false;
        }
        player_->setVideoWindow(window_, window_->rect());
        player_->setLooping(loop);
        player_->play();
        return true;
    }
    bool ended() const { return player_ && player_->atEnd(); }
    void stop()
    {
        if (player_)
            player_->close();
        player_.reset();
    }

private:
    QWidget *window_;
    std::unique_ptr<qm::media::MediaPlayer> player_;
};

#ifdef QM_PROBE_QT
// Qt Multimedia: one QMediaPlayer per file drawing into the window's one
// QVideoWidget, as our players share the window's view.
class QtPlayer {
public:
    QtPlayer(QWidget *window, Watch *watch, bool reuse) : watch_(watch), reuse_(reuse)
    {
        widget_ = new QVideoWidget(window);
        widget_->setGeometry(window->rect());
        widget_->show();
        QObject::connect(widget_->videoSink(), &QVideoSink::videoFrameChanged, [this](const QVideoFrame &f) {
            if (f.isValid())
                watch_->frame();
        });
    }
    bool start(const QString &file, bool loop)
    {
        if (reuse_ && player_) {
            player_->setSource(QUrl::fromLocalFile(file));
            player_->play();
            return true;
        }
        stop();
        player_ = std::make_unique<QMediaPlayer>();
        audio_ = std::make_unique<QAudioOutput>();
        player_->setAudioOutput(audio_.get());
        player_->setVideoOutput(widget_);
        player_->setLoops(loop ? QMediaPlayer::Infinite : 1);
        player_->setSource(QUrl::fromLocalFile(file));
        player_->play();
        return true;
    }
    bool ended() const { return player_ && player_->mediaStatus() == QMediaPlayer::EndOfMedia; }
    void stop()
    {
        player_.reset();
        audio_.reset();
    }

private:
    Watch *watch_;
    bool reuse_;
    QVideoWidget *widget_ = nullptr;
    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QAudioOutput> audio_;
};
#endif

template <class Player>
int run(const Options &o, QWidget *window, Watch &watch)
{
    Player player(window, &watch, o.qtReuse);
    int next = 0;
    QTimer step;
    QTimer grab;
    QTimer rss;
    double cpuAtStart = 0;
    int rc = 0;

    // The player closes while the window stays up a little longer: the
    // picture must stay after a close, too.
    bool finishing = false;
    auto finish = [&] {
        if (finishing)
            return;
        finishing = true;
        player.stop();
        // Quitting closes the window: no pictures of the screen after that.
        QTimer::singleShot(200, [&grab] {
            grab.stop();
            QApplication::quit();
        });
    };
    auto startNext = [&]() -> bool {
        if (next >= o.files.size())
            return false;
        if (next > 0) {
            ++watch.switches;
            watch.switchAt << watch.clock.elapsed();
        }
        QElapsedTimer opening;
        opening.start();
        if (!player.start(o.files.at(next++), o.loop)) {
            rc = 1;
            return false;
        }
        if (next > 1)
            watch.maxOpen = std::max(watch.maxOpen, opening.elapsed());
        return true;
    };
    QObject::connect(&step, &QTimer::timeout, [&] {
        if (o.seconds > 0 && watch.clock.elapsed() >= qint64(o.seconds * 1000)) {
            finish();
            return;
        }
        if (player.ended() && !startNext())
            finish();
    });
    QObject::connect(&grab, &QTimer::timeout, [&] {
        const QPoint at = window->mapToGlobal(QPoint(0, 0));
        const QPixmap shot = window->screen()->grabWindow(0, at.x(), at.y(), window->width(), window->height());
        const double b = meanBrightness(shot.toImage());
        if (finishing) { // the last player closed: does its picture stay?
            watch.darkAfterClose += b < 16 ? 1 : 0;
            return;
        }
        ++watch.grabs;
        if (b >= 16)
            watch.sawBright = true;
        else if (watch.sawBright) {
            ++watch.dark;
            watch.darkAt << watch.clock.elapsed();
        }
    });
    QObject::connect(&rss, &QTimer::timeout, [&] {
        std::printf("rss_kb %.0f %ld\n", double(watch.clock.elapsed()) / 1000.0, rssKb());
        std::fflush(stdout);
    });

    watch.clock.start();
    cpuAtStart = cpuSeconds();
    if (!startNext())
        return 1;
    step.start(20);
    if (o.grab)
        grab.start(10);
    if (o.rssEvery > 0)
        rss.start(int(o.rssEvery * 1000));
    QApplication::exec();
    std::printf("backend %s\n", o.qt ? "qt-multimedia" : qPrintable(qm::media::mediaBackend().name()));
    if (!o.qt)
        std::printf("audio_sink %s\n", qPrintable(qm::media::gstAudioSinkName()));
    std::printf("seconds %.2f\n", double(watch.clock.elapsed()) / 1000.0);
    std::printf("cpu_seconds %.3f\n", cpuSeconds() - cpuAtStart);
    std::printf("frames %lld\n", watch.frames);
    std::printf("max_frame_gap_ms %lld\n", watch.maxGap);
    std::printf("switches %d\n", watch.switches);
    std::printf("max_open_ms %lld\n", watch.maxOpen);
    if (o.grab) {
        std::printf("grabs %d dark %d\n", watch.grabs, watch.dark);
        std::printf("dark_after_close %d\n", watch.darkAfterClose);
        for (qint64 at : watch.darkAt)
            std::printf("dark_at_ms %lld\n", at);
    }
    for (qint64 at : watch.switchAt)
        std::printf("switch_at_ms %lld\n", at);
    std::printf("rss_kb_end %ld\n", rssKb());
    return rc;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--qt")) {
            o.qt = true;
        } else if (a == QLatin1String("--qt-reuse")) {
            o.qt = true;
            o.qtReuse = true;
        } else if (a == QLatin1String("--grab")) {
            o.grab = true;
        } else if (a == QLatin1String("--loop")) {
            o.loop = true;
        } else if (a == QLatin1String("--list")) {
            o.loop = false;
        } else if (a == QLatin1String("--seconds") && i + 1 < args.size()) {
            o.seconds = args.at(++i).toDouble();
        } else if (a == QLatin1String("--rss-every") && i + 1 < args.size()) {
            o.rssEvery = args.at(++i).toDouble();
        } else if (a == QLatin1String("--size") && i + 1 < args.size()) {
            const QStringList wh = args.at(++i).split(u'x');
            o.size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
        } else {
            o.files << QFileInfo(a).absoluteFilePath();
        }
    }
    if (o.files.isEmpty() || o.size.isEmpty()) {
        std::fprintf(stderr, "usage: qm_media_probe [--qt | --qt-reuse] [--size WxH] [--seconds S] [--rss-every S] [--grab] "
                             "(--list clip... | --loop clip)\n");
        return 2;
    }
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, Qt::black);
    window.setPalette(pal);
    window.setAutoFillBackground(true);
    window.setGeometry(QRect(QPoint(0, 0), o.size));
    window.show();
    Watch watch;
    if (o.qt) {
#ifdef QM_PROBE_QT
        return run<QtPlayer>(o, &window, watch);
#else
        std::fprintf(stderr, "built without Qt Multimedia\n");
        return 2;
#endif
    }
    return run<OurPlayer>(o, &window, watch);
}
