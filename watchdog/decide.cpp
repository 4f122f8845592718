// The watchdog's decision on one block: no I/O, no clock of its own.
#include "watchdog/runauto.h"

#include "services/restart.h"

#include <QLocale>

namespace qm::watchdog {

namespace {

// A field of the block as the display programs write it: the bytes up to
// the first NUL, trailing blanks removed.
QByteArray fieldText(const QByteArray &bytes, int offset, int length)
{
    QByteArray f = bytes.mid(offset, length);
    const qsizetype nul = f.indexOf('\0');
    if (nul >= 0)
        f.truncate(nul);
    while (!f.isEmpty() && f.endsWith(' '))
        f.chop(1);
    return f;
}

// 1 to 10 decimal digits without a leading zero, within a process id's range.
int64_t parsePid(const QByteArray &text)
{
    if (text.isEmpty() || text.size() > kRunPidLen || text.at(0) == '0')
        return 0;
    int64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return 0;
        v = v * 10 + (c - '0');
    }
    return v <= INT32_MAX ? v : 0;
}

// Milliseconds from t to now, 0 when now is earlier, without overflow.
int64_t since(int64_t now, int64_t t)
{
    int64_t d = 0;
    if (__builtin_sub_overflow(now, t, &d))
        return now > t ? INT64_MAX : 0;
    return d > 0 ? d : 0;
}

bool freshBeat(uint64_t beat, int64_t now)
{
    return now >= 0 && beat <= uint64_t(now) && uint64_t(now) - beat <= uint64_t(kBeatFreshMs);
}

QString programFile(const QString &runPath, const QByteArray &name)
{
    return runPath + QString::fromLatin1(name);
}

// The live process that the facts describe is the one with this start time,
// running the named program of the watchdog's folder.
bool identifies(const RunProc &p, uint64_t startTime, const QString &runPath, const QByteArray &name)
{
    return startTime != 0 && p.startTime == startTime && p.exeKnown && RunAuto_NameAllowed(name) &&
           p.exe == programFile(runPath, name);
}

RunStep alive(RunStep d, const RunBlock &b)
{
    RunSeen &s = d.seen;
    s.aliveSeen = true;
    s.alivePid = b.pid;
    s.aliveStart = b.startTime;
    s.restarts = 0;
    s.staleSince = -1;
    s.startedAt = -1;
    s.givenUp = false;
    d.what = RunDo::Alive;
    d.active = true;
    d.pid = b.pid;
    d.startTime = b.startTime;
    return d;
}

RunStep signal(RunStep d, RunDo what, int64_t pid, uint64_t startTime, const QString &exe)
{
    d.what = what;
    d.active = true;
    d.pid = pid;
    d.startTime = startTime;
    d.exe = exe;
    return d;
}

// Starts the program again in place of the process (pid, startTime), or
// gives the block up when restarts have brought no new process often enough.
RunStep restartOrGiveUp(RunStep d, const QByteArray &name, int64_t pid, uint64_t startTime, int64_t now)
{
    RunSeen &s = d.seen;
    s.name = name;
    s.oldPid = pid;
    s.oldStart = startTime;
    s.startedAt = -1;
    s.startedPid = 0;
    s.startedStart = 0;
    d.name = name;
    if (s.restarts >= kRestartsMax) {
        s.givenUp = true;
        d.what = RunDo::GiveUp;
        d.active = false;
        return d;
    }
    ++s.restarts;
    s.startedAt = now;
    d.what = RunDo::Start;
    d.active = true;
    return d;
}

// Ends the hung process: SIGTERM and SIGCONT now, SIGKILL later.
RunStep terminate(RunStep d, const QByteArray &name, int64_t pid, uint64_t startTime, const QString &exe,
                  int64_t now)
{
    RunSeen &s = d.seen;
    s.name = name;
    s.endPid = pid;
    s.endStart = startTime;
    s.termAt = now;
    s.killed = false;
    s.staleSince = -1;
    return signal(d, RunDo::Term, pid, startTime, exe);
}

} // namespace

bool RunAuto_NameAllowed(const QByteArray &name)
{
    return name == "qmplay" || name == "qmshow" || name == "qmtext" || name == "qmnet" || name == "qmnetnet";
}

std::optional<RunBlock> RunAuto_Parse(const QByteArray &bytes)
{
    if (bytes.size() != kRestartBlockSize)
        return std::nullopt;
    RunBlock b;
    b.active = bytes.at(kRunFlag) != 0;
    b.pid = parsePid(fieldText(bytes, kRunPid, kRunPidLen));
    b.name = fieldText(bytes, kRunName, kRunNameLen);
    b.beat = RestartBlockNumber(bytes, kRunBeat);
    b.startTime = RestartBlockNumber(bytes, kRunStart);
    // A cleared block keeps the identity its program wrote (it tells whose
    // exit cleared it); an active one must name a process and a program.
    if (b.active && (b.pid <= 0 || !RunAuto_NameAllowed(b.name) || b.startTime == 0))
        return std::nullopt;
    return b;
}

std::array<int64_t, 3> RunAuto_Pids(const QByteArray *block, const RunSeen &seen)
{
    std::array<int64_t, 3> ids{0, seen.endPid, seen.startedPid};
    if (block) {
        if (const auto b = RunAuto_Parse(*block); b && b->active)
            ids[0] = b->pid;
    }
    return ids;
}

void RunAuto_Started(RunSeen &seen, int64_t pid, uint64_t startTime)
{
    seen.startedPid = pid > 0 ? pid : 0;
    seen.startedStart = pid > 0 ? startTime : 0;
}

