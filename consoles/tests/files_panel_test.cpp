// The file panel's widget and the file list's window, driven with QTest
// (offscreen): keys in the folder box and the list, the double-click, and
// what the window shows at its first showing.
#include "consoles/filelist.h"
#include "consoles/filelist_ui.h"
#include "consoles/filepanel.h"

#include "layout/layoutmodel.h"
#include "mainwin/startup.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::consoles;

namespace {

// Shared setup: a.zpp and b.zpp in a temporary folder, sub/c.zpp one level down, and a shown panel
// loaded with the top folder. The panel's two hooks append to string lists, so a test reads what
// was activated or reported as plain data.
class FilePanelWidget : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char *n : {"a.zpp", "b.zpp"})
            ASSERT_TRUE(test::writeFile(dir.filePath(QLatin1String(n)), "x"));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("sub"))));
        ASSERT_TRUE(test::writeFile(dir.filePath(QStringLiteral("sub/c.zpp")), "x"));
        panel.model().hooks.Activate = [this](const QString &n) { activated << n; };
        panel.model().hooks.Error_Box = [this](const QString &t) { errors << t; };
        panel.resize(161, 233);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        ASSERT_TRUE(panel.Folder_Load(dir.path()));
    }

    // Declared before panel and therefore destroyed after it: the folder is still on disk while
    // the panel goes away.
    QTemporaryDir dir;
    FilePanel panel;
    QStringList activated, errors;
};

} // namespace

TEST_F(FilePanelWidget, EnterInTheListPlaysOnlyAChosenEntry)
{
    QListWidget *list = panel.FileOpenBox();
    // Two entries, a.zpp and b.zpp; the folder "sub" does not count as one.
    ASSERT_EQ(list->count(), 2);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(activated.isEmpty()) << "nothing chosen: nothing played";

    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(activated, QStringList{QStringLiteral("b.zpp")});

    // visualItemRect gives viewport coordinates, so the mouse events go to list->viewport(), not
    // to the list itself.
    const QRect r = list->visualItemRect(list->item(0));
    // A double-click as the window system sends it: a click, then the double-click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    // The click and the double-click together may add just one entry, a.zpp, behind the b.zpp that
    // Enter has already played.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(activated, (QStringList{QStringLiteral("b.zpp"), QStringLiteral("a.zpp")}));
}

TEST_F(FilePanelWidget, EnterInTheFolderBoxMovesTheList)
{
    // The cases share one panel and run in order, each starting from the state the previous one
    // left. The missing folder must therefore keep c.zpp listed and Sys_FilePath at sub.
    struct Case {
        const char *name;
        QString typed;
        QStringList listed;
        QString filePath; // Sys_FilePath afterwards
        // Running total since SetUp, not the errors of this case: 0, then 1 for the missing
        // folder, and still 1 after the good one.
        int errors;
    };
    const QString sub = dir.filePath(QStringLiteral("sub"));
    const std::vector<Case> cases = {
        {"a folder with a trailing separator", sub + u'/', {QStringLiteral("c.zpp")}, sub + u'/', 0},
        {"a folder that is not there",
         dir.filePath(QStringLiteral("gone")),
         {QStringLiteral("c.zpp")},
         sub + u'/',
         1},
        {"back without a separator",
         dir.path(),
         {QStringLiteral("a.zpp"), QStringLiteral("b.zpp")},
         dir.path(),
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        panel.TextFileBox()->setText(c.typed);
        QTest::keyClick(panel.TextFileBox(), Qt::Key_Return);
        QStringList listed;
        for (int i = 0; i < panel.FileOpenBox()->count(); ++i)
            listed << panel.FileOpenBox()->item(i)->text();
        EXPECT_EQ(listed, c.listed);
        // The path is kept as typed: with the separator in the first case, without it in the last.
        EXPECT_EQ(mainwin::startup().Sys_FilePath, c.filePath);
        EXPECT_EQ(errors.size(), c.errors);
    }
}

TEST(FileListWindow, OpensOnTheLastFolderWithItsSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(test::writeFile(dir.filePath(QStringLiteral("one.zpp")), "x"));
    // Both globals are set before the window is constructed, because the checks below look at what
    // its construction alone has loaded.
    mainwin::startup().Sys_FilePath = dir.path() + u'/';
    layout().Sys_FileName = dir.filePath(QStringLiteral("one.zpp"));
    QM_FileOpen w;
    EXPECT_EQ(w.size(), QSize(170, 243));
    // Must be an ASSERT: on an empty list item(0) is null and the next line would dereference it.
    ASSERT_EQ(w.panel()->FileOpenBox()->count(), 1);
    EXPECT_EQ(w.panel()->FileOpenBox()->item(0)->text(), QStringLiteral("one.zpp"));
    EXPECT_EQ(filePanel().Sys_FileListName, layout().Sys_FileName);
    EXPECT_EQ(mainwin::startup().Sys_FilePath, dir.path() + u'/') << "the load does not write it";
    EXPECT_FALSE(w.windowTitle().isEmpty());
}
