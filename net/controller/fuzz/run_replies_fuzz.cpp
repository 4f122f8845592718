// Fuzzes the answers a distribution run gets: two players on the fake
// transport answer each request from the input. Whatever comes (framed or
// raw bytes, silence, a closed connection), the run ends in bounded time with
// its flags cleared and every connection closed.
//
// The link's waits (connection, answers, the commit's longer wait, the breath
// after an original peer's answer) run on a clock of the target's own: once
// nothing else is left to do, the clock jumps to the next deadline, so that
// a time-out costs no real time and a run that waits forever is found at once.
//
// Input: records of a kind byte, a length byte and that many bytes, used one
// per request in the order the requests go out. Kind % 4: 0 the bytes framed
// as one answer, 1 the bytes raw, 2 no answer, 3 the peer closes. Requests
// after the last record get no answer.
#include "net/controller/ctlstate.h"
#include "net/controller/run.h"

#include "mainwin/startup.h"
#include "net/link/frame.h"
#include "net/link/groups.h"
#include "net/link/handshake.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "net/link/transport.h"
#include "services/globals.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "netctl_run_fuzz: %s\n", what);
        std::abort();
    }
}

struct Script {
    const uint8_t *data = nullptr;
    size_t size = 0, at = 0;
};
Script script;

// The clock of the link's waits and what is due on it.
struct FakeTime {
    qint64 now = 1000000;
    std::multimap<qint64, std::function<void()>> due;

    // Runs what is due by now; whether anything was.
    bool runDue()
    {
        bool ran = false;
        while (!due.empty() && due.begin()->first <= now) {
            auto fn = std::move(due.begin()->second);
            due.erase(due.begin());
            fn();
            ran = true;
        }
        return ran;
    }
    // The next moment something is due (a deadline or a pause); -1 none.
    qint64 next() const
    {
        qint64 n = qm::net::Net_NextDeadline();
        if (!due.empty() && (n < 0 || due.begin()->first < n))
            n = due.begin()->first;
        return n;
    }
};
FakeTime fakeTime;

