#pragma once
// The layout document: a text file in the ANSI code page of comma-separated
// fields, one screen's pages with their windows and items. This is the pure
// form of reading and writing: bytes in, a fresh ScreenLayout out, and back,
// touching no module state and no window. QMF_Read_File and QMF_Write_File
// (docfile.h) wrap them with the files, the messages and the views.
//
//   header       "product line","NOVK QMPLAY 0008.70","date and time"
//   screen line  n,"screen text","r1","r2","r3","r4"
//   per page slot 0 .. n + 4:
//     page line 1  window count (at most Max_Win),"PageInfo"
//     page line 2  "PageInfo1","PageInfo2","PageInfo3"
//     per window:  item count,"WinInfo",left,top,width,height,"WinPic"
//       per item:  "FileInfo","FilePath","FileMove","FilePic","FileTitle","FileText","FileFont"
//
// Every text field is written with the quote escape (a double quote is stored
// as character 31) and read back through it. Older documents (back to 4.0)
// lack some fields; the reader fills them in and converts what changed.

#include "layout/layoutmodel.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QSize>
#include <QString>

#include <functional>

namespace qm::doc {

// Document versions as the reader knows them.
inline constexpr float V_Oldest = 5.0f; // 4.0, 5.0 and accepted unrecognised documents
inline constexpr float V75 = 7.5f, V76 = 7.6f, V77 = 7.7f, V80 = 8.0f, V83 = 8.3f, V84 = 8.4f, V86 = 8.6f;

// The version of a document from its first two header fields: 8.6, 8.4, 8.3,
// 8.0, 7.7, 7.6, 7.5, 5.0 or 4.0; 0 when unrecognised. productTitle is the
// product title of the current language (text 3), which old documents begin with.
float versionOf(const QString &productLine, const QString &versionText, const QString &productTitle);

struct ReadOptions {
    // Width and height of the screen's rectangle; an empty size scales nothing
    // and leaves the design size of old documents as it is.
    QSize screenSize;
    // Product title of the current language (text 3), for 4.0 and 5.0 documents.
    QString productTitle;
    // Asked whether to read an unrecognised document anyway; none refuses.
    std::function<bool()> acceptUnrecognised;
    // Fill widths of the attribute strings.
    std::array<int, 2> pageInfoWidth{100, 50};
    int winInfoWidth = 50;
    std::array<int, 3> fileInfoWidth{200, 50, 100};
    // The largest field accepted, in bytes (a longer one is an error).
    qsizetype maxFieldBytes = qsizetype(64) << 20;
};

enum class ReadStatus {
    Ok,      // the document was read
    Refused, // an unrecognised document that was not to be read
    Error,   // malformed; errNumber and errText say why
};

struct ReadResult {
    ReadStatus status = ReadStatus::Error;
    float version = 0.0f; // as read (0 for a refused document)
    int32_t errNumber =
        0; // 62 past the end, 13 malformed field, 6 overflow, 9 count beyond the slots, 7 field too long
    QString errText;          // the error description
    qsizetype errOffset = -1; // byte offset of the error
    bool ok() const { return status == ReadStatus::Ok; }
};

// Reads a document into out, which is replaced by a fresh layout. fields
// holds the screen line's texts of the last document read and is updated
// with this one's (documents older than 8.0 keep some of them). On an error
// out and fields hold what was read up to it; callers discard them.
ReadResult readDocument(QByteArrayView bytes, const ReadOptions &opt, ScreenLayout &out,
                        DocScreenFields &fields);

struct WriteOptions {
    QString productLine = QStringLiteral("[QMPLAY] multimedia display system");
    QString versionText = QStringLiteral("NOVK QMPLAY 0008.70");
    QDateTime when;          // date and time of writing; invalid = now
    bool exportMode = false; // paths (also in counted lists) become bare file names
};

// Writes the layout of one screen: slots 0 to n + 4. fields.Doc_ScreenText
// goes out as it stands (the caller puts the screen size into it first).
QByteArray writeDocument(const ScreenLayout &layout, const DocScreenFields &fields, const WriteOptions &opt);

// Puts a screen size into columns 1-4 and 5-8 of a screen text (four digits
// each, at most 9999) and "04" into columns 9-10.
void putScreenSize(QString &screenText, QSize size);

// The general date format of documents ("2021/1/9 8:05:03").
QString generalDate(const QDateTime &t);

} // namespace qm::doc
