/*
 * Moves the function tab's values between typed form and fixed columns of the option text or flags
 * of the main configuration. Sys_Function_Load only reads. The store calls first check the loading
 * state, then limit or validate what they were given and write their own columns or flag straight
 * away. Auto-play and auto-run are kept per work mode, the other options once for all modes.
 */
#include "system/settings.h"

#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "services/globals.h"
#include "services/machine.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace qm::system {
namespace {

// A work mode outside 0 to 20 uses slot 0, so the index into the per-mode flags stays within 0 to
// 20.
int modeIndex()
{
    const int m = sys().Sys_WorkMode;
    return (m >= 0 && m < 21) ? m : 0;
}

bool loading() { return sys().Sys_Loading == 0; }

QString &opt() { return mainwin::cfg().OptionString; }

} // namespace

int64_t Sys_LeadingNumber(const QString &text)
{
    int64_t v = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            break;
        v = v * 10 + (c.unicode() - u'0');
        // Tested after each digit: v is at most 2147483647 before the multiplication, so the
        // 64-bit product cannot overflow however long the text is.
        if (v > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
    }
    return v;
}

QStringList Sys_SecondsList()
{
    return {QStringLiteral("0"),        QStringLiteral("5"),        QStringLiteral("10"),
            QStringLiteral("30"),       QStringLiteral("60 (1m)"),  QStringLiteral("120(2m)"),
            QStringLiteral("300(5m)"),  QStringLiteral("600(10m)"), QStringLiteral("1800(30m)"),
            QStringLiteral("3600(1h)")};
}

SysFunctionView Sys_Function_Load()
{
    auto &c = mainwin::cfg();
    const QString &o = c.OptionString;
    SysFunctionView v;
    v.autoPlay = c.Opt_AutoPlay[modeIndex()] == 1;
    v.power = c.Opt_Power == 1;
    const int off = col::num(o, 65, 1);
    v.offAction = (off == 1) ? 1 : 0;
    for (int k = 0; k < 6; ++k) {
        // Picker k = 3 reads the five columns from 85 on. Text that is no valid HH:mm time is
        // shown as 00:00.
        const QTime t = QTime::fromString(col::get(o, 70 + 5 * k, 5), QStringLiteral("HH:mm"));
        v.times[k] = t.isValid() ? t : QTime(0, 0);
    }
    v.autoRun = c.Opt_RunWin[modeIndex()] == 1;
    v.usbPlay = col::get(o, 126, 1) == QStringLiteral("1");
    v.hideMouse = QString::number(col::num(o, 178, 3));
    v.passForget = QString::number(col::num(o, 181, 4));
    return v;
}

bool Sys_CheckNo(int index, bool ticked)
{
    if (loading())
        return true;
    auto &c = mainwin::cfg();
    const int16_t v = ticked ? 1 : 0;
    switch (index) {
    case 0: c.Opt_AutoPlay[modeIndex()] = v; return true;
    case 1: c.Opt_Power = v; return true;
    case 2: {
        const QString name = Sys_WorkModeName(sys().Sys_WorkMode);
        // The entry starts this program and nothing else: its own path only.
        const int32_t r = ticked ? QM_API_Run_Key(0, name, QM_API_Run_Key_Data())
                                 : QM_API_Run_Key(1, name, QString());
        if (r != 0 && !(r == 2 && !ticked)) // nothing to delete is no failure
            return false;
        // Set last, so the flag never claims a start entry that could not be written.
        c.Opt_RunWin[modeIndex()] = v;
        return true;
    }
    case 3:
        col::put(opt(), 126, 1, QString::number(v));
        c.Opt_UdiskPlay = v;
        return true;
    default: return true;
    }
}

void Sys_OptNo(int index)
{
    if (loading() || index < 0 || index > 1)
        return;
    col::put(opt(), 65, 1, QString::number(index));
}

void Sys_Time(int k, const QTime &time)
{
    if (loading() || k < 0 || k > 5 || !time.isValid())
        return;
    col::put(opt(), 70 + 5 * k, 5, time.toString(QStringLiteral("HH:mm")));
}

int32_t Sys_Seconds(int index, const QString &text)
{
    if (loading() || (index != 5 && index != 6))
        return -1;
    auto &c = mainwin::cfg();
    const int64_t n = Sys_LeadingNumber(text.trimmed());
    if (index == 5) {
        // Choosing "1800(30m)" gives n = 1800, which is stored here as 999; in box 6 the same
        // entry fits and stays 1800.
        const auto s = static_cast<int32_t>(std::min<int64_t>(n, Sys_HideMouseMax));
        col::put(opt(), 178, 3, col::digits(s, 3));
        c.Opt_PageCheck = s;
        return s;
    }
    const auto s = static_cast<int32_t>(std::min<int64_t>(n, Sys_PassForgetMax));
    col::put(opt(), 181, 4, col::digits(s, 4));
    c.Opt_PageCheck2 = s;
    return s;
}

} // namespace qm::system
