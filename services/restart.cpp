#include "services/restart.h"

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/textproc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <exception>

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

} // namespace

QString RestartBlockName(int32_t workMode)
{
    return QStringLiteral("QMPLAY_Run") + QString::number(workMode);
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

bool QM_ProPlay_ShareRun_Do(int16_t mode, int32_t workMode, int32_t windowHandle)
{
    try {
        qm::RestartState &s = qm::restart();
        const QString name = qm::RestartBlockName(workMode);
        QByteArray &image = s.Run_Block;

        if (mode == 0 || mode == 1) {
            image[20] = mode == 0 ? char(1) : char(0);
            if (mode == 0) {
                qm::putField(image, 21, 10, QString::number(windowHandle));
                qm::putField(image, 31, 20, QM_ProPlay_Program_Name());
            }
            // The block stays open for the program's lifetime.
            qm::shm::Block &b = s.blocks[name];
            if (!b.isOpen() && !b.create(name, qm::kRestartBlockSize))
                return false;
            return b.write(image);
        }

        // Read: an existing block only; its handle is held from now on.
        auto it = s.blocks.find(name);
        if (it == s.blocks.end() || !it->second.isOpen()) {
            qm::shm::Block b;
            if (!b.open(name, qm::kRestartBlockSize))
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
        qm::clock::yieldEvents();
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
