/*
 * Reads and writes comma-separated fields of ANSI bytes. The reader moves one cursor forward over
 * a buffer it does not own: text and number both get their bytes from raw, which also consumes the
 * separator, and then convert them. The first error is kept and puts the cursor at the end, so a
 * caller may read several fields and check once. The writer builds the same format, placing commas
 * by a flag that each line end resets.
 */
#include "services/fieldreader.h"

#include "platform/codepage.h"
#include "services/textproc.h"

#include <cstring>

namespace qm {

namespace {

constexpr char16_t kQuoteStore = 31; // a double quote as stored in a text field

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

QString Field_FromBytes(const char *data, qsizetype size)
{
    // One byte of 0x80 or more sends the whole field through the code page; below that Latin-1
    // gives the same characters.
    for (qsizetype i = 0; i < size; ++i) {
        if (uchar(data[i]) >= 0x80)
            return cp::fromAnsi(data, size);
    }
    return QString::fromLatin1(data, size);
}

QByteArray Field_ToBytes(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return cp::toAnsi(text);
    }
    return text.toLatin1();
}

FieldReader::FieldReader(QByteArrayView bytes, qsizetype maxField, Options options)
    : begin_(bytes.data()), p_(bytes.data()), end_(bytes.data() + bytes.size()), maxField_(maxField), opt_(options)
{
}

bool FieldReader::atEnd()
{
    // This moves the cursor, so blank lines before the next record are skipped; a comma stops it,
    // since it marks an empty field.
    while (p_ < end_ && (isBlank(*p_) || *p_ == '\r' || *p_ == '\n' || (opt_.eofMark && *p_ == '\x1a')))
        ++p_;
    return p_ >= end_;
}

bool FieldReader::text(QString &out)
{
    const char *data;
    qsizetype size;
    if (!raw(data, size))
        return false;
    out = Field_FromBytes(data, size);
    if (opt_.quoteEscape && out.contains(QChar(kQuoteStore)))
        QM_Program_Quote_Escape(out, 1);
    return true;
}

bool FieldReader::number(qint64 &out, qint64 lo, qint64 hi)
{
    // Taken before raw skips the leading blanks, so a conversion error points to where the read
    // began.
    const qsizetype at = p_ - begin_;
    const char *data;
    qsizetype size;
    if (!raw(data, size))
        return false;
    const char *s = data, *e = data + size;
    while (s < e && isBlank(*s))
        ++s;
    while (e > s && isBlank(e[-1]))
        --e;
    if (s == e) {
        out = 0; // an empty field reads as 0
        return true;
    }
    bool neg = false;
    if (*s == '-' || *s == '+')
        neg = *s++ == '-';
    qint64 v = 0;
    int digits = 0;
    while (s < e && *s >= '0' && *s <= '9') {
        // Eighteen digits stay below 10^18, so neither the next step nor rounding up can overflow
        // 64 bits; leading zeros count too.
        if (++digits > 18)
            return fail(6, QStringLiteral("Overflow"), at);
        v = v * 10 + (*s++ - '0');
    }
    if (opt_.fractions && s < e && *s == '.') {
        const char *f = ++s;
        while (s < e && *s >= '0' && *s <= '9')
            ++s;
        // Fraction digits count as digits, so ".5" and "5." are numbers but "." alone is a type
        // mismatch.
        digits += int(s - f);
        // Round the fraction: above one half up, exactly one half to even.
        if (f < s) {
            // The first fraction digit decides unless it is 5, when a later nonzero digit makes it
            // more than half: 2.5 gives 2, 3.5 gives 4, 2.501 gives 3. The sign is applied later,
            // so -2.5 gives -2.
            int cmp = *f > '5' ? 1 : (*f < '5' ? -1 : 0);
            for (const char *q = f + 1; cmp == 0 && q < s; ++q) {
                if (*q != '0')
                    cmp = 1;
            }
            if (cmp > 0 || (cmp == 0 && (v & 1)))
                ++v;
        }
    }
    if (digits == 0 || s != e)
        return fail(13, QStringLiteral("Type mismatch"), at);
    if (neg)
        v = -v;
    // The range applies to the rounded value, and out keeps its old value on failure.
    if (v < lo || v > hi)
        return fail(6, QStringLiteral("Overflow"), at);
    out = v;
    return true;
}

bool FieldReader::fail(int32_t number, const QString &text, qsizetype offset)
{
    if (errNumber_ == 0) {
        errNumber_ = number;
        errText_ = text;
        errOffset_ = offset;
    }
    p_ = end_;
    return false;
}

// The bytes of the next field (between its quotes when quoted).
bool FieldReader::raw(const char *&data, qsizetype &size)
{
    if (failed())
        return false;
    while (p_ < end_ && isBlank(*p_))
        ++p_;
    const qsizetype at = p_ - begin_;
    // Input that ends right after a comma has no further empty field; reading one is an error.
    if (p_ >= end_)
        return fail(62, QStringLiteral("Input past end of file"), at);
    if (*p_ == '"') {
        const char *start = p_ + 1;
        // Commas and line ends inside the quotes belong to the field.
        const void *q = std::memchr(start, '"', size_t(end_ - start));
        if (!q)
            return fail(62, QStringLiteral("Input past end of file"), at);
        const char *close = static_cast<const char *>(q);
        if (close - start > maxField_)
            return fail(7, QStringLiteral("Field too long"), at);
        data = start;
        size = close - start;
        p_ = close + 1;
        // Whatever stands between the closing quote and the separator is ignored.
        while (p_ < end_ && *p_ != ',' && *p_ != '\r' && *p_ != '\n')
            ++p_;
    } else {
        const char *start = p_;
        while (p_ < end_ && *p_ != ',' && *p_ != '\r' && *p_ != '\n')
            ++p_;
        // The limit is in bytes and here still includes trailing blanks, which are trimmed below.
        if (p_ - start > maxField_)
            return fail(7, QStringLiteral("Field too long"), at);
        const char *stop = p_;
        while (stop > start && isBlank(stop[-1]))
            --stop;
        data = start;
        size = stop - start;
    }
    // The separator: a comma or one line end.
    if (p_ < end_) {
        if (*p_ == ',') {
            ++p_;
        } else if (*p_ == '\r') {
            ++p_;
            // CR LF counts as one separator, so it does not leave an empty field behind.
            if (p_ < end_ && *p_ == '\n')
                ++p_;
        } else if (*p_ == '\n') {
            ++p_;
        }
    }
    return true;
}

void FieldWriter::sep()
{
    if (!first_)
        out_ += ',';
    first_ = false;
}

void FieldWriter::text(const QString &s)
{
    sep();
    out_ += '"';
    out_ += Field_ToBytes(s);
    out_ += '"';
}

void FieldWriter::number(qint64 v)
{
    sep();
    out_ += QByteArray::number(v);
}

void FieldWriter::endLine()
{
    out_ += "\r\n";
    first_ = true;
}

} // namespace qm
