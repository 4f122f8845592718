#pragma once
// Ports for the tests' servers and programs (header only: benchmarks use it
// too).
#include <QByteArray>
#include <QDateTime>
#include <QDir>

#include <arpa/inet.h>
#include <cstdint>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::test {

namespace detail {

// True when nothing listens on port (any address), as a server would bind it.
inline bool portFree(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool ok = ::bind(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

} // namespace detail

// A TCP port that no other test process is given while this one lives, free
// when it was chosen: below the system's range of passing ports (so no
// connection and no "any port" listener of anyone takes it), held through a
// lock file that the system lets go when this process ends. 0 when none is
// left.
inline uint16_t reservePort()
{
    // Ports 20000 to 32767 lie below the passing range (32768 up on Linux).
    constexpr int first = 20000, count = 12768;
    // In the temporary folder of all the tests (each test program has one of
    // its own below it).
    QByteArray root = qgetenv("QM_TEST_TMPROOT");
    if (root.isEmpty())
        root = QDir::tempPath().toLocal8Bit();
    const QByteArray folder = root + "/qmtest-ports";
    ::mkdir(folder.constData(), 01777);
    ::chmod(folder.constData(), 01777);
    const int start = int((qint64(getpid()) * 7919 + QDateTime::currentMSecsSinceEpoch()) % count);
    for (int i = 0; i < count; ++i) {
        const uint16_t port = uint16_t(first + (start + i) % count);
        const QByteArray lock = folder + '/' + QByteArray::number(port);
        const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        if (!detail::portFree(port)) {
            ::close(fd);
            continue;
        }
        // The lock stays held (the descriptor open) until the process ends.
        return port;
    }
    return 0;
}

} // namespace qm::test
