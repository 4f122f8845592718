// Fuzzes the watchdog's decision over runs of passes: arbitrary (or nearly
// valid) 100-byte restart blocks, /proc facts and times, each decision fed
// what the one before it left. Whatever they hold, the decision must not
// crash or overflow, must signal only a process that the facts identify
// (its start time, a display program of the watchdog's folder) and kill only
// one it terminated first, and must start only one of the five display
// programs, and only after it saw the block's program alive.
//
// Input, a run of steps, each (bytes taken from the front, 0 once used up):
//   kind (u8 % 4): 0 raw block (100 bytes), 1 block built from fields, 2 the
//     same with one byte changed (position u8 % 100, value u8), 3 no block;
//   time advance u16 (x 4 ms);
//   fields (kinds 1, 2): flag u8; pid u8 (% 4: 100, 200, 300, or u32 text);
//     name u8 (% 8 of the names below); beat age u16 (ms); start u8 (% 4:
//     1, 2, 3, or u64);
//   per /proc role (block, ending, started) u8: bits 0-1 start time (none,
//     the expected one, another, a random u64), bits 2-5 program file (% 8
//     of the files below); u8 bit 0: first look of the pass; u8: after a
//     start, the started pid (bits 0-1: none, 100, 200, 300) and its start
//     time (bits 2-3: 1, 2, 3, 4).
// QM_FUZZ_TRACE=1 prints each step's action (to check what a seed reaches).
#include "services/restart.h"
#include "watchdog/runauto.h"

#include <QCoreApplication>
#include <QSet>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace qm::watchdog;

const QString kRun = QStringLiteral("/opt/qm/");

struct Reader {
    const uint8_t *p;
    size_t n;
    bool empty() const { return n == 0; }
    uint64_t take(int bytes)
    {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            v |= uint64_t(n ? *p : 0) << (8 * i);
            if (n) {
                ++p;
                --n;
            }
        }
        return v;
    }
    uint8_t u8() { return uint8_t(take(1)); }
    uint16_t u16() { return uint16_t(take(2)); }
    QByteArray bytes(int count)
    {
        QByteArray b(count, '\0');
        for (int i = 0; i < count; ++i)
            b[i] = char(u8());
        return b;
    }
};

const char *const kNames[] = {"qmplay", "qmshow", "qmtext", "qmnet", "qmnetnet", "qmfoo", "", "QMPLAY_Run"};

QString exeChoice(int k)
{
    switch (k % 8) {
    case 0:
        return kRun + QStringLiteral("qmplay");
    case 1:
        return kRun + QStringLiteral("qmshow");
    case 2:
        return kRun + QStringLiteral("qmnetnet");
    case 3:
        return kRun + QStringLiteral("qmfoo");
    case 4:
        return QStringLiteral("/usr/bin/sleep");
    case 5:
        return kRun + QStringLiteral("qmplay (deleted)");
    case 6:
        return QString(); // unreadable
    default:
        return kRun + QStringLiteral("QMPLAY_Run");
    }
}

RunProc procOf(Reader &r, uint64_t expected)
{
    const uint8_t sel = r.u8();
    RunProc p;
    switch (sel & 3) {
    case 0:
        p.startTime = 0;
        break;
    case 1:
        p.startTime = expected;
        break;
    case 2:
        p.startTime = expected + 1;
        break;
    default:
        p.startTime = r.take(8);
        break;
    }
    p.exe = exeChoice((sel >> 2) & 15);
    p.exeKnown = !p.exe.isNull();
    return p;
}

QByteArray builtBlock(Reader &r, int64_t now)
{
    QByteArray b(100, '\0');
    b[20] = char(r.u8());
    const uint8_t pidSel = r.u8() % 4;
    const QByteArray pid = pidSel == 0   ? "100"
                           : pidSel == 1 ? "200"
                           : pidSel == 2 ? "300"
                                         : QByteArray::number(uint32_t(r.take(4)));
    b.replace(21, 10, pid.leftJustified(10, ' ', true));
    b.replace(31, 20, QByteArray(kNames[r.u8() % 8]).leftJustified(20, ' ', true));
    qm::RestartBlockSetNumber(b, 56, uint64_t(now) - r.u16());
    const uint8_t startSel = r.u8() % 4;
    qm::RestartBlockSetNumber(b, 64, startSel < 3 ? uint64_t(startSel + 1) : r.take(8));
    return b;
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "watchdog decision: %s\n", what);
    std::abort();
}

