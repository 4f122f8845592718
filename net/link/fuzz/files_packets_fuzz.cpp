// Fuzzes the receiver's file packets and checks into a temporary root:
// whatever comes, nothing crashes, no file appears outside the root, and a
// temporary file never grows past the size its header announced.
//
// Input: records of a kind byte, a length byte and that many bytes. Kind % 4:
// 0 a header ('F' 'G' 0 + the bytes), 1 a chunk ('F' 'G' 1 + the bytes), 2 a
// last chunk or file time ('F' 'G' 2 or 3 + the bytes), 3 a file check
// ('Q' 'Q' + the bytes); kind bit 4 commits the files afterwards.
#include "net/link/dispatcher.h"
#include "net/link/files.h"
#include "net/link/handshake.h"
#include "net/link/slots.h"
#include "net/link/transport.h"
#include "platform/context.h"
#include "services/globals.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "net_files_fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace qm::net;
    // One folder for the whole run; what an input left in its root is
    // removed before the next (making and removing a folder for every input
    // would cost more than the input).
    static QTemporaryDir base;
    check(base.isValid(), "temporary folder");
    const QString root = base.path() + QStringLiteral("/root/");
    QDir().mkpath(root + QStringLiteral("sub"));
    static FakeTransport *fake = nullptr;
    if (!fake) {
        qm::sys().Sys_WorkMode = 5;
        auto t = std::make_unique<FakeTransport>();
        fake = t.get();
        Net_SetTransport(std::move(t));
        Net_Link_Dim();
        fake->conns[1].state = Net_StateConnected;
        Files_Install();
    }
    Net_LinkAt(1).Net_Verified = 1;
    NetFilesState &st = netFiles();
    Net_FileClose(1);
    st.recv.clear();
    st.Net_FileList.clear();
    handshakeState().Net_CommitCount = 0;
    handshakeState().Net_RecvCount = 0;
    st.root = root;
    st.hooks.Free_Space = [](int) { return qint64(1) << 20; };
    size_t i = 0;
    while (i + 2 <= size) {
        const uint8_t kind = data[i];
        const size_t len = data[i + 1];
        i += 2;
        const size_t n = std::min(len, size - i);
        const QByteArray body(reinterpret_cast<const char *>(data + i), int(n));
        i += n;
        QByteArray p;
        switch (kind % 4) {
        case 0: p = QByteArray("FG\0", 3) + body; break;
        case 1: p = QByteArray("FG\x01", 3) + body; break;
        case 2: p = QByteArray(kind & 8 ? "FG\x03" : "FG\x02", 3) + body; break;
        default: p = QByteArray("QQ") + body; break;
        }
        QM_Net_DataArrival(1, p);
        if (kind & 16)
            Net_CommitFiles(1);
        for (const auto &[slot, r] : netFiles().recv)
            check(r.pos <= r.size, "past the announced size");
    }
    // Only the root holds files.
    QDirIterator it(base.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        check(f.startsWith(base.path() + QStringLiteral("/root")), "a file outside the root");
    }
    Net_FileClose(1);
    fake->takeSent(1);
    const QStringList left =
        QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (left != QStringList{QStringLiteral("sub")} || !QDir(root + QStringLiteral("sub")).isEmpty())
        QDir(root).removeRecursively();
    return 0;
}
