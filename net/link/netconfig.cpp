#include "net/link/netconfig.h"

#include "mainwin/startup.h"
#include "mainwin/variant.h"
#include "net/link/ftp.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace qm::net {

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

bool loading()
{
    return sys().Sys_Loading == 0;
}

QString &setting()
{
    QString &s = sys().Net_Setting;
    if (s.size() < Net_SettingWidth)
        s = Net_SettingFixed(s);
    return s;
}

void writeNumber(Column c, int value)
{
    Net_SetField(setting(), c, QString::number(value).rightJustified(c.width, QLatin1Char('0'), true));
}

void report(const std::exception &e)
{
    const QString t = QString::fromUtf8(e.what());
    if (auto &f = netConfig().hooks.Error)
        f(t);
    else
        QM_ProPlay_MsgBox_Info(t, MB_Warning, text(1));
}

// A handler's errors end it with a message.
template <typename F> void guarded(F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        report(e);
    }
}

// The leading digits of a typed number (none: 0), held to what four columns take.
int typedNumber(const QString &t)
{
    const QString s = t.trimmed();
    int64_t v = 0;
    for (QChar c : s) {
        if (!c.isDigit() || c.digitValue() < 0)
            break;
        v = std::min<int64_t>(v * 10 + c.digitValue(), 9999);
    }
    return int(v);
}

} // namespace

NetConfigState &netConfig()
{
    return ctx().get<NetConfigState>();
}

QString NetConfig_ChunkText(int position)
{
    static constexpr const char *kTexts[kNetCfgChunkCount] = {"256 Byte", "512 Byte", "1 KB",
                                                              "2 KB",     "4 KB",     "6 KB"};
    if (position < 0 || position >= kNetCfgChunkCount)
        return QString();
    return QString::fromLatin1(kTexts[position]);
}

Column NetConfig_RelayColumn(RelayBox box)
{
    switch (box) {
    case RelayBox::Server:
        return setting_col::FtpServer;
    case RelayBox::Port:
        return setting_col::FtpPort;
    case RelayBox::User:
        return setting_col::FtpUser;
    case RelayBox::Password:
        return setting_col::FtpPassword;
    case RelayBox::Folder:
        break;
    }
    return setting_col::FtpFolder;
}

void NetConfig_Open()
{
    NetConfigState &c = netConfig();
    c.Relay_Changed = false;
    c.Password_Typed = false;
    c.Dlg_LinkMode = netSettings().Net_LinkMode;
    c.Caption = text(2950);
}

NetConfigView NetConfig_Fill()
{
    NetConfigView v;
    NetSettingState &ns = netSettings();
    SysGlobals &g = sys();
    const int16_t before = g.Sys_Loading;
    g.Sys_Loading = 0;
    try {
        QString &s = setting();
        v.chunk = std::clamp<int>(ns.Net_ChunkCode, 0, kNetCfgChunkCount - 1);
        v.timeOut = std::clamp<int>(ns.Net_TimeOutSec, 0, kNetCfgTimeOutCount - 1);
        v.copyRule = std::clamp<int>(ns.Net_CopyRule, 0, 2);
        v.retries = std::clamp<int>(Net_SettingNumber(s, setting_col::Retries), 0, kNetCfgRetriesMax);
        // A digit outside 0-2 shows LAN; the column keeps it until an option is chosen.
        const QString mode = Net_Field(s, setting_col::LinkMode);
        const int m = mode.size() == 1 && mode.at(0) >= QLatin1Char('0') && mode.at(0) <= QLatin1Char('2')
                          ? mode.at(0).digitValue()
                          : 0;
        v.linkMode = int16_t(m);
        v.relayShown = m == 2;
        netConfig().Dlg_LinkMode = v.linkMode;
        for (int b = 0; b < 5; ++b) {
            const RelayBox box = RelayBox(b);
            const QString value = Net_Field(s, NetConfig_RelayColumn(box));
            if (box == RelayBox::Password)
                v.passwordStored = !value.isEmpty();
            else
                v.relay[size_t(b)] = value;
        }
        int refresh = Net_SettingNumber(s, setting_col::RelayRefresh);
        if (refresh < 1) {
            refresh = 2;
            writeNumber(setting_col::RelayRefresh, refresh);
            ns.Net_RelayRefresh = refresh;
        }
        v.refresh = refresh;
    } catch (const std::exception &e) {
        g.Sys_Loading = before;
        report(e);
        return v;
    }
    g.Sys_Loading = before;
    return v;
}

void NetConfig_Chunk(int position)
{
    if (loading() || position < 0 || position >= kNetCfgChunkCount)
        return;
    guarded([&] {
        NetSettingState &ns = netSettings();
        ns.Net_ChunkCode = position;
        ns.Net_ChunkSize = Net_ChunkSizeOf(position);
        writeNumber(setting_col::ChunkCode, position);
    });
}

void NetConfig_TimeOut(int position)
{
    if (loading() || position < 0 || position >= kNetCfgTimeOutCount)
        return;
    guarded([&] {
        NetSettingState &ns = netSettings();
        ns.Net_TimeOutSec = position;
        ns.Net_TimeOut = position * 1000 + 1000;
        Net_SetTimeOutSec(int16_t(position));
        writeNumber(setting_col::TimeOutSec, position);
    });
}

void NetConfig_Refresh(const QString &t)
{
    if (loading())
        return;
    guarded([&] {
        int n = typedNumber(t);
        if (n < 1)
            n = 2;
        netSettings().Net_RelayRefresh = n;
        writeNumber(setting_col::RelayRefresh, n);
        netConfig().Relay_Changed = true;
    });
}

