/*
 * Keeps small secrets under text keys and decides where they live. One interface has three
 * backings: a JSON file for its owner alone, a map in memory, and the desktop's credential
 * service, whose asynchronous jobs are waited for in a nested event loop. The first request for
 * the store picks the service or falls back to the file, and that choice stays in the shared
 * context until another store is installed. Pairing secrets are looked up through a cache beside
 * the store, which storing a secret or changing the store keeps in step.
 */
#include "net/link/secrets.h"

#include "net/link/groups.h"
#include "net/link/listfields.h"
#include "platform/context.h"
#include "platform/files.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <map>

namespace qm::net {

namespace {

// Key -> value, kept in a JSON object of base64 texts.
class FileSecretStore final : public SecretStore {
public:
    explicit FileSecretStore(QString path) : path_(std::move(path)) {}

    // A missing file, a missing key and a value that is not a text all give nullopt; each call
    // reads the file afresh, so nothing is held between calls.
    std::optional<QByteArray> read(const QString &key) override
    {
        QJsonObject o;
        if (!load(o))
            return std::nullopt;
        const auto it = o.constFind(key);
        if (it == o.constEnd() || !it->isString())
            return std::nullopt;
        return QByteArray::fromBase64(it->toString().toLatin1());
    }
    // A missing file counts as an empty store: o stays empty and the first write creates the file
    // with this one key.
    bool write(const QString &key, const QByteArray &value) override
    {
        QJsonObject o;
        if (!load(o) && QFile::exists(path_))
            return false; // an unreadable store is never replaced
        o.insert(key, QString::fromLatin1(value.toBase64()));
        return save(o);
    }
    // Without a file the key is already gone, which counts as success; a file that exists but
    // cannot be loaded gives false, since the key may still be in it.
    bool remove(const QString &key) override
    {
        QJsonObject o;
        if (!load(o))
            return !QFile::exists(path_);
        if (!o.contains(key))
            return true;
        o.remove(key);
        return save(o);
    }

private:
    // Assigns o only on success. Damaged JSON yields a null document, so the object test covers
    // parse errors as well as a wrong top-level type.
    bool load(QJsonObject &o)
    {
        QByteArray bytes;
        if (!file::readRegular(path_, qint64(4) << 20, bytes).ok())
            return false;
        const QJsonDocument d = QJsonDocument::fromJson(bytes);
        if (!d.isObject())
            return false;
        o = d.object();
        return true;
    }
    bool save(const QJsonObject &o)
    {
        const QString folder = QFileInfo(path_).absolutePath();
        if (!QDir().mkpath(folder))
            return false;
        // The execute bit is what lets the owner enter the folder; group and others get nothing.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The helper returns an error text, so an empty one means the file was written.
        return detail::saveOwnerOnly(path_, QJsonDocument(o).toJson(QJsonDocument::Compact)).isEmpty();
    }
    QString path_;
};

// Nothing outlives the object, and neither write nor remove can be refused.
class MemorySecretStore final : public SecretStore {
public:
    std::optional<QByteArray> read(const QString &key) override
    {
        const auto it = values_.find(key);
        if (it == values_.end())
            return std::nullopt;
        return it->second;
    }
    bool write(const QString &key, const QByteArray &value) override
    {
        values_[key] = value;
        return true;
    }
    bool remove(const QString &key) override
    {
        values_.erase(key);
        return true;
    }

private:
    std::map<QString, QByteArray> values_;
};

constexpr int kKeychainWaitMs = 5000;

// Runs a QtKeychain job to its end (or the wait's end); true when it succeeded.
bool runJob(QKeychain::Job &job)
{
    // The nested loop keeps handling the thread's other events during the wait, so callers must
    // expect to be re-entered.
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    // With the loop as its context, a timer still pending when the job ends is dropped together
    // with the loop.
    QTimer::singleShot(kKeychainWaitMs, &loop, &QEventLoop::quit);
    // The callers hold the job on their stack, so it must not delete itself.
    job.setAutoDelete(false);
    job.start();
    // A job may finish inside start(). Quitting a loop that is not yet running has no effect, so
    // entering it then would wait out the full 5000 ms.
    if (!done)
        loop.exec();
    return done && job.error() == QKeychain::NoError;
}

class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service) : service_(std::move(service)) {}

    // A missing entry, a service error and a timed-out wait all come back as nullopt.
    std::optional<QByteArray> read(const QString &key) override
    {
        QKeychain::ReadPasswordJob job(service_);
        job.setKey(key);
        if (!runJob(job))
            return std::nullopt;
        return job.binaryData();
    }
    bool write(const QString &key, const QByteArray &value) override
    {
        QKeychain::WritePasswordJob job(service_);
        job.setKey(key);
        job.setBinaryData(value);
        return runJob(job);
    }
    bool remove(const QString &key) override
    {
        QKeychain::DeletePasswordJob job(service_);
        job.setKey(key);
        if (runJob(job))
            return true;
        // An entry that was never there is as good as removed.
        return job.error() == QKeychain::EntryNotFound;
    }

private:
    QString service_;
};

