#pragma once
// This PC's identity (adapter address, processor identity) and the
// start-with-Windows value, which here is an XDG autostart entry.

#include <QString>
#include <cstdint>

namespace qm {

struct MachineState {
    QString Sys_MacAddress; // "00-1A-2B-3C-4D-5E"; taken at start by the network programs
    QString Sys_CpuId;      // processor identity, sixteen hexadecimal digits
};

inline MachineState &machineIds();

} // namespace qm

// The adapter address as six upper-case hexadecimal pairs joined by "-".
QString QM_API_Mac_Address();
// Sets Sys_CpuId to the processor identity.
void QM_API_Cpu_Id();
// action 0 writes the start entry named name with data as the program path,
// action 1 deletes it. 0 on success, else the failure code.
int32_t QM_API_Run_Key(int16_t action, const QString &name, const QString &data);
// The data of this program's start entry: its own full path (program folder
// and file name; programs have no ".exe" here).
QString QM_API_Run_Key_Data();

#include "platform/context.h"
inline qm::MachineState &qm::machineIds()
{
    return qm::ctx().get<qm::MachineState>();
}
