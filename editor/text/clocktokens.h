#pragma once
// The clock template's format tokens as the clock editor offers them, and
// the template files it imports and exports.
//
// A clock item's FileText is literal text mixed with tokens that the text
// tag expansion replaces whenever the clock is drawn: "#YYY" year, "#M"
// month, "#D" day, "#H" hour, "#N" minute, "#S" second (each replaced in
// place, keeping the text's length), "#W#" the day name ("#W" and a blank in
// a Chinese interface), "#C1.0" / "#C2.0" the temperature in Celsius /
// Fahrenheit, "#T1" .. "#T5" the parts of the count up or down.
//
// The token menu of the editor's button 7 has 18 entries: 4 and 14 are
// separators, 7 to 13 are never shown; the button itself inserts entry 1.
// What each entry inserts is built from the current language's texts.
//
// Template files are plain text in the system's ANSI code page without a
// byte-order mark. An export writes the template and CR LF after it; an
// import takes the whole file, line breaks included, as the new template.
// The template keeps CR LF line breaks, as documents and the renderer have
// them; the editor's text box shows them as its own line breaks.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace qm::editor::clock {

// The entries of the token menu.
inline constexpr int16_t Token_MenuEntries = 18;
inline constexpr int16_t Token_Button = 7; // ToolbarNext button that carries the menu

// Texts of the menu and what it inserts.
enum : int32_t {
    Text_TokenClock = 884,   // entry 1 caption "Clock mode"
    Text_TokenDate = 885,    // entry 2
    Text_TokenTime = 886,    // entry 3
    Text_TokenCount = 887,   // entry 15
    Text_TokenDays = 888,    // " Days"
    Text_TokenHours = 890,   // entry 16 caption and unit
    Text_TokenMinutes = 891, // entry 17
    Text_TokenSeconds = 892, // entry 18
    Text_TokenDateFmt = 905, // "#YYY-#M-#D "
    Text_TokenTimeFmt = 906, // "#H:#N:#S "
    Text_TokenWeekFmt = 907, // "#W# "
    Text_TokenCelsius = 917, // entry 5 caption
    Text_TokenFahrenheit = 918,
    Text_TokenDampness = 919,    // entry 7 (never shown)
    Text_TokenDegreeUnit = 920,  // "℃ " in a Chinese interface
    Text_TokenTemperature = 921, // "Temperature: "
    Text_TokenYawp = 924,        // entry 8 (never shown)
};

// Whether menu entry `entry` (1 .. 18) is a separator line (4 and 14).
bool Token_IsSeparator(int16_t entry);
// Whether the entry is hidden when the window loads (7 .. 13).
bool Token_IsHidden(int16_t entry);
// The caption text number of an entry; 0 for separators and entries without one.
int32_t Token_CaptionText(int16_t entry);
// What the entry inserts in the current language; empty for entries that
// insert nothing (separators, hidden entries, numbers outside the menu).
QString Token_Insert(int16_t entry);

// The template as the text box shows it: CR LF (and a lone CR) become the
// box's line break "\n".
QString Template_ToBox(const QString &fileText);
// The box's text as it is stored: every line break becomes CR LF.
QString Template_FromBox(const QString &boxText);

// The largest template file an import reads.
inline constexpr qint64 Template_MaxBytes = 64ll * 1024 * 1024;

// The bytes an export writes for a template: the text (its line breaks as
// CR LF) in the ANSI code page, then CR LF.
QByteArray Template_ExportBytes(const QString &fileText);
// The characters of a template that the ANSI code page cannot hold (each
// once, in order, at most `most` of them): an export writes them as "?".
QString Template_Unwritable(const QString &fileText, int most = 8);
// The template an import makes of a file's bytes: the ANSI code page's text
// of all of them (no byte-order mark recognised), line breaks kept.
QString Template_ImportText(const QByteArray &bytes);

// The file operations; a failure throws std::runtime_error with a message
// naming the file (nothing is changed then). The import reads a regular
// file of at most Template_MaxBytes (a folder, a device or a pipe is refused
// before a byte is read).
void Template_Export(const QString &path, const QString &fileText);
QString Template_Import(const QString &path);

} // namespace qm::editor::clock
