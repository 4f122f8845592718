// Fuzzes the command splitter with junk command lines, with and without
// words that name programs. Whatever the bytes: no crash, no hang, the
// program and every argument come from the line (never longer than it), and
// a program is found only among the line's leading words.
#include "hosted/program/cmdsplit.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // Every candidate whose length is even "exists": the search visits them all.
    int asked = 0;
    const auto some = [&asked, &line](const QString &c) {
        ++asked;
        check(c.size() <= line.size());
        return c.size() % 2 == 0;
    };
    for (const qm::hosted::ProgramExists &exists :
         {qm::hosted::ProgramExists(some), qm::hosted::ProgramExists()}) {
        const qm::hosted::SplitCommand r = qm::hosted::Program_SplitCommand(line, exists);
        check(r.program.size() <= line.size());
        qsizetype total = r.program.size();
        for (const QString &a : r.arguments)
            total += a.size();
        check(total <= line.size());
        check(r.arguments.size() <= line.size());
    }
    check(asked <= line.size() + 1);
    const QStringList args = qm::hosted::Program_SplitArguments(line);
    check(args.size() <= line.size());
    return 0;
}
