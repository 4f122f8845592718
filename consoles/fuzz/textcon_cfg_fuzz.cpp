// Fuzzes the reader of the consoles' settings files (qmtext.cfg, qmview.cfg).
// Whatever the bytes, the reader must not crash, the settings string is
// always 50 columns, and what the writer makes of the result reads back the
// same (a file written once is stable).
#include "consoles/consoleframe.h"
#include "platform/context.h"
#include "tests/support/fuzzcontext.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace qm::consoles;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qm::fuzz::Fuzz_ResetContext();
    const ConsoleCfgRead r = Console_Cfg_Parse(bytes);
    if (r.cfg.settings.size() != Console_Columns)
        std::abort();
    const QDate day(2024, 5, 6);
    const QByteArray once =
        Console_Cfg_Format(r.cfg, QStringLiteral(", PlayText"), QStringLiteral("product"), QStringLiteral("1"), day);
    const ConsoleCfgRead back = Console_Cfg_Parse(once);
    if (!back.ok)
        std::abort();
    const QByteArray twice =
        Console_Cfg_Format(back.cfg, QStringLiteral(", PlayText"), QStringLiteral("product"), QStringLiteral("1"), day);
    if (once != twice) {
        std::fprintf(stderr, "not stable after one write\n");
        std::abort();
    }
    // The place checks hold for any columns.
    (void)Console_Place(r.cfg.settings, QSize(552, 463), QSize(1920, 1080));
    (void)Console_Level(r.cfg.settings);
    return 0;
}
