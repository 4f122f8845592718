#pragma once
// The loopback server of the hosted pages: local pages of the screens' data
// folders (and later the players' own pages and scripts) reach the browser
// control through it, never as file: addresses.
//
// It listens on 127.0.0.1 only, on a free port, and serves only what lies
// canonically below one of its registered roots, under a random 128-bit
// token that stands first in every path: GET and HEAD, a request head of at
// most 8 KB that must arrive within a time-out, no folder listings, no
// cross-origin headers. One request per connection.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace qm::hosted::web {

// Longest request head (request line and header lines with the blank line).
inline constexpr qsizetype Web_HeadLimit = 8192;

// One registered root: a folder, canonical, named by a short id in paths.
struct WebRoot {
    QString id;
    QString dir;
};

// A request head read.
struct WebRequest {
    int status = 0;    // 0 a request to answer, else the error status to send
    bool head = false; // HEAD: headers only
    QByteArray target; // the request target as sent ("/token/...")
};

// The end of the head in buf (just after the blank line), -1 while it is
// not complete.
qsizetype Web_HeadEnd(const QByteArray &buf);
// Reads a complete request head: request line "METHOD target HTTP/1.x",
// header lines "name: value"; GET and HEAD only.
WebRequest Web_ReadRequest(const QByteArray &head);

// Where a request target leads.
struct WebMapped {
    int status = 404; // 200 with file, else the error status
    QString file;     // canonical
};
// Maps a target "/token/root-id/path?query" onto a file of a root: the token
// must match, the path is percent-decoded once and must be valid UTF-8 with
// no NUL, backslash, empty, "." or ".." segment; the file must exist, be a
// regular file and lie canonically below its root (a symbolic link out of
// the root is refused).
WebMapped Web_MapPath(const QByteArray &target, const QByteArray &token, const std::vector<WebRoot> &roots);

// The content type of a file by its ending.
QByteArray Web_ContentType(const QString &file);

class WebServer : public QObject {
public:
    explicit WebServer(QObject *parent = nullptr);
    ~WebServer() override;

    // Listens on 127.0.0.1 at a free port (again after a failure); false when
    // it cannot.
    bool start();
    bool listening() const;
    quint16 port() const;
    const QByteArray &token() const { return token_; }

    // Registers a folder (the same folder keeps its id); "" when it is no
    // folder.
    QString addRoot(const QString &dir);
    const std::vector<WebRoot> &roots() const { return roots_; }
    // The address of a file below a registered root (canonical path); empty
    // when no root holds it or the server does not listen.
    QUrl urlFor(const QString &file) const;

    // Time a client has to send its head, and longest pause while a body is
    // sent (ms).
    void setTimeouts(int headMs, int idleMs)
    {
        headMs_ = headMs;
        idleMs_ = idleMs;
    }
    // Connections served at once; more are closed at once.
    static constexpr int MaxConnections = 64;
    int connections() const { return int(conns_.size()); }

private:
    struct Conn;
    void accept();
    void readHead(Conn *c);
    void answer(Conn *c, const WebRequest &r);
    void fail(Conn *c, int status);
    void pump(Conn *c);
    void drop(Conn *c);

    QTcpServer *server_ = nullptr;
    QByteArray token_;
    std::vector<WebRoot> roots_;
    QHash<QTcpSocket *, Conn *> conns_;
    int headMs_ = 10000;
    int idleMs_ = 30000;
};

} // namespace qm::hosted::web
