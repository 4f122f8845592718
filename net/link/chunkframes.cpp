/*
 * Seals file chunks into frames and keeps them by key, so the next player wanting the same chunk
 * needs no second read. ChunkFrames_Ask puts a key on the worker's list; ChunkFrames_Find looks in
 * the kept frames first, then moves the worker's result over to them, and on a miss the caller can
 * seal the chunk and hand it in with ChunkFrames_Add. Frames has no lock, so its callers must
 * share one thread; only Sealer's lists are shared with the worker, under its mutex. A path must
 * be opened before its keys are made, because a key with epoch 0 finds nothing.
 */
#include "net/link/chunkframes.h"

#include "net/link/frame.h"

#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace qm::net {

// The numbers are compared first and the path last, so the string comparison runs only for keys
// that agree in everything else.
bool ChunkKey::operator==(const ChunkKey &o) const
{
    return offset == o.offset && len == o.len && epoch == o.epoch && fileSize == o.fileSize &&
           fileTimeNs == o.fileTimeNs && ino == o.ino && dev == o.dev && std::memcmp(head, o.head, 3) == 0 &&
           path == o.path;
}

QByteArray ChunkFrames_Seal(int fd, const ChunkKey &key)
{
    // The five head bytes count towards the payload, hence the 5 taken off the limit: a chunk of
    // 1000 bytes makes a payload of 1005.
    if (fd < 0 || key.len < 1 || key.len > Net_MaxPayload - 5)
        return {};
    QByteArray frame(qsizetype(key.len) + 5 + Net_FrameOverhead, Qt::Uninitialized);
    char *pk = frame.data() + Net_FrameHeader;
    // The chunk is read straight into its frame behind its five header
    // bytes and scrambled there: no copy of its own.
    qint64 got = 0;
    // pread may return fewer bytes than asked, so it goes on from what it has. It takes its place
    // from the key and leaves the descriptor's own position alone.
    while (got < key.len) {
        const ssize_t n = ::pread(fd, pk + 5 + got, size_t(key.len - got), off_t(key.offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means the file ends before the chunk does; like a read error it gives an empty result,
        // never a frame with unfilled bytes.
        if (n <= 0)
            return {};
        got += n;
    }
    pk[0] = 'F';
    pk[1] = 'G';
    std::memcpy(pk + 2, key.head, 3);
    // Sealing comes last, when the head and all the chunk's bytes are in place.
    Net_FrameSeal(frame);
    return frame;
}

namespace {

// The worker: one thread, started with the first request. The event loop
// takes what it sealed; a chunk asked for but not begun yet is the event
// loop's own again when it needs it first.
class Sealer {
public:
    // stop_ is set under the mutex so the worker cannot miss it between testing its condition and
    // going to sleep. The join waits for the chunk in hand; those still on the list are not
    // sealed.
    ~Sealer()
    {
        {
            std::lock_guard<std::mutex> g(m_);
            stop_ = true;
        }
        work_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    void ask(const ChunkKey &k)
    {
        // A request is only a hint: with 64 on the list, or when the chunk is listed, in hand or
        // ready, it is passed over without a word. The caller finds out when take returns nothing.
        std::lock_guard<std::mutex> g(m_);
        if (stop_ || todo_.size() >= MaxTodo || (busy_ && busyKey_ == k))
            return;
        for (const ChunkKey &t : todo_)
            if (t == k)
                return;
        for (const auto &r : ready_)
            if (r.first == k)
                return;
        todo_.push_back(k);
        // Started with the mutex held, so the new thread gets to the list only after this call has
        // let go of it.
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        work_.notify_one();
    }

    std::optional<QByteArray> take(const ChunkKey &k)
    {
        std::unique_lock<std::mutex> g(m_);
        // done_ is signalled after every chunk, so the condition asks for this key again. Waiting
        // costs less than sealing the same chunk a second time.
        if (busy_ && busyKey_ == k)
            done_.wait(g, [&] { return !(busy_ && busyKey_ == k); });
        for (auto it = ready_.begin(); it != ready_.end(); ++it)
            if (it->first == k) {
                // The frame is moved out and its entry removed: the worker's side hands out each
                // frame once, and keeping it is up to the caller.
                QByteArray f = std::move(it->second);
                ready_.erase(it);
                return f;
            }
        // The caller now needs the chunk at once, so the request is withdrawn and the worker does
        // not repeat the work. This point is also reached when the worker tried the chunk and
        // failed.
        todo_.erase(std::remove(todo_.begin(), todo_.end(), k), todo_.end());
        return std::nullopt;
    }

    int pending()
    {
        std::lock_guard<std::mutex> g(m_);
        // Frames that lie ready are not counted: two keys listed and one in hand give 3.
        return int(todo_.size()) + (busy_ ? 1 : 0);
    }

    void forget(const QString &path)
    {
        // A chunk in hand is left to finish. Its key carries the epoch that has ended, so keys
        // made for a later send of the path do not match it.
        std::lock_guard<std::mutex> g(m_);
        todo_.erase(std::remove_if(todo_.begin(), todo_.end(), [&](const ChunkKey &k) { return k.path == path; }),
                    todo_.end());
        ready_.erase(std::remove_if(ready_.begin(), ready_.end(),
                                    [&](const std::pair<ChunkKey, QByteArray> &r) { return r.first.path == path; }),
                     ready_.end());
    }

private:
    static constexpr size_t MaxTodo = 64;
    static constexpr size_t MaxReady = 32;

    // The file as the key names it, or -1.
    int openFor(const ChunkKey &k)
    {
        // The descriptor stays open from one chunk to the next of the same file and is changed
        // only when the path changes.
        if (fd_ >= 0 && fdPath_ != k.path) {
            ::close(fd_);
            fd_ = -1;
        }
        if (fd_ < 0) {
            // Never waits: a pipe put in the file's place fails the check below.
            fd_ = ::open(QFile::encodeName(k.path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            fdPath_ = k.path;
        }
        struct stat s {};
        // Checked for every chunk, also on a descriptor already open. The time is compared in
        // nanoseconds: 5 s and 7 ns become 5000000007.
        if (fd_ < 0 || ::fstat(fd_, &s) != 0 || s.st_dev != k.dev || s.st_ino != k.ino ||
            s.st_size != k.fileSize || qint64(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec != k.fileTimeNs) {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = -1; // opened again for the next chunk: the file may have been replaced
            return -1;
        }
        return fd_;
    }

    void run()
    {
        // Linux takes thread names of up to 15 characters; a longer one would be refused.
        pthread_setname_np(pthread_self(), "qm-net-sealer");
        std::unique_lock<std::mutex> g(m_);
        for (;;) {
            work_.wait(g, [&] { return stop_ || !todo_.empty(); });
            if (stop_)
                break;
            busyKey_ = std::move(todo_.front());
            todo_.pop_front();
            busy_ = true;
            // The worker's own copy, used while the mutex is free. Reading and scrambling run
            // unlocked, so the event loop can ask and take meanwhile.
            const ChunkKey k = busyKey_;
            g.unlock();
            const int fd = openFor(k);
            QByteArray frame = fd >= 0 ? ChunkFrames_Seal(fd, k) : QByteArray();
            g.lock();
            busy_ = false;
            if (!frame.isEmpty()) {
                ready_.emplace_back(k, std::move(frame));
                // Results nobody takes are pushed out here, the oldest first, once more than 32
                // lie ready.
                while (ready_.size() > MaxReady)
                    ready_.pop_front();
            }
            // Signalled after a failure too, else a take waiting for this chunk would never wake.
            done_.notify_all();
        }
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    // Guards the two lists, busyKey_, busy_ and stop_. busyKey_ has a meaning only while busy_ is
    // true.
    std::mutex m_;
    std::condition_variable work_, done_;
    std::deque<ChunkKey> todo_;
    std::deque<std::pair<ChunkKey, QByteArray>> ready_;
    ChunkKey busyKey_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
    int fd_ = -1;       // the worker's own
    QString fdPath_;
};

class Frames {
public:
    void opened(const QString &path)
    {
        Active &a = active_[path];
        // Only the first open starts an epoch. Two opens and one close keep epoch 1; after the
        // second close the next open gets a new number. Counting begins at 1, which leaves 0 free
        // for "none".
        if (a.count++ == 0)
            a.epoch = ++lastEpoch_;
    }

    void closed(const QString &path)
    {
        auto it = active_.find(path);
        // A close of a path that is not open changes nothing.
        if (it == active_.end() || --it->second.count > 0)
            return;
        active_.erase(it);
        for (auto f = byOffset_.begin(); f != byOffset_.end();) {
            if (f->second.key.path == path) {
                bytes_ -= f->second.frame.size();
                f = byOffset_.erase(f);
            } else {
                ++f;
            }
        }
        // Must follow the erasing above, since holds looks the entries up in byOffset_. Left in
        // place, the stale pairs would fill the order list.
        std::erase_if(order_, [this](const std::pair<qint64, uint64_t> &o) { return !holds(o.first, o.second); });
        sealer_.forget(path);
    }

    uint64_t epoch(const QString &path) const
    {
        auto it = active_.find(path);
        return it == active_.end() ? 0 : it->second.epoch;
    }

    int users(const QString &path) const
    {
        auto it = active_.find(path);
        return it == active_.end() ? 0 : it->second.count;
    }

    // The pointer leads into the map and is good only until the entry is dropped, so it must not
    // be kept past a call to add or closed.
    const QByteArray *find(const ChunkKey &k) const
    {
        auto [from, to] = byOffset_.equal_range(k.offset);
        for (auto it = from; it != to; ++it)
            if (it->second.key == k)
                return &it->second.frame;
        return nullptr;
    }

    void add(const ChunkKey &k, const QByteArray &frame)
    {
        bytes_ += frame.size();
        // The serial tells apart entries that share an offset, as the first chunks of several
        // files do.
        const uint64_t serial = ++lastSerial_;
        byOffset_.emplace(k.offset, Entry{k, frame, serial});
        order_.emplace_back(k.offset, serial);
        // Drops from the oldest until the total is within 50331648 bytes. The frame just added is
        // the last in line.
        while (bytes_ > Budget && !order_.empty()) {
            drop(order_.front().first, order_.front().second);
            order_.pop_front();
        }
    }

    Sealer &sealer() { return sealer_; }

private:
    struct Active {
        int count = 0;
        uint64_t epoch = 0;
    };
    struct Entry {
        ChunkKey key;
        QByteArray frame;
        uint64_t serial = 0;
    };

    bool holds(qint64 offset, uint64_t serial) const
    {
        auto [from, to] = byOffset_.equal_range(offset);
        return std::any_of(from, to, [&](const auto &e) { return e.second.serial == serial; });
    }

    void drop(qint64 offset, uint64_t serial)
    {
        auto [from, to] = byOffset_.equal_range(offset);
        for (auto it = from; it != to; ++it)
            if (it->second.serial == serial) {
                bytes_ -= it->second.frame.size();
                // The erased iterator cannot be stepped on, so the search ends here; a serial
                // occurs once.
                byOffset_.erase(it);
                return;
            }
    }

    static constexpr qint64 Budget = 48 << 20; // eight players some files apart
    // The frames by their place in the file (the files of a run share the
    // places), the order they came in for the budget.
    std::multimap<qint64, Entry> byOffset_;
    std::deque<std::pair<qint64, uint64_t>> order_;
    uint64_t lastSerial_ = 0;
    qint64 bytes_ = 0;
    std::map<QString, Active> active_;
    uint64_t lastEpoch_ = 0;
    Sealer sealer_; // the last member, destroyed first: its thread ends before the frames go
};

Frames &frames()
{
    // Built on first use and destroyed at program exit, where the worker is joined.
    static Frames f;
    return f;
}

} // namespace

void ChunkFrames_Opened(const QString &path)
{
    frames().opened(path);
}

void ChunkFrames_Closed(const QString &path)
{
    frames().closed(path);
}

uint64_t ChunkFrames_Epoch(const QString &path)
{
    return frames().epoch(path);
}

int ChunkFrames_Users(const QString &path)
{
    return frames().users(path);
}

std::optional<QByteArray> ChunkFrames_Find(const ChunkKey &key)
{
    if (key.epoch == 0)
        return std::nullopt;
    if (const QByteArray *known = frames().find(key))
        return *known;
    if (auto sealed = frames().sealer().take(key)) {
        // Now kept, so the other players find it without the worker. QByteArray shares its data,
        // so keeping and returning it copies no bytes.
        frames().add(key, *sealed);
        return sealed;
    }
    return std::nullopt;
}

void ChunkFrames_Add(const ChunkKey &key, const QByteArray &frame)
{
    // A key with epoch 0 is never looked up by ChunkFrames_Find, so a frame kept under it would
    // only use up the budget.
    if (key.epoch != 0)
        frames().add(key, frame);
}

void ChunkFrames_Ask(const ChunkKey &key)
{
    if (key.epoch == 0 || frames().find(key))
        return;
    frames().sealer().ask(key);
}

int ChunkFrames_Pending()
{
    return frames().sealer().pending();
}

} // namespace qm::net
