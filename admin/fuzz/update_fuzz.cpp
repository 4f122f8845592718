// Fuzz target of the update readers: the first byte picks the reader (update
// text, signature file, public key); none may crash, and what reads as a key
// or signature has the sizes the checker relies on.
#include "admin/minisig.h"
#include "admin/update.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace qm::admin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 70000)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0: {
        const UpdateText t = Update_ReadText(bytes, QStringLiteral("01"));
        if (t.ok && (t.marks.mark < 0 || t.marks.markUpdate < 0))
            std::abort();
        Update_ReadSettings(bytes, QStringLiteral("02"));
        break;
    }
    case 1: {
        const MinisignSig s = Minisign_ReadSig(bytes);
        if (s.ok && (s.keyId.size() != 8 || s.signature.size() != 64 || s.global.size() != 64))
            std::abort();
        MinisignKey k;
        k.ok = true;
        k.keyId = s.keyId.isEmpty() ? QByteArray(8, 'k') : s.keyId;
        k.key = QByteArray(32, 'p');
        if (Minisign_Verify(bytes, bytes, k) == MinisignCheck::Good)
            std::abort(); // no key of ours signs fuzz bytes
        break;
    }
    default: {
        const MinisignKey k = Minisign_ReadKey(bytes);
        if (k.ok && (k.keyId.size() != 8 || k.key.size() != 32))
            std::abort();
        break;
    }
    }
    return 0;
}
