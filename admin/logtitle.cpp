/*
 * Reads and replaces the log title inside the main configuration's Opt_ModeText, leaving the text
 * layout to LogView.
 */
#include "admin/logtitle.h"

#include "admin/logview.h"
#include "mainwin/config.h"

namespace qm::admin {

QString Log_Title()
{
    return LogView_Title(mainwin::cfg().Opt_ModeText);
}

void Log_Title_Set(const QString &title)
{
    QString &m = mainwin::cfg().Opt_ModeText;
    m = LogView_WithTitle(m, title);
}

} // namespace qm::admin
