#include "services/netblock.h"

#include "platform/context.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/runlog.h"
#include "services/textproc.h"

#include <cstring>
#include <exception>

#include <sys/stat.h>
#include <unistd.h>

// Every program that uses the block goes through the same steps:
//  - its first use opens the object (a write creates it) and, under the write
//    lock of the bytes, tests whether anyone else holds it: nobody does, so
//    it is taken as new (all 0); then this program holds its shared lock
//    until it ends or lets go;
//  - each copy in or out runs under the read or write lock of the bytes.
// The holder test under the write lock keeps two first uses apart, so the
// moment in which a new block's exclusive lock turns shared is never seen.

namespace qm {

NetBlockState &netBlock()
{
    return ctx().get<NetBlockState>();
}

QString NetBlock_Text(const QByteArray &image, int offset, int len)
{
    QByteArray bytes = image.mid(offset, len);
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return QM_Program_Dbcs_To_Text(bytes);
}

void NetBlock_SetText(QByteArray &image, int offset, int len, const QString &text)
{
    const QByteArray bytes = QM_Program_Text_To_Dbcs(text).left(len);
    for (int i = 0; i < len; ++i)
        image[offset + i] = i < bytes.size() ? bytes.at(i) : '\0';
}

namespace {

QString blockName()
{
    return QString::fromLatin1(kNetBlockName);
}

// The one run-log line of this run about a block that is not used.
void logRefused(NetBlockState &s, const shm::Block::Refusal &r)
{
    if (s.refusedLogged)
        return;
    s.refusedLogged = true;
    const QString where = shm::Block::objectPath(blockName());
    QString line;
    if (!S_ISREG(r.mode))
        line = QM_ProPlay_Lang_Text(30032).arg(where);
    else if (r.owner != geteuid())
        line = QM_ProPlay_Lang_Text(30030).arg(where, QString::number(qulonglong(r.owner)));
    else
        line = QM_ProPlay_Lang_Text(30031).arg(
            where, QStringLiteral("%1").arg(uint(r.mode & 07777), 4, 8, QChar(u'0')));
    QM_RunLog_Write(line);
}

enum class Hold { Held, None, Failed };

// Makes sure that this program holds the block (`create`: making it when
// missing); see above.
Hold holdBlock(NetBlockState &s, bool create)
{
    if (s.block.isOpen())
        return Hold::Held;
    shm::Block b;
    // Twice at most: the last user of the block may remove it meanwhile.
    for (int attempt = 0;; ++attempt) {
        if (!(create ? b.create(blockName(), kNetBlockSize) : b.open(blockName(), kNetBlockSize))) {
            if (b.refusal().refused)
                logRefused(s, b.refusal());
            return Hold::None;
        }
        shm::BytesLock lock(b, shm::Block::Lock::Write);
        if (!lock)
            return Hold::Failed;
        if (!b.isNamed()) {
            if (attempt > 0)
                return Hold::Failed;
            continue;
        }
        if (b.tryLockExclusive()) {
            // Left behind by programs that have ended: what it holds is void.
            std::memset(b.data(), 0, kNetBlockSize);
            if (!b.downgradeToShared())
                return Hold::Failed;
        } else if (!b.lockShared(false)) {
            return Hold::Failed;
        }
        break;
    }
    // The last holder to let go removes it.
    b.setRemoveWhenLast(true);
    s.block = std::move(b);
    return Hold::Held;
}

// The image at its size (a shorter one padded with 0).
void fitImage(QByteArray &image)
{
    if (image.size() != kNetBlockSize)
        image = image.leftJustified(kNetBlockSize, '\0', true);
}

void noteSeen(NetBlockState &s, const QByteArray &block)
{
    s.seenBlock = block;
    s.Net_BlockSeen = int16_t(uchar(block.at(netblock::State)));
}

// The block differs from what this program saw last in a byte the player
// does not own (all but 10, kept apart in Net_BlockSeen, and 200-299).
bool changedByOthers(const char *block, const QByteArray &seen)
{
    if (seen.size() != kNetBlockSize)
        return true;
    const char *was = seen.constData();
    const int savedEnd = netblock::Saved + netblock::SavedLen;
    return std::memcmp(block, was, netblock::State) != 0 ||
           std::memcmp(block + netblock::State + 1, was + netblock::State + 1,
                       netblock::Saved - netblock::State - 1) != 0 ||
           std::memcmp(block + savedEnd, was + savedEnd, kNetBlockSize - savedEnd) != 0;
}

} // namespace

void NetBlock_Release()
{
    NetBlockState &s = netBlock();
    s.block = shm::Block();
    s.Net_BlockSeen = -1;
    s.seenBlock.clear();
}

bool NetBlock_Peek(QByteArray &image)
{
    try {
        NetBlockState &s = netBlock();
        if (s.block.isOpen()) {
            shm::BytesLock lock(s.block, shm::Block::Lock::Read);
            if (!lock)
                return false;
            image = s.block.read();
            return true;
        }
        shm::Block b;
        if (!b.open(blockName(), kNetBlockSize)) {
            if (b.refusal().refused)
                logRefused(s, b.refusal());
            return false;
        }
        // The holder test under the write lock, as every first use makes it.
        shm::BytesLock lock(b, shm::Block::Lock::Write);
        if (!lock || b.tryLockExclusive())
            return false; // nobody holds it: as good as none, and left as it is
        image = b.read();
        return true;
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Error(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

} // namespace qm

bool QM_ProPlay_ShareNet_Write()
{
    try {
        qm::NetBlockState &s = qm::netBlock();
        qm::fitImage(s.Net_Block);
        if (qm::holdBlock(s, true) != qm::Hold::Held)
            return false;
        qm::shm::BytesLock lock(s.block, qm::shm::Block::Lock::Write);
        if (!lock)
            return false;
        std::memcpy(s.block.data(), s.Net_Block.constData(), qm::kNetBlockSize);
        qm::noteSeen(s, s.Net_Block);
        return true;
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Error(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool QM_ProPlay_ShareNet_Read(int16_t raw)
{
    try {
        qm::NetBlockState &s = qm::netBlock();
        if (qm::holdBlock(s, false) != qm::Hold::Held)
            return false;
        QByteArray copy;
        {
            qm::shm::BytesLock lock(s.block, qm::shm::Block::Lock::Read);
            if (!lock)
                return false;
            copy = s.block.read();
        }
        s.Net_Block = copy;
        qm::noteSeen(s, copy);
        if (raw)
            return true;
        s.Net_BlockState = int16_t(uchar(copy.at(qm::netblock::State)));
        return s.Net_BlockState != 0;
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Error(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool QM_ProPlay_ShareNet_WriteBack()
{
    try {
        qm::NetBlockState &s = qm::netBlock();
        if (s.Net_BlockSeen < 0)
            return false; // nothing read yet: nothing to answer
        qm::fitImage(s.Net_Block);
        if (qm::holdBlock(s, false) != qm::Hold::Held)
            return false;
        qm::shm::BytesLock lock(s.block, qm::shm::Block::Lock::Write);
        if (!lock)
            return false;
        char *d = s.block.data();
        if (int16_t(uchar(d[qm::netblock::State])) != s.Net_BlockSeen || qm::changedByOthers(d, s.seenBlock))
            return false; // written meanwhile: the newer entry stays
        const char *img = s.Net_Block.constData();
        d[qm::netblock::State] = img[qm::netblock::State];
        std::memcpy(d + qm::netblock::Saved, img + qm::netblock::Saved, qm::netblock::SavedLen);
        qm::noteSeen(s, s.block.read());
        return true;
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Error(QString::fromLocal8Bit(e.what()));
        return false;
    }
}
