#pragma once
// The sending side's steps in the FTP relay mode (link mode 2), which the
// relay controller fills at start (RelayCtl_Install): the packet send, the
// verification and the file send call them before their TCP paths. Unset,
// each step fails as a link without its relay would.

#include "platform/context.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace qm::net {

struct RelayLinkHooks {
    // A packet stored as the player's packet file; the code (1 stored, else 0).
    std::function<int16_t(int slot, int16_t mode, const QByteArray &payload)> Send_Packet;
    // The controller's verification of the current entry in relay mode.
    std::function<void(int slot, std::function<void(bool ok)> done)> Handshake;
    // A file of a send run uploaded under its bare name; true when stored.
    std::function<bool(const QString &command, const QString &source)> Send_File;
};

inline RelayLinkHooks &relayLinkHooks()
{
    return qm::ctx().get<RelayLinkHooks>();
}

} // namespace qm::net
