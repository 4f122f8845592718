#pragma once
// Text fields: "#" tags in item texts that are replaced by current values each
// time the item is drawn (date and time, weekday, sensor readings, variable
// field texts, count-up and count-down, the match clock, INI values, serial
// values, per-screen counters and the day's shift totals), the INI read of
// text-field items and the fixed-width variable field text.
//
// The expansion is headless: it reads the tables below, the match clock of the
// score console and, for "IN" fields, one INI file. What lies above the shared
// services (the screens' data folders, the current item of the layout) comes in
// through hooks that the layout's users install.

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace qm {

// Bounds of the field tables (highest index).
inline constexpr int Counter_Max = 100;      // Counter_Text, Counter_Format entries
inline constexpr int Bit_Max = 30;           // Bit_Text entries
inline constexpr int Bit_SharedMax = 20;     // Bit_TextShared entries
inline constexpr int DaySum_Max = 50;        // Day_Sum entries
inline constexpr int Sensor_Max = 10;        // Sensor_Reading entries
inline constexpr int FieldVar_Max = 30;      // Field_VarText entries
inline constexpr int JobValue_MaxEntry = 26; // Job_Value entries (0-25 are the letters A-Z)
inline constexpr int JobValue_Devices = 3;   // Job_Value devices JOB1 .. JOB3

// The per-screen field tables of one display screen.
struct ScreenFieldTables {
    std::array<QString, Counter_Max + 1> Counter_Text;   // values of tables, databases, serial, shifts
    std::array<QString, Counter_Max + 1> Counter_Format; // 100 columns: 11-12 width, 25 alignment
    std::array<QString, Bit_Max + 1> Bit_Text;           // bit texts (nothing writes them yet)
};

// An error of the expansion that the drawing's error trap reports (a count
// definition or a period that holds no date or time).
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Module state of the text fields.
struct TextFieldState {
    // Per-screen tables, created when a screen's entry is first written;
    // a screen without tables reads as empty.
    std::vector<ScreenFieldTables> screens;
    std::array<QString, Bit_SharedMax + 1> Bit_TextShared; // variant 54: shared bit texts
    std::array<QString, DaySum_Max + 1> Day_Sum;           // shift counters: 1-3 the day's sums, 0 total
    std::array<double, Sensor_Max + 1> Sensor_Reading{};   // sensor readings in degrees Celsius
    std::array<QString, FieldVar_Max + 1> Field_VarText;   // variable field texts ("Car" fields)
    // Values of the external serial devices, [entry][device]; written by the
    // serial exchange, read by "JOB" fields.
    std::array<std::array<QString, JobValue_Devices>, JobValue_MaxEntry + 1> Job_Value;
    // INI definition parts: (0) the last one parsed or typed, (1) a saved copy.
    std::array<QString, 2> IniDef_File, IniDef_Section, IniDef_Key;

    // Present date and time of the drawings; unset: the computer's clock.
    std::function<QDateTime()> Now;
    // Locale of the abbreviated day names outside the Chinese languages; unset: the system's.
    std::optional<QLocale> DayLocale;
    // The data folder of a screen with a trailing separator (installed by the
    // layout's users); unset: the program folder.
    std::function<QString(int16_t screen)> Screen_Path;
    // Stores an INI definition as the FilePath of the current item of the
    // screen (installed by the layout's users); unset: not stored.
    std::function<void(int16_t screen, const QString &definition)> Store_Definition;

    // Entry of a per-screen table; the writing forms create the screen's tables.
    // An entry beyond its table throws std::out_of_range.
    QString &Counter_Text(int entry, int screen);
    QString &Counter_Format(int entry, int screen);
    QString &Bit_Text(int entry, int screen);
    const ScreenFieldTables *screenTables(int screen) const;
};

TextFieldState &textFields();

// The match clock of the sports-match console, written by the console and
// partly by the "V" fields. Moments are local date and time; durations whole seconds.
struct ScoreClockState {
    QString Score_Text = QString(100, u' '); // the match console's 100-column settings (consoles/matchmodel.h)
    int16_t Score_ClockState = 0;            // 0 stopped, 1 running, 2 paused
    QDateTime Score_ClockStart;              // start, moved forward by each pause on resume
    QDateTime Score_ClockPause;              // start of the running pause
    int16_t Score_ClockEnded = 1;            // 1 frozen: stopped, or the period reached; 0 while counting
    qint64 Score_ClockValue = 0;             // elapsed seconds net of pauses (held at the period once reached)
};

ScoreClockState &scoreClock();

// The match clock at moment, as the "V" fields show it: digit '1' the
// period, '2' the running clock (minutes and seconds under one hour), '3' the
// running clock as hours, minutes and seconds. While counting it updates
// Score_ClockValue and freezes at the period. Throws FieldError for a period
// that is no time.
QString Score_Clock_Text(QChar digit, const QDateTime &moment);

// The present date and time of the drawings (whole seconds).
QDateTime fieldNow();

} // namespace qm

// Expands every field of text. The first two characters of text are the item
// kind the caller puts in front ("18" text field, "10" clock, "02" picture text,
// "14" table cell); they are removed, and text ends up holding the expanded
// text, which is also returned. definition: the clock's count definition (30
// characters), a text-field item's INI definition, otherwise empty.
// Throws FieldError for a count definition or period without a date or time;
// a table index beyond its table leaves the field as typed.
QString QM_ProPlay_Text_Tag_Deal(int16_t screen, QString &text, const QDateTime &moment,
                                 const QString &definition);

// The INI read of text-field items. mode 0: store the definition composed of
// the parts (0) as the current item's FilePath; 2: read the key followed by
// number; 3: parse the file name only; 4: parse and save the parts to (1);
// any other: read the key. Returns the value read (empty when none).
QString QM_ProPlay_Ini_Read(int16_t &screen, int16_t &mode, QString &definition, QString &number);

// The query of the serial exchange: the value kept for a serial device (a
// digit, "1" to "3"; others read the first device) and an entry (a capital
// letter); in variant 23 an empty value reads "0.0".
QString QM_Program_Score_Query(QChar digit, QChar letter);

// The variable field text of code IILL (index II, length LL) centred in LL columns.
QString QM_Program_Field_Text(const QString &code);
