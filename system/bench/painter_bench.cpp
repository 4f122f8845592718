// A running test tick on four 1920 x 1080 screens (dots; the grid at
// spacing 8) against the baseline of filling the four pictures.
#include "system/painter.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace qm::system;

namespace {

// pictures points into images, so it is filled after the last image is added: growth of the vector
// would move the images and leave the earlier pointers dangling.
struct Screens {
    std::vector<QImage> images;
    std::vector<QImage *> pictures;
    Screens()
    {
        for (int i = 0; i < 4; ++i)
            images.emplace_back(1920, 1080, QImage::Format_RGB32);
        for (QImage &p : images)
            pictures.push_back(&p);
    }
};

void BM_Fill(benchmark::State &state)
{
    Screens s;
    int v = 0;
    for (auto _ : state) {
        // The red part runs from 0 to 255 and starts again, so successive passes write different
        // pixels.
        for (QImage *p : s.pictures)
            p->fill(qRgb(v & 0xFF, 0, 0));
        ++v;
        benchmark::DoNotOptimize(s.images[3].constBits());
    }
}
BENCHMARK(BM_Fill);

void BM_TickDots(benchmark::State &state)
{
    Screens s;
    TestState t;
    t.Test_Color = 0xFFFFFF;
    t.Test_Dots = 1;
    // Called once outside the loop, so its cost stays out of the measured tick.
    QM_SysTest_Test_Switch(t);
    for (auto _ : state) {
        benchmark::DoNotOptimize(QM_SysTest_Test_Draw(t, s.pictures));
    }
}
BENCHMARK(BM_TickDots);

void BM_TickGrid8(benchmark::State &state)
{
    Screens s;
    TestState t;
    t.Test_Kind = 2;
    t.Test_Color = 0xFFFFFF;
    t.Test_Spacing = 8;
    QM_SysTest_Test_Switch(t);
    for (auto _ : state) {
        benchmark::DoNotOptimize(QM_SysTest_Test_Draw(t, s.pictures));
    }
}
BENCHMARK(BM_TickGrid8);

} // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
