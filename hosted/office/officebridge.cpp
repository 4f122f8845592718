/*
 * Turns office documents into PDFs and reads workbook measurements by driving a private
 * LibreOffice and a python script as child processes. An export call builds a JSON object and
 * hands it to request(), which starts the pair if needed, writes one line to a socket, reads one
 * line back and turns the reply or the failure into a status and a text. requestMutex_ lets one
 * request run at a time, while processMutex_ guards the process ids so that Quit() can kill the
 * children from another thread. After a time-out, a lost process or a reply that makes no sense,
 * both children are ended and the next request starts them afresh.
 */
#include "hosted/office/officebridge.h"

#include "hosted/office/officebridge_real.h"
#include "hosted/office/officebridge_reply.h"
#include "mainwin/office.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "platform/context.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "services/lang.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrl>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace qm::hosted::office {

namespace {

constexpr int Text_NotStarted = 30700; // LibreOffice could not be started ...: %1
constexpr int Text_TimedOut = 30701;   // ... did not answer within %1 seconds ...
constexpr int Text_Missing = 30702;    // The document does not exist: %1
constexpr int Text_Unreadable = 30703; // The document cannot be read: %1
constexpr int Text_Encrypted = 30704;  // ... protected by a password: %1
constexpr int Text_Failed = 30705;     // LibreOffice could not convert the document: %1
constexpr int Text_Lost = 30706;       // LibreOffice ended while converting ...
constexpr int Text_BadReply = 30707;   // ... a reply that cannot be read: %1

constexpr int kQuitWaitMs = 5000; // a polite quit's wait before the group is ended

using Clock = std::chrono::steady_clock;

// Milliseconds until deadline in the form poll() takes. A passed deadline gives 0, because a
// negative value would make poll() wait without end, and a very long one is cut to INT32_MAX
// instead of overflowing the int.
int msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : left > INT32_MAX ? INT32_MAX : int(left);
}

