#include "queue/playfile_ui.h"

#include "platform/context.h"

#include <QCloseEvent>

namespace qm::queue {

PlayFileHooks &playFileHooks()
{
    return ctx().get<PlayFileHooks>();
}

struct QM__PlayFile::Parts {};

QM__PlayFile::QM__PlayFile(QWidget *parent) : QMainWindow(parent), m_parts(new Parts) {}
QM__PlayFile::~QM__PlayFile() { delete m_parts; }
void QM__PlayFile::StatusBarList_Info() {}
void QM__PlayFile::LIST_UpDn() {}
void QM__PlayFile::LIST_UpDn_Show() {}
void QM__PlayFile::Screen_Add(int16_t) {}
void QM__PlayFile::I_FILE_Click(int16_t) {}
void QM__PlayFile::I_EDIT_Click(int16_t) {}
void QM__PlayFile::I_TOOLS_Click(int16_t) {}
void QM__PlayFile::I_SYS_Click(int16_t) {}
void QM__PlayFile::I_SYS_Play_Click(int16_t) {}
void QM__PlayFile::I_HELP_Click(int16_t) {}
void QM__PlayFile::I_HELP_Language_Click(int16_t) {}
void QM__PlayFile::ToolbarMenu_Click(int16_t) {}
void QM__PlayFile::ToolbarMode_Click(int16_t) {}
void QM__PlayFile::StatusBar_Click(int16_t) {}
void QM__PlayFile::LabTime_Click() {}
void QM__PlayFile::Tray_Message(int32_t) {}
void QM__PlayFile::Queue_Grid_Fill() {}
void QM__PlayFile::QM__PlayFile_Queue_Grid_Row(int32_t) {}
void QM__PlayFile::QM__PlayFile_Queue_Row_Show() {}
void QM__PlayFile::QM__PlayFile_Name_List_Fill() {}
void QM__PlayFile::QM__PlayFile_Option_Marks() {}
void QM__PlayFile::Show_DemoFile(const QString &) {}
void QM__PlayFile::Show_DemoFile_Page() {}
void QM__PlayFile::Grid_Select(int32_t) {}
void QM__PlayFile::Title_Show() {}
void QM__PlayFile::Status_Text(int16_t, const QString &) {}
void QM__PlayFile::Clock_Text(const QString &) {}
void QM__PlayFile::Run_Picture(bool) {}
void QM__PlayFile::Tray_Set(bool, const QString &) {}
void QM__PlayFile::Folders_Set(const QString &, const QString &) {}
QAction *QM__PlayFile::menuAction(const QString &, int16_t) const { return nullptr; }
QAction *QM__PlayFile::toolButton(int16_t) const { return nullptr; }
QString QM__PlayFile::Folder(int) const { return {}; }
void QM__PlayFile::closeEvent(QCloseEvent *event) { event->ignore(); hide(); }
void QM__PlayFile::resizeEvent(QResizeEvent *event) { QMainWindow::resizeEvent(event); }
bool QM__PlayFile::eventFilter(QObject *w, QEvent *e) { return QMainWindow::eventFilter(w, e); }
void QM__PlayFile::build() {}
void QM__PlayFile::fileActivated(int, const QString &) {}
void QM__PlayFile::fileDelete(int) {}
void QM__PlayFile::panelEdited(int) {}
void QM__PlayFile::controlsShown() {}
void QM__PlayFile::buttonsUpdate() {}

} // namespace qm::queue
