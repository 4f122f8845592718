#pragma once
// Table tags: the cells of a table-text item may each hold one tag that the
// drawing replaces by a field of a plain text data file (kept up to date by
// another program) or by a value of an external serial device. The same
// procedure composes the item's table source definition for the table editor.
//
// The held state below is the working copy of the table-text source: the
// table-text side (tables/tabletext.h) fills it from the item being drawn or
// edited, the expansion only reads it.

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

namespace qm {

// Closing characters of the pieces of a table source definition.
inline constexpr char16_t TableTag_EndFile = 1;  // after the data file name
inline constexpr char16_t TableTag_EndPart0 = 2; // after the separator part
inline constexpr char16_t TableTag_EndPart1 = 3; // after the record settings
inline constexpr char16_t TableTag_EndPart2 = 4; // after the reserved part (end of the definition)

// Module state of the table tags (reached through qm::ctx()).
struct TableTagState {
    QString
        TableTag_File; // data file name as stored in the item (bare names lie in the screen's data folder)
    // (0) separator part: column 1 the field separator of delimited records;
    // (1) record settings: column 1 the record mark ("1" LF, "2" fixed width,
    //     else CR LF), 14-17 record length, 18-20 field count, from 21 the
    //     width of each field as three digits;
    // (2) reserved part, carried but never read; (3) not used.
    std::array<QString, 4> TableTag_Part;
    QString TableTag_Data; // the whole text of the data file, lines joined by CR LF
};

TableTagState &tableTags();

// Reading the record settings (part 1). Columns that were never written hold
// blanks and read as 0.
inline constexpr int32_t TableTag_MaxFields = 999; // the field count has three digits
// The leading number of a fixed column as the system reads it: blanks skipped,
// a sign, digits and a decimal point, rounded to a whole number; 0 for none.
int32_t TableTag_Number(QStringView column);
// Record mark of column 1: 1 records end with LF, 2 fixed-width records,
// 0 (any other character) records end with CR LF.
int16_t TableTag_RecordMark(const QString &settings);
// Record length of fixed-width records (columns 14-17).
int32_t TableTag_RecordLength(const QString &settings);
// Number of fields of a fixed-width record (columns 18-20).
int32_t TableTag_FieldCount(const QString &settings);
// Width of field 1 .. 999 (three columns from 18 + 3 x field); 0 outside.
int32_t TableTag_FieldWidth(const QString &settings, int32_t field);

} // namespace qm

// Table tags of one cell text, and the store of the definition.
// mode 0: compose TableTag_File + char 1 + part 0 + char 2 + part 1 + char 3 +
//         part 2 + char 4 and store it as the FilePath of the current item of
//         the screen (through the layout's store hook of the text fields);
//         returns an empty text.
// mode 1: expand the first "#...#" pair of text when it is a tag: "#JOBdL#"
//         (digit, capital letter) gives the serial device's value, "#rrrccc#"
//         gives field ccc of record rrr of TableTag_Data (both from 1; an
//         index beyond the data gives an empty value). text is changed when a
//         tag is replaced; the expanded text is returned.
// Other modes return text unchanged. A failure is reported in the message box
// and gives an empty result.
QString QM_ProPlay_Text_TagJob_Deal(int16_t screen, int16_t mode, QString &text);
