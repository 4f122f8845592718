/*
 * Builds the rich-text editor's window and ties it to the presenter behind rtfEdit(). Operator
 * actions leave the controls as calls to Rtf_ functions. What is to be seen comes back in
 * rtfEdit().shown, which showValues() copies into the controls, mostly under signal blockers so
 * that the copy is not taken for new input. The text document belongs to the presenter and
 * outlives the window, which only borrows it and registers its hooks for as long as it lives.
 * RtfEdit_Install() hands the window's factory to the item frames and connects the renderer and
 * the main window with the same presenter.
 */
#include "editor/text/rtfedit_ui.h"

#include "editor/text/rtfedit.h"
#include "hosted/hoststate.h"
#include "mainwin/menucmds.h"
#include "mainwin/tablemenus.h"
#include "render/picturebox.h"
#include "render/richdraw.h"
#include "screens/itemchooser.h"
#include "services/lang.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qm::editor {

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// A small picture of a tool bar button: a few letters or a sign.
QIcon glyph(const QString &sign, bool bold = false, QColor ink = Qt::black)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = p.font();
    // Signs of one or two characters, such as "1.", are drawn 13 pixels high; from three on they
    // shrink to 9 to fit the 20 pixel square.
    f.setPixelSize(sign.size() > 2 ? 9 : 13);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(pm.rect(), Qt::AlignCenter, sign);
    // The painter is ended before the icon takes the pixmap, as a pixmap that is still being
    // painted on cannot simply be shared.
    p.end();
    return QIcon(pm);
}

// The pictures of the shadow button: 17 off, 18 on.
QIcon shadowIcon(bool on)
{
    // The state shows twice, in weight and in colour: a bold dark blue S for on, a thin grey one
    // for off.
    return glyph(QStringLiteral("S"), on, on ? QColor(0, 0, 160) : QColor(120, 120, 120));
}

} // namespace

// ---- the box ---------------------------------------------------------------------------

RtfBox::RtfBox(QWidget *parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("RichTextWord"));
    setAcceptRichText(true);
    // The document has no margin of its own (the renderer's lines start at
    // its left edge): the box keeps a little room around it.
    setViewportMargins(2, 2, 2, 2);
}

// The read-only flag is asked for afresh before QTextEdit handles the event, because play can
// start or stop without the box being told. ShortcutOverride is in the list since it comes ahead
// of KeyPress and QTextEdit already decides there whether an editing key is its own.
bool RtfBox::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::DragEnter:
    case QEvent::FocusIn:
        setReadOnly(Rtf_ReadOnly());
        break;
    default:
        break;
    }
    return QTextEdit::event(e);
}

// QTextEdit asks this before it offers to paste or accepts a drag, so both are refused while
// Rtf_ReadOnly() holds.
bool RtfBox::canInsertFromMimeData(const QMimeData *source) const
{
    return !Rtf_ReadOnly() && QTextEdit::canInsertFromMimeData(source);
}

// Paste and drop end here. The state is asked once more at the moment of insertion, and in
// read-only state the data is dropped without a message.
void RtfBox::insertFromMimeData(const QMimeData *source)
{
    if (!Rtf_ReadOnly())
        QTextEdit::insertFromMimeData(source);
}

// ---- the window ------------------------------------------------------------------------

QM_Opt_ToolsRtf::QM_Opt_ToolsRtf(QWidget *parent) : ItemFrame(QStringLiteral("QM_Opt_ToolsRtf"), parent)
{
    // The controls must exist before the hooks are set: the hooks reach for box_, and showValues()
    // touches nearly every control without a null test.
    build();
    RtfEditState &st = rtfEdit();
    st.window = this;
    RtfEditHooks &h = st.hooks;
    // Each hook captures this window, so none of them may be called after it is gone; the
    // destructor empties them.
    h.Box_Cursor = [this] { return box_->textCursor(); };
    h.Box_SetCursor = [this](const QTextCursor &c) { box_->setTextCursor(c); };
    h.Box_Focus = [this] { box_->setFocus(Qt::OtherFocusReason); };
    h.Shown_Changed = [this] { showValues(); };
    h.Window_Visible = [this] { return isVisible(); };
}

