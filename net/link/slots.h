#pragma once
// The link slots of the two network programs: one record per connection
// (slot 0 the controller's, slots 1-101 the receiver's entries 0-100), the
// transport under them, opening, closing and the socket events, and the
// controller side's send with its reply wait.
//
// Every wait is a timer: nothing here runs a nested event loop except
// Net_SendPacketWait, which refuses to be entered twice on one slot.

#include "net/link/frame.h"
#include "net/link/transport.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <deque>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTimer;

namespace qm::net {

inline constexpr int Max_NetStation = 100;   // entries per group; last slot index is 101 on the receiver
inline constexpr int Net_SlotCount = Max_NetStation + 2;

// Send modes: 0 and 1 send and wait for the reply, 2 answers without waiting.
inline constexpr int16_t Net_ModeRequest = 0;
inline constexpr int16_t Net_ModeCommand = 1;
inline constexpr int16_t Net_ModeReply = 2;

struct NetLink {
    QString Name;          // link label with its connection time; log lines about the slot start with it
    int16_t FileNo = 0;    // receive file open on the slot
    QString FileName;      // path of that file
    int16_t Busy = 0;      // 1 while a connect or a reply wait may go on; 0 ends every wait at once
    int16_t Reply = 0;     // code of the reply last received; 0 none since the last send
    int32_t RecvMark = 0;  // 70 while a receive file is open, else 0

    int16_t Net_Verified = 0;   // receiver: set by an accepted verification, cleared by close or a new connection
    QString PeerAddress;        // the connected peer's address as the transport gives it
    QDateTime ConnectedAt;      // when the current connection was accepted or made
    QString Label;              // the label without time
    QByteArray ReplyData;       // bytes after the code of the reply last received (resume offset)
    bool OriginalPeer = true;   // the peer is an original program: the sender keeps its 10 ms pause
    uint16_t Port = 0;          // entry port the slot listens on (receiver) or connects to
    qint64 LastActivityMs = 0;  // last byte received on the connection (monotonic ms)
    bool DropLogged = false;    // one run-log line per connection about dropped bytes
    FrameReader Reader;         // bytes of a frame that has not come whole yet
    uint64_t Generation = 0;    // counts the slot's connections: a later answer checks it is still the same
    bool Waiting = false;       // a request is outstanding on the slot
    bool Dispatching = false;   // the dispatcher is inside a packet of the slot
    std::vector<QByteArray> Queue; // packets that arrived while the dispatcher was inside one
    bool Batching = false;      // the frames of one read are being dispatched: replies gather in ReplyBatch
    QByteArray ReplyBatch;      // reply frames of that read, sent in one piece at its end
    QString LastHost;           // controller: the host and port this slot's connection went to,
    int32_t LastPort = 0;       //   so that a reopen keeps only its own connection
    QString PeerCopyFolder;     // controller: copy folder of the last verification answer on the slot
    QString PeerAppPath;        // controller: program folder of that answer
    bool AnswerMarked = false;  // controller: that answer carried our mark (the receiver is ours)

