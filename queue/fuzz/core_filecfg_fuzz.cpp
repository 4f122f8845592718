// Fuzz target of the qmfile.cfg reader: the first byte picks the screen
// count (1 to 8), the rest is the file. It never crashes, always gives a
// 100-column option string, and what a read file writes reads back to the
// same settings.
#include "queue/filecfg.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace qm::queue;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int16_t screens = int16_t(data[0] % 8 + 1);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const FileCfgRead r = FileCfg_Parse(bytes, screens);
    if (r.cfg.optString.size() != 100)
        std::abort();
    FileCfgWriteOptions opt;
    opt.when = QDateTime(QDate(2026, 1, 9), QTime(8, 5, 3));
    const QByteArray once = FileCfg_Write(r.cfg, screens, opt);
    const FileCfgRead back = FileCfg_Parse(once, screens);
    if (back.status != FileCfgStatus::Ok)
        std::abort();
    if (FileCfg_Write(back.cfg, screens, opt) != once)
        std::abort();
    return 0;
}
