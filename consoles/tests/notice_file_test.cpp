// Notice texts in files: the line rule and the code page of an import, the
// bytes of an export, the files that are refused, and what a double-click in
// the file list does by the tab in front.
#include "consoles/noticefile.h"

#include "consoles/noticemodel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace qm::consoles;

namespace {

// Only these two words are converted. ASCII has the same bytes in both encodings and passes
// through, but other Chinese text added to a test would stay UTF-8 and needs its own replace here.
QByteArray gbk(const char *utf8)
{
    // 你好 and 通告 in GBK, the system's code page.
    QByteArray b(utf8);
    b.replace("你好", "\xC4\xE3\xBA\xC3");
    b.replace("通告", "\xCD\xA8\xB8\xE6");
    return b;
}

// The file is closed and its bytes flushed when f goes out of scope, so the returned path can be
// read at once. A failed open is reported with EXPECT because ASSERT cannot be used in a function
// that returns a value.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

TEST(NoticeText, LinesEndAtCrOrCrLfAndAreJoinedByCrLf)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QString text;
    };
    // A line end after the last line is dropped, so "one", CR LF, CR LF is the two lines "one" and
    // "", joined again to "one" and one CR LF. An empty file and a lone CR LF therefore both read
    // as empty text.
    const Case cases[] = {
        {"three lines ending in CR LF", "one\r\ntwo\r\nthree\r\n", "one\r\ntwo\r\nthree"},
        {"no end after the last line", "one\r\ntwo", "one\r\ntwo"},
        {"lone LF stays in the line", "one\ntwo\n", "one\ntwo\n"},
        {"a CR alone ends a line", "one\rtwo\r", "one\r\ntwo"},
        {"an empty line before the end", "one\r\n\r\n", "one\r\n"},
        {"empty file", "", ""},
        {"one line end only", "\r\n", ""},
        {"GBK", gbk("你好\r\n通告"), QString::fromUtf8("你好\r\n通告")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NoticeText_FromBytes(c.bytes), c.text) << c.name;
    // A byte-order mark is read as bytes of the code page, not dropped.
    EXPECT_NE(NoticeText_FromBytes("\xEF\xBB\xBFone"), u"one");

    // Writing puts CR LF after the last line too, which reading drops again, so this text survives
    // a round trip. An empty text counts as one empty line and becomes two bytes.
    EXPECT_EQ(NoticeText_ToBytes(QString::fromUtf8("你好\r\n通告")), gbk("你好\r\n通告\r\n"));
    EXPECT_EQ(NoticeText_ToBytes(QString()), QByteArray("\r\n"));
}

TEST(NoticeText, FilesReadAndWrittenWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString three = writeFile(dir, "three.txt", gbk("你好\r\ntwo\r\n通告\r\n"));
    NoticeTextRead r = NoticeText_Read(three);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.text, QString::fromUtf8("你好\r\ntwo\r\n通告"));

    // The export writes each line followed by CR LF, and replaces a file.
    const QString out = writeFile(dir, "out.txt", QByteArray(5000, 'x'));
    // The old 5000 bytes are longer than the exported text, so a write that did not replace the
    // whole file would leave x bytes at its end, and the comparison below would show them.
    const NoticeTextWrite w = NoticeText_Write(out, r.text);
    ASSERT_TRUE(w.ok) << w.error.toStdString();
    EXPECT_EQ(readFile(out), gbk("你好\r\ntwo\r\n通告\r\n"));
    // The two are three.txt and out.txt, so this count has to stay ahead of the writeFile calls
    // below.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary file left
    EXPECT_EQ(NoticeText_Read(out).text, r.text);

    const NoticeTextRead empty = NoticeText_Read(writeFile(dir, "empty.txt", QByteArray()));
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.text.isEmpty());

    // The limit is inclusive: NoticeFile_MaxBytes bytes are read, and one more is refused below.
    // Each 'a' is one byte and one character, so the text has the size of the file.
    const NoticeTextRead whole =
        NoticeText_Read(writeFile(dir, "whole.txt", QByteArray(NoticeFile_MaxBytes, 'a')));
    EXPECT_TRUE(whole.ok);
    EXPECT_EQ(whole.text.size(), NoticeFile_MaxBytes);

    struct Refused {
        const char *name;
        QString path;
    };
    // A refusal gives an error and no partial text. /dev/zero has no end, so a reader that ran to
    // the end of the file before looking at its size would not return.
    const Refused refused[] = {
        {"a byte beyond 1 MiB", writeFile(dir, "big.txt", QByteArray(NoticeFile_MaxBytes + 1, 'a'))},
        {"a folder", dir.path()},
        {"a device", QStringLiteral("/dev/zero")},
        {"a missing file", dir.filePath("missing.txt")},
    };
    for (const Refused &c : refused) {
        const NoticeTextRead bad = NoticeText_Read(c.path);
        EXPECT_FALSE(bad.ok) << c.name;
        EXPECT_TRUE(bad.text.isEmpty()) << c.name;
        EXPECT_FALSE(bad.error.isEmpty()) << c.name;
    }

    // The export does not create missing folders; it reports the failure instead.
    const NoticeTextWrite nowhere = NoticeText_Write(dir.filePath("no/such/folder.txt"), r.text);
    EXPECT_FALSE(nowhere.ok);
    EXPECT_FALSE(nowhere.error.isEmpty());
}

