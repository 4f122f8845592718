/*
 * Sends one finished line to the places that show it and then to the run log. Net_Info chooses by
 * work mode: mode 4 passes the line to the controller hook, other modes store it in Net_Message,
 * and mode 5 also calls the receiver hook. A hook that is not set is passed over. The progress and
 * file-time helpers stand apart from this path.
 */
#include "net/link/netlog.h"

#include "mainwin/config.h"
#include "mainwin/startup.h"
#include "platform/codepage.h"
#include "platform/context.h"
#include "platform/files.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace qm::net {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The option is tested before the one-shot mark, so a line arriving while the log is off does not
// use the mark up.
void writeRunLog(const QString &line)
{
    NetLogState &st = netLog();
    if (mainwin::cfg().Opt_Log != 1)
        return;
    if (st.Net_LogSkip == 1) {
        st.Net_LogSkip = 0;
        return;
    }
    const int32_t m = sys().Sys_WorkMode;
    QString path;
    const auto &files = mainwin::startup().Sys_LogFile;
    // A work mode outside the table, or an empty entry in it, falls back to the path made from the
    // mode's name and the current year.
    if (m >= 0 && m < int32_t(files.size()))
        path = files[size_t(m)];
    if (path.isEmpty())
        path = Net_RunLogPath(m, QDate::currentDate().year());
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(cp::toAnsi(line)) < 0) {
        // Read before close(), which clears the error text.
        const QString err = f.errorString();
        f.close();
        QM_ProPlay_MsgBox_Info(err + CRLF + path, MB_Warning, QM_ProPlay_Lang_Text(1));
    }
}

} // namespace

NetLogState &netLog()
{
    return ctx().get<NetLogState>();
}

QColor Net_InfoColour(int16_t colour)
{
    switch (colour) {
    case 1: return QColor(0x00, 0x80, 0x00);
    case 2: return QColor(0xFF, 0x00, 0x00);
    case 3: return QColor(0x00, 0x00, 0xFF);
    default: return QColor(0, 0, 0);
    }
}

QString Net_RunLogPath(int32_t workMode, int year)
{
    return mainwin::startup().Sys_AppPath + QStringLiteral("qmdata/") + Sys_RunLogName(workMode) +
           QString::number(year).rightJustified(4, QLatin1Char('0')) + QStringLiteral(".txt");
}

void Net_Info(int16_t kind, int16_t colour, const QString &line)
{
    NetLogState &st = netLog();
    const int32_t m = sys().Sys_WorkMode;
    if (m == 4) {
        // Net_Message is left alone in this mode: for kind 0 the status bar shows what it already
        // holds, for other kinds the line itself.
        if (st.hooks.Controller_Line)
            st.hooks.Controller_Line(kind, Net_InfoColour(colour), line, kind == 0 ? sys().Net_Message : line);
    } else {
        sys().Net_Message = line;
        if (m == 5 && st.hooks.Receiver_Info)
            st.hooks.Receiver_Info(line);
    }
    writeRunLog(line);
}

void NetLog_Install()
{
    mainwin::laterHooks().Net_Info = [](int16_t kind, int16_t colour, const QString &line) {
        Net_Info(kind, colour, line);
    };
}

void QM_Net_Progress(float fraction, const QString &text)
{
    NetLogState &st = netLog();
    if (st.hooks.Progress)
        st.hooks.Progress(fraction, text);
}

int Net_ProgressBarWidth(float fraction, int captionWidth)
{
    // Written as a negation so that NaN also gives 0. For a caption 200 wide, 0.25 gives 50, 1.5
    // gives 300, and 20 is held to 2000.
    if (!(fraction > 0.0f) || captionWidth <= 0)
        return 0;
    // A fraction above 1 may widen the bar; it is held to ten widths.
    const double f = std::min(double(fraction), 10.0);
    return int(std::lround(f * captionWidth));
}

bool QM_Net_SetFileTime(const QString &path, const QString &dateText)
{
    QDateTime when = QDateTime::fromString(dateText.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The second pattern takes numbers without leading zeros, such as "2024-3-5 7:8:9".
    if (!when.isValid())
        when = QDateTime::fromString(dateText.trimmed(), QStringLiteral("yyyy-M-d H:m:s"));
    if (!when.isValid())
        return false;
    return file::setModified(path, when);
}

} // namespace qm::net
