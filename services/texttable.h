#pragma once
// The numbered user texts in three languages: the program's own table
// (texts/texts-*.tsv compiled in) and the language library qmnet/qmplay.lang
// beside the program, both in one format. One line per number:
//   <number> TAB <English> TAB <Simplified Chinese> TAB <Traditional Chinese>
// UTF-8; inside a field "\\", "\t", "\r" and "\n" stand for a backslash, a tab,
// a carriage return and a line feed; a field that is exactly "\-" means the
// language has no text of the number; lines starting with "#" and empty lines
// are skipped.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace qm::texts {

// Column of a language in the table.
enum Column : int { English = 0, Simplified = 1, Traditional = 2 };

// Column that answers for a Windows locale number: 2052 Simplified Chinese,
// 1028 and 3076 Traditional Chinese, every other locale English.
Column columnForLocale(int32_t locale);

struct Entry {
    std::array<std::optional<QString>, 3> text; // by Column; empty optional: a gap
};

class Table {
public:
    // Adds the lines of one file. A number met again keeps its first line.
    // Returns the number of lines that were not understood (skipped).
    int parse(const QByteArray &utf8);
    const Entry *find(int32_t number) const;
    qsizetype size() const { return qsizetype(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }

private:
    std::unordered_map<int32_t, Entry> entries_;
};

// The program's own table from the compiled-in resources.
Table loadOwnTable();

// Largest language library that is read (a bigger file is taken as not loadable).
inline constexpr qsizetype kMaxLibraryBytes = 32 * 1024 * 1024;

} // namespace qm::texts
