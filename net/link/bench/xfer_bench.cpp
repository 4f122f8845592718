// A big file to a running receiver over loopback at the largest chunk: a
// small stop-and-wait sender of its own and QM_Net_SendFile, each against a
// plain socket copy of the same file (into a file) in the same run. A third
// baseline, the floor, is the same stop-and-wait sender against a minimal
// receiver thread: what one chunk's round trip costs on this machine before
// the receiver does anything of its own.
//
// QM_Net_SendFile goes twice: to the real receiver as ours (chunks ahead of
// their answers; target: within 4 times the plain copy) and to the minimal
// receiver of the floor as to an original one (one chunk at a time; target:
// within 1.5 times the floor, whose sender is a plain blocking loop). An
// original gets a 10 ms breath after each answer; that pause is set to 0
// here so that the figure is the send's own cost, and the pause's whole
// length (chunks times 10 ms) is reported beside it.
//
// On a machine busy with other work one transfer of a second may lose a
// third of it to others, and a stop-and-wait round, one wake-up of each
// side per chunk, gains or loses as much with how busy or idle the other
// cores are. So each repetition runs QM_XFER_ROUNDS rounds (default 5:
// with 3 a whole repetition's rounds of one side were often all disturbed);
// in each, the send and its baseline go one right after the
// other (in the other order the next round), and each side of a ratio
// counts with its best round.
//
// QM_XFER_ONLY=plain|floor|saw|own|orig runs that phase alone (for a
// profiler) and reports its microseconds per chunk, wall and the sending
// thread's CPU.
//
// The receiver is set up and started by scripts/net-bench.sh, which passes:
//   QM_XFER_PORT  the receiver's entry port (entry 1: user "op", password "pw")
//   QM_XFER_MAC   this PC's adapter text for the verification
//   QM_XFER_ROOT  the receiver's root folder (targets land there)
//   QM_XFER_SIZE  the file size in bytes (default 512 MB)
//   QM_XFER_DIR   a folder for the source file and the plain copy
//   QM_XFER_RXPID the receiver's process id (its CPU time per chunk is reported)
#include "net/link/dispatcher.h"
#include "net/link/files.h"
#include "net/link/frame.h"
#include "net/link/settings.h"
#include "net/link/slots.h"

#include "services/globals.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace qm;
using namespace qm::net;

