#pragma once
// The verification of a link: the controller's request and the receiver's
// check of it.
//
// Request payload: "Q", 0, 0, chunk code, time-out code, test flag, copy
// rule, byte 7, byte 8, then text fields each ended by the byte 1: user,
// check password, copy folder, adapter address, screen list, and (ours) the
// proof. Answer: "Q", 0, 1, code, copy folder, 1, program folder, 1 and (ours)
// the mark field, 1. Codes: 1 accepted, 2 user, password or proof refused,
// 4 peer address refused, 5 adapter address refused, 6 (ours) the copy
// folder cannot be made, 0 no answer.
//
// The copy folder answered lies beneath the receiver's root for received
// files (NetRoot): an empty one is the root, a name or a path is mapped
// below it as file paths are ("incoming", "media\show", "D:\media" give
// root/incoming/, root/media/show/, root/media/), made when missing.
//
// Pairing between our programs. Our controller sets bytes 7-8 to the mark
// (Net_PairMark7, Net_PairMark8); our receiver answers a marked request with
// a third field "QMP1", or "QMP1:" + 32 hex digits of a one-time nonce when
// the entry is paired and the request carried no valid proof (code 2). The
// controller repeats the request with field 6 = hex HMAC-SHA256(secret,
// nonce + payload bytes 1-8 + the bytes of fields 1-5 with their ends). A
// paired entry takes no password and nothing but a valid proof on the nonce
// it issued last; a nonce serves once. An entry that is not paired admits a
// controller only from its address (columns 21-45, compared as addresses);
// an empty address admits anyone only in open mode (NetOpenMode), else 4.

#include "net/link/settings.h"

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QSize>
#include <QTime>

#include <array>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qm::net {

inline constexpr uint8_t Net_PairMark7 = 0xC7;
inline constexpr uint8_t Net_PairMark8 = 0x01;
inline constexpr char Net_PairAnswerMark[] = "QMP1";
inline constexpr int Net_NonceBytes = 16;
inline constexpr int Net_MaxScreens = 15; // screens the play-control block holds

// Per-slot pairing state of the receiver.
struct PairSlot {
    QByteArray nonce;      // the nonce issued last on this slot; empty once used
    uint64_t connection = 0; // the connection (NetLink::Generation) it was issued on; a new one drops it
};

// What the receiver's check needs (all plain values).
struct HandshakeInput {
    QByteArray payload;         // the request payload (begins "Q", 0, 0)
    QHostAddress peer;          // the connected peer as the socket reports it
    bool relayMode = false;     // FTP relay: the address is never checked
    QString stationInfo;        // the receiver's entry for the slot (200 columns)
    QString localMac;           // this PC's adapter address (Net_LocalMac)
    bool openMode = false;      // NetOpenMode
    QByteArray pairSecret;      // the entry's secret; empty when not paired
    QString appPath;            // Sys_AppPath (program folder, trailing "/")
    QString pathCopy;           // Sys_PathCopy
    QString root;               // the root for received files (NetRoot); empty: pathCopy
    // Makes the accepted copy folder (a local folder ending "/"); the reason
    // when it cannot be made, else empty. Unset: nothing is made.
    std::function<QString(const QString &folder)> makeFolder;
    // Addresses of a computer name in an entry; unset: QHostInfo lookup.
    std::function<QList<QHostAddress>(const QString &name)> resolve;
    // 16 random bytes; unset: the system generator.
    std::function<QByteArray()> newNonce;
};

struct HandshakeVerdict {
    QString logLine;             // status and reason for the network log (no password or secret)
    bool answered = false;       // false: the request is abandoned without answer
    int32_t code = 0;            // 1, 2, 4, 5 or 0
    QByteArray reply;            // the answer payload (when answered)
    bool verified = false;       // the slot's Net_Verified
    QString status;              // text of the code (2881, 2882, 2857 + 2883, 2864 + 2883, 2879)
    QString logReason;           // why (never a password or secret); empty for code 1
    bool marked = false;         // the request carried our mark
    std::optional<TransferSettings> settings; // to take: only on code 1
    QString copyFolder;          // the answered copy folder (beneath the root on code 1)
    QString screenList;          // field 5 when the test flag is set and the code is 1
};

// The receiver's check of one request; pair is the slot's pairing state,
// updated (a nonce issued or used up).
HandshakeVerdict Handshake_Check(const HandshakeInput &in, PairSlot &pair);

// Compares two peer addresses as addresses: IPv4-mapped IPv6 ("::ffff:")
// equals its IPv4 form; leading zeros in an IPv4 text are ignored. entry may
// also be a computer name, resolved through resolve.
bool Net_AddressMatches(const QString &entry, const QHostAddress &peer,
                        const std::function<QList<QHostAddress>(const QString &)> &resolve);
// Parses an address text as the entries hold it ("192.168.001.010", "::ffff:1.2.3.4");
// null when it is no address.
QHostAddress Net_ParseAddress(const QString &text);

// The proof: hex HMAC-SHA256(secret, nonce + bytes 1-8 + fields 1-5 with ends).
QByteArray Handshake_Proof(const QByteArray &secret, const QByteArray &nonce, const QByteArray &requestPayload);

