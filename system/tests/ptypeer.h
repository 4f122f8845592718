#pragma once
// A pseudo-terminal pair whose master side is a test peer on a thread of its
// own: it collects what the port under test writes, cuts it into packets with
// the framing it is given, and writes back what the answer function returns
// for each packet (nothing for silence), after an optional delay.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <poll.h>
#include <vector>

namespace qm::test {

struct PeerPacket {
    QByteArray bytes;
    speed_t speed = 0;  // output speed of the port when the packet came
    tcflag_t cflag = 0; // its control flags
};

class PtyPeer {
public:
    // Length of the first whole packet in pending, 0 while it is incomplete.
    using Framing = std::function<int(const QByteArray &pending)>;
    using Answer = std::function<QByteArray(const QByteArray &packet)>;

    PtyPeer()
    {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
            return;
        path_ = QString::fromLocal8Bit(name);
        // A program the test starts must not hold the line open.
        ::fcntl(master_, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
        termios t {};
        ::tcgetattr(slave_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
    }
    ~PtyPeer()
    {
        stopStream();
        stop();
        if (master_ >= 0)
            ::close(master_);
        if (slave_ >= 0)
            ::close(slave_);
    }
    bool ok() const { return master_ >= 0 && !path_.isEmpty(); }
    QString path() const { return path_; }
    // The line's output speed as the port under test set it last.
    speed_t speed() const
    {
        termios t {};
        return ::tcgetattr(slave_, &t) == 0 ? ::cfgetospeed(&t) : speed_t(0);
    }

    void start(Framing framing, Answer answer, int delayMs = 0)
    {
        stop();
        running_ = true;
        thread_ = std::thread([this, framing, answer, delayMs] { run(framing, answer, delayMs); });
    }
    void stop()
    {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
    }
    std::vector<PeerPacket> packets()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return packets_;
    }
    // Bytes straight to the port under test (not as an answer).
    void send(const QByteArray &bytes) { (void)!::write(master_, bytes.constData(), size_t(bytes.size())); }
    // A device that sends without a pause: one byte of text every byteMs
    // (4 ms is about 2,400 baud) until stopStream or hangUp.
    void stream(int byteMs)
    {
        stopStream();
        streaming_ = true;
        streamer_ = std::thread([this, byteMs] {
            for (unsigned n = 0; streaming_; ++n) {
                const char c = char('A' + n % 26);
                (void)!::write(master_, &c, 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(byteMs));
            }
        });
    }
    void stopStream()
    {
        streaming_ = false;
        if (streamer_.joinable())
            streamer_.join();
    }
    // The device goes away: its line hangs up (the master side closes).
    void hangUp()
    {
        stopStream();
        stop();
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

private:
    void run(const Framing &framing, const Answer &answer, int delayMs)
    {
        QByteArray pending;
        while (running_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            if (!(p.revents & POLLIN)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            char buf[512];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            pending.append(buf, int(n));
            for (int len = framing(pending); len > 0 && len <= pending.size(); len = framing(pending)) {
                PeerPacket pk;
                pk.bytes = pending.left(len);
                pending.remove(0, len);
                termios t {};
                if (::tcgetattr(slave_, &t) == 0) {
                    pk.speed = ::cfgetospeed(&t);
                    pk.cflag = t.c_cflag;
                }
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    packets_.push_back(pk);
                }
                const QByteArray reply = answer(pk.bytes);
                if (reply.isEmpty())
                    continue;
                if (delayMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                (void)!::write(master_, reply.constData(), size_t(reply.size()));
            }
        }
    }

    int master_ = -1, slave_ = -1;
    QString path_;
    std::atomic<bool> running_{false};
    std::thread thread_;
    std::atomic<bool> streaming_{false};
    std::thread streamer_;
    std::mutex mutex_;
    std::vector<PeerPacket> packets_;
};

// The controller's serial framing: 10 01 F0 len cmd data(len - 1) sum.
inline int serialFraming(const QByteArray &b)
{
    if (b.size() < 4)
        return 0;
    return 5 + uint8_t(b.at(3));
}
// The bridge's framing: E5 B2 FF FF cmd 00 lenLo lenHi data sumLo sumHi.
inline int usbFraming(const QByteArray &b)
{
    if (b.size() < 8)
        return 0;
    return 10 + uint8_t(b.at(6)) + 256 * uint8_t(b.at(7));
}

} // namespace qm::test
