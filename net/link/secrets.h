#pragma once
// Secrets of the network programs (relay password, pairing secrets): in the
// desktop's credential store (Secret Service through QtKeychain) where a
// session's service answers, else in a file of mode 0600 under
// $XDG_CONFIG_HOME/qmplay/. Secret values are never logged or shown; the
// pairing dialog shows a new pairing secret once.
//
// QM_SECRETS_FILE_ONLY=1 in the environment skips the credential service
// (tests, machines without a session bus); tests may also install a store.

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace qm::net {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The value under key; nullopt when there is none or the store cannot be read.
    virtual std::optional<QByteArray> read(const QString &key) = 0;
    // Stores value under key; false when the store refused it.
    virtual bool write(const QString &key, const QByteArray &value) = 0;
    // Removes the key; true when it is gone (or was never there).
    virtual bool remove(const QString &key) = 0;
};

// A store in a file of mode 0600 (written whole through a temporary file).
std::shared_ptr<SecretStore> makeFileSecretStore(const QString &path);
// A store in memory (tests).
std::shared_ptr<SecretStore> makeMemorySecretStore();
// The credential service through QtKeychain under the service name; null
// when no service answers within a short time.
std::shared_ptr<SecretStore> makeKeychainSecretStore(const QString &service);

// The default file: $XDG_CONFIG_HOME/qmplay/secrets (or ~/.config when unset).
QString Net_SecretFilePath();

// Module state: the store in use.
struct SecretState {
    std::shared_ptr<SecretStore> store; // chosen on first use unless installed
    // Pairing secrets read once per pair ID (empty: none stored), so that a
    // verification never waits for the credential service.
    std::map<QString, QByteArray> pairCache;
};

// The store in use: the installed one; else the credential service when
// one answers (and QM_SECRETS_FILE_ONLY is not set); else the file.
SecretStore &Net_Secrets();
void Net_SetSecretStore(std::shared_ptr<SecretStore> store);

// Pairing. A secret is 32 random bytes; its text form (to copy to the
// controller) is 64 hex digits. The entry's pair ID (station_col::PairId)
// names it in the store as "pair/" + ID.
QByteArray Net_PairSecret_New();
QString Net_PairId_New(); // 16 hex digits
QString Net_PairSecret_Text(const QByteArray &secret);
// Parses the text form (blanks and case ignored); empty when not 32 bytes of hex.
QByteArray Net_PairSecret_Parse(const QString &text);
QString Net_PairKey(const QString &pairId);
// The entry's secret, empty when the entry has no pair ID or the store none.
QByteArray Net_PairSecret_Of(const QString &stationInfo);
// Stores (or, with an empty secret, removes) the secret of a pair ID; false
// when the store refused it.
bool Net_PairSecret_Store(const QString &pairId, const QByteArray &secret);

} // namespace qm::net
