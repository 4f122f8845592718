/*
 * Turns the controller's stored settings into live state and back. NetCfg_Load reads the bytes,
 * has NetCfg_Read split them into a NetCfg and copies its items into sys() and netCtl();
 * NetCfg_Save gathers the same items and writes what NetCfg_Write returns. The items carry no
 * names, so reader and writer must keep the same order. The password takes its own way: it is put
 * into the settings text after a read and taken out before a write. The place and link functions
 * work on the fixed-column settings text alone.
 */
#include "net/controller/netcfg.h"

#include "net/controller/ctlstate.h"

#include "layout/layoutmodel.h"
#include "net/link/listfields.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/textproc.h"

#include <QSaveFile>

#include <algorithm>

namespace qm::netctl {

namespace {

// Limit handed to the field reader: 262144, a quarter of the 1048576 bytes accepted for the whole
// file.
constexpr qsizetype MaxField = qsizetype(1) << 18;

// Mode 1 turns stored text back into plain text and mode 0 below prepares it for storing; a pair
// of calls must use both, or quotes change with each save.
QString unescaped(QString s)
{
    return QM_Program_Quote_Escape(s, 1);
}
QString escaped(QString s)
{
    return QM_Program_Quote_Escape(s, 0);
}

// Columns count from 1 and mid() from 0, hence the minus 1: column 20 of width 1 is mid(19, 1). A
// text too short to hold the column also counts as blank.
bool blankColumn(const QString &setting, net::Column c)
{
    return setting.mid(c.start - 1, c.width).trimmed().isEmpty();
}

} // namespace

NetCfgRead NetCfg_Read(QByteArrayView bytes, NetCfg &out)
{
    NetCfgRead res;
    net::detail::FieldReader r(bytes, MaxField);
    QString product, setting, taskFile, s;
    // res.ok is still false here, so each early return reports a failure, while the items already
    // stored in out stay.
    auto fail = [&] {
        res.errText = r.errText();
        return res;
    };
    if (!r.text(product) || !r.text(out.version))
        return fail();
    if (!r.text(setting))
        return fail();
    out.Net_Setting = net::Net_SettingFixed(unescaped(setting));
    if (!r.text(taskFile))
        return fail();
    out.Net_TaskFile = unescaped(taskFile);
    if (!r.text(s))
        return fail();
    out.Net_TreeSel[1] = unescaped(s);
    if (!r.text(s))
        return fail();
    out.Net_ListMask[1] = unescaped(s);
    if (!r.text(s))
        return fail();
    out.Net_NameList = unescaped(s);
    if (!r.text(s))
        return fail();
    out.Net_TreeSel[2] = unescaped(s);
    if (!r.text(s))
        return fail();
    out.Net_ListMask[2] = unescaped(s);
    if (out.version.compare(NetCfg_LineFourVersion) >= 0) {
        if (!r.text(s))
            return fail();
        out.Net_CfgSpare = s;
        // Tells NetCfg_Load that the spare item came from the file; without it an older file would
        // blank the spare text in use.
        res.lineFour = true;
        // The five empty items behind it are not needed.
        for (int i = 0; i < 5 && !r.atEnd(); ++i)
            r.text(s);
    }
    res.ok = true;
    return res;
}

QByteArray NetCfg_Write(const NetCfg &cfg, const QString &productLine, const QString &versionText)
{
    net::detail::FieldWriter w;
    w.text(productLine + QStringLiteral(", Net File "));
    w.text(versionText);
    w.endLine();
    // Works on a copy and blanks the password whatever the caller passed, so cfg itself stays as
    // it was.
    QString setting = net::Net_SettingFixed(cfg.Net_Setting);
    net::Net_SetField(setting, net::setting_col::FtpPassword, QString());
    w.text(escaped(setting));
    w.text(escaped(cfg.Net_TaskFile));
    w.endLine();
    w.text(escaped(cfg.Net_TreeSel[1]));
    w.text(escaped(cfg.Net_ListMask[1]));
    w.text(escaped(cfg.Net_NameList));
    w.text(escaped(cfg.Net_TreeSel[2]));
    w.text(escaped(cfg.Net_ListMask[2]));
    w.endLine();
    // Line 4 has no escape: a double quote that came in through an unquoted
    // field is stored as "'" so that the file stays readable.
    QString spare = cfg.Net_CfgSpare;
    spare.replace(QLatin1Char('"'), QLatin1Char('\''));
    w.text(spare);
    for (int i = 0; i < 5; ++i)
        w.text(QString());
    w.endLine();
    return w.take();
}

std::array<int32_t, 4> NetCfg_Place(const QString &setting)
{
    const QString s = net::Net_SettingFixed(setting);
    std::array<int32_t, 4> p{};
    // The four numbers start at columns 261, 266, 271 and 276.
    for (int i = 0; i < 4; ++i)
        p[size_t(i)] = net::Net_SettingNumber(s, net::Column{261 + 5 * i, 5});
    return p;
}

void NetCfg_SetPlace(QString &setting, const std::array<int32_t, 4> &place)
{
    setting = net::Net_SettingFixed(setting);
    for (int i = 0; i < 4; ++i) {
        // Holds each value to what five characters can show, so that it cannot run into the next
        // number: 1024 becomes "01024", -12345 becomes "-9999" and 123456 becomes "99999".
        const int32_t v = std::clamp<int32_t>(place[size_t(i)], -9999, 99999);
        const QString text = v < 0 ? QStringLiteral("-") + QString::number(-v).rightJustified(4, QLatin1Char('0'))
                                   : QString::number(v).rightJustified(5, QLatin1Char('0'));
        net::Net_SetField(setting, net::Column{261 + 5 * i, 5}, text);
    }
}

void NetCfg_TakeLink(const QString &setting, net::NetSettingState &out)
{
    const QString s = net::Net_SettingFixed(setting);
    out.Net_LinkMode = int16_t(net::Net_SettingNumber(s, net::setting_col::LinkMode));
    net::TransferSettings t;
    // Blank is tested before the number is read, so that an empty column keeps the value in use
    // instead of being taken as a number.
    t.chunkCode = blankColumn(s, net::setting_col::ChunkCode) ? out.Net_ChunkCode
                                                               : net::Net_SettingNumber(s, net::setting_col::ChunkCode);
    t.timeOutSec = blankColumn(s, net::setting_col::TimeOutSec)
                       ? out.Net_TimeOutSec
                       : net::Net_SettingNumber(s, net::setting_col::TimeOutSec);
    t.copyRule = net::Net_SettingNumber(s, net::setting_col::CopyRule);
    // No column is read for the test mode; the present value is passed along so that the transfer
    // settings are complete.
    t.testMode = out.Net_TestMode;
    net::Net_Setting_TakeTransfer(t, out);
    const int32_t refresh = net::Net_SettingNumber(s, net::setting_col::RelayRefresh);
    out.Net_RelayRefresh = refresh <= 0 ? 2 : refresh;
}

QString NetCfg_Path()
{
    // The name is joined on without a separator, so appPath() has to end in one.
    return path::appPath() + QStringLiteral("qmnet.cfg");
}

bool NetCfg_Load(const QString &path)
{
    QByteArray bytes;
    const file::Result fr = file::readRegular(path, NetCfg_MaxBytes, bytes);
    QString err;
    NetCfg cfg;
    NetCfgRead r;
    if (!fr.ok()) {
        err = fr.error;
        if (fr.status == file::Status::TooLarge)
            err = QStringLiteral("File too large");
        else if (err.isEmpty())
            err = fr.status == file::Status::Missing ? QStringLiteral("File not found")
                                                     : QStringLiteral("Bad file name or number");
    } else {
        // Starts from the settings in use: a file that breaks off before its settings item then
        // leaves them as they are.
        cfg.Net_Setting = sys().Net_Setting;
        r = NetCfg_Read(bytes, cfg);
        if (!r.ok) {
            err = r.errText.isEmpty() ? QStringLiteral("Input past end of file") : r.errText;
            file::saveWhole(path + QStringLiteral(".bad"), bytes);
        }
        // What was read is taken, also before a failure.
        QString setting = net::Net_SettingFixed(cfg.Net_Setting);
        // The file's password column is blank, so it is filled here, before the settings go live.
        net::Net_Setting_PasswordFromStore(setting, net::Net_PasswordProgram());
        sys().Net_Setting = setting;
        NetCtlState &s = netCtl();
        s.Net_CfgVersion = cfg.version;
        if (!cfg.Net_TaskFile.isEmpty())
            s.Net_TaskFile = cfg.Net_TaskFile;
        s.Net_TreeSel = cfg.Net_TreeSel;
        s.Net_ListMask = cfg.Net_ListMask;
        s.Net_NameList = cfg.Net_NameList;
        if (r.lineFour)
            s.Net_CfgSpare = cfg.Net_CfgSpare;
        // Only a complete read ends here; a partial one goes on to the message below although its
        // items were taken.
        if (r.ok)
            return true;
    }
    QM_ProPlay_MsgBox_Info(err + QStringLiteral("\n") + path, MB_Stop, QM_ProPlay_Lang_Text(223));
    return false;
}

bool NetCfg_Save(const QString &path, QString *errText)
{
    const NetCtlState &s = netCtl();
    NetCfg cfg;
    QString setting = net::Net_SettingFixed(sys().Net_Setting);
    // Two texts come out of this step: cfg.Net_Setting goes to the file, setting goes back to the
    // live state. cfg.version stays empty because NetCfg_Write takes the version text as an
    // argument.
    net::Net_Setting_PasswordToStore(setting, net::Net_PasswordProgram(), cfg.Net_Setting);
    sys().Net_Setting = setting;
    cfg.Net_TaskFile = s.Net_TaskFile;
    cfg.Net_TreeSel = s.Net_TreeSel;
    cfg.Net_ListMask = s.Net_ListMask;
    cfg.Net_NameList = s.Net_NameList;
    cfg.Net_CfgSpare = s.Net_CfgSpare;
    const QByteArray bytes = NetCfg_Write(cfg, layout().Sys_ProductLine, layout().Sys_VersionText);
    if (const file::SaveResult saved = file::saveWhole(path, bytes); !saved.ok) {
        if (errText)
            *errText = saved.error;
        return false;
    }
    return true;
}

} // namespace qm::netctl
