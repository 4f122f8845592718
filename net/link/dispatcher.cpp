/*
 * Routes an arriving payload by its first one or two bytes to the handler rows in DispatchHooks,
 * and sends or reads replies. QM_Net_DataArrivalFrame unwraps a frame and passes the payload to
 * QM_Net_DataArrival, which checks the slot and, for some kinds, its verification before run calls
 * the row. Handlers report back through the link's Reply, which is the return value unless a row
 * threw.
 */
#include "net/link/dispatcher.h"

#include "net/link/slots.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"

#include <exception>
#include <limits>

namespace qm::net {

namespace {

bool verifiedOrController(int slot)
{
    // On the receiver commands, pictures, files and file checks need a
    // verified controller; the controller takes them from its players.
    return sys().Sys_WorkMode != 5 || Net_LinkAt(slot).Net_Verified == 1;
}

bool run(const DispatchHooks::Row &row, int slot, const QByteArray &payload)
{
    // An unset row counts as handled, so the caller still returns the slot's Reply instead of 0.
    if (!row)
        return true;
    // Exceptions end here: the text goes to Net_Message and false makes the arrival return 0.
    try {
        row(slot, payload);
    } catch (const std::exception &e) {
        sys().Net_Message = QString::fromLocal8Bit(e.what());
        return false;
    } catch (...) {
        sys().Net_Message = QM_ProPlay_Lang_Text(30807);
        return false;
    }
    return true;
}

} // namespace

DispatchHooks &dispatchHooks()
{
    return ctx().get<DispatchHooks>();
}

QByteArray Net_ReplyPayload(uint8_t code)
{
    QByteArray p(3, '\0');
    p[0] = 'Q';
    p[1] = 1;
    p[2] = char(code);
    return p;
}

bool Net_SendReply(int slot, const QByteArray &payload)
{
    if (!Net_SlotValid(slot) || payload.isEmpty() || payload.size() > Net_MaxPayload)
        return false;
    if (Net_Transport().state(slot) != Net_StateConnected)
        return false;
    // True means only that the packet was handed on; the send's outcome is not looked at.
    QM_Net_SendPacket(slot, Net_ModeReply, payload);
    return true;
}

bool Net_SendReplyOn(int slot, uint64_t generation, const QByteArray &payload)
{
    // Guards late answers: once the slot has a new connection its Generation differs and nothing
    // is sent.
    if (!Net_SlotValid(slot) || Net_LinkAt(slot).Generation != generation)
        return false;
    return Net_SendReply(slot, payload);
}

qint64 Net_ReplyResumeOffset(const QByteArray &replyData)
{
    if (replyData.isEmpty())
        return 0;
    // The first byte is the digit count: bytes 3, '1', '2', '0' give 120. A count beyond the data
    // just takes what is there.
    const int count = uint8_t(replyData[0]);
    const QByteArray digits = replyData.mid(1, count);
    qint64 v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            break;
        // Keeps v * 10 + 9 within qint64; a longer number gives 0, a start from the beginning.
        if (v > (std::numeric_limits<qint64>::max() - 9) / 10)
            return 0;
        v = v * 10 + (c - '0');
    }
    return v;
}

void Net_SetVerified(int slot, bool verified, int16_t code)
{
    if (!Net_SlotValid(slot))
        return;
    NetLink &l = Net_LinkAt(slot);
    l.Net_Verified = verified ? 1 : 0;
    // A handler calling this during an arrival thereby also sets what QM_Net_DataArrival returns.
    l.Reply = code;
}

int16_t QM_Net_DataArrival(int slot, const QByteArray &p)
{
    if (!Net_SlotValid(slot) || p.isEmpty())
        return 0;
    const DispatchHooks &h = dispatchHooks();
    const char c0 = p[0];
    // A missing second byte becomes -1, distinct from 0, which selects the handshake.
    const int c1 = p.size() > 1 ? uint8_t(p[1]) : -1;
    bool ok = true;
    switch (c0) {
    case 'P':
        if (!verifiedOrController(slot))
            return Net_LinkAt(slot).Reply;
        ok = run(h.Command, slot, p);
        break;
    case 'E':
        if (!verifiedOrController(slot))
            return Net_LinkAt(slot).Reply;
        if (c1 == 1 || c1 == 2)
            ok = run(h.Monitor, slot, p);
        else
            Net_SendReply(slot, Net_ReplyPayload(1));
        break;
    case 'F':
        if (!verifiedOrController(slot))
            return Net_LinkAt(slot).Reply;
        // Order matters: 'F' 'F' goes to the Picture row when one is set, otherwise to File.
        if (c1 == 'F' && h.Picture)
            ok = run(h.Picture, slot, p);
        else if (c1 == 'G' || c1 == 'F')
            ok = run(h.File, slot, p);
        else if (c1 == 'P')
            ok = run(h.Commit, slot, p);
        else
            Net_SendReply(slot, Net_ReplyPayload(1));
        break;
    case 'Q':
        if (c1 == 1) {
            // A reply without a code byte is ignored; 'Q' 1 2 stores code 2 with empty data.
            if (p.size() >= 3)
                Net_StoreReply(slot, int16_t(uint8_t(p[2])), p.mid(3));
        } else if (c1 == 'Q') {
            if (!verifiedOrController(slot))
                return Net_LinkAt(slot).Reply;
            ok = run(h.FileCheck, slot, p);
        } else if (c1 == 0) {
            ok = run(h.Handshake, slot, p);
        }
        break;
    default:
        break;
    }
    if (!ok)
        return 0;
    // Reply is read after the handler ran, so its change counts.
    return Net_SlotValid(slot) ? Net_LinkAt(slot).Reply : int16_t(0);
}

int16_t QM_Net_DataArrivalFrame(int slot, const QByteArray &frame)
{
    const std::optional<QByteArray> payload = Net_FrameParse(frame);
    if (!payload)
        return 0;
    return QM_Net_DataArrival(slot, *payload);
}

} // namespace qm::net
