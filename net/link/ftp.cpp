/*
 * Carries out FTP logins, size queries, deletes, renames, uploads and downloads through libcurl,
 * as calls that block their caller while the Qt event loop keeps turning. The public functions
 * fill an Op and hand it to FtpSession::run, which drives libcurl from socket notifiers and timers
 * and returns an Outcome. FtpState holds what the calls share: account, login flag, sizes and the
 * server's last reply. QM_Net_FtpConnect has to succeed first, because the other operations refuse
 * to work until Ftp_Ready is 1. Both downloads call QM_Net_FtpSize before retrieve, which relies
 * on the Ftp_Size it leaves.
 */
#include "net/link/ftp.h"

#include "net/link/groups.h"
#include "net/link/netlog.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "platform/context.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "services/filemsg.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <curl/curl.h>

#include <cmath>
#include <fcntl.h>
#include <map>

namespace qm::net {

namespace {

QString text(int n) { return QM_ProPlay_Lang_Text(n); }

// libcurl's receive and send buffers of a transfer.
constexpr long Ftp_IoBuffer = 256 * 1024;
// A retrieve hands its pages to the disk every this many bytes.
constexpr qint64 Ftp_WritebackStep = qint64(8) << 20;

// Busy is the stop signal: a zero on either of the two links ends the operation in progress. The
// store callback asks this between two pieces.
bool busyOff()
{
    return Net_LinkAt(0).Busy == 0 || Net_LinkAt(1).Busy == 0;
}
QString crlf() { return QStringLiteral("\r\n"); }

void logRed(const QString &line)
{
    Net_Info(netLink().Net_TabCur, 2, line);
}

} // namespace

// One easy handle and one multi handle for the program's login; the multi
// handle keeps the control connection between operations.
class FtpSession {
public:
    // Both callbacks receive the raw this pointer, so a session must stay at one address for its
    // whole life; FtpState therefore owns it through a pointer.
    FtpSession()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
        easy = curl_easy_init();
        curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &FtpSession::onSocket);
        curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &FtpSession::onTimer);
        curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
        timer.setSingleShot(true);
        // CURL_SOCKET_TIMEOUT names no socket: it tells libcurl that the delay it asked for
        // through onTimer is over.
        QObject::connect(&timer, &QTimer::timeout, [this] { action(CURL_SOCKET_TIMEOUT, 0); });
    }
    ~FtpSession()
    {
        // The notifiers go before the handles, so that none still watches a socket number when
        // libcurl closes it. The easy handle is then released before the multi handle.
        notifiers.clear();
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
    }

    // What an operation hands to the transfer.
    struct Op {
        QString url;
        // No file data is moved. With a folder URL this logs in and changes folder; with a file
        // URL it also asks for the file's size.
        bool nobody = false;
        bool upload = false;
        // Must equal the number of bytes that read will deliver, since libcurl is told it in
        // advance.
        int64_t uploadSize = 0;
        QStringList quote;          // commands after the transfer's own
        // Returning fewer bytes than were given makes libcurl end the transfer with an error.
        std::function<size_t(const char *, size_t)> write;  // retrieve: bytes in; returns bytes taken
        // Returning 0 means the end of the data; CURL_READFUNC_ABORT makes the transfer fail.
        std::function<size_t(char *, size_t)> read;          // store: bytes out
        bool wantFileSize = false;
    };

    // code decides success. reply is the last response code libcurl got, 0 when there was none;
    // size stays -1 when the server gave no length; entryPath is the folder the server reported
    // after the login.
    struct Outcome {
        CURLcode code = CURLE_OK;
        long reply = 0;
        bool aborted = false;
        int64_t size = -1;
        QString entryPath;
    };

    // Set for the duration of run. The nested event loop can deliver events that start another
    // operation, and there is only one easy handle, so callers look at this first.
    bool running = false;

    // Sets up the easy handle afresh, adds it to the multi handle and waits in a local event loop
    // until collect sees the end or Busy is cleared. op is used by reference from the callbacks,
    // so it has to outlive the call. A nested call gets CURLE_AGAIN and touches nothing.
    Outcome run(const Op &op)
    {
        Outcome out;
        if (running) {
            out.code = CURLE_AGAIN;
            return out;
        }
        running = true;
        curlRef = &op;
        FtpState &st = ftp();
        NetLinkState &nl = netLink();
        // The reset clears the options of the previous operation, such as NOBODY or UPLOAD, but
        // not the open connections, so the login can be used again.
        curl_easy_reset(easy);
        const QByteArray url = op.url.toUtf8();
        const QByteArray user = st.Ftp_User.toUtf8();
        const QByteArray pass = st.Ftp_Password.toUtf8();
        const QByteArray caFile = QFile::encodeName(st.Ftp_CaFile);
        curl_easy_setopt(easy, CURLOPT_URL, url.constData());
        curl_easy_setopt(easy, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, pass.constData());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // Big reads and sends: each one is a turn of the event loop.
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, long(Ftp_IoBuffer));
        curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, long(Ftp_IoBuffer));
        // The address in the server's PASV reply is ignored and the data connection goes to the
        // host of the control connection; a server behind address translation may report an
        // address that cannot be reached.
        curl_easy_setopt(easy, CURLOPT_FTP_SKIP_PASV_IP, 1L);
        curl_easy_setopt(easy, CURLOPT_FTP_USE_EPSV, 0L);
        // The whole folder path goes out in one CWD command instead of one for each path part.
        curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
        if (st.Ftp_Tls) {
            // TLS is required for the control and the data connection: a server without it makes
            // the operation fail instead of going on in plain text. Without a CA file of its own,
            // libcurl uses its default certificates.
            curl_easy_setopt(easy, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
            if (!st.Ftp_CaFile.isEmpty())
                curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.constData());
        }
        // Net_TimeOut is in milliseconds and counts as at least 1000. The options in seconds are
        // rounded up: 2500 gives a stall limit of (2500 + 999) / 1000 = 3 s and a reply limit of
        // (2500 + 5999) / 1000 = 8 s.
        const long timeout = std::max<long>(1000, nl.Net_TimeOut);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeout + 3000);
        curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, (timeout + 5000 + 999) / 1000);
        // A transfer that stalls for one time-out ends.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max<long>(1, (timeout + 999) / 1000));
        curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &FtpSession::onDebug);
        curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
        // libcurl calls the debug function only in verbose mode, and onDebug is where
        // Ftp_LastReply and Ftp_LastCode come from.
        curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
        // Without this libcurl would not call onProgress.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &FtpSession::onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &FtpSession::onWrite);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &FtpSession::onRead);
        curl_easy_setopt(easy, CURLOPT_READDATA, this);
        if (op.nobody)
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        if (op.upload) {
            curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(op.uploadSize));
        }
        curl_slist *quote = nullptr;
        std::vector<QByteArray> quoteBytes;
        for (const QString &q : op.quote) {
            quoteBytes.push_back(q.toUtf8());
            // curl_slist_append copies the string and returns the head of the list, which has to
            // be kept for the release at the end.
            quote = curl_slist_append(quote, quoteBytes.back().constData());
        }
        if (quote)
            curl_easy_setopt(easy, CURLOPT_POSTQUOTE, quote);

        // The flags are cleared before the handle is added, because from then on the callbacks may
        // set them.
        done = false;
        result = CURLE_OK;
        aborted = false;
        QEventLoop loop;
        loopRef = &loop;
        QTimer watch;
        // Every 20 ms the watch looks for a stop and otherwise lets sweep drive the transfer, so a
        // stop is noticed even when the server is silent.
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [this, &loop] {
            if (busyCleared()) {
                aborted = true;
                loop.quit();
                return;
            }
            sweep();
        });
        curl_multi_add_handle(multi, easy);
        watch.start();
        // Busy may already be cleared before the loop starts; the handle has been added by then,
        // so the branch below takes it out again.
        if (busyCleared())
            aborted = true;
        else if (!done)
            loop.exec();
        watch.stop();
        loopRef = nullptr;
        // When done is set, collect has already removed the handle. Otherwise the loop was left by
        // a stop, and the handle must come out here before it can be reset and added again.
        if (!done) {
            // The running transfer is dropped with its connection.
            curl_multi_remove_handle(multi, easy);
            timer.stop();
            out.aborted = true;
            out.code = CURLE_ABORTED_BY_CALLBACK;
        } else {
            out.code = result;
        }
        // These values are read after the transfer but before the next curl_easy_reset. They are
        // fetched after a failure too, since failed and the callers judge by the reply code.
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &out.reply);
        curl_off_t len = -1;
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len) == CURLE_OK)
            out.size = len;
        const char *entry = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
            out.entryPath = QString::fromUtf8(entry);
        if (aborted)
            out.aborted = true;
        // The easy handle keeps only a pointer to the list, so the option is cleared before the
        // list is freed.
        curl_easy_setopt(easy, CURLOPT_POSTQUOTE, nullptr);
        curl_slist_free_all(quote);
        curlRef = nullptr;
        running = false;
        return out;
    }

