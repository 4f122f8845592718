// Fuzzes the peer-path mapping: whatever the bytes, a mapped path lies below
// the root, holds no "..", no NUL and no empty name, and stays within bounds.
#include "net/link/frame.h"
#include "net/link/netpath.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString root = QStringLiteral("/srv/qm/copy/");
    const QString peer = qm::net::Net_BytesToText(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    const qm::net::NetPeerPath p = qm::net::Net_MapPeerPath(peer, root);
    if (!p.ok)
        return 0;
    const QString local = p.local();
    bool bad = !local.startsWith(root) || local.contains(QChar(0)) || p.parts.isEmpty() ||
               local.toUtf8().size() > qm::net::Net_PathMaxBytes;
    for (const QString &part : p.parts)
        bad = bad || part.isEmpty() || part == QLatin1String("..") || part == QLatin1String(".") || part.contains(u'/') ||
              part.contains(u'\\');
    if (bad) {
        std::fprintf(stderr, "net_path_fuzz: mapped out of bounds\n");
        std::abort();
    }
    return 0;
}
