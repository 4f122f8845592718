#include "services/textproc.h"

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/context.h"
#include "platform/paths.h"

namespace {

// Module state of the text procedures: only the reader of the network
// connection slots, installed by the network link.
struct TextProcState {
    NetSlotReader slotReader; // empty: no link, every slot reads as closed
};

TextProcState &state()
{
    return qm::ctx().get<TextProcState>();
}

constexpr QChar kListSep = QChar(1);     // separator of the counted list
constexpr QChar kQuote = QChar(34);      // '"'
constexpr QChar kQuoteStore = QChar(31); // '"' as stored inside quoted strings

bool isPathSep(QChar c)
{
    return c == u'\\' || c == u'/';
}

// The Windows code pages whose characters take one or two bytes.
bool isDoubleByteCodePage(int cp)
{
    return cp == 932 || cp == 936 || cp == 949 || cp == 950;
}

// Reads the count of a counted list: three digits, then the items separated
// by character 1. Returns 0 when the text is no counted list: its first three
// characters are not all digits, or it counts more than one item but holds
// no separator (a plain path such as "12 x.bmp" or "123.jpg").
int32_t listCount(const QString &list)
{
    if (list.size() < 3)
        return 0;
    int32_t n = 0;
    for (qsizetype i = 0; i < 3; ++i) {
        const QChar c = list.at(i);
        if (c < u'0' || c > u'9')
            return 0;
        n = n * 10 + (c.unicode() - u'0');
    }
    if (n > 1 && !list.contains(kListSep))
        return 0;
    return n;
}

} // namespace

// ---------------------------------------------------------------------------
// Fill and cut to a width in ANSI bytes

QString QM_Program_Text_Pad(const QString &text, int32_t width, int32_t alignment)
{
    if (text.isEmpty())
        return QString();

    QString s = text;
    qsizetype c = qm::cp::byteLength(s);
    if (width != 0 && c > width) {
        // Keep characters from the left while they fit; a double-byte
        // character that would straddle the width is dropped whole.
        qsizetype used = 0;
        qsizetype i = 0;
        while (i < s.size()) {
            const int b = qm::cp::charByteLength(s, i);
            if (used + b > width)
                break;
            used += b;
            i += qm::cp::charUnits(s, i);
        }
        s.truncate(i);
        c = used;
    }

    const qsizetype d = c;
    qsizetype w = width;
    if (alignment == Pad_CutOnly) {
        w = d;
        alignment = Pad_Left;
    }
    if (w < d)
        w = d;

    const qsizetype blanks = w - d;
    if (blanks <= 0)
        return s;
    switch (alignment) {
    case Pad_Centre: {
        const qsizetype front = (blanks + 1) / 2;
        return QString(front, u' ') + s + QString(blanks - front, u' ');
    }
    case Pad_Right:
        return QString(blanks, u' ') + s;
    default:
        return s + QString(blanks, u' ');
    }
}

// ---------------------------------------------------------------------------
// Waits

void QM_Program_Wait_Ms(double milliseconds)
{
    // Elapsed time is the difference of two 32-bit readings, so the wrap of
    // the clock does not lengthen the wait.
    const uint32_t start = qm::clock::tick32();
    do {
        qm::clock::yieldEvents();
    } while (double(qm::clock::elapsed32(start, qm::clock::tick32())) < milliseconds);
}

void QM_Program_Wait_Sec(double seconds)
{
    QM_Program_Wait_Ms(seconds * 1000.0);
}

void QM_Program_Set_Slot_Reader(NetSlotReader reader)
{
    state().slotReader = std::move(reader);
}

int16_t QM_Program_Wait_Reply(int16_t slot, int32_t timeoutMs)
{
    auto read = [slot]() -> NetSlotView {
        // A copy: the reader may be replaced while events run.
        NetSlotReader reader = state().slotReader;
        return reader ? reader(slot) : NetSlotView{};
    };
    const uint32_t start = qm::clock::tick32();
    const double timeout = double(timeoutMs);
    NetSlotView v = read();
    while (double(qm::clock::elapsed32(start, qm::clock::tick32())) < timeout && v.connected != 0 &&
           v.reply <= 0) {
        qm::clock::yieldEvents();
        v = read();
    }
    return v.reply;
}

// ---------------------------------------------------------------------------
// Bytes and texts

QString QM_Program_Bytes_To_Text(const QByteArray &bytes)
{
    const auto b = [&bytes](qsizetype i) { return uchar(bytes.at(i)); };
    if (bytes.size() >= 2 && b(0) == 0xFF && b(1) == 0xFE) {
        // UTF-16 little-endian; an odd last byte is no code unit.
        const qsizetype units = (bytes.size() - 2) / 2;
        QString out(units, Qt::Uninitialized);
        for (qsizetype k = 0; k < units; ++k)
            out[k] = QChar(char16_t(b(2 + 2 * k) | (b(3 + 2 * k) << 8)));
        return out;
    }
    if (bytes.size() >= 2 && b(0) == 0xFE && b(1) == 0xFF) {
        // UTF-16 big-endian, the same taken the other way round.
        const qsizetype units = (bytes.size() - 2) / 2;
        QString out(units, Qt::Uninitialized);
        for (qsizetype k = 0; k < units; ++k)
            out[k] = QChar(char16_t((b(2 + 2 * k) << 8) | b(3 + 2 * k)));
        return out;
    }
    if (bytes.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) {
        const QByteArray wide = QM_Program_Utf8_To_Wide(bytes);
        QString out(wide.size() / 2, Qt::Uninitialized);
        for (qsizetype k = 0; k < out.size(); ++k)
            out[k] = QChar(char16_t(uchar(wide.at(2 * k)) | (uchar(wide.at(2 * k + 1)) << 8)));
        if (out.startsWith(QChar(0xFEFF)))
            out.remove(0, 1);
        return out;
    }
    return qm::cp::fromAnsi(bytes);
}

