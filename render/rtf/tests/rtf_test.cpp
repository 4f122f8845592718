// Reading rich text into documents and writing it back.
#include "render/rtf/pictures.h"
#include "render/rtf/rtf.h"

#include "platform/codepage.h"
#include "tests/support/testsupport.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QUrl>
#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

using namespace qm;

namespace {

// The directory macro is joined to "/" by literal concatenation inside QStringLiteral, so the
// build has to define QM_RTF_FIXTURES as a quoted string.
QByteArray fixture(const char *name)
{
    return test::readFile(QStringLiteral(QM_RTF_FIXTURES "/") + QLatin1String(name));
}

// The entries are handles into doc, not copies of its text, so use them while doc lives and before
// it is read into again. A QTextDocument keeps at least one block even when empty, so the vector
// holds one or more entries.
std::vector<QTextBlock> blocks(const QTextDocument &doc)
{
    std::vector<QTextBlock> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        out.push_back(b);
    return out;
}

// The format of the character at position pos of the block.
QTextCharFormat formatAt(const QTextBlock &b, int pos)
{
    // Fragment positions count from the start of the document while pos counts from the start of
    // the block, so the block's position is taken off first. In a block that starts at 10, a
    // fragment at 14 of length 3 answers for pos 4 to 6.
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (pos >= f.position() - b.position() && pos < f.position() - b.position() + f.length())
            return f.charFormat();
    }
    // An empty block, a negative pos or one past the last fragment ends here with a format that
    // has no properties set. A check for a given font or weight then fails instead of crashing.
    return {};
}

// Finds the first occurrence of word and takes the format of its first character, so a test word
// must not occur earlier in the block as part of another word. A word not found is reported with
// its name and the test goes on with position -1, which formatAt() answers with a default format.
QTextCharFormat formatOf(const QTextBlock &b, const QString &word)
{
    const int at = int(b.text().indexOf(word));
    EXPECT_GE(at, 0) << word.toStdString();
    return formatAt(b, at);
}

// A picture has two sizes that may differ: shown is what the image format asks the layout to draw,
// in whole pixels, and image holds the stored pixels. The image is null when the document has no
// resource under the picture's name.
struct Picture {
    QSize shown;
    QImage image;
};

std::vector<Picture> pictures(const QTextDocument &doc)
{
    std::vector<Picture> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QTextImageFormat img = f.toImageFormat();
            // Neighbouring pictures with the same format share one fragment, one object character
            // for each picture. Counting fragments would make two equal pictures side by side into
            // one, so the loop adds an entry per character.
            for (int i = 0; i < it.fragment().length(); ++i)
                out.push_back({QSize(int(img.width()), int(img.height())),
                               doc.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>()});
        }
    return out;
}

// Written back and read again.
void roundTrip(const QTextDocument &doc, QTextDocument &again)
{
    // The written bytes may differ from those the document came from; callers compare the two
    // documents instead. The check does not ask for clean(), because a document with an empty box
    // in place of a picture may go through here too.
    const QByteArray rtf = rtf::write(doc);
    const rtf::ReadResult r = rtf::read(rtf, again);
    EXPECT_TRUE(r.isRtf);
    EXPECT_FALSE(r.unbalanced);
}

// CRC-32 of PNG chunks.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char b : bytes) {
        // Without the cast a byte such as 0x89 would be sign-extended to 0xFFFFFF89 where char is
        // signed, and flip the upper 24 bits of the running value.
        crc ^= static_cast<unsigned char>(b);
        // One bit per turn, lowest first. 0u - (crc & 1u) is all ones when the bit about to be
        // shifted out is set and zero otherwise, so the polynomial is mixed in without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

// The fixture must come out with exactly three paragraphs, one per kind of character source. The
// ASSERT on their number guards the indexing below it, and the clean() check shows that skipped
// destinations are not counted as damage.
TEST(RtfRead, CodePageBytesUnicodeAndFontCharsets)
{
    QTextDocument doc;
    const rtf::ReadResult r = rtf::read(fixture("text.rtf"), doc);
    EXPECT_TRUE(r.clean());
    const auto b = blocks(doc);
    ASSERT_EQ(b.size(), 3u);
    // GBK pairs, one with its trail byte written as a plain character.
    EXPECT_EQ(b[0].text(), QStringLiteral("中文癅"));
    // \uN with its fallback skipped by \uc1 and \uc2.
    EXPECT_EQ(b[1].text(), QStringLiteral("snow ☃man € euro"));
    // A Cyrillic font's bytes in its own code page; unknown destinations skipped.
    EXPECT_EQ(b[2].text(), QStringLiteral("АБ cyr"));
    // No fontFamily callback is given, so the families are the font table's names as they stand.
    // The first of them is itself written in Chinese, so the name has to be decoded as well as the
    // text.
    EXPECT_EQ(formatAt(b[0], 0).fontFamilies().toStringList(), QStringList{QStringLiteral("宋体")});
    EXPECT_EQ(formatOf(b[1], QStringLiteral("snow")).fontFamilies().toStringList(),
              QStringList{QStringLiteral("Arial")});
    EXPECT_EQ(formatOf(b[2], QStringLiteral("cyr")).fontFamilies().toStringList(),
              QStringList{QStringLiteral("Times New Roman Cyr")});
}

// The same kind of bytes is read under three settings: the system's code page (936, where D6 D0 is
// 中), the caller's codePage (950, where A4 A4 is the same character) and a changed system setting
// (1251, where C6 is Ж). One document serves throughout, since read() replaces what it held.
TEST(RtfRead, NoCodePageNamedTakesTheSystemsOrTheCallers)
{
    QTextDocument doc;
    rtf::read("{\\rtf1\\ansi \\'d6\\'d0}", doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("中"));
    rtf::ReadOptions big5;
    big5.codePage = 950;
    rtf::read("{\\rtf1\\ansi \\'a4\\'a4}", doc, big5);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("中"));
    // The system's code page is the setting in force.
    ASSERT_TRUE(cp::setCodePage(1251));
    rtf::read("{\\rtf1\\ansi \\'c6}", doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Ж"));
    // Puts 936 back before the next read. The setting outlives this test, and the writer test that
    // expects \ansicpg936 by default relies on it.
    ASSERT_TRUE(cp::setCodePage(936));
    // An invalid pair gives "?" and the text goes on.
    rtf::read("{\\rtf1 a\\'ffb}", doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("a?b"));
}

