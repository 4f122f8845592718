#include "net/link/secrets.h"

#include "platform/context.h"

namespace qm::net {

std::shared_ptr<SecretStore> makeFileSecretStore(const QString &) { return {}; }
std::shared_ptr<SecretStore> makeMemorySecretStore() { return {}; }
std::shared_ptr<SecretStore> makeKeychainSecretStore(const QString &) { return {}; }
QString Net_SecretFilePath() { return {}; }
SecretStore &Net_Secrets() { return *qm::ctx().get<SecretState>().store; }
void Net_SetSecretStore(std::shared_ptr<SecretStore> store) { qm::ctx().get<SecretState>().store = std::move(store); }
QByteArray Net_PairSecret_New() { return {}; }
QString Net_PairId_New() { return {}; }
QString Net_PairSecret_Text(const QByteArray &) { return {}; }
QByteArray Net_PairSecret_Parse(const QString &) { return {}; }
QString Net_PairKey(const QString &pairId) { return QStringLiteral("pair/") + pairId; }
QByteArray Net_PairSecret_Of(const QString &) { return {}; }

} // namespace qm::net
