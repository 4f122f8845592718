/*
 * Finds out whether a newer version is on offer, fetches it and hands it over. The decision
 * functions work on bytes already loaded: Update_DecideText judges the offer text, and
 * Update_DecideArchive the archive, given the marks offered. Both need a signature that fits the
 * key from the settings and marks above the installed ones. UpdateFetch loads one file at a time
 * over https into a part file, which gets its final name only after status, size and length fit,
 * or asks for the length alone. Its outcome comes through the finished signal, failures included.
 */
#include "admin/update.h"

#include "platform/context.h"
#include "services/lang.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLocale>

namespace qm::admin {

namespace {

// Reads one key of one section of INI bytes; found false when absent.
QByteArray iniValue(const QByteArray &bytes, const QByteArray &section, const QByteArray &key, bool *found)
{
    *found = false;
    bool inSection = false;
    QByteArray value;
    for (QByteArray line : bytes.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            const qsizetype end = line.indexOf(']');
            // Case and blanks inside the brackets do not matter, so [ about ] opens About. A line
            // without a closing bracket ends the current section.
            inSection = end > 0 && line.mid(1, end - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        // The first match wins; later lines with the same key are passed over, also when the
        // section is opened a second time.
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0 && !*found) {
            *found = true;
            // Cut at the first equals sign only, so a value may end in one: a line k=ab= gives
            // ab=.
            value = line.mid(eq + 1).trimmed();
        }
    }
    return value;
}

// A missing key gives the value of missing and counts as read. A key that is there but empty, not
// a number or negative returns false and leaves out untouched.
bool readMark(const QByteArray &bytes, const QByteArray &key, int missing, int *out)
{
    bool found = false;
    const QByteArray v = iniValue(bytes, "About", key, &found);
    if (!found) {
        *out = missing;
        return true;
    }
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok || n < 0)
        return false;
    *out = n;
    return true;
}

} // namespace

// The prefix serves both the archive name and the key of the update mark: 02 reads About
// MarkUpdate and qmplay.rar, any other language eAbout MarkUpdate and eqmplay.rar.
QString Update_LangPrefix(const QString &langKey)
{
    return langKey == QLatin1String("02") ? QString() : QStringLiteral("e");
}

QString Update_ArchiveName(const QString &langKey, int variant)
{
    if (variant == 2)
        return QStringLiteral("qmplayled.rar");
    return Update_LangPrefix(langKey) + QStringLiteral("qmplay.rar");
}

// Accepts a bare https host, with or without a port and a closing slash. Anything else gives an
// empty address, which Update_DecideText reports as a missing site.
QUrl Update_SiteChecked(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return {};
    if (!url.path().isEmpty() && url.path() != QLatin1String("/"))
        return {};
    // Built anew from host and port, so the closing slash is gone. Without a port, port() gives
    // -1, which setPort takes as none.
    QUrl site;
    site.setScheme(QStringLiteral("https"));
    site.setHost(url.host());
    site.setPort(url.port());
    return site;
}

QUrl Update_FileUrl(const QUrl &site, const QString &fileName)
{
    QUrl url = site;
    url.setPath(QStringLiteral("/led/tools/") + fileName);
    return url;
}

// Never fails: a missing key or site stays empty for the decision functions to report, and a
// missing or unreadable mark counts as 1.
UpdateSettings Update_ReadSettings(const QByteArray &iniBytes, const QString &langKey)
{
    UpdateSettings s;
    bool found = false;
    s.key = iniValue(iniBytes, "Linux", "UpdateKey", &found);
    s.site = Update_SiteChecked(QString::fromLatin1(iniValue(iniBytes, "Linux", "MakerSite", &found)));
    if (!readMark(iniBytes, "About Mark", 1, &s.installed.mark))
        s.installed.mark = 1;
    const QByteArray upKey = Update_LangPrefix(langKey).toLatin1() + "About MarkUpdate";
    if (!readMark(iniBytes, upKey, 1, &s.installed.markUpdate))
        s.installed.markUpdate = 1;
    return s;
}

