#include "net/link/listfields.h"

#include <QFile>
#include <QFileDevice>
#include <QSaveFile>

namespace qm::net::detail {

QString saveOwnerOnly(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return f.errorString().isEmpty() ? QStringLiteral("Path not found") : f.errorString();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(bytes) != bytes.size() || !f.commit())
        return f.errorString().isEmpty() ? QStringLiteral("Disk full") : f.errorString();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return {};
}

} // namespace qm::net::detail
