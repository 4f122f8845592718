/*
 * Converts text between UTF-16 and the bytes of one selectable code page through a pair of iconv
 * converters kept in the context. The pair is opened by the first conversion or by setCodePage,
 * and replaced only as a pair. Both directions run iconv over a stack buffer in rounds, putting
 * "?" where it reports a bad character and going on behind it. The length helpers count by
 * converting, so their results agree with what toAnsi writes.
 */
#include "platform/codepage.h"

#include "platform/context.h"

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace qm::cp {

namespace {

// Module state: the code page in force and its two open converters.
struct CodePageState {
    int number = 936;          // Windows code page number
    iconv_t toCp = (iconv_t)-1;   // UTF-16LE -> code page
    iconv_t fromCp = (iconv_t)-1; // code page -> UTF-16LE
    bool opened = false;

    CodePageState() = default;
    // A copy would hold the same two handles, and each would be closed twice.
    CodePageState(const CodePageState &) = delete;
    CodePageState &operator=(const CodePageState &) = delete;
    ~CodePageState() { close(); }

    void close()
    {
        if (toCp != (iconv_t)-1)
            iconv_close(toCp);
        if (fromCp != (iconv_t)-1)
            iconv_close(fromCp);
        // Marks the handles as gone, so the destructor can call close() again after an earlier
        // one.
        toCp = fromCp = (iconv_t)-1;
        opened = false;
    }
};

const char *iconvName(int number)
{
    switch (number) {
    case 936: return "CP936";
    case 950: return "CP950";
    case 932: return "CP932";
    case 949: return "CP949";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 874: return "CP874";
    case 65001: return "UTF-8";
    default: return nullptr;
    }
}

bool openConverters(CodePageState &s, int number)
{
    const char *name = iconvName(number);
    if (!name)
        return false;
    // Naming the byte order keeps iconv from writing or expecting a byte order mark.
    iconv_t to = iconv_open(name, "UTF-16LE");
    if (to == (iconv_t)-1)
        return false;
    iconv_t from = iconv_open("UTF-16LE", name);
    if (from == (iconv_t)-1) {
        iconv_close(to);
        return false;
    }
    // The old pair goes only now that both new converters are open; a failure above leaves the
    // page in force untouched.
    s.close();
    s.number = number;
    s.toCp = to;
    s.fromCp = from;
    s.opened = true;
    return true;
}

CodePageState &state()
{
    CodePageState &s = ctx().get<CodePageState>();
    // Also true after a context reset, which brings back the default number with no converters.
    if (!s.opened)
        openConverters(s, s.number);
    return s;
}

} // namespace

int codePage() { return ctx().get<CodePageState>().number; }

bool setCodePage(int windowsCodePage)
{
    // Taken from the context rather than state(), which would first open converters for the page
    // about to be replaced.
    CodePageState &s = ctx().get<CodePageState>();
    if (s.opened && s.number == windowsCodePage)
        return true;
    return openConverters(s, windowsCodePage);
}

QByteArray toAnsi(const QString &text)
{
    QByteArray out;
    if (text.isEmpty())
        return out;
    CodePageState &s = state();
    // Returns the shared converter to its initial state, so nothing left from an earlier text
    // affects this one.
    iconv(s.toCp, nullptr, nullptr, nullptr, nullptr);
    out.reserve(text.size() * 2);
    char *in = reinterpret_cast<char *>(const_cast<ushort *>(text.utf16()));
    size_t inLeft = size_t(text.size()) * 2;
    char buf[4096];
    while (inLeft > 0) {
        char *o = buf;
        size_t oLeft = sizeof buf;
        size_t r = iconv(s.toCp, &in, &inLeft, &o, &oLeft);
        out.append(buf, o - buf);
        if (r == size_t(-1)) {
            // The buffer is full: in and inLeft already stand behind the converted part, so the
            // next round carries on there.
            if (errno == E2BIG)
                continue;
            // Unrepresentable or broken character: "?" and skip it whole.
            out.append('?');
            // One UTF-16 unit is two bytes. A whole surrogate pair is four: D83D DE00 gives a
            // single "?" where the page lacks it, not two.
            size_t skip = 2;
            if (inLeft >= 4) {
                char16_t u = char16_t(uchar(in[0]) | (uchar(in[1]) << 8));
                char16_t v = char16_t(uchar(in[2]) | (uchar(in[3]) << 8));
                if (QChar::isHighSurrogate(u) && QChar::isLowSurrogate(v))
                    skip = 4;
            }
            skip = std::min(skip, inLeft);
            in += skip;
            inLeft -= skip;
            iconv(s.toCp, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

QString fromAnsi(const char *data, qsizetype size)
{
    if (size <= 0)
        return {};
    CodePageState &s = state();
    iconv(s.fromCp, nullptr, nullptr, nullptr, nullptr);
    std::vector<char16_t> out;
    out.reserve(size_t(size));
    char *in = const_cast<char *>(data);
    size_t inLeft = size_t(size);
    char buf[8192];
    while (inLeft > 0) {
        char *o = buf;
        size_t oLeft = sizeof buf;
        size_t r = iconv(s.fromCp, &in, &inLeft, &o, &oLeft);
        // Joins the low byte first: 2D 4E becomes U+4E2D.
        for (char *p = buf; p + 1 < o; p += 2)
            out.push_back(char16_t(uchar(p[0]) | (uchar(p[1]) << 8)));
        if (r == size_t(-1)) {
            if (errno == E2BIG)
                continue;
            // Invalid or incomplete sequence: "?" for its first byte.
            out.push_back(u'?');
            // Only one byte is dropped, so the next may start a valid character: in 936, 81 20
            // gives "?" and a space.
            ++in;
            --inLeft;
            iconv(s.fromCp, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return QString(reinterpret_cast<const QChar *>(out.data()), qsizetype(out.size()));
}

QString fromAnsi(const QByteArray &bytes) { return fromAnsi(bytes.constData(), bytes.size()); }

qsizetype byteLength(const QString &text)
{
    // Fast path: pure ASCII is one byte a character in every code page.
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.size();
    return toAnsi(text).size();
}

int charUnits(const QString &text, qsizetype i)
{
    // Half a pair standing alone counts as one unit. The caller keeps i within the text.
    if (i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate())
        return 2;
    return 1;
}

int charByteLength(const QString &text, qsizetype i)
{
    // A position outside the text has no bytes; this check also guards the at() calls below.
    if (i < 0 || i >= text.size())
        return 0;
    if (text.at(i).unicode() < 0x80)
        return 1;
    return int(toAnsi(text.mid(i, charUnits(text, i))).size());
}

} // namespace qm::cp
