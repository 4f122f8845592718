// Fuzzes the relay manifest reader. Whatever comes: a refused manifest has a
// reason; an accepted one lists as many files as it counts, within the cap,
// each with a bare name and a size of 0 or more, and written back and read
// again it gives the same names, sizes and hashes.
#include "net/link/relayfmt.h"

#include "net/link/frame.h"
#include "platform/context.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "relay_manifest_fuzz: %s\n", what);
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
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString why;
    const std::optional<RelayManifest> m = Relay_ManifestRead(bytes, &why);
    if (!m) {
        check(!why.isEmpty(), "a refusal without reason");
        return 0;
    }
    check(m->totalFiles >= 0 && m->totalFiles <= Relay_ManifestFilesMax, "count out of range");
    check(m->files.size() == size_t(m->totalFiles), "files differ from the count");
    std::vector<NetFileEntry> list;
    std::vector<QByteArray> hashes;
    for (const RelayManifestFile &f : m->files) {
        check(Relay_NameBare(f.name), "a name that is not bare");
        check(f.size >= 0, "a negative size");
        check(f.sha256.isEmpty() || f.sha256.size() == 32, "a hash of another length");
        NetFileEntry e;
        e.Path = f.name;
        e.Size = f.size;
        list.push_back(e);
        hashes.push_back(f.sha256);
    }
    const std::optional<RelayManifest> again =
        Relay_ManifestRead(Relay_ManifestText(list, int32_t(list.size()), m->totalBytes, &hashes));
    check(bool(again), "a written manifest is refused");
    check(again->files.size() == m->files.size(), "a written manifest lists other files");
    for (size_t i = 0; i < m->files.size(); ++i) {
        const RelayManifestFile &a = m->files[i], &b = again->files[i];
        if (Net_BytesToText(Net_TextToBytes(a.name)) == a.name)
            check(a.name == b.name, "a name changed");
        check(a.size == b.size, "a size changed");
        check(a.sha256 == b.sha256, "a hash changed");
    }
    return 0;
}
