// Reading and writing documents into the layout of a screen: the outcomes of
// a read, the flags and the views, safe saves.
#include "layout/docfile.h"
#include "layout/tests/layouttest.h"
#include "platform/paths.h"
#include "services/filemsg.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "tests/support/fsuser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using namespace qm::test;

namespace {

struct Box {
    QString text, title;
    int32_t style;
};

class LayoutFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path::setAppPath(dir.path());
        msgBox().show = [this](const QString &text, const QString &title, int32_t style) {
            boxes.push_back({text, title, style});
        };
        LayoutHooks &h = layoutHooks();
        h.Screen_Size = [](int16_t) { return QSize(1024, 768); };
        h.Now = [] { return QDateTime(QDate(2021, 1, 9), QTime(8, 5, 3)); };
        h.Caption_Set = [this](const QString &p) { captions.push_back(p); };
        h.Win_PageList = [this](int16_t s) { pageLists.push_back(s); };
        h.Text_PagesAnew = [this] { pagesAnewAt.push_back(int(pageLists.size())); };
    }

    QString copyFixture(const char *name, const QString &as = QString())
    {
        const QString target = dir.filePath(as.isEmpty() ? QString::fromLatin1(name) : as);
        QFile::remove(target);
        EXPECT_TRUE(writeFile(target, fixture(name)));
        return target;
    }

    // A layout to be kept: one page titled "KEEP", with its top fixed area.
    void putPreviousLayout(int16_t s)
    {
        LayoutState &st = layout();
        st.Screen_PageCount(s) = 1;
        st.Page_Rec(1, s).PageInfo = "KEEP";
        st.Page_WinCount(2, s) = 1;
        st.Page_Rec(2, s).WinInfo(0) = "TOP";
        st.Screen_Modified[s] = 1;
        st.Screen_Path[s] = "/previous/";
    }

    QTemporaryDir dir;
    std::vector<Box> boxes;
    std::vector<QString> captions;
    std::vector<int> pageLists;
    std::vector<int> pagesAnewAt; // page lists drawn before each call of Text_PagesAnew
};

} // namespace

TEST_F(LayoutFile, ReadReplacesTheLayoutAndResetsTheSelection)
{
    LayoutState &st = layout();
    const QString path = copyFixture("v870.zpp", "show.zpp");
    st.Sys_FileName = path;
    st.Screen_Modified[1] = 1;
    st.Cur_Page = 3;
    st.Cur_File = 2;
    QMF_Read_File("show.zpp", 1); // a bare name lies in the program folder
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(st.Sys_LoadError, 0);
    EXPECT_EQ(st.Screen_PageCount(1), 3);
    EXPECT_EQ(st.Page_Rec(7, 1).FilePath(0), QString::fromUtf8("D:\\doc\\通知.doc"));
    EXPECT_EQ(st.Screen_Path[1], dir.path() + "/");
    EXPECT_EQ(st.Cur_Page, 1);
    EXPECT_EQ(st.Screen_CurPage[1], 1);
    EXPECT_EQ(st.Cur_Win, 1); // page 1 has two windows
    EXPECT_EQ(st.Cur_File, 0);
    EXPECT_EQ(st.Cur_FileKind, "07");
    EXPECT_EQ(st.Screen_Modified[1], 0);
    EXPECT_EQ(st.Cur_PageShown, -1);
    EXPECT_EQ(pagesAnewAt, std::vector<int>{0}); // the text pages are laid out anew by the page drawn
    EXPECT_EQ(st.doc.Doc_ScreenText.mid(10, 3), QString::fromUtf8("屏幕一"));
    EXPECT_EQ(pageLists, std::vector<int>{1});
    EXPECT_EQ(captions, std::vector<QString>{path});

    // Written back under another name: the same bytes.
    QMF_Write_File(0, dir.filePath("copy.zpp"), 1);
    EXPECT_EQ(readFile(dir.filePath("copy.zpp")), fixture("v870.zpp"));
    EXPECT_EQ(captions.back(), dir.filePath("copy.zpp"));
}

