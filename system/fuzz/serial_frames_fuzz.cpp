// Bytes from the external serial devices, as any bytes, cut into reads at
// the places the first byte chooses: score frames taken across reads never
// leave more than a frame's start behind and never give a non-digit set;
// meter frames, count replies and raw text never read outside the bytes.
#include "services/textproc.h"
#include "system/score.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace qm::system;
    if (size == 0)
        return 0;
    const int step = 1 + data[0] % 16;
    const QByteArray all(reinterpret_cast<const char *>(data + 1), int(size - 1));
    QByteArray pending;
    for (qsizetype at = 0; at < all.size(); at += step) {
        pending.append(all.mid(at, step));
        ScoreFrame f;
        while (Score_TakeFrame(pending, f)) {
            if (f.home < 0 || f.home > 999 || f.guest < 0 || f.guest > 999 || !f.set.isDigit())
                __builtin_trap();
        }
        if (pending.size() > Score_KeepMax)
            __builtin_trap();
    }
    std::array<QString, 3> r;
    if (Meter_Parse(all, r)) {
        for (const QString &v : r) {
            if (v.size() > 10)
                __builtin_trap();
        }
    }
    int32_t count = -1;
    if (Counter_Parse(all, count) && (count < 0 || count > 0xFFFFFF))
        __builtin_trap();
    (void)QM_Program_Dbcs_To_Text(all);
    return 0;
}
