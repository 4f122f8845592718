// The chooser window as an operator uses it: files from two folders into
// the chosen list, a move, the label, OK; Open and Cancel; the preview.
#include "admin/filechoose.h"

#include "platform/paths.h"
#include "services/lang.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::admin;

namespace {

const QChar kSep(1);

class ChooserWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        lang().Sys_Lang[0] = 1033;
        one = QDir::cleanPath(dir.filePath(QStringLiteral("one"))) + u'/';
        two = QDir::cleanPath(dir.filePath(QStringLiteral("two"))) + u'/';
        QDir().mkpath(one);
        QDir().mkpath(two);
        path::setAppPath(one);
        QImage img(640, 480, QImage::Format_RGB32);
        img.fill(Qt::blue);
        ASSERT_TRUE(img.save(one + QStringLiteral("a.JPG"), "JPEG"));
        ASSERT_TRUE(img.save(one + QStringLiteral("b.bmp"), "BMP"));
        write(one + QStringLiteral("note.txt"), "plain words");
        write(one + QStringLiteral("skip.png"), "x");
        ASSERT_TRUE(img.save(two + QStringLiteral("c.jpg"), "JPEG"));
        ASSERT_TRUE(img.save(two + QStringLiteral("d.jpg"), "JPEG"));
        fileChoose().InitDir.clear();
        fileChoose().Show_Off = 0;
        fileChoose().Show_Normal = 0;
    }
    void TearDown() override
    {
        delete fileChoose().window;
        fileChoose().Dialog_Answer = nullptr;
    }
    static void write(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static bool listed(QM_FileChooseWin &w, const QStringList &names)
    {
        return test::waitFor([&] { return w.fileNames() == names; }, 20000, 5);
    }
    // Runs the chooser; the operator acts once the modal window is up.
    QString run(const QString &fileName, const std::function<void(QM_FileChooseWin &)> &act)
    {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto *w = dynamic_cast<QM_FileChooseWin *>(QApplication::activeModalWidget());
            seen = w != nullptr;
            if (w)
                act(*w);
        });
        const QString out = QM_FileChoose_Run(nullptr, kFilter, QStringLiteral("fold picture file"), fileName);
        EXPECT_TRUE(seen);
        return out;
    }

    const QString kFilter = QStringLiteral("picture file(*.bmp;*.jpg)|*.bmp;*.jpg;|all files(*.*)|*.*|");
    QTemporaryDir dir;
    QString one, two;
};

TEST_F(ChooserWindow, TwoFoldersAMoveAndOk)
{
    QString label;
    QString previewed;
    const QString out = run(QString(), [&](QM_FileChooseWin &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("fold picture file"));
        EXPECT_EQ(w.ComboNo(1)->count(), 2);
        // Patterns match regardless of case; the first type is chosen.
        ASSERT_TRUE(listed(w, {"a.JPG", "b.bmp"}));
        w.CmdOk(QM_FileChooseWin::Cmd_AddAll)->click();
        // The other folder, typed with backslashes into the address box.
        QString typed = two;
        typed.replace(u'/', u'\\');
        w.ComboNo(2)->setEditText(typed);
        QTest::keyClick(w.ComboNo(2)->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(w.pathNow(), two);
        ASSERT_TRUE(listed(w, {"c.jpg", "d.jpg"}));
        w.selectFiles({"c.jpg", "d.jpg"});
        // Behind the second entry, which is current after the first add.
        w.CmdOk(QM_FileChooseWin::Cmd_Add)->click();
        EXPECT_EQ(w.ListListNo()->count(), 4);
        // The same file again adds nothing.
        w.selectFiles({"c.jpg"});
        w.CmdOk(QM_FileChooseWin::Cmd_Add)->click();
        EXPECT_EQ(w.ListListNo()->count(), 4);
        // d.jpg (last) moves up above c.jpg.
        w.chooseRow(3);
        w.ToolbarListNo(4)->click();
        // The operator clicks the second entry: previewed from its folder.
        QRect r = w.ListListNo()->visualItemRect(w.ListListNo()->item(1));
        QTest::mouseClick(w.ListListNo()->viewport(), Qt::LeftButton, {}, r.center());
        label = w.LabNo(3)->text();
        previewed = w.fileNow();
        EXPECT_TRUE(w.ImagePicNo()->isVisible());
        w.CmdOk(QM_FileChooseWin::Cmd_Ok)->click();
    });
    EXPECT_TRUE(label.startsWith(QStringLiteral("Choose file: 2/4\r\n640x480, "))) << label.toStdString();
    EXPECT_EQ(previewed, QStringLiteral("b.bmp"));
    EXPECT_EQ(out, QStringLiteral("004") + one + QStringLiteral("a.JPG") + kSep + one + QStringLiteral("b.bmp") +
                       kSep + two + QStringLiteral("d.jpg") + kSep + two + QStringLiteral("c.jpg"));
    // The start folder follows the operator to the next use.
    EXPECT_EQ(fileChoose().InitDir, two);
}

