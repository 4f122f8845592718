/*
 * Defines the relay's data formats: file names, the job head, answers expressed as a file size,
 * the manifest text and the proof of a verification. Writers and readers come in pairs, such as
 * Relay_ManifestText with Relay_ManifestRead or Relay_AnswerBytes with Relay_StateOf, so a change
 * to one needs the matching change in the other. For a proof, Relay_VerifyBase cuts out the part
 * to be covered, Relay_Proof computes the value and Relay_VerifyProofField takes the carried one
 * back out.
 */
#include "net/link/relayfmt.h"

#include "net/link/frame.h"
#include "net/link/groups.h"
#include "net/link/netlog.h"
#include "net/link/slots.h"
#include "platform/files.h"
#include "services/lang.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <limits>

namespace qm::net {

namespace {

QString text(int n) { return QM_ProPlay_Lang_Text(n); }

void logRed(const QString &line)
{
    Net_Info(netLink().Net_TabCur, 2, line + QStringLiteral("\r\n"));
}

// The leading-digits value of a text (blanks before it, an optional sign);
// saturates instead of overflowing.
qint64 leadingValue(const QString &t)
{
    // Reading ends at the first character that is no digit, so "12 MB" gives 12 and a text without
    // digits gives 0.
    int i = 0;
    while (i < t.size() && (t[i] == u' ' || t[i] == u'\t'))
        ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        neg = t[i++] == u'-';
    qint64 v = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
        // Tested before the multiplication; the bound leaves room for any further digit up to 9.
        if (v > (std::numeric_limits<qint64>::max() - 9) / 10)
            return neg ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        v = v * 10 + (t[i].unicode() - u'0');
    }
    return neg ? -v : v;
}

// The values of one section of a profile text: keys compared without case,
// blanks around keys and values dropped, one pair of quotes around a value
// dropped, the first of a key kept.
struct Profile {
    std::vector<std::pair<QString, QString>> values;
    std::optional<QString> get(const QString &key) const
    {
        for (const auto &[k, v] : values)
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return v;
        return std::nullopt;
    }
};

// A section that occurs twice adds to the same values; lines before the first matching heading are
// dropped.
Profile readSection(const QByteArray &bytes, const QString &section)
{
    Profile p;
    bool in = false;
    for (const QByteArray &rawLine : bytes.split('\n')) {
        QByteArray line = rawLine;
        if (line.endsWith('\r'))
            line.chop(1);
        const QString t = Net_BytesToText(line).trimmed();
        if (t.startsWith(u'[')) {
            const qsizetype end = t.indexOf(u']');
            in = end > 0 && t.mid(1, end - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!in || t.isEmpty() || t.startsWith(u';'))
            continue;
        // The first equals sign separates, so a value may contain more of them. A line without
        // one, or without a key, is skipped.
        const qsizetype eq = t.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = t.left(eq).trimmed();
        QString value = t.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        bool seen = false;
        for (const auto &kv : p.values)
            seen = seen || kv.first.compare(key, Qt::CaseInsensitive) == 0;
        if (!seen)
            p.values.emplace_back(key, value);
    }
    return p;
}

QString baseName(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return path.mid(cut + 1);
}

} // namespace

QString Relay_IdOf(const QString &stationInfo)
{
    QString id = Net_Field(Net_Fixed(stationInfo, StationInfo_Width), station_col::RelayId);
    while (!id.isEmpty() && id.back() == u' ')
        id.chop(1);
    return id;
}

// The digit is held to 0 to 5: digit 0 with ID "A7" gives "0qmftp_A7.bin", and 9 would give the
// name for 5.
QString Relay_FileName(int digit, const QString &id)
{
    return QString::number(std::clamp(digit, 0, 5)) + QStringLiteral("qmftp_") + id + QStringLiteral(".bin");
}

QString Relay_TempName(const QString &name)
{
    return name + QStringLiteral(".part");
}

// Values out of range are clamped, not wrapped: 300 becomes 255. The bytes after the first two
// stay 0.
RelayHead Relay_HeadMake(int kind, int function)
{
    RelayHead h{};
    h[0] = uint8_t(std::clamp(kind, 0, 255));
    h[1] = uint8_t(std::clamp(function, 0, 255));
    return h;
}

QByteArray Relay_HeadBytes(const RelayHead &head)
{
    return QByteArray(reinterpret_cast<const char *>(head.data()), Relay_HeadSize);
}

// Missing bytes read as 0, so an empty file looks like a head of kind 0; the file's size has to
// tell the two apart.
RelayHead Relay_HeadRead(const QByteArray &stateFile)
{
    RelayHead h{};
    for (int i = 0; i < Relay_HeadSize && i < stateFile.size(); ++i)
        h[size_t(i)] = uint8_t(stateFile.at(i));
    return h;
}

// A size of 0 gives the default state, 21 is code 0 and 25 is code 4. The cap matches the largest
// code that Relay_AnswerBytes can express.
RelayStateInfo Relay_StateOf(int64_t size)
{
    if (size <= 0)
        return {};
    if (size <= Relay_HeadSize)
        return {RelayStateKind::Pending, 0};
    return {RelayStateKind::Answer, int32_t(std::min<int64_t>(size - 21, Relay_FileMax - 21))};
}

// The length is the whole message. Even code 0 takes 21 bytes, one more than a head, so an answer
// is not mistaken for a waiting job.
QByteArray Relay_AnswerBytes(int32_t code)
{
    const int32_t c = std::clamp<int32_t>(code, 0, int32_t(Relay_FileMax - 21));
    return QByteArray(c + 21, '\0');
}

// jobPacket and jobManifest choose by the same tests; if the two sides differ, the hashes in the
// proof no longer agree.
RelayJobFiles Relay_JobFiles(const RelayHead &head, const QString &id)
{
    RelayJobFiles f;
    if (head[0] == Relay_KindSend) {
        f.packet = QString::fromLatin1(Relay_CommitName);
        f.manifest = head[1] != 1;
    } else if (head[0] >= Relay_KindCommand) {
        f.packet = Relay_CommandName(id);
    }
    return f;
}

bool Relay_NameBare(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    // readSection drops blanks around a value, so a name with a blank in front would not come back
    // as it was written.
    if (name.trimmed() != name)
        return false;
    return Net_TextToBytes(name).size() <= Relay_NameMax;
}

// Another length, or a value such as month 13, gives an invalid date that the caller has to test
// for.
QDateTime Relay_DateRead(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() != 19)
        return {};
    return QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Total Files is the clamped count, while Total FileSize is written as passed in. The flag after
// the date is 0 for the last entry and 1 before it, so three entries have 1, 1, 0.
QByteArray Relay_ManifestText(const std::vector<NetFileEntry> &list, int32_t count, qint64 bytes,
                              const std::vector<QByteArray> *hashes)
{
    const int32_t n = std::clamp<int32_t>(count, 0, int32_t(list.size()));
    QByteArray out = "[File]\r\n";
    out += "Total Files=" + QByteArray::number(n) + "\r\n";
    out += "Total FileSize=" + QByteArray::number(bytes) + "\r\n";
    for (int32_t i = 0; i < n; ++i) {
        const NetFileEntry &e = list[size_t(i)];
        QByteArray v = Net_TextToBytes(baseName(e.Path)) + ',' + QByteArray::number(e.Size) + ',' +
                       e.FileDate.toLatin1() + ',' + (i == n - 1 ? '0' : '1');
        // Without a hash the field is left out, which the reader accepts.
        if (hashes && size_t(i) < hashes->size() && !(*hashes)[size_t(i)].isEmpty())
            v += ',' + Relay_Hex((*hashes)[size_t(i)]);
        out += "FileName" + QByteArray::number(i) + '=' + v + "\r\n";
    }
    return out;
}

// One bad entry rejects the whole manifest. Missing fields read as empty text, so a missing size
// becomes 0 but a missing name fails.
std::optional<RelayManifest> Relay_ManifestRead(const QByteArray &bytes, QString *error)
{
    const auto fail = [&](const QString &why) -> std::optional<RelayManifest> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (bytes.size() > Relay_ManifestMax)
        return fail(text(31201).arg(Relay_ManifestMax));
    const Profile p = readSection(bytes, QStringLiteral("File"));
    RelayManifest m;
    const qint64 n = leadingValue(p.get(QStringLiteral("Total Files")).value_or(QString()));
    // Checked before memory is reserved for the count. A negative or missing count gives a
    // manifest without files.
    if (n > Relay_ManifestFilesMax)
        return fail(text(31202).arg(n).arg(Relay_ManifestFilesMax));
    m.totalFiles = int32_t(std::max<qint64>(n, 0));
    m.totalBytes = leadingValue(p.get(QStringLiteral("Total FileSize")).value_or(QString()));
    m.files.reserve(size_t(m.totalFiles));
    for (int32_t i = 0; i < m.totalFiles; ++i) {
        // Entries are numbered from 0 without gaps: a total of 3 needs FileName0 to FileName2.
        const std::optional<QString> line = p.get(QStringLiteral("FileName") + QString::number(i));
        if (!line)
            return fail(text(31203).arg(i));
        const QString value = line->left(Relay_ManifestValueMax);
        const QStringList f = value.split(u',');
        if (f.size() > Relay_ManifestFieldsMax)
            return fail(text(31204).arg(i).arg(Relay_ManifestFieldsMax));
        RelayManifestFile e;
        e.name = f.value(0);
        if (!Relay_NameBare(e.name))
            return fail(text(31205).arg(i).arg(e.name));
        e.size = leadingValue(f.value(1));
        if (e.size < 0)
            return fail(text(31206).arg(i));
        e.fileDate = f.value(2).trimmed();
        e.mode = f.value(3).trimmed().startsWith(u'1') ? 1 : 0;
        const QString hash = f.value(4).trimmed();
        // A hash may be missing, but one that is there must be 64 hex digits.
        if (!hash.isEmpty()) {
            e.sha256 = Relay_FromHex(hash.toLatin1(), 32);
            if (e.sha256.isEmpty())
                return fail(text(31207).arg(i));
        }
        m.files.push_back(std::move(e));
    }
    return m;
}

// Names and hashes are settled before anything is written, so a failure there leaves the file at
// path as it was.
bool QM_NetZTimeClock_ListWrite(const QString &path, const std::vector<NetFileEntry> &list, int32_t count,
                                qint64 bytes, bool withHashes)
{
    // The list's fields are split at commas and the reader refuses names
    // that are not bare: such a name would leave the receivers waiting for a
    // file they can never fetch, so the list is not written at all.
    const int32_t listed = std::clamp<int32_t>(count, 0, int32_t(list.size()));
    for (int32_t i = 0; i < listed; ++i) {
        const QString name = baseName(list[size_t(i)].Path);
        // Relay_NameBare lets a comma through, so it is tested here on its own.
        if (name.contains(u',') || !Relay_NameBare(name)) {
            logRed(text(2808) + text(31400).arg(name));
            return false;
        }
    }
    std::vector<QByteArray> hashes;
    if (withHashes) {
        const int32_t n = listed;
        for (int32_t i = 0; i < n; ++i) {
            QByteArray h = Relay_Sha256File(list[size_t(i)].Path);
            if (h.isEmpty()) {
                logRed(text(2808) + text(31208).arg(list[size_t(i)].Path) + path);
                return false;
            }
            // Added in list order without gaps, because Relay_ManifestText finds a hash by the
            // entry's index.
            hashes.push_back(std::move(h));
        }
    }
    const file::SaveResult saved =
        file::saveWhole(path, Relay_ManifestText(list, count, bytes, withHashes ? &hashes : nullptr));
    if (!saved.ok) {
        logRed(text(2808) + saved.error + path);
        return false;
    }
    return true;
}

QByteArray Relay_Sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// An empty result means failure; a file of 0 bytes still has a 32-byte hash.
QByteArray Relay_Sha256File(const QString &path)
{
    QFile f;
    if (!file::openRegular(path, file::Any_Size, f).ok())
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f))
        return {};
    return h.result();
}

