#include "net/link/listfields.h"
#include "platform/files.h"

#include <QFile>
#include <QFileDevice>
#include <QSaveFile>

namespace qm::net::detail {

QString saveOwnerOnly(const QString &path, const QByteArray &bytes)
{
    const file::SaveResult r = file::saveWhole(path, bytes, true);
    if (!r.ok)
        return r.error.isEmpty() ? QStringLiteral("Disk full") : r.error;
    return {};
}

} // namespace qm::net::detail