private:
    CURLM *multi = nullptr;
    CURL *easy = nullptr;
    QTimer timer;
    // For each socket the read notifier comes first and the write notifier second; either is empty
    // when libcurl does not wait for that direction.
    std::map<curl_socket_t, std::pair<std::unique_ptr<QSocketNotifier>, std::unique_ptr<QSocketNotifier>>> notifiers;
    // The operation in progress, for onWrite and onRead; null outside run.
    const Op *curlRef = nullptr;
    QEventLoop *loopRef = nullptr;
    bool done = false;
    bool aborted = false;
    CURLcode result = CURLE_OK;

    static bool busyCleared()
    {
        return Net_LinkAt(0).Busy == 0 || Net_LinkAt(1).Busy == 0;
    }

    // Reports one socket event or a time-out to libcurl. collect follows directly, because this
    // very call may have finished the transfer.
    void action(curl_socket_t s, int ev)
    {
        int runningHandles = 0;
        curl_multi_socket_action(multi, s, ev, &runningHandles);
        collect();
    }

    // Takes libcurl's finished messages. The result is copied before the handle is removed, since
    // the message is no longer valid after that; then the waiting loop in run is told to quit.
    void collect()
    {
        int left = 0;
        while (CURLMsg *m = curl_multi_info_read(multi, &left)) {
            if (m->msg == CURLMSG_DONE && m->easy_handle == easy) {
                result = m->data.result;
                curl_multi_remove_handle(multi, easy);
                done = true;
                if (loopRef)
                    loopRef->quit();
            }
        }
    }

    // libcurl can change its sockets from inside a notifier's own activated signal, so the
    // notifier is switched off at once but deleted only when control is back in an event loop.
    static void dropLater(std::unique_ptr<QSocketNotifier> &n)
    {
        if (n) {
            n->setEnabled(false);
            n.release()->deleteLater();
        }
    }

    // libcurl calls this when it wants to watch a socket differently. The map entry is rebuilt to
    // match what, and CURL_POLL_REMOVE leaves none.
    static int onSocket(CURL *, curl_socket_t s, int what, void *userp, void *)
    {
        auto *self = static_cast<FtpSession *>(userp);
        // Fresh notifiers on every change: a socket number that libcurl
        // reuses for a new connection never meets a notifier of the old one.
        auto found = self->notifiers.find(s);
        if (found != self->notifiers.end()) {
            dropLater(found->second.first);
            dropLater(found->second.second);
            self->notifiers.erase(found);
        }
        if (what == CURL_POLL_REMOVE)
            return 0;
        auto &pair = self->notifiers[s];
        if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) {
            pair.first = std::make_unique<QSocketNotifier>(qintptr(s), QSocketNotifier::Read);
            QObject::connect(pair.first.get(), &QSocketNotifier::activated,
                             [self, s] { self->action(s, CURL_CSELECT_IN); });
        }
        if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) {
            pair.second = std::make_unique<QSocketNotifier>(qintptr(s), QSocketNotifier::Write);
            QObject::connect(pair.second.get(), &QSocketNotifier::activated,
                             [self, s] { self->action(s, CURL_CSELECT_OUT); });
        }
        return 0;
    }

    // Lets libcurl look at every transfer itself: libcurl does not always
    // report the data connection of a passive transfer while its connect is
    // in progress, so a timer drives it as well.
    void sweep()
    {
        int runningHandles = 0;
        curl_multi_perform(multi, &runningHandles);
        collect();
    }

    // libcurl sets its single time-out here: a negative value cancels it, 0 fires at the next turn
    // of the event loop. The cap of 2^30 ms keeps the value within an int.
    static int onTimer(CURLM *, long timeoutMs, void *userp)
    {
        auto *self = static_cast<FtpSession *>(userp);
        if (timeoutMs < 0)
            self->timer.stop();
        else
            self->timer.start(int(std::min<long>(timeoutMs, 1L << 30)));
        return 0;
    }

    // Picks the server's replies out of libcurl's log. Other kinds of log data, among them the
    // commands sent, are passed over.
    static int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *userp)
    {
        if (type != CURLINFO_HEADER_IN)
            return 0;
        auto *self = static_cast<FtpSession *>(userp);
        (void)self;
        FtpState &st = ftp();
        QString line = QString::fromUtf8(data, qsizetype(size));
        while (line.endsWith(u'\n') || line.endsWith(u'\r'))
            line.chop(1);
        // A line counts as a reply when it begins with three digits: "550 No such file" gives code
        // 550 and the whole line as text. Later lines replace earlier ones, so the last such line
        // of a longer reply stays.
        if (line.size() >= 3 && line[0].isDigit() && line[1].isDigit() && line[2].isDigit()) {
            st.Ftp_LastCode = line.left(3).toInt();
            st.Ftp_LastReply = line;
        }
        return 0;
    }

    // A nonzero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
    static int onProgress(void *, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return busyCleared() ? 1 : 0;
    }

    static size_t onWrite(char *data, size_t, size_t n, void *userp)
    {
        auto *self = static_cast<FtpSession *>(userp);
        // Bytes of an operation without a write function are reported as taken and thrown away; a
        // smaller number would be an error to libcurl.
        if (!self->curlRef || !self->curlRef->write)
            return n;
        return self->curlRef->write(data, n);
    }

    static size_t onRead(char *data, size_t size, size_t n, void *userp)
    {
        auto *self = static_cast<FtpSession *>(userp);
        if (!self->curlRef || !self->curlRef->read)
            return 0;
        return self->curlRef->read(data, size * n);
    }
};

