#include "platform/files.h"

#include "platform/context.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::file {

FileHooks &fileHooks()
{
    return ctx().get<FileHooks>();
}

namespace {

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

Result failure(Status status, const QString &error = QString())
{
    Result r;
    r.status = status;
    r.error = error;
    return r;
}

Result fromErrno(int err)
{
    return failure(err == ENOENT || err == ENOTDIR ? Status::Missing : Status::Unreadable, systemError(err));
}

// The check of a file's kind and size, on a path or an open descriptor.
Result check(const struct stat &st, qint64 maxBytes)
{
    if (!S_ISREG(st.st_mode))
        return failure(Status::NotRegular);
    if (qint64(st.st_size) > maxBytes)
        return failure(Status::TooLarge);
    return {};
}

} // namespace

bool isRegular(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool setModified(const QString &path, const QDateTime &when)
{
    if (!when.isValid() || !isRegular(path))
        return false;
    const qint64 ms = when.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT; // the access time stays
    times[1].tv_sec = time_t(ms / 1000);
    times[1].tv_nsec = long((ms % 1000) * 1000000);
    if (ms < 0 && times[1].tv_nsec != 0) {
        times[1].tv_sec -= 1;
        times[1].tv_nsec += 1000000000L;
    }
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

Result openRegular(const QString &path, qint64 maxBytes, QFile &f)
{
    if (f.isOpen())
        f.close();
    if (path.isEmpty())
        return failure(Status::Missing, systemError(ENOENT));
    if (path.startsWith(QLatin1String(":/"))) {
        // Built into the program: never a device or a pipe.
        f.setFileName(path);
        if (!f.exists())
            return failure(Status::Missing, systemError(ENOENT));
        if (f.size() > maxBytes)
            return failure(Status::TooLarge);
        if (!f.open(QIODevice::ReadOnly))
            return failure(Status::Unreadable, f.errorString());
        return {};
    }
    const QByteArray native = QFile::encodeName(path);
    // First by its name, so that a device is not even opened.
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        return fromErrno(errno);
    if (Result r = check(st, maxBytes); !r.ok())
        return r;
    // Without waiting: a FIFO put in its place meanwhile must not block here.
    int fd;
    do {
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return fromErrno(errno);
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return failure(Status::Unreadable, systemError(err));
    }
    if (Result r = check(st, maxBytes); !r.ok()) {
        ::close(fd);
        return r;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failure(Status::Unreadable, f.errorString());
    }
    return {};
}

Result readRegular(const QString &path, qint64 maxBytes, QByteArray &bytes)
{
    bytes.clear();
    QFile f;
    Result r = openRegular(path, maxBytes, f);
    if (!r.ok())
        return r;
    // Never more than the cap (and one byte to see that it grew beyond it),
    // in parts: memory only for what the file holds, not for the cap (a file
    // of the system's tables tells no size).
    QByteArray data;
    data.reserve(qsizetype(std::min<qint64>(std::max<qint64>(f.size(), 0), maxBytes) + 1));
    constexpr qint64 part = 1 << 16;
    const qint64 stop = maxBytes < std::numeric_limits<qint64>::max() ? maxBytes + 1 : maxBytes;
    for (;;) {
        const qint64 want = std::min<qint64>(part, stop - data.size());
        const qsizetype at = data.size();
        data.resize(at + qsizetype(want));
        const qint64 got = f.read(data.data() + at, want);
        if (got < 0)
            return failure(Status::Unreadable, f.errorString());
        data.resize(at + qsizetype(got));
        if (got == 0 || data.size() > maxBytes)
            break;
    }
    if (data.size() > maxBytes)
        return failure(Status::TooLarge);
    bytes = std::move(data);
    return r;
}

QString refusedTarget(const QString &path)
{
    // What stands under the name (a link followed) must be a regular file:
    // a save never replaces a folder, a device or a pipe, nor writes into one.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return systemError(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    return {};
}

SaveResult saveWhole(const QString &path, const QByteArray &bytes, bool ownerOnly)
{
    SaveResult res;
    res.error = refusedTarget(path);
    if (!res.error.isEmpty())
        return res;
    auto write = [&](QSaveFile &f) {
        if (ownerOnly && !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            res.error = f.errorString();
            f.cancelWriting();
            return false;
        }
        if (f.write(bytes) != bytes.size()) {
            res.error = f.errorString();
            f.cancelWriting();
            return false;
        }
        if (!f.commit()) {
            res.error = f.errorString();
            return false;
        }
        return true;
    };
    {
        QSaveFile f(path);
        if (f.open(QIODevice::WriteOnly)) {
            res.ok = write(f);
            return res;
        }
        res.error = f.errorString();
    }
    // The temporary file could not be made. An existing regular file is
    // written in place when it may be written (never a FIFO or a device,
    // whose opening could wait or do harm).
    if (!isRegular(path))
        return res;
    QSaveFile f(path);
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly)) {
        res.error = f.errorString();
        return res;
    }
    res.error.clear();
    res.inPlace = true;
    res.ok = write(f);
    if (res.ok)
        if (auto h = fileHooks().Written_InPlace)
            h(path);
    return res;
}

} // namespace qm::file
