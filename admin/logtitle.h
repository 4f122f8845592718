#pragma once
// Log_Title: the title of the log reports and exports, shared by the
// play-log browser, the kanban log library window and its export. Its one
// place is the main configuration's Opt_ModeText (behind the first 100
// characters), which the main window saves at exit.

#include <QString>

namespace qm::admin {

QString Log_Title();
// Stores the title in Opt_ModeText (its first 100 characters kept).
void Log_Title_Set(const QString &title);

} // namespace qm::admin
