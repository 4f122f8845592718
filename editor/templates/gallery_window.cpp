/*
 * Draws the gallery window and turns its Qt events into calls of the presenter functions. No
 * setting is kept in the widgets: a click goes to the presenter, which changes GalleryState, and
 * View_Show reads that state back into the controls. Closing goes through Form_QueryUnload, which
 * answers with a cancel, so the window is hidden and reused. The constructor registers callbacks
 * for new texts and for a refresh, and the destructor takes them back.
 */
#include "editor/templates/gallery_window.h"

#include "editor/templates/gallery.h"
#include "mainwin/screenlist.h"
#include "render/picturebox.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace qm::editor::templates {

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// Makes the colour swatch for a tool button. The value 1 is shown as an empty frame instead of a
// colour.
QIcon colourIcon(uint32_t colour)
{
    QPixmap pm(14, 14);
    if (colour == 1) {
        pm.fill(Qt::transparent);
    } else {
        pm.fill(QColor(rgbFromColorRef(ColorRef(colour))));
    }
    QPainter p(&pm);
    p.setPen(Qt::black);
    // A one pixel pen draws the right and bottom edges at x + width and y + height, so 13 puts
    // them on the last pixel of the 14 pixel icon.
    p.drawRect(0, 0, 13, 13);
    return QIcon(pm);
}

} // namespace

// ---- previews ---------------------------------------------------------------------------

PicPage::PicPage(int index, QWidget *parent) : QWidget(parent), index_(index)
{
    setObjectName(QStringLiteral("PicPage%1").arg(index));
    setFixedSize(Preview_Width, Preview_Height);
    // StrongFocus takes the focus by Tab as well as by click; without it keyPressEvent would not
    // get the arrow keys.
    setFocusPolicy(Qt::StrongFocus);
    move(Preview_Left(index), Preview_Top(index));
}

void PicPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QPen(QColor(255, 0, 0), 1));
    // The lines are worked out for the widget's own size, so the drawing follows Preview_Width and
    // Preview_Height without numbers of its own.
    for (const PreviewLine &l : previewLines(index_, width(), height())) {
        if (l.vertical)
            p.drawLine(QLineF(l.at, l.from, l.at, l.to));
        else
            p.drawLine(QLineF(l.from, l.at, l.to, l.at));
    }
}

void PicPage::mousePressEvent(QMouseEvent *e)
{
    setFocus(Qt::MouseFocusReason);
    if (e->button() == Qt::LeftButton)
        PicPage_MouseDown(index_, 1);
    else if (e->button() == Qt::RightButton)
        PicPage_MouseDown(index_, 2);
}

void PicPage::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        PicPage_DblClick(index_);
}

void PicPage::keyPressEvent(QKeyEvent *e)
{
    PicPage_KeyDown(e->key());
    // Accepting each key keeps it from going on to the dialog, where QDialog would act on Escape
    // and Enter a second time.
    e->accept();
}

// ---- the window ---------------------------------------------------------------------------

