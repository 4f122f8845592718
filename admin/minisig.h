#pragma once
// Signed files in the minisign format, checked by libsodium.
// Public key: base64 of "Ed" + 8-byte key id + 32-byte Ed25519 key (the
// second line of a .pub file, or the line alone). Signature file: an untrusted
// comment line, base64 of "ED" (BLAKE2b-512 of the file signed) or "Ed" (the
// file itself signed) + key id + 64-byte signature, a "trusted comment: "
// line and base64 of the global signature over signature + trusted comment.

#include <QByteArray>
#include <QString>

namespace qm::admin {

constexpr qsizetype Minisign_MaxSigBytes = 4096;
constexpr qsizetype Minisign_MaxKeyBytes = 1024;

struct MinisignKey {
    bool ok = false;
    QByteArray keyId; // 8 bytes
    QByteArray key;   // 32 bytes
};

struct MinisignSig {
    bool ok = false;
    bool prehashed = false;
    QByteArray keyId;     // 8 bytes
    QByteArray signature; // 64 bytes
    QByteArray trusted;   // the text after "trusted comment: "
    QByteArray global;    // 64 bytes
};

enum class MinisignCheck {
    Good,
    BadKey,       // the public key could not be read
    BadSigFile,   // the signature file could not be read
    WrongKey,     // signed by another key
    BadSignature, // the file is not what was signed
    BadTrusted,   // the trusted comment is not what was signed
    WrongFile,    // the trusted comment names another file or other marks
};

MinisignKey Minisign_ReadKey(const QByteArray &text);
MinisignSig Minisign_ReadSig(const QByteArray &bytes);

// Checks data against its signature file; on Good, trusted holds the
// signed trusted comment.
MinisignCheck Minisign_Verify(const QByteArray &data, const QByteArray &sigFile,
                              const MinisignKey &key, QByteArray *trusted = nullptr);

// The trusted comment our signer writes: "file=<name>", and for the archive
// " marks=<mark>/<markUpdate>". Tokens are separated by blanks.
QByteArray Minisign_TrustedFor(const QString &fileName, int mark = -1, int markUpdate = -1);
bool Minisign_TrustedNames(const QByteArray &trusted, const QString &fileName,
                           int mark = -1, int markUpdate = -1);

// Verify plus the naming check: Good only when both hold.
MinisignCheck Minisign_VerifyNamed(const QByteArray &data, const QByteArray &sigFile,
                                   const MinisignKey &key, const QString &fileName,
                                   int mark = -1, int markUpdate = -1);

} // namespace qm::admin