bool signalledRoleIdentified(const RunStep &st, const RunFacts &f, const std::optional<RunBlock> &parsed,
                             const RunSeen &before)
{
    const auto is = [&](int64_t pid, const RunProc &p) {
        return pid != 0 && pid == st.pid && st.startTime != 0 && p.startTime == st.startTime && p.exeKnown &&
               p.exe == st.exe;
    };
    bool allowedExe = false;
    for (const char *n : {"qmplay", "qmshow", "qmtext", "qmnet", "qmnetnet"})
        allowedExe = allowedExe || st.exe == kRun + QLatin1String(n);
    if (!allowedExe)
        return false;
    const bool asBlock =
        parsed && parsed->active && parsed->startTime == st.startTime && is(parsed->pid, f.block);
    const bool asEnding = before.endStart == st.startTime && is(before.endPid, f.ending);
    const bool asStarted = before.startedStart == st.startTime && is(before.startedPid, f.started);
    return asBlock || asEnding || asStarted;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader r{data, size};
    RunSeen seen;
    int64_t now = 1000000;
    bool sawAlive = false;
    QSet<QPair<int64_t, uint64_t>> terminated;
    for (int step = 0; step < 256 && !r.empty(); ++step) {
        const uint8_t kind = r.u8() % 4;
        now += int64_t(r.u16()) * 4;
        std::optional<QByteArray> block;
        if (kind == 0) {
            block = r.bytes(100);
        } else if (kind == 1 || kind == 2) {
            block = builtBlock(r, now);
            if (kind == 2) {
                const int pos = r.u8() % 100;
                (*block)[pos] = char(r.u8());
            }
        }
        const std::optional<RunBlock> parsed = block ? RunAuto_Parse(*block) : std::nullopt;
        if (parsed && parsed->active && (parsed->pid <= 0 || !RunAuto_NameAllowed(parsed->name)))
            fail("a malformed block was read as one");
        RunFacts f;
        f.block = procOf(r, parsed ? parsed->startTime : 0);
        f.ending = procOf(r, seen.endStart);
        f.started = procOf(r, seen.startedStart);
        const bool lookStart = r.u8() & 1;
        const uint8_t startedSel = r.u8();

        const std::array<int64_t, 3> ids = RunAuto_Pids(block ? &*block : nullptr, seen);
        if (ids[1] != seen.endPid || ids[2] != seen.startedPid)
            fail("asks about other processes than it tracks");
        const RunSeen before = seen;
        RunStep st = RunAuto_Decide(block ? &*block : nullptr, f, seen, now, kRun, lookStart);

        switch (st.what) {
        case RunDo::Term:
        case RunDo::Kill:
            if (!signalledRoleIdentified(st, f, parsed, before))
                fail("signals a process that is not identified");
            if (st.what == RunDo::Term)
                terminated.insert({st.pid, st.startTime});
            else if (!terminated.contains({st.pid, st.startTime}))
                fail("kills a process it did not terminate first");
            break;
        case RunDo::Start:
            if (!RunAuto_NameAllowed(st.name))
                fail("starts a program outside the five");
            if (!sawAlive)
                fail("starts a program never seen alive");
            break;
        case RunDo::GiveUp:
            if (!RunAuto_NameAllowed(st.name) || st.active)
                fail("gives up a foreign name, or stays active");
            break;
        case RunDo::Alive:
            sawAlive = true;
            break;
        case RunDo::Skip:
            if (st.active)
                fail("a skipped block counts as active");
            break;
        case RunDo::Wait:
        case RunDo::Starting:
            break;
        }
        if (std::getenv("QM_FUZZ_TRACE")) // to see what a seed reaches
            std::fprintf(stderr, "step %d kind %d: action %d pid %lld\n", step, kind, int(st.what),
                         static_cast<long long>(st.pid));
        if (st.seen.restarts < 0 || st.seen.restarts > kRestartsMax)
            fail("restarts out of range");
        if (st.what == RunDo::Start) {
            const int64_t pids[] = {0, 100, 200, 300};
            RunAuto_Started(st.seen, pids[startedSel & 3], uint64_t(((startedSel >> 2) & 3) + 1));
        }
        seen = st.seen;
    }
    return 0;
}
