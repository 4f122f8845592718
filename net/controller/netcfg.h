#pragma once
// The controller's configuration file "qmnet.cfg" in the program folder:
// four lines of double-quoted items (system code page, GBK):
//   1  "product line, Net File ","version text"
//   2  "Net_Setting (400 columns)","Net_TaskFile"
//   3  "Net_TreeSel(1)","Net_ListMask(1)","Net_NameList","Net_TreeSel(2)","Net_ListMask(2)"
//   4  "Net_CfgSpare","","","","",""
// Items of lines 2 and 3 carry the quote escape. Line 4 is read only from
// files of version "NOVK QMPLAY 0008.62" or later. The relay password
// column is never written: it goes to the credential store.
//
// The start reads it, the exit writes it (through a temporary file). A file
// that fails to read is kept beside it as "qmnet.cfg.bad" before the exit
// can overwrite it.

#include "net/link/settings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>

namespace qm::netctl {

inline const QString NetCfg_LineFourVersion = QStringLiteral("NOVK QMPLAY 0008.62");
inline constexpr qint64 NetCfg_MaxBytes = qint64(1) << 20;

struct NetCfg {
    QString version;                // version item of line 1 as read
    QString Net_Setting;            // 400 columns
    QString Net_TaskFile;
    std::array<QString, 3> Net_TreeSel;  // elements 1 and 2 are stored
    std::array<QString, 3> Net_ListMask;
    QString Net_NameList;
    QString Net_CfgSpare;
};

struct NetCfgRead {
    bool ok = false;
    QString errText;
    bool lineFour = false; // line 4 was read
};
// Reads the file's bytes; on an error out keeps what was read before it.
NetCfgRead NetCfg_Read(QByteArrayView bytes, NetCfg &out);
// The file's bytes (the password column written blank).
QByteArray NetCfg_Write(const NetCfg &cfg, const QString &productLine, const QString &versionText);

// Window place columns 261-280: four five-column numbers in pixels. A
// negative value keeps its sign and four digits ("-0045"); values are held
// to -9999 .. 99999.
std::array<int32_t, 4> NetCfg_Place(const QString &setting);
void NetCfg_SetPlace(QString &setting, const std::array<int32_t, 4> &place);

// The link values from the settings text (the controller's reload): copy
// rule (19; above 2: 0), chunk code (20; 6-9 and other non-codes: 4), time-out
// (21-22), relay poll (230-233; 0 or less: 2). A blank chunk or time-out
// column keeps the value before it (4096 bytes, 3000 ms at start).
void NetCfg_TakeLink(const QString &setting, net::NetSettingState &out);

// "qmnet.cfg" in the program folder.
QString NetCfg_Path();
// Reads the file into qm::sys().Net_Setting and netCtl() (the stored task
// file, tree selections, name list, spare). A failure shows its text, a line
// break and the path under text 223 with the stop icon; what was read before
// it is taken. False on failure.
bool NetCfg_Load(const QString &path);
// Writes the file from the same values. False (nothing replaced) on failure.
bool NetCfg_Save(const QString &path, QString *errText = nullptr);

} // namespace qm::netctl
