#pragma once
// Notice texts in files, without the window: reading a text file into the
// notice text, writing the notice text into a file, and what a double-click
// in the notice manager's file list does by the tab in front.
//
// Text files are in the system's ANSI code page (GBK unless the setting names
// another). A file is read only when it is a regular file of at most 1 MiB;
// a line ends at CR or CR LF (a lone LF stays inside its line, byte-order
// marks are bytes like any other), the lines are joined by CR LF with no line
// end after the last one, and an empty file gives an empty text. A file is
// written whole under a temporary name and renamed over the target: the text
// followed by CR LF.
//
// A failure never changes the notice text: the caller shows the message in
// its box.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

namespace qm::consoles {

inline constexpr qint64 NoticeFile_MaxBytes = qint64(1024) * 1024;
// Pictures shown in the preview's frame are refused beyond this many pixels
// (and their decoder beyond NoticePicture_MaxMB of memory).
inline constexpr qint64 NoticePicture_MaxPixels = qint64(8192) * 8192;
inline constexpr int NoticePicture_MaxMB = 256;

// The notice text of a text file's bytes.
QString NoticeText_FromBytes(const QByteArray &bytes);
// The bytes written for a notice text.
QByteArray NoticeText_ToBytes(const QString &text);

struct NoticeTextRead {
    bool ok = false;
    QString text;
    QString error; // the message to show when not ok
};
NoticeTextRead NoticeText_Read(const QString &path);

struct NoticeTextWrite {
    bool ok = false;
    QString error;
};
NoticeTextWrite NoticeText_Write(const QString &path, const QString &text);

// The path of a list entry: the folder, with a separator added when it does
// not end in one, followed by the entry's name.
QString NoticeList_Path(const QString &folder, const QString &name);

// What a double-click (or Enter) in the file list does.
struct NoticeListOpen {
    enum Kind {
        Nothing,   // tab 0 (or another tab): nothing
        Text,      // tab 1, a ".TXT" file: put text into the notice text box
        Picture,   // tab 1, any other file that is a picture: show picture in the preview's frame
        VideoPath, // tab 2: put path into the video file box
        Error,     // nothing changes; show error
    } kind = Nothing;
    QString path;
    QString text;
    QImage picture;
    QString error;
};
// tab: 0 function, 1 text line, 2 video.
NoticeListOpen NoticeList_Open(int tab, const QString &folder, const QString &name);

} // namespace qm::consoles
