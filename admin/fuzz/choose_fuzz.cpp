// Fuzzes the chooser's reading of a filter and of an incoming choice: the
// input up to its first zero byte is the filter, the rest the choice. The
// types come in pairs, the list holds at most 999 entries, and what it
// writes reads back to the same list.
#include "admin/choosecore.h"

#include <cstdlib>
#include <cstring>

namespace {
void check(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace qm::admin;
    const char *p = reinterpret_cast<const char *>(data);
    const void *zero = std::memchr(p, 0, size);
    const size_t cut = zero ? size_t(static_cast<const char *>(zero) - p) : size;
    const QString filter = QString::fromUtf8(p, qsizetype(cut));
    const QString choice = cut < size ? QString::fromUtf8(p + cut + 1, qsizetype(size - cut - 1)) : QString();

    const FileTypes t = FileChoose_Types(filter);
    check(t.descriptions.size() == t.patterns.size());
    for (const QString &pat : t.patterns)
        check(!FileChoose_Patterns(pat).isEmpty());

    ChooseList l;
    l.read(choice);
    check(l.entries().size() <= FileChoose_MaxFiles);
    const QString w = l.write();
    ChooseList again;
    again.read(w);
    check(again.write() == w);
    check(w.isEmpty() || FileChoose_IsCounted(w));
    l.setCurrent(int(l.entries().size() / 2));
    l.add(QStringLiteral("/d"), filter.split(u'|'));
    check(l.entries().size() <= FileChoose_MaxFiles);
    return 0;
}