TEST(RtfRead, CharacterAndParagraphFormats)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(fixture("formats.rtf"), doc).clean());
    const auto b = blocks(doc);
    ASSERT_EQ(b.size(), 6u);

    EXPECT_EQ(b[0].text(), QStringLiteral("plainbolditalicundergoneupdown"));
    EXPECT_EQ(formatOf(b[0], QStringLiteral("up")).verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(formatOf(b[0], QStringLiteral("down")).verticalAlignment(), QTextCharFormat::AlignSubScript);
    // alignment() can carry vertical and absolute flags beside the horizontal one, so they are
    // masked off before comparing.
    EXPECT_EQ(b[0].blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_DOUBLE_EQ(b[0].blockFormat().topMargin(), 8);
    EXPECT_DOUBLE_EQ(b[0].blockFormat().bottomMargin(), 16);
    const QTextCharFormat plain = formatOf(b[0], QStringLiteral("plain"));
    EXPECT_DOUBLE_EQ(plain.fontPointSize(), 18);
    EXPECT_EQ(plain.fontWeight(), QFont::Normal);
    EXPECT_FALSE(plain.fontItalic());
    EXPECT_EQ(formatOf(b[0], QStringLiteral("bold")).fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf(b[0], QStringLiteral("italic")).fontItalic());
    EXPECT_TRUE(formatOf(b[0], QStringLiteral("under")).fontUnderline());
    EXPECT_TRUE(formatOf(b[0], QStringLiteral("gone")).fontStrikeOut());
    EXPECT_FALSE(formatOf(b[0], QStringLiteral("gone")).fontItalic()); // groups restore

    const QTextBlockFormat p1 = b[1].blockFormat();
    EXPECT_EQ(p1.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_DOUBLE_EQ(p1.leftMargin(), 48);
    EXPECT_DOUBLE_EQ(p1.rightMargin(), 24);
    // The indent is relative to the left margin: with a margin of 48 and an indent of -24 the
    // first line starts at 24 and the others at 48, a hanging indent.
    EXPECT_DOUBLE_EQ(p1.textIndent(), -24);
    // lineHeight() means nothing without its type: here 150 is a percentage of the natural line
    // height, while the 20 checked for the next paragraph under FixedHeight is a height in pixels.
    EXPECT_EQ(p1.lineHeightType(), QTextBlockFormat::ProportionalHeight);
    EXPECT_DOUBLE_EQ(p1.lineHeight(), 150);
    const QTextCharFormat red = formatOf(b[1], QStringLiteral("red"));
    EXPECT_EQ(red.foreground().color(), QColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(red.fontPointSize(), 10);
    EXPECT_EQ(red.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    const QTextCharFormat marked = formatOf(b[1], QStringLiteral("marked"));
    // The property itself is tested because foreground() of a format without one returns a default
    // brush whose colour is black, which could not be told from a black set by the document.
    EXPECT_FALSE(marked.hasProperty(QTextFormat::ForegroundBrush)); // \cf0 is automatic
    EXPECT_EQ(marked.background().color(), QColor(0, 128, 255));
    EXPECT_EQ(formatOf(b[1], QStringLiteral("back")).background().color(), QColor(0, 128, 255));

    // A line break inside a paragraph is held as U+2028, so the text stays in one block; a
    // paragraph mark would have made a second one.
    EXPECT_EQ(b[2].text(), QStringLiteral("one\u2028two\tthree"));
    EXPECT_EQ(b[2].blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    EXPECT_EQ(b[2].blockFormat().lineHeightType(), QTextBlockFormat::FixedHeight);
    EXPECT_DOUBLE_EQ(b[2].blockFormat().lineHeight(), 20);

    // Bullets: the marker text is not taken, the paragraphs are one list.
    EXPECT_EQ(b[3].text(), QStringLiteral("first"));
    EXPECT_EQ(b[4].text(), QStringLiteral("second"));
    // Stops the test here if there is no list: the format() call below would go through a null
    // pointer, and two null lists would pass the comparison that follows.
    ASSERT_NE(b[3].textList(), nullptr);
    EXPECT_EQ(b[3].textList(), b[4].textList());
    EXPECT_EQ(b[3].textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(b[5].textList(), nullptr);
    EXPECT_EQ(b[5].text(), QStringLiteral("last"));
}

// A paragraph mark ends a paragraph, it does not stand between two. A mark at the very end
// therefore adds no empty block, as "a\par" gives one block and "a\par\par" gives two, and input
// without text or mark still gives the one block that a document has.
TEST(RtfRead, ParagraphMarksMakeParagraphs)
{
    struct Case {
        const char *name;
        const char *rtf;
        QStringList blocks;
    };
    const Case cases[] = {
        {"empty", "{\\rtf1}", {QString()}},
        {"text without mark", "{\\rtf1 a}", {"a"}},
        {"text with mark", "{\\rtf1 a\\par}", {"a"}},
        {"empty paragraph after", "{\\rtf1 a\\par\\par}", {"a", ""}},
        {"line end escape", "{\\rtf1 a\\\nb}", {"a", "b"}},
        {"literal breaks ignored", "{\\rtf1 a\r\nb}", {"ab"}},
        {"escapes", "{\\rtf1 \\{x\\}\\\\}", {"{x}\\"}},
    };
    // Each case starts with a new document, so that nothing left by the case before can hide a
    // wrong result. Comparing whole lists checks the number of blocks along with their text.
    for (const Case &c : cases) {
        QTextDocument doc;
        rtf::read(c.rtf, doc);
        QStringList got;
        for (const QTextBlock &b : blocks(doc))
            got << b.text();
        EXPECT_EQ(got, c.blocks) << c.name;
    }
}

TEST(RtfRead, PicturesOfEveryKind)
{
    QTextDocument doc;
    const rtf::ReadResult r = rtf::read(fixture("pictures.rtf"), doc);
    // The two counters do not overlap: five decoded pictures and one empty box make the six
    // entries that pictures() finds below.
    EXPECT_EQ(r.pictures, 5);
    EXPECT_EQ(r.placeholders, 1); // the metafile without a bitmap
    // Pictures sit in the text as object replacement characters. With these removed, the letters
    // show that no text around a picture was lost and that no picture data leaked into the text.
    EXPECT_EQ(doc.toPlainText().remove(QChar::ObjectReplacementCharacter), QStringLiteral("ABCDEFG"));
    const auto p = pictures(doc);
    ASSERT_EQ(p.size(), 6u);
    // PNG at its shown size in twips.
    EXPECT_EQ(p[0].shown, QSize(40, 60));
    // The stored image keeps its 2 x 3 pixels although it is shown at 40 x 60; scaling is left to
    // whoever draws the document. The pixel tested next is the bottom right one, so the picture
    // has to be decoded to its end.
    EXPECT_EQ(p[0].image.size(), QSize(2, 3));
    EXPECT_EQ(p[0].image.pixel(1, 2), qRgb(255, 0, 0));
    // DIB (blue) at its pixel size.
    EXPECT_EQ(p[1].shown, QSize(2, 2));
    EXPECT_EQ(p[1].image.pixel(0, 0), qRgb(0, 0, 255));
    // The metafile's own bitmap (green) at the metafile's shown size.
    EXPECT_EQ(p[2].shown, QSize(30, 20));
    EXPECT_EQ(p[2].image.pixel(1, 1), qRgb(0, 255, 0));
    // A metafile without a bitmap keeps its place (0.01 mm: 2646 x 1323 is 100 x 50 pixels).
    EXPECT_EQ(p[3].shown, QSize(100, 50));
    // The shape picture taken, its metafile copy not; raw \bin data.
    EXPECT_EQ(p[4].image.size(), QSize(2, 3));
    EXPECT_EQ(p[5].image.size(), QSize(2, 3));
}

// Both files hold the same content as two programs save it, so one set of checks serves for both.
// A picture count of one shows that the metafile copy beside the PNG is not taken as a second
// picture.
TEST(RtfRead, WordProcessorFilesWithTheirPictureOnce)
{
    // LibreOffice Writer (the PNG in a shape picture, a metafile copy beside
    // it) and WordPad (a plain PNG picture, the file ended by a NUL byte).
    for (const char *name : {"writer.rtf", "wordpad.rtf"}) {
        SCOPED_TRACE(name);
        QTextDocument doc;
        const rtf::ReadResult r = rtf::read(fixture(name), doc);
        EXPECT_TRUE(r.clean());
        EXPECT_EQ(r.pictures, 1);
        QStringList got;
        for (const QTextBlock &b : blocks(doc))
            got << b.text();
        // The first three paragraphs are fixed and must exist before they are indexed. Further
        // ones are allowed as long as they are empty, since a program may end its file with
        // additional paragraph marks.
        ASSERT_GE(got.size(), 3);
        EXPECT_EQ(got[0], QStringLiteral("Hello World 中文字"));
        EXPECT_EQ(got[1], QString(QChar::ObjectReplacementCharacter));
        EXPECT_EQ(got[2], QStringLiteral("Quietly jumping gypsy"));
        for (qsizetype i = 3; i < got.size(); ++i)
            EXPECT_TRUE(got[i].isEmpty()) << i;
        const std::vector<QTextBlock> b = blocks(doc);
        EXPECT_DOUBLE_EQ(formatOf(b[0], QStringLiteral("Hello")).fontPointSize(), 20);
        EXPECT_EQ(formatOf(b[0], QStringLiteral("World")).foreground().color(), QColor(255, 0, 0));
        EXPECT_EQ(b[1].blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_TRUE(formatOf(b[2], QStringLiteral("gypsy")).fontItalic());
        const auto p = pictures(doc);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].shown, QSize(40, 40));
        EXPECT_EQ(p[0].image.size(), QSize(40, 40));
        EXPECT_EQ(p[0].image.pixel(20, 20), qRgb(0, 0, 255));
    }
}

TEST(RtfRead, VectorMetafileIsDrawnAtItsShownSize)
{
    // Window 200 x 100, a red brush, one rectangle over the whole window.
    const QByteArray wmf = "010009000003280000000100080000000000050000000b0200000000050000000c026400c80007000"
                           "000fc020000ff0000000000040000002d010000070000001b046400c80000000000030000000000";
    QTextDocument doc;
    // The two pairs of sizes disagree on purpose. \picwgoal and \pichgoal are twips, 15 to a pixel
    // at 96 dpi, so 1500 x 750 is 100 x 50; \picw and \pich in units of 0.01 mm would give 200 x
    // 100. The size shown has to follow the goal.
    const rtf::ReadResult r = rtf::read(
        "{\\rtf1{\\pict\\wmetafile8\\picw5292\\pich2646\\picwgoal1500\\pichgoal750 " + wmf + "}}", doc);
    EXPECT_EQ(r.pictures, 1);
    const auto p = pictures(doc);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].shown, QSize(100, 50));
    // A metafile made of drawing records has no pixels of its own, so it is drawn straight at the
    // shown size. The middle pixel lies inside the rectangle and must have the brush's colour.
    EXPECT_EQ(p[0].image.size(), QSize(100, 50));
    EXPECT_EQ(p[0].image.pixel(50, 25), qRgb(255, 0, 0));
    // The same metafile as a picture file without a size of its own asked.
    const QImage own = rtf::metafilePicture(QByteArray::fromHex(wmf), QSize(), 1 << 20);
    EXPECT_FALSE(own.isNull());
    // Only the proportion is fixed, 200 : 100 from the window, with some room for rounding to
    // whole pixels. A null image would give 0.0 / 0, which is NaN and fails the check without a
    // crash.
    EXPECT_NEAR(double(own.width()) / own.height(), 2.0, 0.05);
}

TEST(RtfRead, JpegDeviceBitmapAndEnhancedMetafileBitmap)
{
    {
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(qRgb(0, 0, 255));
        QByteArray jpeg;
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        ASSERT_TRUE(QImageWriter(&buf, "JPEG").write(image));
        QTextDocument doc;
        // No goal size is given, so the scales apply to the picture's own 8 x 4 pixels: 50 percent
        // of 8 is 4 and 200 percent of 4 is 8. The stored image stays 8 x 4.
        rtf::read("{\\rtf1{\\pict\\jpegblip\\picscalex50\\picscaley200 " + jpeg.toHex() + "}}", doc);
        const auto p = pictures(doc);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].image.size(), QSize(8, 4));
        EXPECT_EQ(p[0].shown, QSize(4, 8));
        // JPEG is lossy, so the blue need not come back exactly; a small red part is enough to
        // tell it from another colour.
        EXPECT_LT(qRed(p[0].image.pixel(4, 2)), 30);
    }
    {
        // An enhanced metafile: a header record, a stretch-DIB-bits record of a
        // 1 x 1 red DIB, the end record.
        const QByteArray bmi = QByteArray::fromHex("28000000"
                                                   "01000000"
                                                   "01000000"
                                                   "0100"
                                                   "1800"
                                                   "00000000"
                                                   "04000000"
                                                   "00000000"
                                                   "00000000"
                                                   "00000000"
                                                   "00000000");
        // The pixel is stored as blue, green, red, so 00 00 ff is red. The fourth byte fills the
        // row up to a multiple of four, as DIB rows require, and is counted in the image size of 4
        // in the header.
        const QByteArray bits = QByteArray::fromHex("0000ff00");
        // Metafile fields are 32-bit little-endian numbers; writing them through this helper keeps
        // the bytes the same whatever the byte order of the machine.
        auto le = [](quint32 v) {
            QByteArray b(4, 0);
            qToLittleEndian(v, b.data());
            return b;
        };
        // The fixed part of the record is 8 bytes of type and size, 40 of zeros, 16 of offsets and
        // lengths and 16 more of zeros, 80 in all. The 40-byte bitmap header therefore starts at
        // offset 80, the bits at 120, and the whole record is 124 bytes. Changing one part means
        // changing these sums too.
        QByteArray rec = le(81) + le(80 + bmi.size() + bits.size()) + QByteArray(40, 0);
        rec += le(80) + le(quint32(bmi.size())) + le(quint32(80 + bmi.size())) + le(quint32(bits.size()));
        rec += QByteArray(16, 0) + bmi + bits;
        // The sizes written must match the bytes that follow: 8 + 80 is the header's 88 and 8 + 12
        // is the end record's 20. The rest of the header is zero, so it says nothing about where
        // the bitmap lies.
        const QByteArray emf = le(1) + le(88) + QByteArray(80, 0) + rec + le(14) + le(20) + QByteArray(12, 0);
        QTextDocument doc;
        rtf::read("{\\rtf1{\\pict\\emfblip\\picwgoal150\\pichgoal150 " + emf.toHex() + "}}", doc);
        const auto p = pictures(doc);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].shown, QSize(10, 10));
        EXPECT_EQ(p[0].image.pixel(0, 0), qRgb(255, 0, 0));
    }

    // 2 x 2 monochrome, rows of 2 bytes: 10.. / 01..
    QTextDocument doc;
    // The digits are two rows, 8000 and 4000, with the leftmost pixel in the highest bit. 0x80
    // sets the first pixel of the upper row and 0x40 the second of the lower one; a set bit is
    // white. The second byte of each row is padding.
    rtf::read("{\\rtf1{\\pict\\wbitmap0\\picw2\\pich2\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes2 80004000}}",
              doc);
    auto p = pictures(doc);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(p[0].image.pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(p[0].image.pixel(1, 1), qRgb(255, 255, 255));
    // Declared rows larger than the data: a placeholder, nothing read beyond it.
    rtf::ReadResult r = rtf::read("{\\rtf1{\\pict\\wbitmap0\\picw200\\pich200\\wbmbitspixel24 00}}", doc);
    // 200 pixels of 24 bits make rows of at least 600 bytes, 120,000 for the picture, and one byte
    // is there. The size has to be checked against the data before any row is read.
    EXPECT_EQ(r.placeholders, 1);
}

