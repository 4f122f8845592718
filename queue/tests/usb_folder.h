#pragma once
// The program folder of the USB tests and the copy-play benchmark: the
// paths the start-up takes from it, as far as the package play reads them.
#include "mainwin/startup.h"
#include "platform/paths.h"

#include <QString>

namespace qm::test {

// app ends with "/".
inline void usbProgramFolder(const QString &app)
{
    path::setAppPath(app);
    mainwin::StartupState &s = mainwin::startup();
    s.Sys_AppPath = app;
    s.Sys_PathCopy = app + QStringLiteral("copy/");
    s.Sys_IniPlay = app + QStringLiteral("qmplay.ini");
    s.Sys_IniUdisk = app + QStringLiteral("qm_udisk.ini");
}

} // namespace qm::test
