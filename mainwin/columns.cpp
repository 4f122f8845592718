/*
 * Cuts fields out of fixed-column texts, converts them to numbers and writes values back over
 * their columns. The numeric readers get their field through get and parse what it holds, so a
 * missing or unreadable field becomes 0 instead of an error. put changes the caller's text in
 * place; the other functions return a new value, and no state is shared.
 */
#include "mainwin/columns.h"

#include <algorithm>
#include <cmath>

namespace qm::col {

QString fixed(const QString &value, int width)
{
    if (width <= 0)
        return QString();
    if (value.size() >= width)
        return value.left(width);
    return value + QString(width - value.size(), u' ');
}

QString get(const QString &text, int col, int len)
{
    // Column 1 is index 0, so a col below 1 would give mid a negative start.
    if (col < 1 || len <= 0 || col > text.size())
        return QString();
    return text.mid(col - 1, len);
}

namespace {

// Parses [blanks][-]digits[.digits] at the start of f. Returns false when no
// digit was found.
bool leadingNumber(const QString &f, bool withFraction, double &out)
{
    qsizetype i = 0;
    while (i < f.size() && (f.at(i) == u' ' || f.at(i) == u'\t'))
        ++i;
    bool negative = false;
    // The sign must stand right before the digits: "- 5" has none after the sign and counts as no
    // number.
    if (i < f.size() && (f.at(i) == u'-' || f.at(i) == u'+')) {
        negative = f.at(i) == u'-';
        ++i;
    }
    double value = 0;
    bool any = false;
    while (i < f.size() && f.at(i) >= u'0' && f.at(i) <= u'9') {
        value = value * 10 + (f.at(i).unicode() - u'0');
        any = true;
        ++i;
    }
    // Without withFraction the point ends the number, so "12.7" gives 12. With it, ".5" is valid
    // and gives 0.5.
    if (withFraction && i < f.size() && f.at(i) == u'.') {
        ++i;
        double scale = 0.1;
        while (i < f.size() && f.at(i) >= u'0' && f.at(i) <= u'9') {
            value += scale * (f.at(i).unicode() - u'0');
            scale /= 10;
            any = true;
            ++i;
        }
    }
    out = negative ? -value : value;
    return any;
}

} // namespace

int32_t num(const QString &text, int col, int len)
{
    double v = 0;
    if (!leadingNumber(get(text, col, len), false, v))
        return 0;
    // Held before the cast, because converting a double outside the int32_t range is undefined.
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

double real(const QString &text, int col, int len)
{
    double v = 0;
    return leadingNumber(get(text, col, len), true, v) ? v : 0.0;
}

uint32_t hex(const QString &text, int col, int len)
{
    const QString f = get(text, col, len);
    uint32_t value = 0;
    int n = 0;
    for (QChar c : f) {
        int d;
        if (c >= u'0' && c <= u'9')
            d = c.unicode() - u'0';
        else if (c >= u'A' && c <= u'F')
            d = c.unicode() - u'A' + 10;
        else if (c >= u'a' && c <= u'f')
            d = c.unicode() - u'a' + 10;
        else
            break;
        // The ninth digit stops the loop before it could push the first one out of the 32 bits.
        if (++n > 8)
            break;
        value = value * 16 + static_cast<uint32_t>(d);
    }
    return value;
}

void put(QString &text, int col, int len, const QString &value)
{
    if (col < 1 || len <= 0)
        return;
    const qsizetype n = std::min<qsizetype>(len, value.size());
    if (n == 0)
        return;
    // With col 5 and two characters, end is 6, so "AB" first grows to six characters.
    const qsizetype end = col - 1 + n;
    if (text.size() < end)
        text += QString(end - text.size(), u' ');
    text.replace(col - 1, n, value.left(n));
}

QString digits(int64_t value, int width)
{
    if (width <= 0)
        return QString();
    if (value < 0) {
        if (width == 1)
            return QStringLiteral("0");
        // The sign takes one column: at width 4 the limit is 1000, so -5 gives "-005" and -12345
        // gives "-999".
        int64_t limit = 1;
        for (int i = 0; i < width - 1 && limit < INT64_MAX / 10; ++i)
            limit *= 10;
        const int64_t v = std::min<int64_t>(-value, limit - 1);
        return u'-' + QString::number(v).rightJustified(width - 1, u'0');
    }
    int64_t limit = 1;
    for (int i = 0; i < width && limit < INT64_MAX / 10; ++i)
        limit *= 10;
    // At width 4 the limit is 10000, so 42 gives "0042" and 12345 gives "9999".
    const int64_t v = std::min<int64_t>(value, limit - 1);
    return QString::number(v).rightJustified(width, u'0');
}

QString zoom(double value)
{
    if (!std::isfinite(value))
        value = 0;
    return QString::number(value, 'f', 2);
}

QString left(int64_t value, int width)
{
    // leftJustified does not cut, so a value longer than width keeps its full length.
    return QString::number(value).leftJustified(width, u' ');
}

} // namespace qm::col
