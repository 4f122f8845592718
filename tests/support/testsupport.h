#pragma once
// Helpers shared by the tests of every subsystem.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class QProcess;

#include <cstdint>
#include <functional>

namespace qm::test {

// Gives this test process (and the programs it starts, which inherit the
// environment) shared-memory block names of its own, so that tests running
// side by side never meet in one block. Every test main calls it first; it
// returns true when this process chose the names (and so cleans them up with
// removeIsolatedBlocks at its end), false when it inherited them.
bool isolateProcess();
void removeIsolatedBlocks();

// Gives this test process (and the programs it starts) a temporary folder of
// its own (TMPDIR), so that what they leave there goes with the process:
// the folder, empty when this process inherited its parent's. The folder of
// all the tests stays in QM_TEST_TMPROOT.
QString isolateTemporaryFolder();
void removeTemporaryFolder(const QString &folder);

// Reads a whole file; empty when it cannot be read.
QByteArray readFile(const QString &path);
// Writes bytes to a file, creating its folder; false on failure.
bool writeFile(const QString &path, const QByteArray &bytes);
// Bytes from a text of hexadecimal pairs such as "FF FE 41 00".
QByteArray hex(const char *pairs);
// Waits until ok() holds or ms have gone by, running this process's events
// (when it has an application) and sleeping pauseMs between the looks; the
// last look's answer.
bool waitFor(const std::function<bool()> &ok, int ms = 30000, int pauseMs = 1);
// Makes a program that p starts end (SIGTERM) when this test process ends,
// however it ends, so that nothing it started outlives a test that died.
void endWithTest(QProcess &p);

} // namespace qm::test
