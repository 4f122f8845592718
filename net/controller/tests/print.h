#pragma once
// Readable test failures for the controller's records.
#include "net/controller/tasks.h"

#include <ostream>

namespace qm::netctl {
inline void PrintTo(const NetTask &t, std::ostream *os)
{
    *os << "{[" << t.TaskInfo.toStdString() << "], " << t.TaskPath.toStdString() << ", "
        << t.TaskPlayers.toStdString() << ", " << t.TaskReserve.toStdString() << "}";
}
} // namespace qm::netctl
