// Baseline of the start-up benchmark: a trivial Qt widget program with a
// menu bar, a tool bar and a status bar. It prints "hello: shown <ms>" at
// its window's first paint (counted from QM_STARTUP_T0, nanoseconds since
// the epoch) and ends.

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <cstdio>

namespace {

class Mark : public QObject {
public:
    explicit Mark(qint64 t0) : t0_(t0) {}

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (!done_ && e->type() == QEvent::Paint) {
            done_ = true;
            const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
            std::printf("hello: shown %.1f\n", double(nowNs - t0_) / 1e6);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, e);
    }

private:
    qint64 t0_;
    bool done_ = false;
};

} // namespace

int main(int argc, char **argv)
{
    const qint64 mainNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
    bool ok = false;
    const qint64 t0 = qgetenv("QM_STARTUP_T0").toLongLong(&ok);
    QApplication app(argc, argv);
    QMainWindow w;
    w.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Exit"));
    w.addToolBar(QStringLiteral("Tools"))->addAction(QStringLiteral("New"));
    w.statusBar()->showMessage(QStringLiteral("Ready"));
    w.resize(800, 600);
    Mark mark(ok ? t0 : mainNs);
    w.installEventFilter(&mark);
    w.show();
    return app.exec();
}
