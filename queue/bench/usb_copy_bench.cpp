// Copy play of a USB-stick package of 100 files (200 MB) into copy/, against
// `cp -p` of the same files into an empty folder, in the same run: each
// iteration runs both (the order alternating), each into a folder emptied
// before it, and the counter copy_ratio is the time of copy play over the
// time of cp. Run with --benchmark_repetitions=N for the ratios of N runs.
#include "layout/layoutmodel.h"
#include "mainwin/startup.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "platform/shm.h"
#include "queue/tests/usb_folder.h"
#include "queue/udisk.h"
#include "services/msgbox.h"
#include "services/netblock.h"
#include "tests/support/benchmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <unistd.h>

using namespace qm;

namespace {

// The first `File Name` entry is f000.mp4, because the file names count from 0 and the ini keys
// from 1.
constexpr int kFiles = 100;
// 2,097,152 bytes a file, 209,715,200 for the hundred.
constexpr qint64 kFileBytes = qint64(2) << 20;

// The environment variables set in the constructor name paths inside `dir`, so a Package has to
// outlive every stick check made with it.
struct Package {
    QTemporaryDir dir;
    QString app, stick, pkg, info, cpTarget;
    QStringList sources;
    // Goes up with each mount, so a stick put back has a mount id not used before (100, then 101).
    int64_t nextId = 100;

    bool write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    Package()
    {
        app = dir.path() + QStringLiteral("/app/");
        stick = dir.path() + QStringLiteral("/media/S");
        pkg = stick + QStringLiteral("/QMPLAY_Udisk/");
        info = dir.path() + QStringLiteral("/mountinfo");
        cpTarget = dir.path() + QStringLiteral("/cp/");
        QDir().mkpath(app);
        QDir().mkpath(pkg);
        QByteArray ini = "[Usb File]\n";
        // Only one byte in every 4096 is set: file 3 holds 5 at offset 8192 (3 + 8192 / 4096).
        QByteArray bytes(kFileBytes, Qt::Uninitialized);
        for (int i = 0; i < kFiles; ++i) {
            for (qint64 k = 0; k < kFileBytes; k += 4096)
                bytes[k] = char(i + k / 4096);
            const QString name = QStringLiteral("f%1.mp4").arg(i, 3, 10, QLatin1Char('0'));
            write(pkg + name, bytes);
            sources << pkg + name;
            ini += "File Name" + QByteArray::number(i + 1) + '=' + name.toUtf8() + '\n';
        }
        write(pkg + QStringLiteral("show.zpp"), "document");
        // cp gets this document too, 101 files in all, while File Total counts only the 100 media
        // files.
        sources << pkg + QStringLiteral("show.zpp");
        ini += "File Total=" + QByteArray::number(kFiles) +
               "\n[Usb Play]\nPlay Mark=20\nPlay Name=show.zpp\nPlay Screen=1\nPlay Mode=2\nPlay Copy=0\n";
        write(pkg + QStringLiteral("qm_udisk.ini"), ini);
        write(app + QStringLiteral("qmplay.ini"),
              "[Linux]\nUdiskMounts=" + (dir.path() + "/media").toUtf8() + "\n");
        // Set before the first check below, which must find the made-up mount table.
        qputenv("QM_MOUNTINFO", info.toLocal8Bit());
        qputenv("QM_SYSFS_ROOT", (dir.path() + QStringLiteral("/nosys")).toLocal8Bit());
        test::usbProgramFolder(app);
        msgBox().MsgBox_Off = 1;
        mount(false);
        QM_ProPlay_Udisk_Play_Do(5, 1); // the first check only notes what is there
    }

    // Only the text of the mount table changes; the package's files stay where they are.
    void mount(bool in)
    {
        // The root line stays in both states; its id 22 is the parent named in the stick's line.
        QByteArray t = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
        if (in)
            t += QByteArray::number(nextId++) + " 22 0:99 / " + stick.toUtf8() + " rw - tmpfs tmpfs rw\n";
        write(info, t);
    }
};

double since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_CopyPlayAgainstCp(benchmark::State &state)
{
    Package p;
    double copyTime = 0, cpTime = 0;
    bool even = false;
    for (auto _ : state) {
        QDir(p.app + QStringLiteral("copy")).removeRecursively();
        QDir(p.cpTarget).removeRecursively();
        QDir().mkpath(p.cpTarget);
        // Has to run before the stick is mounted again, so that the check sees it gone and then
        // sees it come back.
        QM_ProPlay_Udisk_Play_Do(5, 1); // the stick out
        // The sync after this writes out earlier data, so that it does not weigh on the timed
        // copies.
        p.mount(true);
        ::sync();
        auto runCopy = [&] {
            // A check that played nothing would pass for a very fast copy, so the count must rise
            // by exactly one.
            const int32_t before = queue::udisk().Udisk_Played;
            const auto t0 = std::chrono::steady_clock::now();
            QM_ProPlay_Udisk_Play_Do(5, 1);
            copyTime += since(t0);
            if (queue::udisk().Udisk_Played != before + 1)
                state.SkipWithError("the package did not play");
        };
        auto runCp = [&] {
            // The time of cp includes starting its process.
            const auto t0 = std::chrono::steady_clock::now();
            QProcess cp;
            cp.start(QStringLiteral("cp"),
                     QStringList{QStringLiteral("-p")} + p.sources + QStringList{p.cpTarget});
            cp.waitForFinished(-1);
            cpTime += since(t0);
            if (cp.exitCode() != 0)
                state.SkipWithError("cp failed");
        };
        // Whichever runs second finds the source files already read, so the order swaps each time.
        if (even) {
            runCp();
            runCopy();
        } else {
            runCopy();
            runCp();
        }
        even = !even;
        p.mount(false);
    }
    const double n = double(state.iterations());
    state.counters["copy_ms"] = copyTime / n * 1e3;
    state.counters["cp_ms"] = cpTime / n * 1e3;
    // A ratio of sums, not a mean of ratios; below 1, copy play was the faster.
    state.counters["copy_ratio"] = copyTime / cpTime;
    // Counts the media files once per iteration, though both copies write them.
    state.SetBytesProcessed(int64_t(kFiles) * kFileBytes * state.iterations());
}

// An even number, so that each side goes first three times.
BENCHMARK(BM_CopyPlayAgainstCp)->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The process id keeps the shared-memory names of two runs apart.
    const QByteArray prefix = "qmbench" + QByteArray::number(qint64(getpid())) + "_";
    qputenv("QM_SHM_PREFIX", prefix);
    const int rc = test::runBenchmarks(argc, argv);
    // The shared block outlives the process unless its name is unlinked, hence the clean-up before
    // `rc` is returned.
    NetBlock_Release();
    shm::Block::unlink(QString::fromLatin1(kNetBlockName));
    return rc;
}