QM_Opt_ToolsRtf::~QM_Opt_ToolsRtf()
{
    RtfEditState &st = rtfEdit();
    RtfEditHooks &h = st.hooks;
    // An empty hook is the sign that no window is there. The tool tip handler in
    // RtfEdit_Install(), for one, tests Shown_Changed before it calls it.
    h.Box_Cursor = nullptr;
    h.Box_SetCursor = nullptr;
    h.Box_Focus = nullptr;
    h.Shown_Changed = nullptr;
    h.Window_Visible = nullptr;
    // The box lets go of the document, which outlives it.
    if (box_)
        box_->setDocument(new QTextDocument(box_));
}

void QM_Opt_ToolsRtf::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(1);

    toolbarOpt_ = new QToolBar(this);
    toolbarOpt_->setObjectName(QStringLiteral("ToolbarOpt"));
    toolbarOpt_->setIconSize(QSize(16, 16));
    // Makes one button and files it under its number, so that opt_[b], the object name and the
    // number sent to Rtf_ToolbarOpt() agree. The signal is triggered, not toggled: setChecked() in
    // showValues() does not send it, so showing a state cannot run a command.
    const auto optAction = [this](int b, const QIcon &icon, bool check) {
        QAction *a = toolbarOpt_->addAction(icon, QString());
        a->setCheckable(check);
        a->setObjectName(QStringLiteral("ToolbarOpt_%1").arg(b));
        opt_.at(size_t(b)) = a;
        connect(a, &QAction::triggered, this, [b](bool on) { Rtf_ToolbarOpt(int16_t(b), on); });
        return a;
    };
    optAction(Opt_New, glyph(QStringLiteral("\u2715")), false);
    optAction(Opt_Import, glyph(QStringLiteral("\u21e9")), false);
    optAction(Opt_Export, glyph(QStringLiteral("\u21e7")), false);
    // Button 4 holds the two boxes.
    auto *boxes = new QWidget(toolbarOpt_);
    auto *bl = new QHBoxLayout(boxes);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(1);
    comboFont_ = new QComboBox(boxes);
    comboFont_->setObjectName(QStringLiteral("ComboWordFont"));
    comboFont_->setEditable(true);
    // With NoInsert a typed name is never added to the list as a new row.
    comboFont_->setInsertPolicy(QComboBox::NoInsert);
    comboFont_->setFixedWidth(100);
    comboSize_ = new QComboBox(boxes);
    comboSize_->setObjectName(QStringLiteral("ComboWordSize"));
    comboSize_->setEditable(true);
    comboSize_->setInsertPolicy(QComboBox::NoInsert);
    comboSize_->setFixedWidth(55);
    bl->addWidget(comboFont_);
    bl->addWidget(comboSize_);
    // The action that wraps the two boxes takes a slot as well, like the separator further on, so
    // the array index stays equal to the button number.
    opt_[Opt_Boxes] = toolbarOpt_->addWidget(boxes);
    optAction(Opt_Bold, glyph(QStringLiteral("B"), true), true);
    optAction(Opt_Italic, glyph(QStringLiteral("I")), true);
    optAction(Opt_Underline, glyph(QStringLiteral("U")), true);
    optAction(Opt_Left, glyph(QStringLiteral("\u2261L")), true);
    optAction(Opt_Centre, glyph(QStringLiteral("\u2261C")), true);
    optAction(Opt_Right, glyph(QStringLiteral("\u2261R")), true);
    opt_[Opt_Separator] = toolbarOpt_->addSeparator();
    optAction(Opt_Number, glyph(QStringLiteral("1.")), true);
    optAction(Opt_Bullet, glyph(QStringLiteral("\u2022")), true);
    optAction(Opt_IndentLess, glyph(QStringLiteral("\u21e4")), false);
    optAction(Opt_IndentMore, glyph(QStringLiteral("\u21e5")), false);
    outer->addWidget(toolbarOpt_);

    toolbarNext_ = new QToolBar(this);
    toolbarNext_->setObjectName(QStringLiteral("ToolbarNext"));
    toolbarNext_->setIconSize(QSize(16, 16));
    // The same pattern for the second bar, without a checked state: the shadow button shows its
    // state by its picture instead.
    const auto nextAction = [this](int b, const QIcon &icon) {
        QAction *a = toolbarNext_->addAction(icon, QString());
        a->setObjectName(QStringLiteral("ToolbarNext_%1").arg(b));
        next_.at(size_t(b)) = a;
        connect(a, &QAction::triggered, this, [b] { Rtf_ToolbarNext(int16_t(b)); });
        return a;
    };
    nextAction(Next_BackColour, glyph(QStringLiteral("\u25a7"), false, QColor(0, 90, 160)));
    nextAction(Next_FontColour, glyph(QStringLiteral("A"), true, QColor(200, 0, 0)));
    nextAction(Next_SecondColour, glyph(QStringLiteral("A"), true, QColor(220, 160, 0)));
    nextAction(Next_Shadow, shadowIcon(false));
    next_[Next_Separator5] = toolbarNext_->addSeparator();
    QAction *pictures = nextAction(Next_Pictures, glyph(QStringLiteral("\u25a3")));
    // Its arrow opens the picture-mode menu.
    if (auto *b = qobject_cast<QToolButton *>(toolbarNext_->widgetForAction(pictures))) {
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setMenu(new QMenu(b));
        // The menu is filled anew each time it opens, so the check marks are current. The entries
        // are borrowed: clear() deletes only actions that the menu itself owns, and those of the
        // main window's menu stay alive.
        connect(b->menu(), &QMenu::aboutToShow, this, [b] {
            // The main window's own entries, with their check marks.
            b->menu()->clear();
            if (auto &f = rtfEdit().hooks.Pictures_Menu) {
                if (QMenu *modes = f()) {
                    mainwin::SSCmdPic_ModeShow();
                    b->menu()->addActions(modes->actions());
                }
            }
        });
    }
    sspSum_ = new QLabel(toolbarNext_);
    sspSum_->setObjectName(QStringLiteral("SspSum"));
    sspSum_->setFixedWidth(60);
    sspSum_->setAlignment(Qt::AlignCenter);
    sspSum_->setFrameShape(QFrame::Panel);
    sspSum_->setFrameShadow(QFrame::Sunken);
    next_[Next_PagePanel] = toolbarNext_->addWidget(sspSum_);
    nextAction(Next_PageBack, glyph(QStringLiteral("\u25c0")));
    nextAction(Next_PageNext, glyph(QStringLiteral("\u25b6")));
    next_[Next_Separator10] = toolbarNext_->addSeparator();
    nextAction(Next_Icon, glyph(QStringLiteral("\u263a")));
    nextAction(Next_Function, glyph(QStringLiteral("\u2630")));
    nextAction(Next_Help, glyph(QStringLiteral("?"), true));
    textWordFile_ = new QLineEdit(toolbarNext_);
    textWordFile_->setObjectName(QStringLiteral("TextWordFile"));
    textWordFile_->setFixedWidth(110);
    toolbarNext_->addWidget(textWordFile_);
    outer->addWidget(toolbarNext_);

    box_ = new RtfBox(this);
    box_->setDocument(&Rtf_Document());
    // The document keeps the renderer's measures (96 pixels per inch, no margin).
    box_->setLineWrapMode(QTextEdit::FixedPixelWidth);
    // 300 is only a starting width; showValues() replaces it as soon as the presenter gives a
    // wrapWidth above 0.
    box_->setLineWrapColumnOrWidth(300);
    outer->addWidget(box_, 1);

    // The work frame over the box's lower left corner, hidden at first.
    frameWork_ = new QFrame(this);
    // The frame is kept out of the outer layout because it floats over the box. Nothing but
    // layOut() places it.
    frameWork_->setObjectName(QStringLiteral("FrameWork"));
    frameWork_->setFrameShape(QFrame::StyledPanel);
    frameWork_->setAutoFillBackground(true);
    auto *fl = new QHBoxLayout(frameWork_);
    fl->setContentsMargins(4, 2, 4, 2);
    labNo_ = new QLabel(frameWork_);
    labNo_->setObjectName(QStringLiteral("LabNo"));
    comboNo_ = new QComboBox(frameWork_);
    comboNo_->setObjectName(QStringLiteral("ComboNo"));
    comboNo_->setEditable(true);
    comboNo_->setInsertPolicy(QComboBox::NoInsert);
    comboNo_->setFixedWidth(60);
    frameNo_ = new QFrame(frameWork_);
    frameNo_->setObjectName(QStringLiteral("FrameNo"));
    auto *vl = new QHBoxLayout(frameNo_);
    vl->setContentsMargins(0, 0, 0, 0);
    // The three buttons stand for the vertical places 4, 5 and 6, so index 0 is named OptNo_4 and
    // sends 4 to Rtf_VPlace().
    for (int i = 0; i < 3; ++i) {
        optNo_[size_t(i)] = new QRadioButton(frameNo_);
        optNo_[size_t(i)]->setObjectName(QStringLiteral("OptNo_%1").arg(i + 4));
        vl->addWidget(optNo_[size_t(i)]);
        connect(optNo_[size_t(i)], &QRadioButton::clicked, this, [this, i] {
            Rtf_VPlace(int16_t(i + 4));
            optNo_[size_t(i)]->setFocus();
        });
    }
    ssCmdNo_ = new QToolButton(frameWork_);
    ssCmdNo_->setObjectName(QStringLiteral("SSCmdNo"));
    ssCmdNo_->setText(QStringLiteral("\u2715"));
    connect(ssCmdNo_, &QToolButton::clicked, this, [] { Rtf_Frame_Toggle(); });
    fl->addWidget(labNo_);
    fl->addWidget(comboNo_);
    fl->addWidget(frameNo_);
    fl->addWidget(ssCmdNo_);
    frameWork_->hide();
    frameWork_->installEventFilter(this);

    // Events.
    connect(box_, &QTextEdit::cursorPositionChanged, this, [] { Rtf_SelChange(); });
    connect(box_, &QTextEdit::selectionChanged, this, [] { Rtf_SelChange(); });
    connect(comboFont_, &QComboBox::activated, this, [this] { Rtf_FontName(comboFont_->currentText()); });

    connect(comboSize_, &QComboBox::activated, this, [this] { Rtf_FontSize(comboSize_->currentText()); });

    // textEdited is sent for typing only, not for the setText() in showValues().
    connect(textWordFile_, &QLineEdit::textEdited, this, [](const QString &t) { Rtf_Title(t); });
    // Unlike activated, editTextChanged is also sent when the program changes the text. Code that
    // fills or sets comboNo_ therefore has to block its signals, as Lists_Fill() and showValues()
    // do.
    connect(comboNo_, &QComboBox::editTextChanged, this, [] { Rtf_ComboNo_Change(); });
    connect(comboNo_, &QComboBox::activated, this, [this] {
        Rtf_ComboNo_Click(comboNo_->currentText());
        comboNo_->setFocus();
    });
    // Enter in a box is its own key (the box's list would take it for a choice).
    for (QComboBox *c : {comboFont_, comboSize_, comboNo_}) {
        // Key and focus events can arrive at the combo box or at the line edit inside it, so the
        // filter watches both and eventFilter() compares with both.
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
        // A typed text stays as it is typed.
        c->setCompleter(nullptr);
    }
}

