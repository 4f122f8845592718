// Fuzzes the reader of the bridge script's replies: whatever the line, it
// must not crash or allocate without bound, and what it keeps stays within
// the limits.
#include "hosted/office/officebridge_reply.h"

#include <cstdint>
#include <cstdlib>

using namespace qm::hosted::office;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray line(reinterpret_cast<const char *>(data), qsizetype(size));
    const BridgeReply r = Bridge_ReadReply(line);
    if (!r.valid)
        return 0;
    if (r.pages < 0 || r.pages > kMaxPages || r.sheets.size() > size_t(kMaxSheets) ||
        r.advance.size() > size_t(kMaxPages))
        std::abort();
    for (const ExcelSheet &s : r.sheets) {
        if (s.rowHeights.size() != size_t(s.lastRow + 1) || s.columnWidths.size() != size_t(s.lastColumn + 1))
            std::abort();
        for (int32_t h : s.rowHeights)
            if (h < 0 || h > kMaxLength)
                std::abort();
    }
    return 0;
}
