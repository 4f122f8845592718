#include "net/link/settings.h"

#include "platform/context.h"

namespace qm::net {

NetSettingState &netSettings()
{
    return qm::ctx().get<NetSettingState>();
}

int32_t Net_ChunkSizeOf(int32_t code)
{
    switch (code) {
    case 0: return 256;
    case 1: return 512;
    case 2: return 1024;
    case 3: return 2048;
    case 5: return 6144;
    default: return 4096;
    }
}

} // namespace qm::net

namespace qm::net {
int32_t Net_SettingNumber(const QString &, Column) { return 0; }
QString Net_SettingFixed(const QString &text) { return Net_Fixed(text, Net_SettingWidth); }
void Net_Setting_TakeController(const QString &, NetSettingState &) {}
void Net_Setting_TakeReceiver(const QString &, NetSettingState &) {}
void Net_Setting_TakeTransfer(const TransferSettings &, NetSettingState &) {}
int16_t Net_OpenModeRead() { return 0; }
CfgReadResult Net_CfgRead(QByteArrayView, NetNetCfg &) { return {}; }
QByteArray Net_CfgWrite(const NetNetCfg &, const QString &, const QString &) { return {}; }
void Net_Setting_PasswordFromStore(QString &, const QString &) {}
bool Net_Setting_PasswordToStore(QString &, const QString &, QString &) { return false; }
bool Net_CfgLoad(const QString &, const QString &) { return false; }
bool Net_CfgSave(const QString &, const QString &) { return false; }
} // namespace qm::net