// A mark missing from the text counts as 0, below the 1 assumed for an installation without marks.
// Text that is too long, holds a zero byte or has an unreadable mark leaves ok false.
UpdateText Update_ReadText(const QByteArray &bytes, const QString &langKey)
{
    UpdateText t;
    if (bytes.size() > Update_MaxTextBytes || bytes.contains('\0'))
        return t;
    const QByteArray upKey = Update_LangPrefix(langKey).toLatin1() + "About MarkUpdate";
    t.ok = readMark(bytes, "About Mark", 0, &t.marks.mark) && readMark(bytes, upKey, 0, &t.marks.markUpdate);
    return t;
}

// The first mark decides, the second only breaks a tie: 3 and 0 is newer than 2 and 9. Equal pairs
// are not newer.
bool Update_IsNewer(const UpdateMarks &offered, const UpdateMarks &installed)
{
    if (offered.mark != installed.mark)
        return offered.mark > installed.mark;
    return offered.markUpdate > installed.markUpdate;
}

// Returns 0 for success. A redirect, which is not followed, and status 0, when no answer came,
// both end as a server error.
int Update_StatusText(int httpStatus)
{
    if (httpStatus >= 200 && httpStatus < 300)
        return 0;
    return httpStatus == 404 ? Update_Text_NotFound : Update_Text_ServerError;
}

// A negative announced length means unknown, and then only the upper limit counts. With 500
// announced, 400 received fails.
bool Update_LengthOk(qint64 announced, qint64 received, qint64 maxBytes)
{
    if (received < 0 || received > maxBytes)
        return false;
    return announced < 0 || announced == received;
}

qint64 Update_ContentLength(const QByteArray &value)
{
    const QByteArray v = value.trimmed();
    // Up to 18 digits always fit into 64 bits, so the conversion below cannot overflow. Signs and
    // lists of lengths are turned down by the digit check.
    if (v.isEmpty() || v.size() > 18)
        return -1;
    for (char c : v)
        if (c < '0' || c > '9')
            return -1;
    return v.toLongLong();
}

QString Update_SizeText(const QString &name, qint64 bytes)
{
    // A fixed locale gives the same text on every system: 1572864 bytes read as 1.50 MB.
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    return name + QStringLiteral(" (") + c.toString(double(bytes) / 1048576.0, 'f', 2) +
           QStringLiteral(" MB) ");
}

QString Update_PartPath(const QString &tempDir, const QString &fileName)
{
    return QDir(tempDir).filePath(fileName + QStringLiteral(".part"));
}

QString Update_FinalPath(const QString &tempDir, const QString &fileName)
{
    return QDir(tempDir).filePath(fileName);
}

UpdateDecision Update_DecideText(const UpdateSettings &settings, const QByteArray &text,
                                 const QByteArray &textSig, const QString &langKey)
{
    UpdateDecision d;
    const MinisignKey key = Minisign_ReadKey(settings.key);
    if (settings.key.isEmpty() || !key.ok) {
        d = {UpdateStep::NoKey, Update_Text_NoKey, true, {}};
        return d;
    }
    if (settings.site.isEmpty()) {
        d = {UpdateStep::NoSite, Update_Text_NoSite, true, {}};
        return d;
    }
    // The signature is checked before the text is parsed, so nothing in an unverified text reaches
    // the marks.
    if (Minisign_VerifyNamed(text, textSig, key, Update_TextName()) != MinisignCheck::Good) {
        d = {UpdateStep::Unverified, Update_Text_Unverified, true, {}};
        return d;
    }
    const UpdateText t = Update_ReadText(text, langKey);
    if (!t.ok) {
        d = {UpdateStep::BadText, Update_Text_BadText, true, {}};
        return d;
    }
    d.offered = t.marks;
    if (!Update_IsNewer(t.marks, settings.installed)) {
        d.step = UpdateStep::Latest;
        d.text = Update_Text_Latest;
        return d;
    }
    d.step = UpdateStep::Ask;
    d.text = Update_Text_Downloading;
    return d;
}

