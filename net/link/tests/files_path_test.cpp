// Peer paths beneath the receiver's root folder: what is accepted, where it
// lands, and what is refused (also through a symbolic link out of the root).
#include "net/link/netpath.h"

#include "platform/context.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace qm::net;

namespace {

// One row of the table. For a refused path the last field stays empty and is not compared; the
// test then asks for an error text instead.
struct PathCase {
    const char *name;
    QString peer;
    bool ok;
    QString below; // the mapped path below the root
};

} // namespace

TEST(FilesPath, TableOfPeerPaths)
{
    // The root ends in a slash, so the expected local path is plain joining: the root plus
    // "media/b.png" gives "/srv/qm/copy/media/b.png".
    const QString root = QStringLiteral("/srv/qm/copy/");
    const QString longName(300, u'n');
    // 2100 times "a/" plus "f" makes 4201 bytes. Its parts are one byte each, so the limit on a
    // single name cannot be what refuses it, just the length of the whole path.
    const QString longPath = QStringLiteral("a/").repeated(2100) + QStringLiteral("f");
    const std::vector<PathCase> cases = {
        {"relative name", QStringLiteral("clip.mp4"), true, QStringLiteral("clip.mp4")},
        {"copy folder path", QStringLiteral("/srv/qm/copy/clip.mp4"), true, QStringLiteral("clip.mp4")},
        {"copy sub folder", QStringLiteral("/srv/qm/copy/media/a.png"), true, QStringLiteral("media/a.png")},
        {"backslashes", QStringLiteral("media\\b.png"), true, QStringLiteral("media/b.png")},
        {"drive path keeps folders", QStringLiteral("C:\\show\\hall\\a.qmp"), true, QStringLiteral("show/hall/a.qmp")},
        {"drive path lower case", QStringLiteral("d:/x.jpg"), true, QStringLiteral("x.jpg")},
        {"UNC path keeps share and folders", QStringLiteral("\\\\server\\media\\hall\\a.avi"), true,
         QStringLiteral("media/hall/a.avi")},
        {"dot parts dropped", QStringLiteral("./a/./b.txt"), true, QStringLiteral("a/b.txt")},
        {"GBK name", QString::fromUtf8("节目/广告.mp4"), true, QString::fromUtf8("节目/广告.mp4")},
        {"climbing out", QStringLiteral("a/../../b"), false, {}},
        {"climbing in a drive path", QStringLiteral("C:\\..\\etc\\passwd"), false, {}},
        {"dot dot inside", QStringLiteral("a/../b"), false, {}},
        {"NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false, {}},
        {"absolute elsewhere", QStringLiteral("/etc/passwd"), false, {}},
        {"prefix look-alike", QStringLiteral("/srv/qm/copyX/a"), false, {}},
        {"root itself", QStringLiteral("/srv/qm/copy/"), false, {}},
        {"empty", QString(), false, {}},
        {"UNC host only", QStringLiteral("\\\\server"), false, {}},
        {"drive only", QStringLiteral("C:\\"), false, {}},
        {"name over 255 bytes", longName, false, {}},
        {"path over 4 KB", longPath, false, {}},
    };
    for (const PathCase &c : cases) {
        SCOPED_TRACE(c.name);
        const NetPeerPath p = Net_MapPeerPath(c.peer, root);
        EXPECT_EQ(p.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(p.local(), root + c.below);
            EXPECT_TRUE(p.local().startsWith(root));
        } else {
            EXPECT_FALSE(p.error.isEmpty());
        }
    }
}

TEST(FilesPath, RootWithoutSlashAndRelativeRootRefused)
{
    // A root given without its last slash gets one before the peer's part; plain joining would
    // give "/srv/ra", a neighbour of the root.
    EXPECT_EQ(Net_MapPeerPath(QStringLiteral("a"), QStringLiteral("/srv/r")).local(), QStringLiteral("/srv/r/a"));
    // The peer path is the same harmless "a" as above, so these two refusals come from the root
    // alone: it has to be absolute and not empty.
    EXPECT_FALSE(Net_MapPeerPath(QStringLiteral("a"), QStringLiteral("rel/root")).ok);
    EXPECT_FALSE(Net_MapPeerPath(QStringLiteral("a"), QString()).ok);
}

TEST(FilesPath, SymlinksOutOfTheRootAreNotFollowed)
{
    QTemporaryDir rootDir, outside;
    ASSERT_TRUE(rootDir.isValid() && outside.isValid());
    const QString root = rootDir.path() + u'/';
    ASSERT_TRUE(QFile::link(outside.path(), root + QStringLiteral("out")));
    // This link dangles, because f.txt does not exist in the outside folder. Opening it with
    // O_CREAT and following it would create that file.
    ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/f.txt"), root + QStringLiteral("file")));
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("in")));
    QString err;
    // A folder link on the way.
    NetPeerPath p = Net_MapPeerPath(QStringLiteral("out/f.txt"), root);
    // Mapping accepts this path although "out" is a link, so the link has to be refused later,
    // when Net_OpenBeneath walks to the file.
    ASSERT_TRUE(p.ok);
    EXPECT_LT(Net_OpenBeneath(p, O_WRONLY | O_CREAT, 0644, &err), 0);
    EXPECT_FALSE(err.isEmpty());
    // The file itself a link.
    p = Net_MapPeerPath(QStringLiteral("file"), root);
    // The first refusal left its text in err; without clearing it the check below would pass on
    // the old message.
    err.clear();
    EXPECT_LT(Net_OpenBeneath(p, O_WRONLY | O_CREAT, 0644, &err), 0);
    EXPECT_FALSE(err.isEmpty());
    // Both refused opens aimed at this one file, so its absence covers the folder link and the
    // file link together.
    EXPECT_FALSE(QFile::exists(outside.path() + QStringLiteral("/f.txt")));
    // A real folder below the root works.
    p = Net_MapPeerPath(QStringLiteral("in/g.txt"), root);
    const int fd = Net_OpenBeneath(p, O_WRONLY | O_CREAT, 0644, &err);
    ASSERT_GE(fd, 0) << err.toStdString();
    ::close(fd);
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("in/g.txt")));
}

