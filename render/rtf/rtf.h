#pragma once
// Rich text (RTF) in and out of a QTextDocument. The reader takes what rich
// text items hold: the document's code page (\ansicpg, the system's ANSI code
// page when none is named) with \'hh bytes and per-font \fcharset, \uN
// characters, the font and colour tables, character formats (size, bold,
// italic, underline, strike, colours, highlight), paragraph formats
// (alignment, indents, spacing, line spacing, bullets), paragraphs, line
// breaks and tabs, and pictures (PNG, JPEG, DIB, device bitmaps, metafiles
// through the bitmap they carry). The writer gives RTF that the reader and
// the platform's rich-text boxes read back.
//
// Input from outside is never trusted: nesting, picture data and picture
// sizes are capped, and anything the reader cannot take is skipped.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QTextFormat>

#include <functional>
#include <memory>

class QTextDocument;

namespace qm::rtf {

struct ReadOptions {
    // Windows code page of \'hh bytes when the document names none; 0 is the
    // system's ANSI code page.
    int codePage = 0;
    // Groups nested deeper than this are skipped with all they hold.
    int maxDepth = 1000;
    // Largest picture decoded, in pixels; a larger one keeps its place as an
    // empty box.
    qint64 maxPicturePixels = 64LL * 1024 * 1024;
    // Pixels of all pictures of one document together.
    qint64 maxDocumentPixels = 128LL * 1024 * 1024;
    // The installed family that draws a font named in the document ("宋体",
    // "Times New Roman"); empty: the name as it stands. A text drawn in
    // another family keeps the document's name for the writer
    // (DocumentFamilyProperty).
    std::function<QString(const QString &name)> fontFamily;
};

// The character-format property that holds a font's name in the document
// where the format draws it in another family.
constexpr int DocumentFamilyProperty = QTextFormat::UserProperty + 1;

struct ReadResult {
    bool isRtf = false;        // the bytes start as RTF ("{\rtf"); else read as plain text
    bool depthCapped = false;  // groups deeper than maxDepth were skipped
    bool binTruncated = false; // a \bin declared more bytes than the input holds
    bool unbalanced = false;   // the input ended inside open groups
    int pictures = 0;          // pictures decoded into images
    int placeholders = 0;      // pictures kept as empty boxes (unknown, damaged or too large)
    bool clean() const { return isRtf && !depthCapped && !binTruncated && !unbalanced && placeholders == 0; }
};

// Replaces the content of doc with the rich text. Bytes that are not RTF are
// taken as plain text in the code page.
ReadResult read(QByteArrayView rtf, QTextDocument &doc, const ReadOptions &options = {});

struct ReadContent;

// The blocks an update() replaced: `removed` blocks of the document before
// it, from block `first` on, gave way to `added` blocks; every block when
// whole.
struct ReadChange {
    bool whole = true;
    int first = 0, removed = 0, added = 0;
};

// What the last update() put into a document, paragraph by paragraph.
class ReadMemo {
public:
    ReadMemo();
    ~ReadMemo();
    ReadMemo(const ReadMemo &) = delete;
    ReadMemo &operator=(const ReadMemo &) = delete;
    void clear();
    const ReadChange &lastChange() const { return change_; }

private:
    friend ReadResult update(QByteArrayView, QTextDocument &, ReadMemo &, const ReadOptions &);
    std::shared_ptr<const ReadContent> content_;
    const QTextDocument *doc_ = nullptr;
    int revision_ = -1;
    int characters_ = -1;
    ReadChange change_;
};

// Reads the rich text into doc as read() does. When memo holds what the last
// update() put into this same document, the document has not been changed
// since and keeps no undo history, only the paragraphs that differ are
// replaced, so that its layout is redone for those alone; the document then
// is what read() gives. memo then holds this read.
ReadResult update(QByteArrayView rtf, QTextDocument &doc, ReadMemo &memo, const ReadOptions &options = {});

// The pictures of one document as a writer encoded them, kept between writes
// so that a picture still holding the same image is not encoded again.
struct PictureCache {
    struct Entry {
        qint64 key = 0; // the image's cacheKey
        QByteArray png; // its PNG encoding, in hexadecimal digits
        bool used = false;
    };
    QHash<QString, Entry> entries; // by resource name
};

struct WriteOptions {
    // Windows code page of the written text; 0 is the system's ANSI code page.
    // Characters that it lacks are written as \uN.
    int codePage = 0;
    // Pictures encoded before; after the write it holds only the pictures of
    // this document.
    PictureCache *pictures = nullptr;
};

// The document as RTF: text, character and paragraph formats, bullets, and
// pictures as PNG.
QByteArray write(const QTextDocument &doc, const WriteOptions &options = {});

// Resource name prefix of the pictures the reader puts into a document.
inline constexpr const char *kPictureScheme = "rtfpict";

} // namespace qm::rtf
