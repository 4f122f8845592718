// Fuzzes the task-file reader: no crash, at least one and at most 3000 tasks
// of 100 columns each, and what it read writes and reads back the same
// (a double quote that an unquoted field held is stored as "'").
#include "net/controller/tasks.h"

#include <QCoreApplication>

#include <cstdlib>

using namespace qm::netctl;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const TaskFileRead r = Task_FileRead(bytes);
    if (r.tasks.size() > size_t(Max_List2))
        std::abort();
    if (r.ok && r.tasks.empty())
        std::abort();
    for (const NetTask &t : r.tasks)
        if (t.TaskInfo.size() != TaskInfo_Width)
            std::abort();
    if (!r.ok)
        return 0;
    const QByteArray file = Task_FileWrite(r.tasks, QStringLiteral("p"), QStringLiteral("d"));
    const TaskFileRead back = Task_FileRead(file);
    std::vector<NetTask> want = r.tasks;
    for (NetTask &t : want) {
        t.TaskInfo = Task_Storable(t.TaskInfo);
        t.TaskPath = Task_Storable(t.TaskPath);
        t.TaskPlayers = Task_Storable(t.TaskPlayers);
        t.TaskReserve = Task_Storable(t.TaskReserve);
    }
    if (!back.ok || back.tasks != want)
        std::abort();
    return 0;
}
