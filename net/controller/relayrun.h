#pragma once
// The distribution run over the FTP relay (link mode 2): the players are
// taken one after the other on the relay slot. The first player whose open
// and verification succeed carries the run's work: the file check asks the
// relay server, the copy stores the files there under their bare names and
// the completion stores the completion packet. Later players only get their
// verification. The tail stores the manifest and the run then waits for the
// players' answers, which the relay poll (status.h) collects; the poll's
// last pass ends the wait through NetSend_CloseDo(1).
//
// A file is left out only when the server has it with the same size and the
// manifest of the run before lists it with the same size and time; the
// layout document always goes. When the first player's copy or completion
// fails, the next player carries the work again.

#include "net/link/files.h"
#include "net/link/relayfmt.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace qm::netctl {

struct RelayRunState {
    int16_t Net_RelayStage = 0; // 0 nothing done, 1 logged in, 2 the files, packet and check are on the server
    int slot = 1;               // the relay slot
    bool running = false;       // players are being handled
    bool waiting = false;       // the run's end waits for the relay answers
    size_t cursor = 0;          // next selection entry (0-based) of the pass
    bool hashes = false;        // a paired player is selected: the manifest carries SHA-256
    std::vector<int32_t> verified;         // entries (1-based) that passed the verification
    std::vector<net::NetFileEntry> sendList;
    qint64 sendBytes = 0;
    std::optional<net::RelayManifest> lastManifest; // the server's manifest before the run
};
RelayRunState &relayRun();

// Whether a file of the run is left out: not the last (the layout document),
// the server's SIZE answer (1 known) gives its size, and the last manifest
// lists its bare name with the same size and time.
bool Relay_FileSkip(const net::NetFileEntry &file, bool last, int16_t sizeResult, qint64 serverSize,
                    const net::RelayManifest *manifest);

// The relay branch of a run whose task, players and file list stand (the run
// calls it in link mode 2); false when the relay server cannot be reached.
bool RelayRun_Start();
// A stop request: true when a relay run's players are being handled (the
// branch then ends at its next step, with its own tail).
bool RelayRun_Stop();
// The relay wait ends (all answers in, or a stop): the flags clear, the poll
// timer stops and the run's end is reported.
void RelayRun_WaitEnd();
// The players the poll asks: "ccc" and "ggpp" for each verified entry.
QString RelayRun_Players();

} // namespace qm::netctl
