#pragma once
// The verified remote update: what is fetched from the maker's site, whether
// the site offers a newer archive, and what each answer means. Nothing here
// executes what it fetched: a verified archive is handed to the desktop's
// opener only after the operator says Yes, then the program ends.

#include "admin/minisig.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

namespace qm::admin {

constexpr qint64 Update_MaxTextBytes = 64 * 1024;
constexpr qint64 Update_MaxArchiveBytes = qint64(512) * 1024 * 1024;
constexpr int Update_TransferTimeoutMs = 30000; // no byte for this long ends a download

// Texts of ours.
constexpr int Update_Text_NoKey = 32720;     // no update key installed: nothing fetched
constexpr int Update_Text_NoSite = 32721;    // no maker's site, or not an https host
constexpr int Update_Text_Unverified = 32722; // a fetched file failed its signature: deleted
constexpr int Update_Text_BadLength = 32723;  // the answer was shorter or longer than announced
constexpr int Update_Text_BadText = 32724;    // the update text could not be read
constexpr int Update_Text_TooLarge = 32725;   // the answer is larger than allowed
constexpr int Update_Text_NoOpen = 32726;     // the desktop could not open the archive
constexpr int Update_Text_Logged = 32727;     // log line: file name and reason follow
constexpr int Update_Text_NoLength = 33600;   // a good answer without a numeric "Content-Length"

// The site's own texts.
constexpr int Update_Text_Done = 1789;
constexpr int Update_Text_NotFound = 1790;
constexpr int Update_Text_ServerError = 1791;
constexpr int Update_Text_Aborted = 1792;
constexpr int Update_Text_Checking = 1793;
constexpr int Update_Text_Latest = 1794;
constexpr int Update_Text_Downloading = 1795;
constexpr int Update_Text_Question = 1796;

constexpr int Update_ExitCause = 2;

struct UpdateMarks {
    int mark = 0;
    int markUpdate = 0;
};

// "UpdateKey" and "MakerSite" of section "Linux", and the installed marks of
// section "About", of the program's settings file.
struct UpdateSettings {
    QByteArray key; // the public key text, empty when not installed
    QUrl site;      // empty when missing or not an https host
    UpdateMarks installed{1, 1};
};

QString Update_LangPrefix(const QString &langKey); // "" for "02", else "e"
QString Update_ArchiveName(const QString &langKey, int variant);
inline QString Update_TextName() { return QStringLiteral("qmplay_update.txt"); }

// An https address of scheme and host (and port) only; anything else is empty.
QUrl Update_SiteChecked(const QString &text);
QUrl Update_FileUrl(const QUrl &site, const QString &fileName); // site + "/led/tools/" + name

// Reads the settings file bytes (INI form).
UpdateSettings Update_ReadSettings(const QByteArray &iniBytes, const QString &langKey);

// The downloaded update text: ok false when it is not a readable INI text
// (too large, binary, a bad number). A missing key reads as 0.
struct UpdateText {
    bool ok = false;
    UpdateMarks marks;
};
UpdateText Update_ReadText(const QByteArray &bytes, const QString &langKey);

// Only a strictly newer pair of marks (mark first, then markUpdate) is offered.
bool Update_IsNewer(const UpdateMarks &offered, const UpdateMarks &installed);

// The status text of a finished answer: 0 when good (2xx), else the site's
// text for 404 or for any other failure.
int Update_StatusText(int httpStatus);

// The body's length against the announced Content-Length (-1: none announced).
bool Update_LengthOk(qint64 announced, qint64 received, qint64 maxBytes);

// A "Content-Length" value: its decimal digits (blanks around them allowed),
// -1 when missing, empty, signed, not a number or beyond 64 bits.
qint64 Update_ContentLength(const QByteArray &value);

// The archive's size as the check shows it: "name (1,234.50 MB) ".
QString Update_SizeText(const QString &name, qint64 bytes);

// Local paths under the program's temporary folder.
QString Update_PartPath(const QString &tempDir, const QString &fileName); // temp/<name>.part
QString Update_FinalPath(const QString &tempDir, const QString &fileName);

// What the check decides once both files are verified.
enum class UpdateStep {
    NoKey,       // nothing fetched
    NoSite,      // nothing fetched
    BadText,     // the update text did not read
    Unverified,  // a signature failed: the file is deleted, never opened
    Latest,      // nothing newer offered
    Ask,         // a verified newer archive waits for the operator's Yes
};
struct UpdateDecision {
    UpdateStep step = UpdateStep::NoKey;
    int text = 0;            // the status text number
    bool red = false;        // failure colour of the status line
    UpdateMarks offered;
};

UpdateDecision Update_DecideText(const UpdateSettings &settings, const QByteArray &text,
                                 const QByteArray &textSig, const QString &langKey);
UpdateDecision Update_DecideArchive(const UpdateSettings &settings, const UpdateMarks &offered,
                                    const QString &archiveName, const QByteArray &archive,
                                    const QByteArray &archiveSig);

// A fetched file that failed its check: it and its signature file are
// deleted and the rejection is logged. Returns the (red) status text.
int Update_Reject(const QString &path, MinisignCheck why);
constexpr int Update_Text_WhyBase = 32728; // + the MinisignCheck value

// Filled by the program: the desktop's opener and the program's end.
struct UpdateHooks {
    std::function<bool(const QString &path)> openFile;
    std::function<void(int cause)> exitProgram;
    std::function<void(const QString &line)> log;
};
UpdateHooks &updateHooks();

// The operator answered the question: on Yes the verified archive is opened
// (never executed by us), then the program ends with cause 2. Returns the
// status text (0 when nothing to show).
int Update_Answer(bool yes, const QString &archivePath);

} // namespace qm::admin

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>

