#include "platform/ini.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// How the file is taken apart (one pass, line by line, nothing kept per line):
// - a line is its bytes up to and including "\n"; its content ends before "\r\n" or "\n";
// - blanks (space, tab, CR, VT, FF) around names and values are trimmed;
// - a line whose first non-blank byte is ";" is a comment, "[" opens a section
//   (name up to the first "]"; without "]" the line is neither header nor key);
// - a line with "=" is a key line: key before the first "=", value after it;
// - a line longer than kMaxLine bytes matches nothing (it is kept on writes);
// - a file that starts with the UTF-8 mark EF BB BF is read and written in UTF-8,
//   every other file in the ANSI code page.
// Only a regular file of at most kMaxFile bytes is read or rewritten: a
// folder, a device or a pipe named as an INI file gives the defaults at once.
// Module state: none (every call reads the file afresh, like the uncached profile).

namespace qm::ini {

namespace {

constexpr qint64 kMaxLine = 64 * 1024;             // longer lines match nothing
constexpr qint64 kMaxFile = 16 * 1024 * 1024;      // larger files are neither read nor rewritten

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

QByteArray trimmed(const char *p, qsizetype n)
{
    qsizetype a = 0, b = n;
    while (a < b && isBlank(p[a]))
        ++a;
    while (b > a && isBlank(p[b - 1]))
        --b;
    return QByteArray(p + a, b - a);
}

// One line of the file as the scanner hands it out.
struct Line {
    qint64 start = 0;      // offset of its first byte
    qint64 contentEnd = 0; // offset just past its content (before "\r\n" / "\n")
    qint64 end = 0;        // offset just past its line end
    bool hasEol = false;   // ends with "\n"
    bool crlf = false;     // ends with "\r\n"
    bool tooLong = false;  // content over kMaxLine: matches nothing
    QByteArray content;    // the content bytes (empty when tooLong)
};

enum class Kind { Blank, Comment, Section, Key, Other };

struct Parsed {
    Kind kind = Kind::Other;
    QByteArray name;  // section name or key name, trimmed
    QByteArray value; // key value, trimmed
};

Parsed parse(const Line &l, qsizetype skip)
{
    Parsed r;
    if (l.tooLong)
        return r;
    const QByteArray t = trimmed(l.content.constData() + skip, l.content.size() - skip);
    if (t.isEmpty()) {
        r.kind = Kind::Blank;
    } else if (t.at(0) == ';') {
        r.kind = Kind::Comment;
    } else if (t.at(0) == '[') {
        const qsizetype close = t.indexOf(']');
        if (close > 0) {
            r.kind = Kind::Section;
            r.name = trimmed(t.constData() + 1, close - 1);
        }
    } else {
        const qsizetype eq = t.indexOf('=');
        if (eq >= 0) {
            r.kind = Kind::Key;
            r.name = trimmed(t.constData(), eq);
            r.value = trimmed(t.constData() + eq + 1, t.size() - eq - 1);
        }
    }
    return r;
}

// Reads lines from a device with a fixed-size buffer; a line over kMaxLine
// is skipped to its end without being kept. Nothing is read from kMaxFile
// bytes on (a file that grew beyond it after it was opened).
class LineReader {
public:
    explicit LineReader(QIODevice &dev) : dev_(dev), buf_(int(kMaxLine + 2), Qt::Uninitialized) {}

    bool next(Line &l)
    {
        if (dev_.atEnd() || pos_ >= kMaxFile)
            return false;
        l = Line();
        l.start = pos_;
        qint64 n = dev_.readLine(buf_.data(), buf_.size());
        if (n <= 0)
            return false;
        qint64 total = n;
        bool eol = buf_.at(n - 1) == '\n';
        bool crBeforeEol = eol && n >= 2 && buf_.at(n - 2) == '\r';
        if (!eol && !dev_.atEnd()) {
            // Too long: run to the end of the line.
            l.tooLong = true;
            char last = buf_.at(n - 1);
            while (!dev_.atEnd() && pos_ + total < kMaxFile) {
                qint64 m = dev_.readLine(buf_.data(), buf_.size());
                if (m <= 0)
                    break;
                total += m;
                if (buf_.at(m - 1) == '\n') {
                    eol = true;
                    crBeforeEol = m >= 2 ? buf_.at(m - 2) == '\r' : last == '\r';
                    break;
                }
                last = buf_.at(m - 1);
            }
        }
        const qint64 eolLen = eol ? (crBeforeEol ? 2 : 1) : 0;
        l.hasEol = eol;
        l.crlf = crBeforeEol;
        l.end = pos_ + total;
        l.contentEnd = l.end - eolLen;
        if (!l.tooLong) {
            if (total - eolLen > kMaxLine)
                l.tooLong = true;
            else
                l.content = QByteArray(buf_.constData(), total - eolLen);
        }
        pos_ += total;
        return true;
    }

