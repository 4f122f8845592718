#include "services/playlog.h"

#include "platform/context.h"
#include "platform/paths.h"

namespace qm {

PlayLogHooks &playLogHooks()
{
    return ctx().get<PlayLogHooks>();
}

PlayLogState &playLog()
{
    return ctx().get<PlayLogState>();
}

QString PlayLog_Path()
{
    const PlayLogState &s = playLog();
    return s.dbPath.isEmpty() ? path::appPath() + QStringLiteral("qmdata/qmlog.db") : s.dbPath;
}

} // namespace qm

void QM_ProPlay_PlayLog_Add(int16_t, const QString &)
{
    // Written with the play log's database.
}
