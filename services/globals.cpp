/*
 * Maps work mode numbers to fixed program names.
 */
#include "services/globals.h"

namespace qm {

QString Sys_WorkModeName(int32_t workMode)
{
    switch (workMode) {
    case 2: return QStringLiteral("QmClock");
    case 3: return QStringLiteral("QmShow");
    case 4: return QStringLiteral("QmNet");
    case 5: return QStringLiteral("QmNetNet");
    case 6: return QStringLiteral("QmEnter");
    case 7: return QStringLiteral("QmScore");
    case 8: return QStringLiteral("QmView");
    case 9: return QStringLiteral("QmText");
    // Modes 0 and 1 end here too, like any unknown number.
    default: return QStringLiteral("QmPlay");
    }
}

QString Sys_RunLogName(int32_t workMode)
{
    switch (workMode) {
    // Other named modes share the main log: mode 2 is "QmClock" above but logs as "QmPlay".
    case 3: case 4: case 5: case 7: return Sys_WorkModeName(workMode);
    default: return QStringLiteral("QmPlay");
    }
}

} // namespace qm
