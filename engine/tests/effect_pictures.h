#pragma once
// Small labelled pictures for the effect tests. Every pixel of a test
// picture carries where it came from: a source number (one per picture) and
// its own row and column, so a transferred pixel can be traced back.
#include "render/picturebox.h"

#include <QString>
#include <QStringList>

namespace qm::test {

// The colour of pixel (x, y) of source `id` (x, y below 256, id below 256).
inline ColorRef sourcePixel(int id, int x, int y)
{
    return ColorRef((id << 16) | (y << 8) | x);
}

// Fills a picture with the pixels of source `id`.
inline void fillSource(PictureBox &p, int id)
{
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            p.pset(x, y, sourcePixel(id, x, y));
}

// The label of one pixel: the source's letter with the source row (or
// column, byColumn) it came from, "?" when it matches no source.
inline QString pixelLabel(ColorRef c, const QString &letters, bool byColumn)
{
    const int id = (c >> 16) & 0xFF, y = (c >> 8) & 0xFF, x = c & 0xFF;
    if (id < 1 || id > letters.size())
        return QStringLiteral("?");
    return letters.at(id - 1) + QString::number(byColumn ? x : y);
}

// One label per row of (left, top, width, height): the row's source row when
// every pixel of the row comes from the same source row and from its own
// column, otherwise "mixed". Sources 1, 2, ... are named by `letters`.
inline QStringList rowLabels(const PictureBox &p, const QString &letters, int left = 0, int top = 0,
                             int width = -1, int height = -1)
{
    if (width < 0)
        width = p.width() - left;
    if (height < 0)
        height = p.height() - top;
    QStringList out;
    for (int y = top; y < top + height; ++y) {
        const ColorRef first = p.point(left, y);
        QString label = pixelLabel(first, letters, false);
        const int dx = (first & 0xFF) - left;
        for (int x = left; x < left + width; ++x) {
            const ColorRef c = p.point(x, y);
            if ((c & 0xFFFF00) != (first & 0xFFFF00) || (c & 0xFF) - x != dx)
                label = QStringLiteral("mixed");
        }
        out << label;
    }
    return out;
}

// The same by column: each column's source column.
inline QStringList columnLabels(const PictureBox &p, const QString &letters, int left = 0, int top = 0,
                                int width = -1, int height = -1)
{
    if (width < 0)
        width = p.width() - left;
    if (height < 0)
        height = p.height() - top;
    QStringList out;
    for (int x = left; x < left + width; ++x) {
        const ColorRef first = p.point(x, top);
        QString label = pixelLabel(first, letters, true);
        const int dy = ((first >> 8) & 0xFF) - top;
        for (int y = top; y < top + height; ++y) {
            const ColorRef c = p.point(x, y);
            if ((c & 0xFF00FF) != (first & 0xFF00FF) || ((c >> 8) & 0xFF) - y != dy)
                label = QStringLiteral("mixed");
        }
        out << label;
    }
    return out;
}

// Labels written compactly: "a0 a1 b0".
inline QStringList labels(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace qm::test