// Takes Enter in the three boxes, the loss of focus of comboNo_ and a right click on the work
// frame. Returning true for Enter keeps the key from the combo box, which would otherwise handle
// it a second time; everything else goes on to ItemFrame.
bool QM_Opt_ToolsRtf::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == comboFont_ || watched == comboFont_->lineEdit()) {
                Rtf_FontName(comboFont_->currentText());
                return true;
            }
            if (watched == comboSize_ || watched == comboSize_->lineEdit()) {
                Rtf_FontSize(comboSize_->currentText());
                return true;
            }
            if (watched == comboNo_ || watched == comboNo_->lineEdit()) {
                Rtf_ComboNo_Store(comboNo_->currentText());
                comboNo_->setFocus();
                return true;
            }
        }
    }
    if ((watched == comboNo_ || watched == comboNo_->lineEdit()) && e->type() == QEvent::FocusOut) {
        // Leaving the box stores its text; the focus stays with it.
        const auto reason = static_cast<QFocusEvent *>(e)->reason();
        // A popup, such as the box's own list, does not count as leaving. When another window
        // becomes active the text is still stored, but the focus is not pulled back, since that
        // would fight the window switch. Nothing is stored while Rtf_NoChanged is 0.
        if (reason != Qt::PopupFocusReason && rtfEdit().Rtf_NoChanged != 0) {
            Rtf_ComboNo_Store(comboNo_->currentText());
            if (reason != Qt::ActiveWindowFocusReason)
                comboNo_->setFocus();
        }
    }
    // A right click on the frame goes through the button's click(), so both ways end in
    // Rtf_Frame_Toggle().
    if (watched == frameWork_ && e->type() == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent *>(e)->button() == Qt::RightButton)
            ssCmdNo_->click();
    }
    return ItemFrame::eventFilter(watched, e);
}

