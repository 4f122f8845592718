/*
 * Serves files of registered folders over HTTP on the event loop, without threads of its own. A
 * new connection gets a Conn record and a timer; its bytes collect until the head is complete,
 * then the head is parsed, its target mapped onto a file, and the body sent in parts as the socket
 * drains. Refused requests go through fail(), which queues an empty answer, and drop() ends a
 * connection and frees its record. A folder must be registered with addRoot() and the server must
 * listen before urlFor() gives an address that Web_MapPath() accepts.
 */
#include "hosted/web/webserver.h"

#include "platform/files.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace qm::hosted::web {

// ---- request head --------------------------------------------------------------

qsizetype Web_HeadEnd(const QByteArray &buf)
{
    // The four bytes of the blank line belong to the head: in "GET / HTTP/1.1" followed by CR LF
    // CR LF they are found at 14, and the head ends at 18.
    const qsizetype at = buf.indexOf("\r\n\r\n");
    return at < 0 ? -1 : at + 4;
}

namespace {

bool tokenChar(char c)
{
    // The characters of a method and of a header name.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

} // namespace

WebRequest Web_ReadRequest(const QByteArray &head)
{
    WebRequest r;
    // Preset to "malformed", so that each early return below refuses the request unless it sets a
    // more exact status first.
    r.status = 400;
    if (head.size() > Web_HeadLimit) {
        r.status = 431;
        return r;
    }
    const qsizetype end = Web_HeadEnd(head);
    // The blank line must be the last thing in head. Bytes after it, or no blank line at all (-1),
    // are refused, so the caller has to cut its buffer first.
    if (end != head.size())
        return r;
    if (head.contains('\0'))
        return r;
    // Cutting the last four bytes takes the CR off the final line, which is why the check below
    // exempts that line, found by its address in the list. Another line ending in a bare LF is
    // refused.
    const QList<QByteArray> lines = head.left(end - 4).split('\n');
    for (const QByteArray &l : lines)
        if (!l.endsWith('\r') && &l != &lines.last())
            return r;
    // Request line: exactly three parts.
    const QByteArray first = lines.first().endsWith('\r') ? lines.first().chopped(1) : lines.first();
    const QList<QByteArray> parts = first.split(' ');
    // Two spaces in a row give an empty part and so more than three parts, which is refused as
    // well.
    if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty())
        return r;
    for (char c : parts[0])
        if (!tokenChar(c))
            return r;
    // "HTTP/2.0" gets 505, while a third part that does not begin with "HTTP/" is a malformed line
    // and gets 400.
    if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0") {
        r.status = parts[2].startsWith("HTTP/") ? 505 : 400;
        return r;
    }
    if (!parts[1].startsWith('/'))
        return r;
    // Printable ASCII only: other characters of a file name have to arrive percent-encoded.
    for (char c : parts[1])
        if (uchar(c) <= 0x20 || uchar(c) >= 0x7F)
            return r;
    // Header lines: "name: value" without control characters.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray l = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = l.indexOf(':');
        // Refuses a line without a colon (-1) and one with an empty name (0). A continuation line
        // that starts with a space fails the name check below.
        if (colon <= 0)
            return r;
        for (qsizetype k = 0; k < colon; ++k)
            if (!tokenChar(l[k]))
                return r;
        // Tabs and bytes from 0x80 up are let through in values; the other control characters are
        // not.
        for (qsizetype k = colon + 1; k < l.size(); ++k)
            if ((uchar(l[k]) < 0x20 && l[k] != '\t') || uchar(l[k]) == 0x7F)
                return r;
    }
    // Checked last, so that a broken POST gets 400 and only a well-formed one gets 405.
    if (parts[0] != "GET" && parts[0] != "HEAD") {
        r.status = 405;
        return r;
    }
    r.status = 0;
    r.head = parts[0] == "HEAD";
    r.target = parts[1];
    return r;
}

