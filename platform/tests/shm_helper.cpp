// Second process of the shared-memory tests: writes a restart block
// (restart-block layout) into the named block and exits.
//   qm_shm_helper create|open <name> <handle> <program name>
// Exit code 0 when written, 1 when the block could not be had, 2 on bad arguments.
#include "platform/codepage.h"
#include "platform/shm.h"

#include <QByteArray>
#include <QString>

int main(int argc, char **argv)
{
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