// The controller's side.
struct HandshakeRequest {
    TransferSettings transfer;
    QString user, password, copyFolder, mac, screenList; // trimmed entry values
    bool marked = true;          // ours: bytes 7-8 carry the mark
    QByteArray pairSecret;       // paired: no password goes out
    QByteArray nonce;            // with the secret: field 6 carries the proof
};
QByteArray Handshake_BuildRequest(const HandshakeRequest &r);
// The request for the entry (columns 51-110) with the settings in force.
HandshakeRequest Handshake_RequestFor(const QString &stationInfo, const NetSettingState &s,
                                      const QString &screenList);

struct HandshakeAnswer {
    bool ok = false;         // an answer payload ("Q", 0, 1, ...)
    int32_t code = 0;
    QString copyFolder;      // Net_CopyFolder
    QString peerAppPath;     // Net_PeerAppPath
    bool marked = false;     // the receiver is ours
    QByteArray nonce;        // a nonce to prove (code 2 from a paired entry)
};
HandshakeAnswer Handshake_ReadAnswer(const QByteArray &payload);

// The slot's link labels as the receiver builds them on a request: label 0
// "01.01-01 name " (slot, group, slot, entry name) and label 1 with the time
// of day "(HH:MM:SS) "; the first 30 ANSI bytes of label 0 and a 0 byte go to the
// play-control block's bytes 70-99.
struct HandshakeLabel {
    QString label0, label1;
    QByteArray blockBytes; // at most 30 bytes
};
HandshakeLabel Handshake_Label(int slot, int group, const QString &entryName, const QTime &now);

// The status text of a code.
QString Handshake_CodeText(int32_t code);

// The screen list of field 5: count "00", eight blanks, 40 columns per screen.
QString Handshake_ScreenList(const QStringList &screenInfos);

// What the receiver's verification needs of the rooms above and of the
// running program.
struct HandshakeHooks {
    // Addresses of a computer name in an entry; unset: QHostInfo lookup.
    std::function<QList<QHostAddress>(const QString &name)> Resolve;
    // Columns 1-40 of the ScreenInfo of this program's screens 1 ..
    // Screen_Count: the receiver compares a received list with them, the
    // controller's connection test sends them (both programs fill it).
    std::function<QStringList()> Screen_Infos;
    // The desktop size in pixels (a received screen of width or height 0
    // takes half of it); unset: the primary screen's.
    std::function<QSize()> Desktop_Size;
    // After the block took a changed screen list: the receiver closes its
    // screens' windows, takes the list (names "SCREEN" + k, rectangles from
    // the columns) and rebuilds its screen list (filled by the receiver).
    std::function<void(const QStringList &infos)> Screen_ListApply;
};
HandshakeHooks &handshakeHooks();

// Module state of the verification (receiver and controller).
struct HandshakeState {
    std::array<PairSlot, Net_StationSlots + 1> pairs; // per slot
    QString Net_CopyFolder;   // receiver: where received files go; controller: the receiver's
    QString Net_PeerAppPath;  // controller: the receiver's program folder
    QString Net_LocalMac;     // this PC's adapter address
    int32_t Net_RecvCount = 0;   // file-transfer counters, reset by an accepted verification
    int32_t Net_CommitCount = 0;
};
HandshakeState &handshakeState();

// The receiver's handling of one request on slot (entry slot - 1 of group
// Net_CurGroup; Net_Slot, Net_CurEntry and the time-out of the link's slot
// state follow it): the check, then on code 1 the transfer settings, the copy
// folder, the counters and a changed screen list taken. The slot's label
// goes to the block image's bytes 70-99. appPath and pathCopy are the
// program's folders; peer is the connected peer.
HandshakeVerdict Handshake_Receive(int slot, const QByteArray &payload, const QHostAddress &peer,
                                   const QString &appPath, const QString &pathCopy, const QTime &now,
                                   HandshakeLabel *label = nullptr);

// Takes a screen list (field 5) into the play-control block when it differs
// from the receiver's screens; true when the block was written.
bool Handshake_TakeScreenList(const QString &screenList);

// The slot's pairing state is dropped (a new connection on it).
void Handshake_SlotReset(int slot);

// The controller's verification of slot for entry Net_CurEntry of group
// Net_CurGroup (the slot opened first). Our receiver's nonce is answered
// with the proof when the entry is paired. Net_Message gets the slot's name
// and the result text, Net_Failed 0 for code 1, else 1; done gets true for
// code 1. The waits are the link's reply waits (timers).
void QM_Net_Handshake(int slot, std::function<void(bool ok)> done = {});

// The controller's verification of slot for a given entry (200 columns),
// without touching Net_CurGroup, Net_CurEntry, Net_Message or the log, so
// that several slots can verify at once. An entry that is not paired sends
// its user and check password as original receivers need them; a paired one
// never sends the password and takes only an answer carrying our mark (an
// unmarked code 1 becomes code 0 with unmarkedRefused). The answer's folders
// are the slot's own.
struct HandshakeOutcome {
    bool ok = false;            // code 1
    int16_t code = 0;           // the answer's code (0 no answer)
    bool paired = false;        // the entry is paired
    bool marked = false;        // the answer came from our receiver
    bool unmarkedRefused = false;
    QString copyFolder;         // the receiver's copy folder
    QString peerAppPath;        // the receiver's program folder
};
void Net_HandshakeStation(int slot, const QString &stationInfo, std::function<void(const HandshakeOutcome &)> done);

// Fills the dispatcher's handshake row: a request is checked and answered
// (receiver), an answer ends the controller's wait.
void Handshake_Install();

} // namespace qm::net
