#pragma once
// Helpers of the text and clock drawing tests: pinned fonts, attribute
// strings with named columns, and pixel look-ups on pictures.
#include "layout/layoutmodel.h"
#include "render/picturebox.h"

#include <QFontDatabase>
#include <QImage>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

namespace qm::test {

// Registers the Latin and CJK fonts by file so that every run measures the
// same glyphs ("Arial" maps to Liberation Sans).
inline void pinFonts()
{
    static const bool done = [] {
        QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"));
        QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"));
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"));
        return true;
    }();
    (void)done;
}

// value as width digits with leading zeros; a negative value keeps its sign in front.
inline QString digits(int value, int width)
{
    if (value < 0)
        return u'-' + QStringLiteral("%1").arg(-value, width - 1, 10, QLatin1Char('0'));
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

inline QString hex8(ColorRef c)
{
    return QStringLiteral("%1").arg(quint32(c), 8, 16, QLatin1Char('0')).toUpper();
}

// The font block of a text item.
struct FontParams {
    const char *name = "Arial";
    int size = 24;
    bool bold = true;
    ColorRef colour = 0x0000FF; // red
    ColorRef second = Color_None;
    bool outline = false;
    int hAlign = 0, vAlign = 0;
    int lineGap = 0, charGap = 0;
    int gradShape = 0, gradColours = 0;
};

inline QString fontBlock(const FontParams &f)
{
    QString s(100, u' ');
    setColumns(s, 1, 20, fixedWidth(QString::fromLatin1(f.name), 20));
    setColumns(s, 21, 3, digits(f.size, 3));
    setColumns(s, 24, 3, f.bold ? QStringLiteral("100") : QStringLiteral("000"));
    setColumns(s, 28, 8, hex8(f.colour));
    setColumns(s, 36, 8, hex8(f.second));
    setColumns(s, 44, 1, f.outline ? QStringLiteral("1") : QStringLiteral("0"));
    setColumns(s, 45, 1, QString::number(f.hAlign));
    setColumns(s, 46, 1, QString::number(f.vAlign));
    setColumns(s, 47, 4, digits(f.lineGap, 4));
    setColumns(s, 51, 4, digits(f.charGap, 4));
    setColumns(s, 55, 2, digits(f.gradShape, 2));
    setColumns(s, 57, 2, digits(f.gradColours, 2));
    setColumns(s, 59, 1, QStringLiteral("0"));
    return s;
}

// An attribute string of `width` blanks with columns written in.
inline QString columnsText(int width, std::initializer_list<std::pair<int, QString>> fields)
{
    QString s(width, u' ');
    for (const auto &[col, text] : fields)
        setColumns(s, col, int(text.size()), text);
    return s;
}

// The bounding box of the pixels of exactly that colour (empty when none).
inline QRect inkRect(const QImage &img, ColorRef c, const QRect &within = QRect())
{
    const QRgb want = rgbFromColorRef(c) & 0xFFFFFFu;
    const QRect r = within.isNull() ? img.rect() : within.intersected(img.rect());
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFFu) == want) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x0 == INT_MAX ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

inline int countColour(const QImage &img, ColorRef c)
{
    const QRgb want = rgbFromColorRef(c) & 0xFFFFFFu;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFFu) == want)
                ++n;
    return n;
}

// The bounding box of every pixel that differs from the background colour.
inline QRect changedRect(const QImage &img, ColorRef background)
{
    const QRgb bg = rgbFromColorRef(background) & 0xFFFFFFu;
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFFu) != bg) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x0 == INT_MAX ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

inline ColorRef pixelAt(const PictureBox &box, int x, int y)
{
    return box.point(x, y);
}

} // namespace qm::test
