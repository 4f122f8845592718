// Shows pictures in borderless windows shaped by QM_TransForm, for the test
// on a virtual X display:
//   qm_shape_show <key colour> <picture.png> <x> <y> [<picture.png> <x> <y>]...
// The key colour is a Windows colour value (decimal). Each picture gets its
// own top-level window at (x, y) of its size. Once every window is shown and
// shaped it prints "shaped" and a line a window ("<x> <y> <width> <height>
// <rectangles of the region>"), then stays until its standard input ends or
// two minutes have passed.
#include "screens/transform.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

class PictureForm : public QWidget {
public:
    explicit PictureForm(const QImage &img) : img_(img)
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(img.size());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(0, 0, img_);
    }

private:
    QImage img_;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5 || (argc - 2) % 3 != 0) {
        std::fprintf(stderr, "usage: qm_shape_show <key colour> <picture.png> <x> <y> [...]\n");
        return 2;
    }
    QApplication app(argc, argv);
    const qm::ColorRef key = qm::ColorRef(QByteArray(argv[1]).toLong());
    std::vector<std::unique_ptr<PictureForm>> forms;
    for (int i = 2; i + 2 < argc; i += 3) {
        const QImage img(QString::fromLocal8Bit(argv[i]));
        if (img.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        auto form = std::make_unique<PictureForm>(img);
        form->move(QByteArray(argv[i + 1]).toInt(), QByteArray(argv[i + 2]).toInt());
        forms.push_back(std::move(form));
    }
    qm::screens::QM_TransForm shaper;
    for (auto &f : forms) {
        f->show();
        shaper.ShapeMe(key, true, f.get(), nullptr);
    }
    QTimer::singleShot(0, [&] {
        std::printf("shaped\n");
        for (auto &f : forms) {
            std::printf("%d %d %d %d", f->x(), f->y(), f->width(), f->height());
            for (const QRect &r : f->mask())
                std::printf(" %d,%d,%d,%d", r.x(), r.y(), r.width(), r.height());
            std::printf("\n");
        }
        std::fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[64];
        if (::read(STDIN_FILENO, buf, sizeof buf) <= 0)
            app.quit();
    });
    QTimer::singleShot(120000, &app, &QApplication::quit);
    return app.exec();
}
