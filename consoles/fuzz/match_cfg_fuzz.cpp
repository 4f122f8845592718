// Fuzz target of the match console's settings reader ("qmscore.cfg"): it
// never crashes, always gives a 100-column settings string and at most 999
// rounds, and what it read writes back to the same file.
#include "consoles/matchmodel.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace qm::consoles;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ScoreCfgRead r = ScoreCfg_Parse(bytes);
    if (r.cfg.scoreText.size() != Score_TextWidth)
        std::abort();
    if (r.cfg.rounds.count(QLatin1String("\r\n")) >= Score_RoundsMax)
        std::abort();
    const QDateTime when(QDate(2026, 1, 9), QTime(8, 5, 3));
    const QByteArray once = ScoreCfg_Write(r.cfg, QStringLiteral("[QMPLAY]"), QStringLiteral("V"), when);
    const ScoreCfgRead back = ScoreCfg_Parse(once);
    if (!back.ok)
        std::abort();
    if (ScoreCfg_Write(back.cfg, QStringLiteral("[QMPLAY]"), QStringLiteral("V"), when) != once)
        std::abort();
    return 0;
}