void QM_Opt_ToolsRtf::layOut()
{
    // The work frame covers the box's lower left corner.
    frameWork_->adjustSize();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. With a box at top 60
    // and 200 high, bottom() is 259; a frame 30 high moves to 260 - 30 = 230 and ends on the same
    // row as the box. The height is valid only after adjustSize().
    const QRect b = box_->geometry();
    frameWork_->move(b.left(), b.bottom() + 1 - frameWork_->height());
    frameWork_->raise();
}

// Rtf_Form_Load() runs before the lists are read from shown. The two lists are then replaced and
// the window is sized, and showValues() comes last because refilling a combo box disturbs its
// text.
void QM_Opt_ToolsRtf::Lists_Fill()
{
    Rtf_Form_Load();
    const RtfShown &sh = rtfEdit().shown;
    {
        // Adding rows to an empty combo box selects the first one and changes its text. Without
        // the blocker on comboNo_ that would reach Rtf_ComboNo_Change() as if it had been typed.
        const QSignalBlocker b1(comboFont_), b2(comboNo_);
        comboFont_->clear();
        comboFont_->addItems(sh.fontNames);
        comboNo_->clear();
        comboNo_->addItems(sh.spacingList);
    }
    // 6800 x 3400 twips, or what the tool bars need.
    const int width =
        std::max(6800, (std::max(toolbarOpt_->sizeHint().width(), toolbarNext_->sizeHint().width()) + 8) *
                           Twips_PerPixel);
    // The wider bar plus 8 pixels counts when it exceeds 6800 twips. At 15 twips a pixel, a bar of
    // 460 pixels needs 468 * 15 = 7020 and wins, while one of 440 needs 6720 and leaves the width
    // at 6800.
    sizeTwips(width, 3400);
    layOut();
    showValues();
}