// ---- path mapping ----------------------------------------------------------------

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decoding, once; false for a broken escape.
bool percentDecode(QByteArrayView in, QByteArray &out)
{
    out.clear();
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // An escape needs two characters after the percent sign: in "%4" i + 2 equals the size and
        // decoding fails.
        if (i + 2 >= in.size())
            return false;
        const int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        // "%41" gives 4 * 16 + 1 = 65, the letter A. The result is not looked at again, so "%252e"
        // ends as the text "%2e".
        out += char(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// Compares without stopping at the first difference.
bool sameToken(QByteArrayView a, QByteArrayView b)
{
    // An empty token matches nothing, not even another empty one.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= unsigned(uchar(a[i]) ^ uchar(b[i]));
    return diff == 0;
}

} // namespace

WebMapped Web_MapPath(const QByteArray &target, const QByteArray &token, const std::vector<WebRoot> &roots)
{
    WebMapped m;
    QByteArrayView path(target);
    // The path ends at whichever of "?" and "#" comes first; what follows plays no part in finding
    // the file.
    const qsizetype q = path.indexOf('?'), h = path.indexOf('#');
    qsizetype cut = path.size();
    if (q >= 0)
        cut = q;
    if (h >= 0 && h < cut)
        cut = h;
    path = path.first(cut);
    // "/token/..."
    if (!path.startsWith('/'))
        return m;
    // The search starts behind the leading slash. For "/ab/r1/x" it finds 3, and the two
    // characters between the slashes are the token. A missing second slash gets the same 404 as a
    // wrong token.
    const qsizetype slash = path.indexOf('/', 1);
    if (slash < 0 || !sameToken(path.sliced(1, slash - 1), token))
        return m;
    QByteArray raw;
    if (!percentDecode(path.sliced(slash + 1), raw)) {
        m.status = 400;
        return m;
    }
    // Tested after decoding, so that "%00" and "%5C" are caught like the plain characters.
    if (raw.contains('\0') || raw.contains('\\')) {
        m.status = 400;
        return m;
    }
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call. The conversion runs when the result is assigned to the QString, so hasError() has to
    // be asked after that.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(raw);
    if (utf8.hasError()) {
        m.status = 400;
        return m;
    }
    // The split also follows the decoding: "%2F" separates segments like a slash, and "%2e%2e" is
    // recognised as "..". A root id with nothing after it stays at 404.
    const QStringList segments = decoded.split(u'/');
    if (segments.size() < 2)
        return m;
    for (const QString &s : segments) {
        if (s == u"." || s == u"..") {
            m.status = 403;
            return m;
        }
        if (s.isEmpty())
            return m; // a folder ("a//b", "a/"): nothing is listed
    }
    const WebRoot *root = nullptr;
    for (const WebRoot &r : roots)
        if (r.id == segments.first())
            root = &r;
    if (!root || root->dir.isEmpty())
        return m;
    const QString joined = root->dir + u'/' + segments.mid(1).join(u'/');
    const QFileInfo fi(joined);
    // Resolves symbolic links, and is empty when the file does not exist.
    const QString canonical = fi.canonicalFilePath();
    if (canonical.isEmpty())
        return m;
    // The closing slash keeps a sibling out: with the root "/data/web", the file "/data/web2/a"
    // does not begin with "/data/web/". A root of "/" already ends in one.
    const QString prefix = root->dir.endsWith(u'/') ? root->dir : root->dir + u'/';
    if (!canonical.startsWith(prefix)) {
        m.status = 403;
        return m;
    }
    const QFileInfo real(canonical);
    // A folder inside the root keeps the preset 404.
    if (!real.isFile())
        return m;
    if (!real.isReadable()) {
        m.status = 403;
        return m;
    }
    m.status = 200;
    m.file = canonical;
    return m;
}

QByteArray Web_ContentType(const QString &file)
{
    // Built once, at the first call. The keys are lower case because the ending is lowered before
    // the lookup.
    static const QHash<QString, QByteArray> types = {
        {QStringLiteral("html"), "text/html"},
        {QStringLiteral("htm"), "text/html"},
        {QStringLiteral("shtml"), "text/html"},
        {QStringLiteral("xhtml"), "application/xhtml+xml"},
        {QStringLiteral("css"), "text/css"},
        {QStringLiteral("js"), "text/javascript"},
        {QStringLiteral("mjs"), "text/javascript"},
        {QStringLiteral("json"), "application/json"},
        {QStringLiteral("wasm"), "application/wasm"},
        {QStringLiteral("swf"), "application/x-shockwave-flash"},
        {QStringLiteral("txt"), "text/plain"},
        {QStringLiteral("xml"), "text/xml"},
        {QStringLiteral("svg"), "image/svg+xml"},
        {QStringLiteral("png"), "image/png"},
        {QStringLiteral("jpg"), "image/jpeg"},
        {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("gif"), "image/gif"},
        {QStringLiteral("bmp"), "image/bmp"},
        {QStringLiteral("webp"), "image/webp"},
        {QStringLiteral("ico"), "image/x-icon"},
        {QStringLiteral("mp4"), "video/mp4"},
        {QStringLiteral("webm"), "video/webm"},
        {QStringLiteral("mp3"), "audio/mpeg"},
        {QStringLiteral("ogg"), "audio/ogg"},
        {QStringLiteral("wav"), "audio/wav"},
        {QStringLiteral("woff"), "font/woff"},
        {QStringLiteral("woff2"), "font/woff2"},
        {QStringLiteral("ttf"), "font/ttf"},
        {QStringLiteral("pdf"), "application/pdf"},
    };
    const qsizetype dot = file.lastIndexOf(u'.');
    const qsizetype sep = file.lastIndexOf(u'/');
    // A dot before the last slash belongs to a folder: "/a.b/readme" has no ending and gets the
    // general binary type.
    if (dot < 0 || dot < sep)
        return "application/octet-stream";
    return types.value(file.mid(dot + 1).toLower(), "application/octet-stream");
}

// ---- the server -------------------------------------------------------------------

struct WebServer::Conn {
    QTcpSocket *socket = nullptr;
    // Head bytes received so far, at most one more than Web_HeadLimit; emptied once the head is
    // complete.
    QByteArray buf;
    QTimer *timer = nullptr; // a child of the socket: it goes with it
    // Set only while a body is being sent. Without it and with closing false, the connection is
    // still waiting for its head.
    std::unique_ptr<QFile> file;
    qint64 left = 0; // body bytes still to send
    // The whole answer is queued: further input is thrown away, and a time-out drops the
    // connection.
    bool closing = false;
};

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Error";
    }
}

