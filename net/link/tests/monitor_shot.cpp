// Shows a window of known colours over the whole display (left half red,
// right half green above, blue left and white right below) and, once the
// display shows it, captures the display through the receiver's monitoring
// code into a JPEG.
//
//   qm_net_monitor_shot OUT.jpg WIDTH HEIGHT NORMAL COLOUR QUALITY
//
// Exit code 0 when the picture was written, 2 when the window never showed,
// 3 when the capture failed (its text on stderr), 1 for bad arguments.
#include "net/link/monitor.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>

#include <cstdio>

namespace {

class Colours : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int w = width(), h = height();
        p.fillRect(0, 0, w / 2, h / 2, QColor(255, 0, 0));
        p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(0, 255, 0));
        p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(0, 0, 255));
        p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(255, 255, 255));
    }
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 7)
        return 1;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 2;
    Colours win;
    win.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    win.setGeometry(screen->geometry());
    win.show();

    // Wait until the display shows the window's corners.
    QElapsedTimer t;
    t.start();
    bool shown = false;
    const QRect g = screen->geometry();
    while (!shown && t.elapsed() < 15000) {
        app.processEvents(QEventLoop::AllEvents, 100);
        const QImage d = screen->grabWindow(0).toImage();
        shown = !d.isNull() && d.pixel(2, 2) == qRgb(255, 0, 0) &&
                d.pixel(g.width() - 3, g.height() - 3) == qRgb(255, 255, 255);
    }
    if (!shown)
        return 2;

    qm::net::MonitorSettings s;
    s.Net_LookWidth = uint16_t(a[2].toUInt());
    s.Net_LookHeight = uint16_t(a[3].toUInt());
    s.Net_LookNormal = uint8_t(a[4].toUInt());
    s.Net_LookColor = uint8_t(a[5].toUInt());
    s.Net_LookQuality = uint8_t(a[6].toUInt());
    s.Net_LookPercent = qm::net::NetMon_Percent(s.Net_LookQuality);
    const QString err = qm::net::NetMon_CaptureToFile(s, a[1]);
    if (!err.isEmpty()) {
        std::fprintf(stderr, "%s\n", err.toLocal8Bit().constData());
        return 3;
    }
    return 0;
}
