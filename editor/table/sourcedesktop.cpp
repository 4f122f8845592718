// The desktop side of the source tabs: the dialogs, the desktop's program
// for a file, starting a program. Filled into the hooks that are still empty.
#include "editor/frame/itemframe.h"
#include "editor/table/odbcdialog.h"
#include "editor/table/source.h"
#include "platform/process.h"
#include "services/lang.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

namespace qm::editor::table {

namespace {

// The frame's Parent_Window hook wins when it is set, and its result is returned as it is; only an
// empty hook falls back to the active window. The hooks below ask at the moment a dialog opens, so
// the parent is the one valid then.
QWidget *dialogParent()
{
    if (auto &p = itemFrame().hooks.Parent_Window)
        return p();
    return QApplication::activeWindow();
}

// "Name|pattern" filters as the file dialog reads them ("Name (pattern)").
QString dialogFilter(const QString &filter)
{
    // Only the first two sections count: "Text|*.txt;*.csv" becomes "Text (*.txt *.csv)", and
    // anything after a second bar is dropped.
    const QString name = filter.section(u'|', 0, 0);
    const QString patterns = filter.section(u'|', 1, 1);
    QString p = patterns;
    // Qt separates the patterns of one filter by spaces and whole filters by ";;", so the
    // semicolons have to go.
    p.replace(u';', u' ');
    return name + QStringLiteral(" (") + p + u')';
}

bool question(const QString &text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, QM_ProPlay_Lang_Text(7), text, QMessageBox::Yes | QMessageBox::No, dialogParent());
    // Enter answers No, and so does closing the box, since No is its only rejecting button.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

// An entry that is already set is kept, so hooks filled earlier win and a second call changes
// nothing.
void Source_InstallDesktop()
{
    SourceHooks &h = source().hooks;
    if (!h.Open_Url)
        h.Open_Url = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    if (!h.Process_Start)
        h.Process_Start = [](const QString &program, const QStringList &arguments) {
            return qm::process::start(program, arguments);
        };
    if (!h.Choose_TextFile)
        h.Choose_TextFile = [](const qm::TableTextFileChoice &c) {
            // The file name goes before the folder, because the dialog then opens in its folder
            // with the file preselected. A cancelled dialog returns a null string.
            QString start = c.fileName.isEmpty() ? c.folder : c.fileName;
            return QFileDialog::getOpenFileName(dialogParent(), c.title, start, dialogFilter(c.filter));
        };
    if (!h.Choose_DbFile)
        h.Choose_DbFile = [](const QString &title, const QString &filter, const QString &file) {
            return QFileDialog::getOpenFileName(dialogParent(), title, file, dialogFilter(filter));
        };
    if (!h.Odbc_Prompt)
        h.Odbc_Prompt = [](const QString &current) { return Odbc_Prompt(dialogParent(), current); };
    if (!h.Ask)
        h.Ask = [](const QString &text) { return question(text, QMessageBox::Information); };
    if (!h.Warn_Password)
        h.Warn_Password = [](const QString &text) { return question(text, QMessageBox::Warning); };
    if (!h.Inform)
        h.Inform = [](const QString &text) {
            QMessageBox(QMessageBox::Information, QM_ProPlay_Lang_Text(7), text, QMessageBox::Ok,
                        dialogParent())
                .exec();
        };
}

} // namespace qm::editor::table
