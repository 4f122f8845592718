// Saves a picture of a whole X display (the root window) as a PNG file:
//   qm_xshot <file.png>      (the display of $DISPLAY)
// or watches a part of it, grabbing it every `every` milliseconds for `ms`
// milliseconds and printing one line a grab: the milliseconds since the
// start and the mean red, green and blue of the part (0-255):
//   qm_xshot --watch <x> <y> <width> <height> <every> <ms>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

int watch(QScreen *screen, char **argv)
{
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), w = std::atoi(argv[4]), h = std::atoi(argv[5]);
    const int every = std::atoi(argv[6]), ms = std::atoi(argv[7]);
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096 || every < 0 || ms < 0)
        return 2;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        const qint64 at = t.elapsed();
        const QImage img = screen->grabWindow(0, x, y, w, h).toImage().convertToFormat(QImage::Format_RGB32);
        if (img.isNull())
            return 1;
        double r = 0, g = 0, b = 0;
        for (int j = 0; j < img.height(); ++j) {
            const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(j));
            for (int i = 0; i < img.width(); ++i) {
                r += qRed(line[i]);
                g += qGreen(line[i]);
                b += qBlue(line[i]);
            }
        }
        const double n = double(img.width()) * img.height();
        std::printf("%lld %.1f %.1f %.1f\n", static_cast<long long>(at), r / n, g / n, b / n);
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
    const bool watching = argc == 8 && qstrcmp(argv[1], "--watch") == 0;
    if (argc != 2 && !watching) {
        std::fprintf(stderr, "usage: qm_xshot <file.png> | qm_xshot --watch <x> <y> <width> <height> <every> <ms>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen *screen = app.primaryScreen();
    if (!screen)
        return 1;
    if (watching)
        return watch(screen, argv);
    const QPixmap shot = screen->grabWindow(0);
    return !shot.isNull() && shot.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
