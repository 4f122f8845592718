/*
 * Turns a task's text columns and its file list into the bytes meant for a player, and numbers
 * into log texts. Send_BuildBlock reads its number fields through Send_ColumnValue, whose columns
 * count from 1 while QString positions count from 0, and Send_CommitPacket wraps the finished
 * block. No state is kept between calls, but Send_Distinct and Send_BuildBlock change the caller's
 * argument in place.
 */
#include "net/controller/check.h"

#include "net/link/commands.h"
#include "net/link/frame.h"

#include <QLocale>

#include <QSet>
#include <algorithm>
#include <cmath>

namespace qm::netctl {

QString Send_WindowsPath(const QString &localPath)
{
    QString p = localPath;
    p.replace(u'/', u'\\');
    // Slashes are already turned here, so "d:/x" leaves as "d:\x", while a relative "a/b.jpg" goes
    // on to become "C:\a\b.jpg".
    if (p.size() >= 2 && p.at(1) == u':' && p.at(0).isLetter())
        return p;
    if (!p.startsWith(u'\\'))
        p.prepend(u'\\');
    return QStringLiteral("C:") + p;
}

QString Send_FileName(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut < 0 ? path : path.mid(cut + 1);
}

QString Send_TargetPath(int32_t copyMode, bool relay, const QString &peerFolder, const QString &localPath)
{
    // Tested first, so relay overrides the copy mode.
    if (relay)
        return Send_FileName(localPath);
    if (copyMode == 1)
        return Send_WindowsPath(localPath);
    return peerFolder + Send_FileName(localPath);
}

QByteArray Send_CheckText(const QString &target, qint64 size, const QString &fileDate)
{
    QByteArray b("QQ");
    b += net::Net_TextToBytes(target);
    b += char(1);
    b += QByteArray::number(size);
    b += char(1);
    b += fileDate.toLatin1();
    b += char(1);
    return b;
}

int32_t Send_Distinct(std::vector<net::NetFileEntry> &files, qint64 &bytes)
{
    QSet<QString> seen;
    size_t kept = 0;
    bytes = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        if (seen.contains(files[i].Path))
            continue;
        // Path and size have to be read before the move below. Paths a, b, a with sizes 10, 20, 10
        // give a count of 2 and 30 bytes.
        seen.insert(files[i].Path);
        bytes += files[i].Size;
        if (kept != i)
            files[kept] = std::move(files[i]);
        ++kept;
    }
    files.resize(kept);
    return int32_t(kept);
}

int32_t Send_ColumnValue(const QString &taskInfo, int from, int to)
{
    // Columns 35 to 37 become mid(34, 3). "12x" gives 12 and "-5" gives 0; the cap keeps a long
    // row of digits within int32_t.
    const QString span = taskInfo.mid(from - 1, to - from + 1).trimmed();
    int64_t v = 0;
    for (QChar c : span) {
        if (!c.isDigit())
            break;
        v = std::min<int64_t>(v * 10 + c.digitValue(), 1000000000);
    }
    return int32_t(v);
}

BlockBuild Send_BuildBlock(const QString &taskInfo, const QString &playFile, QByteArray &block)
{
    BlockBuild r;
    if (block.size() < Send_BlockSize)
        block.append(QByteArray(Send_BlockSize - block.size(), '\0'));
    // Cut or padded to exactly 100 characters, so the at() calls below stay in range for a short
    // task text.
    const QString info = taskInfo.leftJustified(100, u' ', true);
    auto put = [&](int at, int32_t v) { block[at] = char(uint8_t(std::clamp(v, 0, 255))); };
    const QString start = (info.mid(37, 8) + QString(8, u' ')).left(8);
    // A blank or missing time sorts before "00:00:00": the players start at once.
    const bool timed = start >= QStringLiteral("00:00:00");
    if (timed)
        for (int i = 0; i < 8; ++i)
            block[38 + i] = char(start.at(i).unicode() & 0xFF);
    put(10, timed ? 30 : 20);
    put(11, Send_ColumnValue(info, 65, 67));
    put(16, Send_ColumnValue(info, 64, 64));
    r.countAsked = Send_ColumnValue(info, 35, 37);
    r.countClamped = r.countAsked > Send_PlayCountMax;
    put(17, r.countAsked);
    for (int i = 0; i < 8; ++i) {
        block[46 + i] = char(info.at(45 + i).unicode() & 0xFF);
        block[54 + i] = char(info.at(53 + i).unicode() & 0xFF);
    }
    const int32_t kind = Send_ColumnValue(info, 33, 33);
    put(13, kind);
    // A command task ends here, so byte 15 and the name area keep what the block held before.
    if (kind == 1) {
        put(14, Send_ColumnValue(info, 62, 63));
        return r;
    }
    put(15, Send_ColumnValue(info, 34, 34));
    QByteArray name = net::Net_TextToBytes(playFile);
    name += '\0';
    // 1002 - 100 leaves 902 bytes: a name of up to 901 and its 0 byte. On failure the lower bytes
    // are already changed, so ok has to be looked at before the block is used.
    if (100 + name.size() > Send_BlockSize) {
        r.ok = false;
        return r;
    }
    block.replace(100, name.size(), name);
    return r;
}

QByteArray Send_CommitPacket(const QByteArray &block)
{
    return net::NetCmd_CommitPayload(block);
}

QString Fmt_Grouped(double value)
{
    // The C locale leaves out group separators by default; the default options bring them back, so
    // 2345 gives "2,345".
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(std::round(value), 'f', 0);
}

QString Fmt_Seconds(qint64 ms)
{
    return QStringLiteral("( %1s )").arg(QString::number(double(ms) / 1000.0, 'f', 1));
}

QString Fmt_Percent(double fraction)
{
    return QString::number(int(std::lround(fraction * 100.0))) + u'%';
}

QString Fmt_Elapsed(qint64 ms)
{
    // A negative time counts as 0; 3,725,000 ms gives "01:02:05", and from 100 hours on the first
    // field grows wider.
    const qint64 s = std::max<qint64>(0, ms / 1000);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace qm::netctl