// Each fixture is read, written and read again, and the two documents are compared block by block
// and character by character. This checks that the writer loses nothing the reader took in;
// whether the first reading was right is the business of the RtfRead tests.
TEST(RtfWrite, ReadsBackTheSame)
{
    for (const char *name : {"text.rtf", "formats.rtf", "pictures.rtf", "writer.rtf", "wordpad.rtf"}) {
        SCOPED_TRACE(name);
        QTextDocument doc, again;
        rtf::read(fixture(name), doc);
        roundTrip(doc, again);
        const auto a = blocks(doc), b = blocks(again);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].text(), b[i].text());
            const QTextBlockFormat fa = a[i].blockFormat(), fb = b[i].blockFormat();
            EXPECT_EQ(fa.alignment() & Qt::AlignHorizontal_Mask, fb.alignment() & Qt::AlignHorizontal_Mask);
            EXPECT_DOUBLE_EQ(fa.leftMargin(), fb.leftMargin());
            EXPECT_DOUBLE_EQ(fa.rightMargin(), fb.rightMargin());
            EXPECT_DOUBLE_EQ(fa.textIndent(), fb.textIndent());
            EXPECT_DOUBLE_EQ(fa.topMargin(), fb.topMargin());
            EXPECT_DOUBLE_EQ(fa.bottomMargin(), fb.bottomMargin());
            EXPECT_EQ(fa.lineHeightType(), fb.lineHeightType());
            EXPECT_DOUBLE_EQ(fa.lineHeight(), fb.lineHeight());
            // Compares whether both paragraphs are in a list, not which list it is, because the
            // two documents own separate QTextList objects.
            EXPECT_EQ(a[i].textList() != nullptr, b[i].textList() != nullptr);
            // length() counts the paragraph separator, which belongs to no fragment, so the last
            // index is left out. For "abc" the length is 4 and k runs from 0 to 2.
            for (int k = 0; k < a[i].length() - 1; ++k) {
                const QTextCharFormat ca = formatAt(a[i], k), cb = formatAt(b[i], k);
                EXPECT_EQ(ca.fontFamilies(), cb.fontFamilies()) << k;
                EXPECT_DOUBLE_EQ(ca.fontPointSize(), cb.fontPointSize());
                EXPECT_EQ(ca.fontWeight(), cb.fontWeight());
                EXPECT_EQ(ca.fontItalic(), cb.fontItalic());
                EXPECT_EQ(ca.fontUnderline(), cb.fontUnderline());
                EXPECT_EQ(ca.fontStrikeOut(), cb.fontStrikeOut());
                EXPECT_EQ(ca.verticalAlignment(), cb.verticalAlignment());
                EXPECT_EQ(ca.foreground(), cb.foreground());
                EXPECT_EQ(ca.background(), cb.background());
            }
        }
        const auto pa = pictures(doc), pb = pictures(again);
        ASSERT_EQ(pa.size(), pb.size());
        for (size_t i = 0; i < pa.size(); ++i) {
            EXPECT_EQ(pa[i].shown, pb[i].shown);
            // QImage finds two images unequal when their formats differ, even with the same
            // colours, and encoding as PNG may change the format. Both are brought to ARGB32 so
            // that the pixels decide.
            EXPECT_EQ(pa[i].image.convertToFormat(QImage::Format_ARGB32),
                      pb[i].image.convertToFormat(QImage::Format_ARGB32));
        }
    }
}

