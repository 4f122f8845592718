// Fuzz target of the queue file reader: any bytes parse without a crash,
// never into more than the queue's limit or into entry texts of another
// width; what was read, written and read again writes the same bytes.
#include "queue/zeefile.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <cstdlib>

using namespace qm::queue;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ZeeRead r = Zee_Parse(bytes, 50);
    if (r.entries.size() > 50)
        std::abort();
    for (const QueueRecord &e : r.entries)
        if (r.version != ZeeVersion::V8 && e.text.size() != EntryWidth)
            std::abort();
    ZeeWriteOptions opt;
    opt.when = QDateTime(QDate(2026, 1, 9), QTime(8, 5, 3));
    const QByteArray once = Zee_Write(r.entries, opt);
    const ZeeRead back = Zee_Parse(once, 50);
    if (!back.ok || back.entries.size() != r.entries.size())
        std::abort();
    if (Zee_Write(back.entries, opt) != once)
        std::abort();
    return 0;
}
