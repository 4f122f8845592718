/*
 * Builds the editor window and ties its controls to the handlers of the windowless editor. A
 * control's signal normally goes through act, which runs the handler and then has View_Show copy
 * FontEditState::view back into the controls. While code fills controls, syncing_ is up, so the
 * signals this causes start no handler. Texts_Show and Lists_Fill prepare texts and lists, and
 * Item_Show loads an item and shows it. QM_Edit_Font_Install supplies the dialogs and process
 * starts that the windowless code calls through hooks, and registers the window with the item
 * frames.
 */
#include "editor/text/fontedit_ui.h"

#include "editor/frame/sizes.h"
#include "editor/text/colorpick.h"
#include "editor/text/fontedit.h"
#include "editor/text/textio.h"
#include "editor/tree/adder.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/tablemenus.h"
#include "platform/context.h"
#include "platform/process.h"
#include "render/fonts.h"
#include "services/lang.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextOption>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace qm::editor {

namespace {

QString lt(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// Used both by the constructor and by the registration at the end, so the two names cannot drift
// apart.
const QString Form_Name = QStringLiteral("QM_Edit_Font");

} // namespace

FontEditUiState &fontEditUi()
{
    return ctx().get<FontEditUiState>();
}

// Creates the controls first and connects their signals last, so that nothing set during
// construction reaches a handler. Captions and tool tips are left to Texts_Show, and the font,
// size and spacing lists are filled later too.
QM_Edit_Font::QM_Edit_Font(QWidget *parent) : ItemFrame(Form_Name, parent)
{
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->setSpacing(2);
    QStyle *st = style();

    // ToolbarOpt.
    toolbarOpt_ = new QToolBar(this);
    toolbarOpt_->setObjectName(QStringLiteral("ToolbarOpt"));
    toolbarOpt_->setIconSize(QSize(16, 16));
    // The number is the slot in opt_ as well as the suffix of the object name. It has gaps:
    // separators stand where 4 and 11 would be. The action is returned so that the caller can make
    // it checkable.
    auto optButton = [this](int n, const QString &face, const QIcon &icon = QIcon()) {
        QAction *a = icon.isNull() ? toolbarOpt_->addAction(face) : toolbarOpt_->addAction(icon, face);
        a->setObjectName(QStringLiteral("ToolbarOpt_%1").arg(n));
        opt_.at(size_t(n)) = a;
        return a;
    };
    optButton(1, QStringLiteral("New"), st->standardIcon(QStyle::SP_FileIcon));
    optButton(2, QStringLiteral("Open"), st->standardIcon(QStyle::SP_DialogOpenButton));
    optButton(3, QStringLiteral("Save"), st->standardIcon(QStyle::SP_DialogSaveButton));
    toolbarOpt_->addSeparator();
    for (int n : {5, 6, 7})
        optButton(n, n == 5   ? QStringLiteral("B")
                     : n == 6 ? QStringLiteral("I")
                              : QStringLiteral("U"))
            ->setCheckable(true);
    // These three are not in an exclusive group. Clicking the pressed one would release it, but
    // View_Show runs after each click and presses exactly the one that matches view.align.
    for (int n : {8, 9, 10})
        optButton(n, n == 8   ? QStringLiteral("\u2190")
                     : n == 9 ? QStringLiteral("\u2194")
                              : QStringLiteral("\u2192"))
            ->setCheckable(true);
    toolbarOpt_->addSeparator();
    optButton(12, QStringLiteral("\u2022"));
    optButton(13, QStringLiteral("?"));
    comboFont_ = new QComboBox(this);
    comboFont_->setObjectName(QStringLiteral("ComboWordFont"));
    comboFont_->setEditable(true);
    // Typed names are allowed but are not added to the list, which keeps to the names given by
    // Lists_Fill.
    comboFont_->setInsertPolicy(QComboBox::NoInsert);
    comboFont_->setMinimumContentsLength(9);
    comboSize_ = new QComboBox(this);
    comboSize_->setObjectName(QStringLiteral("ComboWordSize"));
    comboSize_->setEditable(true);
    // A typed size must not become a row: view.sizeRow counts the rows of Size_Rows, and an extra
    // row would shift that match.
    comboSize_->setInsertPolicy(QComboBox::NoInsert);
    comboSize_->setMinimumContentsLength(5);
    toolbarOpt_->addWidget(comboFont_);
    toolbarOpt_->addWidget(comboSize_);
    top->addWidget(toolbarOpt_);

    // ToolbarNext.
    toolbarNext_ = new QToolBar(this);
    toolbarNext_->setObjectName(QStringLiteral("ToolbarNext"));
    toolbarNext_->setIconSize(QSize(16, 16));
    // Same scheme as optButton, but for next_; the numbers 5, 7, 10 and 11 have no button.
    auto nextButton = [this](int n, const QString &face, const QIcon &icon = QIcon()) {
        QAction *a = icon.isNull() ? toolbarNext_->addAction(face) : toolbarNext_->addAction(icon, face);
        a->setObjectName(QStringLiteral("ToolbarNext_%1").arg(n));
        next_.at(size_t(n)) = a;
        return a;
    };
    nextButton(1, QStringLiteral("\u25A7"));
    nextButton(2, QStringLiteral("A"));
    nextButton(3, QStringLiteral("\u0100"));
    nextButton(4, QStringLiteral("S"));
    toolbarNext_->addSeparator();
    nextButton(6, QStringLiteral("\u25A3"));
    toolbarNext_->addSeparator();
    nextButton(8, QStringLiteral("<"), st->standardIcon(QStyle::SP_ArrowBack));
    // The page label is added between the two arrow buttons, so the order of these calls is the
    // order on the bar.
    sspSum_ = new QLabel(QStringLiteral("1/1"), this);
    sspSum_->setObjectName(QStringLiteral("SspSum"));
    sspSum_->setMinimumWidth(40);
    sspSum_->setAlignment(Qt::AlignCenter);
    toolbarNext_->addWidget(sspSum_);
    nextButton(9, QStringLiteral(">"), st->standardIcon(QStyle::SP_ArrowForward));
    toolbarNext_->addSeparator();
    nextButton(12, QStringLiteral("\u2261"));
    nextButton(13, QStringLiteral("#"));
    top->addWidget(toolbarNext_);

    textWordFile_ = new QLineEdit(this);
    textWordFile_->setObjectName(QStringLiteral("TextWordFile"));
    top->addWidget(textWordFile_);
    textWord_ = new QPlainTextEdit(this);
    textWord_->setObjectName(QStringLiteral("TextWord"));
    textWord_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette pal = textWord_->palette();
    // Paper and ink are both fixed, so that a dark desktop palette cannot put light text on the
    // white box.
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    textWord_->setPalette(pal);
    // The stretch factor gives all spare height to the text box; the bars and the title line keep
    // their own.
    top->addWidget(textWord_, 1);

    // FrameWork(0): spacings, direction, vertical alignment.
    for (int i = 0; i < 2; ++i) {
        // The frames are children of the window but are not added to its layout. They float over
        // the text box, where placeFrames puts them.
        frame_[size_t(i)] = new QFrame(this);
        frame_[size_t(i)]->setObjectName(QStringLiteral("FrameWork_%1").arg(i));
        frame_[size_t(i)]->setFrameShape(QFrame::StyledPanel);
        // Without its own background the frame would let the text box behind it show through.
        frame_[size_t(i)]->setAutoFillBackground(true);
        frame_[size_t(i)]->installEventFilter(this);
        frame_[size_t(i)]->hide();
    }
    {
        auto *g = new QGridLayout(frame_[0]);
        g->setContentsMargins(4, 2, 4, 2);
        g->setSpacing(2);
        for (int i = 0; i < 2; ++i) {
            labNo_[size_t(i)] = new QLabel(frame_[0]);
            comboNo_[size_t(i)] = new QComboBox(frame_[0]);
            comboNo_[size_t(i)]->setObjectName(QStringLiteral("ComboNo_%1").arg(i));
            comboNo_[size_t(i)]->setEditable(true);
            comboNo_[size_t(i)]->setInsertPolicy(QComboBox::NoInsert);
            comboNo_[size_t(i)]->installEventFilter(this);
            // Both the list and its inner edit line are watched, because the loss of focus may be
            // reported on either; eventFilter accepts both.
            comboNo_[size_t(i)]->lineEdit()->installEventFilter(this);
            g->addWidget(labNo_[size_t(i)], i, 0);
            g->addWidget(comboNo_[size_t(i)], i, 1);
        }
        auto *dir = new QFrame(frame_[0]);
        dir->setObjectName(QStringLiteral("FrameNo_0"));
        auto *dl = new QGridLayout(dir);
        dl->setContentsMargins(0, 0, 0, 0);
        auto *val = new QFrame(frame_[0]);
        val->setObjectName(QStringLiteral("FrameNo_1"));
        auto *vl = new QVBoxLayout(val);
        vl->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 7; ++i) {
            // Radio buttons with the same parent exclude each other. Two parents therefore give
            // two independent choices: 0 to 3 for the direction and 4 to 6 for the vertical
            // alignment.
            optNo_[size_t(i)] = new QRadioButton(i < 4 ? dir : val);
            optNo_[size_t(i)]->setObjectName(QStringLiteral("OptNo_%1").arg(i));
            // The four directions form a two by two grid: button 2 goes to row 1, column 0 and
            // button 3 to row 1, column 1.
            if (i < 4)
                dl->addWidget(optNo_[size_t(i)], i / 2, i % 2);
            else
                vl->addWidget(optNo_[size_t(i)]);
        }
        // Both option groups span the two rows of the spacing lists beside them.
        g->addWidget(dir, 0, 2, 2, 1);
        g->addWidget(val, 0, 3, 2, 1);
        ssCmdNo_[0] = new QPushButton(QStringLiteral("x"), frame_[0]);
        ssCmdNo_[0]->setObjectName(QStringLiteral("SSCmdNo_0"));
        ssCmdNo_[0]->setFixedWidth(22);
        g->addWidget(ssCmdNo_[0], 0, 4);
    }
    // FrameWork(1): the text field's INI file, section and key.
    {
        auto *g = new QGridLayout(frame_[1]);
        g->setContentsMargins(4, 2, 4, 2);
        g->setSpacing(2);
        for (int i = 0; i < 3; ++i) {
            textNo_[size_t(i)] = new QLineEdit(frame_[1]);
            textNo_[size_t(i)]->setObjectName(QStringLiteral("TextNo_%1").arg(i));
        }
        // Starting texts, set before the signals are connected, so no handler sees them. View_Show
        // replaces them for a field item whose section or key differs.
        textNo_[1]->setText(QStringLiteral("LED_name"));
        textNo_[2]->setText(QStringLiteral("LED_Nnm0"));
        const char *faces[4] = {"...", "\u2630", "?", "\u25B6"};
        for (int i = 0; i < 4; ++i) {
            cmdNo_[size_t(i)] = new QPushButton(QString::fromUtf8(faces[i]), frame_[1]);
            cmdNo_[size_t(i)]->setObjectName(QStringLiteral("CmdNo_%1").arg(i));
            cmdNo_[size_t(i)]->setFixedWidth(26);
        }
        // Labels 2 and 3 belong to this frame; 0 and 1 are the spacing labels of the other one.
        labNo_[2] = new QLabel(frame_[1]);
        labNo_[3] = new QLabel(frame_[1]);
        g->addWidget(textNo_[0], 0, 0, 1, 3);
        g->addWidget(cmdNo_[0], 0, 3);
        g->addWidget(cmdNo_[1], 0, 4);
        g->addWidget(cmdNo_[2], 0, 5);
        g->addWidget(labNo_[2], 1, 0);
        g->addWidget(textNo_[1], 1, 1);
        g->addWidget(labNo_[3], 1, 2);
        g->addWidget(textNo_[2], 1, 3, 1, 2);
        g->addWidget(cmdNo_[3], 1, 5);
        ssCmdNo_[1] = new QPushButton(QStringLiteral("x"), frame_[1]);
        ssCmdNo_[1]->setObjectName(QStringLiteral("SSCmdNo_1"));
        ssCmdNo_[1]->setFixedWidth(22);
        g->addWidget(ssCmdNo_[1], 0, 6);
    }