// Constructor and destructor stand after FtpSession because the session member can destroy its
// object only where that type is complete.
FtpState::FtpState() = default;
FtpState::~FtpState() = default;

FtpState &ftp() { return ctx().get<FtpState>(); }

namespace {

// Builds the session at first use and again after a reset, so dropping the pointer is enough to
// force a new connection.
FtpSession &session()
{
    FtpState &st = ftp();
    if (!st.session)
        st.session = std::make_unique<FtpSession>();
    return *st.session;
}

// Turns a folder path into the path part of an FTP URL. A leading slash becomes %2F, which makes
// the path absolute; without it the path is relative to the login folder. "/a b\c" as a directory
// gives "%2Fa%20b/c/", and an empty path stays empty.
QString encodePath(const QString &path, bool directory)
{
    QString out;
    QString p = path;
    p.replace(u'\\', u'/');
    if (p.startsWith(u'/'))
        out += QStringLiteral("%2F");
    const QStringList parts = p.split(u'/', Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += u'/';
        out += QString::fromLatin1(QUrl::toPercentEncoding(parts[i]));
    }
    // The closing slash marks the URL as a folder; without it libcurl would take the last part for
    // a file name.
    if (directory && !out.isEmpty() && !out.endsWith(u'/'))
        out += u'/';
    return out;
}

QString baseUrl()
{
    const FtpState &st = ftp();
    QString host = st.Ftp_Host;
    // An IPv6 address needs brackets in a URL, or its colons would run into the port: ::1 becomes
    // [::1].
    if (host.contains(u':') && !host.startsWith(u'['))
        host = u'[' + host + u']';
    return QStringLiteral("ftp://") + host + u':' + QString::number(st.Ftp_Port) + u'/';
}

QString folderUrl() { return baseUrl() + encodePath(ftp().Ftp_Folder, true); }

// A name that would carry a second command or leave the folder is refused.
bool nameOk(const QString &name)
{
    // Delete and rename put names into commands without any encoding, where a line break would end
    // the command early.
    return !name.isEmpty() && !name.contains(u'\r') && !name.contains(u'\n') && !name.contains(QChar(0));
}

QString fileUrl(const QString &name)
{
    // Slashes are left unencoded and remain path separators, while other special characters are
    // escaped: "x/a#1.txt" becomes "x/a%231.txt".
    return folderUrl() + QString::fromLatin1(QUrl::toPercentEncoding(name, "/"));
}

// Rounds to the nearest percent, so 997 of 1000 bytes already shows 100. An unknown or zero size
// gives 0 instead of a division by zero.
int percentOf(int64_t done, int64_t size)
{
    if (size <= 0)
        return 0;
    return int(std::lround(double(done) / double(size) * 100.0));
}

// A failure of the login or of a transfer: the server's reply (or libcurl's
// reason) becomes the status line, logged in red; the login is dropped.
void failed(const FtpSession::Outcome &o)
{
    FtpState &st = ftp();
    QString why;
    if (o.aborted)
        why = text(2808) + QString::fromUtf8(curl_easy_strerror(CURLE_ABORTED_BY_CALLBACK));
    else if (o.reply >= 400 && !st.Ftp_LastReply.isEmpty())
        why = st.Ftp_LastReply;
    else
        why = text(2808) + QString::fromUtf8(curl_easy_strerror(o.code));
    sys().Net_Message = why + crlf();
    logRed(why + crlf());
    // Clearing the flag forces a new QM_Net_FtpConnect before the next operation. The session
    // object itself is kept, and the next connect can use it again.
    st.Ftp_Ready = 0;
    Net_LinkAt(0).Reply = 0;
    Net_LinkAt(1).Reply = 0;
}

void showProgress(const QString &name, int64_t done, int64_t size)
{
    sys().Net_Message = Ftp_ProgressText(name, done, size);
    if (sys().Sys_WorkMode == 5) {
        if (netLog().hooks.Receiver_Info)
            netLog().hooks.Receiver_Info(sys().Net_Message);
    }
    const float fraction = size > 0 ? float(double(done) / double(size)) : 0.0f;
    QM_Net_Progress(fraction, QString::number(percentOf(done, size)) + u'%');
}

bool loggedIn() { return ftp().Ftp_Ready == 1; }

} // namespace