// Checks the key again instead of relying on the earlier decision. Unlike there, offered is filled
// in on failure too, since the fields are set one by one.
UpdateDecision Update_DecideArchive(const UpdateSettings &settings, const UpdateMarks &offered,
                                    const QString &archiveName, const QByteArray &archive,
                                    const QByteArray &archiveSig)
{
    UpdateDecision d;
    d.offered = offered;
    const MinisignKey key = Minisign_ReadKey(settings.key);
    if (settings.key.isEmpty() || !key.ok) {
        d.step = UpdateStep::NoKey;
        d.text = Update_Text_NoKey;
        d.red = true;
        return d;
    }
    // The name and both marks go into the check along with the bytes, so they must be the ones of
    // the offer.
    if (Minisign_VerifyNamed(archive, archiveSig, key, archiveName, offered.mark, offered.markUpdate)
        != MinisignCheck::Good) {
        d.step = UpdateStep::Unverified;
        d.text = Update_Text_Unverified;
        d.red = true;
        return d;
    }
    if (!Update_IsNewer(offered, settings.installed)) {
        d.step = UpdateStep::Latest;
        d.text = Update_Text_Latest;
        return d;
    }
    d.step = UpdateStep::Ask;
    d.text = Update_Text_Question;
    return d;
}

// Deletes the archive, its signature and any part file, then logs the reason if a log hook is set.
// The reason's text number is a base plus the enum value, so the order of MinisignCheck and of the
// language texts must stay in step.
int Update_Reject(const QString &path, MinisignCheck why)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".minisig"));
    QFile::remove(path + QStringLiteral(".part"));
    if (const auto &log = updateHooks().log)
        log(QM_ProPlay_Lang_Text(Update_Text_Logged) + QLatin1Char(' ') + QFileInfo(path).fileName()
            + QLatin1Char(' ') + QM_ProPlay_Lang_Text(Update_Text_WhyBase + int(why)));
    return Update_Text_Unverified;
}

UpdateHooks &updateHooks()
{
    return ctx().get<UpdateHooks>();
}

