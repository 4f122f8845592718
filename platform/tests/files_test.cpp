// Files named from outside: only regular files are opened, never blocking
// and never read beyond their cap; saves are atomic, and written in place
// where the folder refuses the temporary file but the file may be written.
#include "platform/files.h"
#include "tests/support/fsuser.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace qm;

namespace {

// Runs f on a thread of its own; false when it did not return within 20 s.
// A FIFO that f still waits on is then opened for writing, which ends the wait.
template <class F> bool returnsAtOnce(F f, const QString &fifo = QString())
{
    auto done = std::async(std::launch::async, f);
    if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready)
        return true;
    if (!fifo.isEmpty()) {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    done.wait();
    return false;
}

QString makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
}

} // namespace

TEST(Files, OnlyRegularFilesAreOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path() + u'/';
    ASSERT_TRUE(test::writeFile(d + "plain.txt", "abc"));
    const QString fifo = makeFifo(d + "pipe.zpp");
    ASSERT_FALSE(fifo.isEmpty());
    ASSERT_TRUE(QDir().mkdir(d + "folder.zpp"));
    ASSERT_TRUE(QFile::link(d + "plain.txt", d + "link.txt"));
    ASSERT_TRUE(QFile::link(fifo, d + "linkpipe.zpp"));
    // A socket file.
    const QString sock = d + "sock";
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray sockName = QFile::encodeName(sock);
    ASSERT_LT(size_t(sockName.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, sockName.constData(), size_t(sockName.size()));
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);

    struct Case {
        const char *name;
        QString path;
        file::Status status;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"regular file", d + "plain.txt", file::Status::Ok, "abc"},
        {"link to a regular file", d + "link.txt", file::Status::Ok, "abc"},
        {"missing", d + "none.txt", file::Status::Missing, {}},
        {"missing folder", d + "none/x.txt", file::Status::Missing, {}},
        {"empty name", QString(), file::Status::Missing, {}},
        {"FIFO", fifo, file::Status::NotRegular, {}},
        {"link to a FIFO", d + "linkpipe.zpp", file::Status::NotRegular, {}},
        {"folder", d + "folder.zpp", file::Status::NotRegular, {}},
        {"device", "/dev/zero", file::Status::NotRegular, {}},
        {"socket", sock, file::Status::NotRegular, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        file::Result r;
        QByteArray bytes = "left over";
        ASSERT_TRUE(returnsAtOnce([&] { r = file::readRegular(c.path, 1 << 20, bytes); }, fifo))
            << "the read blocked";
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(file::isRegular(c.path), c.status == file::Status::Ok);
        if (c.status == file::Status::Missing) {
            EXPECT_FALSE(r.error.isEmpty());
        }
        // Opening for a reader that streams: the same answer, and f is open only when Ok.
        QFile f;
        ASSERT_TRUE(returnsAtOnce([&] { r = file::openRegular(c.path, 1 << 20, f); }, fifo));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(f.isOpen(), c.status == file::Status::Ok);
        if (f.isOpen()) {
            EXPECT_EQ(f.readAll(), c.bytes);
            // The reader may map the file, as the document reader does.
            f.seek(0);
            uchar *m = f.map(0, f.size());
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(m), int(f.size())), c.bytes);
            f.unmap(m);
        }
    }
    ::close(s);
}

TEST(Files, NothingBeyondTheCapIsRead)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/big.bin";
    ASSERT_TRUE(test::writeFile(path, QByteArray(1000, 'x')));
    QByteArray bytes;
    EXPECT_EQ(file::readRegular(path, 1000, bytes).status, file::Status::Ok);
    EXPECT_EQ(bytes.size(), 1000);
    EXPECT_EQ(file::readRegular(path, 999, bytes).status, file::Status::TooLarge);
    EXPECT_TRUE(bytes.isEmpty());
    QFile f;
    EXPECT_EQ(file::openRegular(path, 999, f).status, file::Status::TooLarge);
    EXPECT_FALSE(f.isOpen());
    // A sparse file far above the cap is refused by its size, not read.
    QFile sparse(dir.path() + "/sparse.bin");
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sparse.resize(qint64(8) << 30));
    sparse.close();
    EXPECT_EQ(file::readRegular(sparse.fileName(), 1 << 20, bytes).status, file::Status::TooLarge);
}

