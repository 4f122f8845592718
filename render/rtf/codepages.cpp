/*
 * Maps RTF charset numbers to Windows code pages and back, and converts text between a code page
 * and UTF-16 through iconv. Decoding and encoding share one list of converter pairs, filled when a
 * code page is first needed and closed by the destructor. Converters are reused between calls, so
 * each conversion first resets their state. Failures never stop a read: decoding puts a question
 * mark, encoding returns nothing.
 */
#include "render/rtf/codepages.h"

#include <cerrno>

namespace qm::rtf {

int charsetCodePage(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0; // 1 default, 2 symbol and the rest: the document's
    }
}

// Not a full inverse of charsetCodePage: 10000, 1361 and 437 come from charsets 77, 130 and 255
// but give 1 here.
int codePageCharset(int codePage)
{
    switch (codePage) {
    case 1252: return 0;
    case 932: return 128;
    case 949: return 129;
    case 936: return 134;
    case 950: return 136;
    case 1253: return 161;
    case 1254: return 162;
    case 1258: return 163;
    case 1255: return 177;
    case 1256: return 178;
    case 1257: return 186;
    case 1251: return 204;
    case 874: return 222;
    case 1250: return 238;
    default: return 1;
    }
}

namespace {

QByteArray iconvName(int codePage)
{
    switch (codePage) {
    case 65001: return "UTF-8";
    case 10000: return "MACINTOSH";
    case 1361: return "JOHAB";
    default: return "CP" + QByteArray::number(codePage);
    }
}

} // namespace

Converters::~Converters()
{
    for (Pair &p : pairs_) {
        // Each direction is opened on its own, so one may have failed while the other needs
        // closing.
        if (p.to != (iconv_t)-1)
            iconv_close(p.to);
        if (p.from != (iconv_t)-1)
            iconv_close(p.from);
    }
}

// The pointer leads into the vector and holds only until the next call that adds a pair. A pair
// that failed to open is kept too, so it is not tried again.
Converters::Pair *Converters::open(int codePage)
{
    for (Pair &p : pairs_)
        if (p.codePage == codePage)
            return &p;
    const QByteArray name = iconvName(codePage);
    // iconv_open takes the target encoding first. Naming the byte order keeps a byte order mark
    // out of the output.
    Pair p{codePage, iconv_open(name.constData(), "UTF-16LE"), iconv_open("UTF-16LE", name.constData())};
    pairs_.push_back(p);
    return &pairs_.back();
}

namespace {

// Code pages that keep the printable ASCII characters as they are.
bool keepsAscii(int codePage)
{
    return codePage == 874 || codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950
           || (codePage >= 1250 && codePage <= 1258) || codePage == 65001;
}

bool printableAscii(const QByteArray &bytes)
{
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned they fail the second.
    for (char c : bytes)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

} // namespace

QString Converters::decode(const QByteArray &bytes, int codePage)
{
    // Most runs of a text are plain ASCII: no conversion needed.
    if (keepsAscii(codePage) && printableAscii(bytes))
        return QString::fromLatin1(bytes);
    Pair *p = open(codePage);
    if (p->from == (iconv_t)-1) {
        // A code page this machine cannot convert: keep ASCII, mark the rest.
        QString out;
        out.reserve(bytes.size());
        for (char c : bytes)
            out.append(static_cast<unsigned char>(c) < 0x80 ? QChar(c) : QChar(u'?'));
        return out;
    }
    iconv(p->from, nullptr, nullptr, nullptr, nullptr);
    // Sized in UTF-16 units, while iconv counts the room left in bytes, hence the doubling below.
    QString out(bytes.size() * 2 + 4, Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *outPtr = reinterpret_cast<char *>(out.data());
    size_t outLeft = size_t(out.size()) * 2;
    while (inLeft > 0) {
        // On failure iconv has already stored the valid part and left the input pointer at the bad
        // byte. In 936, the bytes 41 D6 give "A", then stop at the lead byte without its partner;
        // the result is "A?".
        if (iconv(p->from, &in, &inLeft, &outPtr, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG || outLeft < 2)
            break; // cannot happen: every byte gives at most two units
        // Invalid or incomplete sequence: one "?" for its first byte.
        *reinterpret_cast<char16_t *>(outPtr) = u'?';
        outPtr += 2;
        outLeft -= 2;
        ++in;
        --inLeft;
        // Conversion restarts cleanly at the byte after the skipped one.
        iconv(p->from, nullptr, nullptr, nullptr, nullptr);
    }
    out.truncate((outPtr - reinterpret_cast<char *>(out.data())) / 2);
    return out;
}

QByteArray Converters::encode(QStringView ch, int codePage)
{
    Pair *p = open(codePage);
    // An empty result covers both a code page that cannot be opened and a character it lacks; the
    // caller cannot tell them apart.
    if (p->to == (iconv_t)-1 || ch.isEmpty())
        return {};
    iconv(p->to, nullptr, nullptr, nullptr, nullptr);
    char *in = reinterpret_cast<char *>(const_cast<QChar *>(ch.data()));
    size_t inLeft = size_t(ch.size()) * 2;
    // Enough for one character; longer text that does not fit makes iconv fail and gives an empty
    // result, not a cut one.
    char buf[16];
    char *outPtr = buf;
    size_t outLeft = sizeof buf;
    if (iconv(p->to, &in, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
        return {};
    // Flush any shift state (none in the code pages used here).
    iconv(p->to, nullptr, nullptr, &outPtr, &outLeft);
    return QByteArray(buf, outPtr - buf);
}

} // namespace qm::rtf