    // ---- events ----
    connect(opt_[1], &QAction::triggered, this, [this] { act([] { OpenFile_Do(1); }); });
    connect(opt_[2], &QAction::triggered, this, [this] { act([] { OpenFile_Do(2); }); });
    connect(opt_[3], &QAction::triggered, this, [this] { act([] { OpenFile_Do(3); }); });
    // The signal triggered carries the new checked state and comes from a click, not from
    // setChecked, so the refresh in View_Show does not start the handler again.
    connect(opt_[5], &QAction::triggered, this,
            [this](bool on) { act([on] { FontEdit_Style(FontCol::Bold, on); }); });
    connect(opt_[6], &QAction::triggered, this,
            [this](bool on) { act([on] { FontEdit_Style(FontCol::Italic, on); }); });
    connect(opt_[7], &QAction::triggered, this,
            [this](bool on) { act([on] { FontEdit_Style(FontCol::Underline, on); }); });
    connect(opt_[8], &QAction::triggered, this, [this] { act([] { FontEdit_Align(0); }); });
    // The buttons stand left, centre, right, while the stored codes are 0 left, 1 right, 2 centre.
    // So button 9 passes 2 and button 10 passes 1.
    connect(opt_[9], &QAction::triggered, this, [this] { act([] { FontEdit_Align(2); }); });
    connect(opt_[10], &QAction::triggered, this, [this] { act([] { FontEdit_Align(1); }); });
    connect(opt_[12], &QAction::triggered, this, [this] { act([] { FontEdit_Sign(); }); });
    connect(opt_[13], &QAction::triggered, this, [this] { act([] { FontEdit_Help(); }); });
    // Button and colour mode differ: button 1 picks the background (2), button 2 the text colour
    // (0) and button 3 the second colour (1).
    connect(next_[1], &QAction::triggered, this, [this] { act([] { FontEdit_Colour(2); }); });
    connect(next_[2], &QAction::triggered, this, [this] { act([] { FontEdit_Colour(0); }); });
    connect(next_[3], &QAction::triggered, this, [this] { act([] { FontEdit_Colour(1); }); });
    connect(next_[4], &QAction::triggered, this, [this] { act([] { FontEdit_ShadowToggle(); }); });
    connect(next_[6], &QAction::triggered, this, [this] { act([] { FontEdit_Picture(); }); });
    connect(next_[8], &QAction::triggered, this, [this] { act([] { FontEdit_PagePrev(); }); });
    connect(next_[9], &QAction::triggered, this, [this] { act([] { FontEdit_PageNext(); }); });
    connect(next_[12], &QAction::triggered, this, [this] { act([] { SSCmdNo_Click(0); }); });
    connect(next_[13], &QAction::triggered, this, [this] { act([] { SSCmdNo_Click(1); }); });

