#pragma once
// The one entry of every received packet: checks the slot (verified or not),
// dispatches by the command letter and sub-code to the handlers that the
// other parts of the link fill in, and stores the reply codes that end the
// sender's wait. An unfilled row does nothing and answers nothing.

#include <QByteArray>

#include <cstdint>
#include <functional>

namespace qm::net {

struct DispatchHooks {
    using Row = std::function<void(int slot, const QByteArray &payload)>;
    Row Handshake;  // 'Q' 0: p[2] 0 a verification request, 1 its answer
    Row Command;    // 'P': remote command
    Row Commit;     // 'F' 'P': commit with the play-control block image
    Row File;       // 'F' 'G' / 'F' 'F': file reception
    Row FileCheck;  // 'Q' 'Q': file check
    Row Monitor;    // 'E' 1 / 'E' 2: monitoring picture
    Row Picture;    // 'F' 'F' when filled (the monitoring picture), else File
    std::function<void(int slot)> Closed; // the slot's connection ended (or gave way to a new one)
    // The frames of one read are taken together: file chunks held back by
    // the File row are written in one piece and answered here, before a
    // packet that is no such chunk and at the end of the read; unset:
    // nothing is held back.
    std::function<void(int slot)> Batch_Flush;
};

DispatchHooks &dispatchHooks();

// Dispatches one decoded payload of the slot; returns the slot's Reply (0
// when nothing set it, when the slot is not valid or a handler failed).
int16_t QM_Net_DataArrival(int slot, const QByteArray &payload);

// The relay mode's entry: one whole frame as a packet file holds it (the
// relay client's receive buffer); 0 when the frame check fails.
int16_t QM_Net_DataArrivalFrame(int slot, const QByteArray &frame);

// Sends a reply packet (no wait) on the slot; false when it could not go.
bool Net_SendReply(int slot, const QByteArray &payload);
// The same for an answer given later (by a timer): sent only while the slot
// still holds the connection of that generation (NetLink::Generation).
bool Net_SendReplyOn(int slot, uint64_t generation, const QByteArray &payload);
// 'Q' 1 code, as the reply to most requests.
QByteArray Net_ReplyPayload(uint8_t code);
// The resume offset of a 'Q' 1 3 reply's data (digit count, digits); 0 without digits.
qint64 Net_ReplyResumeOffset(const QByteArray &replyData);

// The verification's outcome on a receiver slot: Net_Verified and Reply.
void Net_SetVerified(int slot, bool verified, int16_t code);

} // namespace qm::net