// Returns 0 or the number of a text to show. The program is asked to exit only after the archive
// was opened; without an openFile hook the answer is Update_Text_NoOpen.
int Update_Answer(bool yes, const QString &archivePath)
{
    if (!yes)
        return 0;
    UpdateHooks &h = updateHooks();
    if (!h.openFile || !h.openFile(archivePath))
        return Update_Text_NoOpen;
    if (h.exitProgram)
        h.exitProgram(Update_ExitCause);
    return 0;
}

} // namespace qm::admin

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace qm::admin {

UpdateFetch::UpdateFetch(QNetworkAccessManager &nam, QObject *parent) : QObject(parent), nam_(nam) {}

UpdateFetch::~UpdateFetch()
{
    if (reply_) {
        // Disconnected first, because abort emits finished at once and would run onFinished on an
        // object being destroyed. The reply must then be released here.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    if (part_) {
        part_->remove();
        delete part_;
    }
}

void UpdateFetch::start(const QUrl &url, const QString &tempDir, const QString &fileName, qint64 maxBytes)
{
    // Ends a running fetch before the fields are reset: its finished signal goes out inside this
    // call and still needs the old values and cancelled_.
    cancel();
    maxBytes_ = maxBytes;
    received_ = 0;
    cancelled_ = false;
    tooLarge_ = false;
    finalPath_ = Update_FinalPath(tempDir, fileName);
    QDir().mkpath(tempDir);
    part_ = new QFile(Update_PartPath(tempDir, fileName));
    // A failure here emits finished before start returns, so listeners must be connected
    // beforehand.
    if (url.scheme() != QLatin1String("https") || !part_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(Update_Text_ServerError, 0);
        return;
    }
    send(url, false);
}

void UpdateFetch::head(const QUrl &url, qint64 maxBytes)
{
    cancel();
    maxBytes_ = maxBytes;
    received_ = 0;
    cancelled_ = false;
    tooLarge_ = false;
    finalPath_.clear();
    if (url.scheme() != QLatin1String("https")) {
        fail(Update_Text_ServerError, 0);
        return;
    }
    send(url, true);
}

void UpdateFetch::send(const QUrl &url, bool head)
{
    head_ = head;
    QNetworkRequest req(url);
    // A redirect comes back as an ordinary answer with its 3xx status and is then refused by
    // Update_StatusText.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A server that stops sending (a body cut short on a connection it keeps
    // open) must not hold the update forever: no byte for this long ends it.
    req.setTransferTimeout(Update_TransferTimeoutMs);
    if (hasSsl_)
        req.setSslConfiguration(ssl_);
    reply_ = head ? nam_.head(req) : nam_.get(req);
    connect(reply_, &QNetworkReply::finished, this, &UpdateFetch::onFinished);
    if (head)
        return;
    connect(reply_, &QNetworkReply::readyRead, this, &UpdateFetch::onReadyRead);
    connect(reply_, &QNetworkReply::downloadProgress, this, &UpdateFetch::progress);
}

void UpdateFetch::cancel()
{
    if (!reply_)
        return;
    cancelled_ = true;
    reply_->abort(); // finished follows at once and deletes the part
}

void UpdateFetch::onReadyRead()
{
    if (!reply_ || !part_)
        return;
    const QByteArray chunk = reply_->readAll();
    received_ += chunk.size();
    // Counted before writing, so the part never grows past the limit. abort runs onFinished at
    // once, which clears reply_ and part_, hence the immediate return.
    if (received_ > maxBytes_) {
        tooLarge_ = true;
        reply_->abort();
        return;
    }
    if (part_->write(chunk) != chunk.size())
        reply_->abort();
}

// The part is gone and part_ cleared before the signal, so a listener may start the next fetch
// from it.
void UpdateFetch::fail(int text, int status)
{
    if (part_) {
        part_->close();
        part_->remove();
        delete part_;
        part_ = nullptr;
    }
    UpdateFetchResult r;
    r.text = text;
    r.httpStatus = status;
    r.bytes = received_;
    emit finished(r);
}

void UpdateFetch::onFinished()
{
    QNetworkReply *reply = reply_;
    // Cleared before any signal goes out, so a start called by a listener finds no reply to
    // cancel.
    reply_ = nullptr;
    if (!reply)
        return;
    // The reply lives on until control is back in the event loop, so it can still be read below.
    reply->deleteLater();
    if (head_)
        return onHeadFinished(reply);
    if (reply->error() == QNetworkReply::NoError && part_) {
        const QByteArray rest = reply->readAll();
        received_ += rest.size();
        if (received_ > maxBytes_)
            tooLarge_ = true;
        else if (part_->write(rest) != rest.size())
            tooLarge_ = true;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Both flags come before the network error: a cancel or an overrun ends through abort and
    // would otherwise be reported as a broken transfer.
    if (cancelled_)
        return fail(Update_Text_Aborted, status);
    if (tooLarge_)
        return fail(Update_Text_TooLarge, status);
    if (status == 0 || reply->error() != QNetworkReply::NoError) {
        const int t = Update_StatusText(status);
        // A good status whose body broke off is a short answer.
        return fail(t ? t : Update_Text_BadLength, status);
    }
    if (const int t = Update_StatusText(status))
        return fail(t, status);
    bool known = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (!Update_LengthOk(known ? announced : -1, received_, maxBytes_) || !part_ || !part_->flush())
        return fail(Update_Text_BadLength, status);
    part_->close();
    // QFile's rename does not overwrite, so an earlier file has to go first. Doing it only now
    // leaves that file alone when a fetch fails.
    QFile::remove(finalPath_);
    if (!part_->rename(finalPath_))
        return fail(Update_Text_ServerError, status);
    delete part_;
    part_ = nullptr;
    UpdateFetchResult r;
    r.ok = true;
    r.httpStatus = status;
    r.bytes = received_;
    r.length = known ? announced : -1;
    r.lastModified = QString::fromLatin1(reply->rawHeader("Last-Modified")).left(100);
    emit finished(r);
}

// Status comes before the reply's error, so that a 404 is reported as not found. There is no part
// file here, and bytes stays 0.
void UpdateFetch::onHeadFinished(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (cancelled_)
        return fail(Update_Text_Aborted, status);
    if (status == 0)
        return fail(Update_Text_ServerError, status);
    if (const int t = Update_StatusText(status))
        return fail(t, status);
    // A good answer must say how long the file is: the download is checked
    // against it.
    const qint64 length =
        reply->hasRawHeader("Content-Length") ? Update_ContentLength(reply->rawHeader("Content-Length")) : -1;
    if (length < 0 || reply->error() != QNetworkReply::NoError)
        return fail(Update_Text_NoLength, status);
    if (length > maxBytes_)
        return fail(Update_Text_TooLarge, status);
    UpdateFetchResult r;
    r.ok = true;
    r.httpStatus = status;
    r.length = length;
    r.lastModified = QString::fromLatin1(reply->rawHeader("Last-Modified")).left(100);
    emit finished(r);
}

} // namespace qm::admin