// The fonts a document names are drawn in the families that stand in for
// them, and written back under the document's own names.
TEST(RtfWrite, FontsDrawnInStandInFamiliesKeepTheirDocumentNames)
{
    // The three fonts cover the cases of the callback below: a name given as code page bytes under
    // \fcharset134, a plain name that is mapped, and a name that gets no answer.
    const QByteArray in =
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
        "{\\f1\\fswiss Arial;}{\\f2\\fswiss Unmapped;}}\\f0 a\\f1 b\\f2 c\\par}";
    rtf::ReadOptions opt;
    // An empty answer means that no other family stands in, so the third font must keep its name
    // "Unmapped" in the document.
    opt.fontFamily = [](const QString &name) {
        return name == QString::fromUtf8("宋体") ? QStringLiteral("WenQuanYi Micro Hei")
               : name == u"Arial"                ? QStringLiteral("Liberation Sans")
                                                 : QString();
    };
    QTextDocument doc;
    rtf::read(in, doc, opt);
    const QTextBlock b = doc.begin();
    EXPECT_EQ(formatAt(b, 0).fontFamilies().toStringList(), QStringList{"WenQuanYi Micro Hei"});
    EXPECT_EQ(formatAt(b, 1).fontFamilies().toStringList(), QStringList{"Liberation Sans"});
    EXPECT_EQ(formatAt(b, 2).fontFamilies().toStringList(), QStringList{"Unmapped"});
    const QByteArray out = rtf::write(doc);
    EXPECT_TRUE(out.contains("\\'cb\\'ce\\'cc\\'e5;")) << out.constData(); // 宋体 in code page 936
    EXPECT_TRUE(out.contains(" Arial;")) << out.constData();
    EXPECT_FALSE(out.contains("Liberation")) << out.constData();
    EXPECT_FALSE(out.contains("WenQuanYi")) << out.constData();
}