void QM_Opt_ToolsRtf::Texts_Show()
{
    Rtf_Texts();
    // Buttons count from 1. A text number of 0 or an empty slot leaves the tool tip as it is.
    for (int b = 1; b <= RtfOpt_Count; ++b)
        if (int32_t n = RtfOpt_ToolTipText(int16_t(b)); n && opt_[size_t(b)])
            opt_[size_t(b)]->setToolTip(text(n));
    for (int b = 1; b <= RtfNext_Count; ++b)
        if (int32_t n = RtfNext_ToolTipText(int16_t(b)); n && next_[size_t(b)])
            next_[size_t(b)]->setToolTip(text(n));
    comboFont_->setToolTip(text(705));
    comboSize_->setToolTip(text(706));
    sspSum_->setToolTip(text(195));
    textWordFile_->setToolTip(text(724));
    ssCmdNo_->setToolTip(text(302));
    labNo_->setText(text(757));
    optNo_[0]->setText(text(763));
    optNo_[1]->setText(text(764));
    optNo_[2]->setText(text(765));
    const QString fontName = lang().Sys_FontName;
    if (!fontName.isEmpty()) {
        for (QWidget *w : std::initializer_list<QWidget *>{comboFont_, textWordFile_, optNo_[0], optNo_[1],
                                                           optNo_[2], comboNo_}) {
            // Only the family is replaced in a copy of the control's own font, so its size and
            // weight stay.
            QFont f = w->font();
            f.setFamily(fontName);
            w->setFont(f);
        }
    }
    {
        const QSignalBlocker b(comboSize_);
        // Refilling the list would lose the text in the box. It is kept here and put back after
        // the index is set to -1, which undoes the automatic choice of the first row.
        const QString was = comboSize_->currentText();
        comboSize_->clear();
        comboSize_->addItems(rtfEdit().shown.sizeRows);
        comboSize_->setCurrentIndex(-1);
        comboSize_->setEditText(was);
    }
    showValues();
}

