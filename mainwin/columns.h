#pragma once
// Column access to the fixed-column setting texts of the main configuration
// (OptionString, Opt_ModeString, ScreenInfo and their companions). Columns are
// 1-based and counted in characters, as the texts are held in memory; the
// ANSI byte width only matters when a text is written to its file.
//
// A field is read as the substring at its columns; a number is the decimal
// value of the field's leading digits (leading blanks skipped, a "-" before
// the digits makes it negative, no digits give 0). A field is written by
// overwriting exactly its columns in place: a longer value is cut to the
// field, a shorter one leaves the rest of the field unchanged.

#include <QString>
#include <cstdint>

namespace qm::col {

// The text left-aligned at width: padded with spaces or cut.
QString fixed(const QString &value, int width);

// Columns col .. col + len - 1 (shorter or empty beyond the end of the text).
QString get(const QString &text, int col, int len);
// The decimal number of the field (see above).
int32_t num(const QString &text, int col, int len);
// The decimal number of the field with an optional fraction ("0.00" fields).
double real(const QString &text, int col, int len);
// Up to eight hexadecimal digits, left-aligned; read as a 32-bit value.
uint32_t hex(const QString &text, int col, int len);

// Overwrites the field with value (cut to len). A text too short to hold the
// field is first filled with spaces up to it.
void put(QString &text, int col, int len, const QString &value);

// value as `digits` decimal digits with leading zeros ("000000"); a negative
// value is "-" followed by digits - 1 digits. Values that do not fit are held
// at the largest value of the field.
QString digits(int64_t value, int width);
// value with two decimals ("0.00").
QString zoom(double value);
// value left-aligned, padded with spaces to width (places of the consoles).
QString left(int64_t value, int width);

} // namespace qm::col