QByteArray Relay_Hex(const QByteArray &raw)
{
    return raw.toHex();
}

// QByteArray::fromHex skips characters that are no hex digits, so a damaged text would give a
// shorter array without these checks. Asking for 16 bytes needs 32 digits after trimming.
QByteArray Relay_FromHex(const QByteArray &hex, int bytes)
{
    const QByteArray t = hex.trimmed();
    if (t.size() != qsizetype(bytes) * 2)
        return {};
    for (char c : t) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!ok)
            return {};
    }
    return QByteArray::fromHex(t);
}

// Goes on after a difference, so the time taken does not tell where the first one is. Two empty
// arrays count as equal, so the caller has to rule out an empty proof beforehand.
bool Relay_SameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

// Four 32-bit values fill the 16 bytes exactly, so the size and the 4 must change together.
// storeVerification expects this length too.
QByteArray Relay_NewNonce()
{
    QByteArray b(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(b.data()),
                                         reinterpret_cast<quint32 *>(b.data()) + 4);
    return b;
}

namespace {

// Where field k (0-based) of a verification request starts and ends; the
// fields begin at byte 9 and each ends with the byte 1.
bool fieldSpan(const QByteArray &p, int k, qsizetype &from, qsizetype &end)
{
    // If "ab", 1, "cd", 1 follow the first 9 bytes, k = 1 gives from = 12 and end = 14. A last
    // field without its closing byte still succeeds with end = -1, which callers have to handle.
    qsizetype pos = 9;
    for (int i = 0; i <= k; ++i) {
        if (pos > p.size())
            return false;
        const qsizetype e = p.indexOf('\1', pos);
        if (i == k) {
            from = pos;
            end = e;
            return true;
        }
        if (e < 0)
            return false;
        pos = e + 1;
    }
    return false;
}

} // namespace