class QFile;
class QNetworkAccessManager;
#include <QNetworkReply>

namespace qm::admin {

struct UpdateFetchResult {
    bool ok = false;
    int text = 0;        // status text number when not ok
    int httpStatus = 0;
    qint64 bytes = 0;
    qint64 length = -1;   // the announced "Content-Length" (-1: none)
    QString lastModified; // the answer's "Last-Modified", as sent
};

// One download into "<temp>/<name>.part", renamed to "<temp>/<name>" only
// when the answer's status was good and its length complete. Redirects are
// not followed. A failure or a cancel deletes the part.
class UpdateFetch : public QObject {
    Q_OBJECT
public:
    explicit UpdateFetch(QNetworkAccessManager &nam, QObject *parent = nullptr);
    ~UpdateFetch() override;
    void setSslConfiguration(const QSslConfiguration &config) { ssl_ = config; hasSsl_ = true; }
    void start(const QUrl &url, const QString &tempDir, const QString &fileName, qint64 maxBytes);
    // The answer's header only (a HEAD request): nothing is stored. Good
    // only with a 2xx status and a numeric "Content-Length" of at most
    // maxBytes, which comes back as the result's length.
    void head(const QUrl &url, qint64 maxBytes);
    void cancel();
    bool busy() const { return reply_ != nullptr; }

signals:
    void progress(qint64 received, qint64 total);
    void finished(const qm::admin::UpdateFetchResult &result);

private:
    void onReadyRead();
    void onFinished();
    void onHeadFinished(QNetworkReply *reply);
    void send(const QUrl &url, bool head);
    void fail(int text, int status);

    QNetworkAccessManager &nam_;
    QSslConfiguration ssl_;
    bool hasSsl_ = false;
    QPointer<QNetworkReply> reply_;
    QFile *part_ = nullptr;
    QString finalPath_;
    qint64 maxBytes_ = 0;
    qint64 received_ = 0;
    bool cancelled_ = false;
    bool tooLarge_ = false;
    bool head_ = false;
};

} // namespace qm::admin