    qint64 pos() const { return pos_; }

private:
    QIODevice &dev_;
    QByteArray buf_;
    qint64 pos_ = 0;
};

// The file's encoding: ANSI, or UTF-8 when it starts with the UTF-8 mark.
struct Codec {
    bool utf8 = false;
    QString decode(const QByteArray &b) const { return utf8 ? QString::fromUtf8(b) : cp::fromAnsi(b); }
    QByteArray encode(const QString &s) const { return utf8 ? s.toUtf8() : cp::toAnsi(s); }
};

bool sameName(const QByteArray &stored, const QString &wanted, const QByteArray &wantedBytes,
              const Codec &codec)
{
    if (stored == wantedBytes)
        return true;
    if (stored.size() > wantedBytes.size() * 2 + 8)
        return false; // cannot match even with other case mappings
    return codec.decode(stored).compare(wanted, Qt::CaseInsensitive) == 0;
}

// What one pass over the file finds for a section and key.
struct Found {
    bool section = false;        // the first matching section
    qint64 sectionStart = 0;     // its header line start
    qint64 sectionEnd = 0;       // start of the next header line, or end of file
    qint64 insertAt = 0;         // end of the section's last non-blank line
    bool insertNeedsEol = false; // that line has no line end (end of file)
    bool key = false;            // the first matching key of that section
    qint64 keyStart = 0, keyContentEnd = 0, keyEnd = 0;
    QByteArray keyName;     // the key as the file spells it
    QByteArray value;       // its trimmed value
    bool fileCrlf = true;   // line end of the file (its first line end; CR LF when none)
    bool lastHasEol = true; // the file ends with a line end (or is empty)
    qsizetype bom = 0;      // length of the UTF-8 mark at the start
};

// Scans dev for section (and key, when not null). A read (wholeFile false)
// stops after the section; a write reads on for the file's line-end facts.
Found scan(QIODevice &dev, const QString &section, const QString &key, Codec &codec, bool wholeFile)
{
    Found f;
    LineReader reader(dev);
    Line l;
    bool first = true, sawEol = false, inTarget = false, done = false;
    const QString wantedSection = section.trimmed();
    const QString wantedKey = key.trimmed();
    QByteArray sectionBytes, keyBytes;
    while (reader.next(l)) {
        qsizetype skip = 0;
        if (first) {
            first = false;
            if (l.content.startsWith("\xEF\xBB\xBF")) {
                codec.utf8 = true;
                skip = f.bom = 3;
            }
            sectionBytes = codec.encode(wantedSection);
            keyBytes = codec.encode(wantedKey);
        }
        if (!sawEol && l.hasEol) {
            sawEol = true;
            f.fileCrlf = l.crlf;
        }
        f.lastHasEol = l.hasEol;
        if (done) {
            if (!wholeFile)
                break;
            continue;
        }
        const Parsed p = parse(l, skip);
        if (p.kind == Kind::Section) {
            if (inTarget) {
                f.sectionEnd = l.start;
                inTarget = false;
                done = true;
                continue;
            }
            if (sameName(p.name, wantedSection, sectionBytes, codec)) {
                inTarget = true;
                f.section = true;
                f.sectionStart = std::max<qint64>(l.start, f.bom);
                f.insertAt = l.end;
                f.insertNeedsEol = !l.hasEol;
            }
            continue;
        }
        if (!inTarget)
            continue;
        if (p.kind != Kind::Blank) {
            f.insertAt = l.end;
            f.insertNeedsEol = !l.hasEol;
        }
        if (p.kind == Kind::Key && !f.key && !key.isNull() && sameName(p.name, wantedKey, keyBytes, codec)) {
            f.key = true;
            f.keyStart = l.start;
            f.keyContentEnd = l.contentEnd;
            f.keyEnd = l.end;
            f.keyName = p.name;
            f.value = p.value;
        }
    }
    if (inTarget)
        f.sectionEnd = reader.pos();
    return f;
}

// The value as GetPrivateProfileString hands it out: cut at a zero byte,
// one pair of enclosing quotes removed.
QByteArray profileValue(QByteArray v)
{
    const qsizetype zero = v.indexOf('\0');
    if (zero >= 0)
        v.truncate(zero);
    if (v.size() > 1 && (v.at(0) == '"' || v.at(0) == '\'') && v.back() == v.at(0))
        v = v.mid(1, v.size() - 2);
    return v;
}

// At most limit ANSI bytes of text, never half a double-byte character.
QString cutToBytes(const QString &text, int limit)
{
    if (limit <= 0)
        return QString();
    qsizetype bytes = 0, i = 0;
    while (i < text.size()) {
        const int units = cp::charUnits(text, i);
        const int b = text.at(i).unicode() < 0x80 ? 1 : cp::charByteLength(text, i);
        if (bytes + b > limit)
            break;
        bytes += b;
        i += units;
    }
    return text.left(i);
}

// Cuts a name or value at its first line break or zero character: one line of the file.
QString oneLine(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) != u'\r' && s.at(i) != u'\n' && s.at(i) != QChar(0))
        ++i;
    return s.left(i);
}

