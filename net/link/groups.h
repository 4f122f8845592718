#pragma once
// The player-group table of both network programs and its list file
// ("qmnet.zf1" in the controller, "qmnetnet.zf1" in the receiver).
//
// In the controller each entry is a player PC it drives; in the receiver
// each entry is a controller it accepts (normally one group). Groups are
// numbered from 1; element 0 of Net_Group exists and is never used.
//
// The list file is a text file in the ANSI code page of comma-separated
// fields, texts in double quotes, numbers bare, lines ended by CR LF:
//   line 1   "product line, Net File","NOVK QMPLAY 0008.70","date and time"
//   line 2   "Net_ListText (50 columns)",""
//   line 3   group count,""
//   per group:  entry count,"GroupInfo (100 columns)"
//     per entry:  "StationInfo (200 columns)","StationNote"
// Older files: 8.32 (port at columns 41-45, moved to 46-50) and 8 (one field
// per entry line, no note). A double quote in a fixed text is stored as
// character 31 (the notes are stored as they are).
//
// Counts read from a file are never trusted for allocation: more than 50
// groups or more than 101 entries in one group is a read error (text 236).

#include "net/link/slots.h" // Max_NetStation

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace qm::net {

inline constexpr int Max_NetGroup = 50;    // most groups the dialog makes (and a file may hold)
inline constexpr int Net_StationSlots = 101; // entries a group read from a file may hold

inline constexpr int GroupInfo_Width = 100;
inline constexpr int StationInfo_Width = 200;
inline constexpr int ListText_Width = 50;

// One column range of a fixed text (1-based start, width).
struct Column {
    int start;
    int width;
};

// Columns of GroupInfo.
namespace group_col {
inline constexpr Column Name{1, 20};
inline constexpr Column Address{21, 25}; // the group's Internet address
} // namespace group_col

// Columns of a StationInfo entry.
namespace station_col {
inline constexpr Column Name{1, 20};
inline constexpr Column Address{21, 25};   // peer address: computer name or IP address
inline constexpr Column Port{46, 5};       // TCP port, blank-padded digits
inline constexpr Column User{51, 10};
inline constexpr Column Password{61, 10};  // check password (never logged or shown)
inline constexpr Column CopyFolder{71, 20};
inline constexpr Column Mac{91, 20};       // adapter address "00-00-00-00-00-00"
inline constexpr Column MacCheck{111, 1};  // "1": the adapter address must match
inline constexpr Column Disabled{112, 1};  // "1": disabled
inline constexpr Column ScreenMask{113, 4};
inline constexpr Column RelayId{117, 10};
inline constexpr Column RelayFolder{127, 50};
// Our own: the pairing key of the entry (16 hex digits; blank = not paired).
// It names the entry's secret in the credential store and moves with the
// entry when the dialog moves it. Original programs leave these columns blank.
inline constexpr Column PairId{177, 16};
} // namespace station_col

struct NetGroup {
    int16_t Count = 0; // entries 0 .. Count - 1 are valid
    QString GroupInfo; // 100 columns
    std::array<QString, Net_StationSlots> StationInfo; // 200 columns each
    std::array<QString, Net_StationSlots> StationNote; // free text, carried through the file
};

// Module state: the table of the running program.
struct GroupState {
    std::vector<NetGroup> Net_Group; // 0 .. Net_GroupCount (element 0 unused)
    int16_t Net_GroupCount = 0;      // at least 1 after loading
    QString Net_ListText;            // 50 columns, line 2 of the list file, kept as read
    NetGroup Net_GroupSwap;          // the dialog's scratch record
};

GroupState &groups();

// A fixed-width text: padded with blanks or cut to width.
QString Net_Fixed(const QString &text, int width);
// Column range of a fixed text, trailing blanks removed.
QString Net_Field(const QString &text, Column c);
// Writes value (cut or padded to the width) into the columns of text, which
// is first padded to at least the end of the range.
void Net_SetField(QString &text, Column c, const QString &value);

// Node keys and labels of the player trees: "p001" for group 1, "p001000"
// for its entry 0; labels "01name" and "01name" (entry index + 1).
QString Net_GroupKey(int group);
QString Net_StationKey(int group, int entry);
// Group number and entry index from a key (entry 0 for a group node); -1 when not a key.
int Net_KeyGroup(const QString &key);
int Net_KeyEntry(const QString &key);
QString Net_GroupLabel(int group, const QString &groupInfo);
QString Net_StationLabel(int entry, const QString &stationInfo);

// Formats of the list file.
enum class ListFormat { V8, V832, V85, V86 };
ListFormat Net_ListFormat(const QString &versionText);

struct ListReadResult {
    bool ok = true;         // false: a read error (errText says which)
    QString errText;        // the failure's text
    ListFormat format = ListFormat::V8;
};

// Reads list file bytes into out (replaced whole). On an error the groups
// read before it keep their contents and the rest of the announced ones stay
// cleared. Afterwards out.Net_GroupCount is at least 1.
ListReadResult Net_ListRead(QByteArrayView bytes, GroupState &out);

struct ListWriteOptions {
    QString productLine = QStringLiteral("[QMPLAY] multimedia display system");
    QString versionText = QStringLiteral("NOVK QMPLAY 0008.70");
    QDateTime when; // invalid = now
};

// The list file's bytes for a table.
QByteArray Net_ListWrite(const GroupState &in, const ListWriteOptions &opt = {});

// Largest list file read, in bytes.
inline constexpr qint64 Net_ListMaxBytes = qint64(64) << 20;

// Fills groups() from the list file at path (a bare name is taken in the
// program folder). A missing file gives one cleared group without a message;
// a read error shows its text, a line break and the path under text 236.
void QM_Net_ListLoad(const QString &path);
// Writes the table to path, replacing the file whole (a temporary file
// renamed over it; mode 0600). A failure shows its text, a line break and
// the path under text 239 and leaves the old file. True when written.
bool QM_Net_ListSave(const QString &path);

} // namespace qm::net
