// Picture items: the formats a user drops in, the placement modes drawn into
// the window, missing and damaged files reported once, and a list of three
// pictures played one after another.
#include "render/pictureitem.h"
#include "render/tests/rich_fixture.h"

#include "engine/tests/engine_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using namespace qm::test;

namespace {

// Stands between the file names of an item's picture list; the list test below joins three names
// with it.
const QChar Sep(1);

// A w x h picture: red, its top-left pixel blue.
QImage marked(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 0));
    img.setPixel(0, 0, qRgb(0, 0, 255));
    return img;
}

// Compares red, green and blue separately, with the tolerance itself still a match, and leaves
// alpha out. A tolerance of 0 asks for equal colours; lossy JPEG needs more.
bool nearColour(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A 1 x 1 red GIF (the GIF plugin reads but does not write).
const char RedGif[] = "GIF87a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                      ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";

class PictureFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.path() + u'/' + name; }
    QString write(const QString &name, const QByteArray &bytes) const
    {
        // Closing the file as f leaves scope flushes the bytes, so a caller can read the returned
        // path at once. The check is an EXPECT because a fatal assertion cannot stand in a
        // function that returns a value.
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
};

TEST_F(PictureFiles, EveryFormatAUserDropsInLoads)
{
    struct Case {
        const char *format, *name;
        int tolerance;
    };
    const Case cases[] = {
        {"BMP", "a.bmp", 0},  {"JPEG", "a.jpg", 40},          {"PNG", "a.png", 0}, {"ICO", "a.ico", 0},
        {"TIFF", "a.tif", 0}, {"BMP", "bitmap-named.jpg", 0}, // the content decides, not the name
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The format is passed explicitly, so the suffix does not pick the encoder and
        // bitmap-named.jpg really holds BMP bytes.
        QImageWriter w(path(QString::fromLatin1(c.name)), c.format);
        ASSERT_TRUE(w.write(marked(16, 12))) << w.errorString().toStdString();
        QImage img;
        ASSERT_EQ(QM_Picture_Read(path(QString::fromLatin1(c.name)), img), PictureRead::Loaded);
        EXPECT_EQ(img.size(), QSize(16, 12));
        // The middle pixel lies well away from the blue corner, whose colour JPEG spreads into its
        // neighbours.
        EXPECT_TRUE(nearColour(img.pixel(8, 6), qRgb(255, 0, 0), c.tolerance));
    }
    QImage gif;
    // The length is given because the data has zero bytes in it; the minus 1 drops the terminator
    // that the literal adds.
    ASSERT_EQ(QM_Picture_Read(write(QStringLiteral("a.gif"), QByteArray(RedGif, sizeof RedGif - 1)), gif),
              PictureRead::Loaded);
    EXPECT_EQ(gif.size(), QSize(1, 1));
    EXPECT_EQ(gif.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
}

// A preview reads the picture straight to its box and tells its own size,
// whatever decoder reads it.
TEST_F(PictureFiles, ReadToABoxKeepsTheNaturalSize)
{
    struct Case {
        const char *format, *name;
        QSize natural, box, read;
    };
    // The box is filled without keeping proportions: 1600 x 1200 is 4:3, yet the 160 x 90 box
    // comes back at exactly 160 x 90. An empty brace makes an invalid QSize, which asks for no
    // scaling.
    const Case cases[] = {
        {"JPEG", "big.jpg", {1600, 1200}, {160, 90}, {160, 90}},  // scaled while decoding
        {"PNG", "big.png", {400, 300}, {100, 100}, {100, 100}},   // decoded, then scaled
        {"BMP", "small.bmp", {16, 12}, {64, 48}, {64, 48}},       // up as well
        {"JPEG", "whole.jpg", {320, 200}, {}, {320, 200}},        // no box: the whole picture
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImageWriter w(path(QString::fromLatin1(c.name)), c.format);
        ASSERT_TRUE(w.write(marked(c.natural.width(), c.natural.height())));
        QImage img;
        QSize natural;
        ASSERT_EQ(QM_Picture_Read(path(QString::fromLatin1(c.name)), img, c.box, natural), PictureRead::Loaded);
        EXPECT_EQ(natural, c.natural);
        EXPECT_EQ(img.size(), c.read);
        EXPECT_TRUE(nearColour(img.pixel(img.width() / 2, img.height() / 2), qRgb(255, 0, 0), 40));
    }
    QImage img;
    // Starts out valid, so the check below shows that a failed read resets the size and does not
    // merely leave it alone.
    QSize natural(1, 1);
    EXPECT_EQ(QM_Picture_Read(path(QStringLiteral("none.jpg")), img, QSize(10, 10), natural), PictureRead::Missing);
    EXPECT_FALSE(natural.isValid());
    EXPECT_TRUE(img.isNull());
}

// A placeable metafile that stretches a 2 x 2 red bitmap.
QByteArray redMetafile()
{
    auto u16 = [](QByteArray &b, int v) {
        b.append(char(v & 0xFF));
        b.append(char((v >> 8) & 0xFF));
    };
    // Low word first, each word low byte first, which is the byte order of the whole metafile.
    auto u32 = [&](QByteArray &b, uint32_t v) {
        u16(b, int(v & 0xFFFF));
        u16(b, int(v >> 16));
    };
    QByteArray w;
    u32(w, 0x9AC6CDD7u);
    for (int v : {0, 0, 0, 2, 2, 96})
        u16(w, v);
    u32(w, 0);
    u16(w, 0); // checksum (not checked)
    u16(w, 1);
    u16(w, 9);
    u16(w, 0x300);
    u32(w, 0);
    u16(w, 0);
    u32(w, 42);
    u16(w, 0);
    // The size counts 16-bit words and includes itself: 3 for size and function, 2 for the raster
    // operation, 9 for the parameters, 20 for the 40-byte bitmap header and 8 for the pixels make
    // 42. The header field above repeats it as the largest record, so a change to the bitmap has
    // to change both.
    u32(w, 42); // the stretch-DIB record, 42 words
    u16(w, 0x0F43);
    u32(w, 0x00CC0020u);
    for (int v : {0, 2, 2, 0, 0, 2, 2, 0, 0})
        u16(w, v);
    u32(w, 40);
    u32(w, 2);
    u32(w, 2);
    u16(w, 1);
    u16(w, 24);
    // Six zero fields complete the 40 bytes the bitmap header declares: 12 for its size, width and
    // height, 4 for planes and depth, 24 here.
    for (int i = 0; i < 6; ++i)
        u32(w, 0);
    for (int row = 0; row < 2; ++row) {
        for (int px = 0; px < 2; ++px)
            w.append(QByteArray("\x00\x00\xFF", 3));
        // Bitmap rows are padded to a multiple of four bytes: two 3-byte pixels take 6, so 2 more
        // make 8. The pixel bytes run blue, green, red.
        w.append(QByteArray(2, '\0'));
    }
    u32(w, 3);
    u16(w, 0);
    return w;
}

TEST_F(PictureFiles, MetafilesShowTheBitmapTheyCarry)
{
    QImage img;
    ASSERT_EQ(QM_Picture_Read(write(QStringLiteral("red.wmf"), redMetafile()), img), PictureRead::Loaded);
    EXPECT_EQ(img.size(), QSize(2, 2));
    EXPECT_EQ(img.pixel(1, 1) & 0xFFFFFF, 0xFF0000u);
}

// A placeable metafile of 100 x 100 units at 96 units an inch that fills
// its window with a red rectangle (no bitmap in it).
QByteArray vectorMetafile()
{
    auto words = [](std::initializer_list<int> ws) {
        QByteArray b;
        for (int w : ws) {
            b.append(char(w & 0xFF));
            b.append(char((w >> 8) & 0xFF));
        }
        return b;
    };
    auto record = [&](int function, std::initializer_list<int> params) {
        const QByteArray body = words({function}) + words(params);
        // A record's size is in words and includes the two words of the size itself. With two
        // parameters the body is 3 words, 6 bytes, so the size is 6 / 2 + 2 = 5; with none it is
        // 3.
        const int size = int(body.size() / 2 + 2);
        return words({size & 0xFFFF, size >> 16}) + body;
    };
    QByteArray placeable = words({0xCDD7, 0x9AC6, 0, 0, 0, 100, 100, 96, 0, 0});
    // The checksum is the exclusive or of the ten words before it. 0xCDD7 and 0x9AC6 give 0x5711,
    // the two 100s cancel out, and 96 makes it 0x5771. The casts to uint8_t keep bytes above 0x7F
    // from being sign-extended into the high bits.
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= uint8_t(placeable[2 * i]) | uint8_t(placeable[2 * i + 1]) << 8;
    placeable += words({sum});
    const QByteArray records = record(0x020B, {0, 0}) + record(0x020C, {100, 100}) +
                               record(0x02FC, {0, 0xFF, 0, 0}) + record(0x012D, {0}) +
                               record(0x041B, {100, 100, 0, 0}) + record(0, {});
    QByteArray header = words({1, 9, 0x300});
    // In words, with the 18-byte header included: the records take 5 + 5 + 7 + 4 + 7 + 3 = 31
    // words and the header 9, so the total is 40. The 7 written below is the largest record and
    // must follow if a longer one is added.
    const int total = int((18 + records.size()) / 2);
    header += words({total & 0xFFFF, total >> 16, 1, 7, 0, 0});
    return placeable + header + records;
}

TEST_F(PictureFiles, VectorMetafilesArePlayedAtTheirOwnSize)
{
    QImage img;
    ASSERT_EQ(QM_Picture_Read(write(QStringLiteral("box.wmf"), vectorMetafile()), img), PictureRead::Loaded);
    // Only a lower bound is asked for, so the test does not fix the resolution at which the
    // drawing is played.
    EXPECT_GT(img.width(), 10);
    EXPECT_TRUE(nearColour(img.pixel(img.width() / 2, img.height() / 2), qRgb(255, 0, 0), 8));
}

// A FIFO or a folder named as a picture is no picture (missing) and is never
// opened for reading; a file beyond the picture cap is not read.
TEST_F(PictureFiles, OnlyRegularFilesWithinTheCapAreRead)
{
    const QString fifo = path(QStringLiteral("pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(path(QStringLiteral("folder.png"))));
    QImage img;
    PictureRead r = PictureRead::Loaded;
    // Opening a FIFO for reading blocks until a writer comes, so the read runs on a thread of its
    // own and the wait can time out. r starts as Loaded, the one result that would fail the check,
    // and is read only after the thread has finished.
    auto done = std::async(std::launch::async, [&] { r = QM_Picture_Read(fifo, img); });
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        done.wait();
        ::close(fd);
        FAIL() << "the picture blocked";
    }
    EXPECT_EQ(r, PictureRead::Missing);
    EXPECT_EQ(QM_Picture_Read(path(QStringLiteral("folder.png")), img), PictureRead::Missing);
    EXPECT_EQ(QM_Picture_Read(QStringLiteral("/dev/zero"), img), PictureRead::Missing);
    QFile big(path(QStringLiteral("big.bmp")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write("BM");
    // One byte over the cap, so the size alone decides. Growing the file by resize leaves a hole
    // and writes no data to disk.
    ASSERT_TRUE(big.resize(Picture_MaxFileBytes + 1)); // sparse
    big.close();
    EXPECT_EQ(QM_Picture_Read(big.fileName(), img), PictureRead::TooLarge);
    EXPECT_TRUE(img.isNull());
}

TEST_F(PictureFiles, MetafilesGoThroughTheirHookAndOthersFailCleanly)
{
    // A placeable metafile header (the rest does not matter to the hook).
    QByteArray wmf("\xD7\xCD\xC6\x9A", 4);
    // With only zeros behind the magic value there is no picture to find, so the read without a
    // hook gives Damaged.
    wmf.append(QByteArray(40, '\0'));
    const QString file = write(QStringLiteral("a.wmf"), wmf);
    QImage img;
    EXPECT_EQ(QM_Picture_Read(file, img), PictureRead::Damaged);
    int calls = 0;
    // The hook is handed the whole file, all 44 bytes with the magic value, and the picture it
    // returns becomes the result of the read.
    pictureItem().Metafile_Render = [&](const QByteArray &data) {
        ++calls;
        EXPECT_EQ(data, wmf);
        return marked(5, 4);
    };
    EXPECT_EQ(QM_Picture_Read(file, img), PictureRead::Loaded);
    EXPECT_EQ(img.size(), QSize(5, 4));
    EXPECT_EQ(calls, 1);

    EXPECT_EQ(QM_Picture_Read(path(QStringLiteral("none.png")), img), PictureRead::Missing);
    EXPECT_EQ(QM_Picture_Read(write(QStringLiteral("junk.png"), QByteArray(300, '\x5A')), img),
              PictureRead::Damaged);
    // A PNG that declares 60000 x 60000 pixels is not decoded.
    QByteArray png;
    {
        // The buffer writes straight into png and is gone before the bytes are patched.
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        marked(2, 2).save(&b, "PNG");
    }
    // A PNG keeps its width in bytes 16 to 19 and its height in 20 to 23, high byte first, after
    // the 8-byte signature and the length and type of the first chunk. 0x0000EA60 is 60000.
    png[16] = 0;
    png[17] = 0;
    png[18] = char(0xEA);
    png[19] = 0x60;
    png[20] = 0;
    png[21] = 0;
    png[22] = char(0xEA);
    png[23] = 0x60;
    EXPECT_NE(QM_Picture_Read(write(QStringLiteral("huge.png"), png), img), PictureRead::Loaded);
    // img held the hook's 5 x 4 picture before, so this also shows that failed reads clear the
    // caller's image.
    EXPECT_TRUE(img.isNull());
}

// ---- picture items drawn into their window ----------------------------------------

class PictureItemTest : public RichItemTest {
protected:
    QTemporaryDir dir;
    void SetUp() override
    {
        // The base has to run first: it creates the page record, window and item that the lines
        // below change from 100 x 50 to 40 x 30.
        RichItemTest::SetUp();
        layout().Screen_Path[1] = dir.path() + u'/';
        rec().WinWidth(0) = 40;
        rec().WinHeight(0) = 30;
        // With this colour value the item has no background of its own, so the window's green
        // shows wherever no picture is drawn.
        setItem(QStringLiteral("03"), QStringLiteral("00000001"));
        item().FileText.clear();
    }
    void picture(const QString &name, const QImage &img) { ASSERT_TRUE(img.save(dir.path() + u'/' + name)); }
    // A ColorRef has red in its low byte, the reverse of QRgb, so pixels are converted before they
    // are compared with the Rich constants.
    ColorRef at(const QImage &img, int x, int y) { return colorRefFromRgb(img.pixel(x, y)); }
};

TEST_F(PictureItemTest, EachPlacementPutsThePictureWhereItsModeSays)
{
    picture(QStringLiteral("small.png"), marked(10, 6));
    QImage large = marked(60, 40);
    for (int y = 0; y < 40; ++y)
        large.setPixel(10, y, qRgb(0, 0, 255)); // the column at which the centre cut begins
    picture(QStringLiteral("large.png"), large);
    struct Probe {
        int x, y;
        ColorRef c;
    };
    struct Case {
        const char *name, *mode, *file;
        std::vector<Probe> probes;
    };
    // The probes follow from a 40 x 30 window. The 10 x 6 picture centred starts at (40 - 10) / 2
    // = 15 and (30 - 6) / 2 = 12 and ends at 24, 17, so 14, 12 and 25, 18 are still green.
    // Stretched, each of its pixels covers 4 x 5, which keeps 3, 4 blue. Tiles begin at multiples
    // of 10 and 6, hence blue at 30, 24. The middle of the 60 x 40 picture is cut from column 10,
    // row 5, so its blue column lands on window column 0.
    const Case cases[] = {
        {"automatic, centred at its size",
         "0",
         "small.png",
         {{15, 12, RichBlue}, {24, 17, RichRed}, {14, 12, RichGreen}, {25, 18, RichGreen}}},
        {"automatic, larger: squeezed into the window",
         "0",
         "large.png",
         {{0, 0, RichBlue}, {39, 29, RichRed}, {20, 15, RichRed}}},
        {"stretch over the window",
         "1",
         "small.png",
         {{0, 0, RichBlue}, {3, 4, RichBlue}, {39, 29, RichRed}}},
        {"centre, smaller: as automatic", "2", "small.png", {{15, 12, RichBlue}, {14, 12, RichGreen}}},
        {"centre, larger: its middle cut out",
         "2",
         "large.png",
         {{0, 0, RichBlue}, {0, 29, RichBlue}, {1, 5, RichRed}}},
        {"tile from the top left",
         "3",
         "small.png",
         {{0, 0, RichBlue}, {10, 6, RichBlue}, {30, 24, RichBlue}, {39, 29, RichRed}, {11, 6, RichRed}}},
        {"top left at its size",
         "4",
         "small.png",
         {{0, 0, RichBlue}, {9, 5, RichRed}, {10, 6, RichGreen}, {10, 0, RichGreen}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setItem(QStringLiteral("03"), QStringLiteral("00000001"), QString::fromLatin1(c.mode));
        // Three digits give the number of files, and the names follow directly.
        item().FilePic = QStringLiteral("001") + QString::fromLatin1(c.file);
        const QImage img = canvasPage(1);
        ASSERT_EQ(img.size(), QSize(40, 30));
        for (const Probe &p : c.probes)
            EXPECT_EQ(at(img, p.x, p.y), p.c) << p.x << "," << p.y;
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(itemDraw().Item_DrawError, 0);
}

TEST_F(PictureItemTest, MissingOrDamagedFileDrawsTheBackgroundAndIsReportedOnce)
{
    QFile bad(dir.path() + QStringLiteral("/bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    struct Case {
        const char *name, *kind, *file;
        int reports;
    };
    // A missing file is silent only as the background of a rich text; a damaged one is reported
    // for both kinds.
    const Case cases[] = {
        {"damaged, picture item", "03", "bad.png", 1},
        {"missing, picture item", "03", "none.png", 1},
        {"damaged, background of a rich text", "02", "bad.png", 1},
        {"missing, background of a rich text", "02", "none.png", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // reported remembers the files already announced. bad.png and none.png each come up in two
        // cases, so without clearing it the third case would get no message.
        pictureItem().reported.clear();
        boxes.clear();
        setItem(QString::fromLatin1(c.kind), QStringLiteral("00000001"), QStringLiteral("1"));
        item().FilePic = QStringLiteral("001") + QString::fromLatin1(c.file);
        for (int i = 0; i < 3; ++i) {
            const QImage img = canvasPage(1);
            // Every one of the 1200 pixels must be green: nothing of the failed picture may be
            // left in the window.
            EXPECT_EQ(countColour(img, RichGreen), 40 * 30);
            EXPECT_EQ(itemDraw().Item_DrawError, 0);
        }
        EXPECT_EQ(boxes.size(), c.reports) << boxes.join(u'\n').toStdString();
    }
    // Mended, the file draws; broken again, it is reported again.
    pictureItem().reported.clear();
    boxes.clear();
    setItem(QStringLiteral("03"), QStringLiteral("00000001"), QStringLiteral("1"));
    item().FilePic = QStringLiteral("001bad.png");
    // First report. The good picture then saved under the same name must show on the next draw,
    // and that success also ends the silence about the file, so the second breakage counts as new.
    canvasPage(1);
    picture(QStringLiteral("bad.png"), marked(4, 4));
    // Stretched from 4 x 4, the blue corner covers only the first 10 columns and 8 rows, so 20, 20
    // is red.
    EXPECT_EQ(at(canvasPage(1), 20, 20), RichRed);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("broken again");
    bad.close();
    canvasPage(1);
    EXPECT_EQ(boxes.size(), 2);
}

// ---- played through the engine ----------------------------------------------------

class PicturePlayTest : public EngineTest {};

TEST_F(PicturePlayTest, ListOfThreePicturesStepsThroughThemAndThenEnds)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    const char *names[] = {"r.png", "g.png", "b.png"};
    for (int i = 0; i < 3; ++i) {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(colours[i]);
        ASSERT_TRUE(img.save(folder + QString::fromLatin1(names[i])));
    }
    screens(1, 1);
    layout().Screen_Path[1] = folder;
    setPage(1, {.mode = QStringLiteral("2")});
    window(1, 0, 1);
    ItemTexts &it = item(1, 0, 0, MoveParams(), QStringLiteral("03"));
    // Placement 1 stretches each picture over the whole window, so the point probed below lies on
    // the picture.
    it.FileInfo =
        cols(200, {{1, QStringLiteral("03")}, {3, QStringLiteral("1")}, {4, QStringLiteral("00FFFFFF")}});
    it.FilePic = QStringLiteral("003r.png") + Sep + QStringLiteral("g.png") + Sep + QStringLiteral("b.png");
    it.FileText.clear();
    struct Draw {
        ColorRef shown;
        int32_t state;
    };
    std::vector<Draw> draws;
    // Wraps the real draw and samples after it, so each entry holds the colour just put on the
    // window and the file state at that moment. Picture items come through this hook as well as
    // rich texts.
    itemDraw().kinds[ItemHook::Rtf] = [&](int16_t s, int16_t L, int16_t p, int16_t w, int16_t i,
                                          int16_t &flag) {
        QM_Program_Item_Rtf(s, L, p, w, i, flag);
        draws.push_back({Win_Controls(w, L, s).WinPicPlay[2]->point(20, 10), play::Win_FileState(w, L, s)});
    };
    play();
    // The clock limit ends the loop if the play stalls; the count check below then fails instead
    // of the test hanging.
    while (draws.size() < 4 && now() < 30000)
        run(1);
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].shown, RichRed);
    EXPECT_EQ(draws[1].shown, RichGreen);
    EXPECT_EQ(draws[2].shown, RichBlue);
    // The state stays 2 while pictures of the list remain and is 3 once the last has been drawn.
    EXPECT_EQ(draws[0].state, 2);
    EXPECT_EQ(draws[1].state, 2);
    EXPECT_EQ(draws[2].state, 3);
    // The page plays again: the list starts over.
    EXPECT_EQ(draws[3].shown, RichRed);
}

} // namespace
