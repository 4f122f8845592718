// Random bytes through a receiver slot's reader and the dispatcher, with
// handlers that verify, answer and keep nothing: no crash, and the slot's
// buffers stay within one largest frame.
#include "net/link/dispatcher.h"
#include "net/link/slots.h"

#include "platform/context.h"
#include "services/globals.h"
#include "tests/support/fuzzcontext.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace qm;
using namespace qm::net;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qm::fuzz::Fuzz_ResetContext();
    if (size < 2)
        return 0;
    // First byte: the work mode and the read size; the rest is the stream,
    // in at most 256 reads (a read of one byte at a time through a long
    // input would spend the run on the idle checks between the reads).
    sys().Sys_WorkMode = (data[0] & 1) ? 5 : 4;
    const size_t step = std::max<size_t>(1 + size_t(data[1]) * 37, size / 256 + 1);
    auto t = std::make_unique<FakeTransport>();
    FakeTransport *fake = t.get();
    Net_SetTransport(std::move(t));
    QM_Net_GroupOpen({NetEntryRef{1, 0, QStringLiteral("A"), {}, {}, 8181}});
    if (sys().Sys_WorkMode == 5) {
        if (fake->peerConnects(8181) < 0)
            std::abort();
    } else {
        fake->conns[1].state = Net_StateConnected; // the controller's connection to a player
    }
    DispatchHooks &h = dispatchHooks();
    h.Handshake = [](int slot, const QByteArray &p) {
        Net_SetVerified(slot, p.size() > 3 && (p[3] & 1), 1);
        Net_SendReply(slot, QByteArray("Q\x00\x01\x01", 4));
    };
    auto answer = [](int slot, const QByteArray &p) {
        if (p.size() > 2 && p[2] == 'X')
            throw std::runtime_error("bad packet");
        Net_SendReply(slot, Net_ReplyPayload(1));
    };
    h.Command = answer;
    h.Commit = answer;
    h.File = answer;
    h.FileCheck = answer;
    h.Monitor = answer;

    qint64 now = 0;
    for (size_t at = 2; at < size; at += step) {
        const size_t n = std::min(step, size - at);
        fake->peerSends(1, QByteArray(reinterpret_cast<const char *>(data + at), qsizetype(n)));
        now += 700;
        Net_ExpireIdle(Net_NowMs() + now);
        const NetLink &l = Net_LinkAt(1);
        if (l.Reader.buffered() > Net_MaxFrame || l.Queue.size() > 16)
            std::abort();
        fake->takeSent(1);
    }
    qm::fuzz::Fuzz_ResetContext();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
