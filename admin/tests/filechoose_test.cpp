// The file chooser: the counted list it gives back, the conversion of the
// stored filters, the dialog it prepares, and a cancel that keeps the name,
// both through the answer seam and on the real dialog.
#include "admin/filechoose.h"

#include "platform/paths.h"
#include "services/lang.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include "tests/support/testsupport.h"
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace qm;
using namespace qm::admin;

namespace {

// The separator between the paths of a counted list; a path that contains it could not be told
// from two paths.
const QChar kSep(1);

// The count in front is taken after the unusable entries are dropped: two files of which one holds
// character 1 give "001", not "002". An empty result has no count at all.
TEST(FileChoose, CountedList)
{
    struct Row {
        const char *name;
        QStringList files;
        QString want;
    };
    const Row rows[] = {
        {"nothing chosen", {}, QString()},
        {"one file is counted too", {QStringLiteral("/p/a.jpg")}, QStringLiteral("001/p/a.jpg")},
        {"three",
         {QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b c.bmp"), QStringLiteral("/q/c.gif")},
         QStringLiteral("003/p/a.jpg") + kSep + QStringLiteral("/p/b c.bmp") + kSep +
             QStringLiteral("/q/c.gif")},
        {"a path holding character 1 is left out",
         {QStringLiteral("/p/a.jpg"), QStringLiteral("/p/x") + kSep + QStringLiteral("y.jpg")},
         QStringLiteral("001/p/a.jpg")},
        {"empty entries are left out",
         {QString(), QStringLiteral("/p/a.jpg")},
         QStringLiteral("001/p/a.jpg")},
    };
    for (const Row &r : rows)
        EXPECT_EQ(FileChoose_List(r.files), r.want) << r.name;

    // More files than three digits count: the first 999.
    QStringList many;
    for (int i = 0; i < 1200; ++i)
        many << QStringLiteral("/p/%1.jpg").arg(i);
    const QString list = FileChoose_List(many);
    // The separator is part of the check so that the first path must end right after "0.jpg".
    // Counting from 0, the 999th and last path kept is 998.jpg.
    EXPECT_TRUE(list.startsWith(QStringLiteral("999/p/0.jpg") + kSep));
    EXPECT_EQ(list.count(kSep), 998);
    EXPECT_TRUE(list.endsWith(QStringLiteral("/p/998.jpg")));
}

// Qt's form is one text for each type, the description followed by its patterns in brackets with
// blanks between them. So "picture file(*.bmp;*.jpg)|*.bmp;*.jpg;" keeps the brackets of its
// description and gets a second pair behind it. Unlike FileChoose_Types, which keeps a description
// with an empty pattern field, this conversion leaves such a type out.
TEST(FileChoose, FiltersInQtForm)
{
    EXPECT_EQ(FileChoose_Filters(
                  QStringLiteral("picture file(*.bmp;*.jpg)|*.bmp;*.jpg;|picture file(*.gif)|*.gif")),
              (QStringList{QStringLiteral("picture file(*.bmp;*.jpg) (*.bmp *.jpg)"),
                           QStringLiteral("picture file(*.gif) (*.gif)")}));
    EXPECT_EQ(FileChoose_Filters(QStringLiteral("all files|*.*")),
              QStringList{QStringLiteral("all files (*.*)")});
    // A description without patterns, a dangling description and nothing at all.
    EXPECT_EQ(FileChoose_Filters(QStringLiteral("none||text|*.txt|dangling")),
              QStringList{QStringLiteral("text (*.txt)")});
    EXPECT_TRUE(FileChoose_Filters(QString()).isEmpty());
}

// Gives each test its own folder with two .jpg files and one .txt, which is also set as the
// program folder. The files hold a single letter and are no real pictures, so the tests can rely
// on names and paths only.
class FileChooseDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path::setAppPath(dir.path() + u'/');
        for (const char *name : {"a.jpg", "b.jpg", "c.txt"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
    }
    // The cleaned path with forward slashes, so that it can be compared as text with the paths the
    // chooser returns.
    QString file(const char *name) const { return QDir::cleanPath(dir.filePath(QString::fromLatin1(name))); }

    QTemporaryDir dir;
};

TEST_F(FileChooseDialog, PreparesTitleTypesAndStartFolder)
{
    // The fields are set before LIST_UpDn, which prepares the window from them; dialog() then
    // gives that window without running it, so the test can look at it with no operator.
    QM_FileChoose c;
    c.Filter = QStringLiteral("picture file|*.jpg;*.bmp|text|*.txt");
    c.DialogTitle = QStringLiteral("fold picture file");
    c.FileName = QStringLiteral("002") + file("b.jpg") + kSep + file("a.jpg");
    c.LIST_UpDn();
    QM_FileChooseWin *d = c.dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), c.DialogTitle);
    EXPECT_EQ(d->typePatterns(), (QStringList{QStringLiteral("*.jpg;*.bmp"), QStringLiteral("*.txt")}));
    // Both sides are made canonical because a temporary folder may be reached through a symbolic
    // link, and the plain texts could then differ for the same folder.
    EXPECT_EQ(QDir(d->pathNow()).canonicalPath(), QDir(dir.path()).canonicalPath());
    // The chosen list keeps the caller's order, b.jpg before a.jpg, and is not sorted.
    ASSERT_EQ(d->chosen().entries().size(), 2);
    EXPECT_EQ(d->chosen().entries().at(0).full(), file("b.jpg"));