QString nativeFile(const QString &file)
{
    return path::toNative(file);
}

} // namespace

QString getString(const QString &file, const QString &section, const QString &key, const QString &def,
                  int bufferSize)
{
    // The default loses its trailing blanks, like the profile reader's.
    QString result = def;
    while (!result.isEmpty() && result.back() == u' ')
        result.chop(1);
    if (!file.isEmpty() && !section.isNull() && !key.isNull()) {
        QFile f;
        if (file::openRegular(nativeFile(file), kMaxFile, f).ok()) {
            Codec codec;
            const Found found = scan(f, section, key, codec, false);
            if (found.key)
                result = codec.decode(profileValue(found.value));
        }
    }
    return cutToBytes(result, bufferSize - 1);
}

int getInt(const QString &file, const QString &section, const QString &key, int def)
{
    const QString v = getString(file, section, key, QString(), 64);
    qsizetype i = 0;
    while (i < v.size() && (v.at(i) == u' ' || v.at(i) == u'\t'))
        ++i;
    bool negative = false;
    if (i < v.size() && (v.at(i) == u'+' || v.at(i) == u'-')) {
        negative = v.at(i) == u'-';
        ++i;
    }
    uint32_t n = 0; // wraps on overflow, as the platform's conversion does
    bool digits = false;
    while (i < v.size() && v.at(i) >= u'0' && v.at(i) <= u'9') {
        n = n * 10u + uint32_t(v.at(i).unicode() - u'0');
        digits = true;
        ++i;
    }
    if (!digits)
        return def;
    return int(negative ? 0u - n : n);
}

bool writeString(const QString &file, const QString &section, const QString &key, const QString &value)
{
    if (file.isEmpty() || section.isNull())
        return false;
    const QString path = nativeFile(file);
    const QFileInfo info(path);
    if (!info.absoluteDir().exists() || info.isDir())
        return false;

    QByteArray data;
    if (info.exists() && !file::readRegular(path, kMaxFile, data).ok())
        return false;

    Codec codec;
    Found f;
    {
        QBuffer buf(&data);
        buf.open(QIODevice::ReadOnly);
        f = scan(buf, section, key, codec, true);
    }
    const QByteArray eol = f.fileCrlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");

    QByteArray out;
    if (key.isNull()) {
        // Delete the section, header to the next header.
        if (!f.section)
            return true;
        out = data.left(f.sectionStart) + data.mid(f.sectionEnd);
    } else if (value.isNull()) {
        // Delete the key's line.
        if (!f.key)
            return true;
        out = data.left(f.keyStart) + data.mid(f.keyEnd);
    } else {
        const QByteArray keyText = f.key ? f.keyName : codec.encode(oneLine(key).trimmed());
        const QByteArray entry = keyText + '=' + codec.encode(oneLine(value));
        if (f.key) {
            out = data.left(f.keyStart) + entry + data.mid(f.keyContentEnd);
        } else if (f.section) {
            out = data.left(f.insertAt);
            if (f.insertNeedsEol)
                out += eol;
            out += entry + eol + data.mid(f.insertAt);
        } else {
            out = data;
            if (!out.isEmpty() && !f.lastHasEol)
                out += eol;
            out += '[' + codec.encode(oneLine(section).trimmed()) + ']' + eol + entry + eol;
        }
    }
    if (info.exists() && out == data)
        return true;

    return file::saveWhole(path, out).ok;
}

} // namespace qm::ini
