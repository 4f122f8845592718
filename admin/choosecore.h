#pragma once
// The file chooser's own lists, without a window: the file types of its
// Filter, the incoming choice, the ordered second list of chosen files and
// the counted list it gives back, and the selection label.
//
// A counted list is three digits of count, then full paths separated by
// character 1. A text is read as counted only when its first three
// characters are digits and it holds character 1 or counts 1, so a plain
// path such as "12 x.bmp" or "123.jpg" stays one path. A list holds at
// most 999 files, each path once (paths compared whole).

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace qm::admin {

// The most files a counted list holds.
inline constexpr int FileChoose_MaxFiles = 999;

// The file types of a Filter: "text|pat;pat|text|pat" in pairs; the last
// pattern list may end without "|", one ";" at its end is dropped, a
// description without a "|" behind it is dropped.
struct FileTypes {
    QStringList descriptions;
    QStringList patterns; // index for index with descriptions
};
FileTypes FileChoose_Types(const QString &filter);
// The wildcard patterns of one pattern list ("*.bmp;*.JPG"): blanks and
// empty ones dropped; none gives "*".
QStringList FileChoose_Patterns(const QString &patternList);

// True when the text is a counted list (above); count then holds its count.
bool FileChoose_IsCounted(const QString &list, int32_t *count = nullptr);
// The items of an incoming choice: of a counted list at most its count
// items; otherwise the whole text as one item. Empty: none.
QStringList FileChoose_Items(const QString &list);
// The counted list of the paths: empty and character-1 paths left out,
// duplicates kept once, at most FileChoose_MaxFiles. None: empty.
QString FileChoose_List(const QStringList &files);

// One entry of the second list: its folder (ending in "/" or "\", or
// empty for a bare name) and its name.
struct ChooseEntry {
    QString folder;
    QString name;
    QString full() const { return folder + name; }
};
// Splits a path at its last "\" or "/".
ChooseEntry FileChoose_Split(const QString &path);

// The ordered second list.
class ChooseList {
public:
    // Replaces the entries with the items of the incoming choice; no entry
    // current, not changed.
    void read(const QString &fileName);
    // The counted list of the entries (empty for none).
    QString write() const;

    // Inserts the files of the folder behind the current entry (at the top
    // without one), in order; a file already listed (full path) is skipped;
    // nothing beyond FileChoose_MaxFiles. The last inserted becomes current.
    // Returns how many were inserted.
    int add(const QString &folder, const QStringList &names);
    // Removes the rows; the entry at the old current index (or the last)
    // becomes current.
    void remove(QList<int> rows);
    void clear();
    // Swaps the current entry with the one above / below; false at the end.
    bool moveUp();
    bool moveDown();

    const QList<ChooseEntry> &entries() const { return entries_; }
    int current() const { return current_; }
    void setCurrent(int row) { current_ = row >= 0 && row < entries_.size() ? row : -1; }
    bool changed() const { return changed_; }

private:
    QList<ChooseEntry> entries_;
    int current_ = -1;
    bool changed_ = false;
};

// The selection label: "Choose file: " + position/count, then CR LF and
// "WxH, n KB " (bytes / 1024 to the nearest, thousands separated).
QString FileChoose_Label(const QString &head, int current, int count, int width, int height, qint64 bytes);

} // namespace qm::admin
