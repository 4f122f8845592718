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

#include <QFile>
#include <QString>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::test {

class FileSystemUser {
public:
    static constexpr uid_t Nobody = 65534;

    FileSystemUser()
    {
        if (::geteuid() != 0)
            return;
        switched_ = true;
        ::setfsgid(Nobody);
        ::setfsuid(Nobody);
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
    bool switched_ = false;
};

} // namespace qm::test
