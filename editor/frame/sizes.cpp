/*
 * Turns size texts into points, points into stored columns, and sizes back into list rows. Dot and
 * type-size entries share one index, 0 to 22, so the point tables, the language texts and the row
 * numbers must stay in the same order. The three searches by size walk that index upwards and
 * return the first match. Outside a Chinese language the type sizes are not listed, and the point
 * rows start at 7 instead of 23.
 */
#include "editor/frame/sizes.h"

#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "services/lang.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qm::editor {

namespace {

// The dot heights and the points they stand for.
constexpr std::array<const char *, Size_DotRows> kDotTexts{"16", "24", "32", "48", "64", "80", "128"};
constexpr std::array<double, Size_DotRows> kDotPoints{12, 18, 23, 35, 47, 60, 96};
// The points of texts 732 .. 747.
constexpr std::array<double, Size_ChineseRows> kChinesePoints{36, 32, 28,   24, 21, 18, 16, 15,
                                                              14, 12, 10.5, 9,  8,  7,  6,  5.25};
constexpr std::array<const char *, Size_PointRows> kPointTexts{
    "5",  "5.5", "6.5", "7.5", "8",  "9",  "10", "10.5", "11",  "12",  "14",  "16",  "18",
    "20", "22",  "24",  "26",  "28", "36", "48", "72",   "100", "150", "200", "250", "300"};

// Points of the dot and type-size entries, in the order a text is compared.
double entryPoints(int i)
{
    // Entry 17 is type size 17 - 7 = 10, which holds 10.5 points; entryText gives it text 732 + 10
    // = 742.
    return i < Size_DotRows ? kDotPoints.at(size_t(i)) : kChinesePoints.at(size_t(i - Size_DotRows));
}

QString entryText(int i)
{
    if (i < Size_DotRows)
        return QString::fromLatin1(kDotTexts.at(size_t(i))) + QM_ProPlay_Lang_Text(Text_SizeLattice);
    return QM_ProPlay_Lang_Text(Text_SizeChineseFirst + (i - Size_DotRows));
}

// The stored whole value of an entry (halves away from zero: 10.5 is 11, 5.25 is 5).
int32_t storedValue(int i)
{
    return int32_t(std::round(entryPoints(i)));
}

} // namespace

bool Size_Chinese(int32_t langNumber)
{
    return langNumber == 1028 || langNumber == 2052 || langNumber == 3076;
}

bool Size_Chinese()
{
    return Size_Chinese(lang().Sys_Lang[0]);
}

QStringList Size_Rows()
{
    QStringList rows;
    const int entries = Size_Chinese() ? Size_DotRows + Size_ChineseRows : Size_DotRows;
    for (int i = 0; i < entries; ++i)
        rows << entryText(i);
    for (const char *t : kPointTexts)
        rows << QString::fromLatin1(t);
    return rows;
}

double Size_RowPoints(int row)
{
    const int entries = Size_Chinese() ? Size_DotRows + Size_ChineseRows : Size_DotRows;
    if (row < 0)
        return 0;
    if (row < entries)
        return entryPoints(row);
    // The same row means different sizes by language: row 30 is 30 - 23 = 7, "10.5", in a Chinese
    // language, but 30 - 7 = 23, "200", in another.
    row -= entries;
    if (row < Size_PointRows)
        return QString::fromLatin1(kPointTexts.at(size_t(row))).toDouble();
    return 0;
}

SizePick Size_Pick(const QString &text)
{
    SizePick pick;
    for (int i = 0; i < Size_DotRows + Size_ChineseRows; ++i) {
        // The whole text has to match, so "16 lattice" gives 12 points while a plain "16" falls
        // through to its number, 16.
        if (text == entryText(i)) {
            pick.points = entryPoints(i);
            return pick;
        }
    }
    const double v = textValue(text);
    if (v == 0 || !std::isfinite(v)) {
        // A value that is no finite number stands for no size at all.
        pick.points = 12;
        pick.defaulted = true;
        return pick;
    }
    // No limit applies here: "2000" stays 2000 until Size_Stored holds it at "999" or
    // Size_BoxPoints at 1638.
    pick.points = v;
    return pick;
}

QString Size_Stored(double points)
{
    // NaN would pass through the clamp, and its cast to an integer is undefined, so it is stored
    // as "000". The clamp does the same service for infinities.
    if (std::isnan(points))
        points = 0;
    // Beyond the field the value is held at its largest (or smallest).
    const double r = std::round(std::clamp(points, -1e6, 1e6));
    return col::digits(int64_t(r), 3);
}

void Size_Store(QString &fileFont, double points)
{
    col::put(fileFont, 21, 3, Size_Stored(points));
}

double Size_BoxPoints(double points)
{
    if (std::isnan(points))
        return 12;
    return std::clamp(points, 1.0, 1638.0);
}

// Point rows are not searched, so 36 finds row 7 in a Chinese language and -1 elsewhere.
int Size_StoredRow(int32_t stored)
{
    const int entries = Size_Chinese() ? Size_DotRows + Size_ChineseRows : Size_DotRows;
    for (int i = 0; i < entries; ++i)
        if (storedValue(i) == stored)
            return i;
    return -1;
}

int Size_PointsRow(double points)
{
    if (!Size_Chinese())
        return -1;
    for (int i = 0; i < Size_DotRows + Size_ChineseRows; ++i) {
        // Exact comparison works because 10.5 and 5.25 have exact binary forms; 10.4 finds no row.
        const double e = entryPoints(i);
        // 10.5 also answers to 11 and 5.25 to 5, their stored forms.
        if (points == e || points == double(storedValue(i)))
            return i;
    }
    return -1;
}

int Size_SelectionRow(double points)
{
    if (!Size_Chinese() || !std::isfinite(points))
        return -1;
    const double n = roundHalfEven(points);
    for (int i = 0; i < Size_DotRows + Size_ChineseRows; ++i) {
        const double e = entryPoints(i);
        // For the 10.5 entry the first test accepts 10 and the second 11. A selection of 11.5
        // rounds to 12 and stops at row 0.
        if (n == roundHalfEven(e) || n == double(storedValue(i)))
            return i;
    }
    return -1;
}

} // namespace qm::editor
