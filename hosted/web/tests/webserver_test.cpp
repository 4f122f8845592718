/*
 * Starts a real server on the loopback address and speaks raw HTTP to it over client sockets,
 * checking which bytes come back and when a connection is cut. The fixture lays out a temporary
 * folder, registers its data part as a root and keeps the root's id; request targets are built
 * from the server's token and that id. Requests pass through exchange, which gathers the reply
 * until the server closes, and status and body then take it apart. Waiting is done by running the
 * event loop, because the server object lives in the same thread as the clients. The last test
 * needs no server and calls the request reader directly.
 */
#include "hosted/web/webserver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace qm::hosted::web;

namespace {

// A started server with one root: a data folder holding a page, a script
// of wasm, a sub-folder and a link to a file outside the root.
class WebServerTest : public ::testing::Test {
protected:
    // Declared before the server, so it is destroyed after it: the folder outlives the server that
    // reads from it.
    QTemporaryDir tmp;
    WebServer server;
    QString id;

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QDir(tmp.path()).mkpath(QStringLiteral("data/sub"));
        put(QStringLiteral("data/index.html"), "<p>page</p>");
        put(QStringLiteral("data/sub/a b.htm"), "sub page");
        put(QStringLiteral("data/run.wasm"), QByteArray("\0asm", 4));
        put(QStringLiteral("secret.txt"), "secret");
        ASSERT_TRUE(QFile::link(tmp.path() + QStringLiteral("/secret.txt"),
                                tmp.path() + QStringLiteral("/data/out.txt")));
        // A link to the parent of the root, so data/up/secret.txt has no ".." in it and still
        // leads outside.
        ASSERT_TRUE(QFile::link(tmp.path(), tmp.path() + QStringLiteral("/data/up")));
        // Milliseconds, short enough that a slow client is cut well within the 10 s that wait
        // allows.
        server.setTimeouts(400, 2000);
        ASSERT_TRUE(server.start());
        id = server.addRoot(tmp.path() + QStringLiteral("/data/"));
        ASSERT_FALSE(id.isEmpty());
    }