    // The name is committed on a pick or on Enter, not on each letter. Until then, any refresh by
    // another control puts the view's name back into the box.
    auto fontCommit = [this] { act([this] { FontEdit_FontCommit(comboFont_->currentText()); }); };
    connect(comboFont_, &QComboBox::activated, this, fontCommit);
    connect(comboFont_->lineEdit(), &QLineEdit::returnPressed, this, fontCommit);
    auto sizeCommit = [this] { act([this] { FontEdit_SizeCommit(comboSize_->currentText()); }); };
    connect(comboSize_, &QComboBox::activated, this, sizeCommit);
    connect(comboSize_->lineEdit(), &QLineEdit::returnPressed, this, sizeCommit);
    for (int16_t i = 0; i < 2; ++i) {
        QComboBox *c = comboNo_[size_t(i)];
        // This only notes that the text changed and goes past act on purpose: a refresh after each
        // key would replace a half typed number with the stored one. The test is needed because
        // setEditText and filling the list raise this signal too.
        connect(c, &QComboBox::editTextChanged, this, [this] {
            if (!syncing_)
                FontEdit_SpacingChanged();
        });
        connect(c, &QComboBox::activated, this, [this, i, c] {
            // A pick sets the flag itself, so choosing the entry that is already shown is still
            // written.
            act([i, c] {
                FontEdit_SpacingChanged();
                FontEdit_SpacingCommit(i, c->currentText());
            });
        });
        connect(c->lineEdit(), &QLineEdit::returnPressed, this,
                [this, i, c] { act([i, c] { FontEdit_SpacingCommit(i, c->currentText()); }); });
    }
    // The signal clicked comes from the user only, so neither setChecked in View_Show nor a button
    // released by its neighbour starts the handler. The index is the option number FontEdit_Option
    // expects.
    for (int16_t i = 0; i < 7; ++i)
        connect(optNo_[size_t(i)], &QRadioButton::clicked, this,
                [this, i] { act([i] { FontEdit_Option(i); }); });
    connect(textWord_, &QPlainTextEdit::textChanged, this, [this] {
        // Replacing the text from code raises this signal as well; without the test, showing an
        // item would write its text back and mark it modified.
        if (syncing_)
            return;
        act([this] { FontEdit_TextChanged(textWord_->toPlainText()); });
    });
    // The text may be captured by reference because act runs the handler before it returns.
    connect(textWordFile_, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!syncing_)
            act([&t] { FontEdit_TitleChanged(t); });
    });
    for (int16_t i = 0; i < 3; ++i)
        connect(textNo_[size_t(i)], &QLineEdit::textChanged, this, [this, i](const QString &t) {
            if (!syncing_)
                act([i, &t] { FieldBox_Changed(i, t); });
        });
    connect(cmdNo_[0], &QPushButton::clicked, this, [this] { act([] { OpenFile_Do(2); }); });
    connect(cmdNo_[1], &QPushButton::clicked, this, [this] { act([] { FieldFile_View(); }); });
    connect(cmdNo_[2], &QPushButton::clicked, this, [this] { act([] { FieldHelp(); }); });
    // This button writes nothing; it draws the preview again with the current field.
    connect(cmdNo_[3], &QPushButton::clicked, this, [this] { act([] { LIST_UpDn_Print(); }); });
    connect(ssCmdNo_[0], &QPushButton::clicked, this, [this] { act([] { SSCmdNo_Click(0); }); });
    connect(ssCmdNo_[1], &QPushButton::clicked, this, [this] { act([] { SSCmdNo_Click(1); }); });
}

