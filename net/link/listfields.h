#pragma once
// Comma-separated record fields of the network programs' text files (the
// list file and the receiver's configuration): fields separated by a comma
// or a line end, blanks before a field skipped, a quoted field running to
// the next double quote. Errors are kept with their offset; after one every
// read fails. Internal to the link room.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace qm::net::detail {

class FieldReader {
public:
    FieldReader(QByteArrayView bytes, qsizetype maxField);
    bool failed() const { return !errText_.isEmpty(); }
    const QString &errText() const { return errText_; }
    qsizetype errOffset() const { return errOffset_; }
    // True when nothing but blanks and line ends is left.
    bool atEnd();
    // A text field as stored (no quote escape undone).
    bool text(QString &out);
    // A whole-number field within lo .. hi (an empty field is 0).
    bool number(qint64 &out, qint64 lo, qint64 hi);
    bool fail(const QString &text, qsizetype offset);

private:
    bool raw(const char *&data, qsizetype &size);
    const char *begin_, *p_, *end_;
    qsizetype maxField_;
    QString errText_;
    qsizetype errOffset_ = -1;
};

class FieldWriter {
public:
    void text(const QString &s); // quoted, as given
    void number(qint64 v);
    void endLine();
    QByteArray take() { return std::move(out_); }

private:
    void sep();
    QByteArray out_;
    bool first_ = true;
};

// Writes bytes as the whole file at path through a temporary file renamed
// over it, mode 0600; empty on success, else the failure's text.
QString saveOwnerOnly(const QString &path, const QByteArray &bytes);

// ANSI bytes to text and back (fast for ASCII).
QString fromBytes(const char *data, qsizetype size);
QByteArray toBytes(const QString &text);

} // namespace qm::net::detail
