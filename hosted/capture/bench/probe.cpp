// The capture preview of the test switch's camera in a window of its own,
// for measurements:
//   qm_capture_probe --size 1280x720 --seconds 30 [--format YUY2] [--through-qt]
// (--through-qt: the view draws the pictures, as off X11)
// Prints the pictures shown when it ends.
#include "hosted/capture/grabber.h"
#include "hosted/media/videoview.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

using namespace qm::hosted::capture;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QSize size(1280, 720);
    int seconds = 30;
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--through-qt")))
        captureState().throughQt = true;
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("--size")) {
            const QStringList p = args[i + 1].split(u'x');
            if (p.size() == 2)
                size = QSize(p[0].toInt(), p[1].toInt());
        } else if (args[i] == QStringLiteral("--format")) {
            captureState().testFormat = args[i + 1];
        } else if (args[i] == QStringLiteral("--seconds")) {
            seconds = args[i + 1].toInt();
        }
    }
    if (!size.isValid() || size.width() > 4096 || size.height() > 4096 || seconds <= 0)
        return 2;
    captureState().testSource = true;
    QWidget top;
    top.setWindowFlags(Qt::FramelessWindowHint);
    top.setGeometry(QRect(QPoint(0, 0), size));
    top.show();
    CaptureGrabber g(&top, nullptr);
    g.setFormatSize(size);
    g.setPlace(QRect(QPoint(0, 0), size));
    g.setVisible(true);
    QString why;
    if (!g.startPreview(&why)) {
        std::fprintf(stderr, "qm_capture_probe: %s\n", qPrintable(why));
        return 1;
    }
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    app.exec();
    const qint64 shown = qm::media::VideoView::of(g.host())->frameCount();
    g.stopPreview();
    std::printf("frames %lld shown %lld\n", static_cast<long long>(g.frames()), static_cast<long long>(shown));
    return 0;
}
