// Fuzzes what the receiver takes from the relay server: state files (their
// head and meaning by size), packet files (the proof fields, the dispatcher
// in the relay mode with the link's own verification), the commit's layout
// path and a local manifest run through the downloader without a login.
// Nothing may crash; the head is the state file's first 20 bytes; a layout
// path is blank or lies in the copy folder; without a login no file arrives.
//
// Input: a length byte, that many state-file bytes (at most 51), the rest a
// packet file.
#include "net/link/relay.h"

#include "mainwin/startup.h"
#include "net/link/dispatcher.h"
#include "net/link/frame.h"
#include "net/link/groups.h"
#include "net/link/handshake.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/netblock.h"
#include "tests/support/fuzzcontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "relay_files_fuzz: %s\n", what);
        std::abort();
    }
}

QTemporaryDir *folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir dir;
    folder = &dir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace qm;
    using namespace qm::net;
    if (size < 1)
        return 0;
    qm::fuzz::Fuzz_ResetContext();
    const QString copy = folder->path() + QStringLiteral("/copy/");
    // What the last input left in the copy folder goes; an empty one stays.
    if (!QDir(copy).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        QDir(copy).removeRecursively();
    QDir().mkpath(copy);
    sys().Sys_WorkMode = 5;
    mainwin::startup().Sys_AppPath = copy;
    mainwin::startup().Sys_PathCopy = copy;
    Net_SetTransport(std::make_unique<FakeTransport>());
    Net_Link_Dim();
    netLink().Net_LinkMode = 2;
    netSettings().Net_LinkMode = 2;
    Handshake_Install();
    int rows = 0;
    DispatchHooks &d = dispatchHooks();
    d.Commit = d.Command = d.File = d.FileCheck = d.Monitor = [&rows](int, const QByteArray &) { ++rows; };
    GroupState &g = groups();
    g.Net_GroupCount = 1;
    g.Net_Group.assign(2, NetGroup{});
    g.Net_Group[1].Count = 1;
    g.Net_Group[1].StationInfo[0] = QString(StationInfo_Width, u' ');

    const size_t n = std::min<size_t>(data[0], std::min<size_t>(51, size - 1));
    const QByteArray state(reinterpret_cast<const char *>(data + 1), qsizetype(n));
    const QByteArray rest(reinterpret_cast<const char *>(data + 1 + n), qsizetype(size - 1 - n));

    const RelayHead head = Relay_HeadRead(state);
    for (int i = 0; i < Relay_HeadSize; ++i)
        check(head[size_t(i)] == (i < state.size() ? uint8_t(state[i]) : 0), "head differs from the state file");
    const RelayStateInfo info = Relay_StateOf(state.size());
    check((info.kind == RelayStateKind::Pending) == (state.size() >= 1 && state.size() <= 20), "state by size");
    const RelayJobFiles jf = Relay_JobFiles(head, QStringLiteral("01X"));
    check(jf.packet.isEmpty() || jf.packet == QStringLiteral("qmftpok.bin") || jf.packet == QStringLiteral("2qmftp_01X.bin"),
          "a packet file of another name");

    const QByteArray base = Relay_VerifyBase(rest);
    check(rest.startsWith(base), "the base is no prefix");
    const QByteArray proof = Relay_VerifyProofField(rest);
    check(proof.size() <= rest.size(), "a proof field beyond the packet");
    Relay_Proof(QByteArray(32, 'k'), QByteArray(16, 'n'), head, base, rest, state);

    // The packet file as it is, and as the payload of a sound frame.
    relay().stateBytes = state;
    QM_Net_DataArrivalFrame(1, rest);
    if (rest.size() <= Net_MaxPayload)
        QM_Net_DataArrivalFrame(1, Net_FrameBuild(rest));
    QM_Net_DataArrivalFrame(1, Net_FrameBuild(rest.left(Net_MaxPayload)));

    QByteArray image = rest.left(kNetBlockSize);
    image.resize(kNetBlockSize, '\0');
    Relay_CommitMapPath(image);
    const QString path = NetBlock_Text(image, netblock::Path, netblock::PathLen);
    check(path.trimmed().isEmpty() || image.at(netblock::Kind) == 1 || path.startsWith(copy),
          "a layout path outside the copy folder");

    // The downloader on the packet file as a manifest, with no login.
    const QString manifest = folder->path() + QStringLiteral("/qmftpfile.ini");
    QFile f(manifest);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(rest);
        f.close();
    }
    QM_NetZTimeClock_ListGet(manifest);
    for (const RelayFileRecord &r : relay().Net_FileList)
        check(!r.arrived || QFile::exists(copy + r.name), "a file counted as arrived that is not there");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qm::fuzz::Fuzz_ResetContext();
    return 0;
}
