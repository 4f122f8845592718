// Second process of the restart-block tests:
//   restart_child set <work mode> <handle>   writes the block (mode 0)
//   restart_child clear <work mode>          clears its flag (mode 1)
//   restart_child read <work mode>           prints the block as hexadecimal
// Exit code 0 when the block procedure succeeded, 1 otherwise.
#include "services/restart.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 3)
        return 2;
    const int32_t workMode = a.at(2).toInt();
    bool ok = false;
    if (a.at(1) == u"set" && a.size() > 3)
        ok = QM_ProPlay_ShareRun_Do(0, workMode, a.at(3).toInt());
    else if (a.at(1) == u"clear")
        ok = QM_ProPlay_ShareRun_Do(1, workMode, 0);
    else if (a.at(1) == u"read") {
        ok = QM_ProPlay_ShareRun_Do(5, workMode, 0);
        if (ok)
            std::fputs(qm::restart().Run_Block.toHex().constData(), stdout);
    }
    return ok ? 0 : 1;
}
