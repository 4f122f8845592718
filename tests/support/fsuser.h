#pragma once
// Tests of file rights that must hold also when the tests run as root, where
// rights do not stop a write. As root, this thread's file-system user and
// group become nobody (65534) for the lifetime of a FileSystemUser, which
// also drops the rights that let root write anywhere; as any other user
// nothing changes. Only the calling thread is affected.
//
// A file or folder that "the user" owns is given to FileSystemUser::uid()
// with giveToUser() (a no-op when not root); folders above it must be
// searchable by that user (openForUser()).
//
// The user keeps the right to search and read every folder (as root only),
// so that it reaches the test's files also where a folder above them is
// closed to others (the root folder of a chroot made by mktemp is 0700);
// what it may write is still decided by the rights alone.

#include <QFile>
#include <QString>
#include <QStringList>

#include <linux/capability.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qm::test {

class FileSystemUser {
public:
    static constexpr uid_t Nobody = 65534;

    // `readAnything` false: the user also loses the right to read what it
    // may not read (for tests of an unreadable file; in a chroot whose root
    // folder is closed the user then reaches nothing).
    explicit FileSystemUser(bool readAnything = true)
    {
        if (::geteuid() != 0)
            return;
        switched_ = true;
        ::setfsgid(Nobody);
        ::setfsuid(Nobody);
        // The change of the file-system user dropped every file right of
        // root from this thread; searching and reading folders comes back.
        if (readAnything)
            raiseReadSearch();
    }
    ~FileSystemUser()
    {
        if (!switched_)
            return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    FileSystemUser(const FileSystemUser &) = delete;
    FileSystemUser &operator=(const FileSystemUser &) = delete;

    // True when the thread's file operations now run with the user's rights.
    bool active() const
    {
        if (!switched_)
            return ::geteuid() != 0;
        // An invalid id changes nothing and returns the id in force.
        return uid_t(::setfsuid(uid_t(-1))) == Nobody;
    }

    static uid_t uid() { return ::geteuid() == 0 ? Nobody : ::geteuid(); }

    // The arguments of setpriv that run `program` with `args` as user 65534
    // (as root), keeping the right to search and read folders as above.
    static QStringList otherUserCommand(const QString &program, const QStringList &args)
    {
        return QStringList{QStringLiteral("--reuid=65534"),
                           QStringLiteral("--regid=65534"),
                           QStringLiteral("--clear-groups"),
                           QStringLiteral("--inh-caps=+dac_read_search"),
                           QStringLiteral("--ambient-caps=+dac_read_search"),
                           QStringLiteral("--"),
                           program} +
               args;
    }
    static gid_t gid() { return ::geteuid() == 0 ? gid_t(Nobody) : ::getegid(); }

    // Gives a file or folder to the user (as root; else it is the user's already).
    static bool giveToUser(const QString &path)
    {
        if (::geteuid() != 0)
            return true;
        return ::chown(QFile::encodeName(path).constData(), uid(), gid()) == 0;
    }
    // Lets the user search and read a folder of the test (mode 0755).
    static bool openForUser(const QString &folder)
    {
        return ::chmod(QFile::encodeName(folder).constData(), 0755) == 0;
    }

private:
    // Raises CAP_DAC_READ_SEARCH in this thread's effective set (it stays in
    // the permitted set through the change of the file-system user).
    static void raiseReadSearch()
    {
        __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &head, data) != 0)
            return;
        data[CAP_TO_INDEX(CAP_DAC_READ_SEARCH)].effective |= CAP_TO_MASK(CAP_DAC_READ_SEARCH);
        ::syscall(SYS_capset, &head, data);
    }

    bool switched_ = false;
};

} // namespace qm::test
