#pragma once
// The receiver's side of the FTP relay: its relay poll timer, the state-file
// rule of each entry of group 1, the run of one waiting job and the manifest
// download. File names and formats are in relayfmt.h.
//
// Per entry and pass: a missing state file is created empty (one that
// exists is never emptied, so a job stored while the receiver was down
// still runs); a head of 1 to 20 bytes runs the job: the verification
// packet is fetched and dispatched, then by the job kind the manifest and
// its files, the commit packet or the remote-control packet, and the
// answer goes to a temporary name renamed over the state file (empty: done,
// 21 + code zero bytes: failed). A step that fails leaves the head for the
// next pass; files that arrived are not fetched again (name, size and time
// recorded, or the copy folder holds them with the listed size and time).
//
// A paired entry takes a job only with a proof on the nonce it published in
// "3qmftp_" + ID + ".bin" (replaced after every answer), and a listed file
// whose SHA-256 differs never moves into the copy folder; both are answered
// with code 2. An unpaired entry with an empty check password is served only
// in open mode (NetOpenMode), else code 2.

#include "net/link/relayfmt.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTimer;

namespace qm::net {

// One listed file as the receiver recorded it.
struct RelayFileRecord {
    QString name;
    qint64 Size = 0;        // the size the server reported when it arrived
    QString fileDate;
    QByteArray sha256;
    bool arrived = false;
};

struct RelayHooks {
    // The window's caption: "(HH:NN:SS) " + the relay status line, or an error.
    std::function<void(const QString &caption)> Caption;
};

struct RelayState {
    RelayHead Net_FtpHead{};
    int32_t Net_FileCount = 0;
    qint64 Net_FileBytes = 0;
    std::vector<RelayFileRecord> Net_FileList;
    int16_t Net_RelayFirstPoll = 0;
    QString statusLine;                  // per entry of group 1 its number and a blank, marked
    QByteArray stateBytes;               // the state file just read
    QString folder;                      // set: the copy folder (tests); empty: Sys_PathCopy
    std::map<QString, QByteArray> nonces; // per relay ID, the nonce published last
    std::map<QString, bool> noncePublished; // per relay ID, the server holds the nonce
    bool hashRefused = false;            // the last manifest download refused a file by its hash
    bool requireHash = false;            // the job in progress is a paired entry's: every file needs its hash
    bool polling = false;                // a pass is running
    std::unique_ptr<QTimer> timer;       // TimerFTP
    RelayHooks hooks;

    RelayState();
    ~RelayState();
};

RelayState &relay();

// The folder relay downloads land in (trailing "/").
QString Relay_Folder();

// Reads the local manifest and fetches what is not yet in the copy folder.
// True when every listed file is there with its listed size (an empty list too).
bool QM_NetZTimeClock_ListGet(const QString &manifestPath);

// Runs the job of entry Net_CurEntry of group Net_CurGroup whose state file
// is in relay().stateBytes (logged in). 0 no answer stored, 1 done, else the
// failure code stored.
int16_t QM_NetZTimeClock_NetNetPoll(int unused = 0);

// The state-file rule for one entry (logged in): its mark '+' created, 'V'
// done, 'X' failed or an answer waiting, ' ' nothing.
QChar Relay_EntryPass(int entry);

// One pass of the relay poll over group 1; false when the login failed or a
// pass was already running.
bool Relay_Pass();

// The receiver's relay poll timer. Apply: the link mode in force (2 starts
// it with a first pass at once, another stops it); On: resumes (true) or
// stops (false) it without a first pass.
void Relay_TimerApply(int16_t linkMode);
void Relay_TimerOn(bool on);

// The commit image's layout path in the relay mode: its file name in the
// copy folder (blanked when the name is not bare or does not fit).
void Relay_CommitMapPath(QByteArray &image);

// The nonce of a paired entry's ID: read from the copy folder's copy or
// made anew, then published (temporary name, renamed). Empty when it could
// not be published.
QByteArray Relay_NoncePublish(const QString &id, bool fresh);

// The relay mode's commit mapping (wraps the one installed before).
void Relay_Install();

} // namespace qm::net
