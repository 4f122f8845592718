/*
 * Parses tab-separated text tables into a map from number to the texts of three languages, and
 * picks the language column for a Windows locale number. loadOwnTable feeds the built-in files one
 * after another into a single Table, whose parse keeps the first line met for a number. Fields are
 * stored with their escapes already undone, so find hands back finished text, with an empty
 * optional where a language has none.
 */
#include "services/texttable.h"

#include "platform/files.h"

#include <QDir>
#include <QFile>

namespace qm::texts {

namespace {

// Undoes the field escapes; a backslash before any other character stays.
QString unescape(QStringView f)
{
    if (!f.contains(u'\\'))
        return f.toString();
    QString out;
    out.reserve(f.size());
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i);
        // Both characters of an escape are consumed together, so the three characters \\t come out
        // as a backslash and a t, not as a tab. A backslash at the very end has no partner and is
        // kept.
        if (c == u'\\' && i + 1 < f.size()) {
            const QChar n = f.at(i + 1);
            QChar r;
            if (n == u'\\')
                r = u'\\';
            else if (n == u't')
                r = u'\t';
            else if (n == u'r')
                r = u'\r';
            else if (n == u'n')
                r = u'\n';
            if (!r.isNull()) {
                out += r;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

Column columnForLocale(int32_t locale)
{
    switch (locale) {
    case 2052:
        return Simplified;
    case 1028:
    case 3076:
        return Traditional;
    default:
        return English;
    }
}

int Table::parse(const QByteArray &utf8)
{
    const QString all = QString::fromUtf8(utf8);
    int bad = 0;
    qsizetype pos = 0;
    while (pos < all.size()) {
        qsizetype end = all.indexOf(u'\n', pos);
        if (end < 0)
            end = all.size();
        QStringView line = QStringView(all).mid(pos, end - pos);
        pos = end + 1;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(QChar(0xFEFF)))
            line = line.mid(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;

        // Exactly four fields.
        qsizetype tabs[3];
        qsizetype from = 0;
        bool ok = true;
        for (qsizetype &t : tabs) {
            t = line.indexOf(u'\t', from);
            if (t < 0) {
                ok = false;
                break;
            }
            from = t + 1;
        }
        if (!ok || line.indexOf(u'\t', from) >= 0) {
            ++bad;
            continue;
        }
        const QStringView num = line.left(tabs[0]);
        bool isNum = !num.isEmpty();
        for (QChar c : num)
            isNum = isNum && c >= u'0' && c <= u'9';
        // toInt clears ok when the digits exceed 32 bits, so such a number also counts as bad.
        const int32_t n = isNum ? num.toInt(&ok) : 0;
        if (!isNum || !ok) {
            ++bad;
            continue;
        }
        if (entries_.count(n))
            continue;
        Entry e;
        const QStringView fields[3] = {line.mid(tabs[0] + 1, tabs[1] - tabs[0] - 1),
                                       line.mid(tabs[1] + 1, tabs[2] - tabs[1] - 1), line.mid(tabs[2] + 1)};
        for (int k = 0; k < 3; ++k) {
            // The gap mark is compared in its raw form, before unescape. An empty field is no gap:
            // it stores an empty string.
            if (fields[k] != u"\\-")
                e.text[size_t(k)] = unescape(fields[k]);
        }
        entries_.emplace(n, std::move(e));
    }
    return bad;
}

const Entry *Table::find(int32_t number) const
{
    auto it = entries_.find(number);
    return it == entries_.end() ? nullptr : &it->second;
}

Table loadOwnTable()
{
    Table t;
    const QDir dir(QStringLiteral(":/qm/texts"));
    // Sorted by name, because when two files hold the same number the first one read wins.
    const QStringList names = dir.entryList({QStringLiteral("texts-*.tsv")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QByteArray bytes;
        if (file::readRegular(dir.filePath(name), 16 << 20, bytes).ok())
            t.parse(bytes);
    }
    return t;
}

} // namespace qm::texts
