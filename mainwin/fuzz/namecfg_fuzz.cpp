// Fuzzes the reader of the customer-variant file qmname.cfg: whatever the
// bytes, it must not crash.
#include "mainwin/variant.h"
#include "services/msgbox.h"
#include "tests/support/fuzzcontext.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qm::fuzz::Fuzz_ResetContext();
    qm::msgBox().MsgBox_Off = 1;
    qm::mainwin::QM__MDI_Name_Cfg_ReadBytes(bytes, QStringLiteral("qmname.cfg"));
    return 0;
}