void NetConfig_Retries(int retries)
{
    if (loading() || retries < 0 || retries > kNetCfgRetriesMax)
        return;
    guarded([&] { writeNumber(setting_col::Retries, retries); });
}

void NetConfig_CopyRule(int option)
{
    if (loading() || option < 0 || option > 2)
        return;
    guarded([&] {
        writeNumber(setting_col::CopyRule, option);
        netSettings().Net_CopyRule = option;
    });
}

void NetConfig_LinkMode(int mode)
{
    if (loading() || mode < 0 || mode > 2)
        return;
    guarded([&] {
        netConfig().Dlg_LinkMode = int16_t(mode);
        writeNumber(setting_col::LinkMode, mode);
    });
}

void NetConfig_Relay(RelayBox box, const QString &t)
{
    if (loading())
        return;
    guarded([&] {
        Net_SetField(setting(), NetConfig_RelayColumn(box), t.trimmed());
        NetConfigState &c = netConfig();
        c.Relay_Changed = true;
        if (box == RelayBox::Password)
            c.Password_Typed = true;
    });
}

QString NetConfig_Close()
{
    NetConfigState &c = netConfig();
    NetSettingState &ns = netSettings();
    QString status;
    guarded([&] {
        if (c.Password_Typed) {
            // The store keeps the typed password; the column keeps it for
            // this run as well (the settings file gets it blank).
            QString copy = setting();
            QString forFile;
            if (!Net_Setting_PasswordToStore(copy, Ftp_ProgramName(), forFile))
                report(std::runtime_error(text(30941).toStdString()));
            c.Password_Typed = false;
        }
        if (c.Relay_Changed || c.Dlg_LinkMode != ns.Net_LinkMode) {
            ns.Net_LinkMode = int16_t(Net_SettingNumber(setting(), setting_col::LinkMode));
            const int shown = ns.Net_LinkMode >= 0 && ns.Net_LinkMode <= 2 ? ns.Net_LinkMode : 0;
            status = text(2962) + QStringLiteral(": ") + text(2963 + shown);
            sys().Net_Message = status;
            Net_Settings_Apply();
            if (auto &apply = c.hooks.Mode_Apply)
                apply(ns.Net_LinkMode);
        }
        if (ns.Net_LinkMode == 2 && c.Relay_Changed)
            if (auto &close = c.hooks.Ftp_Close)
                close();
        c.Relay_Changed = false;
        c.Dlg_LinkMode = ns.Net_LinkMode;
    });
    return status;
}

bool NetConfig_Default()
{
    NetConfigState &c = netConfig();
    const bool yes = c.hooks.Confirm ? c.hooks.Confirm(text(2957), mainwin::variant().Sys_Title) : false;
    if (!yes)
        return false;
    NetConfig_Chunk(2);
    if (netSettings().Net_LinkMode == 2) {
        for (int b = 0; b < 5; ++b)
            NetConfig_Relay(RelayBox(b), QString());
        NetConfig_TimeOut(4);
    } else {
        NetConfig_TimeOut(2);
    }
    return true;
}

QString NetConfig_FtpTest()
{
    NetConfigState &c = netConfig();
    NetSettingState &ns = netSettings();
    NetLinkState &link = netLink();
    c.Caption = text(2877);
    ns.Net_TestMode = 1;
    link.Net_TestMode = 1;
    QString result;
    if (!c.hooks.Ftp_Connect) {
        result = text(30942);
    } else {
        if (c.hooks.Ftp_Close)
            c.hooks.Ftp_Close();
        if (c.hooks.Ftp_Connect(1)) {
            // The login and the upload are reported apart: a working account
            // with a refused upload is no failed login.
            const QString login = link.Net_Result;
            const bool sent = c.hooks.Ftp_Upload && c.hooks.Ftp_Upload(QStringLiteral("qm_net.ini"));
            result = login + u' ' + (sent ? text(34403) : text(34404).arg(sys().Net_Message.trimmed()));
            sys().Net_Message = result;
        } else {
            result = link.Net_Result;
        }
    }
    c.Caption = result;
    ns.Net_TestMode = 0;
    link.Net_TestMode = 0;
    return result;
}

void NetConfig_FtpInstall()
{
    NetConfigHooks &h = netConfig().hooks;
    if (!h.Ftp_Close)
        h.Ftp_Close = [] { QM_Net_FtpClose(); };
    if (!h.Ftp_Connect)
        h.Ftp_Connect = [](int entry) { return QM_Net_FtpConnect(entry); };
    // The network folder's file when there is one; a fresh program folder
    // has none, and an empty file of that name tests the upload instead.
    if (!h.Ftp_Upload)
        h.Ftp_Upload = [](const QString &fileName) {
            const QString folder = mainwin::startup().Sys_NetFolder;
            if (QFileInfo(folder + fileName).isFile())
                return QM_Net_FtpUpload(0, fileName, folder);
            sys().Net_Message.clear();
            if (QM_NetZTimeClock_FtpPut(0, fileName, QByteArray()))
                return true;
            if (sys().Net_Message.trimmed().isEmpty())
                sys().Net_Message = text(2808) + fileName;
            return false;
        };
}

void NetConfig_Help()
{
    if (auto &f = netConfig().hooks.Help_Show)
        f(text(10046));
}

} // namespace qm::net