// The most that is read from a file in one step. pump() reads on only while less than four of
// these (256 KB) wait in the socket, so a large file is never held in memory whole.
constexpr qint64 Chunk = 64 * 1024;

} // namespace

WebServer::WebServer(QObject *parent) : QObject(parent)
{
    // 128 bits from the system's random source, as hex.
    QByteArray raw(16, '\0');
    // The 16 bytes are filled as four 32-bit numbers and give 32 hex characters. The token is made
    // once per object, so it stays the same when start() has to be repeated.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(raw.data()),
                                         reinterpret_cast<quint32 *>(raw.data() + raw.size()));
    token_ = raw.toHex();
}

WebServer::~WebServer()
{
    const auto conns = conns_;
    for (Conn *c : conns) {
        // Disconnected before abort(), whose disconnected signal would otherwise call drop() and
        // free c during this loop. The timer goes with the socket.
        c->socket->disconnect(this);
        c->socket->abort();
        delete c->socket;
        delete c;
    }
    conns_.clear();
}

bool WebServer::start()
{
    if (listening())
        return true;
    // A server object left by a failed attempt is replaced by a new one.
    delete server_;
    server_ = new QTcpServer(this);
    server_->setMaxPendingConnections(MaxConnections);
    connect(server_, &QTcpServer::newConnection, this, [this] { accept(); });
    // Port 0 lets the system choose a free port, which port() reports afterwards.
    return server_->listen(QHostAddress(QHostAddress::LocalHost), 0);
}

