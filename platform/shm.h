#pragma once
// Named shared-memory blocks in place of Windows file mappings: POSIX shared
// memory objects "/<name>", created with mode 0600, fixed size, same byte layouts.

#include <QByteArray>
#include <QString>
#include <cstddef>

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

    // Removes the named object (tests and clean-up).
    static bool unlink(const QString &name);

private:
    void close();
    char *data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace qm::shm