namespace {

std::string env(const char *name, const char *fallback = "")
{
    const char *v = std::getenv(name);
    return v ? v : fallback;
}

const char *kTime = "2026-07-15 12:34:56";
constexpr int kChunkCode = 5;
constexpr int kChunk = 6144;

std::string sourcePath()
{
    return env("QM_XFER_DIR", "/tmp") + "/xfer_source.bin";
}

qint64 fileSize()
{
    return std::atoll(env("QM_XFER_SIZE", "536870912").c_str());
}

double chunks()
{
    return double((fileSize() + kChunk - 1) / kChunk);
}

// CPU seconds: of a clock of this process, and of another process (/proc).
double cpuOf(clockid_t clock)
{
    timespec t {};
    ::clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double cpuOfProcess(const std::string &pid)
{
    if (pid.empty())
        return 0;
    FILE *f = std::fopen(("/proc/" + pid + "/stat").c_str(), "r");
    if (!f)
        return 0;
    char buf[1024] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    const char *p = std::strrchr(buf, ')');
    if (!p || n == 0)
        return 0;
    // Fields after the name: state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime.
    unsigned long long utime = 0, stime = 0;
    std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime);
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

// Where one phase's time went: wall and CPU microseconds per chunk.
struct PhaseCost {
    double wall = 0, tx = 0, rx = 0;
};

template <class F>
PhaseCost measure(clockid_t txClock, F &&phase)
{
    const std::string rxPid = env("QM_XFER_RXPID");
    const double tx0 = cpuOf(txClock), rx0 = cpuOfProcess(rxPid);
    PhaseCost c;
    c.wall = phase();
    c.tx = (cpuOf(txClock) - tx0) / chunks() * 1e6;
    c.rx = (cpuOfProcess(rxPid) - rx0) / chunks() * 1e6;
    return c;
}

void makeSource()
{
    const std::string path = sourcePath();
    struct stat s {};
    if (::stat(path.c_str(), &s) == 0 && s.st_size == fileSize())
        return;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    std::vector<char> block(1 << 20);
    uint32_t x = 12345;
    for (auto &c : block) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    for (qint64 left = fileSize(); left > 0;) {
        const size_t n = size_t(std::min<qint64>(left, qint64(block.size())));
        std::fwrite(block.data(), 1, n, f);
        left -= qint64(n);
    }
    std::fclose(f);
}

bool sendAll(int fd, const char *p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

int connectTo(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// The baseline: the same file over a loopback socket into a file, in 64 KB writes.
double plainCopy()
{
    const int lst = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(lst, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(lst, 1);
    socklen_t len = sizeof a;
    ::getsockname(lst, reinterpret_cast<sockaddr *>(&a), &len);
    const std::string out = env("QM_XFER_DIR", "/tmp") + "/xfer_plain.bin";
    QElapsedTimer t;
    t.start();
    std::thread sink([&] {
        const int c = ::accept(lst, nullptr, nullptr);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char> buf(65536);
        ssize_t n;
        while ((n = ::recv(c, buf.data(), buf.size(), 0)) > 0)
            if (::write(o, buf.data(), size_t(n)) != n)
                break;
        ::close(o);
        ::close(c);
    });
    const int s = connectTo(ntohs(a.sin_port));
    const int in = ::open(sourcePath().c_str(), O_RDONLY);
    std::vector<char> buf(65536);
    ssize_t n;
    while ((n = ::read(in, buf.data(), buf.size())) > 0)
        sendAll(s, buf.data(), size_t(n));
    ::close(in);
    ::close(s);
    sink.join();
    const double secs = double(t.nsecsElapsed()) / 1e9;
    ::close(lst);
    ::unlink(out.c_str());
    return secs;
}

QByteArray verifyRequest()
{
    QByteArray p("Q\0\0", 3);
    p += char(kChunkCode);
    p += char(1);  // time-out code
    p += char(0);  // test mode
    p += char(0);  // copy rule
    p += QByteArray(2, '\0');
    for (const std::string &t : {std::string("op"), std::string("pw"), std::string(), env("QM_XFER_MAC"), std::string()})
        p += QByteArray::fromStdString(t) + '\x01';
    return p;
}

// Reads one frame's payload off a blocking socket.
bool readFrame(int fd, QByteArray &buf, QByteArray &payload)
{
    char tmp[4096];
    for (;;) {
        if (buf.size() >= 4) {
            const int total = ((uint8_t(buf[2]) << 8) | uint8_t(buf[3])) + 12;
            if (buf.size() >= total) {
                auto p = Net_FrameParse(buf.left(total));
                buf.remove(0, total);
                payload = p.value_or(QByteArray());
                return true;
            }
        }
        const ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
        if (n <= 0)
            return false;
        buf.append(tmp, int(n));
    }
}

bool ask(int fd, QByteArray &buf, const QByteArray &payload, QByteArray &answer)
{
    const QByteArray f = Net_FrameBuild(payload);
    return sendAll(fd, f.constData(), size_t(f.size())) && readFrame(fd, buf, answer);
}

int verifiedSocket(uint16_t port)
{
    for (int tries = 0; tries < 60; ++tries) {
        const int fd = connectTo(port);
        if (fd >= 0) {
            QByteArray buf, answer;
            timeval tv {10, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            if (ask(fd, buf, verifyRequest(), answer) && answer.startsWith(QByteArray("Q\0\1\1", 4)))
                return fd;
            ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    throw std::runtime_error("no verification on the receiver");
}

void removeTarget(const std::string &name)
{
    ::unlink((env("QM_XFER_ROOT") + "/" + name).c_str());
}

void checkTarget(const std::string &name, benchmark::State &state)
{
    struct stat s {};
    if (::stat((env("QM_XFER_ROOT") + "/" + name).c_str(), &s) != 0 || s.st_size != fileSize())
        state.SkipWithError("the target did not arrive whole");
}

// Our own sender: header, chunks each waiting for its answer, file time.
// With fd >= 0 it sends on that socket (already verified) instead.
double stopAndWait(uint16_t port, const std::string &target, int given = -1)
{
    const int fd = given >= 0 ? given : verifiedSocket(port);
    QByteArray buf, answer;
    const qint64 size = fileSize();
    const QByteArray digits = QByteArray::number(size);
    QByteArray head("FG\0", 3);
    head += char(digits.size());
    head += digits + QByteArray::fromStdString(target);
    QElapsedTimer t;
    t.start();
    if (!ask(fd, buf, head, answer) || answer != QByteArray("Q\1\1", 3))
        throw std::runtime_error("header refused");
    const int in = ::open(sourcePath().c_str(), O_RDONLY);
    QByteArray packet(5 + kChunk, '\0');
    packet[0] = 'F';
    packet[1] = 'G';
    for (qint64 sent = 0; sent < size;) {
        const bool last = sent + kChunk >= size;
        const qint64 n = last ? size - sent : kChunk;
        if (::read(in, packet.data() + 5, size_t(n)) != n)
            throw std::runtime_error("short read");
        sent += n;
        packet[2] = char(last ? 2 : 1);
        packet[3] = char(sent * 100 / size);
        packet[4] = packet[3];
        if (!ask(fd, buf, packet.left(int(5 + n)), answer) || answer != QByteArray("Q\1\1", 3))
            throw std::runtime_error("chunk refused");
    }
    ::close(in);
    QByteArray when("FG\3\x64", 4);
    when += kTime;
    ask(fd, buf, when, answer);
    const double secs = double(t.nsecsElapsed()) / 1e9;
    ::close(fd);
    return secs;
}

// The least a receiver can do, in a thread of this process: cut each
// frame, write a chunk's data into a file, answer 'Q' 1 1 (it never marks
// itself as ours: to a sender it is an original receiver).
struct MinimalReceiver {
    int lst = -1;
    uint16_t port = 0;
    std::string out;
    std::thread sink;

    explicit MinimalReceiver(const std::string &name) : out(env("QM_XFER_DIR", "/tmp") + "/" + name)
    {
        lst = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(lst, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(lst, 1);
        socklen_t len = sizeof a;
        ::getsockname(lst, reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
        sink = std::thread([this] {
            const int c = ::accept(lst, nullptr, nullptr);
            const int one = 1;
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const QByteArray ok = Net_FrameBuild(QByteArray("Q\1\1", 3));
            QByteArray buf, payload;
            while (readFrame(c, buf, payload)) {
                if (payload.size() > 5 && payload[0] == 'F' && payload[2] != 0 && payload[2] != 3)
                    if (::write(o, payload.constData() + 5, size_t(payload.size() - 5)) < 0)
                        break;
                if (!sendAll(c, ok.constData(), size_t(ok.size())))
                    break;
            }
            ::close(o);
            ::close(c);
        });
    }
    // The size of what it wrote, once its sender has closed.
    qint64 finish()
    {
        sink.join();
        ::close(lst);
        struct stat st {};
        const qint64 size = ::stat(out.c_str(), &st) == 0 ? qint64(st.st_size) : -1;
        ::unlink(out.c_str());
        return size;
    }
};

// The floor of a stop-and-wait transfer on this machine: the same sender
// against the minimal receiver. Everything the real receiver spends above
// this is its own.
double stopAndWaitFloor()
{
    MinimalReceiver rx("xfer_floor.bin");
    const int s = connectTo(rx.port);
    const double secs = stopAndWait(0, "floor.bin", s);
    rx.finish();
    return secs;
}

template <class Pred>
bool pump(Pred pred, int maxMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > maxMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The controller's own send on slot 0, toward our receiver or as toward an original.
double sendFile(uint16_t port, const std::string &target, bool original)
{
    sys().Sys_WorkMode = 4;
    Net_Link_Dim();
    for (int tries = 0; tries < 60; ++tries) {
        bool up = false, finished = false;
        QM_Net_Open(0, 1, NetEntryRef{1, 0, QStringLiteral("Bench"), QStringLiteral("127.0.0.1"), {}, port},
                    [&](bool ok) {
                        up = ok;
                        finished = true;
                    });
        pump([&] { return finished; }, 20000);
        if (up && Net_SendPacketWait(0, Net_ModeRequest, verifyRequest()) >= 0) {
            // The receiver verified the slot when it answered; the answer itself is not a file reply.
            netLink().Net_Slot = 0;
            // Ours: chunks ahead of their answers. An original: one at a
            // time, its pause left out of the figure.
            Net_LinkAt(0).OriginalPeer = original;
            netLink().Net_OriginalPauseMs = 0;
            netSettings().Net_ChunkCode = kChunkCode;
            netSettings().Net_ChunkSize = kChunk;
            NetFilesState &st = netFiles();
            NetFileEntry e;
            e.Path = QString::fromStdString(sourcePath());
            e.Size = fileSize();
            e.FileDate = QString::fromLatin1(kTime);
            e.Target = QString::fromStdString(target);
            st.Net_SendList = {e};
            st.Net_SendCount = 1;
            st.Net_SendIndex = 0;
            st.Net_RunSize = fileSize();
            st.Net_RunSent = 0;
            QElapsedTimer t;
            t.start();
            const bool ok = QM_Net_SendFile(QStringLiteral("FG"), QString::fromStdString(sourcePath()));
            const double secs = double(t.nsecsElapsed()) / 1e9;
            QM_Net_Close(0);
            if (!ok)
                throw std::runtime_error("QM_Net_SendFile failed");
            return secs;
        }
        QM_Net_Close(0);
        pump([] { return false; }, 300);
    }
    throw std::runtime_error("no link to the receiver");
}

// The best of a phase's rounds: its wall time and where that round's time went.
struct Best {
    PhaseCost cost;
    bool any = false;
    void take(const PhaseCost &c)
    {
        if (!any || c.wall < cost.wall)
            cost = c;
        any = true;
    }
    double wall() const { return cost.wall; }
};

int rounds()
{
    return std::max(1, std::atoi(env("QM_XFER_ROUNDS", "5").c_str()));
}

void BM_BigFileToTheReceiver(benchmark::State &state)
{
    const auto port = uint16_t(std::atoi(env("QM_XFER_PORT", "0").c_str()));
    if (port == 0) {
        state.SkipWithError("QM_XFER_PORT is not set: run scripts/net-bench.sh");
        return;
    }
    makeSource();
    const std::string only = env("QM_XFER_ONLY");
    if (!only.empty()) {
        // One phase alone, for a profiler.
        for (auto _ : state) {
            double secs = 0;
            const double cpu0 = cpuOf(CLOCK_THREAD_CPUTIME_ID);
            if (only == "plain")
                secs = plainCopy();
            else if (only == "floor")
                secs = stopAndWaitFloor();
            else if (only == "saw")
                secs = stopAndWait(port, "saw.bin");
            else if (only == "own")
                secs = sendFile(port, "own.bin", false);
            else if (only == "orig") {
                MinimalReceiver rx("xfer_orig.bin");
                secs = sendFile(rx.port, "orig.bin", true);
                rx.finish();
            }
            removeTarget(only + ".bin");
            state.SetIterationTime(secs);
            state.counters["us_per_chunk"] = secs / chunks() * 1e6;
            // The sending thread's CPU (with the floor's receiver, a thread of its own, left out).
            state.counters["us_tx_cpu"] = (cpuOf(CLOCK_THREAD_CPUTIME_ID) - cpu0) / chunks() * 1e6;
        }
        return;
    }
    auto plainPhase = [] { return PhaseCost{plainCopy(), 0, 0}; };
    // The floor's receiver is a thread of this process: its CPU is the process's.
    auto floorPhase = [] { return measure(CLOCK_PROCESS_CPUTIME_ID, [] { return stopAndWaitFloor(); }); };
    auto ownPhase = [&] {
        const PhaseCost c = measure(CLOCK_THREAD_CPUTIME_ID, [&] { return sendFile(port, "own.bin", false); });
        checkTarget("own.bin", state);
        removeTarget("own.bin");
        return c;
    };
    // QM_Net_SendFile toward an original receiver: the minimal one.
    auto origPhase = [&] {
        return measure(CLOCK_THREAD_CPUTIME_ID, [&] {
            MinimalReceiver rx("xfer_orig.bin");
            const double secs = sendFile(rx.port, "orig.bin", true);
            if (rx.finish() != fileSize())
                state.SkipWithError("the original receiver did not get the file whole");
            return secs;
        });
    };
    for (auto _ : state) {
        // Each side of a target goes once in every round, the two in turn
        // (first the one, then the other, the next round the other way
        // round), and each counts with its best round: what the machine's
        // other work added to a round is left out of both alike.
        Best plain, own, floor, orig, saw;
        for (int k = 0; k < rounds(); ++k) {
            const bool baseFirst = k % 2 == 0;
            if (baseFirst)
                plain.take(plainPhase());
            own.take(ownPhase());
            if (!baseFirst)
                plain.take(plainPhase());
            if (baseFirst)
                floor.take(floorPhase());
            orig.take(origPhase());
            if (!baseFirst)
                floor.take(floorPhase());
        }
        saw.take(measure(CLOCK_THREAD_CPUTIME_ID, [&] { return stopAndWait(port, "saw.bin"); }));
        checkTarget("saw.bin", state);
        removeTarget("saw.bin");
        state.SetIterationTime(own.wall() + orig.wall() + saw.wall());
        state.counters["rounds"] = rounds();
        state.counters["plain_s"] = plain.wall();
        state.counters["stop_and_wait_s"] = saw.wall();
        state.counters["send_file_s"] = own.wall();
        state.counters["ratio_stop_and_wait"] = saw.wall() / plain.wall();
        state.counters["ratio_send_file"] = own.wall() / plain.wall();
        state.counters["floor_s"] = floor.wall();
        state.counters["ratio_floor"] = floor.wall() / plain.wall();
        state.counters["saw_over_floor"] = saw.wall() / floor.wall();
        state.counters["own_over_floor"] = own.wall() / floor.wall();
        // The targets: ours within 4 times the plain copy, as toward an
        // original within 1.5 times the floor (its 10 ms pauses apart).
        state.counters["send_file_original_s"] = orig.wall();
        state.counters["original_over_floor"] = orig.wall() / floor.wall();
        state.counters["original_pauses_s"] = chunks() * 0.010;
        state.counters["target_ours_met"] = own.wall() / plain.wall() <= 4.0 ? 1 : 0;
        state.counters["target_original_met"] = orig.wall() / floor.wall() <= 1.5 ? 1 : 0;
        // Microseconds per chunk of the best rounds: wall, the sender's CPU, the receiver's CPU.
        state.counters["us_floor"] = floor.cost.wall / chunks() * 1e6;
        state.counters["us_floor_cpu"] = floor.cost.tx;
        state.counters["us_saw"] = saw.cost.wall / chunks() * 1e6;
        state.counters["us_saw_tx_cpu"] = saw.cost.tx;
        state.counters["us_saw_rx_cpu"] = saw.cost.rx;
        state.counters["us_own"] = own.cost.wall / chunks() * 1e6;
        state.counters["us_own_tx_cpu"] = own.cost.tx;
        state.counters["us_own_rx_cpu"] = own.cost.rx;
        state.counters["us_orig"] = orig.cost.wall / chunks() * 1e6;
        state.counters["us_orig_tx_cpu"] = orig.cost.tx;
    }
}
BENCHMARK(BM_BigFileToTheReceiver)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