QAction *QM_Edit_Font::Button(int bar, int button) const
{
    // The valid slots are 0 to 13. Bar 0 means ToolbarOpt and any other value ToolbarNext.
    if (button < 0 || button >= 14)
        return nullptr;
    return (bar == 0 ? opt_ : next_).at(size_t(button));
}

void QM_Edit_Font::act(const std::function<void()> &handler)
{
    // Drops signals caused by filling the controls, which would otherwise be taken for user input
    // and written to the item.
    if (syncing_)
        return;
    handler();
    // The refresh follows each handler, also one that rejected its input, so a control that moved
    // by itself returns to what the view holds.
    View_Show();
}

void QM_Edit_Font::Texts_Show()
{
    // A plain flag, not a counter: the methods that raise it must not call each other, or the
    // inner one would lower it too early.
    syncing_ = true;
    setWindowTitle(lt(701));
    // Each pair is a button number and the language text for its tool tip. A pair may only name a
    // button that was created, since its action is used directly.
    const std::pair<int, int> optTips[] = {{1, 702}, {2, 703}, {3, 704},  {5, 707},  {6, 708}, {7, 709},
                                           {8, 710}, {9, 711}, {10, 712}, {12, 713}, {13, 714}};
    for (auto [b, t] : optTips)
        opt_.at(size_t(b))->setToolTip(lt(t));
    const std::pair<int, int> nextTips[] = {{1, 716}, {2, 718}, {3, 720},  {4, 721}, {6, 722},
                                            {8, 189}, {9, 190}, {12, 756}, {13, 756}};
    for (auto [b, t] : nextTips)
        next_.at(size_t(b))->setToolTip(lt(t));
    comboFont_->setToolTip(lt(705));
    comboSize_->setToolTip(lt(706));
    textWordFile_->setToolTip(lt(724));
    ssCmdNo_[0]->setToolTip(lt(302));
    labNo_[0]->setText(lt(757));
    labNo_[1]->setText(lt(758));
    // The option captions are consecutive texts, 759 for button 0 up to 765 for button 6.
    for (int i = 0; i < 7; ++i)
        optNo_[size_t(i)]->setText(lt(759 + i));
    const int cmdTips[4] = {703, 729, 714, 531};
    for (int i = 0; i < 4; ++i)
        cmdNo_[size_t(i)]->setToolTip(lt(cmdTips[i]));
    labNo_[2]->setText(lt(766));
    labNo_[3]->setText(lt(767));
    // The rows are rebuilt in the order of Size_Rows, which view.sizeRow refers to. No row is
    // selected afterwards; View_Show sets the size.
    comboSize_->clear();
    comboSize_->addItems(Size_Rows());
    comboSize_->setCurrentIndex(-1);
    QFont f = font();
    const QString name = lang().Sys_FontName;
    // With no language font named, the controls keep their default font. Otherwise the lists, the
    // title line and the options take it at 9 points.
    if (!name.isEmpty()) {
        QFont lf = makeFont(name, 9);
        for (QWidget *w :
             std::initializer_list<QWidget *>{comboFont_, textWordFile_, comboNo_[0], comboNo_[1]})
            w->setFont(lf);
        for (QRadioButton *o : optNo_)
            o->setFont(lf);
    }
    syncing_ = false;
}

