// One big file (QM_FTP_BENCH_SIZE bytes, default 512 MB) retrieved from and
// stored to a local FTP server by our client and by curl, one after the
// other in the same run, on the same server: pyftpdlib (argument 0) and
// vsftpd (argument 1). The counters give each time and our time over curl's;
// ratio_get_durable counts in curl's file made durable as ours is.
#include "net/link/ftp.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "net/link/groups.h"
#include "net/link/tests/ftp_servers.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace qm;
using namespace qm::net;

namespace {

// The variable is read as a plain byte count; the default is 512 << 20 = 536870912 bytes.
qint64 benchSize()
{
    const char *v = std::getenv("QM_FTP_BENCH_SIZE");
    return v ? std::atoll(v) : (qint64(512) << 20);
}

// Writes one pseudo-random 1 MB block over and over; the fixed seed gives the same content in
// every run. The last write is cut to what is left: for 1.5 MB it writes 1048576 bytes, then
// 524288, and left goes below zero and ends the loop.
bool makeFile(const QString &path, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block(1 << 20, '\0');
    uint32_t x = 777;
    for (char &c : block) {
        x = x * 1103515245u + 12345u;
        // Takes the top byte, as the low bits of such a generator repeat after short periods.
        c = char(x >> 24);
    }
    for (qint64 left = size; left > 0; left -= block.size())
        if (f.write(block.constData(), std::min<qint64>(left, block.size())) <= 0)
            return false;
    return true;
}

// Wall seconds of one curl run, process start included, or -1 when curl cannot be started or
// reports an error.
double curlRun(const QStringList &args)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("curl"), args);
    // -1 waits without a limit, since a big transfer can outlast the default 30 seconds.
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return -1;
    return double(t.nsecsElapsed()) / 1e9;
}

// Wall seconds of f, or -1 when f returns false, so a failed step cannot pass for a fast one.
template <class F>
double timed(F &&f)
{
    QElapsedTimer t;
    t.start();
    if (!f())
        return -1;
    return double(t.nsecsElapsed()) / 1e9;
}