TEST(Files, UnreadableFileIsReported)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/secret.txt";
    ASSERT_TRUE(test::writeFile(path, "x"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    ASSERT_TRUE(test::FileSystemUser::giveToUser(path));
    ASSERT_TRUE(test::FileSystemUser::openForUser(dir.path()));
    file::Result r;
    QByteArray bytes;
    {
        test::FileSystemUser user(false);
        ASSERT_TRUE(user.active());
        r = file::readRegular(path, 100, bytes);
    }
    EXPECT_EQ(r.status, file::Status::Unreadable);
    EXPECT_FALSE(r.error.isEmpty());
}

TEST(Files, SaveReplacesTheFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/doc.zpp";
    ASSERT_TRUE(test::writeFile(path, "old"));
    int reported = 0;
    file::fileHooks().Written_InPlace = [&](const QString &) { ++reported; };
    const file::SaveResult r = file::saveWhole(path, "new content");
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.inPlace);
    EXPECT_EQ(test::readFile(path), QByteArray("new content"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.zpp"});
    EXPECT_EQ(reported, 0);
    // A new file in a writable folder.
    EXPECT_TRUE(file::saveWhole(dir.path() + "/new.zpp", "n").ok);
    EXPECT_EQ(test::readFile(dir.path() + "/new.zpp"), QByteArray("n"));
    file::fileHooks() = {};
}

// A name that stands for a pipe or a folder, straight or through a link, is
// refused and left as it was; a link to a regular file saves into its target.
TEST(Files, SaveThroughALinkNeverReplacesWhatIsNotARegularFile)
{
    QTemporaryDir dir;
    const QString fifo = makeFifo(dir.path() + "/pipe");
    ASSERT_FALSE(fifo.isEmpty());
    const QString folder = dir.path() + "/folder";
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString doc = dir.path() + "/doc.cfg";
    ASSERT_TRUE(test::writeFile(doc, "old"));
    auto link = [&](const QString &target, const QString &name) {
        const QString path = dir.path() + "/" + name;
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0
                   ? path
                   : QString();
    };
    for (const QString &path : {fifo, folder, link(fifo, "to-pipe.cfg"), link(folder, "to-folder.cfg")}) {
        ASSERT_FALSE(path.isEmpty());
        const file::SaveResult r = file::saveWhole(path, "settings");
        EXPECT_FALSE(r.ok) << qPrintable(path);
        EXPECT_FALSE(r.error.isEmpty()) << qPrintable(path);
    }
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    const QString toDoc = link(doc, "to-doc.cfg");
    EXPECT_TRUE(file::saveWhole(toDoc, "new").ok);
    EXPECT_EQ(test::readFile(doc), QByteArray("new"));
    EXPECT_TRUE(QFileInfo(toDoc).isSymLink());
}

// A folder the user may not write: a writable document in it is written in
// place and reported; a read-only one, a new one and a FIFO are not written.
TEST(Files, SaveIntoAReadOnlyFolderWritesAWritableFileInPlace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(test::FileSystemUser::openForUser(dir.path()));
    const QString folder = dir.path() + "/ro";
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString writable = folder + "/doc.zpp";
    const QString readOnly = folder + "/locked.zpp";
    ASSERT_TRUE(test::writeFile(writable, "old document"));
    ASSERT_TRUE(test::writeFile(readOnly, "locked"));
    const QString fifo = makeFifo(folder + "/pipe.zpp");
    ASSERT_FALSE(fifo.isEmpty());
    ASSERT_TRUE(test::FileSystemUser::giveToUser(writable));
    ASSERT_TRUE(test::FileSystemUser::giveToUser(readOnly));
    ASSERT_TRUE(test::FileSystemUser::giveToUser(fifo));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);

    QStringList reported;
    file::fileHooks().Written_InPlace = [&](const QString &p) { reported << p; };
    file::SaveResult inPlace, locked, fresh, pipe;
    {
        test::FileSystemUser user;
        ASSERT_TRUE(user.active());
        // The folder really refuses new files for this user.
        QFile probe(folder + "/probe");
        ASSERT_FALSE(probe.open(QIODevice::WriteOnly)) << "the folder is writable: nothing is tested";
        inPlace = file::saveWhole(writable, "new document, longer than the old one");
        locked = file::saveWhole(readOnly, "changed");
        fresh = file::saveWhole(folder + "/new.zpp", "new");
        ASSERT_TRUE(returnsAtOnce([&] { pipe = file::saveWhole(fifo, "into the pipe"); }));
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_TRUE(inPlace.ok) << inPlace.error.toStdString();
    EXPECT_TRUE(inPlace.inPlace);
    EXPECT_EQ(test::readFile(writable), QByteArray("new document, longer than the old one"));
    EXPECT_EQ(reported, QStringList{writable});
    EXPECT_FALSE(locked.ok);
    EXPECT_FALSE(locked.error.isEmpty());
    EXPECT_EQ(test::readFile(readOnly), QByteArray("locked"));
    EXPECT_FALSE(fresh.ok);
    EXPECT_FALSE(QFile::exists(folder + "/new.zpp"));
    EXPECT_FALSE(pipe.ok);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
    file::fileHooks() = {};
}