bool WebServer::listening() const
{
    return server_ && server_->isListening();
}

quint16 WebServer::port() const
{
    return listening() ? server_->serverPort() : 0;
}

QString WebServer::addRoot(const QString &dir)
{
    const QFileInfo fi(dir);
    // Comparing canonical paths gives a folder reached through a link or a relative path the id it
    // already has. A missing folder yields an empty path.
    const QString canonical = fi.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isDir())
        return QString();
    for (const WebRoot &r : roots_)
        if (r.dir == canonical)
            return r.id;
    WebRoot r;
    // Roots are only ever appended, so the count gives a new id each time: "r1", then "r2".
    r.id = QStringLiteral("r%1").arg(roots_.size() + 1);
    r.dir = canonical;
    roots_.push_back(r);
    return r.id;
}

QUrl WebServer::urlFor(const QString &file) const
{
    if (!listening())
        return QUrl();
    // Empty for a file that does not exist; it then matches no prefix and the result is an empty
    // address.
    const QString canonical = QFileInfo(file).canonicalFilePath();
    // The first match wins: with nested roots, the one registered earlier appears in the address.
    for (const WebRoot &r : roots_) {
        const QString prefix = r.dir.endsWith(u'/') ? r.dir : r.dir + u'/';
        if (!canonical.startsWith(prefix))
            continue;
        QStringList segs = canonical.mid(prefix.size()).split(u'/');
        // Encoded one segment at a time, so that the separating slashes stay while special
        // characters in names are escaped: "a b#1.html" becomes "a%20b%231.html".
        for (QString &s : segs)
            s = QString::fromLatin1(QUrl::toPercentEncoding(s));
        QUrl url;
        url.setScheme(QStringLiteral("http"));
        url.setHost(QStringLiteral("127.0.0.1"));
        url.setPort(port());
        // The path is already encoded. The default mode of setPath() would take it as plain text
        // and encode the percent signs again.
        url.setPath(u'/' + QString::fromLatin1(token_) + u'/' + r.id + u'/' + segs.join(u'/'),
                    QUrl::TolerantMode);
        return url;
    }
    return QUrl();
}

void WebServer::accept()
{
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *s = server_->nextPendingConnection()) {
        // Only this machine's loopback reaches a socket bound there; more
        // connections than the limit are closed at once.
        if (conns_.size() >= MaxConnections || !s->peerAddress().isLoopback()) {
            s->abort();
            s->deleteLater();
            continue;
        }
        // Small answers go out at once, not after the client's delayed ack.
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto *c = new Conn;
        c->socket = s;
        conns_.insert(s, c);
        // One timer serves both limits: headMs_ for the whole head, not restarted by arriving
        // bytes, and later idleMs_ for pauses in sending.
        c->timer = new QTimer(s);
        c->timer->setSingleShot(true);
        // Before an answer has begun the client is told 408; afterwards a second answer would
        // corrupt the first, so the connection is just cut.
        connect(c->timer, &QTimer::timeout, this, [this, c] {
            if (c->file || c->closing)
                drop(c);
            else
                fail(c, 408);
        });
        c->timer->start(headMs_);
        connect(s, &QTcpSocket::readyRead, this, [this, c] { readHead(c); });
        connect(s, &QTcpSocket::bytesWritten, this, [this, c] { pump(c); });
        connect(s, &QTcpSocket::disconnected, this, [this, c] { drop(c); });
        connect(s, &QTcpSocket::errorOccurred, this, [this, c] {
            if (c->socket->state() != QAbstractSocket::ConnectedState)
                drop(c);
        });
        // Bytes that came before readyRead was connected might not be signalled again.
        if (s->bytesAvailable() > 0)
            readHead(c);
    }
}

