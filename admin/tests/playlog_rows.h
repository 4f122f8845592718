#pragma once
// Rows put into "qmdata/qmlog.db" of a program folder by the program's own
// play-log writer: one screen "1.Hall", operator "ann", a wall clock set per
// row.

#include "platform/clock.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/netblock.h"
#include "services/playlog.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace qm::admin::test {

struct LogItem {
    QDateTime at;
    bool command = false; // false a play of the layout `info`, true command `code`
    QString info;
    int code = 0;
    int count = 1;
    int seconds = 0; // a play's length (0: never ended)
    bool net = false;
};

inline QString logEntry(bool command, int code, int count)
{
    QString e(150, u' ');
    e.replace(32, 1, command ? QStringLiteral("1") : QStringLiteral("0"));
    e.replace(34, 3, QStringLiteral("%1").arg(count, 3, 10, QLatin1Char('0')));
    e.replace(61, 2, QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0')));
    e.replace(63, 1, QStringLiteral("0"));
    e.replace(64, 3, QStringLiteral("001"));
    return e;
}

// Writes the items in order into the play log of the program folder appDir.
inline void writeLog(const QString &appDir, const std::vector<LogItem> &items)
{
    path::setAppPath(appDir);
    playLog().dbPath.clear();
    PlayLogHooks &h = playLogHooks();
    QString layout;
    h.Screen_Count = [] { return int16_t(1); };
    h.Screen_Disabled = [](int16_t) { return false; };
    h.Screen_Name = [](int16_t) { return QStringLiteral("Hall"); };
    h.Sys_FileName = [&layout] { return layout; };
    h.User_Name = [] { return QStringLiteral("ann"); };
    h.Cur_User = [] { return int16_t(1); };
    clock::useVirtualClock(1);
    for (const LogItem &it : items) {
        layout = it.info;
        sys().Play_CmdSource = it.net ? 1 : 0;
        netBlock().Net_PeerInfo[0] = it.net ? QStringLiteral("10.0.0.9") : QString();
        sys().Play_State = 1;
        clock::setVirtualWallTime(it.at);
        playLog().Play_LogStart = 1000;
        const QString e = logEntry(it.command, it.code, it.count);
        QM_ProPlay_PlayLog_Add(0, e);
        if (!it.command && it.seconds > 0) {
            clock::setVirtualWallTime(it.at.addSecs(it.seconds));
            playLog().Play_LogStop = 1000 + uint64_t(it.seconds) * 1000;
            QM_ProPlay_PlayLog_Add(2, e);
        }
    }
    sys().Play_CmdSource = 0;
    sys().Play_State = 0;
    h.Sys_FileName = nullptr;
}

} // namespace qm::admin::test
