#pragma once
// What the logs, users and help room gives the main window at start: the
// program's file chooser behind the menus' and dialogs' chooser hook, the
// help window's parent, the about box (its menu entry and the start-up
// splash), the remote update and advertising windows (admin/update_install.h),
// the users file with the password prompt and the users window (the start and
// exit checks included), and the workspace background with its dialog
// (mainwin/playback.h), whose picture button uses the chooser.

class QM__MDI;

namespace qm::admin {

void Admin_Install(QM__MDI &mdi);

} // namespace qm::admin