void QM_Opt_ToolsRtf::Item_Show()
{
    Rtf_LIST_UpDn();
    showValues();
}

// Copies from the presenter to the controls and never the other way. Texts are compared before
// they are set, because setting even an equal text would move the cursor of somebody typing in the
// box.
void QM_Opt_ToolsRtf::showValues()
{
    const RtfShown &sh = rtfEdit().shown;
    setWindowTitle(sh.caption);
    {
        const QSignalBlocker b(comboFont_);
        if (comboFont_->currentText() != sh.fontText)
            comboFont_->setEditText(sh.fontText);
    }
    {
        const QSignalBlocker b(comboSize_);
        // A size in the list is chosen by its row; a sizeRow below 0 or past the end falls back to
        // sizeText. There the index goes to -1 first, because that empties the edit field and
        // would wipe a text set before it.
        if (sh.sizeRow >= 0 && sh.sizeRow < comboSize_->count()) {
            comboSize_->setCurrentIndex(sh.sizeRow);
        } else if (comboSize_->currentText() != sh.sizeText) {
            comboSize_->setCurrentIndex(-1);
            comboSize_->setEditText(sh.sizeText);
        }
    }
    // A checkable button flips by itself when clicked. This sets it to what the presenter holds,
    // whatever the click did.
    for (int b : {Opt_Bold, Opt_Italic, Opt_Underline, Opt_Left, Opt_Centre, Opt_Right, Opt_Bullet}) {
        const QSignalBlocker block(opt_[size_t(b)]);
        opt_[size_t(b)]->setChecked(sh.pressed[size_t(b)]);
    }
    next_[Next_Shadow]->setIcon(shadowIcon(sh.shadowOn));
    next_[Next_Shadow]->setData(sh.shadowOn ? 18 : 17);
    if (textWordFile_->text() != sh.title) {
        const QSignalBlocker b(textWordFile_);
        textWordFile_->setText(sh.title);
    }
    next_[Next_Pictures]->setToolTip(sh.picturesTip.isEmpty() ? text(722) : sh.picturesTip);
    sspSum_->setText(sh.pagePanel);
    // Only the Base colour, the paper behind the text, changes in a copy of the palette; the other
    // colours stay.
    QPalette pal = box_->palette();
    pal.setColor(QPalette::Base, QColor::fromRgb(rgbFromColorRef(sh.boxBack)));
    box_->setPalette(pal);
    // A width of 0 or less keeps the present wrapping. Rounding comes before the comparison, so
    // 299.6 counts as 300 and an unchanged width does not lay the text out again.
    if (sh.wrapWidth > 0 && box_->lineWrapColumnOrWidth() != qRound(sh.wrapWidth))
        box_->setLineWrapColumnOrWidth(qRound(sh.wrapWidth));
    box_->setReadOnly(sh.readOnly);
    {
        const QSignalBlocker b(comboNo_);
        if (comboNo_->currentText() != sh.spacingText)
            comboNo_->setEditText(sh.spacingText);
    }
    // A vPlace of 5 checks optNo_[1], since 1 + 4 = 5.
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker b(optNo_[size_t(i)]);
        optNo_[size_t(i)]->setChecked(sh.vPlace == i + 4);
    }
    // The frame is placed each time it appears, as the box may have changed its size while the
    // frame was hidden.
    if (frameWork_->isVisible() != sh.frameVisible) {
        frameWork_->setVisible(sh.frameVisible);
        if (sh.frameVisible)
            layOut();
    }
}

