#include "net/link/slots.h"

#include "mainwin/startup.h"
#include "net/link/dispatcher.h"
#include "net/link/relaylink.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace qm::net {

namespace {

const QString CRLF = QStringLiteral("\r\n");
constexpr int WaitPollMs = 25;
constexpr int IdleCheckMs = 500;
// Packets held while the dispatcher is inside one of the same slot.
constexpr size_t MaxQueuedPackets = 16;
// A connection request waits at most this long for the slot's old connection
// to hand over its last bytes, looked at again every HoldRetryMs.
constexpr qint64 HoldRequestMs = 1000;
constexpr int HoldRetryMs = 20;

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

int32_t workMode()
{
    return sys().Sys_WorkMode;
}

QString timeStamp()
{
    return QLatin1Char('(') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(") ");
}

// A log line about a slot starts with its label, or with the time when it has none.
QString slotLine(const NetLink &l, const QString &what)
{
    return (l.Name.isEmpty() ? timeStamp() : l.Name) + what + CRLF;
}

void wireEvents(Transport &t)
{
    TransportEvents ev;
    ev.connectionRequest = [](uint16_t port, int id) { NetWinsock_ConnectionRequest(port, id); };
    ev.connected = [](int) {}; // the connect wait sees the state on its next tick
    ev.dataArrived = [](int slot, const QByteArray &b) { NetWinsock_DataArrival(slot, b); };
    ev.closed = [](int slot) { NetWinsock_Close(slot); };
    t.setEvents(std::move(ev));
}

void resetConnection(int slot, NetLink &l)
{
    // What the ended connection left open (a receive file) closes with it.
    if (const auto &closed = dispatchHooks().Closed)
        closed(slot);
    ++l.Generation;
    l.Net_Verified = 0;
    l.Reader.clear();
    l.Queue.clear();
    l.DropLogged = false;
    l.RecvMark = 0;
    l.OriginalPeer = true;
    l.PeerAddress.clear();
}

void finishWait(int slot, int16_t code);

void pollWait(int slot)
{
    if (!Net_SlotValid(slot))
        return;
    NetLink &l = netLink().Net_Link[size_t(slot)];
    if (l.WaitKind == 0) {
        // The wait ended before this poll: the poll ends with it.
        if (l.WaitTimer)
            l.WaitTimer->stop();
        return;
    }
    const qint64 now = Net_NowMs();
    if (l.WaitKind == 1) {
        if (Net_Transport().state(slot) == Net_StateConnected) {
            netLink().Net_Result = text(2881);
            finishWait(slot, 1);
        } else if (l.Busy == 0) {
            netLink().Net_Result = text(2879);
            finishWait(slot, 0);
        } else if (now >= l.WaitDeadlineMs) {
            netLink().Net_Result = text(2879);
            finishWait(slot, 0);
        }
        return;
    }
    if (l.Reply > 0 || l.Busy == 0 || now >= l.WaitDeadlineMs)
        finishWait(slot, l.Reply);
}

void startWait(int slot, int kind, qint64 budgetMs, std::function<void(int16_t)> done)
{
    NetLink &l = netLink().Net_Link[size_t(slot)];
    l.WaitKind = kind;
    l.WaitDeadlineMs = Net_NowMs() + budgetMs;
    l.WaitDone = std::move(done);
    ++l.WaitSerial;
    if (!l.WaitTimer) {
        l.WaitTimer = std::make_shared<QTimer>();
        QObject::connect(l.WaitTimer.get(), &QTimer::timeout, [slot] { pollWait(slot); });
    }
    // The poll goes on from one wait to the next (frames sent ahead).
    if (!l.WaitTimer->isActive())
        l.WaitTimer->start(WaitPollMs);
}

void finishWait(int slot, int16_t code)
{
    NetLink &l = netLink().Net_Link[size_t(slot)];
    const int kind = l.WaitKind;
    l.WaitKind = 0;
    l.Waiting = false;
    // The poll stops at its next turn unless a wait has begun by then (the
    // next packet of a transfer, a frame sent ahead): no timer is stopped
    // and started again for every packet.
    auto done = std::move(l.WaitDone);
    l.WaitDone = {};
    std::deque<std::function<void(int16_t)>> dropped;
    if (kind == 2 && !l.Ahead.empty()) {
        if (code == 1 && l.Busy != 0 && Net_Transport().state(slot) == Net_StateConnected) {
            // The next frame's answer is waited for from now; the answer
            // just come is still the slot's while its caller looks at it.
            auto next = std::move(l.Ahead.front());
            l.Ahead.pop_front();
            l.Waiting = true;
            startWait(slot, 2, netLink().Net_TimeOut, std::move(next));
            const uint32_t serial = l.WaitSerial;
            netLink().Net_Failed = 0;
            if (done)
                done(code);
            // Still the same wait: no answer of its own has come yet.
            if (Net_SlotValid(slot)) {
                NetLink &n = netLink().Net_Link[size_t(slot)];
                if (n.WaitSerial == serial && n.WaitKind == 2) {
                    n.Reply = 0;
                    n.ReplyData.clear();
                }
            }
            return;
        }
        dropped.swap(l.Ahead);
        l.AheadOut.resize(0); // frames of those still gathered never go: nothing will wait for their answers
    }
    if (kind == 2) {
        netLink().Net_Failed = code == 1 ? 0 : 1;
        // Original programs need a breath between two packets; ours do not.
        if (l.OriginalPeer && netLink().Net_OriginalPauseMs > 0) {
            if (done) {
                const int pause = netLink().Net_OriginalPauseMs;
                auto resume = [done = std::move(done), code] { done(code); };
                if (const auto &after = netLink().timeHooks.Run_After)
                    after(pause, std::move(resume));
                else
                    QTimer::singleShot(pause, std::move(resume));
            }
            return;
        }
    }
    if (done)
        done(code);
    for (auto &d : dropped)
        if (d)
            d(0);
}

// The end of an open: results into Net_Message and the log.
void endOpen(int slot, bool ok, int16_t kind, const std::function<void(bool)> &done)
{
    NetLinkState &st = netLink();
    NetLink &l = st.Net_Link[size_t(slot)];
    if (ok) {
        st.Net_Failed = 0;
        l.Reply = 1;
    }
    sys().Net_Message = l.Name + st.Net_Result;
    if (st.Net_RelayTimerOn != 1 && st.Net_OpenQuiet != 1) {
        if (workMode() == 5) {
            // Listening on the port: a failure is logged, success needs the controller's test.
            if (!ok)
                mainwin::QM_Net_Info(0, 2, l.Name + st.Net_Result + CRLF);
            sys().Net_Message = l.Name + CRLF + text(2880);
        } else if (st.Net_TabCur == 0) {
            mainwin::QM_Net_Info(kind, 3, st.Net_Result + CRLF);
        } else {
            mainwin::QM_Net_Info(1, 0, sys().Net_Message);
        }
    }
    if (done)
        done(ok);
}

} // namespace

