// Characters printed from the cached masks against the picture's own print:
// the same pixels, fore colour and position, for fonts, sizes and styles the
// documents use, at positions inside and across every edge, a second
// character printed over the first, and after the font changes.
#include "render/textdraw.h"

#include "platform/context.h"
#include "render/picturebox.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

namespace {

using namespace qm;

struct FontCase {
    const char *name;
    double points;
    bool bold, italic, underline, strike;
};

const FontCase Fonts[] = {
    {"Arial", 9, false, false, false, false},      {"Arial", 23, true, false, false, false},
    {"SimSun", 17, false, false, false, false},     {"宋体", 36, false, true, false, false},
    {"黑体", 12, true, false, true, false},         {"Times New Roman", 48, false, false, false, true},
    {"Courier New", 11, false, true, true, true},   {"Arial", 100, true, true, false, false},
    {"SimSun", 200, false, false, true, false},     {"No Such Font Here", 15, false, false, false, false},
};

const QString Chars = QStringLiteral("AgW 1|中文测试。，jQ@\t\u00e9\u0000");

void setFont(PictureBox &b, const FontCase &f)
{
    b.setFontSize(f.points);
    b.setFontName(QString::fromUtf8(f.name));
    b.setFontBold(f.bold);
    b.setFontItalic(f.italic);
    b.setFontUnderline(f.underline);
    b.setFontStrikethru(f.strike);
}

// The old way: fore colour, position and one print of the character.
void printFresh(PictureBox &b, QChar ch, int x, int y, ColorRef c)
{
    b.setForeColor(c);
    b.setCurrentX(x);
    b.setCurrentY(y);
    b.print(QString(ch), false);
}

int differing(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(TextGlyphMask, CachedCharactersPrintThePixelsOfAFreshPrint)
{
    ctx().reset();
    const int W = 160, H = 120;
    for (const FontCase &f : Fonts) {
        PictureBox fresh(W, H), cached(W, H);
        fresh.setBackColor(0x336699);
        cached.setBackColor(0x336699);
        setFont(fresh, f);
        setFont(cached, f);
        const int em = fresh.textHeight(QStringLiteral("A"));
        const std::vector<std::pair<int, int>> places = {
            {5, 5}, {W / 3, H / 4}, {-em / 2, 10}, {10, -em / 2}, {W - em / 3, 20}, {30, H - em / 3},
            {-3 * em, -3 * em}, {W + 2, H + 2}, {-1000000, 5}, {W - 1, H - 1}};
        int k = 0;
        for (const QChar ch : Chars) {
            for (const auto &[x, y] : places) {
                const ColorRef c = (k++ % 3 == 0) ? 0x0000FF : (k % 3 == 1 ? 0x000001 : 0xFFFFFF);
                printFresh(fresh, ch, x, y, c);
                QM_Text_PrintChar(cached, ch, x, y, c);
                ASSERT_EQ(cached.currentX(), fresh.currentX()) << f.name << ' ' << f.points;
                ASSERT_EQ(cached.currentY(), fresh.currentY());
                ASSERT_EQ(cached.foreColor(), fresh.foreColor());
            }
            // A second time from the cache, over what the first drew.
            printFresh(fresh, ch, 7, 9, 0x00FF00);
            QM_Text_PrintChar(cached, ch, 7, 9, 0x00FF00);
            ASSERT_EQ(differing(fresh.image(), cached.image()), 0)
                << f.name << ' ' << f.points << " char U+" << std::hex << int(ch.unicode());
        }
        // The masks stood in for the prints (not all of them the slow way).
        int exact = 0;
        for (const auto &font : ctx().get<TextGlyphMaskState>().fonts)
            for (const TextGlyphMask &m : font)
                exact += m.exact && !m.runs.empty();
        EXPECT_GT(exact, 0) << f.name << ' ' << f.points;
        ctx().get<TextGlyphMaskState>().fonts.clear();
    }
}

TEST(TextGlyphMask, OpaqueTextAClipAndLineBreaksPrintAsBefore)
{
    ctx().reset();
    const int W = 120, H = 80;
    PictureBox fresh(W, H), cached(W, H);
    for (PictureBox *b : {&fresh, &cached}) {
        b->setBackColor(0xFFFFFF);
        b->setFontSize(20);
        b->setFontName(QStringLiteral("Arial"));
    }
    auto same = [&](QChar ch, int x, int y, ColorRef c) {
        printFresh(fresh, ch, x, y, c);
        QM_Text_PrintChar(cached, ch, x, y, c);
        EXPECT_EQ(cached.currentX(), fresh.currentX());
        EXPECT_EQ(cached.currentY(), fresh.currentY());
        EXPECT_EQ(differing(fresh.image(), cached.image()), 0);
    };
    // Warm the cache first, then print opaquely and clipped.
    same(u'B', 3, 3, 0xFF0000);
    fresh.setFontTransparent(false);
    cached.setFontTransparent(false);
    same(u'B', 30, 10, 0x00FF00);
    fresh.setFontTransparent(true);
    cached.setFontTransparent(true);
    fresh.setClip(QRegion(0, 0, 50, 40));
    cached.setClip(QRegion(0, 0, 50, 40));
    same(u'B', 40, 30, 0x0000FF);
    fresh.setClip(QRegion());
    cached.setClip(QRegion());
    same(QChar(10), 60, 20, 0);
    same(QChar(13), 60, 20, 0);
    // The same character in another font is not the cached one.
    fresh.setFontSize(40);
    cached.setFontSize(40);
    same(u'B', 60, 20, 0x123456);
    fresh.setFontBold(true);
    cached.setFontBold(true);
    same(u'B', 10, 30, 0x654321);
}

} // namespace
