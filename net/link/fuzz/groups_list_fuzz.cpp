// Fuzzes the group list reader. Whatever the bytes, the reader must not
// crash or allocate beyond its caps, and what the writer makes of the result
// must read back whole and write the same bytes again.
#include "net/link/groups.h"
#include "platform/context.h"
#include "services/msgbox.h"

#include <QCoreApplication>

#include <cstdlib>

using namespace qm::net;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qm::msgBox().MsgBox_Off = 1;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    GroupState st;
    Net_ListRead(bytes, st);
    if (st.Net_GroupCount < 1 || st.Net_GroupCount > Max_NetGroup || int(st.Net_Group.size()) != st.Net_GroupCount + 1)
        std::abort();
    ListWriteOptions opt;
    opt.when = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
    const QByteArray once = Net_ListWrite(st, opt);
    GroupState back;
    if (!Net_ListRead(once, back).ok)
        std::abort();
    if (back.Net_GroupCount != st.Net_GroupCount)
        std::abort();
    for (int g = 1; g <= st.Net_GroupCount; ++g) {
        if (back.Net_Group[size_t(g)].Count != st.Net_Group[size_t(g)].Count)
            std::abort();
    }
    const QByteArray twice = Net_ListWrite(back, opt);
    GroupState third;
    if (!Net_ListRead(twice, third).ok || Net_ListWrite(third, opt) != twice)
        std::abort();
    return 0;
}
