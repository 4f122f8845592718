// Second process of the shared-memory tests: writes a restart block
// (restart-block layout) into the named block and exits, or tries the
// block's exclusive lock.
//   qm_shm_helper create|open <name> <handle> <program name>
//   qm_shm_helper tryex <name>
// Exit code 0 when written (or locked), 1 when the block could not be had,
// 2 on bad arguments, 3 when another holds the lock.
#include "platform/codepage.h"
#include "platform/shm.h"

#include <QByteArray>
#include <QString>

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "tryex") {
        qm::shm::Block block;
        if (!block.open(QString::fromUtf8(argv[2]), 0))
            return 1;
        return block.tryLockExclusive() ? 0 : 3;
    }
    if (argc != 5)
        return 2;
    const QByteArray mode = argv[1];
    const QString name = QString::fromUtf8(argv[2]);
    const QString handle = QString::fromUtf8(argv[3]);
    const QString program = QString::fromUtf8(argv[4]);

    qm::shm::Block block;
    const bool ok = mode == "create" ? block.create(name, 100) : block.open(name, 100);
    if (!ok)
        return 1;
    QByteArray image = block.read();
    image[20] = 1;
    const QByteArray h = qm::cp::toAnsi(handle + QString(10, u' ')).left(10);
    const QByteArray p = qm::cp::toAnsi(program + QString(20, u' ')).left(20);
    image.replace(21, 10, h);
    image.replace(31, 20, p);
    return block.write(image) ? 0 : 1;
}
