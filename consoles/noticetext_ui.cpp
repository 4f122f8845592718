#include "consoles/noticetext_ui.h"

#include <QComboBox>
#include <QFrame>
#include <QPainter>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace qm::consoles {

NoticePreview::NoticePreview(QWidget *parent) : QWidget(parent) {}
NoticePreview::~NoticePreview() = default;
void NoticePreview::LIST_UpDn_Print() {}
void NoticePreview::setVerticalPlace(std::function<int()> place) { verticalPlace_ = std::move(place); }
void NoticePreview::ImageShow_Set(const QImage &image) { imageShow_ = image; }
void NoticePreview::ImageShow_Place(const QRect &place) { imageShowPlace_ = place; }
void NoticePreview::paintEvent(QPaintEvent *) {}
void NoticePreview::resizeEvent(QResizeEvent *) {}

NoticeTextPanel::NoticeTextPanel(QWidget *parent) : QWidget(parent) { build(); }
NoticeTextPanel::~NoticeTextPanel() = default;
void NoticeTextPanel::build()
{
    textWord_ = new QTextEdit(this);
    toolbarOpt_ = new QToolBar(this);
    toolbarNext_ = new QToolBar(this);
    comboWordFont_ = new QComboBox(this);
    comboWordSize_ = new QComboBox(this);
    frameModeShow_ = new QFrame(this);
    frameModeShow_->hide();
    toolbarModeMove_ = new QToolBar(frameModeShow_);
    comboModeNo_ = new QComboBox(frameModeShow_);
    for (auto &c : comboMode_)
        c = new QComboBox(frameModeShow_);
}
void NoticeTextPanel::setPreview(NoticePreview *preview) { preview_ = preview; }
void NoticeTextPanel::setMenus(qm::mainwin::Menus *menus) { menus_ = menus; }
void NoticeTextPanel::setOpenFile(std::function<void(int16_t)> openFile) { openFile_ = std::move(openFile); }
void NoticeTextPanel::OpenFile_Do(int16_t) {}
void NoticeTextPanel::captions() {}
void NoticeTextPanel::fill() {}
QString NoticeTextPanel::TextWord_Text() const { return QString(); }
void NoticeTextPanel::TextWord_SetText(const QString &) {}
int NoticeTextPanel::verticalPlace() const { return 2; }
QComboBox *NoticeTextPanel::ComboMode(int index) const
{
    return index >= 0 && index < 4 ? comboMode_[size_t(index)] : nullptr;
}
QToolButton *NoticeTextPanel::optButton(int) const { return nullptr; }
QToolButton *NoticeTextPanel::nextButton(int) const { return nullptr; }
QToolButton *NoticeTextPanel::moveButton(int) const { return nullptr; }
void NoticeTextPanel::TextWord_Change() {}
void NoticeTextPanel::ComboWordFont_Click() {}
void NoticeTextPanel::ComboWordSize_Click() {}
void NoticeTextPanel::ToolbarOpt_ButtonClick(int) {}
void NoticeTextPanel::ToolbarNext_ButtonClick(int) {}
void NoticeTextPanel::SSCmdWordColor_Click(int) {}
void NoticeTextPanel::QM__PlayLive_Shadow_Set(int16_t) {}
void NoticeTextPanel::QM__PlayLive_Align_Sync() {}
void NoticeTextPanel::ComboMode_Click(int) {}
void NoticeTextPanel::ToolbarMode_Move_ButtonClick(int) {}
void NoticeTextPanel::ToolbarMode_Move_ButtonDropDown(int) {}
void NoticeTextPanel::Move_InMode(int16_t, const QString &) {}
void NoticeTextPanel::Move_DemoMode(int16_t, const QString &) {}
void NoticeTextPanel::setColorPicker(std::function<bool(ColorPick &)> picker) { colorPicker_ = std::move(picker); }
void NoticeTextPanel::preview() {}
void NoticeTextPanel::trap(const std::function<void()> &step) { step(); }
QPoint NoticeTextPanel::menuPlace(int, int) const { return QPoint(); }

void NoticeText_Install(std::function<NoticeTextPanel *()>) {}

} // namespace qm::consoles
