#include "platform/shm.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// A block is a POSIX shared-memory object "/<name>.<uid>" (under /dev/shm),
// mode 0600. Unlike a Windows mapping it does not end with its last handle:
// it lives until unlink(), so a reader always finds the last content a
// program wrote (the restart watchdog relies on that). No module state.

namespace qm::shm {

namespace {

bool validName(const QString &name)
{
    return !name.isEmpty() && name.size() < 200;
}

// An object under this user's name that another user made (to feed this
// user's programs or watch them) is not used.
bool ownObject(int fd, struct stat &st)
{
    return fstat(fd, &st) == 0 && st.st_uid == geteuid();
}

} // namespace

// The object name: "/" + prefix + name + "." + uid, with the separators of
// either system made "_" (an object name holds no "/" of its own). The
// prefix comes from the environment variable QM_SHM_PREFIX (empty in the
// programs): test runs set one of their own so that tests running side by
// side never share a block.
QByteArray Block::objectName(const QString &name, uid_t uid)
{
    QString n = qEnvironmentVariable("QM_SHM_PREFIX") + name;
    n.replace(u'/', u'_');
    n.replace(u'\\', u'_');
    return "/" + n.toUtf8() + "." + QByteArray::number(qulonglong(uid));
}

QByteArray Block::objectName(const QString &name)
{
    return objectName(name, geteuid());
}

Block::Block(Block &&other) noexcept : data_(other.data_), size_(other.size_)
{
    other.data_ = nullptr;
    other.size_ = 0;
}

Block &Block::operator=(Block &&other) noexcept
{
    if (this != &other) {
        close();
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

Block::~Block()
{
    close();
}

void Block::close()
{
    if (data_)
        munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

bool Block::create(const QString &name, std::size_t size)
{
    close();
    if (!validName(name) || size == 0)
        return false;
    const int fd = shm_open(objectName(name).constData(), O_RDWR | O_CREAT, 0600);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ownObject(fd, st);
    // A new object is empty: give it its size. An existing smaller one grows,
    // so that no part of the view lies beyond its end.
    if (ok && std::size_t(st.st_size) < size)
        ok = ftruncate(fd, off_t(size)) == 0;
    void *p = ok ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd); // the view keeps the object open
    if (p == MAP_FAILED)
        return false;
    data_ = static_cast<char *>(p);
    size_ = size;
    return true;
}

bool Block::open(const QString &name, std::size_t size)
{
    close();
    if (!validName(name))
        return false;
    const int fd = shm_open(objectName(name).constData(), O_RDWR, 0);
    if (fd < 0)
        return false;
    struct stat st {};
    void *p = MAP_FAILED;
    if (ownObject(fd, st)) {
        // Size 0 takes the object's own size; a larger size than the object's is refused.
        if (size == 0)
            size = std::size_t(st.st_size);
        if (size > 0 && size <= std::size_t(st.st_size))
            p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    ::close(fd);
    if (p == MAP_FAILED)
        return false;
    data_ = static_cast<char *>(p);
    size_ = size;
    return true;
}

QByteArray Block::read() const
{
    if (!data_)
        return {};
    return QByteArray(data_, qsizetype(size_));
}

bool Block::write(const QByteArray &image)
{
    if (!data_)
        return false;
    std::memcpy(data_, image.constData(), std::min<std::size_t>(size_, std::size_t(image.size())));
    return true;
}

bool Block::unlink(const QString &name)
{
    if (!validName(name))
        return false;
    return shm_unlink(objectName(name).constData()) == 0;
}

} // namespace qm::shm