TEST_F(LayoutFile, AFailedReadKeepsThePreviousLayoutAndItsModifiedFlag)
{
    LayoutState &st = layout();
    putPreviousLayout(1);
    const QByteArray full = fixture("v870.zpp");
    const QString bad = dir.filePath("bad.zpp");
    ASSERT_TRUE(writeFile(bad, full.left(full.size() / 2)));
    QMF_Read_File(bad, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QM_ProPlay_Lang_Text(235) + bad + "\r\nInput past end of file");
    EXPECT_EQ(boxes[0].title, QM_ProPlay_Lang_Text(237));
    EXPECT_EQ(boxes[0].style, MB_Warning);
    EXPECT_EQ(st.Sys_LoadError, 1);
    EXPECT_EQ(st.Sys_ErrNumber, 62);
    EXPECT_EQ(st.Screen_PageCount(1), 1);
    EXPECT_EQ(st.Page_Rec(1, 1).PageInfo, "KEEP");
    EXPECT_EQ(st.Page_Rec(2, 1).WinInfo(0), "TOP");
    EXPECT_EQ(st.Screen_Modified[1], 1);
    EXPECT_EQ(st.Screen_Path[1], "/previous/");
    EXPECT_EQ(st.Screen_CurPage[1], 1);
}

TEST_F(LayoutFile, MissingDocumentBecomesANewOneInTheEditor)
{
    LayoutState &st = layout();
    putPreviousLayout(1);
    QMF_Read_File(dir.filePath("none.zpp"), 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(st.Sys_LoadError, 0);
    EXPECT_EQ(st.Sys_FileName, "Noname.zpp");
    EXPECT_EQ(st.Screen_PageCount(1), 1);
    EXPECT_EQ(st.Page_Rec(1, 1).PageInfo, QString(100, u' '));
    EXPECT_EQ(st.Page_WinCount(2, 1), 0);
    EXPECT_EQ(st.Screen_Modified[1], 0);

    st.Screen_Count = 2;
    QMF_Read_File("", 2);
    EXPECT_EQ(st.Sys_FileName, "Noname.zpb");

    // The main window's own new document when it is there.
    int made = 0;
    layoutHooks().File_New = [&](int16_t s) {
        made = s;
        return true;
    };
    QMF_Read_File("gone.zpp", 2);
    EXPECT_EQ(made, 2);
}

TEST_F(LayoutFile, MissingDocumentIsReportedInTheQueuePlayer)
{
    LayoutState &st = layout();
    sys().Sys_WorkMode = 3;
    putPreviousLayout(1);
    st.Screen_CurPage[1] = 1;
    const QString missing = dir.filePath("none.zpp");
    QMF_Read_File(missing, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QM_ProPlay_Lang_Text(2813) + missing);
    EXPECT_EQ(boxes[0].title, QM_ProPlay_Lang_Text(237));
    EXPECT_EQ(st.Sys_LoadError, 1);
    EXPECT_EQ(st.Sys_ErrNumber, 53);
    EXPECT_EQ(st.Page_Rec(1, 1).PageInfo, "KEEP");
    EXPECT_EQ(st.Screen_CurPage[1], 1);
    EXPECT_EQ(st.Cur_Page, 1);

    // So it is while a screen plays in the editor.
    sys().Sys_WorkMode = 1;
    sys().Play_State = 1;
    st.Sys_LoadError = 0;
    QMF_Read_File(missing, 1);
    EXPECT_EQ(st.Sys_LoadError, 1);
    EXPECT_EQ(st.Page_Rec(1, 1).PageInfo, "KEEP");
}

TEST_F(LayoutFile, UnrecognisedDocumentsAskFirst)
{
    LayoutState &st = layout();
    const QString path = dir.filePath("odd.zpp");
    // The oldest form: no page line 2.
    const QByteArray odd = "\"?\",\"ABC\"\r\n1\r\n1,\"\"\r\n0,\"\",0,0,1,1,\"\"\r\n0,\"READ\"\r\n";
    ASSERT_TRUE(writeFile(path, odd));

    // No: the layout stays, top fixed area included.
    putPreviousLayout(1);
    std::vector<QString> asked;
    layoutHooks().Ask_YesNo = [&](const QString &text, const QString &title) {
        asked.push_back(text + "|" + title);
        return false;
    };
    QMF_Read_File(path, 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], QM_ProPlay_Lang_Text(234) + "|" + QM_ProPlay_Lang_Text(235));
    EXPECT_EQ(st.Page_Rec(1, 1).PageInfo, "KEEP");
    EXPECT_EQ(st.Page_WinCount(2, 1), 1);
    EXPECT_EQ(st.Screen_Modified[1], 0);

    // Yes: read as the oldest form.
    layoutHooks().Ask_YesNo = [&](const QString &, const QString &) { return true; };
    QMF_Read_File(path, 1);
    EXPECT_TRUE(st.Page_Rec(1, 1).PageInfo.startsWith("READ"));
    EXPECT_EQ(st.Page_WinCount(2, 1), 1); // slot 0 moved to the top fixed area

    // A command from elsewhere reads without a question.
    putPreviousLayout(1);
    layoutHooks().Ask_YesNo = nullptr;
    sys().Play_CmdSource = 1;
    QMF_Read_File(path, 1);
    EXPECT_TRUE(st.Page_Rec(1, 1).PageInfo.startsWith("READ"));
}

