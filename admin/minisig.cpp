/*
 * Parses minisign public keys and signature files and checks data against them with libsodium. The
 * parsers hand back a result whose ok stays false on a malformed input, and Minisign_Verify turns
 * that into its own answer code, stopping at the first failure. Minisign_VerifyNamed looks at the
 * trusted comment after a Good result, because its text means nothing until the global signature
 * has been checked.
 */
#include "admin/minisig.h"

#include <QList>

#include <sodium.h>

namespace qm::admin {

namespace {

bool sodiumReady()
{
    return sodium_init() >= 0; // 1 once already done; safe to call again
}

bool decode64(const QByteArray &text, QByteArray &out)
{
    // Without the abort option Qt skips invalid characters, and a damaged line would still decode
    // to some bytes.
    auto r = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return false;
    out = *r;
    return true;
}

QList<QByteArray> lines(const QByteArray &bytes)
{
    QList<QByteArray> out;
    for (QByteArray line : bytes.split('\n')) {
        // Files with CRLF line ends give the same lines as those with LF.
        if (line.endsWith('\r'))
            line.chop(1);
        out.append(line);
    }
    // Drops the empty piece that split leaves after a final newline, so that the callers can
    // compare exact line counts.
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

} // namespace

MinisignKey Minisign_ReadKey(const QByteArray &text)
{
    MinisignKey key;
    if (text.size() > Minisign_MaxKeyBytes)
        return key;
    QList<QByteArray> ls = lines(text.trimmed());
    if (ls.size() == 2 && ls[0].startsWith("untrusted comment:"))
        ls.removeFirst();
    if (ls.size() != 1)
        return key;
    QByteArray raw;
    // 2 bytes of algorithm, 8 of key id and 32 of key make 42.
    if (!decode64(ls[0], raw) || raw.size() != 42 || !raw.startsWith("Ed"))
        return key;
    key.keyId = raw.mid(2, 8);
    key.key = raw.mid(10, 32);
    key.ok = true;
    return key;
}

MinisignSig Minisign_ReadSig(const QByteArray &bytes)
{
    MinisignSig sig;
    if (bytes.size() > Minisign_MaxSigBytes)
        return sig;
    const QList<QByteArray> ls = lines(bytes);
    static const QByteArray trustedTag = "trusted comment: ";
    if (ls.size() != 4 || !ls[0].startsWith("untrusted comment:") || !ls[2].startsWith(trustedTag))
        return sig;
    QByteArray raw, global;
    // The signature line holds 2 + 8 + 64 = 74 bytes; the global signature stands alone with its
    // 64.
    if (!decode64(ls[1], raw) || raw.size() != 74 || !decode64(ls[3], global) || global.size() != 64)
        return sig;
    if (raw.startsWith("ED"))
        sig.prehashed = true;
    else if (!raw.startsWith("Ed"))
        return sig;
    sig.keyId = raw.mid(2, 8);
    sig.signature = raw.mid(10, 64);
    // Kept untrimmed, since the global signature covers this text byte for byte.
    sig.trusted = ls[2].mid(trustedTag.size());
    sig.global = global;
    sig.ok = true;
    return sig;
}

MinisignCheck Minisign_Verify(const QByteArray &data, const QByteArray &sigFile,
                              const MinisignKey &key, QByteArray *trusted)
{
    // The size is tested besides ok because libsodium takes the key as a bare pointer and reads 32
    // bytes from it.
    if (!key.ok || key.key.size() != crypto_sign_PUBLICKEYBYTES || !sodiumReady())
        return MinisignCheck::BadKey;
    const MinisignSig sig = Minisign_ReadSig(sigFile);
    if (!sig.ok)
        return MinisignCheck::BadSigFile;
    // The id merely tells a foreign key from a damaged file; the proof is the signature check
    // below. Both ids must hold 8 bytes, as the two readers ensure.
    if (sodium_memcmp(sig.keyId.constData(), key.keyId.constData(), 8) != 0)
        return MinisignCheck::WrongKey;
    const auto *pk = reinterpret_cast<const unsigned char *>(key.key.constData());
    const auto *s = reinterpret_cast<const unsigned char *>(sig.signature.constData());
    int rc;
    if (sig.prehashed) {
        // Must match the signer's hash: BLAKE2b at its full 64 bytes and without a key, hence
        // nullptr and 0.
        unsigned char hash[crypto_generichash_BYTES_MAX];
        crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char *>(data.constData()),
                           quint64(data.size()), nullptr, 0);
        rc = crypto_sign_verify_detached(s, hash, sizeof hash, pk);
    } else {
        rc = crypto_sign_verify_detached(s, reinterpret_cast<const unsigned char *>(data.constData()),
                                         quint64(data.size()), pk);
    }
    if (rc != 0)
        return MinisignCheck::BadSignature;
    // Joining the signature and the comment ties them together: a comment taken from another
    // signature file fails here.
    const QByteArray signedComment = sig.signature + sig.trusted;
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(sig.global.constData()),
                                    reinterpret_cast<const unsigned char *>(signedComment.constData()),
                                    quint64(signedComment.size()), pk) != 0)
        return MinisignCheck::BadTrusted;
    // Written after both signatures hold; on any other result the caller's variable stays as it
    // was.
    if (trusted)
        *trusted = sig.trusted;
    return MinisignCheck::Good;
}

QByteArray Minisign_TrustedFor(const QString &fileName, int mark, int markUpdate)
{
    QByteArray out = "file=" + fileName.toUtf8();
    if (mark >= 0)
        out += " marks=" + QByteArray::number(mark) + '/' + QByteArray::number(markUpdate);
    return out;
}

// Wants at least one file token and no differing one, so a comment that names two files is
// refused. A mark below 0 leaves the marks tokens out of the decision. With mark 3 and markUpdate
// 7, "marks=3/7" passes and "marks=3/8" does not.
bool Minisign_TrustedNames(const QByteArray &trusted, const QString &fileName, int mark, int markUpdate)
{
    const QList<QByteArray> tokens = trusted.split(' ');
    const QByteArray file = "file=" + fileName.toUtf8();
    const QByteArray marks = "marks=" + QByteArray::number(mark) + '/' + QByteArray::number(markUpdate);
    bool fileSeen = false, otherFile = false, marksSeen = false, otherMarks = false;
    for (const QByteArray &t : tokens) {
        if (t.startsWith("file=")) {
            if (t == file)
                fileSeen = true;
            else
                otherFile = true;
        }
        if (t.startsWith("marks=")) {
            if (t == marks)
                marksSeen = true;
            else
                otherMarks = true;
        }
    }
    if (!fileSeen || otherFile)
        return false;
    if (mark < 0)
        return true;
    return marksSeen && !otherMarks;
}

MinisignCheck Minisign_VerifyNamed(const QByteArray &data, const QByteArray &sigFile,
                                   const MinisignKey &key, const QString &fileName, int mark,
                                   int markUpdate)
{
    QByteArray trusted;
    const MinisignCheck c = Minisign_Verify(data, sigFile, key, &trusted);
    if (c != MinisignCheck::Good)
        return c;
    return Minisign_TrustedNames(trusted, fileName, mark, markUpdate) ? MinisignCheck::Good
                                                                       : MinisignCheck::WrongFile;
}

} // namespace qm::admin
