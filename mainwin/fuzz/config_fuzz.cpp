// Fuzzes the reader of qmconfig.cfg (qmname.cfg's has a target of its own,
// mainwin_namecfg_fuzz). Whatever the bytes, the reader must not crash, and
// what the writer makes of the result must read back completely and write
// the same bytes again.
#include "mainwin/config.h"
#include "mainwin/variant.h"
#include "platform/context.h"
#include "services/msgbox.h"
#include "tests/support/fuzzcontext.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace {

void quiet()
{
    qm::msgBox().MsgBox_Off = 1;
}

void startUp(const QByteArray &bytes)
{
    quiet();
    qm::mainwin::QM_Config_ReadBytes(bytes, QStringLiteral("qmconfig.cfg"));
    qm::mainwin::QM_Config_Screens_Place(1920, 1080);
    qm::mainwin::QM_Config_Options_Apply(1, false, 1920, 1080);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    qm::fuzz::Fuzz_ResetContext();
    startUp(bytes);
    const QByteArray first = qm::mainwin::QM_Config_Bytes();

    qm::fuzz::Fuzz_ResetContext();
    startUp(first);
    if (!qm::mainwin::cfg().Cfg_Read || qm::mainwin::QM_Config_Bytes() != first) {
        std::fprintf(stderr, "written configuration does not read back the same\n");
        std::abort();
    }
    return 0;
}
