// The per-slot reader on 1 MB delivered in 1,460-byte reads: file chunks as
// the link sends them, and hostile junk (a "QM" every two bytes, each
// announcing a long frame). Both are timed next to plain copying of the same
// bytes in the same pieces, in every iteration of the same run, and reported
// as ratios (targets: chunks within 8 of the copy, junk within 40 of the
// chunks: the reader stays linear whatever it is fed).
#include "net/link/frame.h"
#include "tests/support/benchmain.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace qm::net;

namespace {

constexpr int kTotal = 1 << 20;
constexpr int kRead = 1460;

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

QByteArray chunkStream()
{
    QByteArray payload(6149, '\0');
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char((i * 131 + 7) & 0xFF);
    payload[0] = 'F';
    payload[1] = 'G';
    const QByteArray f = Net_FrameBuild(payload);
    QByteArray s;
    while (s.size() < kTotal)
        s += f;
    return s.left(kTotal);
}

QByteArray junkStream()
{
    QByteArray s;
    s.reserve(kTotal);
    while (s.size() < kTotal)
        s += "QM";
    return s;
}

template <class F>
double timed(F f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return seconds(t0, std::chrono::steady_clock::now());
}

void BM_FrameReader(benchmark::State &state)
{
    const QByteArray chunks = chunkStream();
    const QByteArray junk = junkStream();
    double copyTime = 0, chunkTime = 0, junkTime = 0;
    size_t frames = 0;
    for (auto _ : state) {
        copyTime += timed([&] {
            QByteArray buf;
            for (int at = 0; at < kTotal; at += kRead) {
                buf.append(chunks.constData() + at, std::min(kRead, kTotal - at));
                if (buf.size() > 6161)
                    buf.clear();
            }
            benchmark::DoNotOptimize(buf.data());
        });
        chunkTime += timed([&] {
            FrameReader r;
            for (int at = 0; at < kTotal; at += kRead)
                frames += r.feed(chunks.mid(at, kRead), 0).payloads.size();
        });
        junkTime += timed([&] {
            FrameReader r;
            for (int at = 0; at < kTotal; at += kRead)
                frames += r.feed(junk.mid(at, kRead), 0).payloads.size();
        });
    }
    benchmark::DoNotOptimize(frames);
    const double n = double(std::max<int64_t>(1, state.iterations()));
    state.counters["copy_ms"] = copyTime / n * 1000;
    state.counters["chunks_ms"] = chunkTime / n * 1000;
    state.counters["junk_ms"] = junkTime / n * 1000;
    state.counters["chunks_to_copy"] = copyTime > 0 ? chunkTime / copyTime : 0;
    state.counters["junk_to_chunks"] = chunkTime > 0 ? junkTime / chunkTime : 0;
}
BENCHMARK(BM_FrameReader)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    return qm::test::runBenchmarks(argc, argv);
}
