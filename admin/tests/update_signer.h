/*
 * Makes a new key pair for each object and writes the public key and the signatures as the text
 * that the update code reads, so tests can act as the maker or as a stranger.
 */
#pragma once
// Signs in the minisign format with libsodium, for tests: a key pair, its
// public key text and signature files (prehashed or not).
#include <QByteArray>

#include <sodium.h>

namespace qm::admin::test {

struct Signer {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    QByteArray keyId;

    explicit Signer(char idByte = 'K')
    {
        // Must come before any other libsodium call; a repeated call returns 1, so only a negative
        // value is a failure.
        if (sodium_init() < 0)
            abort();
        crypto_sign_keypair(pk, sk);
        // The id is one byte repeated eight times, which gives two signers visibly different ids.
        keyId = QByteArray(8, idByte);
    }
    QByteArray publicKey() const
    {
        return "untrusted comment: test key\n"
               + (QByteArray("Ed") + keyId + QByteArray(reinterpret_cast<const char *>(pk), sizeof pk)).toBase64()
               + "\n";
    }
    QByteArray sign(const QByteArray &data, const QByteArray &trusted, bool prehash = true) const
    {
        unsigned char sig[crypto_sign_BYTES];
        // The prehashed form signs a 64-byte BLAKE2b hash and is marked "ED"; the other signs the
        // data itself and is marked "Ed".
        if (prehash) {
            unsigned char h[crypto_generichash_BYTES_MAX];
            crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char *>(data.constData()),
                               quint64(data.size()), nullptr, 0);
            crypto_sign_detached(sig, nullptr, h, sizeof h, sk);
        } else {
            crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(data.constData()),
                                 quint64(data.size()), sk);
        }
        const QByteArray s(reinterpret_cast<const char *>(sig), sizeof sig);
        // The second signature covers the first one and the trusted comment, so neither can be
        // swapped alone.
        const QByteArray g = s + trusted;
        unsigned char gs[crypto_sign_BYTES];
        crypto_sign_detached(gs, nullptr, reinterpret_cast<const unsigned char *>(g.constData()),
                             quint64(g.size()), sk);
        return "untrusted comment: test\n" + (QByteArray(prehash ? "ED" : "Ed") + keyId + s).toBase64()
               + "\ntrusted comment: " + trusted + "\n"
               + QByteArray(reinterpret_cast<const char *>(gs), sizeof gs).toBase64() + "\n";
    }
};

} // namespace qm::admin::test
