// Fuzzes the package INI of a USB stick into its copy plan: whatever the
// bytes, the plan is read without a crash or a hang, and an accepted plan
// names only plain file names within the caps.
#include "platform/context.h"
#include "queue/udisk.h"
#include "services/msgbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString ini = dir.path() + QStringLiteral("/qm_udisk.ini");
    {
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    // The plan keeps no state: the context (and its code-page tables) stays.
    qm::msgBox().MsgBox_Off = 1;
    for (int16_t screens : {int16_t(1), int16_t(4)}) {
        const qm::queue::UdiskPlan p = qm::queue::Udisk_PlanFile(ini, screens);
        if (!p.ok)
            continue;
        if (p.files.size() > qm::queue::Udisk_MaxFiles || p.playScreen < 0 || p.playScreen > screens ||
            p.playMode < 0 || p.playMode > 2 || (p.playMark != 20 && p.playMark != 21))
            std::abort();
        for (const QString &n : qm::queue::Udisk_CopyNames(p) + QStringList{p.playName}) {
            if (!qm::queue::Udisk_BareName(n))
                std::abort();
        }
        (void)qm::queue::Udisk_SignMessage(p, {});
    }
    return 0;
}
