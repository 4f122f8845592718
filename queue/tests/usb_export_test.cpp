// The export of a screen whose pages use files of two folders and a list of
// two videos: the stick's INI keys in order, the files beside the document,
// and a second export that copies only what changed.
#include "queue/tests/usb_fixture.h"

#include "layout/docfile.h"
#include "queue/fileslist.h"
#include "services/lang.h"
#include "tests/support/layoutfixture.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace qm;
using namespace qm::queue;
using qm::test::readFile;
using qm::test::UsbFixture;
using qm::test::writeFile;

namespace {

// Exports a screen to a mounted stick and checks the files, INI keys, log and messages that
// result. SetUp writes four media files in two folders and names them on page 1 in three ways: a
// full path behind a three-digit count, a bare name, and a list of paths joined by kSep. The tests
// then alter a source file, the layout or a hook, call QM_ProPlay_Udisk_Play_Do or
// QM_ProPlay_Page_Files_List, and look at the outcome. A package is played back by calling with 5
// once, mounting the stick again, and calling with 5 again. The layout, the file list and the
// hooks are shared state, so their values must be set before the call that reads them.
const QChar kSep(1);

struct UsbExport : UsbFixture {
    QString a, b, log;
    void SetUp() override
    {
        UsbFixture::SetUp();
        a = dir.path() + QStringLiteral("/folderA/");
        b = dir.path() + QStringLiteral("/folderB/");
        // The fill letters tell the copies apart by content, and whole kilobytes give exact sizes
        // in the log: 2048 bytes read "2 KB", 8192 read "8 KB".
        writeFile(a + QStringLiteral("bg.jpg"), QByteArray(2048, 'g'));
        writeFile(a + QStringLiteral("v1.mp4"), QByteArray(4096, '1'));
        writeFile(b + QStringLiteral("v2.mp4"), QByteArray(8192, '2'));
        writeFile(b + QStringLiteral("pic.png"), QByteArray(1024, 'p'));
        LayoutState &lay = test::oneScreenPage();
        lay.Screen_Path[1] = b;
        // Window 0 holds two items and window 1 one, which are the slots (0, 0), (1, 0) and (0, 1)
        // filled below, item first and window second.
        lay.Page_WinCount(1, 1) = 2;
        lay.Win_FileCount(0, 1, 1) = 2;
        lay.Win_FileCount(1, 1, 1) = 1;
        PageRecord &rec = lay.Page_Rec(1, 1);
        blankWindow(rec, 0, lay);
        blankWindow(rec, 1, lay);
        rec.WinPic(0) = QStringLiteral("001") + a + QStringLiteral("bg.jpg");
        for (int k : {itemSlot(0, 0), itemSlot(1, 0), itemSlot(0, 1)})
            blankItem(rec, k, lay);
        setColumns(rec.FileInfo(itemSlot(0, 0)), 1, 2, QStringLiteral("04"));
        rec.FilePath(itemSlot(0, 0)) = QStringLiteral("pic.png"); // bare: the screen's data folder
        // The same picture as the window's: a list of uses holds it twice, the exported package
        // once.
        rec.FilePic(itemSlot(0, 0)) = QStringLiteral("001") + a + QStringLiteral("bg.jpg");
        setColumns(rec.FileInfo(itemSlot(1, 0)), 1, 2, QStringLiteral("05"));
        // The leading digits count the paths: "002" with two of them, "001" before a single one.
        // kSep stands between the paths, not after the count.
        rec.FilePath(itemSlot(1, 0)) =
            QStringLiteral("002") + a + QStringLiteral("v1.mp4") + kSep + b + QStringLiteral("v2.mp4");
        setColumns(rec.FileInfo(itemSlot(0, 1)), 1, 2,
                   QStringLiteral("01")); // a text item: its file field unused
        // This file is never created, so a text item whose path was followed would show up as a
        // missing file.
        rec.FilePath(itemSlot(0, 1)) = a + QStringLiteral("notused.txt");
        UdiskHooks &h = udiskHooks();
        h.Save_Dialog = [](const QString &start, const QString &, const QString &) { return start; };
        h.Log_Set = [this](const QString &t) { log = t; };
        h.Log_Add = [this](const QString &t) { log += t; };
        // Index 10 is the column that comes out as "Play Copy=1" in the stick's INI.
        mainwin::cfg().Opt_ScreenText[10] = u'1';
        mounted({QStringLiteral("S")});
    }
    QString exported() { return package(QStringLiteral("S")); }
};

// Gives the INI's lines trimmed and without blank ones, in file order, so that a comparison also
// fails when keys change places.
QStringList keyLines(const QByteArray &ini)
{
    QStringList out;
    for (const QByteArray &l : ini.split('\n')) {
        const QString t = QString::fromUtf8(l).trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

} // namespace

TEST_F(UsbExport, FilesOfTwoFoldersAndAVideoList)
{
    QM_ProPlay_Udisk_Play_Do(0, 1);
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // Five uses on the page make four names, because bg.jpg is used twice. The document is not in
    // the total; it has its own key, "Play Name".
    EXPECT_EQ(keyLines(readFile(exported() + QStringLiteral("qm_udisk.ini"))),
              (QStringList{"[Usb File]", "File Name1=bg.jpg", "File Name2=pic.png", "File Name3=v1.mp4",
                           "File Name4=v2.mp4", "File Total=4", "[Usb Play]", "Play Mark=20",
                           "Play Name=qmudisk.zpp", "Play Screen=1", "Play Mode=2", "Play Copy=1"}));
    for (const char *n : {"bg.jpg", "pic.png", "v1.mp4", "v2.mp4", "qmudisk.zpp"})
        EXPECT_TRUE(QFileInfo(exported() + QString::fromLatin1(n)).isFile()) << n;
    EXPECT_EQ(readFile(exported() + QStringLiteral("v2.mp4")), QByteArray(8192, '2'));
    EXPECT_FALSE(QFileInfo::exists(exported() + QStringLiteral("notused.txt")));
    EXPECT_EQ(readFile(app + QStringLiteral("qm_udisk.ini")),
              readFile(exported() + QStringLiteral("qm_udisk.ini")));
    EXPECT_EQ(layout().Screen_Modified[1], 0);
    EXPECT_TRUE(log.contains(QStringLiteral("01.bg.jpg, 2 KB ")));
    EXPECT_TRUE(log.contains(QStringLiteral("04.v2.mp4, 8 KB ")));

    // The written document names bare files.
    const QByteArray doc = readFile(exported() + QStringLiteral("qmudisk.zpp"));
    EXPECT_FALSE(doc.contains(a.toUtf8()));
    EXPECT_TRUE(doc.contains("v1.mp4"));

    // Again: only the changed file is copied, the total still counts all.
    log.clear();
    writeFile(a + QStringLiteral("v1.mp4"), QByteArray(5000, '9'));
    QM_ProPlay_Udisk_Play_Do(0, 1);
    EXPECT_FALSE(log.contains(QStringLiteral("bg.jpg"))) << log.toStdString();
    // The number is the file's place in the whole list, not among the files copied: v1.mp4 is
    // third, though it is the only one copied this time.
    EXPECT_TRUE(log.contains(QStringLiteral("03.v1.mp4"))) << log.toStdString();
    EXPECT_EQ(readFile(exported() + QStringLiteral("v1.mp4")), QByteArray(5000, '9'));
    EXPECT_TRUE(readFile(exported() + QStringLiteral("qm_udisk.ini")).contains("File Total=4"));

    // And the package plays on this machine's own check once it comes again.
    QM_ProPlay_Udisk_Play_Do(5, 1);
    mounted({QStringLiteral("S")}, {QStringLiteral("S")});
    QM_ProPlay_Udisk_Play_Do(5, 1);
    EXPECT_EQ(udisk().Udisk_Played, 1) << messages.join(u'\n').toStdString();
    // The path played is the one on the stick itself, not a copy in the program folder.
    EXPECT_EQ(blockPath(), exported() + QStringLiteral("qmudisk.zpp")) << "direct play";
}

TEST_F(UsbExport, OneBareNameForTwoFilesIsRefused)
{
    writeFile(b + QStringLiteral("bg.jpg"), "another");
    // Both files would land on the stick as bg.jpg, and one would overwrite the other.
    layout().Page_Rec(1, 1).WinPic(1) = QStringLiteral("001") + b + QStringLiteral("bg.jpg");
    writeFile(exported() + QStringLiteral("qm_udisk.ini"), "[Usb Play]\nPlay Mark=20\n");
    QM_ProPlay_Udisk_Play_Do(0, 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(a + QStringLiteral("bg.jpg")));
    EXPECT_TRUE(messages[0].contains(b + QStringLiteral("bg.jpg")));
    // The clash must be found before anything is written: neither the document nor the first
    // bg.jpg may be there.
    EXPECT_FALSE(QFileInfo::exists(exported() + QStringLiteral("qmudisk.zpp")));
    EXPECT_FALSE(QFileInfo::exists(exported() + QStringLiteral("bg.jpg")));
}

TEST_F(UsbExport, FileListMarksAndMisses)
{
    writeFile(app + QStringLiteral("doc.zpp"), QByteArray());
    layout().Page_Rec(1, 1).FilePic(itemSlot(1, 0)) =
        QStringLiteral("002") + a + QStringLiteral("gone.jpg") + kSep + QStringLiteral("x");
    // Bare names resolve in the folder of the screen collected, not of the
    // current screen.
    layout().Screen_Count = 2;
    layout().Cur_Screen = 2;
    layout().Screen_Path[2] = a;
    FilesListState &fl = filesList();
    fl.Files_Count = 0;
    QM_ProPlay_Page_Files_List(10, 1, QString());
    QStringList paths, marks;
    for (int i = 0; i < fl.Files_Count; ++i) {
        paths << fl.Files_List[size_t(i)].Path;
        marks << fl.Files_List[size_t(i)].Mark;
    }
    // For each item its picture comes before its files, and the window's picture before both.
    // Duplicates stay in this list, unlike in the export.
    EXPECT_EQ(paths, (QStringList{a + "bg.jpg", a + "bg.jpg", b + "pic.png", a + "v1.mp4", b + "v2.mp4"}));
    // Five blanks, nine characters of place and six blanks make the fixed width of 20.
    EXPECT_EQ(marks[0], QString(5, u' ') + QStringLiteral(" Page 1,W") + QString(6, u' '));
    EXPECT_EQ(marks[0].size(), 20);
    // gone.jpg was never written, and the bare "x" is not in folderB. If pic.png were looked for
    // in folderA, the folder of current screen 2, the count would be 3.
    EXPECT_EQ(fl.Files_MissCount, 2);
    EXPECT_EQ(Files_PlaceLabel(1, 2, 0, -1), QM_ProPlay_Lang_Text(434) + "-00" + QM_ProPlay_Lang_Text(435) +
                                                 QM_ProPlay_Lang_Text(3103) + "1");
}

TEST_F(UsbExport, DocumentNotWrittenLeavesNoPackage)
{
    // A good export comes first, so that the stick has an INI to lose and an old v1.mp4 to compare
    // with.
    QM_ProPlay_Udisk_Play_Do(0, 1);
    ASSERT_TRUE(QFileInfo::exists(exported() + QStringLiteral("qm_udisk.ini")));
    // A document that failed to read is never written over; the export stops
    // with the stick's INI gone, so the half-written stick plays nothing.
    layout().Doc_Unread.insert(exported() + QStringLiteral("qmudisk.zpp"));
    writeFile(a + QStringLiteral("v1.mp4"), QByteArray(100, 'n'));
    QM_ProPlay_Udisk_Play_Do(0, 1);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(exported() + QStringLiteral("qm_udisk.ini")));
    // The old 4096 bytes are still there, not the new 100: the export stopped at the document
    // before it copied the changed video.
    EXPECT_EQ(readFile(exported() + QStringLiteral("v1.mp4")), QByteArray(4096, '1'));
}

TEST_F(UsbExport, SignedExportPlaysOnKeyedPlayer)
{
    udiskHooks().Udisk_Key = [] { return QByteArray("site key"); };
    QM_ProPlay_Udisk_Play_Do(5, 1); // the stick is noted
    QM_ProPlay_Udisk_Play_Do(0, 1);
    EXPECT_TRUE(readFile(exported() + QStringLiteral("qm_udisk.ini")).contains("Play Sign="));
    mounted({QStringLiteral("S")}, {QStringLiteral("S")});
    QM_ProPlay_Udisk_Play_Do(5, 1);
    EXPECT_EQ(udisk().Udisk_Played, 1) << messages.join(u'\n').toStdString();
    // The new content has the same 8192 bytes in length, so a comparison of sizes alone would let
    // it through; the signature has to cover the content.
    writeFile(exported() + QStringLiteral("v2.mp4"), QByteArray(8192, 'X'));
    mounted({QStringLiteral("S")}, {QStringLiteral("S")});
    QM_ProPlay_Udisk_Play_Do(5, 1);
    // Still 1 from the first play: the changed package adds to Udisk_Refused and not to the plays.
    EXPECT_EQ(udisk().Udisk_Played, 1);
    EXPECT_EQ(udisk().Udisk_Refused, 1);
}

TEST_F(UsbExport, NetworkFormReadsTheDocumentAndListsItsBareCopy)
{
    const QString doc = app + QStringLiteral("net.zpp");
    QMF_Write_File(0, doc, 1);
    ASSERT_TRUE(QFileInfo(doc).isFile());
    // With the layout blanked, the files listed below can only come from reading the document.
    QM_Layout_Blank(1);
    FilesListState &fl = filesList();
    fl.Files_Count = 0;
    QM_ProPlay_Page_Files_List(0, 1, doc);
    // Read from the program folder, the document's bare "pic.png" is taken
    // there, where there is none.
    ASSERT_EQ(fl.Files_Count, 5) << messages.join(u'\n').toStdString();
    EXPECT_EQ(fl.Files_MissCount, 1);
    // Two uses of bg.jpg and the two videos fill places 0 to 3; the bare copy of the document
    // comes last, at 4.
    const FileListRecord &last = fl.Files_List[4];
    EXPECT_EQ(last.Mark.at(0), u'2');
    EXPECT_EQ(last.Path, app + QStringLiteral("temp/net.zpp"));
    EXPECT_FALSE(readFile(last.Path).contains(a.toUtf8())) << "the copy names bare files";
    // The export mode belongs to the shared layout, so it must be off once the call returns, or it
    // would reach later writes.
    EXPECT_EQ(layout().Doc_ExportMode, 0);
}

// The bare copy of a send is the document as stored: windows that the
// display gives the layout after the read (the text notice area's three)
// never reach it.
TEST_F(UsbExport, TheBareCopyIsTheDocumentAsStored)
{
    const QString doc = app + QStringLiteral("net.zpp");
    QMF_Write_File(0, doc, 1);
    ASSERT_TRUE(QFileInfo(doc).isFile());
    const int notice = layout().Screen_PageCount(1) + 4;
    // The page starts without windows, so the three found after the call must come from the hook.
    ASSERT_EQ(layout().Page_WinCount(notice, 1), 0);
    layoutHooks().Win_PageList = [notice](int16_t s) {
        LayoutState &lay = layout();
        for (int w = 0; w < 3; ++w)
            blankWindow(lay.Page_Rec(notice, s), w, lay);
        lay.Page_WinCount(notice, s) = 3;
    };
    QM_ProPlay_Page_Files_List(0, 1, doc);
    // If the hook never ran, the comparisons below would pass without testing anything.
    ASSERT_EQ(layout().Page_WinCount(notice, 1), 3) << "the display did not run";
    doc::ReadOptions opt;
    opt.productTitle = QM_ProPlay_Lang_Text(3);
    ScreenLayout stored, copy;
    DocScreenFields fields;
    ASSERT_EQ(doc::readDocumentFile(doc, opt, stored, fields).status, doc::ReadStatus::Ok);
    ASSERT_EQ(doc::readDocumentFile(app + QStringLiteral("temp/net.zpp"), opt, copy, fields).status,
              doc::ReadStatus::Ok);
    EXPECT_EQ(copy.Page_WinCount, stored.Page_WinCount);
    EXPECT_EQ(copy.Win_FileCount, stored.Win_FileCount);
    // Equal counts alone would also hold if both documents had the three windows, so the notice
    // page is checked for none.
    EXPECT_EQ(copy.Page_WinCount[size_t(notice)], 0);
}
