#pragma once
// The size list of the text, clock and rich-text editors (ComboWordSize) and
// the two ways its sizes are stored.
//
// The list, rebuilt for the current language:
//   rows 0-6    LED dot heights "16" .. "128", each followed by text 731
//               (" lattice"), standing for 12, 18, 23, 35, 47, 60, 96 points;
//   rows 7-22   the Chinese type sizes, texts 732 .. 747 (only in the Chinese
//               languages 1028, 2052, 3076), 36 .. 5.25 points;
//   then        the point sizes "5" .. "300", each its own number.
// 49 rows in a Chinese language, 33 in any other.
//
// A picked or typed text stands for the points of the first dot or type-size
// entry whose text (in the current language, also where the type sizes are
// not listed: "No.5" is 10.5 points in English) equals it, else for its
// leading number; a text without a number (or 0) stands for 12 points and the
// box then shows "12" (the text editor puts it there, the clock leaves it).
//
// Storing:
//   text and clock  FileFont 21-23 in whole points, halves away from zero
//                   (10.5 is "011", 5.25 "005"), held at 999 ("1000" stores
//                   "999", not "100");
//   rich text       the points go into the rich-text box with their fraction
//                   (10.5 stays 10.5), held within 1 .. 1638 points.
//
// Finding the row of a size:
//   text and clock  the stored whole number: the first dot row, or in a
//                   Chinese language the first dot or type-size row, whose
//                   stored value (12, 18, 23, 35, 47, 60, 96, 36, 32, 28, 24,
//                   21, 18, 16, 15, 14, 12, 11, 9, 8, 7, 6, 5) equals it;
//   rich text       only in a Chinese language: the stored size with its
//                   fraction (10.5 and 11 row 17, 5.25 and 5 row 22, other
//                   fractions none); a selection's size and the table's
//                   values are compared as whole numbers, halves to even
//                   (10, 10.5 and 11 row 17; 5.5 and 6.5 give 6, row 21).
// Rows 12 and 16 (18 and 12 points) are never found: the dot rows come first.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace qm::editor {

inline constexpr int Size_DotRows = 7;
inline constexpr int Size_ChineseRows = 16;
inline constexpr int Size_PointRows = 26;
inline constexpr int Size_RowsChinese = Size_DotRows + Size_ChineseRows + Size_PointRows; // 49
inline constexpr int Size_RowsOther = Size_DotRows + Size_PointRows;                      // 33

// Texts of the list.
enum : int32_t {
    Text_SizeLattice = 731,      // " lattice" after a dot height
    Text_SizeChineseFirst = 732, // "No.0" (初号) .. 747 "No.8" (八号)
};

// The Chinese user interfaces (Sys_Lang(0) 1028, 2052 or 3076).
bool Size_Chinese(int32_t langNumber);
bool Size_Chinese(); // for the current language

// The rows of the list for the current language, in order.
QStringList Size_Rows();

// The points that row `row` of the current language's list stands for; 0
// outside the list.
double Size_RowPoints(int row);

// A picked or typed size.
struct SizePick {
    double points = 12;     // what the text stands for
    bool defaulted = false; // no number (or 0): 12 points, the box shows "12"
};
SizePick Size_Pick(const QString &text);

// Text and clock: the three columns stored for the points ("011" for 10.5).
QString Size_Stored(double points);
// Writes them into FileFont 21-23 in place.
void Size_Store(QString &fileFont, double points);

// Rich text: the points given to the rich-text box (their fraction kept),
// held within 1 .. 1638 points.
double Size_BoxPoints(double points);

// Text and clock: the row that shows a stored size (FileFont 21-23 read as a
// whole number); -1 when no row stands for it (the box then shows the number).
int Size_StoredRow(int32_t stored);
// Rich text, loading: the row of the item's stored size taken with its
// fraction; -1 when none, and always -1 outside the Chinese languages.
int Size_PointsRow(double points);
// Rich text, the selection: its size and the table's values compared as
// whole numbers, halves to even (10.5 gives 10, which shows row 17 as 11 does;
// 5.5 and 6.5 give 6, row 21; 7.5 gives 8, row 19); -1 as Size_PointsRow.
int Size_SelectionRow(double points);

} // namespace qm::editor
