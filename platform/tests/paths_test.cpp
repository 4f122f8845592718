/*
 * Checks the path helpers that let names stored in Windows form work on a file system with forward
 * slashes. A table covers the pure text functions, which need no files. The resolve test builds
 * two real folders and shows in which order an existing path, a relative path and a bare file name
 * are tried. The application path is state shared by the process, so its test puts back the
 * default at the end.
 */
#include "platform/paths.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qm;

TEST(Paths, AppPathIsExecutableFolderUnlessSet)
{
    EXPECT_EQ(path::appPath(), QCoreApplication::applicationDirPath() + "/");
    // Whatever form is set, appPath() returns forward slashes and exactly one at the end, so
    // callers can append a file name directly.
    path::setAppPath("/opt/qm");
    EXPECT_EQ(path::appPath(), QString("/opt/qm/"));
    path::setAppPath("/opt/qm2/");
    EXPECT_EQ(path::appPath(), QString("/opt/qm2/"));
    path::setAppPath("\\srv\\qm");
    EXPECT_EQ(path::appPath(), QString("/srv/qm/"));
    // A null path removes the setting and brings back the executable's folder, which also keeps
    // the value from reaching later tests.
    path::setAppPath(QString());
    EXPECT_EQ(path::appPath(), QCoreApplication::applicationDirPath() + "/");
}

// One path with the result expected from each of the four helpers.
struct SplitCase {
    const char *name;
    const char *path;
    // Index of the last slash or backslash, or -1 if there is none. It counts QString characters
    // and not UTF-8 bytes, so a Chinese character of the table counts as one.
    qsizetype lastSep;
    const char *file;
    const char *native;
    bool absolute;
};

void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.name;
}

class PathsSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PathsSplit, Parts)
{
    // The helpers must agree with each other: the file name is what follows the last separator, or
    // the whole path if there is none.
    const SplitCase &c = GetParam();
    const QString p = QString::fromUtf8(c.path);
    EXPECT_EQ(path::lastSeparator(p), c.lastSep);
    EXPECT_EQ(path::fileName(p), QString::fromUtf8(c.file));
    EXPECT_EQ(path::toNative(p), QString::fromUtf8(c.native));
    EXPECT_EQ(path::isAbsolute(p), c.absolute);
}

// In "C:\m\a.jpg" the last separator is at index 4 and the name starts at 5. A path ending in a
// separator has an empty file name. "C:x" has a drive but no separator after it, so it is not
// absolute and is its own file name.
INSTANTIATE_TEST_SUITE_P(
    Table, PathsSplit,
    ::testing::Values(SplitCase{"Bare", "x.zpp", -1, "x.zpp", "x.zpp", false},
                      SplitCase{"Empty", "", -1, "", "", false},
                      SplitCase{"WindowsDrive", "C:\\m\\a.jpg", 4, "a.jpg", "C:/m/a.jpg", true},
                      SplitCase{"DriveForward", "D:/b.jpg", 2, "b.jpg", "D:/b.jpg", true},
                      SplitCase{"Mixed", "/srv/qm\\sub/x.txt", 11, "x.txt", "/srv/qm/sub/x.txt", true},
                      SplitCase{"Unc", "\\\\server\\share\\x", 14, "x", "//server/share/x", true},
                      SplitCase{"Relative", "sub\\x.bmp", 3, "x.bmp", "sub/x.bmp", false},
                      SplitCase{"TrailingSep", "C:\\m\\", 4, "", "C:/m/", true},
                      SplitCase{"Chinese", "C:\\节目\\图.jpg", 5, "图.jpg", "C:/节目/图.jpg", true},
                      SplitCase{"DriveRelative", "C:x", -1, "C:x", "C:x", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Paths, DropWindowsSuffix)
{
    // Only a final ".exe" or ".dll" in any case is dropped. Separators stay as they are, other
    // extensions are kept, and "exe" without a dot is a plain name.
    EXPECT_EQ(path::dropWindowsSuffix("qmshow.exe"), QString("qmshow"));
    EXPECT_EQ(path::dropWindowsSuffix("QMPLAY_Run.EXE"), QString("QMPLAY_Run"));
    EXPECT_EQ(path::dropWindowsSuffix("qmnet\\qmplay.Dll"), QString("qmnet\\qmplay"));
    EXPECT_EQ(path::dropWindowsSuffix("qmplay"), QString("qmplay"));
    EXPECT_EQ(path::dropWindowsSuffix("movie.avi"), QString("movie.avi"));
    EXPECT_EQ(path::dropWindowsSuffix("exe"), QString("exe"));
}

TEST(Paths, ResolveFindsByFileName)
{
    QTemporaryDir app, doc;
    ASSERT_TRUE(app.isValid() && doc.isValid());
    const QString appDir = app.path() + "/";
    const QString docDir = doc.path() + "/";
    ASSERT_TRUE(test::writeFile(appDir + "a.jpg", "A"));
    // The same name exists in both folders with different content, so the returned path shows
    // which folder was searched first.
    ASSERT_TRUE(test::writeFile(docDir + "a.jpg", "D"));
    ASSERT_TRUE(test::writeFile(docDir + "b.jpg", "B"));
    ASSERT_TRUE(test::writeFile(docDir + "sub/c.jpg", "C"));

    // One folder ends with a slash and the other does not; the result must hold exactly one slash
    // in either case.
    const QStringList folders{docDir, app.path()};
    // Bare names: first folder that holds the file.
    EXPECT_EQ(path::resolve("a.jpg", folders), docDir + "a.jpg");
    EXPECT_EQ(path::resolve("a.jpg", {app.path()}), appDir + "a.jpg");
    // Windows paths that do not exist here: by file name.
    EXPECT_EQ(path::resolve("C:\\media\\b.jpg", folders), docDir + "b.jpg");
    EXPECT_EQ(path::resolve("\\\\server\\x\\b.jpg", folders), docDir + "b.jpg");
    // A relative path with folders: below the search folder first.
    EXPECT_EQ(path::resolve("sub\\c.jpg", folders), docDir + "sub/c.jpg");
    // An existing native path stays.
    EXPECT_EQ(path::resolve(appDir + "a.jpg", folders), appDir + "a.jpg");
    // An existing path written with backslashes is made native.
    QString stored = appDir + "a.jpg";
    stored.replace('/', '\\');
    // The folder list is empty, so the path can only be found by converting it and looking at it
    // directly.
    EXPECT_EQ(path::resolve(stored, {}), appDir + "a.jpg");
    // Not found anywhere: the native form.
    EXPECT_EQ(path::resolve("C:\\m\\none.jpg", folders), QString("C:/m/none.jpg"));
    EXPECT_EQ(path::resolve("none.jpg", folders), QString("none.jpg"));
    // An empty name must not resolve to one of the search folders.
    EXPECT_EQ(path::resolve(QString(), folders), QString());
    // Folders given with backslashes work as well.
    QString winFolder = doc.path();
    winFolder.replace('/', '\\');
    EXPECT_EQ(path::resolve("b.jpg", {winFolder}), docDir + "b.jpg");
    // A folder of the same name is not a file.
    EXPECT_EQ(path::resolve("sub", folders), QString("sub"));
}
