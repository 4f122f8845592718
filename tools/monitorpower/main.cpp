// qm_monitorpower: switches the monitors of the X display through the
// platform's monitor power (platform/monitorpower.h) on Qt's own X display,
// the way the player does at a timed power-off.
//
//   qm_monitorpower on|standby|off     one command
//   qm_monitorpower cycle SECONDS      off, SECONDS later on again (one run,
//                                      so that the user's DPMS setting is
//                                      put back by the "on")
//
// Prints what it did. Exit status: 0 done, 1 monitor power not available
// (the reason is printed), 2 bad usage, 3 the X server refused a command.
#include "platform/monitorpower.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>
#include <QThread>

#include <cstdio>

using namespace qm;

namespace {

int usage()
{
    std::fputs("Usage: qm_monitorpower on|standby|off\n       qm_monitorpower cycle SECONDS\n", stderr);
    return 2;
}

bool command(MonitorPower &p, int16_t state, const char *name)
{
    const bool ok = p.setState(state);
    std::printf("%s %s\n", name, ok ? "done" : "refused");
    std::fflush(stdout);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString what = args.first();
    int16_t state = 0;
    int seconds = -1;
    if (args.size() == 1 && what == u"on")
        state = -1;
    else if (args.size() == 1 && what == u"standby")
        state = 1;
    else if (args.size() == 1 && what == u"off")
        state = 2;
    else if (args.size() == 2 && what == u"cycle") {
        bool ok = false;
        seconds = args.at(1).toInt(&ok);
        if (!ok || seconds < 0 || seconds > 3600)
            return usage();
    } else
        return usage();

    void *display = nullptr;
    if (auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>())
        display = x11->display();
    std::unique_ptr<MonitorPower> p = MonitorPower_X11(display);
    if (!p->available()) {
        std::printf("monitor power not available: %s\n", qPrintable(p->why()));
        return 1;
    }
    if (seconds < 0)
        return command(*p, state, qPrintable(what)) ? 0 : 3;
    bool done = command(*p, 2, "off");
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < qint64(seconds) * 1000) {
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
    done = command(*p, -1, "on") && done;
    return done ? 0 : 3;
}
