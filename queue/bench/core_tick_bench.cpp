// One tick of the queue's timer over 3,000 timed entries (spread over the
// day, so that those within the hour are armed and count down) against the
// baseline of 3,000 bare column reads of the same entries (their date and
// time of day, columns 5-22), both timed in the same iterations. The
// counter tick_ratio is the tick's time over the baseline's.
#include "layout/attrcols.h"
#include "layout/layoutmodel.h"
#include "platform/context.h"
#include "queue/queuestate.h"
#include "queue/record.h"
#include "queue/scheduler.h"
#include "services/globals.h"
#include "tests/support/benchmain.h"

#include <QCoreApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace qm;
using namespace qm::queue;

namespace {

constexpr int kEntries = Max_Queue;

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

uint64_t g_mono = 0;

void setUp()
{
    ctx().reset();
    sys().Sys_WorkMode = 3;
    layout().Screen_Count = 2;
    QueueState &q = queueState();
    q.clocks.mono = [] { return g_mono; };
    const QDateTime base(QDate(2026, 3, 10), QTime(12, 0, 0));
    q.clocks.wall = [base] { return base.addMSecs(qint64(g_mono)); };
    q.hooks.File_Exists = [](const QString &) { return true; };
    q.hooks.Play_Command_Do = [](int16_t, const QString &, const QString &) { return true; };
    q.hooks.Screen_Play_Key = [](int16_t, int16_t) {};
    q.view.Run_Cell = [](int32_t, const QString &) {};
    q.Queue_Rec.assign(1, QueueRecord{QueueRecord_Blank(), QString()});
    // Two loop entries keep the screens busy; the rest are timed entries
    // every 28 seconds of the day, some of them dated today.
    for (int i = 1; i <= kEntries; ++i) {
        QString t = QueueRecord_Blank();
        writeField(t, QueueCol::Screen, i % 2 + 1);
        if (i <= 2) {
            QueueRecord_Put(t, 4, u'0');
            QueueRecord_Put(t, 64, u'2');
        } else {
            QueueRecord_Put(t, 4, u'2');
            const int sec = (i * 28) % 86400;
            writeField(t, QueueCol::TimeOfDay, QTime(0, 0).addSecs(sec).toString(QStringLiteral("HH:mm:ss")));
            if (i % 3 == 0)
                writeField(t, QueueCol::Date, QStringLiteral("2026-03-10"));
            QueueRecord_Put(t, 64, u'2');
        }
        q.Queue_Rec.push_back(QueueRecord{t, QStringLiteral("/q/%1.zp").arg(i)});
    }
    q.Queue_Count = kEntries;
    q.Queue_CurRow = 1;
    QM_Playing_PlayFile();
}

void BM_TickOver3000TimedEntries(benchmark::State &state)
{
    setUp();
    const QueueState &q = queueState();
    double tickTime = 0, baseTime = 0;
    int64_t sink = 0;
    for (auto _ : state) {
        g_mono += 500;
        const auto t0 = std::chrono::steady_clock::now();
        for (int32_t e = 1; e <= q.Queue_Count; ++e) {
            const QString cols = readField(q.Queue_Rec[size_t(e)].text, TextField{5, 18});
            sink += cols.size();
        }
        const auto t1 = std::chrono::steady_clock::now();
        TimerFile_Timer();
        const auto t2 = std::chrono::steady_clock::now();
        baseTime += seconds(t0, t1);
        tickTime += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t2));
    }
    benchmark::DoNotOptimize(sink);
    int armed = 0;
    for (int32_t e = 1; e <= q.Queue_Count; ++e)
        armed += QueueRecord_At(q.Queue_Rec[size_t(e)].text, 2) == u'1';
    state.counters["tick_ratio"] = tickTime / baseTime;
    state.counters["tick_us"] = tickTime / double(state.iterations()) * 1e6;
    state.counters["columns_us"] = baseTime / double(state.iterations()) * 1e6;
    state.counters["armed"] = armed;
}

} // namespace

BENCHMARK(BM_TickOver3000TimedEntries)->UseManualTime()->Iterations(2000)->Repetitions(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return qm::test::runBenchmarks(argc, argv);
}
