#pragma once
// The consoles' warning box: the console's own box when a window or a test
// set one, else the main window's file message, else the program's box;
// during an exit that nobody asked for, the run log.

#include "mainwin/filecmds.h"
#include "mainwin/shutdown.h"
#include "services/msgbox.h"

#include <QString>

#include <functional>

namespace qm::consoles {

inline void Console_WarningBox(const std::function<void(const QString &, const QString &)> &own, const QString &text,
                               const QString &title)
{
    // An exit that nobody asked for shows nothing: the run log keeps it.
    if (mainwin::Exit_Box_Logged(text, title))
        return;
    if (own) {
        own(text, title);
        return;
    }
    if (const auto &message = mainwin::fileHooks().Message) {
        message(text, title, MB_Warning);
        return;
    }
    QM_ProPlay_MsgBox_Info(text, MB_Warning, title);
}

} // namespace qm::consoles