TEST(RtfWrite, CodePageBytesAndUnicodeForWhatItLacks)
{
    QTextDocument doc;
    // The text mixes what the writer treats differently: a character that code page 936 has, one
    // that it lacks, the three characters with a meaning in RTF (braces and backslash), and one
    // outside the basic plane, which QString holds as two units.
    QTextCursor(&doc).insertText(QStringLiteral("中☃{\\}a\u00e9\U0001F600"));
    const QByteArray rtf = rtf::write(doc);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg936"));
    EXPECT_TRUE(rtf.contains("\\'d6\\'d0")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\u9731?")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\{\\\\\\}a"));
    EXPECT_TRUE(rtf.contains("\\u-10179?\\u-8704?")) << rtf.constData(); // a surrogate pair
    QTextDocument again;
    rtf::read(rtf, again);
    EXPECT_EQ(again.toPlainText(), doc.toPlainText());

    // Another code page: the Cyrillic letter as a byte, the Chinese as \uN.
    rtf::WriteOptions cyr;
    cyr.codePage = 1251;
    QTextDocument d2;
    QTextCursor(&d2).insertText(QStringLiteral("Ж中"));
    const QByteArray rtf2 = rtf::write(d2, cyr);
    EXPECT_TRUE(rtf2.contains("\\ansicpg1251"));
    // C6 is Ж in 1251, which has no 中, so that one is written by its number, 0x4E2D = 20013.
    EXPECT_TRUE(rtf2.contains("\\'c6\\u20013?")) << rtf2.constData();
    QTextDocument again2;
    // No code page is passed here although the system's is 936: the \ansicpg1251 in the bytes has
    // to win, or C6 would not come back as Ж.
    rtf::read(rtf2, again2);
    EXPECT_EQ(again2.toPlainText(), QStringLiteral("Ж中"));
}

// These pictures have a name of the caller's own rather than one from the reader, so the writer
// has to find them through the document's resources. The same image is put in twice, first without
// a size and then with one.
TEST(RtfWrite, PicturesOfADocumentMadeByHand)
{
    QTextDocument doc;
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));
    doc.addResource(QTextDocument::ImageResource, QUrl("mem:a"), image);
    QTextCursor c(&doc);
    c.insertText("x");
    QTextImageFormat f;
    f.setName("mem:a");
    c.insertImage(f); // no shown size: the picture's own
    f.setWidth(30);
    f.setHeight(20);
    c.insertImage(f);
    QTextDocument again;
    roundTrip(doc, again);
    const auto p = pictures(again);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].shown, QSize(3, 2));
    EXPECT_EQ(p[1].shown, QSize(30, 20));
    // PNG is lossless, so the colour must come back exactly. (2, 1) is the last pixel of the 3 x 2
    // image, which stays at that size although it is shown at 30 x 20.
    EXPECT_EQ(p[1].image.pixel(2, 1), qRgba(10, 20, 30, 255));
}