// Fills the font and spacing lists, sets the window size and restores whether the layout frame was
// open.
void QM_Edit_Font::Lists_Fill()
{
    syncing_ = true;
    QStringList names = Font_EditorNames();
    comboFont_->clear();
    comboFont_->addItems(names);
    for (QComboBox *c : comboNo_) {
        c->clear();
        // Offers the 56 values from -5 to 50. The boxes are editable, so other spacings can still
        // be typed.
        for (int v = -5; v <= 50; ++v)
            c->addItem(QString::number(v));
    }
    // Wider and taller than the stored program's 6500 x 3400 twips: both
    // tool bars with their lists and a frame over the text box fit whole.
    sizeTwips(7800, 4800);
    // Only a stored "0" keeps the frame closed; a blank, as in options that have no entry yet,
    // opens it.
    if (columns(mainwin::cfg().OptionString, Opt_FrameColumn, 1) != u"0") {
        // The view has to be set along with the widget, or the next View_Show would hide the frame
        // again.
        fontEdit().view.frame[0] = true;
        frame_[0]->show();
    }
    // Starts with no spacing change pending, so the first loss of focus commits nothing.
    fontEdit().Spacing_Changed = false;
    syncing_ = false;
}

void QM_Edit_Font::Item_Show()
{
    // Errors are not caught here; if the load throws, the controls keep showing what they had.
    FontEdit_ItemShow();
    View_Show();
    // The text box takes the focus only when the window is on screen.
    if (isVisible())
        textWord_->setFocus();
}