// Waits for pid to end, at most ms; true when it was reaped.
bool waitEnd(pid_t pid, int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
        // ECHILD means there is no such child left to wait for, so it counts as ended like a
        // successful reap.
        if (r == pid || (r < 0 && errno == ECHILD))
            return true;
        // The deadline is looked at after waitpid, so even a wait of 0 ms reaps a child that has
        // already ended.
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Whether pid still runs; an ended one is left unreaped, so that its id (and
// with it our group's) cannot pass to another process before the group is
// ended and reaped.
bool stillRuns(pid_t pid)
{
    if (pid <= 0)
        return false;
    siginfo_t info{};
    // WNOWAIT leaves the ended child in place as a zombie, which keeps its id taken. With WNOHANG
    // the call also succeeds when nothing has ended, and si_pid then stays 0, which is how a
    // running child is told from an ended one.
    if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    return info.si_pid == 0;
}

// Waits at most ms for pid to end, without reaping it.
void waitExit(pid_t pid, int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (stillRuns(pid) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// The environment of our children: without another python's settings.
std::vector<QByteArray> childEnvironment()
{
    std::vector<QByteArray> env;
    for (char **e = environ; e && *e; ++e) {
        const QByteArray kv(*e);
        if (kv.startsWith("PYTHONHOME=") || kv.startsWith("PYTHONPATH=") || kv.startsWith("PYTHONSTARTUP="))
            continue;
        env.push_back(kv);
    }
    return env;
}

// The argv or envp array for posix_spawnp, closed by the null pointer it needs. The pointers lead
// into the byte arrays of list, so list must outlive the result and stay unchanged while it is
// used.
std::vector<char *> pointers(std::vector<QByteArray> &list)
{
    std::vector<char *> p;
    for (QByteArray &b : list)
        p.push_back(b.data());
    p.push_back(nullptr);
    return p;
}

// Starts argv in process group pgid (0: a new group of its own) with stdin
// and stdout on io (-1: /dev/null) and stderr on errPath; 0 on failure.
pid_t spawn(const QStringList &argv, pid_t pgid, int io, const QString &errPath, QString &error)
{
    std::vector<QByteArray> args;
    for (const QString &a : argv)
        args.push_back(a.toLocal8Bit());
    std::vector<QByteArray> env = childEnvironment();
    std::vector<char *> argp = pointers(args);
    std::vector<char *> envp = pointers(env);

    posix_spawn_file_actions_t fa;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&fa);
    posix_spawnattr_init(&attr);
    const QByteArray err = errPath.toLocal8Bit();
    if (io >= 0) {
        // The socket pair is made close-on-exec, but dup2 clears that flag on the copies, so the
        // child keeps the socket as its stdin and stdout alone.
        posix_spawn_file_actions_adddup2(&fa, io, 0);
        posix_spawn_file_actions_adddup2(&fa, io, 1);
    } else {
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    }
    // Both children get the same log as stderr; O_APPEND puts each write at the end, so neither
    // overwrites the other's lines.
    posix_spawn_file_actions_addopen(&fa, 2, err.isEmpty() ? "/dev/null" : err.constData(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    // A new process group, and default signal handling (the program may
    // block or ignore signals that LibreOffice needs).
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // With pgid 0 the child leads a new group whose id is its own pid; ensureRunning() passes that
    // pid as pgid for the script, so one kill reaches both.
    posix_spawnattr_setpgroup(&attr, pgid);
    // The mask, the default signals and the group set above take effect only with their flags
    // named here.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so the message is made from rc and not from
    // errno.
    const int rc = posix_spawnp(&pid, argp[0], &fa, &attr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        error = QStringLiteral("%1: %2").arg(argv.value(0), QString::fromLocal8Bit(std::strerror(rc)));
        return 0;
    }
    return pid;
}

QString scriptBesideProgram()
{
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                     : QDir::currentPath();
    return QDir(dir).filePath(QStringLiteral("officebridge.py"));
}

} // namespace

// Looks the messages up once, when the bridge is made, so that request(), which may run on a
// worker thread, only has to fill in their placeholders.
BridgeTexts Bridge_Texts()
{
    BridgeTexts t;
    t.notStarted = QM_ProPlay_Lang_Text(Text_NotStarted);
    t.timedOut = QM_ProPlay_Lang_Text(Text_TimedOut);
    t.missing = QM_ProPlay_Lang_Text(Text_Missing);
    t.unreadable = QM_ProPlay_Lang_Text(Text_Unreadable);
    t.encrypted = QM_ProPlay_Lang_Text(Text_Encrypted);
    t.failed = QM_ProPlay_Lang_Text(Text_Failed);
    t.lost = QM_ProPlay_Lang_Text(Text_Lost);
    t.badReply = QM_ProPlay_Lang_Text(Text_BadReply);
    return t;
}

RealBridgeOptions Bridge_DefaultOptions()
{
    RealBridgeOptions o;
    // The same LibreOffice and python as the external editors' (another
    // profile and pipe, and no windows).
    o.soffice = mainwin::office().Soffice;
    o.python = mainwin::office().Python;
    o.script = scriptBesideProgram();
    o.profileDir = path::appPath() + QStringLiteral("temp/office/profile");
    const int seconds =
        ini::getInt(Lang_IniPlayPath(), QStringLiteral("Linux"), QStringLiteral("OfficeTimeout"), 30);
    // A setting of 0 or less falls back to 30 seconds, and a larger one is capped at a day so that
    // the product fits an int: 100000 becomes 86400 seconds, or 86400000 ms.
    o.timeoutMs = (seconds > 0 ? std::min(seconds, 24 * 3600) : 30) * 1000;
    return o;
}

// timeoutMs_ is read from options_ because the parameter has been moved from by then; this relies
// on options_ being declared before timeoutMs_ in the class.
RealOfficeBridge::RealOfficeBridge(RealBridgeOptions options, BridgeTexts texts)
    : options_(std::move(options)), texts_(std::move(texts)), timeoutMs_(options_.timeoutMs)
{
}

RealOfficeBridge::~RealOfficeBridge()
{
    Quit();
}

QString RealOfficeBridge::pipeName() const
{
    return pipe_;
}

// Sends the signals only; closing the socket and reaping are left to endGroup(). It takes
// processMutex_ and not requestMutex_, so Quit() can call it while a request on another thread is
// blocked in readLine(). The tests for an id above 0 matter: kill() with 0 would signal this
// program's own process group.
void RealOfficeBridge::killGroup()
{
    std::lock_guard<std::mutex> lock(processMutex_);
    // Our group only, and only while its leader is not reaped (its id cannot
    // have gone to another process).
    if (soffice_ > 0)
        ::kill(-soffice_, SIGKILL);
    if (python_ > 0)
        ::kill(python_, SIGKILL);
}

// Kills both children, reaps them and resets the state to "not running", which ensureRunning()
// takes as the sign to start again. It is called with requestMutex_ held, and may be called when
// nothing runs or only one child was started.
void RealOfficeBridge::endGroup()
{
    // This comes before the lock below because killGroup() takes the same mutex, which is not
    // recursive.
    killGroup();
    std::lock_guard<std::mutex> lock(processMutex_);
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    // Bytes left from the ended script must go, or the next script's first line would be read with
    // them in front.
    buffer_.clear();
    if (python_ > 0)
        waitEnd(python_, 10000);
    if (soffice_ > 0)
        waitEnd(soffice_, 10000);
    // The ids are cleared under the same lock that covered the reaping, so killGroup() cannot
    // signal an id that has already been given back to the system.
    python_ = 0;
    soffice_ = 0;
    group_.store(0);
}

bool RealOfficeBridge::writeLine(const QByteArray &line)
{
    QByteArray data = line + '\n';
    qsizetype done = 0;
    while (done < data.size()) {
        // send() may take only part of the data, hence the loop. MSG_NOSIGNAL makes a vanished
        // script show as a failed call instead of a SIGPIPE that could end the program.
        const ssize_t n = ::send(fd_, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Gives the next line without its newline; bytes after it stay in buffer_ for the next call. False
// means the time ran out, the script closed its end, the socket failed or the line was too long,
// and only the last sets tooLong. The caller tells the others apart by asking whether the script
// still runs.
bool RealOfficeBridge::readLine(int timeoutMs, QByteArray &line, bool &tooLong)
{
    tooLong = false;
    // One deadline covers the whole line, so a reply that trickles in piece by piece cannot
    // stretch the time-out.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const qsizetype nl = buffer_.indexOf('\n');
        if (nl >= 0) {
            line = buffer_.left(nl);
            buffer_.remove(0, nl + 1);
            return true;
        }
        // Checked only when no newline has been found, before more is read, so buffer_ grows past
        // the limit by at most one chunk of 65536 bytes.
        if (buffer_.size() > kMaxReplyBytes) {
            tooLong = true;
            return false;
        }
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, msLeft(deadline));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false; // the time is up
        char chunk[65536];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // the script ended
        buffer_.append(chunk, n);
    }
}

// Makes sure that both children run and that the script has reported ready. If either has ended,
// what remains is cleared away and both are started again, since the script is tied to the pipe of
// the LibreOffice it was started with. Each failure after the spawning goes through endGroup(), so
// no half-started pair is left behind.
bool RealOfficeBridge::ensureRunning(QString &error)
{
    if (fd_ >= 0 && stillRuns(python_) && stillRuns(soffice_))
        return true;
    if (fd_ >= 0 || soffice_ > 0 || python_ > 0)
        endGroup();

    QDir().mkpath(options_.profileDir);
    // The log lies beside the profile folder, not in it: for temp/office/profile it is
    // temp/office/bridge.log. It is removed first, so it covers the latest start only.
    const QString log = QFileInfo(options_.profileDir).absolutePath() + QStringLiteral("/bridge.log");
    QFile::remove(log);
    // The random part is padded to 16 hex digits: process 4321 with the random value 255 gives
    // qmplay_office_4321_00000000000000ff.
    pipe_ = QStringLiteral("qmplay_office_%1_%2")
                .arg(::getpid())
                .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    const QString profileUrl = QUrl::fromLocalFile(QFileInfo(options_.profileDir).absoluteFilePath()).toString();

    // sv[0] stays with us and sv[1] goes to the script. Our own copy of sv[1] is closed after the
    // spawning; while it was open, the script's end would not show as an end of stream in
    // readLine().
    int sv[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
        error = texts_.notStarted.arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    QString why;
    const pid_t office = spawn({options_.soffice, QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                QStringLiteral("--nodefault"), QStringLiteral("--nolockcheck"),
                                QStringLiteral("-env:UserInstallation=") + profileUrl,
                                QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipe_)},
                               0, -1, log, why);
    pid_t script = 0;
    if (office > 0) {
        const double waitSeconds = options_.startTimeoutMs / 1000.0;
        // The script is told how long it may wait, in seconds with one decimal (20000 ms is passed
        // as "20.0"), and joins the group led by LibreOffice.
        script = spawn({options_.python, options_.script, pipe_, QString::number(waitSeconds, 'f', 1)}, office,
                       sv[1], log, why);
    }
    ::close(sv[1]);
    {
        // Stored even when a spawn failed, so that endGroup() below can close the socket and end a
        // LibreOffice whose script did not start.
        std::lock_guard<std::mutex> lock(processMutex_);
        soffice_ = office;
        python_ = script;
        fd_ = sv[0];
        group_.store(office);
    }
    if (office <= 0 || script <= 0) {
        endGroup();
        error = texts_.notStarted.arg(why);
        return false;
    }
    // Set on the exit path: the exit ends ours through laterHooks().Office_Quit.
    QByteArray line;
    bool tooLong = false;
    // One second more than the wait given to the script, so that an answer sent just as that wait
    // runs out is still read and its detail reaches the user.
    if (!readLine(options_.startTimeoutMs + 1000, line, tooLong)) {
        endGroup();
        error = texts_.notStarted.arg(QStringLiteral("no answer from %1").arg(options_.script));
        return false;
    }
    const BridgeReply r = Bridge_ReadReply(line);
    if (!r.valid || !r.ok || !r.ready) {
        endGroup();
        error = texts_.notStarted.arg(r.valid ? r.detail : r.problem);
        return false;
    }
    return true;
}

// Sends one operation and waits for its reply, holding requestMutex_ throughout, which also guards
// nextId_, fd_ and buffer_. path serves only for the error texts; the path sent to the script is
// already in fields.
RealOfficeBridge::Outcome RealOfficeBridge::request(const QString &op, const QJsonObject &fields,
                                                    const QString &path)
{
    std::lock_guard<std::mutex> lock(requestMutex_);
    Outcome out;
    if (!ensureRunning(out.error))
        return out;
    QJsonObject req = fields;
    const int64_t id = nextId_++;
    req.insert(QStringLiteral("id"), double(id));
    req.insert(QStringLiteral("op"), op);
    if (const double d = delaySeconds_.load(); d > 0)
        req.insert(QStringLiteral("delay"), d);
    const int timeout = std::max(1, timeoutMs_.load());
    if (!writeLine(QJsonDocument(req).toJson(QJsonDocument::Compact))) {
        endGroup();
        out.status = BridgeStatus::Lost;
        out.error = texts_.lost;
        return out;
    }
    QByteArray line;
    bool tooLong = false;
    if (!readLine(timeout, line, tooLong)) {
        // Asked before endGroup(), which clears python_; afterwards a script that had ended by
        // itself could not be told from one that was too slow.
        const bool ended = !tooLong && !stillRuns(python_);
        endGroup();
        if (tooLong) {
            out.error = texts_.badReply.arg(QStringLiteral("too long"));
        } else if (ended) {
            out.status = BridgeStatus::Lost;
            out.error = texts_.lost;
        } else {
            out.status = BridgeStatus::TimedOut;
            // Rounded up to whole seconds, so a time-out of 1500 ms is reported as 2 and one of
            // 200 ms as 1, not 0.
            out.error = texts_.timedOut.arg((timeout + 999) / 1000);
        }
        return out;
    }
    BridgeReply r = Bridge_ReadReply(line);
    // A reply with another id means that requests and replies are out of step, so the pair is
    // ended; otherwise later requests might be given each other's answers.
    if (!r.valid || r.id != id) {
        endGroup();
        out.error = texts_.badReply.arg(r.valid ? QStringLiteral("reply %1 for request %2").arg(r.id).arg(id)
                                                : r.problem);
        return out;
    }
    // The script can ask for a restart, or LibreOffice may have ended after the reply was made.
    // Either way the pair is cleared now, but a successful reply is still returned as Ok.
    const bool gone = r.restart || !stillRuns(soffice_);
    if (gone)
        endGroup();
    if (!r.ok) {
        // LibreOffice went away under the request, whatever the script says.
        if (gone && r.code != ReplyCode::Missing && r.code != ReplyCode::Encrypted)
            out.status = BridgeStatus::Lost;
        switch (r.code) {
        case ReplyCode::Missing: out.error = texts_.missing.arg(path); break;
        case ReplyCode::Unreadable: out.error = texts_.unreadable.arg(path); break;
        case ReplyCode::Encrypted: out.error = texts_.encrypted.arg(path); break;
        case ReplyCode::Lost:
            out.status = BridgeStatus::Lost;
            out.error = texts_.lost;
            break;
        default: out.error = texts_.failed.arg(r.detail); break;
        }
        out.reply = std::move(r);
        return out;
    }
    out.status = BridgeStatus::Ok;
    out.reply = std::move(r);
    return out;
}

namespace {

// Copies the sizes, page count and advance times only on success, so a failed export carries its
// status and error beside the default values.
BridgeExport exportOf(BridgeStatus status, QString error, const BridgeReply &r)
{
    BridgeExport e;
    e.status = status;
    e.error = std::move(error);
    if (status == BridgeStatus::Ok) {
        e.pages = r.pages;
        e.pageWidth = r.pageWidth;
        e.pageHeight = r.pageHeight;
        e.advanceSeconds = r.advance;
    }
    return e;
}

// Relative paths are resolved here, against this program's current folder; an empty path stays
// empty.
QString absolute(const QString &p)
{
    return p.isEmpty() ? p : QFileInfo(p).absoluteFilePath();
}

} // namespace

BridgeExport RealOfficeBridge::Word_Export(const QString &path, const QString &pdfPath, double pageHeightCm,
                                           double pageWidthCm)
{
    // The height is kept to at least 0.26 cm, so 0 is sent as 0.26. A width of 0 or less is sent
    // as 0, which stands for leaving the document's width alone.
    QJsonObject f{{QStringLiteral("path"), absolute(path)},
                  {QStringLiteral("pdf"), absolute(pdfPath)},
                  {QStringLiteral("height_cm"), std::max(0.26, pageHeightCm)},
                  {QStringLiteral("width_cm"), pageWidthCm > 0 ? pageWidthCm : 0.0}};
    Outcome o = request(QStringLiteral("word"), f, path);
    return exportOf(o.status, o.error, o.reply);
}

ExcelInfo RealOfficeBridge::Excel_Info(const QString &path)
{
    Outcome o = request(QStringLiteral("excel_info"), {{QStringLiteral("path"), absolute(path)}}, path);
    ExcelInfo info;
    info.status = o.status;
    info.error = o.error;
    if (o.status == BridgeStatus::Ok)
        info.sheets = std::move(o.reply.sheets);
    return info;
}

BridgeExport RealOfficeBridge::Excel_Export(const QString &path, const QString &pdfPath, int32_t sheet,
                                            int32_t titleRows, const std::vector<CellRange> &ranges)
{
    BridgeExport bad;
    // Bad arguments are refused before request(), so they neither start LibreOffice nor reach the
    // script. Sheets count from 0, which makes 98 the last one accepted.
    if (ranges.empty() || ranges.size() > size_t(kMaxRanges) || sheet < 0 || sheet >= kMaxSheets ||
        titleRows < 0 || titleRows >= kMaxRows) {
        bad.error = texts_.failed.arg(path);
        return bad;
    }
    QJsonArray list;
    for (const CellRange &r : ranges) {
        // A single reversed or outlying range refuses the whole export, because dropping it would
        // shift the PDF pages of the ranges after it.
        if (r.firstColumn < 0 || r.firstRow < 0 || r.lastColumn < r.firstColumn || r.lastRow < r.firstRow ||
            r.lastColumn >= kMaxColumns || r.lastRow >= kMaxRows) {
            bad.error = texts_.failed.arg(path);
            return bad;
        }
        // The order is first column, first row, last column, last row, all from 0: C4:F20 goes out
        // as [2,3,5,19].
        list.append(QJsonArray{r.firstColumn, r.firstRow, r.lastColumn, r.lastRow});
    }
    QJsonObject f{{QStringLiteral("path"), absolute(path)},
                  {QStringLiteral("pdf"), absolute(pdfPath)},
                  {QStringLiteral("sheet"), sheet},
                  {QStringLiteral("title_rows"), titleRows},
                  {QStringLiteral("ranges"), list}};
    Outcome o = request(QStringLiteral("excel"), f, path);
    return exportOf(o.status, o.error, o.reply);
}

BridgeExport RealOfficeBridge::Point_Export(const QString &path, const QString &pdfPath)
{
    QJsonObject f{{QStringLiteral("path"), absolute(path)}, {QStringLiteral("pdf"), absolute(pdfPath)}};
    Outcome o = request(QStringLiteral("point"), f, path);
    return exportOf(o.status, o.error, o.reply);
}

// Ends the children politely when the bridge is idle and by force when a request is running. It
// may be called when nothing was started, and the destructor calls it too. The bridge stays
// usable, as the next request starts a new pair.
void RealOfficeBridge::Quit()
{
    std::unique_lock<std::mutex> lock(requestMutex_, std::try_to_lock);
    if (!lock.owns_lock()) {
        // A request is running: end the group under it; it sees its script end.
        killGroup();
        // The interrupted request sees the stream end, cleans up through endGroup() and lets go of
        // the mutex, which is what this waits for.
        lock.lock();
    }
    if (fd_ >= 0 && stillRuns(python_)) {
        // Asked first, so that LibreOffice leaves its profile in order.
        QJsonObject q{{QStringLiteral("id"), double(nextId_++)}, {QStringLiteral("op"), QStringLiteral("quit")}};
        if (writeLine(QJsonDocument(q).toJson(QJsonDocument::Compact))) {
            QByteArray line;
            bool tooLong = false;
            // The answer's content does not matter; the read only gives the script up to 5 seconds
            // to act. LibreOffice then gets up to 5 more, without being reaped, so its group id is
            // still ours when endGroup() kills whatever is left.
            readLine(kQuitWaitMs, line, tooLong);
            waitExit(soffice_, kQuitWaitMs);
        }
    }
    endGroup();
}

OfficeBridgeState &officeBridgeState()
{
    return ctx().get<OfficeBridgeState>();
}

std::shared_ptr<OfficeBridge> officeBridge()
{
    OfficeBridgeState &st = officeBridgeState();
    if (!st.bridge) {
        // The exit hook is installed along with the bridge, so a program that never asks for one
        // leaves the hook as it was.
        st.bridge = std::make_shared<RealOfficeBridge>(Bridge_DefaultOptions());
        Office_BridgeInstall();
    }
    return st.bridge;
}

// Only swaps the pointer and leaves the exit hook alone. Holders of the previous bridge can go on
// using it; a real one quits its LibreOffice when the last of them lets go.
void Office_SetBridge(std::shared_ptr<OfficeBridge> bridge)
{
    officeBridgeState().bridge = std::move(bridge);
}

void Office_BridgeInstall()
{
    mainwin::laterHooks().Office_Quit = [](int16_t) {
        // The bridge is looked up when the hook runs, not captured, so the one installed at exit
        // is the one that quits; with none installed nothing happens.
        if (const auto &b = officeBridgeState().bridge)
            b->Quit();
    };
    // The exit quits the office programs this program started: ours serves
    // Word and Excel documents alike (a quit of one that never ran does nothing).
    mainwin::exitState().Office_Started = {-1, -1};
}

} // namespace qm::hosted::office