// For "a.bin", 128 and 512 the text is "a.bin 25% ", a line break, and " ( 128/512 Bytes) ". The C
// locale keeps the numbers independent of the user's language.
QString Ftp_ProgressText(const QString &name, int64_t done, int64_t size)
{
    const QLocale c = QLocale::c();
    return name + u' ' + QString::number(percentOf(done, size)) + QStringLiteral("% ") + crlf() + QStringLiteral(" ( ")
           + c.toString(qlonglong(done)) + u'/' + c.toString(qlonglong(size)) + QStringLiteral(" Bytes) ");
}

// Reads the fallback account. Port 0 means none was given, and the password is not trimmed because
// spaces can belong to it.
FtpAccount Ftp_DefaultAccount()
{
    const QString ini = Lang_IniPlayPath();
    const QString sec = QStringLiteral("FtpDefault");
    FtpAccount a;
    a.host = ini::getString(ini, sec, QStringLiteral("Host"), QString()).trimmed();
    a.port = ini::getInt(ini, sec, QStringLiteral("Port"), 0);
    a.user = ini::getString(ini, sec, QStringLiteral("User"), QString()).trimmed();
    a.password = ini::getString(ini, sec, QStringLiteral("Password"), QString());
    a.folder = ini::getString(ini, sec, QStringLiteral("Folder"), QString()).trimmed();
    return a;
}

QString Ftp_ProgramName()
{
    const FtpState &st = ftp();
    if (!st.Ftp_ProgramName.isEmpty())
        return st.Ftp_ProgramName;
    return Net_PasswordProgram();
}

bool Ftp_TlsWanted()
{
    return ini::getInt(Lang_IniPlayPath(), QStringLiteral("Linux"), QStringLiteral("FtpTls"), 0) == 1;
}

