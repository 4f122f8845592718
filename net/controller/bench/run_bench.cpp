// A layout folder of QM_RUNBENCH_MB megabytes (default 100, ten media files
// and the document) sent by one distribution run to eight real receivers
// (qmnetnet, each in a program folder of its own, on loopback), against the
// same run to one of them, in the same process: the ratio says what the
// players handled at once cost over one. Target: at most 3x.
#include "net/controller/run.h"

#include "mainwin/startup.h"
#include "net/link/groups.h"
#include "net/link/handshake.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "services/globals.h"
#include "services/lang.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <unistd.h>
#include <vector>

using namespace qm;
using namespace qm::net;
using namespace qm::netctl;

namespace {

constexpr int kPlayers = 8;
// Receivers 0-7 take the run to eight; receiver 8 the run to one (a block
// that no player takes keeps its receiver from taking a second commit).
constexpr int kReceivers = kPlayers + 1;

// Listening on port 0 lets the system choose a free port. The socket closes on return, which
// leaves the number for the receiver to bind; 0 means that listening failed.
uint16_t freePort()
{
    QTcpServer s;
    return s.listen(QHostAddress::LocalHost, 0) ? s.serverPort() : 0;
}

// QM_RUNBENCH_DIR: where the receivers' folders go (default the system's temporary folder).
QString benchBase()
{
    const QString d = qEnvironmentVariable("QM_RUNBENCH_DIR");
    return (d.isEmpty() ? QDir::tempPath() : d) + QStringLiteral("/netctl_run_bench-XXXXXX");
}

// Owns the receiver processes and their temporary folder. The three vectors run in parallel by
// receiver number, and the same number is the station index in the controller's list. The folder
// is removed after the destructor body, so the processes have been stopped before their files go.
struct Receivers {
    QTemporaryDir dir{benchBase()};
    std::vector<std::unique_ptr<QProcess>> procs;
    std::vector<QString> folders;
    std::vector<uint16_t> ports;

    // Prepares and launches the receivers one after the other, then waits for all of them. On
    // false, the ones already in procs are still ended by the destructor.
    bool start()
    {
        for (int i = 0; i < kReceivers; ++i) {
            const QString folder = dir.path() + QStringLiteral("/rx%1/").arg(i);
            QDir().mkpath(folder + QStringLiteral("qmnet"));
            QDir().mkpath(dir.path() + QStringLiteral("/run%1").arg(i));
            if (!QFile::copy(QStringLiteral(QM_PROGRAM_DIR "/qmnetnet"), folder + QStringLiteral("qmnetnet")))
                return false;
            QFile::copy(QStringLiteral(QM_PROGRAM_DIR "/qmnet/qmplay.lang"),
                        folder + QStringLiteral("qmnet/qmplay.lang"));
            const uint16_t port = freePort();
            GroupState gs;
            gs.Net_GroupCount = 1;
            // Groups count from 1, so two slots are needed for one group and slot 0 stays empty.
            // Stations inside a group count from 0.
            gs.Net_Group.resize(2);
            gs.Net_Group[1].GroupInfo = Net_Fixed(QStringLiteral("bench"), GroupInfo_Width);
            gs.Net_Group[1].Count = 1;
            // This entry describes the controller to the receiver. It carries the receiver's own
            // port and the same user and password as the matching station entry in the benchmark's
            // group.
            QString info = Net_Fixed(QStringLiteral("Control"), StationInfo_Width);
            Net_SetField(info, station_col::Address, QStringLiteral("127.0.0.1"));
            Net_SetField(info, station_col::Port, QString::number(port));
            Net_SetField(info, station_col::User, QStringLiteral("op"));
            Net_SetField(info, station_col::Password, QStringLiteral("pw"));
            gs.Net_Group[1].StationInfo[0] = info;
            QFile list(folder + QStringLiteral("qmnetnet.zf1"));
            if (!list.open(QIODevice::WriteOnly))
                return false;
            list.write(Net_ListWrite(gs));
            // Closing writes out the buffered list before the process that reads its folder is
            // started.
            list.close();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The receivers run without a display, and each gets runtime and config folders of its
            // own, so that they share no such state with one another or with the user's session.
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path() + QStringLiteral("/run%1").arg(i));
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config%1").arg(i));
            env.insert(QStringLiteral("QM_SECRETS_FILE_ONLY"), QStringLiteral("1"));
            // Each player PC has a play-control block of its own.
            env.insert(QStringLiteral("QM_SHM_PREFIX"),
                       QStringLiteral("qmrunbench%1_%2_").arg(QCoreApplication::applicationPid()).arg(i));
            env.insert(QStringLiteral("QM_NETNET_READY"), dir.path() + QStringLiteral("/ready%1").arg(i));
            env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            p->setWorkingDirectory(folder);
            p->start(folder + QStringLiteral("qmnetnet"), {});
            if (!p->waitForStarted(10000))
                return false;
            procs.push_back(std::move(p));
            folders.push_back(folder);
            ports.push_back(port);
        }
        // One limit of 60 seconds covers all receivers together, since they come up side by side.
        // Receivers that are ready by the time their turn comes cost no further wait.
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kReceivers; ++i)
            while (!QFile::exists(dir.path() + QStringLiteral("/ready%1").arg(i))) {
                if (t.elapsed() > 60000)
                    return false;
                QThread::msleep(50);
            }
        return true;
    }

    // What an earlier run left on the players goes, so that each run sends everything.
    void clear()
    {
        // The folder is created again at once, so a receiver finds an empty "copy" folder rather
        // than none.
        for (const QString &f : folders) {
            QDir(f + QStringLiteral("copy")).removeRecursively();
            QDir().mkpath(f + QStringLiteral("copy"));
        }
    }

    ~Receivers()
    {
        // Each process gets 5 seconds to end by itself before it is killed. The shared-memory
        // files are removed only after this loop, when the receivers no longer use them.
        for (auto &p : procs) {
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        // The play-control blocks of these receivers.
        const QString prefix = QStringLiteral("qmrunbench%1_").arg(QCoreApplication::applicationPid());
        // The prefix stops after the process number and its underscore, so it matches every
        // receiver of this process: with process 4321, "qmrunbench4321_*" covers
        // "qmrunbench4321_0_" but not the blocks of process 43210.
        for (const QString &n : QDir(QStringLiteral("/dev/shm")).entryList({prefix + u'*'}, QDir::Files))
            QFile::remove(QStringLiteral("/dev/shm/") + n);
    }
};