TEST_F(LayoutFile, ViewsFollowOnlyWhenShown)
{
    LayoutState &st = layout();
    const QString path = copyFixture("v870.zpp");
    int trees = 0, clicks = 0, refreshes = 0;
    std::vector<QString> status;
    LayoutHooks &h = layoutHooks();
    h.Tools_Add_TreePage = [&](int16_t) { ++trees; };
    h.TreeViewPage_NodeClick = [&] { ++clicks; };
    h.StatusBar_Document = [&](const QString &p) { status.push_back(p); };
    h.LIST_UpDn_Refresh = [&] { ++refreshes; };

    st.Sys_LoadShow = 0;
    QMF_Read_File(path, 1);
    EXPECT_EQ(trees + clicks + refreshes, 0);
    EXPECT_TRUE(captions.empty());

    st.Sys_LoadShow = -1;
    sys().Sys_WorkMode = 3;
    QMF_Read_File(path, 1);
    EXPECT_EQ(trees, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(status, std::vector<QString>{path});
    sys().Sys_WorkMode = 9;
    QMF_Read_File(path, 1);
    EXPECT_EQ(refreshes, 1);

    // A failing view is reported and flags the load.
    h.Win_PageList = [](int16_t) { throw std::runtime_error("canvas gone"); };
    QMF_Read_File(path, 1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.back().text.endsWith("canvas gone"));
    EXPECT_EQ(st.Sys_LoadError, 1);
}

TEST_F(LayoutFile, SaveAndExportCopy)
{
    LayoutState &st = layout();
    QMF_Read_File(copyFixture("v83.zpp"), 1);
    ASSERT_EQ(st.Sys_LoadError, 0);
    EXPECT_EQ(st.Page_Rec(1, 1).FileTitle(itemSlot(2, 0)), "~!20090101.@#$");

    // An export copy leaves the flag and the caption; paths become file names.
    st.Screen_Modified[1] = 1;
    captions.clear();
    st.Doc_ExportMode = 1;
    QMF_Write_File(10, dir.filePath("export.zpp"), 1);
    st.Doc_ExportMode = 0;
    EXPECT_EQ(st.Screen_Modified[1], 1);
    EXPECT_TRUE(captions.empty());
    Read e = readBytes(readFile(dir.filePath("export.zpp")));
    ASSERT_TRUE(e.result.ok());
    EXPECT_EQ(e.layout.page(1).FilePath(itemSlot(2, 0)), "a.doc");
    // The Word item's cache name is gone, in memory too.
    EXPECT_EQ(st.Page_Rec(1, 1).FileTitle(itemSlot(2, 0)), "");
    EXPECT_EQ(st.Page_Rec(1, 1).FilePath(itemSlot(2, 0)), "C:\\doc\\a.doc");

    // A save of a bare name: in the program folder, flag cleared, caption the full path.
    QMF_Write_File(0, "saved.zpp", 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(st.Screen_Modified[1], 0);
    EXPECT_EQ(captions, std::vector<QString>{dir.path() + "/saved.zpp"});
    Read s = readBytes(readFile(dir.filePath("saved.zpp")));
    ASSERT_TRUE(s.result.ok());
    EXPECT_EQ(s.result.version, doc::V86);
    EXPECT_EQ(s.layout.page(1).FilePath(itemSlot(2, 0)), "C:\\doc\\a.doc");

    // An empty name writes nothing and changes nothing.
    st.Screen_Modified[1] = 1;
    QMF_Write_File(0, "", 1);
    EXPECT_EQ(st.Screen_Modified[1], 1);
}

TEST_F(LayoutFile, AFailedSaveNeverDestroysTheSavedDocument)
{
    LayoutState &st = layout();
    QMF_Read_File(copyFixture("v870.zpp", "keep.zpp"), 1);
    const QString path = dir.filePath("keep.zpp");
    const QByteArray before = readFile(path);
    st.Page_Rec(1, 1).FileText(0) = QString(20000, u'x');
    st.Screen_Modified[1] = 1;

    // The disk fills up after 1000 bytes.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 1000;
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QMF_Write_File(0, path, 1);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QM_ProPlay_Lang_Text(217) + path + "\r\n"));
    EXPECT_EQ(boxes[0].title, QM_ProPlay_Lang_Text(239));
    EXPECT_EQ(boxes[0].style, MB_Stop);
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(st.Screen_Modified[1], 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no leftovers beside it

    // A folder that does not exist.
    boxes.clear();
    QMF_Write_File(0, dir.filePath("no/such/folder/x.zpp"), 1);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(st.Screen_Modified[1], 1);
}

// A FIFO, a device and a folder named as a document give the reader's error
// at once (no wait on the FIFO, nothing read from the device) and leave the
// previous layout.
TEST_F(LayoutFile, NoRegularFileIsReadAsADocument)
{
    LayoutState &st = layout();
    const QString fifo = dir.filePath("pipe.zpp");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath("folder.zpp");
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const QString &path : {fifo, QString("/dev/zero"), folder}) {
        SCOPED_TRACE(path.toStdString());
        boxes.clear();
        putPreviousLayout(1);
        st.Sys_LoadError = 0;
        auto done = std::async(std::launch::async, [&] { QMF_Read_File(path, 1); });
        if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            done.wait();
            ::close(fd);
            FAIL() << "the read blocked";
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QM_ProPlay_Lang_Text(235) + path + "\r\n" + QM_ProPlay_Lang_Text(30022));
        EXPECT_EQ(boxes[0].title, QM_ProPlay_Lang_Text(237));
        EXPECT_EQ(st.Sys_LoadError, 1);
        EXPECT_EQ(st.Doc_LastRead, DocRead::Unread);
        EXPECT_EQ(st.Page_Rec(1, 1).PageInfo, "KEEP");
        EXPECT_EQ(st.Screen_Modified[1], 1);
        // Nothing is ever written over it.
        EXPECT_TRUE(Doc_IsUnread(path));
    }
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// A document that failed to read is never written over by a save, under any
// name that reaches it, until it is named again (Save As); read whole, it is
// an ordinary document again.
TEST_F(LayoutFile, ASaveNeverWritesOverADocumentThatFailedToRead)
{
    LayoutState &st = layout();
    const QByteArray full = fixture("v870.zpp");
    const QString bad = dir.filePath("cut.zpp");
    const QByteArray half = full.left(full.size() / 2);
    ASSERT_TRUE(writeFile(bad, half));
    ASSERT_TRUE(QFile::link(bad, dir.filePath("link.zpp")));
    putPreviousLayout(1);
    QMF_Read_File("cut.zpp", 1);
    ASSERT_EQ(st.Doc_LastRead, DocRead::Unread);
    for (const QString &name :
         {bad, QString("cut.zpp"), dir.filePath("link.zpp"), dir.path() + "/./cut.zpp"}) {
        SCOPED_TRACE(name.toStdString());
        boxes.clear();
        st.Screen_Modified[1] = 1;
        QMF_Write_File(0, name, 1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.startsWith(QM_ProPlay_Lang_Text(30025)));
        EXPECT_EQ(boxes[0].title, QM_ProPlay_Lang_Text(239));
        EXPECT_EQ(st.Screen_Modified[1], 1);
        EXPECT_EQ(readFile(bad), half);
    }
    // Another document is written as ever.
    boxes.clear();
    QMF_Write_File(0, dir.filePath("other.zpp"), 1);
    EXPECT_TRUE(boxes.empty());
    // Named again: written.
    Doc_NameAgain("cut.zpp");
    EXPECT_FALSE(Doc_IsUnread(bad));
    QMF_Write_File(0, bad, 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(st.Screen_Modified[1], 0);
    EXPECT_TRUE(readBytes(readFile(bad)).result.ok());

    // A refused document is kept the same way; once read, it is writable.
    const QString odd = dir.filePath("odd.zpp");
    ASSERT_TRUE(writeFile(odd, "\"?\",\"ABC\"\r\n1\r\n1,\"\"\r\n0,\"\",0,0,1,1,\"\"\r\n0,\"READ\"\r\n"));
    layoutHooks().Ask_YesNo = [](const QString &, const QString &) { return false; };
    QMF_Read_File(odd, 1);
    EXPECT_EQ(st.Doc_LastRead, DocRead::Unread);
    EXPECT_TRUE(Doc_IsUnread(odd));
    layoutHooks().Ask_YesNo = [](const QString &, const QString &) { return true; };
    QMF_Read_File(odd, 1);
    EXPECT_EQ(st.Doc_LastRead, DocRead::Read);
    EXPECT_FALSE(Doc_IsUnread(odd));
}

// A writable document in a folder the user may not write is saved in place,
// and the run log says so; the test runs with the rights of a plain user.
TEST_F(LayoutFile, ASaveIntoAReadOnlyFolderOfAWritableDocumentSucceeds)
{
    LayoutState &st = layout();
    QM_File_Hooks_Install();
    ASSERT_TRUE(FileSystemUser::openForUser(dir.path()));
    const QString logs = dir.filePath("qmdata");
    ASSERT_TRUE(QDir().mkdir(logs));
    ASSERT_EQ(::chmod(QFile::encodeName(logs).constData(), 0777), 0);
    const QString folder = dir.filePath("ro");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + "/doc.zpp";
    ASSERT_TRUE(writeFile(path, fixture("v870.zpp")));
    ASSERT_TRUE(FileSystemUser::giveToUser(path));
    QMF_Read_File(path, 1);
    ASSERT_EQ(st.Doc_LastRead, DocRead::Read);
    st.Page_Rec(1, 1).FileText(0) = "changed";
    st.Screen_Modified[1] = 1;
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    {
        FileSystemUser user;
        ASSERT_TRUE(user.active());
        QFile probe(folder + "/probe");
        ASSERT_FALSE(probe.open(QIODevice::WriteOnly)) << "the folder is writable: nothing is tested";
        QMF_Write_File(0, path, 1);
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text.toStdString());
    EXPECT_EQ(st.Screen_Modified[1], 0);
    Read r = readBytes(readFile(path));
    ASSERT_TRUE(r.result.ok());
    EXPECT_EQ(r.layout.page(1).FileText(0), "changed");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.zpp"});
    // The run log notes the write in place.
    QByteArray log;
    for (const QString &f : QDir(logs).entryList(QDir::Files))
        log += readFile(logs + "/" + f);
    EXPECT_TRUE(QString::fromLocal8Bit(log).contains(path)) << log.toStdString();
}