QByteArray QM_Program_Utf8_To_Wide(const QByteArray &bytes)
{
    qsizetype n = bytes.indexOf('\0');
    if (n < 0)
        n = bytes.size();
    const QString text = QString::fromUtf8(bytes.constData(), n);
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

QString QM_Program_Dbcs_To_Text(const QByteArray &bytes)
{
    qsizetype end = bytes.indexOf('\0');
    if (end < 0)
        end = bytes.size();

    if (!isDoubleByteCodePage(qm::cp::codePage())) {
        // A single-byte (or UTF-8) code page has no lead bytes to hold.
        return qm::cp::fromAnsi(bytes.constData(), end);
    }

    // Double-byte code page: a byte of 128 or more opens a character; the byte
    // after it is taken as its trail byte when it is 0x40 or more, because the
    // double-byte code pages (GBK, Big5, Shift-JIS, UHC) also use 0x40-0x7E as
    // trail bytes. A held lead byte before a byte below 0x40, the zero byte or
    // the end is dropped. Each pair goes through the code page's converter; a
    // pair the code page does not know gives "?", except that a trail byte
    // below 128 is then kept as the character of its own.
    QString out;
    out.reserve(end);
    int lead = -1;
    for (qsizetype i = 0; i < end; ++i) {
        const uchar c = uchar(bytes.at(i));
        if (lead >= 0) {
            if (c >= 0x40) {
                const char pair[2] = {char(lead), char(c)};
                const QString ch = qm::cp::fromAnsi(pair, 2);
                lead = -1;
                if (!ch.isEmpty() && ch.size() == qm::cp::charUnits(ch, 0) && ch != u"?") {
                    out += ch;
                } else if (c < 0x80) {
                    out += QChar(c);
                } else {
                    out += u'?';
                }
                continue;
            }
            lead = -1; // dropped; c is below 0x40 and stands alone
        }
        if (c < 0x80)
            out += QChar(c);
        else
            lead = c;
    }
    return out;
}

QByteArray QM_Program_Text_To_Dbcs0(const QString &text)
{
    QByteArray out = qm::cp::toAnsi(text);
    out.append('\0');
    return out;
}

QByteArray QM_Program_Text_To_Dbcs(const QString &text)
{
    return qm::cp::toAnsi(text);
}

// ---------------------------------------------------------------------------
// Paths and fields

QString QM_Program_Path_FileName(const QString &path)
{
    return qm::path::fileName(path);
}

QString QM_Program_Path_Folder(QString &path)
{
    const qsizetype i = qm::path::lastSeparator(path);
    if (i < 0) {
        // A bare file name lies in the program folder.
        const QString folder = qm::path::appPath(); // ends with "/"
        path = folder + path;
        return folder;
    }
    return path.left(i + 1);
}

QString QM_Program_List_Rebase(const QString &list, const QString &folder)
{
    int32_t count = listCount(list);
    QString out;
    qsizetype pos = 0;
    if (count > 0) {
        out = list.left(3);
        pos = 3;
    } else {
        count = 1;
    }
    for (int32_t k = 0; k < count; ++k) {
        const qsizetype sep = list.indexOf(kListSep, pos);
        const QString item = sep < 0 ? list.mid(pos) : list.mid(pos, sep - pos + 1);
        qsizetype cut = -1;
        for (qsizetype j = item.size() - 1; j >= 0; --j) {
            if (isPathSep(item.at(j))) {
                cut = j;
                break;
            }
        }
        out += folder + item.mid(cut + 1);
        if (sep < 0)
            break;
        pos = sep + 1;
    }
    return out;
}

QString QM_Program_Text_Field(const QString &text, const QString &separator, int32_t index)
{
    if (text.isEmpty())
        return QString();
    if (separator.isEmpty())
        return text; // one field
    // Field `index`, or the last one when the text has fewer; a negative index
    // reads as field 0.
    qsizetype from = 0;
    for (int32_t k = 0; k < index; ++k) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0)
            break;
        from = at + separator.size();
    }
    const qsizetype to = text.indexOf(separator, from);
    return to < 0 ? text.mid(from) : text.mid(from, to - from);
}

QString QM_Program_List_Item(const QString &list, int32_t index)
{
    if (list.isEmpty())
        return QString();
    int32_t count = listCount(list);
    qsizetype pos = 3;
    if (count <= 0) {
        count = 1;
        pos = 0;
    }
    if (index < 1 || index > count)
        index = 1;
    QString item;
    for (int32_t k = 1; k <= index; ++k) {
        const qsizetype sep = list.indexOf(kListSep, pos);
        if (sep < 0) {
            item = list.mid(pos); // the last item found
            break;
        }
        item = list.mid(pos, sep - pos);
        pos = sep + 1;
    }
    return item;
}

int32_t QM_Program_List_Count(const QString &list)
{
    if (list.isEmpty())
        return 0;
    const int32_t count = listCount(list);
    return count > 0 ? count : 1;
}

QString QM_Program_Quote_Escape(QString &text, int16_t direction)
{
    // A replacement of one character by another: the length never changes and
    // nothing can fail.
    if (direction == 0)
        text.replace(kQuote, kQuoteStore);
    else
        text.replace(kQuoteStore, kQuote);
    return text;
}
