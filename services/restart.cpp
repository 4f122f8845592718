#include "services/restart.h"

#include "platform/paths.h"
#include "platform/process.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/textproc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QtEndian>

#include <cstring>
#include <ctime>
#include <exception>
#include <unistd.h>

namespace qm {

namespace {

// Copies the first n bytes of the text (padded with blanks) into the image at offset.
void putField(QByteArray &image, int offset, int n, const QString &text)
{
    const QByteArray bytes = QM_Program_Text_To_Dbcs0(text + QString(n, u' '));
    for (int i = 0; i < n; ++i)
        image[offset + i] = bytes.at(i);
}

bool existsAsFile(const QString &p)
{
    const QFileInfo fi(p);
    return fi.exists() && !fi.isDir();
}

// The file that a stored program path names here: as it stands, without
// ".exe", or, since Windows file names ignore case, the one file of its
// folder whose name matches without regard to case.
QString locateProgram(const QString &stored)
{
    const QString native = path::toNative(stored);
    if (native.isEmpty())
        return QString();
    const QString bare = path::dropWindowsSuffix(native);
    for (const QString &p : {native, bare}) {
        if (existsAsFile(p))
            return p;
    }
    const qsizetype sep = path::lastSeparator(native);
    const QDir dir(sep < 0 ? QStringLiteral(".") : native.left(sep + 1));
    const QString nameA = path::fileName(native);
    const QString nameB = path::fileName(bare);
    QString found;
    int matches = 0;
    for (const QString &entry : dir.entryList(QDir::Files)) {
        if (entry.compare(nameA, Qt::CaseInsensitive) == 0 ||
            entry.compare(nameB, Qt::CaseInsensitive) == 0) {
            found = dir.filePath(entry);
            ++matches;
        }
    }
    return matches == 1 ? found : QString();
}

// The heartbeat: a new beat into the block that mode 0 wrote, bytes 56-63
// only, as one aligned 64-bit store (the block's view starts on a page).
void storeBeat()
{
    RestartState &s = restart();
    const auto it = s.blocks.find(s.beatBlock);
    if (s.beatBlock.isEmpty() || it == s.blocks.end() || !it->second.isOpen() ||
        it->second.size() < std::size_t(kRestartBlockSize))
        return;
    const uint64_t le = qToLittleEndian<quint64>(RestartBeatNow());
    __atomic_store_n(reinterpret_cast<uint64_t *>(it->second.data() + kRunBeat), le, __ATOMIC_RELAXED);
}

void startBeat(const QString &name)
{
    RestartState &s = restart();
    s.beatBlock = name;
    if (!QCoreApplication::instance())
        return; // no event loop to beat from
    if (!s.beatTimer) {
        s.beatTimer = std::make_shared<QTimer>();
        s.beatTimer->setInterval(kRunBeatMs);
        QObject::connect(s.beatTimer.get(), &QTimer::timeout, [] { storeBeat(); });
    }
    s.beatTimer->start();
}

void stopBeat()
{
    RestartState &s = restart();
    s.beatBlock.clear();
    if (s.beatTimer)
        s.beatTimer->stop();
}

// Opens the block (`make`: creating it when missing) and joins it as one of
// its users; once more when its last user removed it in between.
bool joinBlock(shm::Block &b, const QString &name, bool make)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!(make ? b.create(name, kRestartBlockSize) : b.open(name, kRestartBlockSize)))
            return false;
        if (b.join())
            return true;
    }
    b = shm::Block();
    return false;
}

} // namespace

QString RestartBlockName(int32_t workMode)
{
    return QStringLiteral("QMPLAY_Run") + QString::number(workMode);
}

uint64_t RestartBeatNow()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

uint64_t RestartBlockNumber(const QByteArray &image, int offset)
{
    if (offset < 0 || image.size() < offset + 8)
        return 0;
    return qFromLittleEndian<quint64>(image.constData() + offset);
}

void RestartBlockSetNumber(QByteArray &image, int offset, uint64_t value)
{
    if (offset < 0 || image.size() < offset + 8)
        return;
    qToLittleEndian<quint64>(value, image.data() + offset);
}

} // namespace qm

QString QM_ProPlay_Program_Name()
{
    const QString over = qm::restart().programName;
    if (!over.isEmpty())
        return over;
    QString file;
    if (QCoreApplication::instance())
        file = QCoreApplication::applicationFilePath();
    else
        file = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return qm::path::dropWindowsSuffix(qm::path::fileName(file));
}

bool QM_ProPlay_ShareRun_Do(int16_t mode, int32_t workMode)
{
    try {
        qm::RestartState &s = qm::restart();
        const QString name = qm::RestartBlockName(workMode);
        QByteArray &image = s.Run_Block;

        if (mode == 0 || mode == 1) {
            if (mode == 1)
                qm::stopBeat();
            image[qm::kRunFlag] = mode == 0 ? char(1) : char(0);
            if (mode == 0) {
                const int64_t pid = int64_t(getpid());
                qm::putField(image, qm::kRunPid, qm::kRunPidLen, QString::number(pid));
                qm::putField(image, qm::kRunName, qm::kRunNameLen, QM_ProPlay_Program_Name());
                qm::RestartBlockSetNumber(image, qm::kRunBeat, qm::RestartBeatNow());
                qm::RestartBlockSetNumber(image, qm::kRunStart, qm::process::startTimeOf(pid));
            }
            // The block stays open for the program's lifetime; the last of
            // its users (the program, the watchdog) removes it at its end.
            qm::shm::Block &b = s.blocks[name];
            if (!b.isOpen() && !qm::joinBlock(b, name, true))
                return false;
            if (!b.write(image))
                return false;
            if (mode == 0)
                qm::startBeat(name);
            return true;
        }

        // Read: an existing block only; its handle is held from now on.
        auto it = s.blocks.find(name);
        if (it == s.blocks.end() || !it->second.isOpen()) {
            qm::shm::Block b;
            if (!qm::joinBlock(b, name, false))
                return false;
            it = s.blocks.insert_or_assign(name, std::move(b)).first;
        }
        image = it->second.read();
        return true;
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Error(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool QM_ProPlay_Program_Run(const QString &path)
{
    try {
        const QString program = qm::locateProgram(path);
        if (program.isEmpty())
            return false;
        const int64_t pid = qm::process::start(program);
        if (pid <= 0) {
            // The start failed inside the platform: reported, Program_Process unchanged.
            QM_ProPlay_MsgBox_Error(QM_ProPlay_Lang_Text(2807) + QLatin1Char(' ') + program);
            return false;
        }
        qm::restart().Program_Process = pid;
        return true;
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Error(QString::fromLocal8Bit(e.what()));
        return false;
    }
}
