// More of the real controller against real receivers, each controller
// connection to one receiver passing through a small forwarder of the
// test that counts (and keeps) the bytes the controller sends, and can
// hold them to a given rate:
// - a paired receiver among two unpaired ones: the run reaches all three,
//   the paired one's password never crosses the wire and only the two
//   others are told that theirs travels readable; a second run sends no
//   media file;
// - a stop in the middle of a big file: the run ends at once with the
//   player failed, the partial file stays and the next run sends only the
//   rest of it; a third run sends nothing of it.
#include "net/controller/tests/e2e_fixture.h"

#include "net/link/secrets.h"

#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace qm;
using namespace qm::test::e2e;

namespace {

[[maybe_unused]] const bool kChild = qEnvironmentVariableIsSet("QM_E2E_TAKE_BLOCK") && (std::_Exit(takeBlockChild()), true);

QString t(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

// Forwards every connection made to its port to 127.0.0.1:target on a
// thread of its own; counts and keeps what goes toward the target, at most
// rate bytes a second when rate is above 0.
class Forwarder {
public:
    Forwarder(uint16_t target, qint64 rate) : target_(target), rate_(rate)
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
            || ::listen(listen_, 8) != 0 || ::getsockname(listen_, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { loop(); });
    }
    ~Forwarder()
    {
        quit_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listen_ >= 0)
            ::close(listen_);
    }
    uint16_t port() const { return port_; }
    qint64 sent() const { return sent_; }
    QByteArray bytes() const
    {
        std::lock_guard<std::mutex> g(m_);
        return bytes_;
    }

private:
    struct Pair {
        int a, b; // a the controller's side, b the receiver's
    };
    static bool writeAll(int fd, const char *p, ssize_t n)
    {
        while (n > 0) {
            const ssize_t w = ::send(fd, p, size_t(n), MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            p += w;
            n -= w;
        }
        return true;
    }
    int connectTarget() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(target_);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            if (fd >= 0)
                ::close(fd);
            return -1;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return fd;
    }
    void loop()
    {
        std::vector<Pair> pairs;
        auto free = std::chrono::steady_clock::now();
        char buf[16384];
        while (!quit_) {
            std::vector<pollfd> fds{{listen_, POLLIN, 0}};
            for (const Pair &p : pairs) {
                fds.push_back({p.a, POLLIN, 0});
                fds.push_back({p.b, POLLIN, 0});
            }
            if (::poll(fds.data(), nfds_t(fds.size()), 50) <= 0)
                continue;
            // Only the pairs of this poll have a slot; one accepted below
            // waits for the next pass.
            const size_t polled = pairs.size();
            if (fds[0].revents & POLLIN) {
                const int a = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                if (a >= 0) {
                    const int one = 1;
                    ::setsockopt(a, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    const int b = connectTarget();
                    if (b < 0)
                        ::close(a);
                    else
                        pairs.push_back({a, b});
                }
            }
            std::vector<Pair> keep;
            for (size_t i = 0; i < pairs.size(); ++i) {
                const Pair p = pairs[i];
                bool open = true;
                for (int side = 0; side < 2 && open && i < polled; ++side) {
                    const pollfd &f = fds[1 + 2 * i + size_t(side)];
                    if (!(f.revents & (POLLIN | POLLHUP | POLLERR)))
                        continue;
                    const int from = side == 0 ? p.a : p.b, to = side == 0 ? p.b : p.a;
                    const ssize_t n = ::recv(from, buf, sizeof buf, 0);
                    if (n <= 0 || !writeAll(to, buf, n)) {
                        open = false;
                        break;
                    }
                    if (side == 0) {
                        {
                            std::lock_guard<std::mutex> g(m_);
                            bytes_.append(buf, n);
                        }
                        sent_ += n;
                        if (rate_ > 0) {
                            // No credit for idle time: a burst never runs ahead of the rate.
                            free = std::max(free, std::chrono::steady_clock::now()) +
                                   std::chrono::microseconds(qint64(n) * 1000000 / rate_);
                            std::this_thread::sleep_until(free);
                        }
                    }
                }
                if (open) {
                    keep.push_back(p);
                } else {
                    ::close(p.a);
                    ::close(p.b);
                }
            }
            pairs.swap(keep);
        }
        for (const Pair &p : pairs) {
            ::close(p.a);
            ::close(p.b);
        }
    }

    uint16_t target_ = 0, port_ = 0;
    qint64 rate_ = 0;
    int listen_ = -1;
    std::atomic<bool> quit_{false};
    std::atomic<qint64> sent_{0};
    mutable std::mutex m_;
    QByteArray bytes_;
    std::thread thread_;
};

struct MorePrograms : RealPrograms {
    // The controller's entry of receiver i goes to another port (a
    // forwarder's) and sends that password, paired when pairId is set.
    void entry(size_t i, uint16_t port, const QString &password, const QString &pairId = QString())
    {
        net::GroupState gs;
        ASSERT_TRUE(net::Net_ListRead(readAll(ctl + s("qmnet.zf1")), gs).ok);
        QString &info = gs.Net_Group[1].StationInfo[i];
        net::Net_SetField(info, net::station_col::Port, QString::number(port));
        net::Net_SetField(info, net::station_col::Password, password);
        if (!pairId.isEmpty())
            net::Net_SetField(info, net::station_col::PairId, pairId);
        ASSERT_TRUE(writeAll(ctl + s("qmnet.zf1"), net::Net_ListWrite(gs)));
    }
    // Receiver i accepts the controller only by the pairing secret.
    void pairReceiver(size_t i, const QString &pairId, const QByteArray &secret)
    {
        Receiver &r = *rx[i];
        net::GroupState gs;
        ASSERT_TRUE(net::Net_ListRead(readAll(r.folder + s("qmnetnet.zf1")), gs).ok);
        net::Net_SetField(gs.Net_Group[1].StationInfo[0], net::station_col::PairId, pairId);
        ASSERT_TRUE(writeAll(r.folder + s("qmnetnet.zf1"), net::Net_ListWrite(gs)));
        for (const QString &root : {r.root, dir.path() + s("/ctl")}) {
            ASSERT_TRUE(QDir().mkpath(root + s("/config/qmplay")));
            ASSERT_TRUE(net::makeFileSecretStore(root + s("/config/qmplay/secrets"))->write(net::Net_PairKey(pairId), secret));
        }
    }
    // The n-th run's end: its totals line and its grid cell.
    bool runEnded(int n)
    {
        return waitLines(t(2823), n) && waitFor(
                                            [&] {
                                                const QStringList l = logLines();
                                                int seen = 0;
                                                for (const QString &line : l) {
                                                    seen += line.contains(t(2823)) ? 1 : 0;
                                                    if (seen == n && line.startsWith(s("G1 ")))
                                                        return true;
                                                }
                                                return false;
                                            },
                                            10000);
    }
    QString lastCell() const
    {
        const QStringList cells = logLines().filter(QRegularExpression(s("^G1 ")));
        return cells.isEmpty() ? QString() : cells.last().mid(3);
    }
    // The size of receiver i's partial file of that name (-1 none).
    qint64 partial(size_t i, const QString &name) const
    {
        QDirIterator it(rx[i]->folder, {name + s(".qm")}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? QFileInfo(it.next()).size() : -1;
    }
};

TEST_F(MorePrograms, PairedReceiverNeverSeesThePasswordAndASecondRunSendsNoMedia)
{
    const QByteArray a = mediaFile("a.jpg", 70000), b = mediaFile("b.png", 3000), c = mediaFile("c.mp4", 150000);
    writeDocument();
    ASSERT_FALSE(HasFatalFailure());
    const QString pairId = s("0011223344556677");
    pairReceiver(0, pairId, QByteArray::fromHex("a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf"));
    ASSERT_FALSE(HasFatalFailure());
    // The receiver's own entry holds another password: only the pairing opens it.
    rx[0]->password = s("never");
    for (auto &r : rx) {
        r->start();
        ASSERT_FALSE(HasFatalFailure());
    }
    Forwarder wire(rx[0]->port, 0);
    ASSERT_NE(wire.port(), 0);
    writeController(0, s("pw"));
    entry(0, wire.port(), s("Zq7PaSsWoRd"), pairId);
    ASSERT_FALSE(HasFatalFailure());
    writeTasks({documentTask(doc, s("003010001010102"))});
    startController(s("net:2"));
    ASSERT_FALSE(HasFatalFailure());

    choose();
    ASSERT_TRUE(runEnded(1)) << logText().toStdString();
    EXPECT_EQ(lastCell(), t(2889)) << logText().toStdString();
    for (const QString &name : {s("a.jpg"), s("b.png"), s("c.mp4")}) {
        const QString got = rx[0]->received(name);
        ASSERT_FALSE(got.isEmpty()) << name.toStdString();
        EXPECT_EQ(QFileInfo(got).lastModified(), kWhen);
    }
    EXPECT_EQ(readAll(rx[0]->received(s("c.mp4"))), c);
    const QByteArray wireBytes = wire.bytes();
    EXPECT_GT(wireBytes.size(), c.size()) << "the files went through the forwarder";
    EXPECT_EQ(wireBytes.indexOf("Zq7PaSsWoRd"), -1) << "the paired player's password crossed the wire";
    // The readable-password notice: once for each of the two unpaired players.
    EXPECT_EQ(count(t(32100)), 2) << logText().toStdString();
    for (const QString &l : logLines().filter(t(32100)))
        EXPECT_FALSE(l.contains(s("Screen1 "))) << l.toStdString();

    // Their players take what the commit brought (a block not taken keeps
    // its receiver from the next commit).
    for (auto &r : rx)
        EXPECT_GT(r->takeBlock().size(), 0) << r->root.toStdString();
    // A second run: every player up to date, no media byte goes to the paired one.
    const qint64 before = wire.sent();
    choose();
    ASSERT_TRUE(runEnded(2)) << logText().toStdString();
    EXPECT_EQ(lastCell(), t(2889)) << logText().toStdString();
    EXPECT_LT(wire.sent() - before, 20000) << "a second run sent files again";
    EXPECT_EQ(wire.bytes().indexOf("Zq7PaSsWoRd"), -1);
    endController();
    for (auto &r : rx)
        r->stop();
}

TEST_F(MorePrograms, StopInABigFileEndsTheRunAndTheNextRunSendsOnlyTheRest)
{
    constexpr int kBig = 24 << 20;
    constexpr qint64 kRate = 4 << 20; // the forwarder's cap: the file needs six seconds at least
    const QByteArray big = mediaFile("c.mp4", kBig);
    mediaFile("a.jpg", 7000);
    mediaFile("b.png", 3000);
    writeDocument();
    ASSERT_FALSE(HasFatalFailure());
    rx[0]->start();
    ASSERT_FALSE(HasFatalFailure());
    Forwarder wire(rx[0]->port, kRate);
    ASSERT_NE(wire.port(), 0);
    writeController(0, s("pw"));
    entry(0, wire.port(), s("pw"));
    ASSERT_FALSE(HasFatalFailure());
    writeTasks({documentTask(doc, s("0010100"))});
    startController(s("net:2,net:3,net:2,net:2"));
    ASSERT_FALSE(HasFatalFailure());

    // Run 1 stopped once a good part of the big file has arrived.
    choose();
    ASSERT_TRUE(waitFor([&] { return partial(0, s("c.mp4")) >= (2 << 20); }, 120000)) << logText().toStdString();
    choose();
    ASSERT_TRUE(runEnded(1)) << logText().toStdString();
    const qint64 kept = partial(0, s("c.mp4"));
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, qint64(kBig)) << "the run went on to the end of the file";
    EXPECT_EQ(lastCell(), s("X ") + t(1077)) << logText().toStdString();
    EXPECT_EQ(count(t(1083) + s("0, ") + t(1082) + s("1, ") + t(1084) + s("1")), 1) << logText().toStdString();
    EXPECT_EQ(count(t(2821)), 1) << "the broken file is logged as not copied";
    EXPECT_TRUE(rx[0]->received(s("c.mp4")).isEmpty());

    // Run 2 resumes behind what the receiver holds.
    const qint64 before = wire.sent();
    choose();
    ASSERT_TRUE(runEnded(2)) << logText().toStdString();
    EXPECT_EQ(lastCell(), t(2889)) << logText().toStdString();
    const QString got = rx[0]->received(s("c.mp4"));
    ASSERT_FALSE(got.isEmpty());
    EXPECT_EQ(readAll(got), big);
    EXPECT_EQ(QFileInfo(got).lastModified(), kWhen);
    EXPECT_EQ(partial(0, s("c.mp4")), -1);
    const qint64 second = wire.sent() - before;
    EXPECT_LT(second, qint64(kBig) - kept + (1 << 20)) << "the kept part was sent again";
    EXPECT_GT(second, qint64(kBig) - kept - (1 << 20));

    EXPECT_GT(rx[0]->takeBlock().size(), 0);
    // Run 3: nothing of it goes again.
    const qint64 before3 = wire.sent();
    choose();
    ASSERT_TRUE(runEnded(3)) << logText().toStdString();
    EXPECT_EQ(lastCell(), t(2889)) << logText().toStdString();
    EXPECT_LT(wire.sent() - before3, 20000);
    endController();
    rx[0]->stop();
}

} // namespace