NetLinkState::NetLinkState() = default;
NetLinkState::~NetLinkState()
{
    // Timers first: their handlers look the state up.
    for (NetLink &l : Net_Link)
        if (l.WaitTimer)
            l.WaitTimer->stop();
    idleTimer.reset();
}

NetLinkState &netLink()
{
    return ctx().get<NetLinkState>();
}

qint64 Net_NowMs()
{
    if (const auto &now = netLink().timeHooks.Now_Ms)
        return now();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int Net_PollWaits()
{
    // The slots stay where they are while the waits end (Net_Link is sized
    // once): the state is looked up once.
    std::vector<NetLink> &links = netLink().Net_Link;
    int ended = 0;
    for (size_t s = 0; s < links.size(); ++s) {
        if (links[s].WaitKind == 0) {
            // A poll timer left running after its wait stops, as at its own next turn.
            if (links[s].WaitTimer && links[s].WaitTimer->isActive())
                pollWait(int(s));
            continue;
        }
        const uint32_t serial = links[s].WaitSerial;
        pollWait(int(s));
        // Ended, or ended and followed by the next wait (frames sent ahead).
        if (s < links.size() && (links[s].WaitKind == 0 || links[s].WaitSerial != serial))
            ++ended;
    }
    return ended;
}

qint64 Net_NextDeadline()
{
    qint64 next = -1;
    for (const NetLink &l : netLink().Net_Link)
        if (l.WaitKind != 0 && (next < 0 || l.WaitDeadlineMs < next))
            next = l.WaitDeadlineMs;
    return next;
}

void Net_Link_Dim()
{
    NetLinkState &st = netLink();
    if (st.Net_Link.size() < size_t(Net_SlotCount))
        st.Net_Link.resize(size_t(Net_SlotCount));
    if (!st.transport) {
        st.transport = makeTcpTransport();
        wireEvents(*st.transport);
    }
    if (!st.idleTimer) {
        st.idleTimer = std::make_unique<QTimer>();
        QObject::connect(st.idleTimer.get(), &QTimer::timeout, [] { Net_ExpireIdle(Net_NowMs()); });
        st.idleTimer->start(IdleCheckMs);
    }
}

void Net_SetTransport(std::unique_ptr<Transport> transport)
{
    NetLinkState &st = netLink();
    st.transport = std::move(transport);
    if (st.transport)
        wireEvents(*st.transport);
    Net_Link_Dim();
}

Transport &Net_Transport()
{
    NetLinkState &st = netLink();
    if (!st.transport)
        Net_Link_Dim();
    return *st.transport;
}

FakeTransport *Net_FakeTransport()
{
    return dynamic_cast<FakeTransport *>(netLink().transport.get());
}

bool Net_SlotValid(int slot)
{
    return slot >= 0 && size_t(slot) < netLink().Net_Link.size();
}

NetLink &Net_LinkAt(int slot)
{
    NetLinkState &st = netLink();
    if (st.Net_Link.empty())
        Net_Link_Dim();
    if (!Net_SlotValid(slot)) {
        st.spare = NetLink{};
        return st.spare;
    }
    return st.Net_Link[size_t(slot)];
}

void Net_SetTimeOutSec(int16_t seconds)
{
    NetLinkState &st = netLink();
    st.Net_TimeOutSec = seconds < 0 ? 0 : seconds;
    st.Net_TimeOut = (int32_t(st.Net_TimeOutSec) + 1) * 1000;
}

QString Net_MakeLabel(int n, const NetEntryRef &e, const QTime &time)
{
    Q_UNUSED(time);
    return QStringLiteral("%1.%2-%3 %4 ")
        .arg(n, 2, 10, QLatin1Char('0'))
        .arg(int(e.group), 2, 10, QLatin1Char('0'))
        .arg(int(e.entry) + 1, 2, 10, QLatin1Char('0'))
        .arg(e.name.trimmed());
}

void QM_Net_Open(int slot, int n, const NetEntryRef &entry, std::function<void(bool)> done)
{
    NetLinkState &st = netLink();
    if (st.Net_Link.empty())
        Net_Link_Dim();
    if (!Net_SlotValid(slot)) {
        st.Net_Failed = 1;
        if (done)
            done(false);
        return;
    }
    NetLink &l = st.Net_Link[size_t(slot)];
    st.Net_Failed = 1;
    if (l.WaitKind != 0) {
        // A connect or a request is still waiting on the slot: it ends first.
        sys().Net_Message = l.Name + text(30801);
        if (done)
            done(false);
        return;
    }
    l.Reply = 0;
    st.Net_Label[0] = Net_MakeLabel(n, entry, QTime::currentTime());
    st.Net_Label[1] = st.Net_Label[0] + QLatin1Char('(') +
                      QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(") ");
    l.Label = st.Net_Label[0];
    l.Name = st.Net_Label[1];
    sys().Net_Message = l.Name;
    st.Net_Result.clear();
    const int16_t kind = st.Net_TestMode == 1 ? 1 : 0;
    if (st.Net_LinkMode == 2) {
        endOpen(slot, true, kind, done);
        return;
    }
    const bool receiver = workMode() == 5;
    if (!receiver && st.Net_TabCur == 0 && st.Net_RelayTimerOn != 1 && st.Net_OpenQuiet != 1)
        mainwin::QM_Net_Info(kind, 3, l.Name);
    QString host = entry.address.trimmed();
    if (!receiver && host.isEmpty())
        host = entry.groupAddress.trimmed();
    if (!receiver && host.isEmpty()) {
        st.Net_Result = text(2857) + text(2883);
        endOpen(slot, false, kind, done);
        return;
    }
    const int32_t port = entry.port;
    if (port <= 0 || port > 65535) {
        st.Net_Result = text(2858) + QLatin1Char(' ') + text(2878);
        endOpen(slot, false, kind, done);
        return;
    }
    l.Reply = 0;
    l.Port = uint16_t(port);
    Transport &t = Net_Transport();
    if (receiver) {
        if (!t.listen(uint16_t(port))) {
            st.Net_Result = text(30800).arg(port);
            endOpen(slot, false, kind, done);
            return;
        }
        endOpen(slot, true, kind, done);
        return;
    }
    if (t.state(slot) != Net_StateClosed) {
        // Kept only when this slot's own connection goes to that host and port
        // (a cleared Net_LastHost asks for a new connection).
        if (t.state(slot) == Net_StateConnected && host == l.LastHost && port == l.LastPort &&
            !st.Net_LastHost.isEmpty()) {
            st.Net_LastHost = host;
            st.Net_LastPort = port;
            endOpen(slot, true, kind, done);
            return;
        }
        t.close(slot);
    }
    st.Net_LastHost = host;
    st.Net_LastPort = port;
    l.LastHost = host;
    l.LastPort = port;
    resetConnection(slot, l);
    l.Busy = 1;
    t.connectTo(slot, host, uint16_t(port));
    startWait(slot, 1, st.Net_TimeOut, [slot, kind, done](int16_t up) {
        NetLink &link = netLink().Net_Link[size_t(slot)];
        if (up == 1) {
            link.ConnectedAt = QDateTime::currentDateTime();
            link.PeerAddress = Net_Transport().peerAddress(slot);
            link.LastActivityMs = Net_NowMs();
        }
        endOpen(slot, up == 1, kind, done);
    });
}

void QM_Net_GroupOpen(const std::vector<NetEntryRef> &entries)
{
    NetLinkState &st = netLink();
    if (st.Net_Link.empty())
        Net_Link_Dim();
    const size_t count = std::min(entries.size(), size_t(Max_NetStation + 1));
    // Ports no entry uses any more stop listening.
    for (const NetEntryRef &old : st.entries) {
        bool used = false;
        for (size_t i = 0; i < count; ++i)
            used = used || entries[i].port == old.port;
        if (!used && old.port > 0 && old.port <= 65535)
            Net_Transport().stopListening(uint16_t(old.port));
    }
    st.entries.assign(entries.begin(), entries.begin() + qsizetype(count));
    for (size_t i = 0; i < count; ++i) {
        NetEntryRef e = st.entries[i];
        e.entry = int16_t(i);
        st.Net_CurEntry = int16_t(i);
        QM_Net_Open(int(i) + 1, int(i) + 1, e);
    }
    st.Net_CurEntry = 0;
    st.Net_OpenCount = int16_t(count);
}

bool QM_Net_Close(int slot)
{
    if (!Net_SlotValid(slot))
        return false;
    NetLinkState &st = netLink();
    if (st.Net_LinkMode == 2)
        return true;
    Transport &t = Net_Transport();
    if (t.state(slot) != Net_StateClosed)
        t.close(slot);
    resetConnection(slot, st.Net_Link[size_t(slot)]);
    return true;
}

int Net_ListenAgain()
{
    NetLinkState &st = netLink();
    Transport &t = Net_Transport();
    int again = 0;
    for (const NetEntryRef &e : st.entries) {
        if (e.port <= 0 || e.port > 65535 || t.isListening(uint16_t(e.port)))
            continue;
        ++again;
        t.listen(uint16_t(e.port));
    }
    return again;
}

void Net_Cancel(int slot)
{
    if (!Net_SlotValid(slot))
        return;
    NetLink &l = netLink().Net_Link[size_t(slot)];
    l.Busy = 0;
    if (l.WaitKind != 0)
        pollWait(slot);
}

void NetWinsock_ConnectionRequest(uint16_t port, int requestId)
{
    NetLinkState &st = netLink();
    Transport &t = Net_Transport();
    if (workMode() != 5) {
        t.reject(requestId);
        return;
    }
    int slot = -1;
    for (size_t i = 0; i < st.entries.size(); ++i)
        if (st.entries[i].port == port) {
            slot = int(i) + 1;
            break;
        }
    if (!Net_SlotValid(slot)) {
        t.reject(requestId);
        return;
    }
    const qint64 now = Net_NowMs();
    const auto held = st.heldRequests.find(requestId);
    const qint64 heldSince = held == st.heldRequests.end() ? now : held->second;
    if (held != st.heldRequests.end())
        st.heldRequests.erase(held);
    if (!t.isPending(requestId))
        return; // its peer left while it was held
    NetLink &l = st.Net_Link[size_t(slot)];
    // A verified controller keeps its slot while it is active; one that has
    // been silent for the time-out gives way to the newcomer. A controller
    // that drops its connection and comes back at once is often faster than
    // the report of the old connection's close: the socket itself tells
    // whether the old peer is still there.
    if (t.state(slot) == Net_StateConnected && l.Net_Verified == 1 &&
        now - l.LastActivityMs < st.Net_TimeOut) {
        const PeerProbe old = t.probe(slot);
        if (old == PeerProbe::Unread && now - heldSince < HoldRequestMs && st.idleTimer) {
            // Its last bytes go first; the request is looked at again after them.
            st.heldRequests[requestId] = heldSince;
            QTimer::singleShot(HoldRetryMs, st.idleTimer.get(),
                               [port, requestId] { NetWinsock_ConnectionRequest(port, requestId); });
            return;
        }
        if (old != PeerProbe::Gone) {
            t.reject(requestId);
            mainwin::QM_Net_Info(0, 2, slotLine(l, text(30805).arg(l.PeerAddress)));
            return;
        }
    }
    if (t.state(slot) != Net_StateClosed)
        t.close(slot);
    resetConnection(slot, l);
    if (!t.accept(requestId, slot))
        return;
    l.PeerAddress = t.peerAddress(slot);
    l.ConnectedAt = QDateTime::currentDateTime();
    l.LastActivityMs = now;
    l.Reply = 0;
}

void NetWinsock_Close(int slot)
{
    if (!Net_SlotValid(slot))
        return;
    NetLinkState &st = netLink();
    NetLink &l = st.Net_Link[size_t(slot)];
    if (workMode() != 5 || slot == 0) {
        // The controller's peer went away: a wait on the slot ends now.
        if (l.WaitKind == 2)
            finishWait(slot, l.Reply);
        return;
    }
    Transport &t = Net_Transport();
    t.close(slot);
    resetConnection(slot, l);
    const size_t e = size_t(slot - 1);
    if (e < st.entries.size() && st.entries[e].port > 0 && st.entries[e].port <= 65535)
        t.listen(uint16_t(st.entries[e].port));
}

void NetWinsock_DataArrival(int slot, const QByteArray &bytes)
{
    const int32_t m = workMode();
    if ((m != 4 && m != 5) || !Net_SlotValid(slot))
        return;
    NetLink &l0 = netLink().Net_Link[size_t(slot)];
    const qint64 now = Net_NowMs();
    l0.LastActivityMs = now;
    FrameReader::Result r = l0.Reader.feed(bytes, now);
    Net_Deliver(slot, r);
}

namespace {

// A file chunk that is not the file's last: it may be held back and written
// with the next ones of the same read.
bool heldChunk(const QByteArray &p)
{
    return p.size() >= 3 && p[0] == 'F' && (p[1] == 'G' || p[1] == 'F') && p[2] == 1;
}

void flushHeld(int slot)
{
    if (const auto &flush = dispatchHooks().Batch_Flush)
        flush(slot);
}

// The end of a read's frames: the held chunks written and answered, then
// every answer of the read in one send.
void endBatch(int slot, uint64_t generation)
{
    if (!Net_SlotValid(slot))
        return;
    flushHeld(slot);
    NetLink &l = netLink().Net_Link[size_t(slot)];
    l.Batching = false;
    QByteArray batch;
    batch.swap(l.ReplyBatch);
    Transport &t = Net_Transport();
    if (!batch.isEmpty() && l.Generation == generation && t.state(slot) == Net_StateConnected &&
        !t.send(slot, batch))
        sys().Net_Message = l.Name + text(30806);
}

} // namespace

void Net_Deliver(int slot, FrameReader::Result &r)
{
    if (!Net_SlotValid(slot))
        return;
    NetLink &l0 = netLink().Net_Link[size_t(slot)];
    if (r.droppedBytes > 0 && !l0.DropLogged) {
        l0.DropLogged = true;
        mainwin::QM_Net_Info(0, 2, slotLine(l0, text(30802).arg(l0.PeerAddress)));
    }
    // The read's answers go out together (a handler inside a packet that let
    // events run has its own read's batch going already).
    const bool batch = !l0.Batching && r.payloads.size() > 1;
    const uint64_t generation = l0.Generation;
    if (batch)
        l0.Batching = true;
    ++l0.Delivering;
    struct End {
        int slot;
        uint64_t generation;
        bool on;
        ~End()
        {
            if (on)
                endBatch(slot, generation);
            if (!Net_SlotValid(slot))
                return;
            NetLink &l = netLink().Net_Link[size_t(slot)];
            --l.Delivering;
            std::vector<std::function<void()>> after;
            after.swap(l.AfterRead);
            for (auto &fn : after)
                fn();
        }
    } end{slot, generation, batch};
    for (QByteArray &p : r.payloads) {
        if (!Net_SlotValid(slot))
            return;
        NetLink &l = netLink().Net_Link[size_t(slot)];
        const bool reply = p.size() >= 2 && p[0] == 'Q' && p[1] == 1;
        if (l.Batching && !heldChunk(p))
            flushHeld(slot);
        if (l.Dispatching && !reply) {
            // The dispatcher is inside a packet of this slot (a handler let
            // events run): this one waits its turn.
            if (l.Queue.size() < MaxQueuedPackets)
                l.Queue.push_back(std::move(p));
            continue;
        }
        if (reply) {
            QM_Net_DataArrival(slot, p);
            continue;
        }
        l.Dispatching = true;
        QM_Net_DataArrival(slot, p);
        while (Net_SlotValid(slot) && !netLink().Net_Link[size_t(slot)].Queue.empty()) {
            NetLink &q = netLink().Net_Link[size_t(slot)];
            QByteArray next = std::move(q.Queue.front());
            q.Queue.erase(q.Queue.begin());
            QM_Net_DataArrival(slot, next);
        }
        if (Net_SlotValid(slot))
            netLink().Net_Link[size_t(slot)].Dispatching = false;
    }
}

void Net_AfterRead(int slot, std::function<void()> fn)
{
    if (Net_SlotValid(slot) && netLink().Net_Link[size_t(slot)].Delivering > 0)
        netLink().Net_Link[size_t(slot)].AfterRead.push_back(std::move(fn));
    else if (fn)
        fn();
}

void Net_ExpireIdle(qint64 nowMs)
{
    NetLinkState &st = netLink();
    const qint64 stall = std::min<qint64>(1000, st.Net_TimeOut / 2);
    for (size_t s = 0; s < st.Net_Link.size(); ++s) {
        if (st.Net_Link[s].Reader.buffered() == 0)
            continue;
        FrameReader::Result r = st.Net_Link[s].Reader.resync(nowMs, stall);
        if (!r.payloads.empty())
            Net_Deliver(int(s), r);
        if (!Net_SlotValid(int(s)))
            return;
        NetLink &l = st.Net_Link[s];
        if (l.Reader.buffered() > 0 && l.Reader.expire(nowMs, st.Net_TimeOut) && !l.DropLogged) {
            l.DropLogged = true;
            mainwin::QM_Net_Info(0, 2, slotLine(l, text(30803).arg(l.PeerAddress)));
        }
    }
}

bool Net_StoreReply(int slot, int16_t code, const QByteArray &data)
{
    if (!Net_SlotValid(slot))
        return false;
    NetLink &l = netLink().Net_Link[size_t(slot)];
    if (!l.Waiting)
        return false;
    l.Reply = code;
    l.ReplyData = data;
    if (code > 0 && l.WaitKind == 2)
        finishWait(slot, code);
    return true;
}

namespace {

// The payload's first two bytes (of a sealed frame: unscrambled).
bool isCommitPacket(const QByteArray *payload, const QByteArray *framed)
{
    if (payload)
        return payload->size() >= 2 && (*payload)[0] == 'F' && (*payload)[1] == 'P';
    if (framed->size() < Net_FrameOverhead + 2)
        return false;
    const auto *b = reinterpret_cast<const uint8_t *>(framed->constData()) + Net_FrameHeader;
    return uint8_t(b[0] ^ Net_XorStart) == 'F' && uint8_t(b[1] ^ b[0]) == 'P';
}

// One packet, given as its payload or already in its frame (the other null).
// The answers a read gathered go before anything else the slot sends, so
// that the peer sees them in their order.
void sendHeldReplies(NetLink &l, Transport &t, int slot)
{
    if (l.ReplyBatch.isEmpty())
        return;
    QByteArray batch;
    batch.swap(l.ReplyBatch);
    t.send(slot, batch);
}

void sendPacket(int slot, int16_t mode, const QByteArray *payload, const QByteArray *framed,
                std::function<void(int16_t)> done)
{
    NetLinkState &st = netLink();
    if (st.Net_Link.empty())
        Net_Link_Dim();
    auto give = [&](int16_t code) {
        st.Net_Failed = code == 1 ? 0 : 1;
        if (done)
            done(code);
    };
    if (!Net_SlotValid(slot)) {
        give(0);
        return;
    }
    NetLink &l = st.Net_Link[size_t(slot)];
    if (st.Net_LinkMode == 2) {
        // The relay link carries its packets as files on the relay server.
        const auto &relay = relayLinkHooks().Send_Packet;
        give(mode == Net_ModeReply ? l.Reply
                                   : relay ? relay(slot, mode, payload ? *payload : Net_FrameParse(*framed).value_or(QByteArray()))
                                           : int16_t(0));
        return;
    }
    Transport &t = Net_Transport();
    if (mode == Net_ModeReply) {
        const QByteArray frame = framed ? *framed : Net_FrameBuild(*payload);
        if (frame.isEmpty())
            sys().Net_Message = text(30804);
        else if (l.Batching)
            l.ReplyBatch += frame; // goes with the other answers of the read
        else if (t.state(slot) == Net_StateConnected && !t.send(slot, frame))
            sys().Net_Message = l.Name + text(30806);
        give(l.Reply);
        return;
    }
    if (l.Waiting || l.WaitKind != 0) {
        sys().Net_Message = l.Name + text(30801);
        give(0);
        return;
    }
    l.Reply = 0;
    l.ReplyData.clear();
    if (t.state(slot) != Net_StateConnected) {
        give(0);
        return;
    }
    const QByteArray frame = framed ? *framed : Net_FrameBuild(*payload);
    if (frame.isEmpty()) {
        sys().Net_Message = text(30804);
        give(l.Reply);
        return;
    }
    // A reply that comes after its wait ended must not answer this request:
    // whatever is left of earlier traffic goes now.
    l.Reader.clear();
    l.Queue.erase(std::remove_if(l.Queue.begin(), l.Queue.end(),
                                 [](const QByteArray &p) { return p.size() >= 2 && p[0] == 'Q' && p[1] == 1; }),
                  l.Queue.end());
    qint64 budget = st.Net_TimeOut;
    if (isCommitPacket(payload, framed))
        budget += 1000;
    // The wait stands before the packet goes: an answer may come at once.
    l.Busy = 1;
    l.Waiting = true;
    startWait(slot, 2, budget, std::move(done));
    sendHeldReplies(l, t, slot);
    if (!t.send(slot, frame)) {
        sys().Net_Message = l.Name + text(30806);
        Net_LinkAt(slot).Reply = 0;
        finishWait(slot, 0);
    }
}

} // namespace

void QM_Net_SendPacket(int slot, int16_t mode, const QByteArray &payload, std::function<void(int16_t)> done)
{
    sendPacket(slot, mode, &payload, nullptr, std::move(done));
}

void QM_Net_SendFrame(int slot, int16_t mode, const QByteArray &frame, std::function<void(int16_t)> done)
{
    sendPacket(slot, mode, nullptr, &frame, std::move(done));
}

int Net_AheadRoom(int slot)
{
    if (!Net_SlotValid(slot))
        return 0;
    const NetLinkState &st = netLink();
    const NetLink &l = st.Net_Link[size_t(slot)];
    if (!l.Waiting && l.WaitKind == 0)
        return 1;
    if (l.WaitKind != 2 || l.OriginalPeer || st.Net_LinkMode == 2 || l.Busy == 0)
        return 0;
    return std::max(0, Net_AheadMax - int(l.Ahead.size()));
}

void QM_Net_SendFrameAhead(int slot, const QByteArray &frame, std::function<void(int16_t)> done)
{
    if (!Net_SlotValid(slot) || (netLink().Net_Link[size_t(slot)].WaitKind == 0 &&
                                 !netLink().Net_Link[size_t(slot)].Waiting)) {
        sendPacket(slot, Net_ModeCommand, nullptr, &frame, std::move(done));
        return;
    }
    if (Net_AheadRoom(slot) <= 0) {
        if (done)
            done(0);
        return;
    }
    NetLink &l = netLink().Net_Link[size_t(slot)];
    Transport &t = Net_Transport();
    if (l.AheadCorked) {
        l.AheadOut += frame;
        l.Ahead.push_back(std::move(done));
        return;
    }
    // Nothing of the slot's reader is cleared: the answers of the frames
    // before this one are on their way.
    if (t.state(slot) == Net_StateConnected)
        sendHeldReplies(l, t, slot);
    if (t.state(slot) != Net_StateConnected || !t.send(slot, frame)) {
        sys().Net_Message = l.Name + text(30806);
        if (done)
            done(0);
        return;
    }
    // The connection may have ended while the frame went (its wait with it):
    // nothing will answer this frame then.
    NetLink &after = netLink().Net_Link[size_t(slot)];
    if (after.WaitKind != 2 || after.Busy == 0) {
        if (done)
            done(0);
        return;
    }
    after.Ahead.push_back(std::move(done));
}

void Net_AheadCork(int slot)
{
    if (Net_SlotValid(slot))
        netLink().Net_Link[size_t(slot)].AheadCorked = true;
}

void Net_AheadUncork(int slot)
{
    if (!Net_SlotValid(slot))
        return;
    NetLink &l = netLink().Net_Link[size_t(slot)];
    l.AheadCorked = false;
    if (l.AheadOut.isEmpty())
        return;
    Transport &t = Net_Transport();
    if (t.state(slot) == Net_StateConnected)
        sendHeldReplies(l, t, slot);
    const bool sent = t.state(slot) == Net_StateConnected && t.send(slot, l.AheadOut);
    // Emptied, its room kept for the next frames (a large buffer made anew
    // for every write costs its pages again each time).
    l.AheadOut.resize(0);
    if (!sent) {
        sys().Net_Message = l.Name + text(30806);
        if (l.WaitKind == 2) {
            l.Reply = 0;
            finishWait(slot, 0);
        }
    }
}

void QM_Net_SendText(int slot, int16_t mode, const QString &txt, std::function<void(int16_t)> done)
{
    QM_Net_SendPacket(slot, mode, Net_TextToBytes(txt), std::move(done));
}

int16_t Net_SendPacketWait(int slot, int16_t mode, const QByteArray &payload)
{
    if (Net_SlotValid(slot) && mode != Net_ModeReply) {
        const NetLink &l = netLink().Net_Link[size_t(slot)];
        if (l.Waiting || l.WaitKind != 0)
            return 0;
    }
    int16_t result = 0;
    bool finished = false;
    QM_Net_SendPacket(slot, mode, payload, [&](int16_t code) {
        result = code;
        finished = true;
    });
    // Events run until the answer, the time-out or a cancel ends the wait
    // (each of them is an event); no loop to quit, so the answer costs no
    // extra wake-up of the event loop.
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return result;
}

} // namespace qm::net