QM_Opt_ModePage::QM_Opt_ModePage(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("QM_Opt_ModePage"));
    setModal(false);
    setFixedSize(Gallery_Width, Gallery_Height);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(9);
    setFont(f);

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("ToolbarPlay"));
    toolbar_->setMovable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    apply_ = toolbar_->addAction(QString());
    apply_->setObjectName(QStringLiteral("ToolbarPlay1"));
    undo_ = toolbar_->addAction(QString());
    undo_->setObjectName(QStringLiteral("ToolbarPlay2"));
    help_ = toolbar_->addAction(style()->standardIcon(QStyle::SP_DialogHelpButton), QString());
    help_->setObjectName(QStringLiteral("ToolbarPlay4"));
    toolbar_->addSeparator();
    cmdBack_ = new QToolButton(toolbar_);
    cmdBack_->setObjectName(QStringLiteral("CmdWinColor1"));
    toolbar_->addWidget(cmdBack_);
    comboWin_ = new QComboBox(toolbar_);
    comboWin_->setObjectName(QStringLiteral("ComboWin0"));
    toolbar_->addWidget(comboWin_);
    cmdBorder_ = new QToolButton(toolbar_);
    cmdBorder_->setObjectName(QStringLiteral("CmdWinColor0"));
    cmdBorder_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The action is kept because a widget inside a tool bar is shown and hidden through the action
    // that addWidget returns, not through the widget itself.
    borderAction_ = toolbar_->addWidget(cmdBorder_);
    comboNo_ = new QComboBox(toolbar_);
    comboNo_->setObjectName(QStringLiteral("ComboNo0"));
    // The entries run from 0 to 50 in order, so the list index is the gap itself and ComboNo_Click
    // can store it unchanged.
    for (int i = 0; i <= 50; ++i)
        comboNo_->addItem(QString::number(i));
    toolbar_->addWidget(comboNo_);
    checkCentre_ = new QCheckBox(toolbar_);
    checkCentre_->setObjectName(QStringLiteral("CheckNo0"));
    toolbar_->addWidget(checkCentre_);
    toolbar_->setGeometry(0, 0, Gallery_Width, 30);

    for (int j = 0; j < Gallery_Previews; ++j)
        pics_.at(size_t(j)) = new PicPage(j, this);

    checkHide_ = new QCheckBox(this);
    checkHide_->setObjectName(QStringLiteral("CheckNo1"));
    checkHide_->move(12, Gallery_Height - 26);

    connect(apply_, &QAction::triggered, this, [] { ToolbarPlay_ButtonClick(1); });
    connect(undo_, &QAction::triggered, this, [] { ToolbarPlay_ButtonClick(2); });
    connect(help_, &QAction::triggered, this, [] { ToolbarPlay_ButtonClick(4); });
    connect(cmdBack_, &QToolButton::clicked, this, [] { CmdBackground_Click(); });
    connect(cmdBorder_, &QToolButton::clicked, this, [] { CmdBorderColour_Click(); });
    // The signals activated and clicked come from the operator, not from setCurrentIndex or
    // setChecked. View_Show can therefore set the controls without starting another application.
    connect(comboWin_, &QComboBox::activated, this, [](int i) { ComboWin_Click(i); });
    connect(comboNo_, &QComboBox::activated, this, [](int i) { ComboNo_Click(i); });
    connect(checkCentre_, &QCheckBox::clicked, this, [](bool on) { CheckCentre_Click(on); });
    connect(checkHide_, &QCheckBox::clicked, this, [](bool on) { CheckHide_Click(on); });

    // The texts are filled in before the window is registered, and the same method serves later as
    // the callback that sets them again.
    StatusBarList_Info();
    QM_ProPlay_Window_Register(
        this, QStringLiteral("QM_Opt_ModePage"), [this] { StatusBarList_Info(); },
        [this] {
            // A hidden gallery must not be refreshed: LIST_UpDn would mark it as shown and replace
            // the page copies.
            if (isVisible())
                LIST_UpDn();
        });
}

QM_Opt_ModePage::~QM_Opt_ModePage()
{
    // Both registered callbacks hold this pointer, so they have to be gone before the object is.
    QM_ProPlay_Window_Unregister(this);
    mainwin::view().ModePage_Shown = 0;
}

// Button numbers are those of ToolbarPlay_ButtonClick. Number 3 and all others give a null
// pointer, which the caller has to expect.
QAction *QM_Opt_ModePage::ToolbarPlay_Button(int button) const
{
    return button == 1 ? apply_ : button == 2 ? undo_ : button == 4 ? help_ : nullptr;
}

void QM_Opt_ModePage::StatusBarList_Info()
{
    setWindowTitle(text(Text_GalleryCaption));
    apply_->setText(text(Text_GalleryApply));
    undo_->setText(text(Text_GalleryUndo));
    help_->setText(text(Text_GalleryHelpTip));
    help_->setToolTip(text(Text_GalleryHelpTip));
    cmdBack_->setToolTip(text(Text_BackTip));
    comboWin_->setToolTip(text(Text_StyleTip));
    cmdBorder_->setToolTip(text(Text_BorderTip));
    cmdBorder_->setText(text(Text_BorderButton));
    comboNo_->setToolTip(text(Text_GapTip));
    checkCentre_->setText(text(Text_Centre));
    checkHide_->setText(text(Text_Hide));
    // The check box is placed by hand and not by a layout, so it has to be resized whenever its
    // caption changes length.
    checkHide_->adjustSize();
    // Clearing the list loses the selection, so the index is saved and put back. On the first call
    // the list is empty and the index is -1, which leaves nothing selected until View_Show sets
    // it.
    const int keep = comboWin_->currentIndex();
    comboWin_->clear();
    for (int i = 0; i < 5; ++i)
        comboWin_->addItem(text(Text_StyleNone + i));
    comboWin_->setCurrentIndex(keep);
}