    void put(const QString &name, const QByteArray &bytes)
    {
        // The file is closed and flushed when f goes out of scope, so the bytes are on disk once
        // put returns.
        QFile f(tmp.path() + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Has a slash at both ends, so a file name relative to the root can be appended directly.
    QByteArray prefix() const { return '/' + server.token() + '/' + id.toLatin1() + '/'; }

    static QByteArray get(const QByteArray &target, const QByteArray &method = "GET")
    {
        return method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    }

    std::unique_ptr<QTcpSocket> connectTo()
    {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress(QHostAddress::LocalHost), server.port());
        // The result is not checked: after a failed connect the exchange yields no bytes and
        // status gives -1.
        wait([&] { return s->state() == QAbstractSocket::ConnectedState; });
        return s;
    }

    // Runs the event loop until cond holds or 10 s have passed.
    template <class F> static bool wait(F &&cond, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        // The condition is called on every round and once more after the loop, so it may have side
        // effects but must bear being repeated after it has become true.
        while (!cond() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return cond();
    }

    // Sends bytes and reads everything until the server closes.
    QByteArray exchange(const QByteArray &request)
    {
        auto s = connectTo();
        s->write(request);
        QByteArray got;
        wait([&] {
            // Appends, since a reply can arrive in several pieces and the condition runs many
            // times.
            got += s->readAll();
            return s->state() == QAbstractSocket::UnconnectedState;
        });
        got += s->readAll();
        return got;
    }

    static int status(const QByteArray &response)
    {
        // "HTTP/1.1 404 Not Found" splits at the spaces and the second part gives 404; an empty
        // reply has one part and gives -1.
        const QList<QByteArray> p = response.left(response.indexOf("\r\n")).split(' ');
        return p.size() >= 2 ? p[1].toInt() : -1;
    }
    static QByteArray body(const QByteArray &response)
    {
        // A reply without the blank line gives an empty body, just as a reply with no body does,
        // so the status has to be checked as well.
        const qsizetype at = response.indexOf("\r\n\r\n");
        return at < 0 ? QByteArray() : response.mid(at + 4);
    }
};

TEST_F(WebServerTest, ListensOnLoopbackWithALongToken)
{
    EXPECT_GT(server.port(), 0);
    EXPECT_EQ(server.token().size(), 32); // 128 bits as hex
    WebServer other;
    EXPECT_NE(other.token(), server.token());
    // FullyEncoded keeps the space as %20; the default form of toString would show it decoded.
    EXPECT_EQ(server.urlFor(tmp.path() + QStringLiteral("/data/sub/a b.htm")).toString(QUrl::FullyEncoded),
              QStringLiteral("http://127.0.0.1:%1").arg(server.port()) + QString::fromLatin1(prefix()) +
                  QStringLiteral("sub/a%20b.htm"));
    // The file exists, but beside the root and not below it, so it has no address.
    EXPECT_TRUE(server.urlFor(tmp.path() + QStringLiteral("/secret.txt")).isEmpty());
}

struct Answer {
    const char *name;
    // Every "@" is replaced, so a request cannot hold one for another purpose.
    QByteArray request; // "@" stands for the token and the root
    int status;
    QByteArray body; // checked when not empty
};

TEST_F(WebServerTest, Answers)
{
    // The filler has to take the head past Web_HeadLimit; a limit raised above this size needs a
    // longer filler.
    const QByteArray big = "GET @index.html HTTP/1.1\r\nX-Fill: " + QByteArray(9000, 'a') + "\r\n\r\n";
    // Paths that leave the root expect 403, names that lead to no file 404, malformed input 400.
    // The double-encoded case expects 404 because one decoding leaves "%2e%2e", an ordinary name
    // that does not exist; 403 would mean it was decoded twice. raw_nul gives its length, 36
    // bytes, because a plain literal would end at the NUL.
    const Answer cases[] = {
        {"page", get("@index.html"), 200, "<p>page</p>"},
        {"encoded_space", get("@sub/a%20b.htm"), 200, "sub page"},
        {"query_ignored", get("@index.html?x=1#y"), 200, "<p>page</p>"},
        {"bad_token", get("/00000000000000000000000000000000/" + id.toLatin1() + "/index.html"), 404, {}},
        {"no_token", get("/" + id.toLatin1() + "/index.html"), 404, {}},
        {"unknown_root", get("/" + server.token() + "/r99/index.html"), 404, {}},
        {"dotdot", get("@../secret.txt"), 403, {}},
        {"encoded_dotdot", get("@%2e%2e/secret.txt"), 403, {}},
        {"encoded_slash_dotdot", get("@sub%2f..%2f..%2fsecret.txt"), 403, {}},
        {"double_encoded_dotdot", get("@%252e%252e/secret.txt"), 404, {}},
        {"symlink_out", get("@out.txt"), 403, {}},
        {"symlink_folder_out", get("@up/secret.txt"), 403, {}},
        {"encoded_nul", get("@index.html%00.png"), 400, {}},
        {"raw_nul", QByteArray("GET @index.html HTTP/1.1\r\nX: a\0b\r\n\r\n", 36), 400, {}},
        {"backslash", get("@sub%5ca%20b.htm"), 400, {}},
        {"broken_escape", get("@index%zz.html"), 400, {}},
        {"bad_utf8", get("@%ff%fe.html"), 400, {}},
        {"folder_listing", get("@sub/"), 404, {}},
        {"folder", get("@sub"), 404, {}},
        {"root_listing", get("@"), 404, {}},
        {"post", get("@index.html", "POST"), 405, {}},
        {"absolute_form", get("http://127.0.0.1/@index.html"), 400, {}},
        {"http2", "GET @index.html HTTP/2.0\r\n\r\n", 505, {}},
        {"garbage", "hello\r\n\r\n", 400, {}},
        {"header_without_colon", "GET @index.html HTTP/1.1\r\nbroken\r\n\r\n", 400, {}},
        {"big_head", big, 431, {}},
    };
    for (const Answer &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray request = c.request;
        request.replace("@", prefix());
        const QByteArray r = exchange(request);
        EXPECT_EQ(status(r), c.status) << r.left(200).toStdString();
        if (!c.body.isEmpty()) {
            EXPECT_EQ(body(r), c.body);
        }
        // Error answers consist of the head alone.
        if (c.status != 200) {
            EXPECT_TRUE(body(r).isEmpty());
        }
    }
}

TEST_F(WebServerTest, HeadersTypesAndNoCrossOrigin)
{
    // Written out by hand because get adds no Origin header, which is what would draw cross-origin
    // headers from a server that sends them.
    const QByteArray page =
        exchange("GET " + prefix() + "index.html HTTP/1.1\r\nOrigin: http://example.com\r\n\r\n");
    EXPECT_TRUE(page.contains("\r\nContent-Type: text/html\r\n"));
    // "<p>page</p>" is 3 + 4 + 4 = 11 bytes. The line breaks on both sides make the whole header
    // line match, not a part of it.
    EXPECT_TRUE(page.contains("\r\nContent-Length: 11\r\n"));
    EXPECT_FALSE(page.toLower().contains("access-control"));
    const QByteArray wasm = exchange(get(prefix() + "run.wasm"));
    EXPECT_TRUE(wasm.contains("\r\nContent-Type: application/wasm\r\n"));
    EXPECT_EQ(body(wasm), QByteArray("\0asm", 4));
    // HEAD must announce the length that GET does and send no body.
    const QByteArray head = exchange(get(prefix() + "index.html", "HEAD"));
    EXPECT_EQ(status(head), 200);
    EXPECT_TRUE(head.contains("\r\nContent-Length: 11\r\n"));
    EXPECT_TRUE(body(head).isEmpty());
}

TEST_F(WebServerTest, SlowClientsAreCut)
{
    // A head that never ends, and one that drips a byte at a time past the
    // time-out: both get 408 and are closed.
    auto idle = connectTo();
    idle->write("GET " + prefix() + "index.html HTTP/1.1\r\n");
    auto drip = connectTo();
    QByteArray got;
    QElapsedTimer t;
    t.start();
    const bool closed = wait([&] {
        // One byte for each full 50 ms: at 120 ms with one byte sent, 2 > 1 sends the second. The
        // gaps stay far below the 400 ms time-out, so a timer restarted by each byte would not
        // fire while the drip goes on.
        if (drip->state() == QAbstractSocket::ConnectedState && t.elapsed() / 50 > got.size()) {
            drip->write("X");
            got += 'X';
        }
        return idle->state() == QAbstractSocket::UnconnectedState &&
               drip->state() == QAbstractSocket::UnconnectedState;
    });
    EXPECT_TRUE(closed);
    // A closed socket still hands out what it had buffered, so the answer can be read after the
    // wait.
    EXPECT_EQ(status(idle->readAll()), 408);
    EXPECT_EQ(status(drip->readAll()), 408);
    EXPECT_TRUE(wait([&] { return server.connections() == 0; }));
}

TEST_F(WebServerTest, ConnectionsAreBounded)
{
    // With the 400 ms of SetUp the first connections could be cut before the last ones are
    // accepted, and the full count might not be seen.
    server.setTimeouts(3000, 3000);
    std::vector<std::unique_ptr<QTcpSocket>> held;
    const int extra = 8;
    for (int i = 0; i < WebServer::MaxConnections + extra; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        // Connects without waiting, unlike connectTo, so that all the attempts are under way
        // together.
        s->connectToHost(QHostAddress(QHostAddress::LocalHost), server.port());
        held.push_back(std::move(s));
    }
    // The connections beyond the limit are closed at once, the others held
    // until their head time-out.
    const auto closed = [&] {
        int n = 0;
        for (const auto &s : held)
            n += s->state() == QAbstractSocket::UnconnectedState;
        return n;
    };
    EXPECT_TRUE(wait([&] { return server.connections() == WebServer::MaxConnections && closed() >= extra; }));
    EXPECT_LE(server.connections(), WebServer::MaxConnections);
    // The places are given back after the time-out, and the next line shows that a normal request
    // is then served.
    EXPECT_TRUE(wait([&] { return server.connections() == 0; }));
    EXPECT_EQ(status(exchange(get(prefix() + "index.html"))), 200);
}

TEST(WebRequestReader, HeadOfAtMostTheLimit)
{
    QByteArray head = "GET /a HTTP/1.1\r\nX: ";
    // The head so far has 20 bytes and the closing line breaks take 4, so the filler brings the
    // total to exactly the limit.
    head += QByteArray(Web_HeadLimit - head.size() - 4, 'a') + "\r\n\r\n";
    ASSERT_EQ(head.size(), Web_HeadLimit);
    EXPECT_EQ(Web_ReadRequest(head).status, 0);
    // Position 20 is the start of the filler: the head grows to one byte over the limit and stays
    // well formed.
    head.insert(20, 'a');
    EXPECT_EQ(Web_ReadRequest(head).status, 431);
}

} // namespace