// Destroying the session closes its control connection; the account fields stay in FtpState.
void QM_Net_FtpClose()
{
    FtpState &st = ftp();
    st.Ftp_Ready = 0;
    st.session.reset();
}

// Works out the account, then logs in and changes to the folder. It can be called again while
// logged in: the same operation then checks that the login still works, without the connecting
// message. entry is used only in work mode 5, where it selects the station.
bool QM_Net_FtpConnect(int entry)
{
    FtpState &st = ftp();
    NetLinkState &nl = netLink();
    SysGlobals &g = sys();
    // Failure is assumed from the start and withdrawn only at the end, so that the early returns
    // leave it set.
    nl.Net_Failed = 1;
    st.Ftp_Transfer = 0;
    st.Ftp_Size = 0;
    // Both links have to be busy before run starts, since a zero in either would stop the login at
    // once.
    Net_LinkAt(0).Busy = 1;
    Net_LinkAt(1).Busy = 1;
    const QString tag = text(30980);

    if (session().running) {
        nl.Net_Result = tag + text(30982) + text(2808);
        g.Net_Message = nl.Net_Result;
        return false;
    }

    const QString &setting = g.Net_Setting;
    FtpAccount acc;
    acc.host = Net_Field(setting, setting_col::FtpServer).trimmed();
    acc.port = Net_SettingNumber(setting, setting_col::FtpPort);
    acc.user = Net_Field(setting, setting_col::FtpUser).trimmed();
    acc.password = Net_Field(setting, setting_col::FtpPassword);
    if (acc.password.isEmpty()) {
        // The settings file keeps it blank: the credential store holds it.
        QString withStored = setting;
        // The call works on a copy, and only the password field is taken from it.
        Net_Setting_PasswordFromStore(withStored, Ftp_ProgramName());
        acc.password = Net_Field(withStored, setting_col::FtpPassword);
    }
    acc.folder = Net_Field(setting, setting_col::FtpFolder).trimmed();
    if (g.Sys_WorkMode == 5) {
        if (entry < 0 || entry > Max_NetStation) {
            nl.Net_Result = tag + text(2808) + QStringLiteral("entry ") + QString::number(entry);
            g.Net_Message = nl.Net_Result;
            return false;
        }
        GroupState &gs = groups();
        const int cur = nl.Net_CurGroup;
        // Group 0 and numbers past the list have no station to look up, so the folder of the
        // setting stays. A station's own folder replaces it only when not empty.
        if (cur >= 1 && cur < int(gs.Net_Group.size())) {
            const QString own = Net_Field(gs.Net_Group[size_t(cur)].StationInfo[size_t(entry)], station_col::RelayFolder).trimmed();
            if (!own.isEmpty())
                acc.folder = own;
        }
    }
    if (acc.port <= 0)
        acc.port = 21;
    const FtpAccount def = Ftp_DefaultAccount();
    if (acc.host.isEmpty()) {
        acc.host = def.host;
        // 21 stands for a port that was not given, so the default account's port may replace it,
        // but only together with its host. With a default port of 2121, a blank port becomes 2121
        // while 2200 stays 2200.
        if (def.port > 0 && acc.port == 21)
            acc.port = def.port;
    }
    // The default user, password and folder fill gaps only when the server is the default one, so
    // that these credentials are not sent to another host.
    if (!def.host.isEmpty() && acc.host == def.host) {
        if (acc.user.isEmpty())
            acc.user = def.user;
        if (acc.password.isEmpty())
            acc.password = def.password;
        if (acc.folder.isEmpty())
            acc.folder = def.folder;
    }
    const bool tls = Ftp_TlsWanted();
    const QString caFile = ini::getString(Lang_IniPlayPath(), QStringLiteral("Linux"), QStringLiteral("FtpCaFile"),
                                          QString(), 4096).trimmed();
    // A changed account or security drops the login.
    if (acc.host != st.Ftp_Host || acc.port != st.Ftp_Port || acc.user != st.Ftp_User
        || acc.password != st.Ftp_Password || tls != st.Ftp_Tls || caFile != st.Ftp_CaFile) {
        st.Ftp_Ready = 0;
        st.session.reset();
    }
    st.Ftp_Host = acc.host;
    st.Ftp_Port = acc.port;
    st.Ftp_User = acc.user;
    st.Ftp_Password = acc.password;
    // The folder is left out of the comparison above: it only changes the URLs, so a new folder
    // does not cost a new login.
    st.Ftp_Folder = acc.folder;
    st.Ftp_Tls = tls;
    st.Ftp_CaFile = caFile;
    const bool probe = st.Ftp_Ready == 1;
    if (!probe) {
        st.Ftp_HomeFolder.clear();
        g.Net_Message = tag + text(30981) + QStringLiteral("FTP IP:") + acc.host + QStringLiteral(" PORT:")
                        + QString::number(acc.port) + crlf();
        Net_Info(nl.Net_TestMode == 1 ? 1 : 0, 3, g.Net_Message);
    }
    if (acc.host.isEmpty()) {
        nl.Net_Result = tag + text(30982) + g.Net_Message;
        g.Net_Message = nl.Net_Result;
        return false;
    }
    // The flag stays 0 while the login runs, so an operation started from the nested event loop
    // finds no login.
    st.Ftp_Ready = 0;
    st.Ftp_Command = QStringLiteral("CONN");
    st.Ftp_LastReply.clear();
    st.Ftp_LastCode = 0;
    FtpSession::Op op;
    op.url = folderUrl();
    op.nobody = true;
    const FtpSession::Outcome o = session().run(op);
    if (o.code != CURLE_OK) {
        failed(o);
        nl.Net_Result = tag + text(30982) + g.Net_Message;
        g.Net_Message = nl.Net_Result;
        // Reply 530 means that the server refused the login. The session goes, so the next attempt
        // starts on a new connection.
        if (o.reply == 530 || o.code == CURLE_LOGIN_DENIED)
            st.session.reset();
        return false;
    }
    // An empty folder logged in to the server's starting folder. Once that folder is known, it
    // takes the place of the empty one for later URLs.
    if (st.Ftp_HomeFolder.isEmpty()) {
        st.Ftp_HomeFolder = o.entryPath;
        if (st.Ftp_Folder.isEmpty())
            st.Ftp_Folder = st.Ftp_HomeFolder;
    }
    st.Ftp_Ready = 1;
    nl.Net_Result = tag + text(30983);
    g.Net_Message = nl.Net_Result;
    nl.Net_Failed = 0;
    Net_LinkAt(0).Reply = 1;
    return true;
}

