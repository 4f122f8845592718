#pragma once
// Named shared-memory blocks in place of Windows file mappings: POSIX shared
// memory objects, created with mode 0600, fixed size, same byte layouts.
//
// A Windows mapping name is one per logged-on session; here every user of the
// machine has blocks of their own: the object of block "QMPLAY_Run1" for
// user 1000 is "/QMPLAY_Run1.1000" (the user's id in the name, as in the
// runtime folder /run/user/1000). A second user's programs thus create their
// own blocks instead of meeting the first user's (which their mode 0600
// keeps from them), and an object under a user's name that another user made
// is refused.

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
    ~Block(); // unmaps; the object itself stays until unlink()

    // Creates the block of the given size, or opens it when it exists already.
    bool create(const QString &name, std::size_t size);
    // Opens an existing block; false when there is none or it is smaller than
    // size (size 0 takes the block's own size).
    bool open(const QString &name, std::size_t size);
    bool isOpen() const { return data_ != nullptr; }

    char *data() { return data_; }
    const char *data() const { return data_; }
    std::size_t size() const { return size_; }

    // Copies between the block and a byte image of its size.
    QByteArray read() const;
    bool write(const QByteArray &image); // writes min(size, image.size()) bytes

    // Removes the named object of this user (tests and clean-up).
    static bool unlink(const QString &name);

    // The object name of block `name` for user `uid` ("/" + the test prefix
    // + name + "." + uid), and for the user this program runs as.
    static QByteArray objectName(const QString &name, uid_t uid);
    static QByteArray objectName(const QString &name);

private:
    void close();
    char *data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace qm::shm