TEST(RtfHostile, FailsCleanlyWithinBounds)
{
    struct Case {
        const char *name;
        QByteArray rtf;
        QString text; // the text read (pictures left out)
    };
    // A PNG header that declares 60000 x 60000.
    const QByteArray ihdr = QByteArray::fromHex("49484452"
                                                "0000ea60"
                                                "0000ea60"
                                                "0802000000");
    // The chunk length 0x0d counts the 13 data bytes and leaves out the type "IHDR", while the
    // checksum covers both, hence crc32(ihdr) below. With a wrong checksum a decoder could refuse
    // the header for that, and the declared size would not be put to the test.
    QByteArray hugePng = QByteArray::fromHex("89504e470d0a1a0a0000000d") + ihdr;
    // QByteArray::number() drops leading zeros, so the checksum is filled up to eight digits;
    // otherwise fromHex() would give too few bytes.
    hugePng += QByteArray::fromHex(QByteArray::number(crc32(ihdr), 16).rightJustified(8, '0'));
    // A DIB header that declares 60000 x 60000 and holds no bits.
    QByteArray hugeDib = QByteArray::fromHex("28000000"
                                             "60ea0000"
                                             "60ea0000"
                                             "0100"
                                             "1800");
    // The 16 bytes above and these 24 zeros make up the 40 bytes that the header declares as its
    // own size.
    hugeDib += QByteArray(24, 0);
    QByteArray junk = "{\\rtf1 ";
    // 7919 is odd, so i * 7919 runs through all 256 byte values in each stretch of 256 turns,
    // braces and backslashes included. The bytes are the same on each run, so a failure can be
    // repeated.
    for (int i = 0; i < 20000; ++i)
        junk += char((i * 7919) % 256);
    const Case cases[] = {
        {"deep nesting", "{\\rtf1 a" + QByteArray(100000, '{') + "b" + QByteArray(100000, '}') + "c}", "ac"},
        {"2 GB of \\bin declared", "{\\rtf1 a{\\pict\\pngblip\\bin2147483647 xyz}}", "a"},
        {"huge PNG", "{\\rtf1 a{\\pict\\pngblip\\picw60000\\pich60000 " + hugePng.toHex() + "}b}", "ab"},
        {"huge DIB", "{\\rtf1 a{\\pict\\dibitmap0\\picw60000\\pich60000 " + hugeDib.toHex() + "}b}", "ab"},
        {"huge device bitmap", "{\\rtf1 a{\\pict\\wbitmap0\\picw60000\\pich60000\\wbmbitspixel32 00}b}",
         "ab"},
        {"unclosed", "{\\rtf1 a{\\b b", "ab"},
        {"too many closed", "{\\rtf1 a}}}b", "a"},
        {"huge numbers",
         "{\\rtf1\\fs99999999999999\\li-99999999999 x\\uc99999999\\u99999999 abcdefghijklmnopqrstuvwxyz}",
         "xqrstuvwxyz"},
        {"not rtf", QByteArray("\x00\xff\x01junk", 7), QString()},
        {"binary junk", junk, QStringLiteral("*")},
    };
    for (const Case &c : cases) {
        QTextDocument doc;
        QElapsedTimer t;
        t.start();
        const rtf::ReadResult r = rtf::read(c.rtf, doc);
        EXPECT_LT(t.elapsed(), 2000) << c.name;
        // The expectation hangs on the case's name, so renaming "not rtf" breaks it. The binary
        // junk counts as RTF because it begins with the RTF signature.
        EXPECT_EQ(r.isRtf, QByteArray(c.name) != "not rtf") << c.name;
        if (r.isRtf && c.text != QStringLiteral("*")) { // "*": any text
            EXPECT_EQ(doc.toPlainText().remove(QChar::ObjectReplacementCharacter), c.text) << c.name;
        }
        // The limits hold for the shown size as well as the stored pixels, since a huge empty box
        // would burden the layout too. 64 * 1024 * 1024 is the default maxPicturePixels, which
        // 60000 x 60000, 3.6 thousand million pixels, far exceeds.
        for (const auto &p : pictures(doc)) {
            EXPECT_LE(p.shown.width(), 16384) << c.name;
            EXPECT_LE(qint64(p.image.width()) * p.image.height(), 64LL * 1024 * 1024) << c.name;
        }
    }
    QTextDocument doc;
    // From here on cases are picked by index: 0 is the deep nesting, 1 the \bin, 2 the huge PNG
    // and 5 the unclosed groups. New cases belong at the end of the table, or these numbers must
    // follow.
    EXPECT_TRUE(rtf::read(cases[0].rtf, doc).depthCapped);
    EXPECT_TRUE(rtf::read(cases[1].rtf, doc).binTruncated);
    EXPECT_EQ(rtf::read(cases[2].rtf, doc).placeholders, 1);
    EXPECT_EQ(pictures(doc)[0].shown, QSize(2048, 2048)); // the declared size, clamped
    EXPECT_TRUE(rtf::read(cases[5].rtf, doc).unbalanced);
}

TEST(RtfHostile, MetafilesWithinTimeAndMemory)
{
    // Packs the values as 16-bit little-endian words, the unit in which metafile records are built
    // and measured.
    auto words = [](std::initializer_list<int> ws) {
        QByteArray b;
        for (int w : ws) {
            char two[2];
            qToLittleEndian<qint16>(qint16(w), two);
            b.append(two, 2);
        }
        return b;
    };
    // A record's size counts 16-bit words and includes the size field itself, which is two of
    // them. A rectangle has its function word and four parameters, 5 words, and so the size 7.
    auto record = [&](int function, std::initializer_list<int> params) {
        QByteArray body = words({function}) + words(params);
        QByteArray size(4, 0);
        qToLittleEndian<quint32>(quint32(body.size() / 2 + 2), size.data());
        return size + body;
    };
    // Builds an 18-byte header, the 9 words that its second field states, then the records and an
    // end record of function 0. The total file size is left at zero, and the largest record size
    // is taken from the caller, so that a test can declare a false one.
    auto metafile = [&](const QByteArray &records, quint32 maxRecord) {
        QByteArray h = words({1, 9, 0x300}) + QByteArray(4, 0) + words({1});
        QByteArray m(4, 0);
        qToLittleEndian<quint32>(maxRecord, m.data());
        return h + m + words({0}) + records + record(0, {});
    };
    // 10,000 rectangles over a window drawn 4096 x 4096: drawn smaller, in time.
    QByteArray many = record(0x020C, {100, 100}) + record(0x02FC, {0, 0xFF, 0, 0}) + record(0x012D, {0});
    // Each rectangle covers the whole 100 x 100 window. At 4096 x 4096 that is 16.8 million
    // pixels, ten thousand times over, from only 140 KB of records, so a cap on the input's size
    // alone would not bound the time.
    for (int i = 0; i < 10000; ++i)
        many += record(0x041B, {100, 100, 0, 0});
    // A header that declares a record of 2.5 GB.
    const QByteArray huge = metafile(record(0x041B, {100, 100, 0, 0}), 0x50000000u);
    // The size field counts words, so 0x50000000 stands for 2.5 GB, while the longest record in
    // that file has 7 words. Memory must not be set aside on the strength of the header.
    struct Case {
        const char *name;
        QByteArray wmf;
    } cases[] = {{"many records", metafile(many, 7)}, {"huge record declared", huge}};
    for (const Case &c : cases) {
        QElapsedTimer t;
        t.start();
        QTextDocument doc;
        // 61440 twips at 15 to a pixel are 4096, so the goal asks for a 4096 x 4096 picture.
        rtf::read("{\\rtf1{\\pict\\wmetafile8\\picwgoal61440\\pichgoal61440 " + c.wmf.toHex() + "}}", doc);
        EXPECT_LT(t.elapsed(), 3000) << c.name;
        const auto p = pictures(doc);
        ASSERT_EQ(p.size(), 1u) << c.name;
        // 1 << 20 pixels is the area of 1024 x 1024, a sixteenth of the size asked for. A picture
        // that could not be drawn has a null image of 0 x 0 and passes as well; what matters here
        // is the bound.
        EXPECT_LE(qint64(p[0].image.width()) * p[0].image.height(), 1LL << 20) << c.name;
    }
}

