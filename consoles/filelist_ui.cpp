/*
 * Puts the layout file list into a tool window and connects its file panel to the play functions.
 * The panel's hooks lead into FileList_DblClick and FileList_OpenFollow, and the play answers
 * through Caption_Set, which retitles this window. The window is held in the module state, so
 * showing and refreshing reach the same one.
 */
#include "consoles/filelist_ui.h"

#include "consoles/filelist.h"
#include "mainwin/mainwindow.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QCloseEvent>
#include <QLineEdit>

#include <exception>

namespace qm::consoles {

QM_FileOpen::QM_FileOpen(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("QM_FileOpen"));
    setFixedSize(170, 243);
    panel_ = new FilePanel(this, QStringLiteral("*.zpp"));
    panel_->setGeometry(4, 4, 161, 233);
    FilePanelModel &m = panel_->model();
    // The name passed in is not needed, since FileList_DblClick reads both the chosen name and the
    // folder from the model.
    m.hooks.Activate = [this](const QString &) { FileList_DblClick(panel_->model()); };
    m.hooks.Opened = [](const QString &path) { FileList_OpenFollow(path); };
    fileList().hooks.Caption_Set = [this](const QString &caption) { setWindowTitle(caption); };
    try {
        StatusBarList_Info();
        FileList_Load(m);
        // When the stored folder was empty or refused, the model has no folder and the box keeps
        // its initial text.
        if (!m.Folder().isEmpty())
            panel_->TextFileBox()->setText(m.Folder());
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Error(QString::fromUtf8(e.what()));
    }
}

void QM_FileOpen::StatusBarList_Info()
{
    setWindowTitle(QM_ProPlay_Lang_Text(614));
    panel_->Tips_Set(QM_ProPlay_Lang_Text(615), QM_ProPlay_Lang_Text(616), QM_ProPlay_Lang_Text(617));
}

void QM_FileOpen::LIST_UpDn()
{
    sys().Sys_Loading = 0;
    sys().Sys_Loading = -1;
}

void QM_FileOpen::closeEvent(QCloseEvent *e)
{
    // A close by the user only hides the list; it goes with the main window.
    if (e->spontaneous()) {
        e->ignore();
        hide();
        return;
    }
    QWidget::closeEvent(e);
}

void FileList_Show(QM__MDI &mdi)
{
    FileListState &st = fileList();
    // The QPointer turns null when the window is destroyed, so a later call creates a new one
    // instead of using a dead pointer.
    if (!st.window)
        st.window = new QM_FileOpen(&mdi);
    st.window->show();
    st.window->raise();
    st.window->activateWindow();
}

void FileList_Refresh()
{
    if (QM_FileOpen *w = fileList().window)
        w->panel()->model().Refresh();
}

} // namespace qm::consoles
