// Second process of the play-control block tests: a program that uses the
// block, driven line by line on its standard input, one answer line each.
//   write HEX       image := HEX, whole-image write     -> 1 | 0
//   read            raw read                            -> 1 HEX | 0 HEX (the image)
//   state           read with raw false                 -> result Net_BlockState
//   writeback HEX   image := HEX, the player's write-back -> 1 | 0
// It ends (and so lets go of the block) at the end of its input.
#include "services/netblock.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void answer(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QByteArray flag(bool ok)
{
    return ok ? "1" : "0";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qm::NetBlockState &s = qm::netBlock();
    std::string text;
    while (std::getline(std::cin, text)) {
        const QByteArray line = QByteArray::fromStdString(text).trimmed();
        const qsizetype blank = line.indexOf(' ');
        const QByteArray command = blank < 0 ? line : line.left(blank);
        const QByteArray hex = blank < 0 ? QByteArray() : line.mid(blank + 1);
        if (command == "write") {
            s.Net_Block = QByteArray::fromHex(hex);
            answer(flag(QM_ProPlay_ShareNet_Write()));
        } else if (command == "read") {
            const bool ok = QM_ProPlay_ShareNet_Read(1);
            answer(flag(ok) + ' ' + s.Net_Block.toHex());
        } else if (command == "state") {
            const bool ok = QM_ProPlay_ShareNet_Read(0);
            answer(flag(ok) + ' ' + QByteArray::number(s.Net_BlockState));
        } else if (command == "writeback") {
            s.Net_Block = QByteArray::fromHex(hex);
            answer(flag(QM_ProPlay_ShareNet_WriteBack()));
        } else {
            answer("?");
        }
    }
    return 0;
}