// Asks the session bus whether the service name has an owner at this moment; asking does not start
// the service. A failed query yields false.
bool secretServiceAnswers()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
}

} // namespace

std::shared_ptr<SecretStore> makeFileSecretStore(const QString &path)
{
    return std::make_shared<FileSecretStore>(path);
}

std::shared_ptr<SecretStore> makeMemorySecretStore()
{
    return std::make_shared<MemorySecretStore>();
}

// A null result is the caller's sign to use another store.
std::shared_ptr<SecretStore> makeKeychainSecretStore(const QString &service)
{
    if (!secretServiceAnswers())
        return nullptr;
    return std::make_shared<KeychainSecretStore>(service);
}

QString Net_SecretFilePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an unset one, so the path never depends on the
    // working directory.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/qmplay/secrets");
}

// Chooses once and keeps the choice. The reference belongs to the shared state, so do not hold it
// across Net_SetSecretStore, which may destroy the store.
SecretStore &Net_Secrets()
{
    SecretState &st = qm::ctx().get<SecretState>();
    if (!st.store) {
        if (qEnvironmentVariable("QM_SECRETS_FILE_ONLY") != QStringLiteral("1"))
            st.store = makeKeychainSecretStore(QStringLiteral("qmplay"));
        if (!st.store)
            st.store = makeFileSecretStore(Net_SecretFilePath());
    }
    return *st.store;
}

// Installing null makes the next Net_Secrets() choose again. The cache is cleared because its
// secrets came from the former store.
void Net_SetSecretStore(std::shared_ptr<SecretStore> store)
{
    SecretState &st = qm::ctx().get<SecretState>();
    st.store = std::move(store);
    st.pairCache.clear();
}

namespace {
// n must be a multiple of 4: the generator fills whole 32-bit words, n / 4 of them, and a
// remainder would stay uninitialised. The callers use 32 (8 words) and 8 (2 words).
QByteArray randomBytes(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(b.data()),
                                         reinterpret_cast<quint32 *>(b.data()) + n / 4);
    return b;
}
} // namespace

QByteArray Net_PairSecret_New()
{
    return randomBytes(32);
}

QString Net_PairId_New()
{
    return QString::fromLatin1(randomBytes(8).toHex());
}

QString Net_PairSecret_Text(const QByteArray &secret)
{
    return QString::fromLatin1(secret.toHex());
}

// Hyphens are skipped as well as white space, so grouped digits can be pasted. Any other character
// outside 0-9 and a-f rejects the whole text.
QByteArray Net_PairSecret_Parse(const QString &text)
{
    QString t;
    for (QChar c : text) {
        if (c.isSpace() || c == u'-')
            continue;
        const ushort u = c.toLower().unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f')))
            return {};
        t += QChar(u);
    }
    // Two digits make a byte, so 64 digits give the 32 bytes of a secret.
    if (t.size() != 64)
        return {};
    return QByteArray::fromHex(t.toLatin1());
}

QString Net_PairKey(const QString &pairId)
{
    return QStringLiteral("pair/") + pairId;
}

QByteArray Net_PairSecret_Of(const QString &stationInfo)
{
    const QString id = Net_Field(stationInfo, station_col::PairId).trimmed();
    if (id.isEmpty())
        return {};
    SecretState &st = qm::ctx().get<SecretState>();
    const auto it = st.pairCache.find(id);
    if (it != st.pairCache.end())
        return it->second;
    const std::optional<QByteArray> s = Net_Secrets().read(Net_PairKey(id));
    const QByteArray secret = s ? *s : QByteArray();
    // An empty result is cached too, so an ID without a secret asks the store only once, until
    // Net_PairSecret_Store or Net_SetSecretStore changes the cache.
    st.pairCache[id] = secret;
    return secret;
}

bool Net_PairSecret_Store(const QString &pairId, const QByteArray &secret)
{
    // Trimmed as in Net_PairSecret_Of, so that both form the same key and cache entry.
    const QString id = pairId.trimmed();
    if (id.isEmpty())
        return false;
    SecretStore &store = Net_Secrets();
    const bool ok = secret.isEmpty() ? store.remove(Net_PairKey(id)) : store.write(Net_PairKey(id), secret);
    SecretState &st = qm::ctx().get<SecretState>();
    // The cache follows the store only after success. After a refusal the entry is dropped, so the
    // next lookup reads what the store really holds.
    if (ok)
        st.pairCache[id] = secret;
    else
        st.pairCache.erase(id);
    return ok;
}

} // namespace qm::net