    // A start folder that is gone: the program folder.
    fileChoose().InitDir = QStringLiteral("/nowhere/at/all/");
    // Neither the remembered start folder nor the folder of the incoming file exists, which leaves
    // the program folder set in SetUp.
    QM_FileChoose e;
    e.FileName = QStringLiteral("001C:\\nowhere\\x.jpg");
    e.LIST_UpDn();
    EXPECT_EQ(QDir(e.dialog()->pathNow()).canonicalPath(), QDir(dir.path()).canonicalPath());
    delete fileChoose().window;
}

TEST_F(FileChooseDialog, AnswersThroughTheSeam)
{
    // Without a value this stands for a cancel; with a list, even an empty one, for a confirmed
    // dialog. The handler reads it anew at each run, so assigning it is enough to change the next
    // answer.
    std::optional<QStringList> answer;
    int asked = 0;
    fileChoose().Dialog_Answer = [&](QM_FileChooseWin &) {
        ++asked;
        return answer;
    };
    const QString old = QStringLiteral("001/old/pic.jpg");
    // Cancel: FileName keeps what the caller set.
    EXPECT_EQ(QM_FileChoose_Run(nullptr, QStringLiteral("p|*.jpg"), QStringLiteral("t"), old), old);
    // Confirmed with two files; with none.
    answer = QStringList{file("a.jpg"), file("b.jpg")};
    EXPECT_EQ(QM_FileChoose_Run(nullptr, QStringLiteral("p|*.jpg"), QStringLiteral("t"), old),
              QStringLiteral("002") + file("a.jpg") + kSep + file("b.jpg"));
    // Confirming with no files clears the choice, whereas a cancel would have returned the old
    // text.
    answer = QStringList{};
    EXPECT_EQ(QM_FileChoose_Run(nullptr, QStringLiteral("p|*.jpg"), QStringLiteral("t"), old), QString());
    // One question for each of the three runs, the cancelled one included.
    EXPECT_EQ(asked, 3);
}

// The real window, answered by a timer as an operator would: a cancel, then
// one file opened.
TEST_F(FileChooseDialog, RealDialogCancelAndOpen)
{
    const QString old = QStringLiteral("001") + file("a.jpg");
    bool seen = false;
    // The run below blocks in the modal window, so the click has to be queued beforehand; the
    // timer fires once that window's event loop is turning. The flag proves that the window was
    // really up and that the result did not come from elsewhere.
    QTimer::singleShot(0, [&] {
        auto *d = dynamic_cast<QM_FileChooseWin *>(QApplication::activeModalWidget());
        seen = d != nullptr;
        if (d)
            d->CmdOk(QM_FileChooseWin::Cmd_Cancel)->click();
    });
    EXPECT_EQ(QM_FileChoose_Run(nullptr, QStringLiteral("p|*.jpg"), QStringLiteral("t"), old), old);
    EXPECT_TRUE(seen);

    // Cleared so that the second run has to prove its own window.
    seen = false;
    QTimer::singleShot(0, [&] {
        auto *d = dynamic_cast<QM_FileChooseWin *>(QApplication::activeModalWidget());
        seen = d != nullptr;
        if (!d)
            return;
        // The file list fills while events run, so b.jpg can be selected only after it has
        // appeared. Two names are expected because "*.jpg" leaves out c.txt.
        EXPECT_TRUE(qm::test::waitFor([d] { return d->fileNames().size() == 2; }, 20000, 5));
        d->selectFiles({QStringLiteral("b.jpg")});
        // Open returns the files selected in the file list and not the chosen list, which still
        // holds a.jpg from the incoming text.
        d->CmdOk(QM_FileChooseWin::Cmd_Open)->click();
    });
    EXPECT_EQ(QM_FileChoose_Run(nullptr, QStringLiteral("p|*.jpg"), QStringLiteral("t"), old),
              QStringLiteral("001") + file("b.jpg"));
    EXPECT_TRUE(seen);
    delete fileChoose().window;
}

} // namespace