    // The wait in progress (connect or reply), driven by a timer.
    int WaitKind = 0;                          // 0 none, 1 connect, 2 reply
    qint64 WaitDeadlineMs = 0;
    std::shared_ptr<QTimer> WaitTimer;
    std::function<void(int16_t)> WaitDone;     // reply code; for a connect 1 up, 0 not
    uint32_t WaitSerial = 0;                   // counts the waits started on the slot
    // Frames sent while the wait above still ran (our receivers only): their
    // answers are waited for in turn, each once the one before it came.
    std::deque<std::function<void(int16_t)>> Ahead;
    bool AheadCorked = false;  // frames sent ahead gather in AheadOut (Net_AheadCork)
    QByteArray AheadOut;       // ... and go in one write at Net_AheadUncork
    int Delivering = 0;        // reads of the slot being handed to the dispatcher (more than 1: a handler let events run)
    std::vector<std::function<void()>> AfterRead; // runs once the read being handed over is handled (Net_AfterRead)
};

// One entry to open a slot for: the caller reads it from the group list.
struct NetEntryRef {
    int16_t group = 1;       // group number shown in the label
    int16_t entry = 0;       // 0-based entry in the group
    QString name;            // entry name (columns 1-20)
    QString address;         // entry address (columns 21-45)
    QString groupAddress;    // the group's address, used when the entry has none (controller)
    int32_t port = 0;        // entry port (columns 46-50)
};

// The time of the link's waits: a seam for tests and fuzz targets that step
// the waits on a clock of their own instead of sleeping through them (they
// call Net_PollWaits after moving the clock).
struct NetTimeHooks {
    // Monotonic milliseconds of the deadlines, activity marks and idle
    // checks (Net_NowMs). unset: the system's steady clock.
    std::function<qint64()> Now_Ms;
    // Runs fn once ms have passed on that clock (the breath an original peer
    // gets after each answer). unset: a Qt single-shot timer.
    std::function<void(int ms, std::function<void()> fn)> Run_After;
};

struct NetLinkState {
    std::vector<NetLink> Net_Link;          // empty until Net_Link_Dim
    std::unique_ptr<Transport> transport;   // TCP unless a test put a fake
    int32_t Net_TimeOut = 3000;             // reply and connect time-out, ms: (Net_TimeOutSec + 1) * 1000
    int16_t Net_TimeOutSec = 2;
    int16_t Net_LinkMode = 0;               // 2 FTP relay (hook of a later issue), else direct TCP
    int16_t Net_Failed = 0;                 // 1 when the last open or send did not end with code 1
    int16_t Net_Slot = 1;
    int16_t Net_CurGroup = 1;
    int16_t Net_CurEntry = 0;
    int16_t Net_OpenCount = 0;
    int16_t Net_TestMode = 0;
    int16_t Net_TabCur = 0;
    int16_t Net_RelayTimerOn = 0;
    int16_t Net_OpenQuiet = 0;              // 1: opens log nothing (a caller that logs a player's lines as a block)
    int32_t Net_OriginalPauseMs = 10;       // the breath an original peer gets after each answer (the
                                            //   benchmark sets 0 to measure the sender's own cost)
    std::array<QString, 2> Net_Label;
    QString Net_Result;
    QString Net_LastHost;
    int32_t Net_LastPort = 0;
    std::vector<NetEntryRef> entries;       // receiver: the entries of group 1 as last opened
    std::unique_ptr<QTimer> idleTimer;      // drops partial frames idle for Net_TimeOut
    NetLink spare;                          // what Net_LinkAt gives for a slot out of range
    // Connection requests held back while the slot's controller still had
    // bytes unread (its close may stand behind them): request id -> since (ms).
    std::map<int, qint64> heldRequests;
    NetTimeHooks timeHooks;