void BM_FtpAgainstCurl(benchmark::State &state)
{
    const bool vsftpd = state.range(0) == 1;
    QTemporaryDir serverDir, localDir, confDir;
    const QString server = serverDir.path() + u'/', local = localDir.path() + u'/';
    const qint64 size = benchSize();
    // Both source files are written before any timing starts: one in the server's folder for the
    // downloads, one in the local folder for the uploads.
    if (!makeFile(server + QStringLiteral("big.bin"), size) || !makeFile(local + QStringLiteral("up.bin"), size)) {
        state.SkipWithError("cannot write the files");
        return;
    }
    QProcess proc;
    QString error, user = QStringLiteral("relay"), pass = QStringLiteral("s3cret");
    int port = 0;
    if (vsftpd) {
        user = QStringLiteral("anonymous");
        pass = QStringLiteral("bench@example.org");
        port = ftptest::startVsftpd(proc, serverDir.path(), confDir.path(), error);
    } else {
        port = ftptest::startPyftpdlib(proc, QStringLiteral(QM_FTP_SERVER_SCRIPT), serverDir.path(), user, pass,
                                       QString(), error);
    }
    // A port of 0 or less means the server did not start; error then holds the text to report.
    if (port <= 0) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    ctx().reset();
    lang().Sys_IniPlay = confDir.filePath(QStringLiteral("qmplay.ini"));
    sys().Sys_WorkMode = 4;
    Net_Link_Dim();
    Net_SetTimeOutSec(5);
    netSettings().Net_ChunkSize = 6144;
    QString &s = sys().Net_Setting;
    s = Net_SettingFixed(QString());
    Net_SetField(s, setting_col::FtpServer, QStringLiteral("127.0.0.1"));
    Net_SetField(s, setting_col::FtpPort, QString::number(port));
    Net_SetField(s, setting_col::FtpUser, user);
    Net_SetField(s, setting_col::FtpPassword, pass);
    const QString base = QStringLiteral("ftp://127.0.0.1:%1/").arg(port);
    const QString auth = user + u':' + pass;
    double curlGet = 0, curlSync = 0, ownGet = 0, curlPut = 0, ownPut = 0;
    for (auto _ : state) {
        QFile::remove(local + QStringLiteral("curl.bin"));
        // --disable-epsv makes curl ask for its data connection with PASV and not try EPSV first.
        curlGet = curlRun({QStringLiteral("-sS"), QStringLiteral("--disable-epsv"), QStringLiteral("-u"), auth,
                           base + QStringLiteral("big.bin"), QStringLiteral("-o"), local + QStringLiteral("curl.bin")});
        // Ours makes the file durable before it takes the target's name;
        // the same for curl's file tells what that costs.
        curlSync = timed([&] {
            const int fd = ::open(QFile::encodeName(local + QStringLiteral("curl.bin")).constData(), O_RDONLY);
            const bool ok = fd >= 0 && ::fdatasync(fd) == 0;
            if (fd >= 0)
                ::close(fd);
            return ok;
        });
        QFile::remove(local + QStringLiteral("curl.bin"));
        ownGet = timed([&] {
            // Connecting is inside the timed part because curl's time also holds its own
            // connection and login.
            return QM_Net_FtpConnect(0) && QM_NetZTimeClock_FtpGet(0, QStringLiteral("big.bin"), local);
        });
        QFile::remove(local + QStringLiteral("big.bin"));
        curlPut = curlRun({QStringLiteral("-sS"), QStringLiteral("--disable-epsv"), QStringLiteral("-u"), auth,
                           QStringLiteral("-T"), local + QStringLiteral("up.bin"), base + QStringLiteral("curl.bin")});
        QFile::remove(server + QStringLiteral("curl.bin"));
        // Closed outside the timed parts, so that the upload opens a new connection just as the
        // second curl run does.
        QM_Net_FtpClose();
        ownPut = timed([&] {
            return QM_Net_FtpConnect(0) && QM_Net_FtpUpload(0, QStringLiteral("up.bin"), local);
        });
        QFile::remove(server + QStringLiteral("up.bin"));
        QM_Net_FtpClose();
        // Catches the -1 of a failed step as well. SkipWithError does not leave the loop by
        // itself, so the break is needed.
        if (curlGet <= 0 || ownGet <= 0 || curlPut <= 0 || ownPut <= 0) {
            state.SkipWithError("a transfer failed");
            break;
        }
        // Only our two transfers make up the reported time; curl's appear in the counters alone.
        state.SetIterationTime(ownGet + ownPut);
    }
    state.counters["curl_get_s"] = curlGet;
    state.counters["own_get_s"] = ownGet;
    state.counters["ratio_get"] = ownGet / curlGet;
    state.counters["curl_sync_s"] = curlSync;
    // With ours at 1.2 s, curl at 1.0 s and the sync at 0.5 s, ratio_get is 1.2 and this one 1.2 /
    // 1.5 = 0.8.
    state.counters["ratio_get_durable"] = ownGet / (curlGet + curlSync);
    state.counters["curl_put_s"] = curlPut;
    state.counters["own_put_s"] = ownPut;
    state.counters["ratio_put"] = ownPut / curlPut;
    ctx().reset();
    proc.kill();
    // Gives the killed server up to 5 seconds to end before its QProcess and the temporary folders
    // go.
    proc.waitForFinished(5000);
}
// One iteration already moves the file four times, about 2 GB at the default size, so the count is
// fixed at 1 and the spread comes from three repetitions, each with new files and a new server.
BENCHMARK(BM_FtpAgainstCurl)->Arg(0)->Arg(1)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

// The application object has to exist before the benchmarks run, as Qt's event handling depends on
// it. Initialize takes the benchmark flags out of the arguments.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
