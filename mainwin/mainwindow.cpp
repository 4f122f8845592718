#include "mainwin/mainwindow.h"

#include "mainwin/canvasview.h"

#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>

QM__MDI::QM__MDI(QWidget *parent) : QMainWindow(parent)
{
    menus_ = new qm::mainwin::Menus(menuBar(), this);
}

QM__MDI::~QM__MDI() = default;

void QM__MDI::StatusBarList_Info() {}
void QM__MDI::LIST_UpDn() {}
void QM__MDI::Caption_Set(const QString &path) { Q_UNUSED(path); }
void QM__MDI::InitMode() {}
void QM__MDI::InitMode_Menu() {}
void QM__MDI::InitMode_EditShow(int16_t) {}
void QM__MDI::Hooks_Install() {}
void QM__MDI::Screen_Add(int16_t) {}
void QM__MDI::Screen_Add_Show() {}
void QM__MDI::Screen_List() {}
void QM__MDI::IDD_QM_Opt_Tools(int16_t) {}
void QM__MDI::Win_PageList(int16_t) {}
void QM__MDI::SpinWordPage_SpinDown(int16_t) {}
void QM__MDI::SpinWordPage_SpinUp(int16_t) {}
void QM__MDI::SpinWordPage_Do(int16_t) {}
bool QM__MDI::QM__MDI_Screen_Stop_Check(int16_t) { return true; }
void QM__MDI::I_FILE_Click(int16_t) {}
void QM__MDI::I_EDIT_Click(int16_t) {}
void QM__MDI::I_EDIT_Show_Click(int16_t) {}
void QM__MDI::I_SYS_Use_Click(int16_t) {}
void QM__MDI::I_HELP_Language_Click(int16_t) {}
void QM__MDI::I_PLAY_Show_Click(int16_t) {}
QLabel *QM__MDI::StatusPanel(int panel) const { return panel >= 1 && panel <= 5 ? panels_[panel - 1] : nullptr; }
qm::mainwin::CanvasView *QM__MDI::Form_Play(int16_t) const { return nullptr; }
void QM__MDI::ComboScreen_Click() {}
void QM__MDI::ComboPlay_Click() {}
void QM__MDI::HScroll_MDI_Change() {}
void QM__MDI::VScroll_MDI_Change() {}
void QM__MDI::ToolbarScroll_ButtonClick(int) {}
void QM__MDI::ToolbarMenu_ButtonClick(int) {}
void QM__MDI::resizeEvent(QResizeEvent *e) { QMainWindow::resizeEvent(e); }
void QM__MDI::closeEvent(QCloseEvent *e) { QMainWindow::closeEvent(e); }
void QM__MDI::buildBars() {}
void QM__MDI::buildStatusBar() {}
void QM__MDI::buildCentre() {}
void QM__MDI::MDIForm_Resize() {}
