// Second process of the restart-block tests:
//   restart_child set <work mode> [ms]       writes the block (mode 0), then
//                                            runs its event loop for ms, or
//                                            ("input") until its input ends
//   restart_child clear <work mode>          clears its flag (mode 1)
//   restart_child read <work mode>           prints the block as hexadecimal
// Exit code 0 when the block procedure succeeded, 1 otherwise.
#include "services/restart.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 3)
        return 2;
    const int32_t workMode = a.at(2).toInt();
    bool ok = false;
    if (a.at(1) == u"set") {
        ok = QM_ProPlay_ShareRun_Do(0, workMode);
        if (ok && a.size() > 3 && a.at(3) == u"input") {
            auto *in = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
            QObject::connect(in, &QSocketNotifier::activated, &app, [&app] {
                char buf[64];
                if (::read(STDIN_FILENO, buf, sizeof buf) <= 0)
                    app.quit();
            });
            app.exec();
        } else if (ok && a.size() > 3) {
            QTimer::singleShot(a.at(3).toInt(), &app, &QCoreApplication::quit);
            app.exec();
        }
    } else if (a.at(1) == u"clear")
        ok = QM_ProPlay_ShareRun_Do(1, workMode);
    else if (a.at(1) == u"read") {
        ok = QM_ProPlay_ShareRun_Do(5, workMode);
        if (ok)
            std::fputs(qm::restart().Run_Block.toHex().constData(), stdout);
    }
    return ok ? 0 : 1;
}
