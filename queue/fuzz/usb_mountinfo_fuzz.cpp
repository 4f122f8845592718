// Fuzzes the mountinfo reader: whatever the bytes, the mounts come out in
// mount-ID order, at most MaxMounts of them, each with an absolute mount point.
#include "queue/removable.h"

#include <QCoreApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::vector<qm::queue::MountEntry> m = qm::queue::Mounts_Parse(bytes);
    if (m.size() > size_t(qm::queue::MaxMounts))
        std::abort();
    for (size_t i = 0; i < m.size(); ++i) {
        if (!m[i].mountPoint.startsWith(u'/') || (i > 0 && m[i - 1].id > m[i].id))
            std::abort();
        (void)qm::queue::Mount_IsRemovable(m[i], QStringLiteral("/nonexistent-sysfs"),
                                           {QStringLiteral("/media")});
    }
    return 0;
}