RunStep RunAuto_Decide(const QByteArray *block, const RunFacts &facts, const RunSeen &seen, int64_t now,
                       const QString &runPath, bool lookStart)
{
    RunStep d;
    d.seen = seen;
    RunSeen &s = d.seen;
    if (lookStart)
        s.staleSince = -1; // every pass judges the beat afresh
    const std::optional<RunBlock> parsed = block ? RunAuto_Parse(*block) : std::nullopt;
    const bool running = parsed && parsed->active;
    const auto identified = [&](const RunBlock &b) {
        return identifies(facts.block, b.startTime, runPath, b.name);
    };
    const auto sameAs = [](const RunBlock &b, int64_t pid, uint64_t startTime) {
        return b.pid == pid && b.startTime == startTime;
    };

    // 1. A hung process is being ended: once it is gone, its program starts again.
    if (s.endPid != 0) {
        if (s.endStart != 0 && facts.ending.startTime == s.endStart) {
            const QString exe = programFile(runPath, s.name);
            if (!identifies(facts.ending, s.endStart, runPath, s.name)) {
                // It runs another program now: not ours to signal, nor to wait for.
            } else if (!s.killed && since(now, s.termAt) >= kTermGraceMs) {
                s.killed = true;
                return signal(d, RunDo::Kill, s.endPid, s.endStart, exe);
            } else {
                d.what = RunDo::Wait;
                d.active = true;
                return d;
            }
        }
        const int64_t pid = s.endPid;
        const uint64_t startTime = s.endStart;
        s.endPid = 0;
        s.endStart = 0;
        s.termAt = -1;
        s.killed = false;
        // Brought back meanwhile by someone else: nothing to start.
        if (running && !sameAs(*parsed, pid, startTime) && identified(*parsed) &&
            freshBeat(parsed->beat, now))
            return alive(d, *parsed);
        return restartOrGiveUp(d, s.name, pid, startTime, now);
    }

    // 2. No block, or one that is malformed: skipped.
    if (!parsed)
        return d;

    // 3. A program started for it: the block shows a new process once it has
    // written it; until then it has its time while it runs.
    if (s.startedAt >= 0) {
        // The block names another process than the one replaced: the new
        // one has written it (and may have ended itself since, between two
        // passes, clearing its flag: then it is left ended below).
        if (parsed->pid > 0 && !sameAs(*parsed, s.oldPid, s.oldStart)) {
            s.startedAt = -1;
        } else {
            const bool startedRuns =
                s.startedPid > 0 && s.startedStart != 0 && facts.started.startTime == s.startedStart;
            if (startedRuns && since(now, s.startedAt) < kStartGraceMs) {
                d.what = RunDo::Starting;
                d.active = true;
                return d;
            }
            // The restart brought no new process.
            s.startedAt = -1;
            const int64_t pid = s.startedPid;
            const uint64_t startTime = s.startedStart;
            s.startedPid = 0;
            s.startedStart = 0;
            if (startedRuns && identifies(facts.started, startTime, runPath, s.name) &&
                s.restarts < kRestartsMax)
                return terminate(d, s.name, pid, startTime, programFile(runPath, s.name), now);
            return restartOrGiveUp(d, s.name, s.oldPid, s.oldStart, now);
        }
    }

    // 4. The program ended itself: forgotten, and left ended.
    if (!running) {
        d.seen = RunSeen{};
        return d;
    }
    const RunBlock &b = *parsed;

    // 5. Given up: left alone until another process of it is alive.
    if (s.givenUp) {
        if (!sameAs(b, s.oldPid, s.oldStart) && identified(b) && freshBeat(b.beat, now)) {
            d.seen = RunSeen{};
            return alive(d, b);
        }
        return d;
    }

    // 6. Not the block's process: dead (gone, or its id reused). Never signalled.
    if (!identified(b)) {
        s.staleSince = -1;
        const bool unknown = facts.block.startTime == b.startTime && !facts.block.exeKnown;
        if (unknown || !s.aliveSeen)
            return d; // cannot tell, or never seen alive: nothing done
        return restartOrGiveUp(d, b.name, b.pid, b.startTime, now);
    }

    // 7. Its process: alive while it beats, or renews its beat within a second.
    if (freshBeat(b.beat, now) || (s.staleSince >= 0 && b.beat != s.staleBeat))
        return alive(d, b);
    if (s.staleSince < 0) {
        s.staleSince = now;
        s.staleBeat = b.beat;
    }
    if (since(now, s.staleSince) < kBeatRenewMs) {
        d.what = RunDo::Wait;
        d.active = true;
        return d;
    }
    // Hung.
    s.staleSince = -1;
    if (!s.aliveSeen)
        return d; // never seen alive: not ours to end
    if (s.restarts >= kRestartsMax) {
        s.givenUp = true;
        s.oldPid = b.pid;
        s.oldStart = b.startTime;
        d.what = RunDo::GiveUp;
        d.name = b.name;
        return d;
    }
    return terminate(d, b.name, b.pid, b.startTime, facts.block.exe, now);
}

QString RunAuto_LogLine(const QDateTime &at, const QString &word, const QString &name)
{
    const QLocale loc = QLocale::system();
    return loc.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           loc.toString(at.time(), QLocale::LongFormat) + QLatin1Char(' ') + word + QLatin1Char(' ') + name +
           QStringLiteral("\r\n");
}

} // namespace qm::watchdog
