// A 3-page .docx converted to PDF through our running LibreOffice, against
// one `soffice --convert-to pdf` of the same file (its own, warmed profile).
// The counter "ratio" is the bridge's time over the command's; the target is
// at most 0.25.
#include "hosted/office/officebridge_real.h"
#include "tests/support/benchmain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>

using namespace qm::hosted::office;

namespace {

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Python receives the script through -c, so the path arrives as sys.argv[1]. A page break follows
// the first two of the three rounds, which gives the 3 pages the benchmark later checks for. False
// means that python did not end within two minutes or left with an exit code other than 0, as it
// does when the docx module is missing.
bool makeDocx(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import sys, docx
from docx.enum.text import WD_BREAK
d = docx.Document()
for i in range(3):
    for j in range(12):
        d.add_paragraph("Page %d, line %d: the quick brown fox jumps over the lazy dog." % (i + 1, j + 1))
    if i < 2:
        d.add_paragraph().add_run().add_break(WD_BREAK.PAGE)
d.save(sys.argv[1])
)"),
                                                   path});
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

// The command gets a UserInstallation of its own, so that it starts a separate LibreOffice instead
// of passing the file to an instance already running on another profile. Its result is named after
// the input, three.pdf in outDir, and leaves bridge.pdf alone.
bool convertTo(const QString &profile, const QString &docx, const QString &outDir)
{
    QProcess p;
    p.start(QStringLiteral("soffice"),
            {QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
             QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--convert-to"),
             QStringLiteral("pdf"), QStringLiteral("--outdir"), outDir, docx});
    return p.waitForFinished(300000) && p.exitCode() == 0;
}

void BM_BridgeAgainstConvertTo(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString docx = dir.filePath(QStringLiteral("three.docx"));
    const QString profile = dir.filePath(QStringLiteral("convert-profile"));
    if (!makeDocx(docx)) {
        state.SkipWithError("python3-docx could not make the fixture");
        return;
    }
    RealBridgeOptions o;
    o.script = QStringLiteral(QM_OFFICEBRIDGE_SCRIPT);
    o.profileDir = dir.filePath(QStringLiteral("temp/office/profile"));
    o.timeoutMs = 300000;
    RealOfficeBridge bridge(o);
    // Both warmed: our instance running, the command's profile made.
    const QString pdf = dir.filePath(QStringLiteral("bridge.pdf"));
    if (!bridge.Word_Export(docx, pdf, 29.7, 0).ok() || !convertTo(profile, docx, dir.path())) {
        state.SkipWithError("LibreOffice did not convert the fixture");
        return;
    }
    double through = 0, command = 0;
    // Each round sends the same file through both ways, one after the other. The return after
    // SkipWithError is needed, since that call does not leave the loop by itself.
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const BridgeExport r = bridge.Word_Export(docx, pdf, 29.7, 0);
        const auto t1 = std::chrono::steady_clock::now();
        const bool converted = convertTo(profile, docx, dir.path());
        const auto t2 = std::chrono::steady_clock::now();
        if (!r.ok() || r.pages != 3 || !converted) {
            state.SkipWithError("a conversion failed");
            return;
        }
        through += seconds(t0, t1);
        command += seconds(t1, t2);
        // Only the bridge's part is reported as the iteration's time; the command's share reaches
        // the counters alone.
        state.SetIterationTime(seconds(t0, t1));
    }
    const double n = double(state.iterations());
    state.counters["bridge_ms"] = through / n * 1000;
    state.counters["convert_to_ms"] = command / n * 1000;
    // The sums are divided, not single rounds: 1 s through the bridge against 5 s for the command
    // gives 0.2, inside the target.
    state.counters["ratio"] = command > 0 ? through / command : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The count is fixed because the library would otherwise pick one itself, and every round
    // starts a whole soffice process.
    benchmark::RegisterBenchmark("BM_BridgeAgainstConvertTo", BM_BridgeAgainstConvertTo)
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    return qm::test::runBenchmarks(argc, argv);
}
