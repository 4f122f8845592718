#pragma once
// Named shared-memory blocks in place of Windows file mappings: POSIX shared
// memory objects, created with mode 0600, fixed size, same byte layouts.
//
// A Windows mapping name is one per logged-on session; here every user of the
// machine has blocks of their own: the object of block "QMPLAY_Run1" for
// user 1000 is "/QMPLAY_Run1.1000" (the user's id in the name, as in the
// runtime folder /run/user/1000). A second user's programs thus create their
// own blocks instead of meeting the first user's (which their mode 0600
// keeps from them). An object under a user's name that another user made, or
// one open to other users (any mode bit beyond 0600), is refused: it could
// feed this user's programs or watch them.
//
// A block keeps its object open while it is mapped, so that its programs can
// lock it: a lock on the whole object (flock: shared or exclusive, held as
// long as the program wants) and a lock on its bytes (fcntl locks of the open
// file description: read or write, for the span of a copy). The two kinds do
// not meet each other. Both end with the view (destructor, move, a new
// create() or open()).
//
// Users: as a Windows mapping ends with its last handle, a block that its
// programs join (join(), or setRemoveWhenLast() where a program keeps its
// own shared lock) is removed by the last of them to let go, under a write
// lock of its bytes. One that joins while the last user removes the object
// finds its view no longer named (isNamed()) and makes the block again.

#include <QByteArray>
#include <QString>
#include <cstddef>

#include <sys/types.h>

namespace qm::shm {

class Block {
public:
    Block() = default;
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;
    Block(Block &&other) noexcept;
    Block &operator=(Block &&other) noexcept;
    ~Block(); // unmaps and closes; the object stays until unlink() or its last user's end

    // Creates the block of the given size, or opens it when it exists already.
    bool create(const QString &name, std::size_t size);
    // Opens an existing block; false when there is none or it is smaller than
    // size (size 0 takes the block's own size).
    bool open(const QString &name, std::size_t size);
    bool isOpen() const { return data_ != nullptr; }

    // The last create() or open() found an object that is not this user's
    // alone and left it as it was (it returned false).
    struct Refusal {
        bool refused = false;
        uid_t owner = 0; // the object's owner
        mode_t mode = 0; // its type and mode bits (st_mode)
    };
    const Refusal &refusal() const { return refusal_; }

    char *data() { return data_; }
    const char *data() const { return data_; }
    std::size_t size() const { return size_; }
    // The open object (-1 when none).
    int fd() const { return fd_; }

    // Copies between the block and a byte image of its size.
    QByteArray read() const;
    bool write(const QByteArray &image); // writes min(size, image.size()) bytes

    // Lock on the whole object (flock), held until unlocked or closed.
    // Shared: waits while another holds it exclusively when `wait`.
    bool lockShared(bool wait = true);
    // Exclusive without waiting: false at once while anyone else holds it.
    bool tryLockExclusive();
    // From exclusive to shared. Not atomic: the lock is let go for a moment,
    // so callers that test for other holders do so under a write lock of
    // the bytes (lockBytes).
    bool downgradeToShared();
    void unlock();

    // This view's object is still the one of its name (not removed by its
    // last user, nor replaced since).
    bool isNamed() const;
    // At its end this view removes the object when no other view holds a
    // lock of it (a shared lock of the whole, or its bytes): the last user.
    void setRemoveWhenLast(bool on) { removeWhenLast_ = on; }
    // After create() or open(): holds a shared lock for the view's lifetime
    // and removes the object at its end when it is the last user; false
    // when the object is no longer named (its last user removed it in
    // between: create() or open() again).
    bool join();

    // Lock on all bytes of the object (fcntl, of this open file description:
    // two blocks of one process exclude each other too), waiting for it.
    enum class Lock { Read, Write };
    bool lockBytes(Lock kind);
    void unlockBytes();

    // Removes the named object of this user (tests and clean-up).
    static bool unlink(const QString &name);

    // The object name of block `name` for user `uid` ("/" + the test prefix
    // + name + "." + uid), and for the user this program runs as.
    static QByteArray objectName(const QString &name, uid_t uid);
    static QByteArray objectName(const QString &name);
    // Where the object of block `name` of this user lies ("/dev/shm" + its name).
    static QString objectPath(const QString &name);

private:
    void close();
    bool adopt(int fd, std::size_t size, bool grow);
    bool named(bool opened, const QString &name);
    char *data_ = nullptr;
    std::size_t size_ = 0;
    int fd_ = -1;
    Refusal refusal_;
    QString name_;                // of the last create() or open() that succeeded
    bool removeWhenLast_ = false; // see setRemoveWhenLast()
};

// Holds a lock of a block's bytes for its own lifetime (false when it could
// not be had). It keeps the object's descriptor, so that a block moved while
// it is held is still unlocked; the block stays open meanwhile.
class BytesLock {
public:
    BytesLock(Block &block, Block::Lock kind);
    ~BytesLock();
    BytesLock(const BytesLock &) = delete;
    BytesLock &operator=(const BytesLock &) = delete;
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace qm::shm
