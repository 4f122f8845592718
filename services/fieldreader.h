#pragma once
// Comma-separated record fields of the system's text files (layout
// documents, the network programs' list and configuration files, the queue
// player's settings): fields separated by a comma or a line end, blanks
// before a field skipped, a quoted field running to the next double quote
// (whatever stands between it and the separator is ignored). Every error is
// kept with its number, text and the offset where it happened; after one,
// every read fails.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace qm {

// ANSI bytes (the code page) to text and back, fast for plain ASCII.
QString Field_FromBytes(const char *data, qsizetype size);
QByteArray Field_ToBytes(const QString &text);

class FieldReader {
public:
    struct Options {
        bool quoteEscape = true; // a text field's stored quote (31) becomes '"'
        bool fractions = true;   // a number may carry a fraction (rounded half to even)
        bool eofMark = false;    // Ctrl-Z counts as blank at the end
    };
    FieldReader(QByteArrayView bytes, qsizetype maxField) : FieldReader(bytes, maxField, Options{}) {}
    FieldReader(QByteArrayView bytes, qsizetype maxField, Options options);

    bool failed() const { return errNumber_ != 0; }
    int32_t errNumber() const { return errNumber_; }
    const QString &errText() const { return errText_; }
    qsizetype errOffset() const { return errOffset_; }
    qsizetype offset() const { return p_ - begin_; }

    // True when nothing but blanks and line ends is left.
    bool atEnd();
    // A text field.
    bool text(QString &out);
    // A number field within lo .. hi (an empty field is 0).
    bool number(qint64 &out, qint64 lo, qint64 hi);
    // Keeps the first error and ends the reading; always false.
    bool fail(int32_t number, const QString &text, qsizetype offset);
    bool fail(const QString &text, qsizetype offset) { return fail(5, text, offset); }

private:
    bool raw(const char *&data, qsizetype &size);
    const char *begin_, *p_, *end_;
    qsizetype maxField_;
    Options opt_;
    int32_t errNumber_ = 0;
    QString errText_;
    qsizetype errOffset_ = -1;
};

// The writer of such records: quoted texts (as given), whole numbers, CR LF.
class FieldWriter {
public:
    void text(const QString &s);
    void number(qint64 v);
    void endLine();
    QByteArray take() { return std::move(out_); }

private:
    void sep();
    QByteArray out_;
    bool first_ = true;
};

} // namespace qm