// Copies the whole view into the controls. Edit texts are set only where they differ, because
// setting them again moves the cursor of a box the user is typing in.
void QM_Edit_Font::View_Show()
{
    const FontEditView &v = fontEdit().view;
    syncing_ = true;
    setWindowTitle(v.caption.isEmpty() ? lt(701) : v.caption);
    // The menu comes from an optional hook and is changed only when it is a different one. With a
    // menu, the button gets a separate arrow and a click on its face still starts its own action.
    if (auto *pic = qobject_cast<QToolButton *>(toolbarNext_->widgetForAction(next_[6]))) {
        QMenu *menu = fontEditUi().hooks.Picture_Menu ? fontEditUi().hooks.Picture_Menu() : nullptr;
        if (pic->menu() != menu) {
            pic->setMenu(menu);
            pic->setPopupMode(menu ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
        }
    }
    if (auto &icon = fontEditUi().hooks.Kind_Icon)
        setWindowIcon(icon(v.icon));
    textWord_->setReadOnly(v.readOnly);
    next_[13]->setVisible(v.fieldButton);
    frame_[0]->setVisible(v.frame[0]);
    frame_[1]->setVisible(v.frame[1]);
    if (comboFont_->currentText() != v.fontName)
        comboFont_->setEditText(v.fontName);
    // A row beyond the filled list is treated like no row, and the size text is shown instead.
    if (v.sizeRow >= 0 && v.sizeRow < comboSize_->count()) {
        comboSize_->setCurrentIndex(v.sizeRow);
    } else {
        // Clearing the selection also empties the edit line, so the text has to be set after it.
        comboSize_->setCurrentIndex(-1);
        comboSize_->setEditText(v.sizeText);
    }
    opt_[5]->setChecked(v.bold);
    opt_[6]->setChecked(v.italic);
    opt_[7]->setChecked(v.underline);
    opt_[8]->setChecked(v.align == 0);
    opt_[9]->setChecked(v.align == 2);
    opt_[10]->setChecked(v.align == 1);
    // The box returns line feeds while the view holds CR LF, so both sides are brought to one form
    // first. A plain comparison would differ for any text of several lines, and each key press
    // would then reset the box, losing the cursor and the undo steps.
    if (FontEdit_CrLf(textWord_->toPlainText()) != FontEdit_CrLf(v.text))
        textWord_->setPlainText(v.text);
    QTextOption to = textWord_->document()->defaultTextOption();
    // The alignment is set for the whole document as its default, so the text itself is not
    // changed.
    to.setAlignment(v.align == 1 ? Qt::AlignRight : v.align == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    textWord_->document()->setDefaultTextOption(to);
    // The box shows the item's font but always at 12 points, whatever size the item has. An item
    // without a font name is shown in the language font.
    QFont tf = makeFont(v.fontName.isEmpty() ? lang().Sys_FontName : v.fontName, 12);
    if (textWord_->font() != tf)
        textWord_->setFont(tf);
    if (textWordFile_->text() != v.title)
        textWordFile_->setText(v.title);
    // The source boxes follow the view only for field items; for other kinds they keep their
    // texts.
    for (int i = 0; i < 3; ++i)
        if (textNo_[size_t(i)]->text() != v.field[size_t(i)] && qm::layout().Cur_FileKind == u"18")
            textNo_[size_t(i)]->setText(v.field[size_t(i)]);
    next_[4]->setText(v.shadowPicture == Picture_Outline ? QStringLiteral("O") : QStringLiteral("S"));
    next_[6]->setToolTip(v.pictureTip);
    if (comboNo_[0]->currentText() != v.lineSpacing)
        comboNo_[0]->setEditText(v.lineSpacing);
    if (comboNo_[1]->currentText() != v.charSpacing)
        comboNo_[1]->setEditText(v.charSpacing);
    // Checking one button releases the others of its group, so only the chosen one needs setting.
    if (v.direction >= 0 && v.direction <= 3)
        optNo_[size_t(v.direction)]->setChecked(true);
    if (v.vOption >= 4 && v.vOption <= 6)
        optNo_[size_t(v.vOption)]->setChecked(true);
    sspSum_->setText(v.pageText);
    // Placed after the frames have been shown or hidden and while syncing_ is still up.
    placeFrames();
    syncing_ = false;
}

void QM_Edit_Font::Added(int16_t step)
{
    if (step == int16_t(EditorExtra::SelectAllText)) {
        textWord_->selectAll();
        textWord_->setFocus();
    } else if (step == int16_t(EditorExtra::TextFieldPanel)) {
        // Called directly and not through act, so the view has to be copied to the controls right
        // after it.
        SSCmdNo_Click(1);
        View_Show();
    }
}

void QM_Edit_Font::placeFrames()
{
    // Both frames lie over the bottom of the text box, as wide as it.
    const QRect r = textWord_->geometry();
    for (QFrame *f : frame_) {
        // A frame takes its preferred height but no more than the text box has, and at least one
        // pixel. With a preferred height of 80 over a box of 50 it gets 50.
        const int h = std::min(f->sizeHint().height(), std::max(1, r.height()));
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. A box from row 100
        // with height 300 has bottom 399; a frame of height 60 then starts at 340 and ends on the
        // same row.
        f->setGeometry(r.left(), r.bottom() + 1 - h, r.width(), h);
        // Raised so that the frame lies over the text box it shares the space with.
        f->raise();
    }
}

void QM_Edit_Font::resizeEvent(QResizeEvent *e)
{
    ItemFrame::resizeEvent(e);
    // The layout does not move the frames, so they are fitted to the text box again after each
    // resize.
    placeFrames();
}

bool QM_Edit_Font::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::RightButton) {
        for (int16_t i = 0; i < 2; ++i)
            if (o == frame_[size_t(i)]) {
                // A frame can be clicked only while it is open, so the toggle closes it. The press
                // is consumed and goes no further.
                act([i] { SSCmdNo_Click(i); });
                return true;
            }
    }
    // Leaving a spacing list commits its text; FontEdit_SpacingCommit does nothing if the text was
    // not changed. The event is passed on below, since the control must still handle its loss of
    // focus.
    if (e->type() == QEvent::FocusOut) {
        for (int16_t i = 0; i < 2; ++i)
            if (o == comboNo_[size_t(i)] || o == comboNo_[size_t(i)]->lineEdit()) {
                QComboBox *c = comboNo_[size_t(i)];
                act([i, c] { FontEdit_SpacingCommit(i, c->currentText()); });
            }
    }
    return ItemFrame::eventFilter(o, e);
}

