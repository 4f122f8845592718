#include "net/link/listfields.h"

#include "platform/codepage.h"

#include <QFile>
#include <QFileDevice>
#include <QSaveFile>

#include <cstring>

namespace qm::net::detail {

namespace {
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}
} // namespace

QString fromBytes(const char *data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (uchar(data[i]) >= 0x80)
            return cp::fromAnsi(data, size);
    }
    return QString::fromLatin1(data, size);
}

QByteArray toBytes(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return cp::toAnsi(text);
    }
    return text.toLatin1();
}

QString saveOwnerOnly(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return f.errorString().isEmpty() ? QStringLiteral("Path not found") : f.errorString();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(bytes) != bytes.size() || !f.commit())
        return f.errorString().isEmpty() ? QStringLiteral("Disk full") : f.errorString();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return {};
}

FieldReader::FieldReader(QByteArrayView bytes, qsizetype maxField)
    : begin_(bytes.data()), p_(bytes.data()), end_(bytes.data() + bytes.size()), maxField_(maxField)
{
}

bool FieldReader::atEnd()
{
    while (p_ < end_ && (isBlank(*p_) || *p_ == '\r' || *p_ == '\n' || *p_ == '\x1a'))
        ++p_;
    return p_ >= end_;
}

bool FieldReader::text(QString &out)
{
    const char *data;
    qsizetype size;
    if (!raw(data, size))
        return false;
    out = fromBytes(data, size);
    return true;
}

bool FieldReader::number(qint64 &out, qint64 lo, qint64 hi)
{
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
        out = 0;
        return true;
    }
    bool neg = false;
    if (*s == '-' || *s == '+')
        neg = *s++ == '-';
    qint64 v = 0;
    int digits = 0;
    while (s < e && *s >= '0' && *s <= '9') {
        if (++digits > 18)
            return fail(QStringLiteral("Overflow"), at);
        v = v * 10 + (*s++ - '0');
    }
    if (digits == 0 || s != e)
        return fail(QStringLiteral("Type mismatch"), at);
    if (neg)
        v = -v;
    if (v < lo || v > hi)
        return fail(QStringLiteral("Overflow"), at);
    out = v;
    return true;
}

bool FieldReader::fail(const QString &text, qsizetype offset)
{
    if (errText_.isEmpty()) {
        errText_ = text;
        errOffset_ = offset;
    }
    p_ = end_;
    return false;
}

bool FieldReader::raw(const char *&data, qsizetype &size)
{
    if (failed())
        return false;
    while (p_ < end_ && isBlank(*p_))
        ++p_;
    const qsizetype at = p_ - begin_;
    if (p_ >= end_)
        return fail(QStringLiteral("Input past end of file"), at);
    if (*p_ == '"') {
        const char *start = p_ + 1;
        const void *q = std::memchr(start, '"', size_t(end_ - start));
        if (!q)
            return fail(QStringLiteral("Input past end of file"), at);
        const char *close = static_cast<const char *>(q);
        if (close - start > maxField_)
            return fail(QStringLiteral("Field too long"), at);
        data = start;
        size = close - start;
        p_ = close + 1;
        while (p_ < end_ && *p_ != ',' && *p_ != '\r' && *p_ != '\n')
            ++p_;
    } else {
        const char *start = p_;
        while (p_ < end_ && *p_ != ',' && *p_ != '\r' && *p_ != '\n')
            ++p_;
        if (p_ - start > maxField_)
            return fail(QStringLiteral("Field too long"), at);
        const char *stop = p_;
        while (stop > start && isBlank(stop[-1]))
            --stop;
        data = start;
        size = stop - start;
    }
    if (p_ < end_) {
        if (*p_ == ',') {
            ++p_;
        } else if (*p_ == '\r') {
            ++p_;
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
    out_ += toBytes(s);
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

} // namespace qm::net::detail