TEST(NoticeText, ImportIntoTheItemInFocusKeepsTheTextOnFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    NoticeState &n = notice();
    // The adder fills the window that Live_Win names, so the window is chosen first. Its default
    // text gives the failed imports something to lose, and page 4 is a marker: a failure leaves
    // it, a successful import sets page 1.
    n.Live_Win = Live_TextWin;
    PlayLives_AddFile(1);
    n.Live_TextPage = 4;
    const QString before = Live_Item().FileText;
    ASSERT_FALSE(before.isEmpty());

    const NoticeTextRead bad =
        Live_Text_Import(writeFile(dir, "big.txt", QByteArray(NoticeFile_MaxBytes + 1, 'a')));
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(bad.error.isEmpty());
    EXPECT_EQ(Live_Item().FileText, before);
    EXPECT_EQ(n.Live_TextPage, 4);
    EXPECT_FALSE(Live_Text_Import(dir.path()).ok);
    EXPECT_EQ(Live_Item().FileText, before);

    // An empty file is a success, so it clears the text, where a refused file leaves it.
    const NoticeTextRead empty = Live_Text_Import(writeFile(dir, "empty.txt", QByteArray()));
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(Live_Item().FileText.isEmpty());
    EXPECT_EQ(n.Live_TextPage, 1);

    ASSERT_TRUE(Live_Text_Import(writeFile(dir, "two.txt", gbk("你好\r\n通告\r\n"))).ok);
    EXPECT_EQ(Live_Item().FileText, QString::fromUtf8("你好\r\n通告"));
}

TEST(NoticeList, DoubleClickActsByTab)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir, "upper.TXT", gbk("你好\r\n"));
    writeFile(dir, "lower.txt", "a\r\nb");
    QImage img(12, 7, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(dir.filePath("pic.bmp"), "BMP"));
    ASSERT_TRUE(img.save(dir.filePath("pic.png.dat"), "PNG")); // the content decides
    writeFile(dir, "junk.jpg", QByteArray("not a picture at all"));
    // A bitmap header that declares 100000 x 100000 pixels.
    QByteArray huge("BM");
    // Least significant byte first, as the bitmap format stores numbers: 100000 is 0x000186A0 and
    // is appended as A0 86 01 00.
    auto le32 = [&huge](quint32 v) {
        for (int i = 0; i < 4; ++i)
            huge.append(char((v >> (8 * i)) & 0xFF));
    };
    // The order of the calls is the layout of the header: file size 70 (14 + 40 + 16), a reserved
    // field, the pixels' offset 54, the second header's size 40, then width and height.
    le32(54 + 16);
    le32(0);
    le32(54);
    le32(40);
    le32(100000);
    le32(100000);
    // The length is passed because the bytes contain zeros; without it append would stop after the
    // first byte. They mean one plane and 24 bits per pixel.
    huge.append("\x01\x00\x18\x00", 4);
    for (int i = 0; i < 6; ++i)
        le32(0);
    // Just 16 bytes of pixels follow, while the declared picture would need about 30 GB, so
    // opening it has to end in an error.
    huge.append(QByteArray(16, '\0'));
    writeFile(dir, "huge.bmp", huge);

    const QString folder = dir.path();
    EXPECT_EQ(NoticeList_Path(folder, "a.txt"), folder + "/a.txt");
    EXPECT_EQ(NoticeList_Path(folder + "/", "a.txt"), folder + "/a.txt");

    NoticeListOpen o = NoticeList_Open(1, folder, "upper.TXT");
    ASSERT_EQ(o.kind, NoticeListOpen::Text) << o.error.toStdString();
    EXPECT_EQ(o.text, QString::fromUtf8("你好"));
    o = NoticeList_Open(1, folder, "lower.txt");
    ASSERT_EQ(o.kind, NoticeListOpen::Text);
    EXPECT_EQ(o.text, u"a\r\nb");

    for (const char *name : {"pic.bmp", "pic.png.dat"}) {
        o = NoticeList_Open(1, folder, name);
        ASSERT_EQ(o.kind, NoticeListOpen::Picture) << name << " " << o.error.toStdString();
        EXPECT_EQ(o.picture.size(), QSize(12, 7)) << name;
        EXPECT_TRUE(o.text.isEmpty());
    }

    for (const char *name : {"junk.jpg", "huge.bmp", "missing.txt", "missing.bmp"}) {
        o = NoticeList_Open(1, folder, name);
        EXPECT_EQ(o.kind, NoticeListOpen::Error) << name;
        EXPECT_FALSE(o.error.isEmpty()) << name;
        EXPECT_TRUE(o.picture.isNull()) << name;
        EXPECT_TRUE(o.text.isEmpty()) << name;
    }

    // No clip.mp4 was written to the folder: the video tab only joins the path and does not look
    // for the file.
    o = NoticeList_Open(2, folder, "clip.mp4");
    EXPECT_EQ(o.kind, NoticeListOpen::VideoPath);
    EXPECT_EQ(o.path, folder + "/clip.mp4");
    // The same file opens as text on tab 1, so it is the tab alone that gives Nothing here.
    EXPECT_EQ(NoticeList_Open(0, folder, "lower.txt").kind, NoticeListOpen::Nothing);
    EXPECT_EQ(NoticeList_Open(3, folder, "lower.txt").kind, NoticeListOpen::Nothing);
}

} // namespace
