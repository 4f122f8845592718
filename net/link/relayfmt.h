#pragma once
// The files of the FTP relay, as both sides form and read them. Every file
// lies in the relay login's working folder:
//   "0qmftp_" + ID + ".bin"  state file: a 20-byte job head (controller),
//                            empty when idle or done, 21 + code zero bytes
//                            for a failed job (receiver)
//   "1qmftp_" + ID + ".bin"  the framed verification packet
//   "2qmftp_" + ID + ".bin"  the framed remote-control packet
//   "3qmftp_" + ID + ".bin"  the receiver's one-time nonce of a paired entry
//                            (32 hex digits)
//   "4..", "5qmftp_" ...     formed, unused
//   "qmftpfile.ini"          the manifest of a send run (shared by the folder)
//   "qmftpok.bin"            the framed commit packet of a send run
// plus the run's files under their bare names.
//
// Proof of a paired entry's job. The controller reads the nonce, builds the
// verification request up to and including the end byte of its fifth field
// (the "base"), and appends as field 6 (ended by the byte 1):
//   hex HMAC-SHA256(secret, nonce (16 raw bytes) + head (20 bytes)
//                   + SHA-256(base) + SHA-256(job packet file)
//                   + SHA-256(manifest file))
// where the job packet file is "qmftpok.bin" for a send run, the
// remote-control packet file for kinds 100 and above, and empty bytes for the
// other kinds; the manifest is empty bytes unless the send run has one. Each
// manifest line of such a job carries the file's SHA-256 (hex) as field 5.
// The receiver replaces its nonce whenever it stores an answer, so a proof
// serves once.

#include "net/link/files.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace qm::net {

inline constexpr int Relay_HeadSize = 20;
// Packet and state files never exceed one frame.
inline constexpr int64_t Relay_FileMax = 65547;
// Largest manifest file read, and most files it may list.
inline constexpr int64_t Relay_ManifestMax = int64_t(4) << 20;
inline constexpr int32_t Relay_ManifestFilesMax = 20000;
// A manifest value is read into 500 characters (499 and the end).
inline constexpr int Relay_ManifestValueMax = 499;
inline constexpr int Relay_ManifestFieldsMax = 11;
// Longest bare file name in a manifest, in ANSI bytes.
inline constexpr int Relay_NameMax = 255;

// Job kinds (head byte 0).
inline constexpr int Relay_KindTest = 0;
inline constexpr int Relay_KindSend = 1;
inline constexpr int Relay_KindLinkTest = 10;
inline constexpr int Relay_KindCommand = 100; // 100 + k: remote-control run of kind k

inline constexpr char Relay_ManifestName[] = "qmftpfile.ini";
inline constexpr char Relay_CommitName[] = "qmftpok.bin";

// The player's relay ID: columns 117-126 of the entry, right-trimmed.
QString Relay_IdOf(const QString &stationInfo);
// digit + "qmftp_" + ID + ".bin" (digit 0 to 5).
QString Relay_FileName(int digit, const QString &id);
inline QString Relay_StateName(const QString &id) { return Relay_FileName(0, id); }
inline QString Relay_VerifyName(const QString &id) { return Relay_FileName(1, id); }
inline QString Relay_CommandName(const QString &id) { return Relay_FileName(2, id); }
inline QString Relay_NonceName(const QString &id) { return Relay_FileName(3, id); }
// The temporary name a file is stored under before it is renamed over name.
QString Relay_TempName(const QString &name);

// Job head.
using RelayHead = std::array<uint8_t, Relay_HeadSize>;
RelayHead Relay_HeadMake(int kind, int function);
QByteArray Relay_HeadBytes(const RelayHead &head);
// The head of a state file's bytes: the first 20, missing ones 0.
RelayHead Relay_HeadRead(const QByteArray &stateFile);

// The state file by its size.
enum class RelayStateKind { Idle, Pending, Answer };
struct RelayStateInfo {
    RelayStateKind kind = RelayStateKind::Idle;
    int32_t code = 0; // the failure code of an answer (size - 21)
};
RelayStateInfo Relay_StateOf(int64_t size);
// The failure answer of a code: code + 21 zero bytes (code 0 to 65526).
QByteArray Relay_AnswerBytes(int32_t code);

// What a job fetches besides the verification packet.
struct RelayJobFiles {
    QString packet;       // the packet file to execute after the verification (empty: the verification again)
    bool manifest = false;
};
RelayJobFiles Relay_JobFiles(const RelayHead &head, const QString &id);

// Manifest.
struct RelayManifestFile {
    QString name;         // bare
    qint64 size = 0;
    QString fileDate;     // "YYYY-MM-DD HH:MM:SS" as written
    int16_t mode = 0;     // 1 skip when present with the server's size, 0 always download
    QByteArray sha256;    // 32 raw bytes; empty when the line had none
};
struct RelayManifest {
    int32_t totalFiles = 0;
    qint64 totalBytes = 0;
    std::vector<RelayManifestFile> files; // totalFiles entries (missing lines: empty names)
};
// The manifest text: section "File" with "Total Files", "Total FileSize" and
// "FileName" + i = name, size, date, mode (1 but for the last) [, hex SHA-256].
// hashes, when given, holds the raw SHA-256 of each listed file.
QByteArray Relay_ManifestText(const std::vector<NetFileEntry> &list, int32_t count, qint64 bytes,
                              const std::vector<QByteArray> *hashes = nullptr);
// Reads a manifest. Nothing and the reason in error when the file is too
// large, lists too many files, or a line of a listed file has more than 11
// fields, a name that is not bare, a negative size or a bad hash.
std::optional<RelayManifest> Relay_ManifestRead(const QByteArray &bytes, QString *error = nullptr);
// A file name that may stand in the copy folder: no folder part, no drive,
// no NUL or control byte, not "." or "..", at most Relay_NameMax bytes.
bool Relay_NameBare(const QString &name);
// "YYYY-MM-DD HH:MM:SS" as local time; invalid when it is no such text.
QDateTime Relay_DateRead(const QString &text);

// Manifest writer of the controller's send run: the first count entries of
// list (their Path's file names; with hashes, each file's SHA-256 read from
// its Path) into the file at path. False (and a red line) on an error.
bool QM_NetZTimeClock_ListWrite(const QString &path, const std::vector<NetFileEntry> &list, int32_t count,
                                qint64 bytes, bool withHashes = false);

// Proof helpers.
QByteArray Relay_Sha256(const QByteArray &bytes);           // 32 raw bytes
QByteArray Relay_Sha256File(const QString &path);           // 32 raw bytes; empty when unreadable
QByteArray Relay_Hex(const QByteArray &raw);                // lower-case hex
QByteArray Relay_FromHex(const QByteArray &hex, int bytes); // raw; empty unless exactly that many hex bytes
bool Relay_SameBytes(const QByteArray &a, const QByteArray &b); // constant time for equal sizes
QByteArray Relay_NewNonce();                                // 16 random bytes
// The verification request up to and including the end byte of its fifth
// field; empty when it has not that many.
QByteArray Relay_VerifyBase(const QByteArray &verifyPayload);
// The sixth field of a verification request (without its end byte); empty when none.
QByteArray Relay_VerifyProofField(const QByteArray &verifyPayload);
// hex HMAC-SHA256 over nonce + head + SHA-256 of base, packet and manifest.
QByteArray Relay_Proof(const QByteArray &secret, const QByteArray &nonce, const RelayHead &head,
                       const QByteArray &verifyBase, const QByteArray &packet, const QByteArray &manifest);

} // namespace qm::net
