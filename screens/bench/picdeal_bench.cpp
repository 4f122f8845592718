// The two operations of the screen monitoring on a 1920 x 1080 frame, each
// timed next to its baseline in every iteration of the same run and
// reported as the ratio of the two (target: within 1.2):
// - Greyscale of the picture's memory against a plain loop over a byte
//   buffer of the same size doing the same sums;
// - PicToPic to a JPEG file (written beside the target and renamed over it)
//   against QImageWriter writing the same picture straight into a file of
//   the same folder at the same quality. Besides the ratio of the totals
//   the median of the per-iteration ratios is given, as a stall of the
//   shared disk lands on one of the two only.
#include "screens/picdeal.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using qm::screens::QM_PicDeal;

namespace {

constexpr int kW = 1920, kH = 1080;

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// A frame with some detail, as a screen's picture has.
QImage framePicture()
{
    QImage img(kW, kH, QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < kW; ++x)
            row[x] = qRgb((x * 7 + y) & 255, (y * 3) & 255, ((x ^ y) * 5) & 255);
    }
    return img;
}

// The baseline: the same grey over a plain byte buffer.
void plainGrey(std::vector<uint8_t> &buf)
{
    uint8_t *p = buf.data();
    const size_t n = buf.size();
    for (size_t o = 0; o + 3 <= n; o += 3) {
        const uint8_t v = uint8_t((unsigned(p[o]) + p[o + 1] + p[o + 2]) / 3);
        p[o] = p[o + 1] = p[o + 2] = v;
    }
}

void BM_GreyscaleAgainstPlainLoop(benchmark::State &state)
{
    QM_PicDeal pd;
    pd.Clone(framePicture(), true);
    std::span<uint8_t> view;
    pd.MapArray(view);
    const std::vector<uint8_t> fresh(view.begin(), view.end());
    pd.UnMapArray(view);
    std::vector<uint8_t> plain = fresh;
    double ours = 0, base = 0;
    for (auto _ : state) {
        // Both start from the same colours each time.
        state.PauseTiming();
        pd.MapArray(view);
        std::copy(fresh.begin(), fresh.end(), view.begin());
        pd.UnMapArray(view);
        plain = fresh;
        state.ResumeTiming();
        double tOurs = 0, tBase = 0;
        auto runOurs = [&] {
            const auto t0 = std::chrono::steady_clock::now();
            pd.Greyscale();
            tOurs = seconds(t0, std::chrono::steady_clock::now());
        };
        auto runBase = [&] {
            const auto t0 = std::chrono::steady_clock::now();
            plainGrey(plain);
            tBase = seconds(t0, std::chrono::steady_clock::now());
        };
        // The two take turns at going first.
        if (state.iterations() % 2) {
            runBase();
            runOurs();
        } else {
            runOurs();
            runBase();
        }
        benchmark::DoNotOptimize(plain.data());
        ours += tOurs;
        base += tBase;
        state.SetIterationTime(tOurs);
    }
    pd.MapArray(view);
    if (!std::equal(view.begin(), view.end(), plain.begin()))
        state.SkipWithError("the grey differs from the plain loop's");
    pd.UnMapArray(view);
    const double n = double(std::max<int64_t>(1, state.iterations()));
    state.counters["grey_ms"] = ours / n * 1000;
    state.counters["plain_ms"] = base / n * 1000;
    state.counters["grey_to_plain"] = base > 0 ? ours / base : 0;
}

void BM_PicToPicJpegAgainstImageWriter(benchmark::State &state)
{
    QTemporaryDir dir;
    const QImage frame = framePicture();
    const QString ourFile = dir.filePath(QStringLiteral("~!qmshow1frame.jpg"));
    const QString baseFile = dir.filePath(QStringLiteral("baseline.jpg"));
    constexpr int quality = 75;
    double ours = 0, base = 0;
    int64_t i = 0;
    std::vector<double> pairRatios; // one a pair: a stall of the shared disk shows in one pair only
    for (auto _ : state) {
        // The two take turns at going first, so that neither always finds the
        // picture warm in the cache.
        bool ok = true, baseOk = true;
        double tOurs = 0, tBase = 0;
        auto runOurs = [&] {
            const auto t0 = std::chrono::steady_clock::now();
            ok = QM_PicDeal::PicToPic(frame, ourFile, quality, 24, 6);
            tOurs = seconds(t0, std::chrono::steady_clock::now());
        };
        auto runBase = [&] {
            const auto t0 = std::chrono::steady_clock::now();
            QImageWriter w(baseFile, "jpeg");
            w.setQuality(quality);
            baseOk = w.write(frame);
            tBase = seconds(t0, std::chrono::steady_clock::now());
        };
        if (i++ % 2) {
            runBase();
            runOurs();
        } else {
            runOurs();
            runBase();
        }
        if (!ok || !baseOk) {
            state.SkipWithError("a JPEG was not written");
            break;
        }
        ours += tOurs;
        base += tBase;
        if (tBase > 0)
            pairRatios.push_back(tOurs / tBase);
        state.SetIterationTime(tOurs);
    }
    const double n = double(std::max<int64_t>(1, state.iterations()));
    state.counters["pictopic_ms"] = ours / n * 1000;
    state.counters["writer_ms"] = base / n * 1000;
    state.counters["pictopic_to_writer"] = base > 0 ? ours / base : 0;
    if (!pairRatios.empty()) {
        std::nth_element(pairRatios.begin(), pairRatios.begin() + pairRatios.size() / 2, pairRatios.end());
        state.counters["median_pair_ratio"] = pairRatios[pairRatios.size() / 2];
    }
}

} // namespace

BENCHMARK(BM_GreyscaleAgainstPlainLoop)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PicToPicJpegAgainstImageWriter)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
