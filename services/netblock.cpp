#include "services/netblock.h"

#include "platform/context.h"
#include "services/textproc.h"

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

void NetBlock_Release()
{
    netBlock().block = shm::Block();
}

} // namespace qm

// Written with the block's locks.
bool QM_ProPlay_ShareNet_Write()
{
    return false;
}

bool QM_ProPlay_ShareNet_Read(int16_t)
{
    return false;
}

bool QM_ProPlay_ShareNet_WriteBack()
{
    return false;
}