TEST(RtfHostile, PicturesOfOneDocumentShareOneBudget)
{
    // A PNG of 1000 x 1000 (a megapixel) seven times against a budget of five.
    QImage image(1000, 1000, QImage::Format_Mono);
    image.fill(0);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    QImageWriter(&buf, "PNG").write(image);
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < 7; ++i)
        rtf += "{\\pict\\pngblip\\picw1000\\pich1000 " + png.toHex() + "}";
    rtf += "}";
    rtf::ReadOptions opt;
    // The budget is inclusive: the fifth picture brings the sum to exactly 5,000,000 and is still
    // decoded, the sixth and seventh would pass it and become empty boxes. All seven keep their
    // place in the text.
    opt.maxDocumentPixels = 5'000'000;
    QTextDocument doc;
    const rtf::ReadResult r = rtf::read(rtf, doc, opt);
    EXPECT_EQ(r.pictures, 5) << png.size();
    EXPECT_EQ(r.placeholders, 2);
    EXPECT_EQ(pictures(doc).size(), 7u);
}

namespace {

// The document as comparable runs: each block's formats, its list, and its
// characters in runs of one format (pictures by their name, size and pixels).
struct BlockRuns {
    QString text;
    QTextBlockFormat blockFormat;
    // The format of the block itself, which new text in it would take. An empty paragraph has no
    // runs, so this is the one place where a wrong font or size in it shows up.
    QTextCharFormat charFormat;
    bool listed = false;
    int listIndex = -1;
    std::vector<std::pair<QString, QTextCharFormat>> runs;
    std::vector<QImage> images;
    // Compares the members in order, and the images by their pixels, so contentOf() may be used on
    // two separate documents.
    bool operator==(const BlockRuns &) const = default;
};

std::vector<BlockRuns> contentOf(const QTextDocument &doc)
{
    std::vector<BlockRuns> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        BlockRuns r;
        r.text = b.text();
        r.blockFormat = b.blockFormat();
        // The index is a number inside one document, so equal lists in two documents may have
        // different ones.
        r.blockFormat.clearProperty(QTextFormat::ObjectIndex); // which list: compared below
        r.charFormat = b.charFormat();
        r.listed = b.textList() != nullptr;
        r.listIndex = r.listed ? int(b.textList()->itemNumber(b)) : -1;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Joins neighbouring pieces of one format, so that a document changed in parts
            // compares equal to one read in full however their text is cut into fragments. A
            // picture's resource name is part of its format, so both ways of reading must also
            // name the pictures alike.
            if (!r.runs.empty() && r.runs.back().second == f.charFormat())
                r.runs.back().first += f.text();
            else
                r.runs.emplace_back(f.text(), f.charFormat());
            if (f.charFormat().isImageFormat())
                r.images.push_back(
                    doc.resource(QTextDocument::ImageResource, QUrl(f.charFormat().toImageFormat().name()))
                        .value<QImage>());
        }
        out.push_back(std::move(r));
    }
    return out;
}

// Gives a whole \pict group for pasting into a body. The goal of 90 x 60 twips is 6 x 4 pixels,
// the image's own size, so two pictures made here differ in their colour alone.
QByteArray pngPicture(QColor colour)
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return "{\\pict\\pngblip\\picw6\\pich4\\picwgoal90\\pichgoal60 " + png.toHex() + "}";
}

} // namespace

