#pragma once
// The network settings text Net_Setting (400 columns, kept in
// qm::sys().Net_Setting) and the link values derived from it. Numbers are
// zero-padded decimal digits; text fields are left-aligned, blank-padded,
// read with trailing blanks removed. Columns not named below are carried
// through unchanged.
//
// The receiver's own configuration file "qmnetnet.cfg" holds it too:
//   line 1   "product line, NetNet File,version text"
//   line 2   "NetNet_Setting (50)","Net_Setting (400)","",""
// (texts of line 2 with the quote escape). The relay password (columns
// 130-179) is never written to a file: it goes to the credential store.

#include "net/link/groups.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace qm::net {

inline constexpr int Net_SettingWidth = 400;
inline constexpr int NetNet_SettingWidth = 50;

namespace setting_col {
inline constexpr Column LookNormal{4, 1};
inline constexpr Column LookFull{5, 1};
inline constexpr Column LookCells{6, 1};
inline constexpr Column LookColor{7, 1};
inline constexpr Column LookQuality{8, 1};
inline constexpr Column TreeMode{9, 1};
inline constexpr Column LinkMode{10, 1};     // 0 LAN, 1 Internet, 2 FTP relay
inline constexpr Column CopyRule{19, 1};     // 0, 1, 2 (above 2 read as 0)
inline constexpr Column ChunkCode{20, 1};    // 0-5
inline constexpr Column TimeOutSec{21, 2};   // 00-49: seconds minus 1
inline constexpr Column RunAtStart{23, 1};
inline constexpr Column AutoPlay{24, 1};
inline constexpr Column TabLayout{25, 10};
inline constexpr Column PassAsk{40, 4};
inline constexpr Column FtpServer{50, 50};
inline constexpr Column FtpPort{100, 5};
inline constexpr Column FtpUser{105, 15};
inline constexpr Column Retries{120, 2};
inline constexpr Column FtpPassword{130, 50}; // kept in the credential store, never in a file
inline constexpr Column FtpFolder{180, 50};
inline constexpr Column RelayRefresh{230, 4};
inline constexpr Column WindowState{260, 1};
inline constexpr Column WindowPlace{261, 20};
} // namespace setting_col

// Module state: the link values derived from the settings text (and, in
// the receiver, set by each accepted handshake). The link mode, time-out and
// test flag in force live in the link's slot state (netLink()); these copies
// are the derived values that Net_Settings_Apply puts there.
struct NetSettingState {
    int16_t Net_LinkMode = 0;      // only 2 (FTP relay) is tested; anything else is a direct link
    int32_t Net_ChunkCode = 4;     // 0-5
    int32_t Net_ChunkSize = 4096;  // bytes per send
    int32_t Net_TimeOutSec = 2;    // reply time-out in seconds minus 1
    int32_t Net_TimeOut = 3000;    // reply time-out in ms
    int32_t Net_CopyRule = 0;      // 0-2
    int32_t Net_TestMode = 0;      // 1 while a dialog's connection test runs
    int32_t Net_RelayRefresh = 2;  // relay poll interval in seconds, at least 1
    int16_t NetOpenMode = 0;       // 1: an entry without address admits any unpaired controller
    QString NetNet_Setting;        // the receiver's own 50 columns (qmnetnet.cfg)
};

NetSettingState &netSettings();

// Bytes per send of a chunk code: 256, 512, 1024, 2048, 4096, 6144; any
// other code 4096.
int32_t Net_ChunkSizeOf(int32_t code);
// Leading-digits value of a column (blank or non-digit: 0).
int32_t Net_SettingNumber(const QString &setting, Column c);
// A settings text laid into 400 columns (padded with blanks or cut).
QString Net_SettingFixed(const QString &text);

// The derived values from a settings text, as the controller's start takes
// them (columns 10, 19-22, 230-233).
void Net_Setting_TakeController(const QString &setting, NetSettingState &out);
// As the receiver's start takes them: link mode and relay interval from the
// text; the transfer values start at 4, 2, 4096, 3000 ms and copy rule 0.
void Net_Setting_TakeReceiver(const QString &setting, NetSettingState &out);

// The transfer values that a handshake request carries (bytes 3-6).
struct TransferSettings {
    int32_t chunkCode = 4;
    int32_t timeOutSec = 2;
    int32_t testMode = 0;
    int32_t copyRule = 0;
};
// Takes a handshake's transfer values (chunk size and time-out derived).
void Net_Setting_TakeTransfer(const TransferSettings &t, NetSettingState &out);

// Puts the derived link mode, time-out and test flag of netSettings() into
// the link's slot state, where the sends and waits read them.
void Net_Settings_Apply();

// NetOpenMode from section "Linux" of qmplay.ini (key "NetOpenMode"); 0
// unless the value is 1.
int16_t Net_OpenModeRead();

// The receiver's configuration file.
struct NetNetCfg {
    QString NetNet_Setting; // 50 columns
    QString Net_Setting;    // 400 columns, the password column as stored
};
struct CfgReadResult {
    bool ok = false;
    QString errText;
};
// Reads "qmnetnet.cfg" bytes; on an error out keeps what was read before it.
CfgReadResult Net_CfgRead(QByteArrayView bytes, NetNetCfg &out);
// The file's bytes; the password column is written blank.
QByteArray Net_CfgWrite(const NetNetCfg &cfg, const QString &productLine = QStringLiteral("[QMPLAY] multimedia display system"),
                        const QString &versionText = QStringLiteral("NOVK QMPLAY 0008.70"));

// The relay password column against the credential store (key
// "relay-password/" + program name): after a read a blank column takes the
// stored password, a non-blank one is kept (it moves to the store at the
// next save); before a write the column goes to the store and the returned
// text has it blank. False from the save when the store refused it (the
// column is then kept in memory and still written blank).
void Net_Setting_PasswordFromStore(QString &setting, const QString &programName);
// The program name of this program's own relay password: "qmnetnet" in the
// receiver (work mode 5), "qmnet" in the controller. Each keeps its own key,
// so that a receiver and a controller of one user never share a password.
QString Net_PasswordProgram();
bool Net_Setting_PasswordToStore(QString &setting, const QString &programName, QString &forFile);

// Reads and writes the receiver's "qmnetnet.cfg" at path. Load: a failure
// shows its text, a line break and the path under text 223 with the stop
// icon and leaves the settings as they are. Save: through a temporary file,
// mode 0600. Both act on qm::sys().Net_Setting and netSettings().NetNet_Setting.
bool Net_CfgLoad(const QString &path, const QString &programName);
bool Net_CfgSave(const QString &path, const QString &programName);

} // namespace qm::net