// CPU seconds of a process so far (/proc), 0 when it cannot be read.
double cpuOfStat(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray b = f.readAll();
    // The program name stands in brackets and may itself hold blanks or brackets, so counting
    // starts behind the last ")". Index 0 is then the process state, and 11 and 12 are the user
    // and system times in clock ticks. At 100 ticks a second, 150 and 50 give 2 seconds.
    const QList<QByteArray> fields = b.mid(b.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

double cpuOf(qint64 pid)
{
    return cpuOfStat(QStringLiteral("/proc/%1/stat").arg(pid));
}

// The controller's event-loop thread alone (the writers aside).
double mainThreadCpu()
{
    const qint64 pid = QCoreApplication::applicationPid();
    // On Linux the main thread has the process number as its thread number, so the one argument
    // fills both places.
    return cpuOfStat(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
}

// A profiler's control fifo (perf record --control=fifo:PATH -D -1): the
// profile covers the eight-player run alone.
void profilerControl(const char *command)
{
    // Without the variable this does nothing. The write is unbuffered so that the command leaves
    // before the run that follows it.
    const QByteArray path = qgetenv("QM_RUNBENCH_PERF_CTL");
    if (path.isEmpty())
        return;
    QFile f(QString::fromLocal8Bit(path));
    if (f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        f.write(command);
}

// Time the threads of a process spent waiting for a CPU while runnable
// (/proc/PID/task/*/schedstat), seconds.
double runnableWaitOf(qint64 pid)
{
    double sum = 0;
    const QString base = QStringLiteral("/proc/%1/task").arg(pid);
    // The sum covers the threads alive at this moment; one that ends between the listing and the
    // open is skipped. The second value of schedstat is the waiting time in nanoseconds.
    for (const QString &tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(base + u'/' + tid + QStringLiteral("/schedstat"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> v = f.readAll().trimmed().split(' ');
        if (v.size() >= 2)
            sum += double(v[1].toLongLong()) / 1e9;
    }
    return sum;
}

// Adds up all nine receivers, including those that take no part in the run being measured, so
// their idle load is in both figures.
double receiversCpu(const Receivers &rx)
{
    double sum = 0;
    for (const auto &p : rx.procs)
        sum += cpuOf(p->processId());
    return sum;
}

double ownCpu()
{
    return cpuOf(QCoreApplication::applicationPid());
}

// Writes the files to send and returns their entries. The document has to stay last, because the
// benchmark takes its path from files.back().
std::vector<NetFileEntry> layout(const QString &folder, qint64 bytes)
{
    std::vector<NetFileEntry> files;
    QDir().mkpath(folder);
    QByteArray block(1 << 20, '\0');
    // A fixed start value gives the same bytes in every run. The top byte of the generator is used
    // because its low bits repeat after short periods.
    uint32_t x = 12345;
    for (char &c : block) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    const QString when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (int i = 0; i <= 10; ++i) {
        const QString path =
            folder + (i < 10 ? QStringLiteral("media%1.bin").arg(i) : QStringLiteral("show.zpp"));
        const qint64 size = i < 10 ? bytes / 10 : 4000;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The block is written until the size is reached, the last piece cut to fit: 100 MB gives
        // ten full blocks per media file, the document one piece of 4000 bytes.
        for (qint64 left = size; left > 0; left -= block.size())
            f.write(block.left(int(std::min<qint64>(left, block.size()))));
        f.close();
        NetFileEntry e;
        e.Mark = QString(20, u' ');
        e.Path = path;
        e.Size = size;
        e.FileDate = when;
        files.push_back(e);
    }
    return files;
}

// Sends the document to a row of receivers and returns the seconds taken, or -1 when the run does
// not start or does not finish with the expected grid text.
double runTo(int first, int players, const QString &doc)
{
    RunTask rt;
    rt.index = 1;
    QString info(100, u' ');
    // Each replacement is as long as the part it replaces, so the record keeps its 100 characters
    // and its columns do not move.
    info.replace(32, 5, QStringLiteral("00001"));
    info.replace(63, 4, QStringLiteral("0001"));
    rt.TaskInfo = info;
    rt.TaskPath = doc;
    // A three-digit count is followed by "01" and a two-digit station index per player: receivers
    // 0 to 7 give "00801000101" up to "0107", receiver 8 alone gives "0010108".
    rt.TaskPlayers = QString::asprintf("%03d", players);
    for (int i = first; i < first + players; ++i)
        rt.TaskPlayers += QString::asprintf("01%02d", i);
    bool ended = false;
    QString grid;
    // Both hooks write to locals of this call and are therefore set anew for each run, before the
    // start, so that an end reported during the start is not lost.
    netRun().hooks.Run_End = [&](bool) { ended = true; };
    netRun().hooks.Grid_Cell = [&](int32_t, const QString &c) { grid = c; };
    QElapsedTimer t;
    t.start();
    if (!QM_ZNet_NetSend_Run(1, rt))
        return -1;
    // The flag is tested before the first wait; a run that has already ended would otherwise leave
    // the loop waiting for an event. Between events the thread sleeps, which keeps polling out of
    // the CPU figures.
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double s = double(t.nsecsElapsed()) / 1e9;
    // Success is judged by the last text put into the grid, not by the flag handed to Run_End.
    return grid == QM_ProPlay_Lang_Text(2889) ? s : -1;
}

void BM_LayoutToEightPlayersAgainstOne(benchmark::State &state)
{
    // The receivers come first because the station list below needs their ports. They live until
    // the function returns, on the early returns as well.
    Receivers rx;
    if (!rx.start()) {
        state.SkipWithError("the receivers do not start");
        return;
    }
    sys().Sys_WorkMode = 4;
    // The program folder and the settings INI point into the temporary folder, away from an
    // installed program's own files.
    mainwin::startup().Sys_AppPath = rx.dir.path() + u'/';
    lang().Sys_IniPlay = rx.dir.path() + QStringLiteral("/qmplay.ini");
    Net_Link_Dim();
    Handshake_Install();
    Net_SetTimeOutSec(4);
    netSettings().Net_ChunkCode = 5;
    // The size is derived from the code set just before; changing one without the other would
    // leave the two settings apart.
    netSettings().Net_ChunkSize = Net_ChunkSizeOf(5);
    netSettings().Net_CopyRule = 0;
    sys().Net_Setting = Net_SettingFixed(QString());
    GroupState &g = groups();
    g.Net_GroupCount = 1;
    g.Net_Group.assign(2, NetGroup{});
    g.Net_Group[1].Count = kReceivers;
    for (int i = 0; i < kReceivers; ++i) {
        QString info = Net_Fixed(QStringLiteral("P%1").arg(i), StationInfo_Width);
        Net_SetField(info, station_col::Address, QStringLiteral("127.0.0.1"));
        Net_SetField(info, station_col::Port, QString::number(rx.ports[size_t(i)]));
        Net_SetField(info, station_col::User, QStringLiteral("op"));
        Net_SetField(info, station_col::Password, QStringLiteral("pw"));
        g.Net_Group[1].StationInfo[size_t(i)] = info;
    }
    // An unset, unreadable, zero or negative value gives 100. The shift below turns megabytes into
    // bytes, 100 into 104857600, in 64 bits.
    const qint64 mb = qEnvironmentVariableIntValue("QM_RUNBENCH_MB") > 0
                          ? qEnvironmentVariableIntValue("QM_RUNBENCH_MB")
                          : 100;
    const std::vector<NetFileEntry> files = layout(rx.dir.path() + QStringLiteral("/show/"), mb << 20);
    netRun().hooks.Log = [](int16_t, const QString &line) {
        if (qEnvironmentVariableIsSet("QM_RUNBENCH_LOG"))
            fprintf(stderr, "%s", qPrintable(line));
    };
    netRun().hooks.Progress = [](float, const QString &) {};
    // The run gets the prepared list instead of a search of the document, so both runs send the
    // same eleven files.
    netRun().hooks.Files_List = [&](int16_t, const QString &, int16_t, std::vector<NetFileEntry> &out) {
        out = files;
        return int32_t(0);
    };
    for (auto _ : state) {
        rx.clear();
        const double rx0 = receiversCpu(rx), tx0 = ownCpu();
        // Station index 8 is the receiver kept for the single run; the eight-player run starts at
        // index 0 and never touches it.
        const double one = runTo(kPlayers, 1, files.back().Path);
        const double rx1 = receiversCpu(rx), tx1 = ownCpu();
        rx.clear();
        auto waits = [&] {
            double w = runnableWaitOf(QCoreApplication::applicationPid());
            for (const auto &p : rx.procs)
                w += runnableWaitOf(p->processId());
            return w;
        };
        auto mainWait = [] {
            QFile f(QStringLiteral("/proc/%1/task/%1/schedstat").arg(QCoreApplication::applicationPid()));
            if (!f.open(QIODevice::ReadOnly))
                return 0.0;
            const QList<QByteArray> v = f.readAll().trimmed().split(' ');
            return v.size() >= 2 ? double(v[1].toLongLong()) / 1e9 : 0.0;
        };
        // The starting values are taken after the folders are cleared, so the deletion counts
        // neither for the single run nor for the eight-player run.
        const double w2 = waits(), mw2 = mainWait();
        const double rx2 = receiversCpu(rx), tx2 = ownCpu(), m2 = mainThreadCpu();
        profilerControl("enable\n");
        const double eight = runTo(0, kPlayers, files.back().Path);
        profilerControl("disable\n");
        const double rx3 = receiversCpu(rx), tx3 = ownCpu(), m3 = mainThreadCpu();
        state.counters["eight_loop_cpu_s"] = m3 - m2;
        state.counters["eight_runnable_wait_s"] = waits() - w2;
        state.counters["eight_loop_wait_s"] = mainWait() - mw2;
        state.counters["one_rx_cpu_s"] = rx1 - rx0;
        state.counters["one_tx_cpu_s"] = tx1 - tx0;
        state.counters["eight_rx_cpu_s"] = rx3 - rx2;
        state.counters["eight_tx_cpu_s"] = tx3 - tx2;
        // A failed run returns -1, which must not reach the ratio or the reported time.
        if (one <= 0 || eight <= 0) {
            state.SkipWithError("a run did not reach every player");
            return;
        }
        // The reported time is the eight-player run alone; the single run appears as a counter.
        // With 2 seconds for one and 5 for eight the ratio is 2.5, within the target.
        state.SetIterationTime(eight);
        state.counters["one_player_s"] = one;
        state.counters["eight_players_s"] = eight;
        state.counters["ratio_eight_over_one"] = eight / one;
        state.counters["MB"] = double(mb);
    }
}
// Manual time is needed because the loop body also holds the single run, the clearing and the
// sampling.
BENCHMARK(BM_LayoutToEightPlayersAgainstOne)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    // The application object has to exist before the benchmarks run, since runTo turns its event
    // loop and the process number is read through it.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