// Returns 1 with the size in Ftp_Size, 2 when the server answered but gave no size, and 0 on a
// failure or when no query could be made.
int16_t QM_Net_FtpSize(const QString &name)
{
    FtpState &st = ftp();
    st.Ftp_Command = QStringLiteral("SIZE");
    st.Ftp_Transfer = 0;
    st.Ftp_Size = 0;
    if (!loggedIn() || !nameOk(name) || session().running)
        return 0;
    FtpSession::Op op;
    op.url = fileUrl(name);
    op.nobody = true;
    const FtpSession::Outcome o = session().run(op);
    if (o.code == CURLE_OK && o.size >= 0) {
        st.Ftp_Size = o.size;
        Net_LinkAt(0).Reply = 1;
        return 1;
    }
    // A refusal such as 550 concerns only the file, so the login is kept and the result is 2. 530
    // concerns the login and 421 is outside the 5xx range, so both go to failed and give 0.
    if (!o.aborted && (o.code == CURLE_REMOTE_FILE_NOT_FOUND || (o.code == CURLE_OK && o.size < 0)
                       || (o.reply >= 500 && o.reply < 600 && o.reply != 530))) {
        Net_LinkAt(0).Reply = 2;
        return 2;
    }
    failed(o);
    return 0;
}

// Returns 1 when deleted, 2 when the server refused the command with the login kept, and 0
// otherwise.
int16_t QM_Net_FtpDelete(const QString &name)
{
    FtpState &st = ftp();
    st.Ftp_Command = QStringLiteral("DELE");
    st.Ftp_Transfer = 0;
    if (!loggedIn() || !nameOk(name) || session().running)
        return 0;
    FtpSession::Op op;
    // The URL names the folder and not the file: libcurl changes to it first, and the command
    // after it uses the name relative to that folder.
    op.url = folderUrl();
    op.nobody = true;
    op.quote = {QStringLiteral("DELE ") + name};
    const FtpSession::Outcome o = session().run(op);
    if (o.code == CURLE_OK)
        return 1;
    if (!o.aborted && o.code == CURLE_QUOTE_ERROR && o.reply != 530)
        return 2;
    failed(o);
    return 0;
}

int16_t QM_Net_FtpRename(const QString &from, const QString &to)
{
    FtpState &st = ftp();
    st.Ftp_Command = QStringLiteral("RNFR");
    st.Ftp_Transfer = 0;
    if (!loggedIn() || !nameOk(from) || !nameOk(to) || session().running)
        return 0;
    FtpSession::Op op;
    op.url = folderUrl();
    op.nobody = true;
    // The order matters: RNTO is valid only straight after an accepted RNFR. libcurl stops at the
    // first refused command, so RNTO is not sent when RNFR fails.
    op.quote = {QStringLiteral("RNFR ") + from, QStringLiteral("RNTO ") + to};
    const FtpSession::Outcome o = session().run(op);
    if (o.code == CURLE_OK)
        return 1;
    // Unlike a delete, a rename refused by the server counts as a failure here and clears the
    // login flag.
    failed(o);
    return 0;
}

