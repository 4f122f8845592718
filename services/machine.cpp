/*
 * Thin pass-throughs to the platform layer: nothing is cached except the processor identity, which
 * stays in the shared machine state until the next call replaces it.
 */
#include "services/machine.h"

#include "platform/autostart.h"
#include "platform/machineid.h"
#include "platform/paths.h"
#include "services/restart.h"

QString QM_API_Mac_Address()
{
    return qm::machine::macAddress();
}

void QM_API_Cpu_Id()
{
    qm::machineIds().Sys_CpuId = qm::machine::cpuId();
}

int32_t QM_API_Run_Key(int16_t action, const QString &name, const QString &data)
{
    return qm::autostart::runKey(action, name, data);
}

QString QM_API_Run_Key_Data()
{
    return qm::path::appPath() + QM_ProPlay_Program_Name();
}
