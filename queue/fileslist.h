#pragma once
// The file list: every file that the pages of one screen name, with its size
// and modification time, for the USB-stick export and the network
// distribution. Headless: it needs the layout in memory (or reads the
// document into it) and nothing of the windows.
//
//   QM_ProPlay_Page_Files_List(mode, screen, document)
//       mode 10 (11 alike): collect from the pages in memory. Any other mode
//       (the network controller passes 0): read the document into the
//       screen, collect, then append the document itself (a bare-name copy
//       written to temp/ with copy-folder modes 0 and 2, the document
//       unchanged with mode 1).
//   QM_ProPlay_Files_List_Add(kind, text, label)
//       kind 1 a counted list, 0 one path, 2 the layout document itself.
//
// Entries are appended in collection order and never sorted or removed;
// a caller empties the list by setting Files_Count to 0. Names without a
// folder are taken in the data folder of the screen being collected. Item
// file fields that hold a counted list (a media play list) give each of
// their files. A named file that is missing (or no regular file) gets one
// run-log line and is counted in Files_MissCount.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace qm::queue {

struct FileListRecord {
    QString Mark =
        QString(20, u' '); // col 1 "2" for the document itself; 6-14 the place label's first nine characters
    QString Path;          // full path
    int64_t Size = 0;      // bytes
    QDateTime Time;        // last modification, whole seconds
};

struct FilesListState {
    std::vector<FileListRecord> Files_List; // entries 0 .. Files_Count - 1 are valid
    int32_t Files_Count = 0;
    int32_t Files_MissCount = 0; // named but missing files of the last collection
    int16_t Files_Screen = 0;    // screen being collected (its data folder resolves bare names); 0 Cur_Screen
};

FilesListState &filesList();

// Where a field is used: " Page 1,Win 2,File 3" (item >= 0), without the
// item part for a window's own field; the four function pages behind the
// play pages by their area names.
QString Files_PlaceLabel(int16_t screen, int page, int window, int item);

// True when an item's file field is a counted list (three leading digits,
// a count above 0, and for counts above 1 the item separator present).
bool Files_IsCountedList(const QString &field);

} // namespace qm::queue

void QM_ProPlay_Page_Files_List(int16_t mode, int16_t screen, const QString &document, int16_t copyMode = 0);
void QM_ProPlay_Files_List_Add(int16_t kind, const QString &text, const QString &label);