    NetLinkState();
    ~NetLinkState();
};

NetLinkState &netLink();

// Sizes Net_Link (slots 0 to 101), wires the transport's events (a TCP
// transport unless one was set) and starts the idle check.
void Net_Link_Dim();
// Puts a transport in (tests: a FakeTransport); wires its events.
void Net_SetTransport(std::unique_ptr<Transport> transport);
Transport &Net_Transport();
FakeTransport *Net_FakeTransport(); // the transport when it is a fake, else nullptr
// The slot's record (a valid index is the caller's; out of range gives a spare).
NetLink &Net_LinkAt(int slot);
bool Net_SlotValid(int slot);
// Net_TimeOutSec and Net_TimeOut together.
void Net_SetTimeOutSec(int16_t seconds);

// Builds the slot's labels (n "00.", group "00", entry "-00 ", name, time).
QString Net_MakeLabel(int n, const NetEntryRef &e, const QTime &time);

// Opens a slot for an entry. Receiver (work mode 5): listens on the entry's
// port; the result comes at once. Controller: connects; `done` runs when the
// connection is up (true) or after Net_TimeOut (false, text 2879). Results
// are in Net_Result and Net_Message as well.
void QM_Net_Open(int slot, int n, const NetEntryRef &entry, std::function<void(bool)> done = {});
// Receiver: listens on every entry of the group (slot i + 1 for entry i).
void QM_Net_GroupOpen(const std::vector<NetEntryRef> &entries);
bool QM_Net_Close(int slot);
// Receiver: every entry port of the group that is not listening listens
// again (the receiver window's state timer); the number of ports that were
// not listening.
int Net_ListenAgain();
// Ends every wait on the slot (Busy 0).
void Net_Cancel(int slot);

// Socket events, as the transport reports them.
void NetWinsock_ConnectionRequest(uint16_t port, int requestId);
void NetWinsock_Close(int slot);
void NetWinsock_DataArrival(int slot, const QByteArray &bytes);
// Hands frames cut by a slot's reader to the dispatcher, in order (logs
// dropped bytes once per connection).
void Net_Deliver(int slot, FrameReader::Result &frames);
// Runs `fn` once every frame of the read being handed to the dispatcher on
// the slot is handled (at once when no read is): a sender that gets several
// answers in one read sends what they let go in one piece after them.
void Net_AfterRead(int slot, std::function<void()> fn);
// Skips stray heads that stall whole frames behind them, and drops partial
// frames that have waited Net_TimeOut for their rest.
void Net_ExpireIdle(qint64 nowMs);

// Sends one packet. Mode 2 answers at once (no wait, no pause). Other modes
// clear the slot's Reply and any late reply, send, and wait by a timer until
// the reply comes (its code), Busy is cleared (the code of that moment) or
// Net_TimeOut passes (0; the commit 'F' 'P' waits 1000 ms more); `done` gets
// the code. A second request while one is outstanding on the slot, an
// unconnected slot or a payload that does not fit a frame gives 0 at once.
// Net_Failed follows the code.
void QM_Net_SendPacket(int slot, int16_t mode, const QByteArray &payload,
                       std::function<void(int16_t code)> done = {});
// The same for a packet already in its frame (Net_FrameSeal).
void QM_Net_SendFrame(int slot, int16_t mode, const QByteArray &frame,
                      std::function<void(int16_t code)> done = {});
// A command frame that may go while the slot still waits for an earlier
// answer: our receivers answer each packet in the order it came, so the
// frame goes at once and its answer is waited for after the earlier ones
// (each with the whole time-out from the one before). An answer other than
// 1, a time-out or a stop ends the frames sent ahead with code 0. With
// nothing outstanding this is QM_Net_SendFrame; toward an original program,
// or with Net_AheadMax frames ahead already, the call fails with 0 (the
// caller sends one frame at a time there: see Net_AheadRoom).
inline constexpr int Net_AheadMax = 256;
void QM_Net_SendFrameAhead(int slot, const QByteArray &frame, std::function<void(int16_t code)> done);
// Between the two, the frames QM_Net_SendFrameAhead sends while a wait runs
// are joined and go to the socket in one write at the uncork (the frame
// that starts a wait still goes at once). A failed write ends the slot's
// wait and the frames ahead with code 0.
void Net_AheadCork(int slot);
void Net_AheadUncork(int slot);
// How many frames the slot takes now: 1 while nothing is outstanding, 0
// toward an original program with a wait running, else what is left of
// Net_AheadMax.
int Net_AheadRoom(int slot);
void QM_Net_SendText(int slot, int16_t mode, const QString &text,
                     std::function<void(int16_t code)> done = {});
// The same wait run to its end on a local event loop (other events run
// meanwhile); returns the code. Returns 0 at once when the slot already waits.
int16_t Net_SendPacketWait(int slot, int16_t mode, const QByteArray &payload);

// Stores a reply code (and the bytes after it) that arrived on the slot and
// ends its wait. A reply that comes while no request waits is late and is
// dropped: false then.
bool Net_StoreReply(int slot, int16_t code, const QByteArray &data = {});

// Monotonic milliseconds used for deadlines, activity and idle checks
// (timeHooks.Now_Ms when set).
qint64 Net_NowMs();
// Looks at every wait in progress once, as the poll timer of its slot does
// (connection up, answer, cancel, deadline passed on Net_NowMs; a timer whose
// wait has ended stops); how many waits ended. For a caller that moves
// timeHooks.Now_Ms itself.
int Net_PollWaits();
// The earliest deadline of the waits in progress; -1 when none runs.
qint64 Net_NextDeadline();

} // namespace qm::net