// Index 4 is the fifth field, and its closing byte belongs to the base. If that byte is missing
// the result is empty.
QByteArray Relay_VerifyBase(const QByteArray &verifyPayload)
{
    qsizetype from = 0, end = 0;
    if (verifyPayload.size() < 9 || !fieldSpan(verifyPayload, 4, from, end) || end < 0)
        return {};
    return verifyPayload.left(end + 1);
}

// A sixth field without its closing byte runs to the end of the payload. An empty result means
// that the request carries no proof.
QByteArray Relay_VerifyProofField(const QByteArray &verifyPayload)
{
    qsizetype from = 0, end = 0;
    if (verifyPayload.size() < 9 || !fieldSpan(verifyPayload, 5, from, end) || from >= verifyPayload.size())
        return {};
    return verifyPayload.mid(from, end < 0 ? -1 : end - from);
}

// An HMAC-SHA256 as 64 hex characters, among which the field end, byte 1, cannot occur. Both sides
// must add the parts in this order.
QByteArray Relay_Proof(const QByteArray &secret, const QByteArray &nonce, const RelayHead &head,
                       const QByteArray &verifyBase, const QByteArray &packet, const QByteArray &manifest)
{
    if (secret.isEmpty() || nonce.isEmpty())
        return {};
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, secret);
    mac.addData(nonce);
    mac.addData(Relay_HeadBytes(head));
    // Hashing gives each part of varying length a fixed 32 bytes, so no byte can shift from one
    // part to the next. A job without packet or manifest adds the hash of an empty array.
    mac.addData(Relay_Sha256(verifyBase));
    mac.addData(Relay_Sha256(packet));
    mac.addData(Relay_Sha256(manifest));
    return mac.result().toHex();
}

} // namespace qm::net
