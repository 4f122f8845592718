#pragma once
// What the tests on a real headless LibreOffice share: python snippets that
// make their fixtures, the bridge's options on a profile of the test's own,
// and a look at the processes of our LibreOffice's group.
#include "hosted/office/officebridge_real.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace qm::test {

inline constexpr const char *kPython = "/usr/bin/python3";

// Runs a python snippet with args; why it failed (its error output, its exit,
// or why it did not run), else empty. A run that never started or that a
// signal ended (a loaded machine refusing a process for a moment) is tried
// again: the snippets make fixtures, they are not what a test looks at.
inline QString python(const QString &code, const QStringList &args = {})
{
    QString why;
    for (int attempt = 0; attempt < 3; ++attempt) {
        QProcess p;
        p.start(QString::fromLatin1(kPython), QStringList{QStringLiteral("-c"), code} + args);
        const bool finished = p.waitForFinished(180000);
        if (finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return {};
        why = QStringLiteral("python failed (%1, exit %2): %3")
                  .arg(finished ? p.exitStatus() == QProcess::NormalExit ? QStringLiteral("ended")
                                                                         : QStringLiteral("crashed")
                                : p.errorString())
                  .arg(p.exitCode())
                  .arg(QString::fromUtf8(p.readAllStandardError()));
        const bool again =
            p.error() == QProcess::FailedToStart || (finished && p.exitStatus() == QProcess::CrashExit);
        if (!again)
            break;
    }
    return why;
}

// Saves an .odt of the text "secret" with the password "pw" at path, through
// the running LibreOffice listening on pipe; the error, else empty.
inline QString writePasswordOdt(const QString &path, const QString &pipe)
{
    return python(QStringLiteral(R"(
import sys, uno
from com.sun.star.beans import PropertyValue
def prop(n, v):
    p = PropertyValue(); p.Name = n; p.Value = v; return p
local = uno.getComponentContext()
r = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
ctx = r.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % sys.argv[2])
desk = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
doc = desk.loadComponentFromURL("private:factory/swriter", "_blank", 0, (prop("Hidden", True),))
doc.getText().setString("secret")
doc.storeToURL(uno.systemPathToFileUrl(sys.argv[1]), (prop("FilterName", "writer8"), prop("Password", "pw")))
doc.close(True)
)"),
                  {path, pipe});
}

// The bridge's options: our script, its profile under folder, two minutes a
// request.
inline hosted::office::RealBridgeOptions realBridgeOptions(const QString &folder)
{
    hosted::office::RealBridgeOptions o;
    o.script = QStringLiteral(QM_OFFICEBRIDGE_SCRIPT);
    o.profileDir = QDir(folder).filePath(QStringLiteral("temp/office/profile"));
    o.timeoutMs = 120000;
    return o;
}

// Processes of group g that have not ended (with their command names).
inline std::vector<std::pair<pid_t, QString>> groupMembers(pid_t g)
{
    std::vector<std::pair<pid_t, QString>> out;
    if (g <= 0)
        return out;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool num = false;
        const pid_t pid = name.toInt(&num);
        if (!num)
            continue;
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0)
            continue;
        // state ppid pgrp ...; a zombie has ended already.
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 2 && fields[2].toInt() == g && fields[0] != "Z") {
            const qsizetype open = stat.indexOf('(');
            out.emplace_back(pid, QString::fromLocal8Bit(stat.mid(open + 1, close - open - 1)));
        }
    }
    return out;
}

// Waits up to ms for group g to end; false when some of it still runs.
inline bool waitGone(pid_t g, int ms = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!groupMembers(g).empty()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace qm::test