// Missing folders beneath the root are made (a copy folder, a copy-rule-1
// source with folders), never through a link and never in place of a file.
TEST(FilesPath, MissingFoldersAreMadeBeneathTheRootOnly)
{
    QTemporaryDir base, outside;
    ASSERT_TRUE(base.isValid() && outside.isValid());
    const QString root = base.path() + QStringLiteral("/prog/copy/"); // the root itself is missing too
    QString err;
    // The drive letter goes and the folders stay, so the mapped file is Shows/hall/a.zpp below the
    // root.
    const NetPeerPath source = Net_MapPeerPath(QStringLiteral("C:\\Shows\\hall\\a.zpp"), root);
    // With true the last part counts as a file name, so folders are made down to "hall" and no
    // further. The caller has to close the descriptor it gets back.
    int fd = Net_MakeFolders(source, true, &err);
    ASSERT_GE(fd, 0) << err.toStdString();
    ::close(fd);
    EXPECT_TRUE(QDir(root + QStringLiteral("Shows/hall")).exists());
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("Shows/hall/a.zpp"))) << "the file is not made";

    const NetPeerPath folder = Net_MapPeerFolder(QStringLiteral("media\\show"), root);
    ASSERT_TRUE(folder.ok);
    EXPECT_EQ(Net_FolderLocal(folder), root + QStringLiteral("media/show/"));
    // With false the last part is a folder as well, so "show" itself is made.
    fd = Net_MakeFolders(folder, false, &err);
    ASSERT_GE(fd, 0) << err.toStdString();
    ::close(fd);
    EXPECT_TRUE(QDir(root + QStringLiteral("media/show")).exists());
    // An empty folder name means the root itself, whereas Net_MapPeerPath refuses an empty file
    // path.
    EXPECT_EQ(Net_FolderLocal(Net_MapPeerFolder(QString(), root)), root);

    // A link out of the root on the way, or a file in the way: refused with the path.
    ASSERT_TRUE(QFile::link(outside.path(), root + QStringLiteral("out")));
    // The unnamed QFile creates an empty file and closes it again at the end of the statement.
    ASSERT_TRUE(QFile(root + QStringLiteral("plain")).open(QIODevice::WriteOnly));
    for (const char *peer : {"out/new", "plain/new"}) {
        SCOPED_TRACE(peer);
        err.clear();
        EXPECT_LT(Net_MakeFolders(Net_MapPeerFolder(QString::fromLatin1(peer), root), false, &err), 0);
        EXPECT_TRUE(err.startsWith(root)) << err.toStdString();
    }
    // Following the link "out" while making folders would have left "new" here.
    EXPECT_FALSE(QFile::exists(outside.path() + QStringLiteral("/new")));
}