void WebServer::readHead(Conn *c)
{
    if (c->closing || c->file) {
        c->socket->readAll(); // one request per connection: the rest is ignored
        return;
    }
    // Never more than the limit is held.
    c->buf += c->socket->read(Web_HeadLimit + 1 - c->buf.size());
    // The whole buffer is searched each time, because the blank line may be split over two reads.
    const qsizetype end = Web_HeadEnd(c->buf);
    if (end < 0) {
        // Reached with 8193 bytes and no blank line. A head of exactly 8192 bytes still passes.
        if (c->buf.size() > Web_HeadLimit)
            fail(c, 431);
        return;
    }
    const WebRequest r = Web_ReadRequest(c->buf.left(end));
    c->buf.clear();
    if (r.status != 0) {
        fail(c, r.status);
        return;
    }
    answer(c, r);
}

void WebServer::answer(Conn *c, const WebRequest &r)
{
    const WebMapped m = Web_MapPath(r.target, token_, roots_);
    if (m.status != 200) {
        fail(c, m.status);
        return;
    }
    // Only a regular file: a pipe or a device in a served folder would
    // hold the event loop.
    auto file = std::make_unique<QFile>();
    if (!qm::file::openRegular(m.file, qm::file::Any_Size, *file).ok()) {
        fail(c, 403);
        return;
    }
    // Taken once and promised as Content-Length; pump() sends no more than this even if the file
    // grows meanwhile.
    const qint64 size = file->size();
    QByteArray h = "HTTP/1.1 200 OK\r\nContent-Type: " + Web_ContentType(m.file) +
                   "\r\nContent-Length: " + QByteArray::number(size) +
                   "\r\nCache-Control: no-cache\r\nX-Content-Type-Options: nosniff\r\n"
                   "Connection: close\r\n\r\n";
    // HEAD gets the real length without a body. With no file set, pump() has nothing to do for
    // this connection, so the closing is started here.
    if (r.head || size == 0) {
        c->socket->write(h);
        c->closing = true;
        c->timer->start(idleMs_);
        c->socket->disconnectFromHost();
        return;
    }
    // The head and the first part of the body in one write.
    const QByteArray first = file->read(std::min(Chunk, size));
    c->socket->write(h + first);
    // From here on readHead() discards input and pump() feeds the socket.
    c->file = std::move(file);
    // For a file of 100000 bytes the first part is 65536 and 34464 remain. With 65536 bytes or
    // fewer nothing remains, and pump() starts the closing at once.
    c->left = size - first.size();
    c->timer->start(idleMs_);
    pump(c);
}

void WebServer::fail(Conn *c, int status)
{
    if (c->closing)
        return;
    c->closing = true;
    c->file.reset();
    c->socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
                     "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // Limits the wait for a client that does not take the answer; the timer then finds closing set
    // and drops it.
    c->timer->start(idleMs_);
    c->socket->disconnectFromHost();
}

void WebServer::pump(Conn *c)
{
    // bytesWritten also arrives for error answers and after the last part, when there is no file.
    if (!c->file)
        return;
    // Restarted at each progress, so it limits a pause and not the whole transfer.
    c->timer->start(idleMs_);
    while (c->left > 0 && c->socket->bytesToWrite() < 4 * Chunk) {
        const QByteArray part = c->file->read(std::min(Chunk, c->left));
        if (part.isEmpty()) {
            drop(c); // the file shrank or failed: the client sees a short body
            return;
        }
        c->left -= part.size();
        c->socket->write(part);
    }
    if (c->left <= 0) {
        c->file.reset();
        c->closing = true;
        // With nothing left to send the socket can close at once, and its disconnected signal
        // frees c through drop(). Nothing may use c after this.
        c->socket->disconnectFromHost();
    }
}

void WebServer::drop(Conn *c)
{
    if (!conns_.contains(c->socket))
        return;
    conns_.remove(c->socket);
    c->timer->stop();
    c->timer->disconnect(this);
    // Must come before abort(), whose signals would lead back into this method.
    c->socket->disconnect(this);
    c->socket->abort();
    // Deferred, because drop() may be running inside a signal of this socket or of its child
    // timer. The record itself is freed at once, so callers have to return without touching c.
    c->socket->deleteLater();
    delete c;
}

} // namespace qm::hosted::web