TEST_F(ChooserWindow, LabelOfFiveAndTheEndings)
{
    const QString five = QStringLiteral("005") +
                         QStringList{one + "a.JPG", one + "b.bmp", two + "c.jpg", two + "d.jpg", one + "x.jpg"}.join(kSep);
    QString label;
    // OK without an edit keeps the caller's text exactly.
    EXPECT_EQ(run(five,
                  [&](QM_FileChooseWin &w) {
                      EXPECT_EQ(w.ListListNo()->count(), 5);
                      w.chooseRow(1);
                      label = w.LabNo(3)->text();
                      w.CmdOk(QM_FileChooseWin::Cmd_Ok)->click();
                  }),
              five);
    EXPECT_TRUE(label.startsWith(QStringLiteral("Choose file: 2/5\r\n640x480, "))) << label.toStdString();

    // Cancel after edits, and the close box: unchanged.
    EXPECT_EQ(run(five,
                  [](QM_FileChooseWin &w) {
                      w.CmdOk(QM_FileChooseWin::Cmd_DeleteAll)->click();
                      w.CmdOk(QM_FileChooseWin::Cmd_Cancel)->click();
                  }),
              five);
    EXPECT_EQ(run(five, [](QM_FileChooseWin &w) { w.close(); }), five);
    // OK after deleting every entry: empty.
    EXPECT_EQ(run(five,
                  [](QM_FileChooseWin &w) {
                      w.CmdOk(QM_FileChooseWin::Cmd_DeleteAll)->click();
                      w.CmdOk(QM_FileChooseWin::Cmd_Ok)->click();
                  }),
              QString());
    // Nothing chosen before: OK takes the files selected in the file list
    // (the second list left as it came, empty); with none selected it
    // keeps the empty choice.
    EXPECT_EQ(run(QString(),
                  [&](QM_FileChooseWin &w) {
                      EXPECT_TRUE(w.goTo(two));
                      ASSERT_TRUE(listed(w, {"c.jpg", "d.jpg"}));
                      w.selectFiles({"d.jpg"});
                      w.CmdOk(QM_FileChooseWin::Cmd_Ok)->click();
                  }),
              QStringLiteral("001") + two + QStringLiteral("d.jpg"));
    EXPECT_EQ(run(QString(), [](QM_FileChooseWin &w) { w.CmdOk(QM_FileChooseWin::Cmd_Ok)->click(); }),
              QString());
    // Open: the selected files of the file list, not the chosen list; none
    // selected gives empty.
    EXPECT_EQ(run(five,
                  [&](QM_FileChooseWin &w) {
                      EXPECT_TRUE(w.goTo(two));
                      ASSERT_TRUE(listed(w, {"c.jpg", "d.jpg"}));
                      w.selectFiles({"d.jpg"});
                      w.CmdOk(QM_FileChooseWin::Cmd_Open)->click();
                  }),
              QStringLiteral("001") + two + QStringLiteral("d.jpg"));
    EXPECT_EQ(run(five, [](QM_FileChooseWin &w) { w.CmdOk(QM_FileChooseWin::Cmd_Open)->click(); }), QString());
}

TEST_F(ChooserWindow, TextPreviewAndTypedPattern)
{
    run(QString(), [&](QM_FileChooseWin &w) {
        ASSERT_TRUE(listed(w, {"a.JPG", "b.bmp"}));
        // The all-files type, then a pattern typed into the file-name box.
        w.ComboNo(1)->setCurrentIndex(1);
        w.setType(1);
        ASSERT_TRUE(listed(w, {"a.JPG", "b.bmp", "note.txt", "skip.png"}));
        w.ComboNo(0)->setEditText(QStringLiteral("*.TXT"));
        QTest::keyClick(w.ComboNo(0)->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(listed(w, {"note.txt"}));
        const QModelIndex i = w.fileModel()->index(one + QStringLiteral("note.txt"));
        QTest::mouseClick(w.FileListNo()->viewport(), Qt::LeftButton, {}, w.FileListNo()->visualRect(i).center());
        EXPECT_EQ(w.fileNow(), QStringLiteral("note.txt"));
        EXPECT_TRUE(w.RTFListNo()->isVisible());
        EXPECT_FALSE(w.ImagePicNo()->isVisible());
        EXPECT_TRUE(w.RTFListNo()->toPlainText().contains(QStringLiteral("plain words")));
        // A damaged picture leaves the preview empty and the label alone.
        const QString before = w.LabNo(3)->text();
        w.setType(1);
        ASSERT_TRUE(listed(w, {"a.JPG", "b.bmp", "note.txt", "skip.png"}));
        const QModelIndex bad = w.fileModel()->index(one + QStringLiteral("skip.png"));
        QTest::mouseClick(w.FileListNo()->viewport(), Qt::LeftButton, {}, w.FileListNo()->visualRect(bad).center());
        EXPECT_FALSE(w.RTFListNo()->isVisible());
        EXPECT_FALSE(w.ImagePicNo()->isVisible());
        EXPECT_EQ(w.LabNo(3)->text(), before);
        w.CmdOk(QM_FileChooseWin::Cmd_Cancel)->click();
    });
}

} // namespace
