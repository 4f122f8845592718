/*
 * Turns the fixed-column settings text into the numbers the link works with, and moves that text
 * between the receiver's file, memory and the credential store. Columns are parsed into one shared
 * state record, where values out of range are replaced or held to a limit. A separate apply step
 * copies link mode, test flag and time-out into the link's own state, so a change to those takes
 * effect only after it has run. Loading parses the file before it fills in the password; saving
 * hands the password to the store and writes a text with that column blank.
 */
#include "net/link/settings.h"

#include "net/link/listfields.h"
#include "net/link/secrets.h"
#include "net/link/slots.h"
#include "platform/context.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/textproc.h"

#include <algorithm>

namespace qm::net {

NetSettingState &netSettings()
{
    return qm::ctx().get<NetSettingState>();
}

int32_t Net_ChunkSizeOf(int32_t code)
{
    switch (code) {
    case 0: return 256;
    case 1: return 512;
    case 2: return 1024;
    case 3: return 2048;
    case 5: return 6144;
    // Code 4 lands here together with the unknown codes.
    default: return 4096;
    }
}

int32_t Net_SettingNumber(const QString &setting, Column c)
{
    // Columns count from 1, string positions from 0. A text that ends before the column gives an
    // empty piece and so 0.
    const QString v = setting.mid(c.start - 1, c.width);
    qsizetype i = 0;
    while (i < v.size() && v.at(i) == u' ')
        ++i;
    // Leading blanks and one sign are accepted, and the first non-digit ends the number: "0015"
    // gives 15, " -3" gives -3 and "12x4" gives 12.
    bool neg = false;
    if (i < v.size() && (v.at(i) == u'-' || v.at(i) == u'+'))
        neg = v.at(i++) == u'-';
    int64_t n = 0;
    while (i < v.size() && v.at(i) >= u'0' && v.at(i) <= u'9' && n < 1000000000)
        n = n * 10 + (v.at(i++).unicode() - u'0');
    return int32_t(neg ? -n : n);
}

QString Net_SettingFixed(const QString &text)
{
    return Net_Fixed(text, Net_SettingWidth);
}

namespace {
// Zero, blank or negative becomes 2 seconds, so the interval is at least 1: "0000" gives 2, "0001"
// stays 1.
int32_t relayRefresh(const QString &s)
{
    const int32_t v = Net_SettingNumber(s, setting_col::RelayRefresh);
    return v < 1 ? 2 : v;
}
} // namespace

void Net_Setting_TakeController(const QString &setting, NetSettingState &out)
{
    out.Net_LinkMode = int16_t(Net_SettingNumber(setting, setting_col::LinkMode));
    TransferSettings t;
    t.chunkCode = Net_SettingNumber(setting, setting_col::ChunkCode);
    t.timeOutSec = Net_SettingNumber(setting, setting_col::TimeOutSec);
    t.copyRule = Net_SettingNumber(setting, setting_col::CopyRule);
    // The settings text has no test flag, so the current one is passed through; the default of
    // TransferSettings would clear it.
    t.testMode = out.Net_TestMode;
    // Going through the same function as a handshake gives the file's values the same range
    // checks.
    Net_Setting_TakeTransfer(t, out);
    out.Net_RelayRefresh = relayRefresh(setting);
}

// The transfer columns of the text are ignored here; these fixed values hold until
// Net_Setting_TakeTransfer replaces them. The test flag is left as it is.
void Net_Setting_TakeReceiver(const QString &setting, NetSettingState &out)
{
    out.Net_LinkMode = int16_t(Net_SettingNumber(setting, setting_col::LinkMode));
    out.Net_ChunkCode = 4;
    out.Net_ChunkSize = 4096;
    out.Net_TimeOutSec = 2;
    out.Net_TimeOut = 3000;
    out.Net_CopyRule = 0;
    out.Net_RelayRefresh = relayRefresh(setting);
}

void Net_Setting_TakeTransfer(const TransferSettings &t, NetSettingState &out)
{
    // The code is corrected before the size is derived from it, so the two always agree: code 9
    // becomes 4 with 4096 bytes.
    out.Net_ChunkCode = (t.chunkCode >= 0 && t.chunkCode <= 5) ? t.chunkCode : 4;
    out.Net_ChunkSize = Net_ChunkSizeOf(out.Net_ChunkCode);
    // The time-out list runs from 1 to 50 seconds; a code beyond it (from a
    // damaged file or a peer) is held to the list's ends.
    out.Net_TimeOutSec = std::clamp<int32_t>(t.timeOutSec, 0, 49);
    // The code is seconds minus 1: 2 gives 3000 ms, and 60 is first held to 49 and gives 50000 ms.
    out.Net_TimeOut = (out.Net_TimeOutSec + 1) * 1000;
    out.Net_CopyRule = (t.copyRule >= 0 && t.copyRule <= 2) ? t.copyRule : 0;
    out.Net_TestMode = t.testMode == 1 ? 1 : 0;
}

// Chunk size, copy rule and relay interval are not copied; they stay in netSettings().
void Net_Settings_Apply()
{
    const NetSettingState &s = netSettings();
    NetLinkState &link = netLink();
    link.Net_LinkMode = s.Net_LinkMode;
    link.Net_TestMode = int16_t(s.Net_TestMode);
    Net_SetTimeOutSec(int16_t(s.Net_TimeOutSec));
}

int16_t Net_OpenModeRead()
{
    return ini::getInt(Lang_IniPlayPath(), QStringLiteral("Linux"), QStringLiteral("NetOpenMode"), 0) == 1 ? 1 : 0;
}

// The first text is read only to step past it; its content is not checked. out is assigned after
// all three texts have been read, so a failure among them leaves it untouched.
CfgReadResult Net_CfgRead(QByteArrayView bytes, NetNetCfg &out)
{
    CfgReadResult res;
    detail::FieldReader r(bytes, qsizetype(1) << 20);
    QString head, own, setting, a, b;
    if (!r.text(head) || !r.text(own) || !r.text(setting)) {
        res.errText = r.errText();
        return res;
    }
    // The quote escape is undone before the text is laid into its width, because the column
    // positions count unescaped characters.
    out.NetNet_Setting = Net_Fixed(QM_Program_Quote_Escape(own, 1), NetNet_SettingWidth);
    out.Net_Setting = Net_SettingFixed(QM_Program_Quote_Escape(setting, 1));
    // The two empty strings that end line 2 are optional for the reader.
    if (!r.atEnd()) {
        // The results are ignored on purpose: a fault in these two strings does not fail the read.
        r.text(a);
        if (!r.atEnd())
            r.text(b);
    }
    res.ok = true;
    return res;
}

QByteArray Net_CfgWrite(const NetNetCfg &cfg, const QString &productLine, const QString &versionText)
{
    detail::FieldWriter w;
    w.text(productLine + QStringLiteral(", NetNet File,") + versionText);
    w.endLine();
    QString own = Net_Fixed(cfg.NetNet_Setting, NetNet_SettingWidth);
    QString setting = Net_SettingFixed(cfg.Net_Setting);
    // The password is blanked while the text still has its plain 400 columns; after the escape the
    // positions need no longer match. This holds even if the caller left the password in.
    Net_SetField(setting, setting_col::FtpPassword, QString());
    w.text(QM_Program_Quote_Escape(own, 0));
    w.text(QM_Program_Quote_Escape(setting, 0));
    w.text(QString());
    w.text(QString());
    w.endLine();
    return w.take();
}

namespace {
QString passwordKey(const QString &programName)
{
    return QStringLiteral("relay-password/") + programName;
}
} // namespace

QString Net_PasswordProgram()
{
    return sys().Sys_WorkMode == 5 ? QStringLiteral("qmnetnet") : QStringLiteral("qmnet");
}

// When the store has no password or cannot be read, the column stays blank and no error is
// reported.
void Net_Setting_PasswordFromStore(QString &setting, const QString &programName)
{
    setting = Net_SettingFixed(setting);
    if (!Net_Field(setting, setting_col::FtpPassword).isEmpty())
        return; // an old file's password: kept, it moves to the store at the next save
    const std::optional<QByteArray> pw = Net_Secrets().read(passwordKey(programName));
    if (pw && !pw->isEmpty())
        Net_SetField(setting, setting_col::FtpPassword, QString::fromUtf8(*pw));
}

// setting keeps the password for use in memory, and only the copy in forFile loses it. A blank
// column removes the stored password, so clearing the field and saving also clears the store. The
// result speaks for the store alone.
bool Net_Setting_PasswordToStore(QString &setting, const QString &programName, QString &forFile)
{
    setting = Net_SettingFixed(setting);
    const QString pw = Net_Field(setting, setting_col::FtpPassword);
    bool ok = pw.isEmpty() ? Net_Secrets().remove(passwordKey(programName))
                           : Net_Secrets().write(passwordKey(programName), pw.toUtf8());
    forFile = setting;
    Net_SetField(forFile, setting_col::FtpPassword, QString());
    return ok;
}

// The global settings are assigned only after a complete parse, so a failed load changes nothing
// but shows a message. The derived link values are not recomputed here.
bool Net_CfgLoad(const QString &path, const QString &programName)
{
    QByteArray bytes;
    const file::Result fr = file::readRegular(path, qint64(1) << 20, bytes);
    QString err;
    if (!fr.ok()) {
        // An empty error text stands for a missing file. A file over 1 MiB or one that is not a
        // regular file gets the bad-name text instead.
        err = fr.error.isEmpty() ? QStringLiteral("File not found") : fr.error;
        if (fr.status == file::Status::TooLarge || fr.status == file::Status::NotRegular)
            err = QStringLiteral("Bad file name or number");
    } else {
        NetNetCfg cfg;
        const CfgReadResult r = Net_CfgRead(bytes, cfg);
        if (r.ok) {
            QString setting = cfg.Net_Setting;
            Net_Setting_PasswordFromStore(setting, programName);
            sys().Net_Setting = setting;
            netSettings().NetNet_Setting = cfg.NetNet_Setting;
            return true;
        }
        err = r.errText;
    }
    QM_ProPlay_MsgBox_Info(err + QStringLiteral("\n") + path, MB_Stop, QM_ProPlay_Lang_Text(223));
    return false;
}

// The result tells whether the file was written; a password refused by the store does not make it
// false.
bool Net_CfgSave(const QString &path, const QString &programName)
{
    NetNetCfg cfg;
    cfg.NetNet_Setting = netSettings().NetNet_Setting;
    QString setting = sys().Net_Setting;
    Net_Setting_PasswordToStore(setting, programName, cfg.Net_Setting);
    // Written back because the text has been laid into 400 columns; its password column is still
    // filled.
    sys().Net_Setting = setting;
    const QString err = detail::saveOwnerOnly(path, Net_CfgWrite(cfg));
    return err.isEmpty();
}

} // namespace qm::net