namespace {

// Stores bytes given by `read` as the server file; pieces of Net_ChunkSize
// with the upload progress when `progressName` is not empty.
bool store(const QString &name, int64_t size, const std::function<qint64(char *, qint64)> &read,
           const QString &progressName)
{
    FtpState &st = ftp();
    st.Ftp_Command = QStringLiteral("STOR");
    st.Ftp_Transfer = 1;
    // At least 1, because a piece of 0 bytes would look like a failed read in the callback.
    const int64_t chunk = std::max<int32_t>(1, netSettings().Net_ChunkSize);
    int64_t sent = 0;
    bool readFailed = false;
    FtpSession::Op op;
    op.url = fileUrl(name);
    op.upload = true;
    op.uploadSize = size;
    op.read = [&](char *buf, size_t room) -> size_t {
        // libcurl sends what one call gives: the call fills its whole
        // buffer, piece by piece, each piece with its progress.
        size_t given = 0;
        while (given < room && sent < size) {
            // A piece is limited by the room left, the piece size and the bytes still due. With a
            // room of 262,144 and pieces of 100,000, one call reads 100,000, 100,000 and 62,144
            // bytes.
            const qint64 want = std::min<qint64>({qint64(room - given), chunk, size - sent});
            const qint64 got = read(buf + given, want);
            if (got <= 0) {
                readFailed = true;
                return CURL_READFUNC_ABORT;
            }
            sent += got;
            given += size_t(got);
            if (!progressName.isEmpty())
                showProgress(progressName, sent, size);
            if (busyOff())
                break; // the abort follows at libcurl's next look
        }
        return given;
    };
    const FtpSession::Outcome o = session().run(op);
    st.Ftp_Transfer = 0;
    // A size of 0 passes all three checks: the callback returns 0 at once and an empty file is
    // stored. A stop by the user only clears the login flag, without an error from the server in
    // the status line.
    if (o.code != CURLE_OK || readFailed || sent != size) {
        if (!o.aborted)
            failed(o);
        else
            st.Ftp_Ready = 0;
        return false;
    }
    Net_LinkAt(1).Reply = 1;
    return true;
}

} // namespace

bool QM_Net_FtpUpload(int16_t check, const QString &name, const QString &folder, const QString &remote)
{
    FtpState &st = ftp();
    SysGlobals &g = sys();
    const QString path = folder + name;
    const QString target = remote.isEmpty() ? name : remote;
    if (!loggedIn() || !nameOk(name) || !nameOk(target) || session().running) {
        logRed(text(2808) + name + crlf());
        return false;
    }
    QFile f;
    if (const file::Result opened = file::openRegular(path, file::Any_Size, f); !opened.ok()) {
        logRed(text(2808) + QM_File_ErrorText(opened, file::Any_Size) + name + crlf());
        return false;
    }
    const int64_t size = f.size();
    // Only the sizes are compared: a server file of equal length counts as already uploaded,
    // whatever it contains.
    if (check == 1 && QM_Net_FtpSize(target) == 1 && st.Ftp_Size == size) {
        g.Net_Message = text(30984) + name;
        return true;
    }
    // Set again here because the query above has overwritten Ftp_Size with the server's value or
    // 0.
    st.Ftp_Size = size;
    // A read that returns 0 or -1 before size bytes were read, as when the file has shrunk
    // meanwhile, ends the upload as failed.
    const bool ok = store(target, size, [&](char *buf, qint64 n) { return f.read(buf, n); }, name);
    QM_Net_Progress(0.0f, QString());
    if (!ok) {
        logRed(text(2808) + name + crlf());
        return false;
    }
    g.Net_Message = text(30984) + name;
    return true;
}

bool QM_NetZTimeClock_FtpPut(int32_t count, const QString &name, const QByteArray &bytes)
{
    if (!loggedIn() || !nameOk(name) || session().running)
        return false;
    // count is limited to the bytes at hand: 10 with 4 bytes stores 4. Zero or a negative count
    // stores an empty file.
    const int64_t size = count > 0 ? std::min<int64_t>(count, bytes.size()) : 0;
    int64_t pos = 0;
    // pos advances in step with the bytes that store counts as sent, so the copy stays inside
    // bytes. The empty progress name keeps the progress display out of it.
    return store(name, size, [&](char *buf, qint64 n) {
        const qint64 k = std::min<qint64>(n, size - pos);
        memcpy(buf, bytes.constData() + pos, size_t(k));
        pos += k;
        return k;
    }, QString());
}

namespace {

// Retrieves a server file of Ftp_Size bytes, handing the bytes to `sink`
// (false: stop). True when every byte came.
bool retrieve(const QString &name, const QString &progressName, const std::function<bool(const char *, qint64)> &sink)
{
    FtpState &st = ftp();
    st.Ftp_Command = QStringLiteral("RETR");
    st.Ftp_Transfer = 2;
    st.Ftp_Received = 0;
    bool sinkFailed = false;
    const int64_t size = st.Ftp_Size;
    const int64_t chunk = std::max<int32_t>(1, netSettings().Net_ChunkSize);
    FtpSession::Op op;
    op.url = fileUrl(name);
    op.write = [&](const char *data, size_t n) -> size_t {
        // Bytes that the sink refuses are not counted in Ftp_Received, and returning 0 makes
        // libcurl end the transfer.
        if (!sink(data, qint64(n))) {
            sinkFailed = true;
            return 0;
        }
        // Progress per piece of Net_ChunkSize, as an upload shows it; a
        // write that completes many pieces shows only where it ends.
        const int64_t before = st.Ftp_Received;
        st.Ftp_Received += int64_t(n);
        const int64_t last = st.Ftp_Received;
        // The last mark is the final byte or the last full piece. With pieces of 1000, a write
        // from 1500 to 4100 shows 2000, 3000 and 4000; one from 4100 to 4300 shows nothing,
        // because its last mark of 4000 is behind it.
        const int64_t lastMark = last >= size ? last : last / chunk * chunk;
        int64_t mark = (before / chunk + 1) * chunk;
        // More than 16 pieces in one write would flood the display, so the loop below is skipped
        // and only the last mark is shown.
        if ((lastMark - before) / chunk > 16)
            mark = lastMark;
        for (; mark < lastMark; mark += chunk)
            showProgress(progressName, mark, size);
        if (lastMark > before)
            showProgress(progressName, lastMark, size);
        return n;
    };
    const FtpSession::Outcome o = session().run(op);
    st.Ftp_Transfer = 0;
    if (o.code != CURLE_OK || sinkFailed) {
        // A refusal by the sink is a local matter, such as a full disk: the login flag stays set
        // and the status line gets no server error.
        if (!o.aborted && !sinkFailed)
            failed(o);
        else if (o.aborted)
            st.Ftp_Ready = 0;
        return false;
    }
    Net_LinkAt(1).Reply = 1;
    // A transfer that libcurl calls complete still fails here when its length differs from the
    // size asked for beforehand.
    return st.Ftp_Received == size;
}

} // namespace