// ---- install -----------------------------------------------------------------------

QM_Edit_Font *QM_Edit_Font_Window()
{
    // The cast holds because the factory registered below for this editor creates a QM_Edit_Font.
    return static_cast<QM_Edit_Font *>(ItemFrame_Window(screens::ItemEditor::Font, false));
}

void QM_Edit_Font_Install()
{
    // The hooks live in the shared editor state. Help_Info and Tree_FileNodeText are not set here,
    // and the editor skips a hook that is empty.
    FontEditHooks &h = fontEdit().hooks;
    h.Color_Pick = [](FontEditColour &c) {
        return color::QM_Edit_Color_Pick(c.Color_Value, c.Color_Mode, c.Color_Show, c.Color_Check,
                                         c.Color_Flag);
    };
    h.SSCmdPic_Click = [] { mainwin::SSCmdPic_Click(); };
    h.SSCmdPic_ModeShow = [] { mainwin::SSCmdPic_ModeShow(); };

    TextIoHooks &io = textIo().hooks;
    io.File_Dialog = [](const TextFileDialog &d) -> std::optional<QString> {
        QWidget *parent = QM_Edit_Font_Window();
        QString start = d.fileName;
        // A relative name is put behind the folder, so "a.txt" in "D:/t" starts the dialog at
        // "D:/t/a.txt". An absolute name is used as it is, and with no name the dialog opens in
        // the folder.
        if (!start.isEmpty() && QFileInfo(start).isRelative() && !d.folder.isEmpty())
            start = d.folder + u'/' + start;
        if (start.isEmpty())
            start = d.folder;
        const QString filter = mainwin::File_FilterToQt(d.filter);
        const QString path = d.save ? QFileDialog::getSaveFileName(parent, d.title, start, filter)
                                    : QFileDialog::getOpenFileName(parent, d.title, start, filter);
        // Qt returns an empty path when the dialog is cancelled; the caller gets no value and need
        // not test for an empty name.
        if (path.isEmpty())
            return std::nullopt;
        return path;
    };
    io.Ask_YesNo = [](const QString &q, const QString &title) {
        QMessageBox box(QMessageBox::Information, title, q, QMessageBox::Yes | QMessageBox::No,
                        QM_Edit_Font_Window());
        // No is the default, so a hasty Enter does not agree to the question.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    // Built as a local file URL, so that characters such as "#" in a path are not read as parts of
    // a URL.
    io.Open_Url = [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    io.Start = [](const QString &program, const QStringList &args) { return process::start(program, args); };

    // Registers the factory together with the callback for the steps after an item is added. The
    // cast in the callback relies on the window coming from the factory of this same entry.
    ItemFrame_Register({screens::ItemEditor::Font, Form_Name,
                        [](QWidget *parent) -> ItemFrame * { return new QM_Edit_Font(parent); },
                        [](ItemFrame &w, int16_t step, const QString &, int16_t, int32_t) {
                            static_cast<QM_Edit_Font &>(w).Added(step);
                        }});
}

} // namespace qm::editor