class AnsweringTransport : public qm::net::FakeTransport {
public:
    void connectTo(int slot, const QString &host, uint16_t port) override
    {
        FakeTransport::connectTo(slot, host, port);
        QTimer::singleShot(0, [this, slot] { completeConnect(slot, true); });
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace qm;
    using namespace qm::net;
    using namespace qm::netctl;
    static QTemporaryDir dir;
    static AnsweringTransport *fake = nullptr;
    static std::vector<NetFileEntry> files;
    if (!fake) {
        check(dir.isValid(), "temporary folder");
        sys().Sys_WorkMode = 4;
        mainwin::startup().Sys_AppPath = dir.path() + u'/';
        auto t = std::make_unique<AnsweringTransport>();
        fake = t.get();
        Net_SetTransport(std::move(t));
        netLink().timeHooks.Now_Ms = [] { return fakeTime.now; };
        netLink().timeHooks.Run_After = [](int ms, std::function<void()> fn) {
            fakeTime.due.emplace(fakeTime.now + ms, std::move(fn));
        };
        Handshake_Install();
        netSettings().Net_ChunkCode = 0;
        netSettings().Net_ChunkSize = 256;
        for (const char *name : {"a.bin", "show.zpp"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            check(f.open(QIODevice::WriteOnly), "source file");
            f.write(QByteArray(700, 'x'));
            f.close();
            NetFileEntry e;
            e.Mark = QString(20, u' ');
            e.Path = f.fileName();
            e.Size = 700;
            e.FileDate = QStringLiteral("2026-01-02 03:04:05");
            files.push_back(e);
        }
        GroupState &g = groups();
        g.Net_GroupCount = 1;
        g.Net_Group.assign(2, NetGroup{});
        g.Net_Group[1].Count = 2;
        for (int i = 0; i < 2; ++i) {
            QString e = Net_Fixed(QStringLiteral("P%1").arg(i), StationInfo_Width);
            Net_SetField(e, station_col::Address, QStringLiteral("10.0.0.%1").arg(i + 1));
            Net_SetField(e, station_col::Port, QStringLiteral("9001"));
            g.Net_Group[1].StationInfo[size_t(i)] = e;
        }
        RunHooks &h = netRun().hooks;
        h.Log = [](int16_t, const QString &) {};
        h.Progress = [](float, const QString &) {};
        h.Files_List = [](int16_t, const QString &, int16_t, std::vector<NetFileEntry> &out) {
            out = files;
            return int32_t(0);
        };
        fake->onSend = [](int slot, const QByteArray &) {
            if (script.at + 2 > script.size)
                return;
            const uint8_t kind = script.data[script.at];
            const size_t len = std::min<size_t>(script.data[script.at + 1], script.size - script.at - 2);
            const QByteArray body(reinterpret_cast<const char *>(script.data + script.at + 2),
                                  qsizetype(len));
            script.at += 2 + len;
            switch (kind % 4) {
            case 0:
                if (!body.isEmpty())
                    QTimer::singleShot(0, [slot, f = Net_FrameBuild(body)] { fake->peerSends(slot, f); });
                break;
            case 1:
                QTimer::singleShot(0, [slot, body] { fake->peerSends(slot, body); });
                break;
            case 3:
                QTimer::singleShot(0, [slot] { fake->peerCloses(slot); });
                break;
            default:
                break;
            }
        };
    }
    netLink().Net_TimeOut = 3000; // as the program's default: time-outs cost no real time
    script = Script{data, size, 0};
    bool ended = false;
    netRun().hooks.Run_End = [&](bool) { ended = true; };
    RunTask rt;
    QString info(100, u' ');
    info.replace(32, 5, QStringLiteral("00001"));
    info.replace(64, 3, QStringLiteral("001"));
    rt.TaskInfo = info;
    rt.TaskPath = files.back().Path;
    rt.TaskPlayers = QStringLiteral("00201000101");
    check(QM_ZNet_NetSend_Run(1, rt), "the run starts");
    QAbstractEventDispatcher *events = QAbstractEventDispatcher::instance();
    const qint64 start = fakeTime.now;
    // Events first (answers, connections, the run's next steps), then the
    // waits at this moment; time goes on only when both are quiet.
    auto busy = [events] {
        return events->processEvents(QEventLoop::AllEvents) | (Net_PollWaits() > 0) | fakeTime.runDue();
    };
    while (!ended) {
        if (busy())
            continue;
        const qint64 next = fakeTime.next();
        check(next >= 0, "the run waits for nothing");
        fakeTime.now = std::max(fakeTime.now, next);
        check(fakeTime.now - start < 600000, "the run does not end");
        fakeTime.runDue();
        Net_ExpireIdle(fakeTime.now);
    }
    // What the ended run left due (the breath after its last answers, its
    // posted steps) runs out and the slots' poll timers stop: each input
    // starts from the state the one before it found, and leaves nothing
    // allocated that it did not free.
    for (;;) {
        if (busy())
            continue;
        if (fakeTime.due.empty())
            break;
        fakeTime.now = std::max(fakeTime.now, fakeTime.due.begin()->first);
    }
    for (auto it = fake->conns.begin(); it != fake->conns.end(); ++it)
        it->sent.clear(); // the fake keeps what went out until it is taken
    // The ended run's values go with it (the next run sets them afresh), so
    // that an input leaves nothing allocated that it did not free.
    RunState &r = netRun();
    RunHooks hooks = std::move(r.hooks);
    const uint64_t generation = r.generation;
    r = RunState{};
    r.hooks = std::move(hooks);
    r.generation = generation;
    check(netCtl().Net_Running == 0 && !netRun().active, "flags left set");
    for (auto it = fake->conns.cbegin(); it != fake->conns.cend(); ++it)
        check(it->state != Net_StateConnecting, "a connection left waiting");
    netRun().hooks.Run_End = {};
    return 0;
}
