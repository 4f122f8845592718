// qmplay, the editor and player: the main window is the start window, the
// work mode is 1, and the one start-up sequence runs when the program starts.
//
// Two switches for scripts and the window test:
// - QM_STARTUP_MARK: the program prints "qmplay: shown <ms>" on standard
//   output the first time its main window is painted, <ms> counted from
//   QM_STARTUP_T0 (nanoseconds since the epoch, taken by the caller before
//   it started the program) or else from the start of main; with the value
//   "exit" it then ends through the shut-down that asks nothing.
// - QM_STARTUP_REPORT: a file into which the program writes, once the
//   start-up is complete and the main window painted, what its windows show
//   (caption, places, menus, tool bars, status bar, page panel, play-out
//   windows, editor canvases).
// - QM_TEST_PLAYKEY, QM_TEST_KEYS, QM_TEST_LOG: the switches of the tests
//   that run the program (programs/qmplay/testhooks.h).

#include "hosted/flash/flashview.h"
#include "hosted/web/webview.h"
#include "layout/layoutmodel.h"
#include "mainwin/canvasview.h"
#include "mainwin/mainwindow.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "platform/context.h"
#include "programs/qmplay/signals.h"
#include "programs/qmplay/programstart.h"
#include "programs/qmplay/testhooks.h"
#include "programs/qmplay/wiring.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "services/globals.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QSaveFile>
#include <QStatusBar>
#include <QStringList>
#include <QTimer>
#include <QToolBar>

#include <cstdio>

namespace {

QString rectText(const QRect &r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What the windows show, one line a fact.
void writeReport(QM__MDI &mdi, const QString &path)
{
    QStringList out;
    out << QStringLiteral("caption ") + mdi.windowTitle();
    out << QStringLiteral("main ") + rectText(mdi.geometry()) +
               QStringLiteral(" visible=%1").arg(mdi.isVisible());
    for (QAction *a : mdi.menuBar()->actions())
        if (a->isVisible() && !a->isSeparator())
            out << QStringLiteral("menu ") + a->text();
    for (QToolBar *t : mdi.findChildren<QToolBar *>())
        out << QStringLiteral("toolbar %1 visible=%2 buttons=%3")
                   .arg(t->objectName())
                   .arg(t->isVisible())
                   .arg(t->actions().size());
    // The main tool bar's buttons: their place on the display (global pixels).
    for (int b = 1; b <= 18; ++b) {
        const QWidget *w = mdi.ToolbarMenu()->widgetForAction(mdi.ToolbarMenu_Button(b));
        if (!w)
            continue;
        out << QStringLiteral("button ToolbarMenu %1 ").arg(b) +
                   rectText(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())) +
                   QStringLiteral(" visible=%1 enabled=%2").arg(w->isVisible()).arg(w->isEnabled());
    }
    out << QStringLiteral("statusbar visible=%1").arg(mdi.statusBar()->isVisible());
    out << QStringLiteral("pagepanel ") + (mdi.SSpPageNo() ? mdi.SSpPageNo()->text() : QString());
    // The editor canvases: their place on the display (global pixels).
    const auto &canvases = qm::mainwin::screenWindows().Screen_FormPlay;
    for (size_t s = 1; s < canvases.size(); ++s) {
        const QWidget *c = canvases[s].data();
        if (!c)
            continue;
        out << QStringLiteral("canvas %1 ").arg(s) +
                   rectText(QRect(c->mapToGlobal(QPoint(0, 0)), c->size())) +
                   QStringLiteral(" visible=%1").arg(c->isVisible());
    }
    for (int16_t s = 1; s <= qm::layout().Screen_Count; ++s) {
        qm::screens::Form_Playing *w = qm::screens::Screen_FormPlaying_Find(s);
        if (!w)
            continue;
        out << QStringLiteral("playout %1 ").arg(s) + rectText(w->geometry()) +
                   QStringLiteral(" visible=%1 frameless=%2 window=%3")
                       .arg(w->isVisible())
                       .arg(w->windowFlags().testFlag(Qt::FramelessWindowHint))
                       .arg(w->internalWinId());
    }
    QSaveFile f(path); // not from outside: a test switch's report
    if (f.open(QIODevice::WriteOnly)) {
        f.write((out.join(u'\n') + u'\n').toUtf8());
        f.commit();
    }
}

// The start-up mark and the report at the main window's first paint.
class StartupMark : public QObject {
public:
    StartupMark(QM__MDI *window, qint64 t0Ns, bool print, bool exitAfter, QString report)
        : QObject(window), mdi_(window), t0Ns_(t0Ns), print_(print), exitAfter_(exitAfter),
          report_(std::move(report))
    {
        window->installEventFilter(this);
    }

    // The start-up sequence has run.
    void started()
    {
        started_ = true;
        if (painted_)
            QTimer::singleShot(0, this, [this] { finish(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (!painted_ && e->type() == QEvent::Paint) {
            painted_ = true;
            if (print_) {
                const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
                std::printf("qmplay: shown %.1f\n", double(nowNs - t0Ns_) / 1e6);
                std::fflush(stdout);
            }
            if (started_)
                QTimer::singleShot(0, this, [this] { finish(); });
        }
        return QObject::eventFilter(watched, e);
    }

private:
    void finish()
    {
        if (!report_.isEmpty())
            writeReport(*mdi_, report_);
        if (exitAfter_)
            qm::mainwin::IDD_EXIT_Quiet();
    }

    QM__MDI *mdi_;
    qint64 t0Ns_;
    bool print_, exitAfter_;
    QString report_;
    bool painted_ = false;
    bool started_ = false;
};

} // namespace

int main(int argc, char **argv)
{
    const qint64 mainNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
    qmplay::Program_Environment();
    QApplication app(argc, argv);
    // The program ends through its exit command, never by a closed window.
    app.setQuitOnLastWindowClosed(false);

    qm::sys().Sys_WorkMode = 1;
    qmplay::Signals_Install();
    // The hidden work window owns the message boxes from the first one on.
    qm::screens::workWindow();

    int rc = 0;
    QM__MDI *mdi = qmplay::Program_MainWindow();
    const QByteArray mark = qgetenv("QM_STARTUP_MARK");
    const QString report = qEnvironmentVariable("QM_STARTUP_REPORT");
    StartupMark *marker = nullptr;
    if (!mark.isEmpty() || !report.isEmpty()) {
        bool ok = false;
        const qint64 t0 = qgetenv("QM_STARTUP_T0").toLongLong(&ok);
        marker = new StartupMark(mdi, ok ? t0 : mainNs, !mark.isEmpty(), mark == "exit", report);
    }
    if (qm::mainwin::MDIForm_Load() == qm::mainwin::StartResult::Started) {
        if (marker)
            marker->started();
        rc = app.exec();
    }
    delete mdi;
    // The windows of the module states go while the application still exists.
    qm::ctx().reset();
    return rc;
}