void QM_Opt_ModePage::View_Show()
{
    const GalleryState &g = gallery();
    SysGlobals &s = sys();
    const int16_t loading = s.Sys_Loading;
    // Zero makes the settings handlers return at once while the controls are being set. The former
    // value is put back afterwards, since this can run in the middle of a load.
    s.Sys_Loading = 0;
    comboWin_->setCurrentIndex(Gallery_StyleIndex());
    // A border colour means nothing without a border, so its button disappears with style 0.
    borderAction_->setVisible(Gallery_StyleIndex() != 0);
    cmdBorder_->setIcon(colourIcon(Gallery_BorderColour()));
    cmdBack_->setIcon(colourIcon(Gallery_Background()));
    comboNo_->setCurrentIndex(Gallery_GapIndex());
    checkCentre_->setChecked(Gallery_Centre());
    checkHide_->setChecked(g.hideTemplate);
    undo_->setEnabled(g.undoEnabled);
    s.Sys_Loading = loading;
    const int t = std::clamp<int>(g.ModePage_Index, 0, Gallery_Previews - 1);
    // The focus follows the highlighted preview, so that the next key arrives at a PicPage. The
    // test for focus avoids setting it again on every change of state.
    if (isVisible() && !pics_.at(size_t(t))->hasFocus())
        pics_.at(size_t(t))->setFocus(Qt::OtherFocusReason);
    update();
}

void QM_Opt_ModePage::paintEvent(QPaintEvent *e)
{
    QDialog::paintEvent(e);
    // The selection frame around the highlighted preview.
    const int t = std::clamp<int>(gallery().ModePage_Index, 0, Gallery_Previews - 1);
    QPainter p(this);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::NoBrush);
    // The frame is 69 by 49 and starts 4 pixels outside the preview; the further 1 and 2 pull it
    // in for the two pixel pen. Preview 0 at (20, 50) gives a rectangle at (17, 47), 67 wide and
    // 47 high.
    p.drawRect(QRect(Preview_Left(t) - 4 + 1, Preview_Top(t) - 4 + 1, 69 - 2, 49 - 2));
}

void QM_Opt_ModePage::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton)
        Background_RightDown();
    else
        QDialog::mousePressEvent(e);
}

void QM_Opt_ModePage::closeEvent(QCloseEvent *e)
{
    bool cancel = false;
    Form_QueryUnload(cancel, 0);
    // Unload mode 0 sets cancel, so the event is ignored and Qt does not close the window; the
    // Window_Hide hook has been called by then.
    if (cancel)
        e->ignore();
    else
        e->accept();
}

// QDialog::reject is not called, so a rejected dialog takes the same way out as the close button
// and template editing ends with it.
void QM_Opt_ModePage::reject()
{
    bool cancel = false;
    Form_QueryUnload(cancel, 0);
}

// Where the window first shows: centred across the screen, 2000 twips from its top.
void placeGallery(QM_Opt_ModePage &w)
{
    const QWidget *main = w.parentWidget();
    const QScreen *scr = main ? main->screen() : QGuiApplication::primaryScreen();
    if (!scr)
        return;
    const QRect desk = scr->geometry();
    // At 15 twips to the pixel, 2000 / 15 is 133 whole pixels. On a screen 1920 wide with its left
    // at 0, the window's left is (1920 - 421) / 2 = 749. Adding desk.left() and desk.top() keeps
    // it on the parent's screen when there are several.
    w.move(desk.left() + (desk.width() - w.width()) / 2, desk.top() + 2000 / 15);
}

} // namespace qm::editor::templates