TEST(RtfUpdate, AChangedTextGivesTheDocumentOfAFullReadAndKeepsTheBlocksThatStayed)
{
    // The head sets the tables and the starting font apart from the body, so a case can change the
    // colour table while the text after it stays byte for byte the same.
    const QByteArray head = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                            "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\f0\\fs24 ";
    const QByteArray otherHead = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                                 "{\\colortbl;\\red0\\green128\\blue0;\\red0\\green0\\blue255;}\\f0\\fs24 ";
    const QByteArray red = pngPicture(Qt::red), blue = pngPicture(Qt::blue);
    // \cf1 stays in force until \cf2, since \pard resets the paragraph and not the characters. A
    // changed first colour therefore touches nearly all paragraphs. The long lines near the end
    // make the body large enough that one replaced paragraph stays well under half of it.
    const QByteArray body = "First {\\b bold}\\par "
                            "\\cf1 Second in red\\par "
                            "\\par "
                            "\\pard\\qc\\sl360\\slmult1 Third {\\i slanted}\\par "
                            "\\pard\\par "
                            "\\f1\\fs36 Fourth " +
                            red +
                            " after it\\par "
                            "\\f0\\fs24 More text of the same kind, and more of it\\par "
                            "Some more text of the same kind, and more of it\\par "
                            "Yet more text of the same kind, and more of it\\par "
                            "\\cf2 Last";
    // Replaces the first occurrence of from in a copy of the body, so a pattern must be long
    // enough to hit the intended place first.
    const auto with = [&](const char *from, const QByteArray &to) {
        QByteArray s = body;
        const qsizetype at = s.indexOf(from);
        EXPECT_GE(at, 0) << from;
        return s.replace(at, qsizetype(qstrlen(from)), to);
    };
    struct Case {
        const char *name;
        QByteArray before, after;
        bool small; // only the changed paragraphs are put in again
    };
    // The list case expects more than the changed paragraph to be put in again: "Too" with its
    // mark is 4 of 14 characters and would count as small. The mark added at the end merely closes
    // the last paragraph, so the document stays the same there.
    const Case cases[] = {
        {"a word in the middle", head + body + "}", head + with("Second", "Altered") + "}", true},
        {"the first paragraph", head + body + "}", head + with("First", "Changed") + "}", true},
        {"the last paragraph, without its mark", head + body + "}", head + with("Last", "Final") + "}", true},
        {"a paragraph added", head + body + "}",
         head + with("\\par \\par ", "\\par New one\\par \\par ") + "}", true},
        {"a paragraph taken out", head + body + "}", head + with("\\par \\par ", "\\par ") + "}", true},
        {"an empty paragraph filled", head + body + "}",
         head + with("\\pard\\par ", "\\pard Filled\\par ") + "}", true},
        {"the last run's format before an empty paragraph", head + body + "}",
         head + with("{\\i slanted}", "{\\b slanted}") + "}", true},
        {"a paragraph format", head + body + "}", head + with("\\qc\\sl360", "\\qr\\sl480") + "}", true},
        {"a picture replaced", head + body + "}", head + with(red.constData(), blue) + "}", true},
        {"the colour table", head + body + "}", otherHead + body + "}", false},
        {"a paragraph mark at the end", head + body + "}", head + body + "\\par }", true},
        {"list paragraphs",
         head + "{\\pntext x}{\\*\\pn\\pnlvlblt}One\\par {\\*\\pn\\pnlvlblt}Two\\par Three}",
         head + "{\\pntext x}{\\*\\pn\\pnlvlblt}One\\par {\\*\\pn\\pnlvlblt}Too\\par Three}", false},
        {"the same text", head + body + "}", head + body + "}", true},
        {"plain text before", "plain words", head + body + "}", false},
        {"plain text after", head + body + "}", "plain\nwords", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        // A document that keeps an undo history is read in full each time, so without this line
        // none of the small cases could hold.
        doc.setUndoRedoEnabled(false);
        doc.documentLayout(); // changes are signalled to a layout
        rtf::ReadMemo memo;
        rtf::update(c.before, doc, memo);
        int added = 0;
        const QMetaObject::Connection counting = QObject::connect(
            &doc, &QTextDocument::contentsChange, [&](int, int, int chars) { added += chars; });
        const rtf::ReadResult changed = rtf::update(c.after, doc, memo);
        // Ends the counting before the way back below, so that added stands for the one change
        // from before to after.
        QObject::disconnect(counting);
        QTextDocument full;
        const rtf::ReadResult whole = rtf::read(c.after, full);
        // The counts describe the whole text, so they must match a full read even when the
        // pictures lie in paragraphs that were left alone.
        EXPECT_EQ(changed.pictures, whole.pictures);
        EXPECT_EQ(changed.isRtf, whole.isRtf);
        EXPECT_TRUE(contentOf(doc) == contentOf(full));
        EXPECT_EQ(doc.toPlainText(), full.toPlainText());
        // Holds in both directions: a small change must put in fewer than half of the characters,
        // and the others at least half. This catches an update that quietly falls back to a full
        // read, which the content checks could not see.
        EXPECT_EQ(added < full.characterCount() / 2, c.small) << added;
        // And back again.
        rtf::update(c.before, doc, memo);
        // The reverse update starts from the memo of the second read, so it shows that the memo
        // was renewed and not left at the first text. It also turns added paragraphs into removed
        // ones.
        QTextDocument back;
        rtf::read(c.before, back);
        EXPECT_TRUE(contentOf(doc) == contentOf(back));
    }
}

TEST(RtfUpdate, TellsWhichBlocksItReplaced)
{
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    rtf::ReadMemo memo;
    rtf::update("{\\rtf1\\ansi One\\par Two\\par Three\\par Four}", doc, memo);
    // The memo was empty, so there was nothing to compare with and the whole document counts as
    // replaced.
    EXPECT_TRUE(memo.lastChange().whole);
    rtf::update("{\\rtf1\\ansi One\\par Too\\par New\\par Three\\par Four}", doc, memo);
    // Taken as a copy because lastChange() returns a reference into the memo, which the next
    // update overwrites. "One" is common to both starts and "Three", "Four" to both ends, so block
    // 1 gives way to the two blocks "Too" and "New".
    const rtf::ReadChange c = memo.lastChange();
    EXPECT_FALSE(c.whole);
    EXPECT_EQ(c.first, 1);
    EXPECT_EQ(c.removed, 1);
    EXPECT_EQ(c.added, 2);
    rtf::update("{\\rtf1\\ansi One\\par Too\\par New\\par Three\\par Four}", doc, memo);
    // The same text again is not a whole change but an empty one, with nothing removed and nothing
    // added, so a caller can leave its own per-block data as it is.
    EXPECT_FALSE(memo.lastChange().whole);
    EXPECT_EQ(memo.lastChange().removed + memo.lastChange().added, 0);
}

// Goes through the conditions for a partial update one at a time: no undo history, no change made
// by others, and the same document. When one of them fails, the result must still be that of
// read().
TEST(RtfUpdate, ADocumentChangedBehindTheMemoOrKeepingUndoIsReadInFull)
{
    const QByteArray a = "{\\rtf1\\ansi One\\par Two\\par Three}",
                     b = "{\\rtf1\\ansi One\\par Too\\par Three}";
    QTextDocument doc;
    doc.documentLayout();
    rtf::ReadMemo memo;
    rtf::update(a, doc, memo); // undo kept: every read is a full one
    int added = 0;
    QObject::connect(&doc, &QTextDocument::contentsChange, [&](int, int, int chars) { added += chars; });
    rtf::update(b, doc, memo);
    // Undo is on by default, so the whole text is put in although one word differs.
    // characterCount() includes the final separator, which need not be signalled as added: 14 - 1
    // = 13 characters of "One", "Too" and "Three" with their separators.
    EXPECT_GE(added, doc.characterCount() - 1);

    doc.setUndoRedoEnabled(false);
    rtf::update(a, doc, memo);
    // The typed text lands in the first paragraph, which is the same in a and b. A partial update
    // would replace the second one alone and leave "typed " standing.
    QTextCursor(&doc).insertText(QStringLiteral("typed "));
    rtf::update(b, doc, memo);
    QTextDocument full;
    rtf::read(b, full);
    EXPECT_TRUE(contentOf(doc) == contentOf(full));

    // A change that keeps the document's length.
    rtf::update(a, doc, memo);
    // "One" takes positions 0 to 2 and "Two" 4 to 6, with separators at 3 and 7, so "Three" starts
    // at 8. Swapping one character leaves the length as it was, so a comparison of lengths cannot
    // notice it; the document's revision has to.
    QTextCursor typed(&doc);
    typed.setPosition(8); // "Three" -> "!hree", a paragraph the change leaves alone
    typed.setPosition(9, QTextCursor::KeepAnchor);
    typed.insertText(QStringLiteral("!"));
    rtf::update(b, doc, memo);
    EXPECT_TRUE(contentOf(doc) == contentOf(full));
    EXPECT_EQ(doc.toPlainText(), full.toPlainText());

    QTextDocument other;
    // With undo off here too, being another document is the one thing that rules out a partial
    // update. The memo holds a different text, for doc, while other is still empty.
    other.setUndoRedoEnabled(false);
    rtf::update(a, other, memo); // another document: read in full
    EXPECT_EQ(other.toPlainText(), QStringLiteral("One\nTwo\nThree"));
}