// ---- install ---------------------------------------------------------------------------

void RtfEdit_Install(std::function<void(int32_t helpText)> help, std::function<void()> renamed,
                     std::function<QMenu *()> pictureModes)
{
    // A callback that is not given leaves its hook as it stands. Pictures_Choose gets the main
    // window's command only if nobody has set it before.
    RtfEditHooks &h = rtfEdit().hooks;
    if (pictureModes)
        h.Pictures_Menu = std::move(pictureModes);
    if (!h.Pictures_Choose)
        h.Pictures_Choose = [] { mainwin::SSCmdPic_Click(); };
    if (help)
        h.Help_Info = std::move(help);
    if (renamed)
        h.Item_Renamed = std::move(renamed);
    ItemFrameKind k;
    k.editor = screens::ItemEditor::Rtf;
    k.name = QStringLiteral("QM_Opt_ToolsRtf");
    k.make = [](QWidget *parent) -> ItemFrame * { return new QM_Opt_ToolsRtf(parent); };
    // Order matters here: the new words go in first, then their format is read, and only then are
    // the controls refreshed. The cast skips the refresh for a frame of another kind.
    k.added = [](ItemFrame &w, int16_t step, const QString &words, int16_t fontSize, int32_t colour) {
        Rtf_Added(step, words, fontSize, colour);
        // The boxes show the new words' format.
        Rtf_SelFont_Show();
        if (auto *r = qobject_cast<QM_Opt_ToolsRtf *>(&w))
            r->showValues();
    };
    ItemFrame_Register(std::move(k));

    RichDrawState &rd = richDraw();
    rd.Editor_Load = [](int16_t, const QString &fileText) { Rtf_Box_Load(fileText); };
    rd.Editor_PageShown = [](int32_t page, int32_t pages) { Rtf_PageShown(page, pages); };
    hosted::hostedState().Rtf_CheckPage = [] { Rtf_CheckPage_Click(); };

    mainwin::MenuCmdHooks &mh = mainwin::menuCmdHooks();
    // The earlier handler is moved into the new one, which keeps only the tips of the picture
    // button and passes the rest on. Setting the hook without this would cut off whoever had it
    // before.
    auto before = std::move(mh.Button_ToolTip);
    mh.Button_ToolTip = [before = std::move(before)](const QString &form, const QString &bar, int16_t button,
                                                     const QString &tip) {
        if (form == u"QM_Opt_ToolsRtf" && bar == u"ToolbarNext" && button == Next_Pictures) {
            // The tip is stored in shown even when no window exists, so a window made later still
            // finds it; showValues() prefers it to text 722.
            rtfEdit().shown.picturesTip = tip;
            if (auto &f = rtfEdit().hooks.Shown_Changed)
                f();
            return;
        }
        if (before)
            before(form, bar, button, tip);
    };
}

} // namespace qm::editor
