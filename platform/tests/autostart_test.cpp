/*
 * Checks where autostart entries are placed, what text they hold, how they are deleted and how a
 * program's path is quoted in them. The fixture's tests point XDG_CONFIG_HOME at a fresh temporary
 * folder, so that runKey() writes and deletes there and not among the entries of the user running
 * the tests. The quoting test needs no folder: it compares execValue() with literal text, then
 * decodes the result with unquoteExec() to show that the path survives.
 */
#include "platform/autostart.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvGuard {
public:
    // The members are initialised before the body runs, so had_ and old_ hold the state from
    // before the change. A null value unsets the variable; an empty but non-null one sets it to
    // empty.
    EnvGuard(const char *name, const QByteArray &value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvGuard()
    {
        // qgetenv() gives an empty array for an unset variable as well as for an empty one, so
        // had_ decides which of the two comes back.
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard, as a string literal does.
    const char *name_;
    bool had_;
    QByteArray old_;
};

// Reads an Exec value back into its one argument: string escapes first, then
// the Exec quoting, as a desktop environment does.
QString unquoteExec(const QString &value)
{
    // The order matters: /opt/a$b/x is stored in quotes with two backslashes before the $. This
    // pass leaves one, and the next takes it as the escape of the $.
    QString s;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) == u'\\' && i + 1 < value.size()) {
            const QChar n = value.at(++i);
            s += n == u'n' ? QChar(u'\n') : n == u't' ? QChar(u'\t') : n == u'r' ? QChar(u'\r') : n;
        } else {
            s += value.at(i);
        }
    }
    QString arg;
    bool inQuotes = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // A doubled percent sign becomes one, inside quotes or outside; a single one falls through
        // and is kept.
        if (c == u'%' && i + 1 < s.size() && s.at(i + 1) == u'%') {
            arg += u'%';
            ++i;
        } else if (c == u'"') {
            inQuotes = !inQuotes;
        } else if (inQuotes && c == u'\\' && i + 1 < s.size()) {
            arg += s.at(++i);
        } else {
            arg += c;
        }
    }
    return arg;
}

class AutostartTest : public ::testing::Test {
protected:
    QTemporaryDir config_;
    // Must stay below config_, whose path it reads; being destroyed first, it restores the
    // variable before the folder is removed.
    EnvGuard env_{"XDG_CONFIG_HOME", config_.path().toUtf8()};
    QString folder() const { return config_.path() + "/autostart"; }
};

} // namespace

TEST_F(AutostartTest, EntryPathUnderXdgConfigHome)
{
    EXPECT_EQ(autostart::entryPath("QmShow"), folder() + "/QmShow.desktop");
}

TEST(Autostart, EntryPathDefaultsToHomeConfig)
{
    QTemporaryDir home;
    EnvGuard h("HOME", home.path().toUtf8());
    EnvGuard x("XDG_CONFIG_HOME", QByteArray());
    EXPECT_EQ(autostart::entryPath("QmPlay"), home.path() + "/.config/autostart/QmPlay.desktop");
    EnvGuard rel("XDG_CONFIG_HOME", "relative/dir"); // not absolute: ignored
    EXPECT_EQ(autostart::entryPath("QmPlay"), home.path() + "/.config/autostart/QmPlay.desktop");
}

TEST_F(AutostartTest, WritesTheEntryCreatingFolders)
{
    ASSERT_FALSE(QDir(folder()).exists());
    EXPECT_EQ(autostart::runKey(0, "QmShow", "/opt/qm/qmshow"), 0);
    EXPECT_EQ(test::readFile(folder() + "/QmShow.desktop"), QByteArray("[Desktop Entry]\n"
                                                                       "Type=Application\n"
                                                                       "Name=QmShow\n"
                                                                       "Exec=/opt/qm/qmshow\n"
                                                                       "X-GNOME-Autostart-enabled=true\n"));
    // Writing again replaces the entry.
    EXPECT_EQ(autostart::runKey(0, "QmShow", "/opt/new/qmshow"), 0);
    EXPECT_TRUE(test::readFile(folder() + "/QmShow.desktop").contains("Exec=/opt/new/qmshow\n"));
}

TEST_F(AutostartTest, DeletingOneNameLeavesTheOthers)
{
    ASSERT_EQ(autostart::runKey(0, "QmShow", "/opt/qm/qmshow"), 0);
    ASSERT_EQ(autostart::runKey(0, "QmNetNet", "/opt/qm/qmnetnet"), 0);
    ASSERT_EQ(autostart::runKey(0, "QmPlay", "/opt/qm/qmplay"), 0);
    EXPECT_EQ(autostart::runKey(1, "QmShow", QString()), 0);
    EXPECT_FALSE(QFile::exists(folder() + "/QmShow.desktop"));
    EXPECT_TRUE(QFile::exists(folder() + "/QmNetNet.desktop"));
    EXPECT_TRUE(QFile::exists(folder() + "/QmPlay.desktop"));
    EXPECT_NE(autostart::runKey(1, "QmShow", QString()), 0); // gone already
    EXPECT_EQ(autostart::runKey(1, "QmShow", QString()), autostart::kNotFound);
}

TEST_F(AutostartTest, BadActionsAndNames)
{
    EXPECT_EQ(autostart::runKey(2, "QmPlay", "/x"), autostart::kInvalidParameter);
    EXPECT_NE(autostart::runKey(0, "", "/x"), 0);
    EXPECT_NE(autostart::runKey(0, "../evil", "/x"), 0);
    EXPECT_NE(autostart::runKey(0, "..", "/x"), 0);
    // Seen from the autostart folder, "../evil" would lead here.
    EXPECT_FALSE(QFile::exists(config_.path() + "/evil.desktop"));
}

TEST_F(AutostartTest, WriteFailsWhereNoFolderCanBeMade)
{
    // The autostart folder's place is taken by a file.
    ASSERT_TRUE(test::writeFile(folder(), "not a folder"));
    EXPECT_EQ(autostart::runKey(0, "QmPlay", "/x"), autostart::kAccessDenied);
}

TEST(Autostart, ExecQuotingTable)
{
    // The C++ literals double each backslash once more: a backslash in the path becomes four in
    // the value, two from the Exec quoting, each doubled by the string escape.
    struct {
        const char *path;
        const char *exec;
    } const cases[] = {
        {"/opt/qm/qmplay", "/opt/qm/qmplay"},     {"/opt/my apps/qmplay", "\"/opt/my apps/qmplay\""},
        {"/opt/a$b/x", "\"/opt/a\\\\$b/x\""},     {"/opt/a\"b/x", "\"/opt/a\\\\\"b/x\""},
        {"/opt/a`b/x", "\"/opt/a\\\\`b/x\""},     {"/opt/a\\b/x", "\"/opt/a\\\\\\\\b/x\""},
        {"/opt/100%/x", "/opt/100%%/x"},          {"/opt/it's/x", "\"/opt/it's/x\""},
        {"/opt/节目/qmplay", "/opt/节目/qmplay"}, {"", "\"\""},
    };
    for (const auto &c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(autostart::execValue(path), QString::fromUtf8(c.exec)) << c.path;
        EXPECT_EQ(unquoteExec(autostart::execValue(path)), path) << c.path;
    }
}
