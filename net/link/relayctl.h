#pragma once
// The controller's side of the FTP relay: a run stores per player a 20-byte
// job head in the player's state file "0qmftp_" + ID + ".bin" and reads the
// answer from that file's size (0 done, above 20 failed with code size - 21,
// 1 to 20 the head still waits). Also the sending steps of the relay mode:
// packets stored as the player's packet files, the verification (with the
// connection test's wait for the player's answer) and the run's files.
//
// Heads and packet files are stored under a temporary name and renamed over
// the real one, so a receiver never reads a half-stored file. For a paired
// entry the verification carries as field 6 a proof over the receiver's
// one-time nonce ("3qmftp_" + ID + ".bin"), the head and the hashes of the
// job's packet file and manifest.
//
// The controller window is reached only through the hooks below.

#include "net/link/files.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qm::net {

// What the poll needs of the controller window; every hook may stay unset.
struct RelayCtlHooks {
    std::function<QString()> Task_Players;           // TaskPlayers of the task being run (kinds 0, 1)
    std::function<QString()> Tree_Selection;         // Net_TreeSel(1), the remote-control tree (kinds 100+)
    std::function<void(const QString &)> Grid_Tally; // column 1 of the task's row in GridNet
    std::function<void(int panel, const QString &)> Status_Panel;     // StatusBarList panels 1 and 2
    std::function<void(int element, const QString &)> LabNet_Caption; // LabNet element 1
    std::function<void(bool on)> TimerFTP_Enable;
    std::function<void()> Test_Display_Stop;       // the groups dialog's test display stops its clock
    std::function<void(int flag)> NetSend_CloseDo; // ends a distribution run (and the connection test)
    std::function<void(int flag)> NetLook_CloseDo; // ends a remote-control run
    std::function<bool()> Net_Running;             // the window's run flag; unset: running
};

struct RelayCtlState {
    std::array<int16_t, 20> Net_FtpHead{}; // the job head to store; element 0 the kind
    std::vector<int16_t> Net_FtpState;     // per list position from 1: 0 not stored, 2 stored, 1 answered
    std::array<int32_t, 3> Net_FtpCount{}; // players in the run, answered done, failed
    uint64_t Net_StepTime = 0;             // clock (ms) when the run's waiting began
    uint64_t Net_RunTime = 0;              // clock (ms) at the run's start
    QDateTime Net_RunDate;                 // date and time at the run's start
    int16_t Net_RelayResult = 0;           // last answer read: 1 done, else its code; 0 run incomplete
    std::array<QString, 6> Net_FtpNames;   // relay files of the entry last verified
    QByteArray Net_CommitPacket;           // "qmftpok.bin" as last stored (a send run's packet file)
    QByteArray Net_CommandPacket;          // the remote-control packet file as last stored
    QByteArray Net_Manifest;               // the manifest as last uploaded
    QString Net_RelayTarget;               // the file the next packet goes to (empty: by its kind)
    int32_t Net_TestSpanMs = 60000;        // the connection test gives up after this
    int32_t Net_TestStepMs = 1000;         // and polls this often
    bool polling = false;                  // a poll runs (no second one starts)
    RelayCtlHooks hooks;
};

RelayCtlState &relayCtl();

// Stores bytes as a server file through its temporary name; true when renamed into place.
bool Relay_StoreFile(const QString &name, const QByteArray &bytes);
// A send run's manifest of the first count files of list (with each file's
// SHA-256 when hashes is set) written to the program's "qmnet/" folder,
// uploaded as "qmftpfile.ini" and the local copy deleted; true when uploaded.
bool Relay_ManifestUpload(const std::vector<NetFileEntry> &list, int32_t count, qint64 bytes, bool hashes);

// The run's player list by job kind ("nnn" then "GGEE" per player).
QString Relay_PlayerList(int kind);
// "done/failed/total".
QString Relay_Tally(const std::array<int32_t, 3> &count);
// The red line's message for a failure code.
QString Relay_AnswerText(int code);
// Seconds since a clock reading, "( 0.0s )".
QString Relay_Seconds(uint64_t sinceMs, uint64_t nowMs);

// Sets up a run of kind over players: head (byte 1 as given), states 0,
// counts, clocks.
void Relay_RunBegin(int kind, int players, int headByte1 = 0);

// One pass over the run: stores heads that are not stored, reads the answers
// of the others; true when the run is complete (and closed).
bool QM_NetZTimeClock_NetPoll(int16_t kind, int16_t unused = 0);

// The sending steps of the relay mode.
int16_t Relay_SendPacket(int slot, int16_t mode, const QByteArray &payload);
void Relay_Handshake(int slot, std::function<void(bool ok)> done);
bool Relay_SendFile(const QString &command, const QString &source);

// Fills the link's relay hooks with the steps above.
void RelayCtl_Install();

} // namespace qm::net
