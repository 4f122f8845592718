#pragma once
// Helpers shared by the tests of every subsystem.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace qm::test {

// Reads a whole file; empty when it cannot be read.
QByteArray readFile(const QString &path);
// Writes bytes to a file, creating its folder; false on failure.
bool writeFile(const QString &path, const QByteArray &bytes);
// Bytes from a text of hexadecimal pairs such as "FF FE 41 00".
QByteArray hex(const char *pairs);

} // namespace qm::test
