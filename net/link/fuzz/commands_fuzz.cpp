// Fuzzes the receiver's command and commit entries with packets, delays and
// player answers in any order, on an in-memory block. Whatever comes, nothing
// crashes, every answer is 'Q' 1 1 or 'Q' 1 2 and comes only for a packet that
// was taken, an entry is written only over state 0 or 31, and the receiver's
// link text (bytes 70-99) never changes.
//
// Input: records of an operation byte, a length byte and that many bytes.
// Operation % 4: 0 a command ('P' + the bytes), 1 a commit ('F' 'P' 0 0 +
// the bytes), 2 time passes (length x 10 ms), 3 the player writes the first
// byte as its state. Operation / 4 % 3 is the slot.
#include "net/link/commands.h"
#include "platform/context.h"
#include "services/msgbox.h"
#include "services/netblock.h"
#include "tests/support/fuzzcontext.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "commands_fuzz: %s\n", what);
        std::abort();
    }
}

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
    qm::fuzz::Fuzz_ResetContext();
    msgBox().MsgBox_Off = 1;

    uint64_t now = 0;
    std::multimap<uint64_t, std::function<void()>> timers;
    QByteArray shared(kNetBlockSize, '\0'); // the block as the player sees it
    int replies = 0, taken = 0;
    NetBlock_SetText(netBlock().Net_Block, netblock::Peer, netblock::PeerLen,
                     QStringLiteral("01.01-01 Hall "));
    const QByteArray peer = netBlock().Net_Block.mid(netblock::Peer, netblock::PeerLen);

    CommandLink &l = commandLink();
    l.Send_Reply = [&](int, const QByteArray &p) {
        check(p.size() == 3 && p.at(0) == 'Q' && p.at(1) == 1 && (p.at(2) == 1 || p.at(2) == 2), "answer");
        ++replies;
    };
    l.Slot_Connection = [](int) { return uint64_t(1); };
    CommandActions &a = commandActions();
    a.Later = [&](int ms, std::function<void()> fn) {
        check(ms >= 0, "negative delay");
        timers.emplace(now + uint64_t(ms), std::move(fn));
    };
    a.Set_Clock = [&](const QDateTime &, std::function<void(const QString &)> done) {
        timers.emplace(now + 300, [done] { done(QString()); });
    };
    a.Program_Run = [](const QString &) { return false; };
    a.Receiver_Exit = [](int16_t cause) { check(cause == 10 || cause == 12, "exit cause"); };
    a.Block_Peek = [&](QByteArray &b) {
        b = shared;
        return true;
    };
    a.Block_Write = [&] {
        const uint8_t state = uint8_t(shared.at(netblock::State));
        // A commit replaces an entry still waiting (20, 21, 30); nothing
        // is written over any other entry the player has not taken.
        check(NetCmd_BlockFree(state) || NetCmd_BlockWaiting(state), "written over an entry not taken");
        check(netBlock().Net_Block.size() == kNetBlockSize, "image size");
        check(netBlock().Net_Block.mid(netblock::Peer, netblock::PeerLen) == peer, "link text changed");
        shared = netBlock().Net_Block;
        return true;
    };

    auto advance = [&](uint64_t ms) {
        const uint64_t until = now + ms;
        while (!timers.empty() && timers.begin()->first <= until) {
            auto it = timers.begin();
            now = it->first;
            auto fn = std::move(it->second);
            timers.erase(it);
            fn();
        }
        now = until;
    };

    size_t i = 0;
    while (i + 2 <= size) {
        const uint8_t op = data[i];
        const size_t len = std::min<size_t>(data[i + 1], size - i - 2);
        const QByteArray bytes(reinterpret_cast<const char *>(data + i + 2), qsizetype(len));
        i += 2 + len;
        const int slot = 1 + (op / 4) % 3;
        switch (op % 4) {
        case 0:
            ++taken;
            QM_Net_Command(slot, QByteArray(1, 'P') + bytes);
            break;
        case 1:
            ++taken;
            QM_Net_Commit(slot, QByteArray("FP\0\0", 4) + bytes);
            break;
        case 2:
            advance(uint64_t(len) * 10);
            break;
        default:
            shared[netblock::State] = bytes.isEmpty() ? '\0' : bytes.at(0);
            break;
        }
    }
    advance(600000);
    check(timers.empty(), "timers left running");
    check(replies <= taken, "more answers than packets");
    for (int s = 1; s <= 3; ++s)
        check(!Commands_Busy(s), "a slot left busy");
    qm::fuzz::Fuzz_ResetContext();
    return 0;
}
