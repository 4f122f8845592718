// Saves a picture of a whole X display (the root window) as a PNG file:
//   qm_xshot <file.png>      (the display of $DISPLAY)
// or watches parts of it, grabbing it every `every` milliseconds for `ms`
// milliseconds and printing one line a grab: the milliseconds since the
// start and, for each part, the mean red, green and blue of the part (0-255):
//   qm_xshot --watch <x> <y> <width> <height> <every> <ms> [<x> <y> <width> <height>]...
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

namespace {

int watch(QScreen *screen, int argc, char **argv)
{
    std::vector<QRect> parts;
    for (int i = 2; i + 3 < argc; i += i == 2 ? 6 : 4) {
        const QRect r(std::atoi(argv[i]), std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), std::atoi(argv[i + 3]));
        if (r.width() <= 0 || r.height() <= 0 || r.width() > 4096 || r.height() > 4096)
            return 2;
        parts.push_back(r);
    }
    const int every = std::atoi(argv[6]), ms = std::atoi(argv[7]);
    if (every < 0 || ms < 0)
        return 2;
    const QRect all = std::accumulate(parts.begin(), parts.end(), QRect(), [](QRect a, QRect b) { return a | b; });
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        const qint64 at = t.elapsed();
        const QImage img = screen->grabWindow(0, all.x(), all.y(), all.width(), all.height())
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
        if (img.isNull())
            return 1;
        std::string line = std::to_string(at);
        for (const QRect &part : parts) {
            const QRect r = part.translated(-all.topLeft()) & img.rect();
            double red = 0, green = 0, blue = 0;
            for (int j = r.top(); j <= r.bottom(); ++j) {
                const QRgb *px = reinterpret_cast<const QRgb *>(img.constScanLine(j));
                for (int i = r.left(); i <= r.right(); ++i) {
                    red += qRed(px[i]);
                    green += qGreen(px[i]);
                    blue += qBlue(px[i]);
                }
            }
            const double n = std::max(1.0, double(r.width()) * r.height());
            char buf[64];
            std::snprintf(buf, sizeof buf, " %.1f %.1f %.1f", red / n, green / n, blue / n);
            line += buf;
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        const qint64 next = at + every - t.elapsed();
        if (next > 0)
            QThread::msleep(static_cast<unsigned long>(next));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const bool watching = argc >= 8 && (argc - 8) % 4 == 0 && qstrcmp(argv[1], "--watch") == 0;
    if (argc != 2 && !watching) {
        std::fprintf(stderr, "usage: qm_xshot <file.png> | qm_xshot --watch <x> <y> <width> <height> <every> <ms> [<x> <y> <width> <height>]...\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen *screen = app.primaryScreen();
    if (!screen)
        return 1;
    if (watching)
        return watch(screen, argc, argv);
    const QPixmap shot = screen->grabWindow(0);
    return !shot.isNull() && shot.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
