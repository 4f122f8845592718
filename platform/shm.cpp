#include "platform/shm.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// A block is a POSIX shared-memory object "/<name>.<uid>" (under /dev/shm),
// mode 0600. It lives until unlink() or, for a block that its programs join,
// until the last of them lets go; a reader that holds it meanwhile finds the
// last content a program wrote (the restart watchdog relies on that). No
// module state.

namespace qm::shm {

namespace {

bool validName(const QString &name)
{
    return !name.isEmpty() && name.size() < 200;
}

// This user's alone: a plain object of this user with no right beyond 0600
// (no rights of group or others, no execute, set-id or sticky bits). Any
// other could be fed or read by someone else.
bool ownObject(const struct stat &st)
{
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 07777 & ~mode_t(0600)) == 0;
}

// Runs a call again when a signal broke into it.
template <class F> int retrying(F call)
{
    int rc;
    do {
        rc = call();
    } while (rc < 0 && errno == EINTR);
    return rc;
}

int setBytesLock(int fd, short type, int command)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // to the end, however large the object grows
    fl.l_pid = 0; // open-file-description locks take no pid
    return retrying([&] { return fcntl(fd, command, &fl); });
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

QString Block::objectPath(const QString &name)
{
    return QStringLiteral("/dev/shm") + QString::fromUtf8(objectName(name));
}

Block::Block(Block &&other) noexcept
    : data_(other.data_), size_(other.size_), fd_(other.fd_), refusal_(other.refusal_),
      name_(std::move(other.name_)), removeWhenLast_(other.removeWhenLast_)
{
    other.data_ = nullptr;
    other.size_ = 0;
    other.fd_ = -1;
    other.removeWhenLast_ = false;
}

Block &Block::operator=(Block &&other) noexcept
{
    if (this != &other) {
        close();
        data_ = other.data_;
        size_ = other.size_;
        fd_ = other.fd_;
        refusal_ = other.refusal_;
        name_ = std::move(other.name_);
        removeWhenLast_ = other.removeWhenLast_;
        other.data_ = nullptr;
        other.size_ = 0;
        other.fd_ = -1;
        other.removeWhenLast_ = false;
    }
    return *this;
}

Block::~Block()
{
    close();
}

// Unmaps and closes the object: its locks of both kinds end with it. The
// last user removes the object first: under a write lock of its bytes (which
// a joining program takes before it looks whether the object is still
// named), when no other view holds a shared lock of it.
void Block::close()
{
    if (removeWhenLast_ && fd_ >= 0 && !name_.isEmpty()) {
        if (setBytesLock(fd_, F_WRLCK, F_OFD_SETLK) == 0 &&
            retrying([&] { return flock(fd_, LOCK_EX | LOCK_NB); }) == 0 && isNamed())
            shm_unlink(objectName(name_).constData());
    }
    removeWhenLast_ = false;
    name_.clear();
    if (data_)
        munmap(data_, size_);
    if (fd_ >= 0)
        ::close(fd_);
    data_ = nullptr;
    size_ = 0;
    fd_ = -1;
}

// Maps the open object `fd` (size 0: its own size); `grow` gives a smaller
// object the size, else a smaller one is refused. Keeps fd, or closes it.
bool Block::adopt(int fd, std::size_t size, bool grow)
{
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    if (!ownObject(st)) {
        refusal_ = {true, st.st_uid, st.st_mode};
        ::close(fd);
        return false;
    }
    if (size == 0)
        size = std::size_t(st.st_size);
    bool ok = size > 0;
    // A new object is empty: give it its size. An existing smaller one grows
    // (create) or is refused (open), so that no part of the view lies beyond
    // its end.
    if (ok && std::size_t(st.st_size) < size)
        ok = grow && ftruncate(fd, off_t(size)) == 0;
    void *p = ok ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (p == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    data_ = static_cast<char *>(p);
    size_ = size;
    fd_ = fd;
    return true;
}

bool Block::create(const QString &name, std::size_t size)
{
    close();
    refusal_ = {};
    if (!validName(name) || size == 0)
        return false;
    const QByteArray object = objectName(name);
    // A new object, or else the existing one (gone in between: made anew).
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = shm_open(object.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            fchmod(fd, 0600); // whatever the umask left of it
            return named(adopt(fd, size, true), name);
        }
        if (errno != EEXIST)
            return false;
        fd = shm_open(object.constData(), O_RDWR, 0);
        if (fd >= 0)
            return named(adopt(fd, size, true), name);
        if (errno == EACCES) {
            // Not even this user may open it: someone else's.
            struct stat st {};
            if (stat(QFile::encodeName(objectPath(name)).constData(), &st) == 0)
                refusal_ = {true, st.st_uid, st.st_mode};
            return false;
        }
        if (errno != ENOENT)
            return false;
    }
    return false;
}

bool Block::open(const QString &name, std::size_t size)
{
    close();
    refusal_ = {};
    if (!validName(name))
        return false;
    const QByteArray object = objectName(name);
    const int fd = shm_open(object.constData(), O_RDWR, 0);
    if (fd < 0) {
        struct stat st {};
        if (errno == EACCES && stat(QFile::encodeName(objectPath(name)).constData(), &st) == 0)
            refusal_ = {true, st.st_uid, st.st_mode};
        return false;
    }
    return named(adopt(fd, size, false), name);
}

bool Block::named(bool opened, const QString &name)
{
    if (opened)
        name_ = name;
    return opened;
}

bool Block::isNamed() const
{
    struct stat mine {
    }, now{};
    return fd_ >= 0 && !name_.isEmpty() && fstat(fd_, &mine) == 0 &&
           stat(QFile::encodeName(objectPath(name_)).constData(), &now) == 0 && mine.st_dev == now.st_dev &&
           mine.st_ino == now.st_ino;
}

bool Block::join()
{
    if (fd_ < 0)
        return false;
    // Under the bytes' write lock: a last user removing the object holds it.
    BytesLock lock(*this, Lock::Write);
    if (!lock || !isNamed())
        return false;
    if (!lockShared(false))
        return false;
    removeWhenLast_ = true;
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

bool Block::lockShared(bool wait)
{
    return fd_ >= 0 && retrying([&] { return flock(fd_, LOCK_SH | (wait ? 0 : LOCK_NB)); }) == 0;
}

bool Block::tryLockExclusive()
{
    return fd_ >= 0 && retrying([&] { return flock(fd_, LOCK_EX | LOCK_NB); }) == 0;
}

bool Block::downgradeToShared()
{
    // Nobody else holds it while this block holds it exclusively: no wait.
    return fd_ >= 0 && retrying([&] { return flock(fd_, LOCK_SH | LOCK_NB); }) == 0;
}

void Block::unlock()
{
    if (fd_ >= 0)
        flock(fd_, LOCK_UN);
}

bool Block::lockBytes(Lock kind)
{
    return fd_ >= 0 && setBytesLock(fd_, kind == Lock::Write ? F_WRLCK : F_RDLCK, F_OFD_SETLKW) == 0;
}

void Block::unlockBytes()
{
    if (fd_ >= 0)
        setBytesLock(fd_, F_UNLCK, F_OFD_SETLK);
}

BytesLock::BytesLock(Block &block, Block::Lock kind)
{
    if (block.lockBytes(kind))
        fd_ = block.fd();
}

BytesLock::~BytesLock()
{
    if (fd_ >= 0)
        setBytesLock(fd_, F_UNLCK, F_OFD_SETLK);
}

bool Block::unlink(const QString &name)
{
    if (!validName(name))
        return false;
    return shm_unlink(objectName(name).constData()) == 0;
}

} // namespace qm::shm
