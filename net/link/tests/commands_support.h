#pragma once
// A receiver's commands on a block of the test's own (the test main gives
// every test program block names of its own), with the link, the timers and
// the receiver's own actions replaced by fakes that record what they get.
#include "net/link/commands.h"

#include "platform/context.h"
#include "platform/shm.h"
#include "services/globals.h"
#include "services/netblock.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace qm::net::test {

// Timers on a time of their own: advance() runs what falls due, in order.
class FakeTimers {
public:
    void add(int ms, std::function<void()> fn) { due_.emplace(now_ + uint64_t(ms), std::move(fn)); }
    void advance(uint64_t ms)
    {
        const uint64_t until = now_ + ms;
        while (!due_.empty() && due_.begin()->first <= until) {
            auto it = due_.begin();
            now_ = it->first;
            auto fn = std::move(it->second);
            due_.erase(it);
            fn();
        }
        now_ = until;
    }
    uint64_t now() const { return now_; }
    size_t pending() const { return due_.size(); }

private:
    uint64_t now_ = 0;
    std::multimap<uint64_t, std::function<void()>> due_;
};

struct Reply {
    int slot;
    QByteArray payload;
    uint64_t at; // fake time it went out
};

// The player's side of the block: a second view of the same object.
class PlayerView {
public:
    bool open() { return b_.isOpen() || b_.open(QString::fromLatin1(kNetBlockName), kNetBlockSize); }
    QByteArray read()
    {
        if (!open())
            return {};
        shm::BytesLock lock(b_, shm::Block::Lock::Read);
        return b_.read();
    }
    // The player took the entry: state 0 (or another) written back.
    bool setState(uint8_t state)
    {
        if (!open())
            return false;
        shm::BytesLock lock(b_, shm::Block::Lock::Write);
        b_.data()[netblock::State] = char(state);
        return true;
    }

    // The block as another writer left it (an entry not yet taken).
    bool setBlock(const QByteArray &image)
    {
        if (!open())
            return false;
        shm::BytesLock lock(b_, shm::Block::Lock::Write);
        std::memcpy(b_.data(), image.constData(), size_t(std::min<qsizetype>(image.size(), kNetBlockSize)));
        return true;
    }

private:
    shm::Block b_;
};

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx().reset();
        player = PlayerView();
        shm::Block::unlink(QString::fromLatin1(kNetBlockName));
        replies.clear();
        replyCodes.clear();
        info.clear();
        clockSets.clear();
        clockError.clear();
        clockAnswerLater = false;
        pendingClock = nullptr;
        started.clear();
        exits.clear();
        sys().Sys_WorkMode = 5;
        CommandLink &l = commandLink();
        l.Send_Reply = [this](int slot, const QByteArray &p) { replies.push_back({slot, p, timers.now()}); };
        l.Set_Reply = [this](int slot, int16_t r) { replyCodes[slot] = r; };
        l.Link_Label = [](int slot) {
            return QStringLiteral("%1.01-%2 Hall ")
                .arg(slot, 2, 10, QChar(u'0'))
                .arg(slot, 2, 10, QChar(u'0'));
        };
        l.Slot_Name = [](int slot) {
            return QStringLiteral("%1.01-%1 Hall (10:00:00) ").arg(slot, 2, 10, QChar(u'0'));
        };
        l.Slot_Connection = [this](int slot) { return connections[slot]; };
        l.Net_Info = [this](const QString &line, int16_t colour) {
            info << QStringLiteral("%1 %2").arg(colour).arg(line);
        };
        CommandActions &a = commandActions();
        a.Later = [this](int ms, std::function<void()> fn) { timers.add(ms, std::move(fn)); };
        a.Set_Clock = [this](const QDateTime &at, std::function<void(const QString &)> done) {
            clockSets.push_back(at);
            if (clockAnswerLater)
                pendingClock = std::move(done);
            else
                done(clockError);
        };
        a.Program_Run = [this](const QString &path) {
            started << path;
            return true;
        };
        a.Receiver_Exit = [this](int16_t cause) { exits.push_back({cause, timers.now()}); };
        for (int s = 0; s <= 100; ++s)
            connections[s] = 1;
    }
    void TearDown() override
    {
        ctx().reset();
        shm::Block::unlink(QString::fromLatin1(kNetBlockName));
    }

    // The block as the player sees it.
    QByteArray block() { return player.read(); }

    static QByteArray answer(uint8_t code) { return QByteArray("Q\x01", 2) + char(code); }

    FakeTimers timers;
    PlayerView player;
    std::vector<Reply> replies;
    std::map<int, int16_t> replyCodes;
    std::map<int, uint64_t> connections;
    QStringList info;
    std::vector<QDateTime> clockSets;
    QString clockError;
    bool clockAnswerLater = false;
    std::function<void(const QString &)> pendingClock;
    QStringList started;
    std::vector<std::pair<int16_t, uint64_t>> exits;
};

} // namespace qm::net::test
