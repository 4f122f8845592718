/*
 * Keeps the chooser's lists as plain data and converts them to and from text. FileChoose_Items
 * takes an incoming choice apart and FileChoose_List puts one together. ChooseList reads through
 * the first and writes through the second, holding folder and name apart in between. Its editing
 * methods work relative to the current index and mark the list as changed, which stays set until
 * the next read.
 */
#include "admin/choosecore.h"

#include <QSet>

namespace qm::admin {

namespace {
const QChar kSep(1);

bool isSlash(QChar c)
{
    return c == u'\\' || c == u'/';
}
} // namespace

// "Bitmaps|*.bmp;|All|*.*" gives the patterns "*.bmp" and "*.*". After a closing bar p stands at
// the end, no further bar is found and the loop stops.
FileTypes FileChoose_Types(const QString &filter)
{
    FileTypes t;
    qsizetype p = 0;
    while (p <= filter.size()) {
        const qsizetype bar = filter.indexOf(u'|', p);
        if (bar < 0)
            break;
        const qsizetype next = filter.indexOf(u'|', bar + 1);
        QString pats = next < 0 ? filter.mid(bar + 1) : filter.mid(bar + 1, next - bar - 1);
        if (pats.endsWith(u';'))
            pats.chop(1);
        t.descriptions << filter.mid(p, bar - p);
        t.patterns << pats;
        if (next < 0)
            break;
        p = next + 1;
    }
    return t;
}

QStringList FileChoose_Patterns(const QString &patternList)
{
    QStringList out;
    for (const QString &p : patternList.split(u';')) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    if (out.isEmpty())
        out << QStringLiteral("*");
    return out;
}

// "123.jpg" is refused because 123 items would need a separator, while "001a.bmp" is accepted with
// a count of 1. A count of zero is refused.
bool FileChoose_IsCounted(const QString &list, int32_t *count)
{
    if (list.size() < 3)
        return false;
    int32_t n = 0;
    for (int i = 0; i < 3; ++i) {
        const QChar c = list.at(i);
        if (c < u'0' || c > u'9')
            return false;
        n = n * 10 + (c.unicode() - u'0');
    }
    if (n <= 0 || (n != 1 && !list.contains(kSep)))
        return false;
    if (count)
        *count = n;
    return true;
}

QStringList FileChoose_Items(const QString &list)
{
    if (list.isEmpty())
        return {};
    int32_t n = 0;
    if (!FileChoose_IsCounted(list, &n))
        return {list};
    QStringList items = list.mid(3).split(kSep);
    // Only surplus items are cut; a text with fewer items than its count gives those it has.
    if (items.size() > n)
        items.resize(n);
    return items;
}

QString FileChoose_List(const QStringList &files)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &f : files) {
        if (f.isEmpty() || f.contains(kSep) || seen.contains(f))
            continue;
        seen.insert(f);
        kept << f;
        if (kept.size() == FileChoose_MaxFiles)
            break;
    }
    if (kept.isEmpty())
        return QString();
    // The limit of 999 keeps the count at three digits, so two files start with "002".
    return QString::number(kept.size()).rightJustified(3, u'0') + kept.join(kSep);
}

ChooseEntry FileChoose_Split(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isSlash(path.at(i)))
            return {path.left(i + 1), path.mid(i + 1)};
    }
    return {QString(), path};
}

void ChooseList::read(const QString &fileName)
{
    entries_.clear();
    for (const QString &item : FileChoose_Items(fileName)) {
        if (entries_.size() == FileChoose_MaxFiles)
            break;
        entries_ << FileChoose_Split(item);
    }
    current_ = -1;
    changed_ = false;
}

QString ChooseList::write() const
{
    QStringList files;
    for (const ChooseEntry &e : entries_)
        files << e.full();
    return FileChoose_List(files);
}

int ChooseList::add(const QString &folder, const QStringList &names)
{
    // Set even when nothing gets inserted, as the other editing methods do.
    changed_ = true;
    QString dir = folder;
    if (!dir.isEmpty() && !isSlash(dir.back()))
        dir += u'/';
    QSet<QString> have;
    for (const ChooseEntry &e : entries_)
        have.insert(e.full());
    // With current at 1, two new files land at 2 and 3 and current becomes 3. With -1 the first
    // lands at 0.
    int at = current_;
    int added = 0;
    for (const QString &name : names) {
        if (entries_.size() >= FileChoose_MaxFiles)
            break;
        const ChooseEntry e{dir, name};
        if (name.isEmpty() || name.contains(kSep) || have.contains(e.full()))
            continue;
        have.insert(e.full());
        entries_.insert(++at, e);
        ++added;
    }
    if (added > 0)
        current_ = at;
    return added;
}

void ChooseList::remove(QList<int> rows)
{
    changed_ = true;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Goes from the highest row down, so a removal doesn't shift the rows still to come.
    // Duplicates are gone by now, as a repeated row would take its neighbour with it.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it >= 0 && *it < entries_.size())
            entries_.removeAt(*it);
    }
    // With five entries, current at 4 and rows 3 and 4 removed, three remain and current becomes
    // 2.
    if (entries_.isEmpty() || current_ < 0)
        current_ = -1;
    else if (current_ >= entries_.size())
        current_ = int(entries_.size()) - 1;
}

void ChooseList::clear()
{
    changed_ = true;
    entries_.clear();
    current_ = -1;
}

bool ChooseList::moveUp()
{
    changed_ = true;
    if (current_ <= 0)
        return false;
    entries_.swapItemsAt(current_, current_ - 1);
    // The index follows the entry, so repeated calls carry the same file upwards.
    --current_;
    return true;
}

bool ChooseList::moveDown()
{
    changed_ = true;
    if (current_ < 0 || current_ + 1 >= entries_.size())
        return false;
    entries_.swapItemsAt(current_, current_ + 1);
    ++current_;
    return true;
}

QString FileChoose_Label(const QString &head, int current, int count, int width, int height, qint64 bytes)
{
    // Adding 512 rounds to the nearest: 1535 bytes give 1 KB and 1536 give 2.
    const qint64 kb = (bytes + 512) / 1024;
    QString n = QString::number(kb);
    // Commas go in from the right, so earlier positions stay valid: 1234567 becomes 1234,567 and
    // then 1,234,567.
    for (qsizetype i = n.size() - 3; i > 0; i -= 3)
        n.insert(i, u',');
    return head + QString::number(current + 1 > 0 ? current + 1 : 0) + u'/' + QString::number(count) +
           QStringLiteral("\r\n") + QString::number(width) + u'x' + QString::number(height) +
           QStringLiteral(", ") + n + QStringLiteral(" KB ");
}

} // namespace qm::admin