bool QM_NetZTimeClock_FtpGet(int16_t check, const QString &name, const QString &folder)
{
    FtpState &st = ftp();
    SysGlobals &g = sys();
    const QString path = folder + name;
    st.Ftp_FileName = path;
    st.Ftp_Received = 0;
    st.Ftp_Buffer.clear();
    // This also sets Ftp_Size, which retrieve uses for the progress and for its final check.
    if (QM_Net_FtpSize(name) != 1) {
        logRed(text(2808) + text(2813) + name + crlf());
        return false;
    }
    // As with an upload, equal size is enough to skip the transfer; the contents are not compared.
    if (check == 1) {
        const QFileInfo fi(path);
        if (fi.exists() && fi.size() == st.Ftp_Size) {
            g.Net_Message = text(30985) + name;
            return true;
        }
    }
    // The bytes go to a temporary file beside the target, which takes its
    // place only when all of them came.
    if (const QString refused = file::refusedTarget(path); !refused.isEmpty()) {
        logRed(text(2808) + refused + path + crlf());
        return false;
    }
    QSaveFile out(path); // not from outside: what stands there was looked at just above
    // Without this fallback, open fails when no temporary file can be made, instead of writing
    // straight over the target.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        logRed(text(2808) + out.errorString() + path + crlf());
        return false;
    }
    // The file is made durable before it replaces the target; its pages go
    // to the disk while the transfer runs, so that little is left to wait
    // for at the end.
    qint64 queued = 0, written = 0;
    const bool ok = retrieve(name, path, [&](const char *d, qint64 n) {
        if (out.write(d, n) != n)
            return false;
        written += n;
        // After every 8 MiB or more, flush moves Qt's buffer to the kernel, and the call below
        // starts writing that range without waiting for it. If flush fails, queued stays put and
        // the range is included in the next attempt.
        if (written - queued >= Ftp_WritebackStep && out.flush()) {
            ::sync_file_range(out.handle(), queued, written - queued, SYNC_FILE_RANGE_WRITE);
            queued = written;
        }
        return true;
    });
    // commit runs only after a complete transfer. On any failure the temporary file is discarded
    // and an existing target stays as it was.
    if (!ok || !out.commit()) {
        out.cancelWriting();
        QM_Net_Progress(0.0f, QString());
        // After a failure Ftp_Size tells how many bytes came, no longer how large the server's
        // file is.
        if (st.Ftp_Received != st.Ftp_Size || !ok)
            st.Ftp_Size = st.Ftp_Received;
        logRed(text(2808) + path + crlf());
        return false;
    }
    QM_Net_Progress(0.0f, QString());
    g.Net_Message = text(30985) + path;
    return true;
}

// Fetches a server file into Ftp_Buffer instead of onto the disk, up to Ftp_BufferMax bytes. After
// a failed transfer the buffer can hold a partial file, so the return value decides whether it may
// be used.
bool QM_Net_FtpGetBuffer(const QString &name)
{
    FtpState &st = ftp();
    st.Ftp_FileName = name;
    st.Ftp_Received = 0;
    st.Ftp_Buffer.clear();
    if (QM_Net_FtpSize(name) != 1) {
        logRed(text(2808) + text(2813) + name + crlf());
        return false;
    }
    if (st.Ftp_Size > Ftp_BufferMax) {
        logRed(text(2808) + text(30986).arg(name).arg(Ftp_BufferMax) + crlf());
        return false;
    }
    st.Ftp_Buffer.reserve(qsizetype(st.Ftp_Size));
    const bool ok = retrieve(name, name, [&](const char *d, qint64 n) {
        // The size checked above was only what the server announced. This check holds the limit
        // even when more bytes arrive than that.
        if (st.Ftp_Buffer.size() + n > Ftp_BufferMax)
            return false;
        st.Ftp_Buffer.append(d, qsizetype(n));
        return true;
    });
    QM_Net_Progress(0.0f, QString());
    if (!ok) {
        st.Ftp_Size = st.Ftp_Received;
        logRed(text(2808) + name + crlf());
        return false;
    }
    sys().Net_Message = text(30985) + name;
    return true;
}

} // namespace qm::net
