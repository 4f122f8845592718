/*
 * Keeps the groups and their entries as fixed-width texts and converts them to and from the list
 * file. QM_Net_ListLoad() fetches the bytes and Net_ListRead() fills the table field by field;
 * QM_Net_ListSave() goes the other way through Net_ListWrite(). Load and save work on the table
 * groups() returns, and single columns are reached through Net_Field() and Net_SetField(). A table
 * of n groups has n + 1 elements, and even a failed load leaves at least one group.
 */
#include "net/link/groups.h"

#include "net/link/listfields.h"
#include "platform/context.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/textproc.h"


#include <algorithm>

namespace qm::net {

using detail::FieldReader;
using detail::FieldWriter;

GroupState &groups()
{
    return qm::ctx().get<GroupState>();
}

QString Net_Fixed(const QString &text, int width)
{
    if (text.size() >= width)
        return text.left(width);
    return text + QString(width - text.size(), u' ');
}

QString Net_Field(const QString &text, Column c)
{
    // Columns count from 1 and string positions from 0: Port{46, 5} reads positions 45 to 49. A
    // text too short for the range gives what is there, or an empty string.
    QString v = text.mid(c.start - 1, c.width);
    qsizetype n = v.size();
    while (n > 0 && v.at(n - 1) == u' ')
        --n;
    v.truncate(n);
    return v;
}

void Net_SetField(QString &text, Column c, const QString &value)
{
    const int end = c.start - 1 + c.width;
    if (text.size() < end)
        text += QString(end - text.size(), u' ');
    // The value is brought to exactly the column's width, so the columns after it do not shift.
    text.replace(c.start - 1, c.width, Net_Fixed(value, c.width));
}

QString Net_GroupKey(int group)
{
    return QStringLiteral("p") + QStringLiteral("%1").arg(group, 3, 10, QLatin1Char('0'));
}

QString Net_StationKey(int group, int entry)
{
    return Net_GroupKey(group) + QStringLiteral("%1").arg(entry, 3, 10, QLatin1Char('0'));
}

namespace {
// Reads three digits at from: "p002013" gives 2 at 1 and 13 at 4. A group key such as "p002" has
// nothing at 4 and gives 0, so a caller cannot tell it from entry 0 by this number alone.
int keyNumber(const QString &key, int from)
{
    if (key.size() < 4 || key.at(0) != u'p')
        return -1;
    const QString part = key.mid(from, 3);
    if (part.isEmpty())
        return 0;
    bool ok = false;
    const int v = part.toInt(&ok);
    return ok && v >= 0 ? v : -1;
}
} // namespace

int Net_KeyGroup(const QString &key)
{
    return keyNumber(key, 1);
}

int Net_KeyEntry(const QString &key)
{
    return keyNumber(key, 4);
}

QString Net_GroupLabel(int group, const QString &groupInfo)
{
    return QStringLiteral("%1").arg(group, 2, 10, QLatin1Char('0')) + Net_Field(groupInfo, group_col::Name);
}

QString Net_StationLabel(int entry, const QString &stationInfo)
{
    return QStringLiteral("%1").arg(entry + 1, 2, 10, QLatin1Char('0')) + Net_Field(stationInfo, station_col::Name);
}

namespace {
// Compares character by character, not as numbers, and a text that is a prefix of the other counts
// as smaller.
bool textAtLeast(const QString &a, QStringView b)
{
    return !std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

constexpr qsizetype kMaxField = qsizetype(1) << 20;

void clearTable(GroupState &out, int count)
{
    out.Net_Group.assign(size_t(count) + 1, NetGroup{});
    out.Net_GroupCount = int16_t(count);
}
} // namespace

ListFormat Net_ListFormat(const QString &versionText)
{
    // Tested from newest to oldest, since a newer version also passes the older limits: "0008.70"
    // is above "0008.6" because 7 comes after 6.
    if (textAtLeast(versionText, u"NOVK QMPLAY 0008.6"))
        return ListFormat::V86;
    if (textAtLeast(versionText, u"NOVK QMPLAY 0008.50"))
        return ListFormat::V85;
    if (textAtLeast(versionText, u"NOVK QMPLAY 0008.32"))
        return ListFormat::V832;
    return ListFormat::V8;
}

ListReadResult Net_ListRead(QByteArrayView bytes, GroupState &out)
{
    ListReadResult res;
    out.Net_Group.clear();
    out.Net_GroupCount = 0;
    FieldReader r(bytes, kMaxField);
    QString product, version, when, listText, dummy;
    qint64 count = 0;
    bool ok = r.text(product) && r.text(version) && r.text(when) && r.text(listText) && r.text(dummy)
              && r.number(count, -32768, 32767) && r.text(dummy);
    if (ok) {
        out.Net_ListText = Net_Fixed(listText, ListText_Width);
        res.format = Net_ListFormat(version);
        // Checked before the table is allocated, so a huge count in a damaged file costs no
        // memory.
        if (count > Max_NetGroup) {
            r.fail(QM_ProPlay_Lang_Text(30831).arg(count), 0);
            ok = false;
            count = 0;
        }
    }
    if (ok && count > 0) {
        clearTable(out, int(count));
        for (int g = 1; g <= count && ok; ++g) {
            NetGroup &grp = out.Net_Group[size_t(g)];
            qint64 entries = 0;
            QString info;
            if (!r.number(entries, -32768, 32767) || !r.text(info)) {
                ok = false;
                break;
            }
            QM_Program_Quote_Escape(info, 1);
            grp.GroupInfo = Net_Fixed(info, GroupInfo_Width);
            // With 150 announced entries, 101 are read and kept, and the check after the loop then
            // reports the 150 as an error. A negative count reads none.
            const qint64 toRead = std::min<qint64>(std::max<qint64>(entries, 0), Net_StationSlots);
            for (int j = 0; j < toRead; ++j) {
                QString entry, note;
                // V8 lines have no note; asking for one would swallow the first field of the next
                // line.
                if (!r.text(entry) || (res.format != ListFormat::V8 && !r.text(note))) {
                    ok = false;
                    break;
                }
                QM_Program_Quote_Escape(entry, 1);
                entry = Net_Fixed(entry, StationInfo_Width);
                if (res.format == ListFormat::V832) {
                    // Positions 40 to 44 are columns 41 to 45, the end of the Address range. The
                    // port is copied to its own columns first and the old place then blanked, or
                    // its digits would be read as part of the address.
                    entry.replace(45, 5, entry.mid(40, 5));
                    entry.replace(40, 5, QStringLiteral("     "));
                }
                grp.StationInfo[size_t(j)] = entry;
                grp.StationNote[size_t(j)] = note;
                // Raised after each complete entry, so when a later one fails, Count covers just
                // those that were read.
                grp.Count = int16_t(j + 1);
            }
            if (ok && entries > Net_StationSlots) {
                r.fail(QM_ProPlay_Lang_Text(30832).arg(entries).arg(g), 0);
                ok = false;
            }
            // A file that ends after a complete group is accepted; the groups still announced stay
            // cleared but count in Net_GroupCount.
            if (ok && r.atEnd())
                break;
        }
    }
    if (!ok) {
        res.ok = false;
        res.errText = r.errText();
    }
    // Covers a failed header as well as a count of zero or less.
    if (out.Net_GroupCount <= 0)
        clearTable(out, 1);
    return res;
}

namespace {
QString generalDate(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy/M/d H:mm:ss"));
}
} // namespace

QByteArray Net_ListWrite(const GroupState &in, const ListWriteOptions &opt)
{
    FieldWriter w;
    w.text(opt.productLine + QStringLiteral(", Net File"));
    w.text(opt.versionText);
    w.text(generalDate(opt.when.isValid() ? opt.when : QDateTime::currentDateTime()));
    w.endLine();
    w.text(Net_Fixed(in.Net_ListText, ListText_Width));
    w.text(QString());
    w.endLine();
    // Limited by the elements that exist as well as by the stored count. An empty table gives -1
    // here, which becomes 0.
    const int count = std::max<int>(0, std::min<int>(in.Net_GroupCount, int(in.Net_Group.size()) - 1));
    w.number(count);
    w.text(QString());
    w.endLine();
    for (int g = 1; g <= count; ++g) {
        const NetGroup &grp = in.Net_Group[size_t(g)];
        const int entries = std::clamp<int>(grp.Count, 0, Net_StationSlots);
        // A copy, because the quote conversion changes its argument and the table must keep its
        // own text.
        QString info = Net_Fixed(grp.GroupInfo, GroupInfo_Width);
        w.number(entries);
        w.text(QM_Program_Quote_Escape(info, 0));
        w.endLine();
        for (int j = 0; j < entries; ++j) {
            QString entry = Net_Fixed(grp.StationInfo[size_t(j)], StationInfo_Width);
            // A double quote would end the field early: the note keeps it as
            // character 31, as the fixed texts do.
            QString note = grp.StationNote[size_t(j)];
            w.text(QM_Program_Quote_Escape(entry, 0));
            w.text(QM_Program_Quote_Escape(note, 0));
            w.endLine();
        }
    }
    return w.take();
}

namespace {
QString listPath(const QString &path)
{
    // A bare name goes to the program folder; a path with a separator is used as given, and an
    // empty one stays empty.
    if (!path.isEmpty() && path::lastSeparator(path) < 0)
        return path::appPath() + path;
    return path::toNative(path);
}
} // namespace

void QM_Net_ListLoad(const QString &path)
{
    GroupState &st = groups();
    const QString full = listPath(path);
    QByteArray bytes;
    // An empty path counts as a missing file and is not looked up on disk.
    const file::Result fr = path.isEmpty() ? file::Result{file::Status::Missing, {}}
                                           : file::readRegular(full, Net_ListMaxBytes, bytes);
    if (fr.status == file::Status::Missing) {
        clearTable(st, 1);
        return;
    }
    QString err;
    if (!fr.ok()) {
        clearTable(st, 1);
        err = fr.error.isEmpty() ? QStringLiteral("Bad file name or number") : fr.error;
        if (fr.status == file::Status::TooLarge)
            err = QStringLiteral("File too large");
    } else {
        // No clearing is needed on failure: Net_ListRead() keeps the groups it managed to read,
        // and the message below tells the user.
        const ListReadResult r = Net_ListRead(bytes, st);
        if (r.ok)
            return;
        err = r.errText;
    }
    QM_ProPlay_MsgBox_Info(err + QStringLiteral("\n") + full, MB_Stop, QM_ProPlay_Lang_Text(236));
}

bool QM_Net_ListSave(const QString &path)
{
    const QString full = listPath(path);
    // The result is the error text, so empty means the file was written.
    const QString err = detail::saveOwnerOnly(full, Net_ListWrite(groups()));
    if (err.isEmpty())
        return true;
    QM_ProPlay_MsgBox_Info(err + QStringLiteral("\n") + full, MB_Stop, QM_ProPlay_Lang_Text(239));
    return false;
}

} // namespace qm::net
