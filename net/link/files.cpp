#include "net/link/files.h"

#include "mainwin/startup.h"
#include "net/link/chunkframes.h"
#include "net/link/commands.h"
#include "net/link/dispatcher.h"
#include "net/link/frame.h"
#include "net/link/handshake.h"
#include "net/link/netlog.h"
#include "net/link/relaylink.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "platform/context.h"
#include "platform/files.h"
#include "services/filemsg.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/netblock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <deque>
#include <memory>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

namespace qm::net {

namespace {

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

void logLine(int16_t kind, int16_t colour, const QString &line)
{
    const auto &info = mainwin::laterHooks().Net_Info;
    if (info)
        info(kind, colour, line);
    else
        Net_Info(kind, colour, line);
}

// A refused packet: the reason goes to Net_Message and the run log, no answer.
[[noreturn]] void refusePacket(int slot, const QString &reason)
{
    Net_FileClose(slot);
    logLine(1, 2, reason + QStringLiteral("\r\n"));
    sys().Net_Message = reason;
    throw std::runtime_error(reason.toLocal8Bit().toStdString());
}

QString rootFolder()
{
    const NetFilesState &st = netFiles();
    return st.root.isEmpty() ? Net_RootFolder() : st.root;
}

// The path with ".qm" (or another ending) on its file name.
NetPeerPath withEnding(NetPeerPath p, const QString &ending)
{
    if (p.ok)
        p.parts.last() += ending;
    return p;
}

bool parseDigits(const QByteArray &digits, qint64 &out)
{
    if (digits.isEmpty() || digits.size() > 18)
        return false;
    qint64 v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

bool writeAll(int fd, const char *data, qint64 n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, size_t(n));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += w;
        n -= w;
    }
    return true;
}

// The data of the held chunks (and of one more, when given) in one write.
bool writeHeld(int fd, const std::vector<QByteArray> &held, const char *more = nullptr, qint64 moreLen = 0)
{
    std::vector<iovec> v;
    v.reserve(held.size() + 1);
    for (const QByteArray &p : held)
        v.push_back({const_cast<char *>(p.constData()) + 5, size_t(p.size() - 5)});
    if (moreLen > 0)
        v.push_back({const_cast<char *>(more), size_t(moreLen)});
    size_t first = 0;
    while (first < v.size()) {
        const ssize_t w = ::writev(fd, v.data() + first, int(v.size() - first));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (size_t done = size_t(w); first < v.size() && (done > 0 || v[first].iov_len == 0);) {
            const size_t take = std::min(done, v[first].iov_len);
            v[first].iov_base = static_cast<char *>(v[first].iov_base) + take;
            v[first].iov_len -= take;
            done -= take;
            if (v[first].iov_len == 0)
                ++first;
        }
    }
    return true;
}

void clearHeld(NetRecvFile &r)
{
    r.held.clear();
    r.heldBytes = 0;
    r.answersDue = 0;
}

// The held chunks of a slot written and answered; a failed write refuses
// them (no answer: the sender's wait ends without one) and closes the file.
void flushHeld(int slot)
{
    NetFilesState &st = netFiles();
    auto it = st.recv.find(slot);
    if (it == st.recv.end() || it->second.held.empty())
        return;
    NetRecvFile &r = it->second;
    const int due = r.answersDue;
    const bool ok = r.fd >= 0 && writeHeld(r.fd, r.held);
    clearHeld(r);
    if (!ok) {
        const QString why = Net_LinkAt(slot).FileName + QStringLiteral(": ") + errnoText();
        Net_FileClose(slot);
        logLine(1, 2, why + QStringLiteral("\r\n"));
        sys().Net_Message = why;
        return;
    }
    for (int k = 0; k < due; ++k)
        Net_SendReply(slot, Net_ReplyPayload(1));
}

QByteArray infoText(qint64 size, const QString &time)
{
    return QByteArray::number(size) + '\x01' + time.trimmed().toLatin1() + '\n';
}

QByteArray readSmall(int dir, const QString &name)
{
    const int fd =
        ::openat(dir, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buf[128];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
}

void writeSmall(int dir, const QString &name, const QByteArray &bytes)
{
    const int fd = ::openat(dir, QFile::encodeName(name).constData(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    writeAll(fd, bytes.constData(), bytes.size());
    ::close(fd);
}

qint64 freeSpace(int dir)
{
    const NetFilesState &st = netFiles();
    if (st.hooks.Free_Space)
        return st.hooks.Free_Space(dir);
    struct statvfs v {};
    if (::fstatvfs(dir, &v) != 0)
        return std::numeric_limits<qint64>::max();
    return qint64(v.f_bavail) * qint64(v.f_frsize);
}

bool fileOpenOn(int entry)
{
    for (const auto &[slot, r] : netFiles().recv)
        if (r.fd >= 0 && r.type == 'G' && r.entry == entry)
            return true;
    return false;
}

// Moves a complete temporary file over its target; errors leave it for the next try.
void settle(int index)
{
    NetFilesState &st = netFiles();
    if (index < 0 || index >= int(st.Net_FileList.size()))
        return;
    NetFileEntry &e = st.Net_FileList[size_t(index)];
    if (e.Done == 1 || fileOpenOn(index))
        return;
    const NetPeerPath p = Net_MapPeerPath(e.Target, rootFolder());
    if (!p.ok)
        return;
    const int dir = Net_OpenParent(p, nullptr);
    if (dir < 0)
        return;
    const QByteArray leaf = QFile::encodeName(p.parts.last());
    const QByteArray temp = QFile::encodeName(Net_TempName(p.parts.last()));
    struct stat s {};
    if (::fstatat(dir, temp.constData(), &s, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(s.st_mode) && s.st_size == e.Size &&
        ::renameat(dir, temp.constData(), dir, leaf.constData()) == 0) {
        e.Done = 1;
        ::unlinkat(dir, QFile::encodeName(Net_TempInfoName(p.parts.last())).constData(), 0);
    }
    ::close(dir);
}

bool setTimeFd(int fd, const QString &text)
{
    QDateTime when = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!when.isValid())
        when = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-M-d H:m:s"));
    if (!when.isValid())
        return false;
    struct timespec ts[2];
    ts[0].tv_sec = 0;
    ts[0].tv_nsec = UTIME_OMIT;
    ts[1].tv_sec = time_t(when.toSecsSinceEpoch());
    ts[1].tv_nsec = 0;
    return ::futimens(fd, ts) == 0;
}

QByteArray resumeReply(qint64 length)
{
    QByteArray r = Net_ReplyPayload(3);
    const QByteArray digits = QByteArray::number(length);
    r += char(digits.size());
    r += digits;
    return r;
}

void header(int slot, const QByteArray &p)
{
    NetFilesState &st = netFiles();
    HandshakeState &hs = handshakeState();
    NetLink &link = Net_LinkAt(slot);
    const int type = uint8_t(p[1]);
    Net_FileClose(slot);
    link.RecvMark = 70;
    NetRecvFile r;
    r.generation = link.Generation;
    r.type = type;
    if (type == 'F') {
        const QString path = st.hooks.Picture_File ? st.hooks.Picture_File(slot) : QString();
        if (path.isEmpty())
            refusePacket(slot, QM_ProPlay_Lang_Text(30967));
        r.fd = ::open(QFile::encodeName(path).constData(),
                      O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (r.fd < 0)
            refusePacket(slot, path + QStringLiteral(": ") + errnoText());
        r.size = Net_PictureMax;
        link.FileName = path;
        link.FileNo = 1;
        st.recv[slot] = r;
        Net_SendReply(slot, Net_ReplyPayload(1));
        return;
    }
    ++hs.Net_RecvCount;
    const int digitsLen = p.size() > 3 ? uint8_t(p[3]) : 0;
    qint64 size = 0;
    if (p.size() < 4 + digitsLen || !parseDigits(p.mid(4, digitsLen), size))
        refusePacket(slot, QM_ProPlay_Lang_Text(30968));
    const QString target = Net_BytesToText(p.mid(4 + digitsLen));
    const NetPeerPath where = Net_MapPeerPath(target, rootFolder());
    if (!where.ok)
        refusePacket(slot, where.error);
    const NetPeerPath temp = withEnding(where, QStringLiteral(".qm"));
    sys().Net_Message = QM_ProPlay_Lang_Text(2824) + temp.local();

    // The commit-list entry of this target (the latest one not yet done).
    int index = -1;
    const int count = std::min<int>(hs.Net_CommitCount, int(st.Net_FileList.size()));
    for (int i = count - 1; i >= 0; --i) {
        if (st.Net_FileList[size_t(i)].Done != 1 && st.Net_FileList[size_t(i)].Path == where.local()) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        NetFileEntry e;
        e.Target = target;
        e.Path = where.local();
        st.Net_FileList.resize(size_t(std::max(0, hs.Net_CommitCount)));
        st.Net_FileList.push_back(e);
        index = hs.Net_CommitCount++;
    }
    NetFileEntry &e = st.Net_FileList[size_t(index)];
    const bool sameVersion = !e.FileDate.isEmpty() && e.Size == size;
    e.Size = size;
    e.Done = 0;

    QString err;
    // The root and the folders below it come with the first file into them
    // (a copy-rule-1 source keeps its folders).
    const int dir = Net_MakeFolders(where, true, &err);
    if (dir < 0)
        refusePacket(slot, err);
    r.fd = ::openat(dir, QFile::encodeName(temp.parts.last()).constData(),
                    O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (r.fd < 0) {
        err = temp.local() + QStringLiteral(": ") + errnoText();
        ::close(dir);
        refusePacket(slot, err);
    }
    struct stat s {};
    if (::fstat(r.fd, &s) != 0 || !S_ISREG(s.st_mode)) {
        ::close(r.fd);
        ::close(dir);
        refusePacket(slot, QM_ProPlay_Lang_Text(30969).arg(temp.local()));
    }
    const QString infoName = Net_TempInfoName(where.parts.last());
    qint64 have = s.st_size;
    const bool resume = sameVersion && have <= size && readSmall(dir, infoName) == infoText(size, e.FileDate);
    if (!resume && have > 0) {
        if (::ftruncate(r.fd, 0) != 0) {
            err = temp.local() + QStringLiteral(": ") + errnoText();
            ::close(r.fd);
            ::close(dir);
            refusePacket(slot, err);
        }
        have = 0;
    }
    if (size - have > freeSpace(dir)) {
        ::close(r.fd);
        ::close(dir);
        refusePacket(slot, QM_ProPlay_Lang_Text(30970).arg(temp.local()).arg(size - have));
    }
    if (e.FileDate.isEmpty())
        ::unlinkat(dir, QFile::encodeName(infoName).constData(), 0);
    else
        writeSmall(dir, infoName, infoText(size, e.FileDate));
    ::close(dir);
    if (::lseek(r.fd, have, SEEK_SET) < 0) {
        ::close(r.fd);
        refusePacket(slot, temp.local() + QStringLiteral(": ") + errnoText());
    }
    r.size = size;
    r.pos = have;
    r.entry = index;
    link.FileName = temp.local();
    link.FileNo = 1;
    st.recv[slot] = r;
    if (have == size) {
        // Already whole: nothing more comes for it; it waits for its file time or the commit.
        Net_FileClose(slot);
    }
    Net_SendReply(slot, have > 0 ? resumeReply(have) : Net_ReplyPayload(1));
}

void chunk(int slot, const QByteArray &p, int phase)
{
    NetFilesState &st = netFiles();
    NetLink &link = Net_LinkAt(slot);
    auto it = st.recv.find(slot);
    if (it == st.recv.end() || it->second.fd < 0 || it->second.generation != link.Generation ||
        it->second.type != uint8_t(p[1]))
        refusePacket(slot, QM_ProPlay_Lang_Text(30971));
    NetRecvFile &r = it->second;
    if (p.size() < 5)
        refusePacket(slot, QM_ProPlay_Lang_Text(30968));
    const qint64 n = p.size() - 5;
    if (r.pos + n > r.size)
        refusePacket(slot, QM_ProPlay_Lang_Text(30972).arg(link.FileName).arg(r.size));
    // The status line follows the percentages (made anew only when they change).
    if (r.type == 'G' && (r.shownPct != uint8_t(p[3]) * 101 + uint8_t(p[4]) || phase == 2)) {
        r.shownPct = uint8_t(p[3]) * 101 + uint8_t(p[4]);
        const HandshakeState &hs = handshakeState();
        sys().Net_Message = QString::number(hs.Net_RecvCount) + u'/' + QString::number(hs.Net_CommitCount) +
                            QString::number(uint8_t(p[3])) + QStringLiteral("% ") + QM_ProPlay_Lang_Text(2824) +
                            link.FileName + QString::number(uint8_t(p[4])) + u'%';
    }
    r.pos += n;
    // Within one read the chunks gather and go to the file in one write,
    // their answers with the read's other answers (a file's last chunk, a
    // packet of another kind and the read's end write them).
    if (phase == 1 && link.Batching && r.heldBytes < Net_HeldMax && r.held.size() < Net_HeldPacketsMax) {
        r.held.push_back(p); // shared, not copied
        r.heldBytes += n;
        ++r.answersDue;
        return;
    }
    const int due = r.answersDue;
    const bool written = r.held.empty() ? writeAll(r.fd, p.constData() + 5, n)
                                        : writeHeld(r.fd, r.held, p.constData() + 5, n);
    clearHeld(r);
    if (!written)
        refusePacket(slot, link.FileName + QStringLiteral(": ") + errnoText());
    for (int k = 0; k < due; ++k)
        Net_SendReply(slot, Net_ReplyPayload(1));
    if (phase == 2) {
        const int type = r.type;
        const QString name = link.FileName;
        Net_FileClose(slot);
        if (type == 'F') {
            if (st.hooks.Picture_Done)
                st.hooks.Picture_Done(slot);
        } else {
            sys().Net_Message = name + QStringLiteral(" OK!");
        }
    }
    Net_SendReply(slot, Net_ReplyPayload(1));
}

void fileTime(int slot, const QByteArray &p)
{
    NetFilesState &st = netFiles();
    auto it = st.recv.find(slot);
    const QString text = QString::fromLatin1(p.mid(4, 40));
    if (it != st.recv.end() && it->second.generation == Net_LinkAt(slot).Generation) {
        NetRecvFile &r = it->second;
        if (r.type == 'F') {
            const int fd = ::open(QFile::encodeName(Net_LinkAt(slot).FileName).constData(),
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                setTimeFd(fd, text);
                ::close(fd);
            }
        } else if (r.entry >= 0 && r.entry < int(st.Net_FileList.size())) {
            NetFileEntry &e = st.Net_FileList[size_t(r.entry)];
            const NetPeerPath temp = withEnding(Net_MapPeerPath(e.Target, rootFolder()), QStringLiteral(".qm"));
            const int fd = r.fd >= 0 ? r.fd : Net_OpenBeneath(temp, O_RDONLY, 0, nullptr);
            if (fd >= 0) {
                setTimeFd(fd, text);
                if (fd != r.fd)
                    ::close(fd);
            }
            if (r.fd < 0)
                settle(r.entry);
        }
    }
    Net_SendReply(slot, Net_ReplyPayload(1));
}

} // namespace

NetFilesState::~NetFilesState()
{
    for (auto &[slot, r] : recv)
        if (r.fd >= 0)
            ::close(r.fd);
}

NetFilesState &netFiles()
{
    return ctx().get<NetFilesState>();
}

QString Net_TempName(const QString &target)
{
    return target + QStringLiteral(".qm");
}

QString Net_TempInfoName(const QString &target)
{
    return target + QStringLiteral(".qmi");
}

QString Net_FileTimeText(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void Net_FileClose(int slot)
{
    NetFilesState &st = netFiles();
    auto it = st.recv.find(slot);
    if (it != st.recv.end() && it->second.fd >= 0) {
        // What was held stays in the temporary file for a resume, unanswered.
        if (!it->second.held.empty())
            writeHeld(it->second.fd, it->second.held);
        ::close(it->second.fd);
        it->second.fd = -1;
    }
    if (it != st.recv.end())
        clearHeld(it->second);
    if (Net_SlotValid(slot)) {
        Net_LinkAt(slot).RecvMark = 0;
        Net_LinkAt(slot).FileNo = 0;
    }
}

void QM_Net_FilePacket(int slot, const QByteArray &p)
{
    if (p.size() < 3)
        refusePacket(slot, QM_ProPlay_Lang_Text(30968));
    NetFilesState &st = netFiles();
    auto it = st.recv.find(slot);
    if (it != st.recv.end() && it->second.generation != Net_LinkAt(slot).Generation) {
        Net_FileClose(slot); // left open by a connection that ended: the temporary file stays
        st.recv.erase(slot);
    }
    switch (p[2]) {
    case 0: header(slot, p); return;
    case 1: chunk(slot, p, 1); return;
    case 2: chunk(slot, p, 2); return;
    case 3: fileTime(slot, p); return;
    default: Net_SendReply(slot, Net_ReplyPayload(1)); return;
    }
}

void QM_Net_FileCheck(int slot, const QByteArray &p)
{
    const QList<QByteArray> f = Net_SplitFields(p, 2, 3);
    if (f.size() < 3)
        refusePacket(slot, QM_ProPlay_Lang_Text(30968));
    const QString target = Net_BytesToText(f[0]);
    const QString sizeText = QString::fromLatin1(f[1]).trimmed();
    const QString timeText = QString::fromLatin1(f[2]).trimmed();
    const NetPeerPath where = Net_MapPeerPath(target, rootFolder());
    if (!where.ok)
        refusePacket(slot, where.error);
    bool have = false;
    QString err;
    const int dir = Net_OpenParent(where, &err);
    if (dir < 0 && errno != ENOENT)
        refusePacket(slot, err); // a link or no folder on the way
    if (dir >= 0) {
        struct stat s {};
        have = ::fstatat(dir, QFile::encodeName(where.parts.last()).constData(), &s, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISREG(s.st_mode) && QString::number(qint64(s.st_size)) == sizeText &&
               Net_FileTimeText(s.st_mtime) == timeText;
        ::close(dir);
    }
    if (!have) {
        NetFilesState &st = netFiles();
        HandshakeState &hs = handshakeState();
        NetFileEntry e;
        e.Target = target;
        e.Path = where.local();
        qint64 size = 0;
        parseDigits(sizeText.toLatin1(), size);
        e.Size = size;
        e.FileDate = timeText;
        st.Net_FileList.resize(size_t(std::max(0, hs.Net_CommitCount)));
        st.Net_FileList.push_back(e);
        ++hs.Net_CommitCount;
    }
    Net_SendReply(slot, Net_ReplyPayload(have ? 2 : 1));
}

bool Net_CommitFiles(int)
{
    NetFilesState &st = netFiles();
    // Files left open by connections that ended hold nothing more to come.
    for (auto &[slot, r] : st.recv)
        if (r.fd >= 0 && Net_SlotValid(slot) && r.generation != Net_LinkAt(slot).Generation) {
            ::close(r.fd);
            r.fd = -1;
        }
    const int count = std::min<int>(handshakeState().Net_CommitCount, int(st.Net_FileList.size()));
    for (int i = 0; i < count; ++i)
        settle(i);
    return true;
}

void Net_CommitMapPath(QByteArray &image)
{
    namespace nb = netblock;
    if (image.size() < nb::Path + nb::PathLen || image.at(nb::Kind) == 1)
        return;
    const QString raw = NetBlock_Text(image, nb::Path, nb::PathLen).trimmed();
    if (raw.isEmpty())
        return;
    const NetPeerPath where = Net_MapPeerPath(raw, rootFolder());
    QByteArray local = where.ok ? Net_TextToBytes(where.local()) : QByteArray();
    if (!where.ok || local.size() > nb::PathLen) {
        logLine(1, 2, (where.ok ? QM_ProPlay_Lang_Text(30964) : where.error) + QStringLiteral("\r\n"));
        local.clear();
    }
    for (int i = 0; i < nb::PathLen; ++i)
        image[nb::Path + i] = i < local.size() ? local.at(i) : '\0';
}

namespace {

QString grouped(double v, int decimals)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(v, 'f', decimals);
}

int percent(qint64 part, qint64 whole)
{
    if (whole <= 0)
        return 0;
    return int(std::clamp<double>(std::round(double(part) * 100.0 / double(whole)), 0.0, 255.0));
}

} // namespace

QString Net_SendProgressText(int index, int count, int filePercent, const QString &source, qint64 sent, qint64 size,
                             int runPercent)
{
    QString t = QString::number(index + 1) + u'/' + QString::number(count) + QString::number(filePercent) +
                QStringLiteral("% ") + QM_ProPlay_Lang_Text(2824) + source;
    if (sent > 1048576)
        t += QStringLiteral(" ( ") + grouped(double(sent) / 1048576.0, 2) + QStringLiteral(" MB / ");
    else
        t += QStringLiteral(" ( ") + grouped(std::floor(double(sent) / 1024.0 + 0.5), 0) + QStringLiteral(" KB / ");
    t += grouped(std::floor(double(size) / 1024.0 + 0.5), 0) + QStringLiteral(" KB) ") + QString::number(runPercent) +
         u'%';
    return t;
}

namespace {

// How long the wait of a send takes answers straight off the socket before
// the event loop gets a turn, and how long one look at the socket waits.
constexpr qint64 StraightTurnMs = 10;
constexpr int StraightLookMs = 5;

// Waits for the end of a send of QM_Net_SendFile. While the slot waits for
// the answer of an original receiver (one packet at a time), the answer is
// taken straight off the socket as it comes: a turn of the event loop for
// each answer would cost more than the round trip itself. The event loop
// (the window, other slots) still gets a turn at least every
// StraightTurnMs, and takes over whenever no answer is awaited (the pause
// after an answer), none came within StraightLookMs or the connection
// ended.
void waitForTheSend(int slot, const bool &finished)
{
    qint64 turnAt = Net_NowMs() + StraightTurnMs;
    while (!finished) {
        const NetLink &l = Net_LinkAt(slot);
        if (l.OriginalPeer && l.Waiting && l.WaitKind == 2 && Net_NowMs() < turnAt &&
            Net_Transport().readWaiting(slot, StraightLookMs))
            continue;
        QCoreApplication::processEvents(Net_NowMs() < turnAt ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
        turnAt = Net_NowMs() + StraightTurnMs;
    }
}

// A distribution file of QM_Net_SendFile: the link's own transfer, chunks
// ahead of their answers toward our receivers (one at a time and the pause
// toward an original), with the shared transfer state and the progress
// kept as the run shows them. Waits for its end.
bool sendDistributionFile(int slot, const QString &source, const QString &target, const QString &fileDate,
                          qint64 chunkLen, const std::function<bool(const QString &)> &fail)
{
    NetFilesState &st = netFiles();
    NetSendJob job;
    job.slot = slot;
    job.source = source;
    job.target = target;
    job.fileDate = fileDate;
    job.chunkLen = chunkLen;
    job.runSize = st.Net_RunSize;
    job.runSent = st.Net_RunSent;
    const qint64 runBefore = st.Net_RunSent;
    const int index = st.Net_SendIndex, count = st.Net_SendCount;
    // The progress text changes with its percentages: made once for each.
    job.progress = [runBefore, index, count, source, shown = -1](qint64 sent, qint64 size, int filePct,
                                                                 int runPct) mutable {
        NetFilesState &s = netFiles();
        s.Net_ChunkLen = sent;
        s.Net_RunSent = runBefore + sent;
        s.Net_Progress = s.Net_RunSize > 0 ? float(double(s.Net_RunSent) / double(s.Net_RunSize)) : 0.0f;
        if (filePct * 101 + runPct == shown && sent < size)
            return;
        shown = filePct * 101 + runPct;
        QM_Net_Progress(s.Net_Progress, Net_SendProgressText(index, count, filePct, source, sent, size, runPct));
    };
    bool finished = false;
    NetSendOutcome out;
    Net_SendFileAsync(job, [&](const NetSendOutcome &o) {
        out = o;
        finished = true;
    });
    waitForTheSend(slot, finished);
    st.Net_ResumeAt = out.resumedAt;
    if (!out.error.isEmpty())
        return fail(out.error + u' ');
    return out.ok;
}

} // namespace

bool QM_Net_SendFile(const QString &command, const QString &source)
{
    NetFilesState &st = netFiles();
    NetLinkState &ln = netLink();
    const int slot = ln.Net_Slot;
    if (command.size() < 2 || !Net_SlotValid(slot))
        return false;
    const char type = char(command.at(1).unicode());
    const bool picture = type == 'F';
    QString target, fileDate;
    if (!picture) {
        if (st.Net_SendIndex < 0 || st.Net_SendIndex >= int(st.Net_SendList.size()))
            return false;
        target = st.Net_SendList[size_t(st.Net_SendIndex)].Target;
        fileDate = st.Net_SendList[size_t(st.Net_SendIndex)].FileDate;
    } else {
        st.Net_RunSent = 0;
    }
    if (ln.Net_LinkMode == 2) // the relay's uploads go through the FTP client
        return relayLinkHooks().Send_File && relayLinkHooks().Send_File(command, source);
    const qint64 size = QFileInfo(source).size();
    if (size <= 0)
        return false;
    if (picture)
        st.Net_RunSize = size;
    st.Ftp_Size = size;
    const qint64 chunkLen = std::clamp<qint64>(netSettings().Net_ChunkSize, 1, Net_MaxPayload - 5);
    st.Net_ChunkLen = 0;
    st.Net_ResumeAt = 0;
    auto fail = [&](const QString &why) {
        logLine(0, 2, QM_ProPlay_Lang_Text(2808) + why + source + QStringLiteral("\r\n"));
        return false;
    };
    if (!picture)
        return sendDistributionFile(slot, source, target, fileDate, chunkLen, fail);
    QFile f;
    if (const file::Result opened = file::openRegular(source, file::Any_Size, f); !opened.ok())
        return fail(QM_File_ErrorText(opened, file::Any_Size) + u' ');

    QByteArray h = command.left(2).toLatin1();
    h += '\0';
    const QByteArray digits = QByteArray::number(size);
    h += char(digits.size());
    h += digits;
    h += Net_TextToBytes(target);
    st.Net_LastText = QString::fromLatin1(h.left(4 + digits.size())) + target;
    int16_t code = Net_SendPacketWait(slot, Net_ModeCommand, h);
    if (code == 0)
        return false;
    qint64 sent = 0;
    if (code == 3) {
        st.Net_ResumeAt = Net_ReplyResumeOffset(Net_LinkAt(slot).ReplyData);
        if (st.Net_ResumeAt > 0 && st.Net_ResumeAt <= size && f.seek(st.Net_ResumeAt)) {
            sent = st.Net_ResumeAt;
            st.Net_RunSent += sent;
        }
    }
    while (sent < size) {
        const bool last = sent + chunkLen >= size;
        const qint64 len = last ? size - sent : chunkLen;
        const QByteArray data = f.read(len);
        if (data.size() != len)
            return fail(f.errorString() + u' ');
        sent += len;
        st.Net_RunSent += len;
        st.Net_ChunkLen = sent;
        const int filePct = percent(sent, size);
        const int runPct = percent(st.Net_RunSent, st.Net_RunSize);
        st.Net_Progress = st.Net_RunSize > 0 ? float(double(st.Net_RunSent) / double(st.Net_RunSize)) : 0.0f;
        QByteArray pk;
        pk.reserve(int(len) + 5);
        pk += 'F';
        pk += type;
        pk += char(last ? 2 : 1);
        pk += char(filePct);
        pk += char(runPct);
        pk += data;
        if (Net_LinkAt(slot).Busy == 0)
            return false;
        if (!picture)
            QM_Net_Progress(st.Net_Progress, Net_SendProgressText(st.Net_SendIndex, st.Net_SendCount, filePct, source,
                                                                  sent, size, runPct));
        code = Net_SendPacketWait(slot, Net_ModeCommand, pk);
        if (code == 0)
            return false;
    }
    if (!picture) {
        QByteArray t("F");
        t += type;
        t += char(3);
        t += char(100);
        t += fileDate.toLatin1();
        Net_SendPacketWait(slot, Net_ModeCommand, t);
    }
    return Net_LinkAt(slot).Reply == 1;
}

namespace {

void chunkFileOpened(const QString &path);
void chunkFileClosed(const QString &path);

struct SendRun {
    NetSendJob job;
    QFile file;
    struct stat st {};  // the source as opened: identity, size and time of the frames' keys
    NetSendOutcome out;
    qint64 sent = 0;    // bytes handed to the link
    int inFlight = 0;   // chunks sent and not answered yet
    bool failing = false; // the run failed; it ends once the chunks sent are answered
    bool refillDue = false; // answers came: the next chunks go once their read is handled
    QByteArray block;     // the file from blockAt on, read ahead while no other send reads it
    qint64 blockAt = 0;
    QByteArray nextFrame; // the frame of the chunk at nextAt, made while the answers are awaited
    qint64 nextAt = -1;
    std::function<void(const NetSendOutcome &)> done;

    bool counted = false; // registered with the shared chunk frames

    ~SendRun()
    {
        if (counted)
            chunkFileClosed(file.fileName());
    }

    // The slot takes the next request only when nothing of this run is
    // outstanding on it.
    void fail()
    {
        failing = true;
        if (inFlight == 0)
            finish(false);
    }

    void finish(bool ok)
    {
        if (counted) {
            counted = false;
            chunkFileClosed(file.fileName());
        }
        file.close();
        out.ok = ok;
        auto d = std::move(done);
        done = {};
        if (d)
            d(out);
    }
};

bool sendGoesOn(const SendRun &r)
{
    return (!r.job.goOn || r.job.goOn()) && Net_LinkAt(r.job.slot).Busy != 0;
}

void sendFileTime(const std::shared_ptr<SendRun> &r)
{
    QByteArray t("FG");
    t += char(3);
    t += char(100);
    t += r->job.fileDate.toLatin1();
    QM_Net_SendPacket(r->job.slot, Net_ModeCommand, t, [r](int16_t code) { r->finish(code == 1); });
}

void chunkFileOpened(const QString &path)
{
    ChunkFrames_Opened(path);
}

void chunkFileClosed(const QString &path)
{
    ChunkFrames_Closed(path);
}

void sendChunks(const std::shared_ptr<SendRun> &r);

// An answer to one of the run's chunks. The file's time goes once every
// chunk is answered.
void chunkAnswered(const std::shared_ptr<SendRun> &r, int16_t code)
{
    --r->inFlight;
    if (!r->done)
        return; // the run ended on an earlier answer
    if (code == 0 || r->failing) {
        r->fail();
        return;
    }
    // The answers of one read let their chunks' successors go together.
    if (r->refillDue)
        return;
    r->refillDue = true;
    Net_AfterRead(r->job.slot, [r] {
        r->refillDue = false;
        if (r->done && !r->failing)
            sendChunks(r);
    });
}

ChunkKey chunkKey(const SendRun &r, qint64 offset)
{
    const qint64 size = r.out.size;
    const qint64 chunkLen = std::clamp<qint64>(r.job.chunkLen, 1, Net_MaxPayload - 5);
    const bool last = offset + chunkLen >= size;
    ChunkKey key;
    key.path = r.file.fileName();
    key.epoch = ChunkFrames_Epoch(key.path);
    key.dev = r.st.st_dev;
    key.ino = r.st.st_ino;
    key.fileTimeNs = qint64(r.st.st_mtim.tv_sec) * 1000000000 + r.st.st_mtim.tv_nsec;
    key.fileSize = size;
    key.offset = offset;
    key.len = last ? size - offset : chunkLen;
    key.head[0] = char(last ? 2 : 1);
    key.head[1] = char(percent(offset + key.len, size));
    key.head[2] = char(percent(r.job.runSent + offset + key.len, r.job.runSize));
    return key;
}

// Chunks the worker seals ahead of the one the event loop sends.
constexpr int SealAhead = 32;
// What a run toward our receiver has on its way at most, in bytes (of
// Net_AheadMax frames at most): as much as a loaded machine may hold up
// either side for a while, so that neither waits for the other.
constexpr qint64 AheadBytes = qint64(2) << 20;
// The window fills again once this much of it is answered (or the rest of
// the file fits): the chunks then leave in one write, and the receiver
// takes them in one read, one file write and one send of their answers,
// instead of one wake-up on each side per chunk.
constexpr qint64 RefillBytes = qint64(64) << 10;

qint64 runChunkLen(const SendRun &r)
{
    return std::clamp<qint64>(r.job.chunkLen, 1, Net_MaxPayload - 5);
}

// How many more chunks the run may have on its way now.
qint64 runRoom(const SendRun &r)
{
    const qint64 byBytes = std::max<qint64>(1, AheadBytes / runChunkLen(r)) - r.inFlight;
    return std::min<qint64>(Net_AheadRoom(r.job.slot), byBytes);
}

// What a send that reads its file alone reads of it at a time.
constexpr qint64 ReadBlock = qint64(128) << 10;

// The frame of a chunk of a file no other send reads now: from the run's
// block of the file, read ahead in whole chunks, scrambled straight from
// there into the frame (nothing handed to another thread or kept for
// others). Empty when the bytes cannot be read whole.
QByteArray sealFromBlock(SendRun &r, const ChunkKey &key)
{
    if (key.offset < r.blockAt || key.offset + key.len > r.blockAt + r.block.size()) {
        const qint64 want = std::min(r.out.size - key.offset, std::max<qint64>(1, ReadBlock / key.len) * key.len);
        r.block.resize(qsizetype(want));
        r.blockAt = key.offset;
        qint64 got = 0;
        while (got < want) {
            const ssize_t n = ::pread(r.file.handle(), r.block.data() + got, size_t(want - got), off_t(key.offset + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                r.block.clear();
                return {};
            }
            got += n;
        }
    }
    const char head[5] = {'F', 'G', key.head[0], key.head[1], key.head[2]};
    return Net_FrameBuild(head, 5, r.block.constData() + (key.offset - r.blockAt), key.len);
}

// The chunk at r->sent goes; false when the run ended instead.
bool sendOneChunk(const std::shared_ptr<SendRun> &r)
{
    const qint64 size = r->out.size;
    const ChunkKey key = chunkKey(*r, r->sent);
    QByteArray frame;
    errno = 0;
    if (ChunkFrames_Users(key.path) <= 1) {
        frame = r->nextAt == r->sent ? std::move(r->nextFrame) : sealFromBlock(*r, key);
        r->nextFrame.clear();
        r->nextAt = -1;
    } else if (auto known = ChunkFrames_Find(key)) {
        frame = std::move(*known);
    } else if (!(frame = ChunkFrames_Seal(r->file.handle(), key)).isEmpty()) {
        ChunkFrames_Add(key, frame);
        // The first to come to this place: the next chunks are sealed
        // meanwhile, for it and for the players behind it.
        for (int k = 1; k <= SealAhead; ++k) {
            const qint64 at = r->sent + k * key.len;
            if (key.head[0] == 2 || at >= size)
                break;
            ChunkFrames_Ask(chunkKey(*r, at));
        }
    }
    if (frame.isEmpty()) {
        r->out.error = errno != 0 ? errnoText() : QM_ProPlay_Lang_Text(33700).arg(r->file.fileName());
        r->fail();
        return false;
    }
    if (!sendGoesOn(*r)) {
        r->fail();
        return false;
    }
    r->sent += key.len;
    r->out.sentBytes += key.len;
    if (r->job.progress)
        r->job.progress(r->sent, size, uint8_t(key.head[1]), uint8_t(key.head[2]));
    ++r->inFlight;
    QM_Net_SendFrameAhead(r->job.slot, frame, [r](int16_t code) { chunkAnswered(r, code); });
    return r->done && !r->failing;
}

// The next chunks, as many as the slot takes; once every chunk is sent and
// answered, the file's time. Our receivers answer in order: while they work
// on the chunks sent, the next ones are already on their way (an original
// takes one at a time).
void sendChunks(const std::shared_ptr<SendRun> &r)
{
    if (r->sent >= r->out.size) {
        if (r->inFlight == 0)
            sendFileTime(r);
        return;
    }
    const int slot = r->job.slot;
    if (r->inFlight > 0) {
        const qint64 chunkLen = runChunkLen(*r);
        const qint64 left = (r->out.size - r->sent + chunkLen - 1) / chunkLen;
        if (runRoom(*r) < std::min(std::max<qint64>(1, RefillBytes / chunkLen), left))
            return;
    }
    // The chunks that go now leave in one write.
    Net_AheadCork(slot);
    while (r->done && !r->failing && r->sent < r->out.size && runRoom(*r) > 0)
        if (!sendOneChunk(r))
            break;
    Net_AheadUncork(slot);
    // While the answers are on their way the next frame is made, so that
    // an answer lets it go at once (one chunk at a time toward an original:
    // the making stays off the round trip).
    if (r->done && !r->failing && r->sent < r->out.size && r->nextAt != r->sent &&
        ChunkFrames_Users(r->file.fileName()) <= 1) {
        r->nextFrame = sealFromBlock(*r, chunkKey(*r, r->sent));
        r->nextAt = r->nextFrame.isEmpty() ? -1 : r->sent; // a failed read is met again when the chunk goes
    }
}

} // namespace

void Net_ChunkFramesHold(const QString &source)
{
    chunkFileOpened(source);
}

void Net_ChunkFramesRelease(const QString &source)
{
    chunkFileClosed(source);
}

void Net_SendFileAsync(const NetSendJob &job, std::function<void(const NetSendOutcome &)> done)
{
    auto r = std::make_shared<SendRun>();
    r->job = job;
    r->done = std::move(done);
    r->out.size = QFileInfo(job.source).size();
    if (!Net_SlotValid(job.slot) || r->out.size <= 0) {
        r->finish(false);
        return;
    }
    if (const file::Result opened = file::openRegular(job.source, file::Any_Size, r->file); !opened.ok()) {
        r->out.error = QM_File_ErrorText(opened, file::Any_Size);
        r->finish(false);
        return;
    }
    if (::fstat(r->file.handle(), &r->st) != 0) {
        r->out.error = errnoText();
        r->finish(false);
        return;
    }
    r->counted = true;
    chunkFileOpened(r->file.fileName());
    const qint64 size = r->out.size;
    QByteArray h("FG");
    h += '\0';
    const QByteArray digits = QByteArray::number(size);
    h += char(digits.size());
    h += digits;
    h += Net_TextToBytes(job.target);
    QM_Net_SendPacket(job.slot, Net_ModeCommand, h, [r, size](int16_t code) {
        if (code == 0) {
            r->finish(false);
            return;
        }
        if (code == 3) {
            const qint64 at = Net_ReplyResumeOffset(Net_LinkAt(r->job.slot).ReplyData);
            if (at > 0 && at <= size && r->file.seek(at)) {
                r->sent = at;
                r->out.resumedAt = at;
            }
        }
        sendChunks(r);
    });
}

void Files_Install()
{
    DispatchHooks &d = dispatchHooks();
    d.File = [](int slot, const QByteArray &p) { QM_Net_FilePacket(slot, p); };
    d.FileCheck = [](int slot, const QByteArray &p) { QM_Net_FileCheck(slot, p); };
    d.Closed = [](int slot) { Net_FileClose(slot); };
    d.Batch_Flush = [](int slot) { flushHeld(slot); };
    commandActions().Commit_Files = [](int slot) { return Net_CommitFiles(slot); };
    commandActions().Commit_Image = [](QByteArray &image) { Net_CommitMapPath(image); };
}

} // namespace qm::net
