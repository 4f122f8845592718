/*
 * Builds the Qt window of the clock item editor, shows the current item in it and passes user
 * input to the handlers of timeedit.h. The constructor creates the controls and then connects
 * their signals; texts, lists and item values are put in later by Texts_Show, Lists_Fill and
 * Item_Show. Item data flows in through Clock_Show and out through the handlers, so the window
 * itself writes no item columns. Many signals also fire when code changes a control, and what
 * keeps loading from writing back is the shared Sys_Loading, at which guarded handlers return
 * while it is 0. The spacing boxes are the exception to immediate writing: they set
 * Spacing_Changed and are stored on a later commit.
 */
#include "editor/text/timeedit_ui.h"

#include "editor/frame/sizes.h"
#include "editor/text/clocktokens.h"
#include "editor/text/timeedit.h"
#include "layout/layoutmodel.h"
#include "mainwin/filecmds.h"
#include "mainwin/menucmds.h"
#include "mainwin/tablemenus.h"
#include "render/fonts.h"
#include "screens/itemchooser.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextOption>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace qm::editor::clock {

namespace {

QString T(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// What each control's caption or tool tip is (text numbers).
constexpr std::array<int32_t, 13> Tip_ToolbarOpt{0, 702, 726, 727, 0, 707, 708, 709, 710, 711, 712, 713, 714};
// Indexed by button number, like the table above. A 0 stands at index 0 and at numbers without a
// tool tip text, and Texts_Show skips those entries, so a new button needs its number at its own
// index.
constexpr std::array<int32_t, 11> Tip_ToolbarNext{0, 716, 718, 720, 721, 0, 755, 883, 894, 0, 756};
// Index i belongs to SSCmdColor(i), whose colour lies at column 32 + 8 i: entry 2 captions the
// button for columns 48-55. Reordering this table would put captions on the wrong colours.
constexpr std::array<int32_t, 6> Text_ColourButtons{899, 900, 901, 902, 903, 904};
// Entries 0-3 caption the four directions and 4-6 the vertical alignments, in the same order as
// the optMode_ array that OptMode_Click is called with.
constexpr std::array<int32_t, 7> Text_OptMode{759, 760, 761, 762, 763, 764, 765};

// Fixed design captions of the buttons (the tool bars have no pictures of
// their own here).
const char *const Caption_ToolbarOpt[13] = {"",  "New", "Open", "Save", "",       "B", "I",
                                            "U", "L",   "C",    "R",    "\u2022", "?"};
// Indexed by button number, with empty strings at the numbers that build skips. The captions are
// read with fromUtf8, so the ellipsis here and the bullet above need a UTF-8 execution character
// set.
const char *const Caption_ToolbarNext[11] = {"",    "Back", "Color", "Color2", "Shadow", "",
                                             "Pic", "#",    "Clock", "",       "\u2026"};

// Stored colours carry red in the lowest byte, then green, then blue, the reverse of QRgb. For
// example 255 gives red (255, 0, 0) and 65280 gives green (0, 255, 0). The unsigned cast keeps the
// shifts free of sign bits, and the top byte is ignored.
QRgb rgbOf(int32_t colorRef)
{
    const uint32_t v = uint32_t(colorRef);
    return qRgb(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Sys_Loading at 0 while the lists are refilled, then back to what it was
// (the language switch holds it at 0 across every window it re-captions).
class ListsRefill {
public:
    // The old value is saved before the 0 is written. Restoring that value, rather than a fixed 1,
    // lets a refill run inside an outer loading phase without ending it early.
    ListsRefill() : before_(sys().Sys_Loading) { sys().Sys_Loading = 0; }
    ~ListsRefill() { sys().Sys_Loading = before_; }
    // A copy would restore the saved value a second time, at the end of its own life, and could
    // overwrite what others had set in between.
    ListsRefill(const ListsRefill &) = delete;
    ListsRefill &operator=(const ListsRefill &) = delete;

private:
    int16_t before_;
};

// Selects the row whose text equals the value exactly, otherwise no row. An editable box then gets
// the text as well, so a value outside the list stays visible: hand length "85" selects row 3 of
// 70, 75, 80, 85, while "63" selects row -1 and stands only in the edit line. No signals are
// blocked here; editTextChanged still fires, and the handlers behind it stay quiet only while
// Sys_Loading is 0.
void setSilently(QComboBox *box, const QString &text)
{
    const int i = box->findText(text);
    if (i >= 0)
        box->setCurrentIndex(i);
    else
        box->setCurrentIndex(-1);
    if (box->isEditable())
        box->setEditText(text);
}

} // namespace

QM_Opt_ToolsTime::QM_Opt_ToolsTime(QWidget *parent) : ItemFrame(QStringLiteral("QM_Opt_ToolsTime"), parent)
{
    // The order matters: connectAll dereferences the controls that build creates.
    build();
    connectAll();
}

// Button numbers are 1-based, so 0 and numbers beyond the array give null. Callers must also
// expect null for a number that build left out, such as 4; connectAll and Texts_Show loop over the
// full range and test for it.
QAction *QM_Opt_ToolsTime::ToolbarOpt_Button(int i) const
{
    return i >= 1 && i < int(optButtons_.size()) ? optButtons_.at(size_t(i)) : nullptr;
}

QAction *QM_Opt_ToolsTime::ToolbarNext_Button(int i) const
{
    return i >= 1 && i < int(nextButtons_.size()) ? nextButtons_.at(size_t(i)) : nullptr;
}

// Entries count from 1 to Token_MenuEntries; anything else gives null. Separators and hidden
// entries keep their numbers, so they are returned too.
QAction *QM_Opt_ToolsTime::TokenMenu_Entry(int entry) const
{
    return entry >= 1 && entry <= Token_MenuEntries ? tokenEntries_.at(size_t(entry)) : nullptr;
}

// Creates the controls and lays them out without captions from the language table, which
// Texts_Show supplies. The object names carry the control's number and serve as stable lookup
// keys, so they should change only together with whoever searches for them.
void QM_Opt_ToolsTime::build()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(3);

    // Top row: the template tool bar with the face shape, font and size lists.
    toolbarOpt_ = new QToolBar(this);
    toolbarOpt_->setObjectName(QStringLiteral("ToolbarOpt"));
    comboWin_[0] = new QComboBox(this);
    comboWin_[0]->setObjectName(QStringLiteral("ComboWin0"));
    comboWordFont_ = new QComboBox(this);
    comboWordFont_->setObjectName(QStringLiteral("ComboWordFont"));
    comboWordFont_->setEditable(true);
    // Without NoInsert, Enter would add typed text to the list as a new row. For the size box
    // below this would also shift rows, and Item_Show selects the size by row number.
    comboWordFont_->setInsertPolicy(QComboBox::NoInsert);
    comboWordFont_->setMinimumContentsLength(10);
    comboWordSize_ = new QComboBox(this);
    comboWordSize_->setObjectName(QStringLiteral("ComboWordSize"));
    comboWordSize_->setEditable(true);
    comboWordSize_->setInsertPolicy(QComboBox::NoInsert);
    comboWordSize_->setMinimumContentsLength(6);
    for (int b = 1; b <= 12; ++b) {
        if (b == 4)
            continue;
        QAction *a = toolbarOpt_->addAction(QString::fromUtf8(Caption_ToolbarOpt[b]));
        a->setObjectName(QStringLiteral("ToolbarOpt_%1").arg(b));
        // Buttons 5-7 are the styles and 8-10 the alignments. They are checkable one by one, with
        // no exclusive group, so clicking the alignment already in force would switch its button
        // off; Align_Show puts the three right after each click.
        a->setCheckable(b >= 5 && b <= 10);
        optButtons_[size_t(b)] = a;
        // A tool bar shows its content in the order of adding, so the lists go in from within the
        // loop: the face shape after button 1, font and size after button 3.
        if (b == 1)
            toolbarOpt_->addWidget(comboWin_[0]);
        if (b == 3) {
            toolbarOpt_->addWidget(comboWordFont_);
            toolbarOpt_->addWidget(comboWordSize_);
        }
    }
    root->addWidget(toolbarOpt_);

    // Second row.
    toolbarNext_ = new QToolBar(this);
    toolbarNext_->setObjectName(QStringLiteral("ToolbarNext"));
    tokenMenu_ = new QMenu(this);
    tokenMenu_->setObjectName(QStringLiteral("TokenMenu"));
    for (int e = 1; e <= Token_MenuEntries; ++e) {
        QAction *a = tokenMenu_->addAction(QString());
        // Separators and hidden entries still take a place in the loop, because the entry number e
        // is what Insert_Format receives. Leaving one out would shift every later token.
        if (Token_IsSeparator(int16_t(e)))
            a->setSeparator(true);
        a->setVisible(!Token_IsHidden(int16_t(e)));
        tokenEntries_[size_t(e)] = a;
        connect(a, &QAction::triggered, this, [this, e] {
            Editor_Trap([&] {
                // insertText replaces the selection, or inserts at the caret when there is none.
                // textCursor() returns a copy of the cursor, but its edits go to the shared
                // document, so textChanged fires and TextWord_Change stores the new template.
                Insert_Format(Token_Button, int16_t(e),
                              [this](const QString &t) { textWord_->textCursor().insertText(t); });
                textWord_->setFocus();
            });
        });
    }
    for (int b = 1; b <= 10; ++b) {
        if (b == 5 || b == 9)
            continue;
        QAction *a = toolbarNext_->addAction(QString::fromUtf8(Caption_ToolbarNext[b]));
        a->setObjectName(QStringLiteral("ToolbarNext_%1").arg(b));
        nextButtons_[size_t(b)] = a;
        if (b == 7) {
            a->setMenu(tokenMenu_);
            // MenuButtonPopup splits the button: its face triggers the action, which inserts entry
            // 1 through ToolbarNext_Click, and its arrow opens the menu with the other tokens.
            if (auto *tb = qobject_cast<QToolButton *>(toolbarNext_->widgetForAction(a)))
                tb->setPopupMode(QToolButton::MenuButtonPopup);
        }
        if (b == 6) {
            pictureMenu_ = new QMenu(this);
            pictureMenu_->setObjectName(QStringLiteral("PictureMenu"));
            a->setMenu(pictureMenu_);
            if (auto *tb = qobject_cast<QToolButton *>(toolbarNext_->widgetForAction(a)))
                tb->setPopupMode(QToolButton::MenuButtonPopup);
            // The menu is rebuilt at each opening, so Picture_Menu may be set after construction,
            // as the install function does. Without a provider, or when it returns null, the menu
            // stays empty. addActions shares the source menu's action objects instead of copying
            // them, so ticks and triggers are the same in both menus.
            connect(pictureMenu_, &QMenu::aboutToShow, this, [this] {
                pictureMenu_->clear();
                if (QMenu *m = Picture_Menu ? Picture_Menu() : nullptr) {
                    pictureMenu_->addActions(m->actions());
                    // The picture mode ticks follow the current item.
                    Editor_Trap([] { mainwin::SSCmdPic_ModeShow(); });
                }
            });
        }
        // Button 8 exists with its number, tool tip and connection but is not shown;
        // ToolbarNext_Click has no case for it.
        if (b == 8)
            a->setVisible(false);
    }
    root->addWidget(toolbarNext_);

    // The template, the name and the tabs.
    auto *middle = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    textWordFile_ = new QLineEdit(this);
    textWordFile_->setObjectName(QStringLiteral("TextWordFile"));
    textWord_ = new QPlainTextEdit(this);
    textWord_->setObjectName(QStringLiteral("TextWord"));
    textWord_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textWord_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: black; }"));
    left->addWidget(textWordFile_);
    left->addWidget(textWord_, 1);
    middle->addLayout(left, 1);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTabWork"));
    // Tab 0: the face.
    frameWork0_ = new QGroupBox(this);
    frameWork0_->setObjectName(QStringLiteral("FrameWork0"));
    auto *g0 = new QGridLayout(frameWork0_);
    for (int i = 0; i < 6; ++i) {
        cmdColor_[size_t(i)] = new QPushButton(frameWork0_);
        cmdColor_[size_t(i)]->setObjectName(QStringLiteral("SSCmdColor%1").arg(i));
        g0->addWidget(cmdColor_[size_t(i)], i / 3, i % 3);
    }
    for (int i = 0; i < 2; ++i) {
        labNo_[size_t(i)] = new QLabel(frameWork0_);
        comboNo_[size_t(i)] = new QComboBox(frameWork0_);
        comboNo_[size_t(i)]->setObjectName(QStringLiteral("ComboNo%1").arg(i));
        comboNo_[size_t(i)]->setEditable(true);
        comboNo_[size_t(i)]->setInsertPolicy(QComboBox::NoInsert);
        g0->addWidget(labNo_[size_t(i)], 2 + i, 0);
        g0->addWidget(comboNo_[size_t(i)], 2 + i, 1);
    }
    comboWin_[1] = new QComboBox(frameWork0_);
    comboWin_[1]->setObjectName(QStringLiteral("ComboWin1"));
    g0->addWidget(comboWin_[1], 2, 2);
    tabs_->addTab(frameWork0_, QString());

    // Tab 1: the time zone and the count.
    auto *countTab = new QWidget(this);
    auto *v1 = new QVBoxLayout(countTab);
    frameNo0_ = new QGroupBox(countTab);
    frameNo0_->setObjectName(QStringLiteral("FrameNo0"));
    auto *gz = new QGridLayout(frameNo0_);
    for (int i = 0; i < 4; ++i) {
        // Radio buttons exclude each other among those with the same parent. The zone signs 0 and
        // 1 get frameNo0_ here; 2 and 3 start without a parent and are taken over by frameNo1_
        // when its layout adds them. With one common parent, choosing a count direction would
        // clear the zone sign.
        optNo_[size_t(i)] = new QRadioButton(i < 2 ? frameNo0_ : nullptr);
        optNo_[size_t(i)]->setObjectName(QStringLiteral("OptNo%1").arg(i));
    }
    optNo_[0]->setText(QStringLiteral("+"));
    optNo_[1]->setText(QStringLiteral("-"));
    for (int i = 0; i < 4; ++i) {
        // The window is only a temporary parent for these labels and the text fields below; the
        // layouts of the two group boxes reparent them when they are added.
        labelNo_[size_t(i)] = new QLabel(this);
    }
    for (int i = 0; i < 2; ++i) {
        textNo_[size_t(i)] = new QLineEdit(this);
        textNo_[size_t(i)]->setObjectName(QStringLiteral("TextNo%1").arg(i));
        textNo_[size_t(i)]->setAlignment(Qt::AlignCenter);
    }
    zoneTime_ = new QTimeEdit(frameNo0_);
    zoneTime_->setObjectName(QStringLiteral("DTPickerNo0"));
    zoneTime_->setDisplayFormat(QStringLiteral("HH:mm"));
    gz->addWidget(optNo_[0], 0, 0);
    gz->addWidget(optNo_[1], 0, 1);
    gz->addWidget(textNo_[0], 0, 2);
    gz->addWidget(labelNo_[0], 0, 3);
    gz->addWidget(zoneTime_, 0, 4);
    v1->addWidget(frameNo0_);

    frameNo1_ = new QGroupBox(countTab);
    frameNo1_->setObjectName(QStringLiteral("FrameNo1"));
    auto *gc = new QGridLayout(frameNo1_);
    targetDate_ = new QDateEdit(frameNo1_);
    targetDate_->setObjectName(QStringLiteral("DTPickerNo1"));
    targetDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    targetDate_->setCalendarPopup(true);
    noDate_ = new QCheckBox(frameNo1_);
    noDate_->setObjectName(QStringLiteral("DTPickerNo1_None"));
    targetTime_ = new QTimeEdit(frameNo1_);
    targetTime_->setObjectName(QStringLiteral("DTPickerNo2"));
    targetTime_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    gc->addWidget(optNo_[2], 0, 0);
    gc->addWidget(optNo_[3], 0, 1);
    gc->addWidget(labelNo_[1], 1, 0);
    gc->addWidget(targetDate_, 1, 1);
    gc->addWidget(noDate_, 1, 2);
    gc->addWidget(labelNo_[2], 2, 0);
    gc->addWidget(targetTime_, 2, 1);
    gc->addWidget(labelNo_[3], 3, 0);
    gc->addWidget(textNo_[1], 3, 1);
    v1->addWidget(frameNo1_);
    tabs_->addTab(countTab, QString());
    middle->addWidget(tabs_);
    root->addLayout(middle, 1);

    // The spacing, direction and vertical alignment panel.
    frameWork1_ = new QFrame(this);
    frameWork1_->setObjectName(QStringLiteral("FrameWork1"));
    frameWork1_->setFrameShape(QFrame::StyledPanel);
    auto *gp = new QGridLayout(frameWork1_);
    for (int i = 0; i < 2; ++i) {
        labMode_[size_t(i)] = new QLabel(frameWork1_);
        comboMode_[size_t(i)] = new QComboBox(frameWork1_);
        comboMode_[size_t(i)]->setObjectName(QStringLiteral("ComboMode%1").arg(i));
        comboMode_[size_t(i)]->setEditable(true);
        comboMode_[size_t(i)]->setInsertPolicy(QComboBox::NoInsert);
        // The filter lets the window see the box lose the focus, the last chance to commit a typed
        // spacing. An editable combo box acts as focus proxy for its edit line, so the event
        // reaches the box itself.
        comboMode_[size_t(i)]->installEventFilter(this);
        gp->addWidget(labMode_[size_t(i)], 0, 2 * i);
        gp->addWidget(comboMode_[size_t(i)], 0, 2 * i + 1);
    }
    auto *dirBox = new QWidget(frameWork1_);
    auto *dirLayout = new QHBoxLayout(dirBox);
    auto *vBox = new QWidget(frameWork1_);
    auto *vLayout = new QHBoxLayout(vBox);
    for (int i = 0; i < 7; ++i) {
        // Two parents give two exclusive groups, directions 0-3 and vertical alignments 4-6, so
        // one button of each can be checked at the same time although all seven share one array
        // and one handler.
        optMode_[size_t(i)] = new QRadioButton(i < 4 ? dirBox : vBox);
        optMode_[size_t(i)]->setObjectName(QStringLiteral("OptMode%1").arg(i));
        (i < 4 ? dirLayout : vLayout)->addWidget(optMode_[size_t(i)]);
    }
    cmdNo0_ = new QPushButton(QStringLiteral("x"), frameWork1_);
    cmdNo0_->setObjectName(QStringLiteral("SSCmdNo0"));
    gp->addWidget(cmdNo0_, 0, 4);
    gp->addWidget(dirBox, 1, 0, 1, 5);
    gp->addWidget(vBox, 2, 0, 1, 5);
    frameWork1_->hide();
    root->addWidget(frameWork1_);
}

// Connects user actions to the handlers, wrapped in Editor_Trap where they can throw. Signals such
// as triggered, clicked and activated come from the user alone; textChanged, editTextChanged,
// dateChanged, timeChanged and toggled also fire when code sets the control, so the handlers
// behind those depend on the Sys_Loading guard.
void QM_Opt_ToolsTime::connectAll()
{
    for (int b = 1; b <= 12; ++b)
        if (QAction *a = ToolbarOpt_Button(b))
            connect(a, &QAction::triggered, this, [this, b] { ToolbarOpt_Click(b); });
    for (int b = 1; b <= 10; ++b)
        if (QAction *a = ToolbarNext_Button(b))
            connect(a, &QAction::triggered, this, [this, b] { ToolbarNext_Click(b); });

    // Font and size are stored on picking a row or pressing Enter, not on each keystroke, so a
    // half-typed name such as "Ari" does not reach the item.
    connect(comboWordFont_, &QComboBox::activated, this,
            [this] { Editor_Trap([&] { ComboWordFont_Commit(comboWordFont_->currentText()); }); });
    connect(comboWordFont_->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { Editor_Trap([&] { ComboWordFont_Commit(comboWordFont_->currentText()); }); });
    connect(comboWordSize_, &QComboBox::activated, this,
            [this] { Editor_Trap([&] { ComboWordSize_Commit(comboWordSize_->currentText()); }); });
    connect(comboWordSize_->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { Editor_Trap([&] { ComboWordSize_Commit(comboWordSize_->currentText()); }); });

    for (int i = 0; i < 2; ++i) {
        connect(comboWin_[size_t(i)], &QComboBox::activated, this,
                [i](int row) { Editor_Trap([&] { ComboWin_Click(int16_t(i), row); }); });
        // Here every edit is stored at once, unlike the spacing boxes below: typing "85" calls the
        // handler with "8" and then with "85".
        connect(comboNo_[size_t(i)], &QComboBox::editTextChanged, this,
                [i](const QString &t) { Editor_Trap([&] { ComboNo_Change(int16_t(i), t); }); });
        QComboBox *mode = comboMode_[size_t(i)];
        // Typing only raises Spacing_Changed; the value is written on Enter, on a pick or when the
        // box loses the focus.
        connect(mode, &QComboBox::editTextChanged, this, [] { ComboMode_Change(); });
        connect(mode, &QComboBox::activated, this, [this, i] {
            // Picking the row that is already shown changes no text, so editTextChanged would not
            // fire. Raising the flag here makes the commit go through in that case too, since
            // ComboMode_Commit does nothing without it.
            ComboMode_Change();
            Spacing_Commit(i);
        });
        connect(mode->lineEdit(), &QLineEdit::returnPressed, this, [this, i] { Spacing_Commit(i); });
        connect(textNo_[size_t(i)], &QLineEdit::textChanged, this,
                [i](const QString &t) { Editor_Trap([&] { TextNo_Change(int16_t(i), t); }); });
    }
    for (int i = 0; i < 6; ++i)
        connect(cmdColor_[size_t(i)], &QPushButton::clicked, this, [this, i] {
            Editor_Trap([&] {
                int32_t chosen = 0;
                // False means the picker was left without a choice; nothing was written, so the
                // button keeps its old colour. On true the button must be recoloured here, because
                // the handler redraws the item and not the controls.
                if (SSCmdColor_Click(int16_t(i), &chosen)) {
                    Colour_Show(i, chosen);
                    textWord_->setFocus();
                }
            });
        });
    for (int i = 0; i < 7; ++i)
        connect(optMode_[size_t(i)], &QRadioButton::clicked, this, [this, i] {
            Editor_Trap([&] { OptMode_Click(int16_t(i)); });
            optMode_[size_t(i)]->setFocus();
        });
    for (int i = 0; i < 4; ++i)
        connect(optNo_[size_t(i)], &QRadioButton::clicked, this,
                [i] { Editor_Trap([&] { OptNo_Click(int16_t(i)); }); });
    connect(zoneTime_, &QTimeEdit::timeChanged, this,
            [](QTime t) { Editor_Trap([&] { ZoneTime_Change(t); }); });
    connect(targetDate_, &QDateEdit::dateChanged, this, [this] { Date_Changed(); });
    // Ticking the box writes "0" into column 92 and leaves the stored date alone. Unticking sends
    // the picker's date again, so the count gets its target back without the user touching the
    // date.
    connect(noDate_, &QCheckBox::toggled, this, [this](bool none) {
        targetDate_->setEnabled(!none);
        Date_Changed();
    });
    connect(targetTime_, &QTimeEdit::timeChanged, this,
            [](QTime t) { Editor_Trap([&] { TargetTime_Change(t); }); });
    // toPlainText gives "\n" between lines; TextWord_Change turns them into CR LF before storing.
    // The whole template is passed on each change.
    connect(textWord_, &QPlainTextEdit::textChanged, this,
            [this] { Editor_Trap([&] { TextWord_Change(textWord_->toPlainText()); }); });
    connect(textWordFile_, &QLineEdit::textChanged, this,
            [](const QString &t) { Editor_Trap([&] { TextWordFile_Change(t); }); });
    connect(cmdNo0_, &QPushButton::clicked, this, [this] { Panel_Toggle(); });
}

// Commits a pending spacing when its box loses the focus. Spacing_Changed is one flag for both
// boxes, so the comparison with watched decides whose text is stored. The event is then handed to
// the base class and not swallowed, since the combo box needs its own FocusOut.
bool QM_Opt_ToolsTime::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut)
        for (int i = 0; i < 2; ++i)
            if (watched == comboMode_[size_t(i)] && timeEdit().Spacing_Changed)
                Spacing_Commit(i);
    return ItemFrame::eventFilter(watched, event);
}

// Common end of all spacing commits: Enter, a list pick and loss of focus. The focus goes to the
// box only when ComboMode_Commit reports that it wrote something, which it does not while loading
// or without a pending change.
void QM_Opt_ToolsTime::Spacing_Commit(int which)
{
    Editor_Trap([&] {
        if (ComboMode_Commit(int16_t(which), comboMode_[size_t(which)]->currentText()))
            comboMode_[size_t(which)]->setFocus();
    });
}

// Both the picker and the "no date" box end here, so the two controls are always judged together:
// a ticked box wins over whatever date the picker holds.
void QM_Opt_ToolsTime::Date_Changed()
{
    Editor_Trap([&] {
        if (noDate_->isChecked())
            TargetDate_Change(std::nullopt);
        else
            TargetDate_Change(targetDate_->date());
    });
}

// Shows the colour as the button's caption colour and keeps the unconverted number in the property
// "colourValue". For example the stored value 255 becomes "#ff0000" in the style sheet while the
// property stays 255.
void QM_Opt_ToolsTime::Colour_Show(int i, int32_t colour)
{
    QPushButton *b = cmdColor_.at(size_t(i));
    const QColor c = QColor::fromRgb(rgbOf(colour));
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(c.name()));
    b->setProperty("colourValue", colour);
}

// Splits the buttons into groups, each leaving early; what remains, such as button 11, goes to
// Toolbar_Other. The box is reloaded only when OpenFile_Do reports a changed template, so a
// cancelled import or clear keeps the caret and undo history.
void QM_Opt_ToolsTime::ToolbarOpt_Click(int button)
{
    Editor_Trap([&] {
        if (button >= 1 && button <= 3) {
            if (OpenFile_Do(int16_t(button)))
                Template_Reload();
            textWord_->setFocus();
            return;
        }
        if (button == 12) {
            Help_Show();
            return;
        }
        if (button >= 5 && button <= 7) {
            // triggered arrives after the action has toggled, so isChecked is already the new
            // state to store.
            Style_Set(int16_t(button), optButtons_[size_t(button)]->isChecked());
            return;
        }
        if (button >= 8 && button <= 10) {
            // The stored code does not follow the button order: button 8 gives 0 (left), 9 gives 2
            // (centre) and 10 gives 1 (right). The box's text option is set from the code first,
            // because Align_Show reads the alignment back from the document.
            const int code = Align_Set(int16_t(button));
            const Qt::Alignment a = code == 0 ? Qt::AlignLeft : code == 1 ? Qt::AlignRight : Qt::AlignHCenter;
            textWord_->document()->setDefaultTextOption(QTextOption(a));
            Align_Show();
            return;
        }
        Toolbar_Other();
    });
}

void QM_Opt_ToolsTime::ToolbarNext_Click(int button)
{
    Editor_Trap([&] {
        switch (button) {
        case 1:
        case 2:
        case 3:
            // Color_Do numbers the colours differently from the buttons: button 1 is mode 2
            // (background), button 2 mode 0 (text colour) and button 3 mode 1 (second colour).
            if (Color_Do(int16_t(button == 1 ? 2 : button == 2 ? 0 : 1)))
                textWord_->setFocus();
            break;
        case 4:
            // The button is a two-state switch without a check mark, so outline_ holds its state.
            // Item_Show sets it from the item; without that the first click after a change of item
            // could store the state it already had.
            outline_ = !outline_;
            nextButtons_[4]->setText(QString::fromUtf8(outline_ ? "Outline" : "Shadow"));
            Shadow_Set(outline_ ? 1 : 0);
            textWord_->setFocus();
            break;
        case 6:
            mainwin::SSCmdPic_Click();
            // The tool tip is built from the item's picture after the click has been handled, so
            // it must stay behind SSCmdPic_Click.
            nextButtons_[6]->setToolTip(mainwin::SSCmdPic_ToolTip(Current_Item().FilePic));
            break;
        case 7:
            Insert_Format(Token_Button, 1,
                          [this](const QString &t) { textWord_->textCursor().insertText(t); });
            textWord_->setFocus();
            break;
        case 10:
            Panel_Toggle();
            break;
        default:
            break;
        }
    });
}

// Derives the three check marks from the document's alignment, so exactly the button in force is
// pressed even if the user clicked it a second time and thereby unchecked it.
void QM_Opt_ToolsTime::Align_Show()
{
    Editor_LoadingScope loading;
    const Qt::Alignment a = textWord_->document()->defaultTextOption().alignment();
    optButtons_[8]->setChecked(a & Qt::AlignLeft);
    optButtons_[9]->setChecked(a & Qt::AlignHCenter);
    optButtons_[10]->setChecked(a & Qt::AlignRight);
}

void QM_Opt_ToolsTime::Panel_Toggle()
{
    frameWork1_->setVisible(!frameWork1_->isVisible());
}

// Replaces the box's text with the stored template, in the form with "\n" line breaks.
// setPlainText fires textChanged, hence the loading scope around it; it also resets the undo
// history and the caret.
void QM_Opt_ToolsTime::Template_Reload()
{
    Editor_LoadingScope loading;
    textWord_->setPlainText(Template_ToBox(Current_Item().FileText));
}

void QM_Opt_ToolsTime::LIST_UpDn_Print()
{
    mainwin::MenuCmd_DrawCurrent();
}

// ---- the frame's steps -------------------------------------------------------------

void QM_Opt_ToolsTime::Texts_Show()
{
    // Can run again after a language change, so it only sets captions and refills lists whose rows
    // are translated. Clearing those lists loses their selection, so Item_Show has to follow to
    // select the current item's rows.
    setWindowTitle(T(881));
    comboWin_[0]->setToolTip(T(879));
    comboWin_[1]->setToolTip(T(930));
    comboWordFont_->setToolTip(T(705));
    comboWordSize_->setToolTip(T(706));
    for (int b = 1; b <= 12; ++b)
        if (QAction *a = ToolbarOpt_Button(b); a && Tip_ToolbarOpt[size_t(b)])
            a->setToolTip(T(Tip_ToolbarOpt[size_t(b)]));
    for (int b = 1; b <= 10; ++b)
        if (QAction *a = ToolbarNext_Button(b); a && Tip_ToolbarNext[size_t(b)])
            a->setToolTip(T(Tip_ToolbarNext[size_t(b)]));
    // A caption number of 0 means the entry has no text of its own and is left as it is.
    for (int e = 1; e <= Token_MenuEntries; ++e)
        if (const int32_t n = Token_CaptionText(int16_t(e)))
            tokenEntries_[size_t(e)]->setText(T(n));
    frameWork0_->setToolTip(T(894));
    frameWork0_->setTitle(T(894));
    for (int i = 0; i < 6; ++i) {
        cmdColor_[size_t(i)]->setText(T(Text_ColourButtons[size_t(i)]));
        cmdColor_[size_t(i)]->setToolTip(T(Text_ColourButtons[size_t(i)]));
    }
    labNo_[0]->setText(T(893));
    labNo_[1]->setText(T(889));
    textWordFile_->setToolTip(T(724));
    frameNo0_->setTitle(T(908));
    labelNo_[0]->setText(T(909));
    zoneTime_->setToolTip(T(910));
    frameNo1_->setTitle(T(911));
    optNo_[2]->setText(T(912));
    optNo_[3]->setText(T(913));
    labelNo_[1]->setText(T(914));
    labelNo_[2]->setText(T(915));
    labelNo_[3]->setText(T(909));
    noDate_->setText(T(Text_NoDate));
    tabs_->setTabText(0, T(930));
    tabs_->setTabText(1, T(931));
    labMode_[0]->setText(T(757));
    labMode_[1]->setText(T(758));
    for (int i = 0; i < 7; ++i)
        optMode_[size_t(i)]->setText(T(Text_OptMode[size_t(i)]));

    {
        // The scope covers just the refill. The row order is part of the data: a row of
        // ComboWin(0) or (1) is the digit stored in column 31 or 126, so translated texts may
        // change but not their places.
        ListsRefill loading;
        comboWordSize_->clear();
        comboWordSize_->addItems(Size_Rows());
        comboWin_[0]->clear();
        comboWin_[0]->addItems({T(895), T(896), T(897)});
        comboWin_[1]->clear();
        comboWin_[1]->addItems({T(539), T(881) + QStringLiteral("1"), T(881) + QStringLiteral("2"),
                                T(881) + QStringLiteral("3")});
    }

    // Without a language font the controls keep their fonts. Otherwise each control's own font is
    // copied and only the family replaced, so sizes set elsewhere, such as the 12 points of the
    // template box, survive.
    const QString fontName = lang().Sys_FontName;
    if (!fontName.isEmpty()) {
        QFont f = textWord_->font();
        f.setFamily(fontName);
        for (QWidget *w : std::initializer_list<QWidget *>{textWord_, comboWordFont_, textWordFile_,
                                                           zoneTime_, targetDate_, targetTime_, comboWin_[0],
                                                           comboWin_[1], comboMode_[0], comboMode_[1]}) {
            QFont wf = w->font();
            wf.setFamily(fontName);
            w->setFont(wf);
        }
        for (QRadioButton *o : optMode_) {
            QFont wf = o->font();
            wf.setFamily(fontName);
            o->setFont(wf);
        }
    }
}

void QM_Opt_ToolsTime::Lists_Fill()
{
    // clear and addItem change the edit lines of ComboNo and ComboMode and so fire
    // editTextChanged. With Sys_Loading at 0 their handlers return; otherwise filling the list
    // could write an empty value or the first row, 70, into the current item.
    ListsRefill loading;
    comboWordFont_->clear();
    comboWordFont_->addItems(Font_EditorNames());
    for (QComboBox *c : comboNo_) {
        c->clear();
        // Seven rows, 70 to 100 in steps of 5. The box is editable, so other percentages can be
        // typed and are shown by setSilently without a row.
        for (int v = 70; v <= 100; v += 5)
            c->addItem(QString::number(v));
    }
    for (QComboBox *c : comboMode_) {
        c->clear();
        for (int v = -5; v <= 50; ++v)
            c->addItem(QString::number(v));
    }
    QFont f = textWord_->font();
    f.setPointSize(12);
    textWord_->setFont(f);
    tabs_->setCurrentIndex(0);
    resize(760, 330);
    // Drops a change left over from earlier use, so that the next loss of focus does not commit a
    // spacing nobody entered.
    timeEdit().Spacing_Changed = false;
}

// Puts the current item into all controls. Text, date and time setters fire the same signals as
// user input, and this method does not set Sys_Loading itself, so it must run while that is 0;
// otherwise showing an item would write back into it, control by control.
void QM_Opt_ToolsTime::Item_Show()
{
    const ItemTexts &it = Current_Item();
    const ClockShow v = Clock_Show(it, QDate::currentDate());

    // Font and size: a value the boxes refuse leaves them as they were.
    Editor_Ignore([&] { setSilently(comboWordFont_, v.fontName); });
    Editor_Ignore([&] {
        // sizeRow is -1 for a size outside the list, and the row is also checked against the list
        // as filled. In both cases the row is cleared first and the stored number then put in as
        // text, since clearing afterwards would empty the edit line.
        if (v.sizeRow >= 0 && v.sizeRow < comboWordSize_->count()) {
            comboWordSize_->setCurrentIndex(v.sizeRow);
        } else {
            comboWordSize_->setCurrentIndex(-1);
            comboWordSize_->setEditText(v.sizeText);
        }
    });

    textWord_->setPlainText(v.templateText);
    textWordFile_->setText(v.title);
    outline_ = v.outline;
    nextButtons_[4]->setText(QString::fromUtf8(outline_ ? "Outline" : "Shadow"));
    nextButtons_[6]->setToolTip(v.pictureTip);
    mainwin::SSCmdPic_ModeShow();
    comboWin_[0]->setCurrentIndex(v.faceShape);
    comboWin_[1]->setCurrentIndex(v.faceStyle);
    optButtons_[5]->setChecked(v.bold);
    optButtons_[6]->setChecked(v.italic);
    optButtons_[7]->setChecked(v.underline);
    optButtons_[8]->setChecked(v.align == 0);
    optButtons_[9]->setChecked(v.align == 2);
    optButtons_[10]->setChecked(v.align == 1);
    textWord_->document()->setDefaultTextOption(QTextOption(v.align == 0   ? Qt::AlignLeft
                                                            : v.align == 1 ? Qt::AlignRight
                                                                           : Qt::AlignHCenter));

    // Only the button to be chosen is set; its group then releases the other one. Setting the
    // unwanted button to false would not work, as an exclusive group keeps its checked button.
    optNo_[v.zoneMinus ? 1 : 0]->setChecked(true);
    textNo_[0]->setText(v.zoneDays);
    zoneTime_->setTime(v.zoneTime);

    optNo_[v.countDown ? 3 : 2]->setChecked(true);
    noDate_->setChecked(!v.targetDate.has_value());
    // Set explicitly although the toggled handler does the same, because toggled fires only when
    // the check state really changes.
    targetDate_->setEnabled(v.targetDate.has_value());
    // The picker always needs some date, so today stands in when there is none; the ticked box
    // keeps it from counting as a target.
    targetDate_->setDate(v.targetDate.value_or(QDate::currentDate()));
    targetTime_->setTime(v.targetTime);
    textNo_[1]->setText(v.dayOffset);

    for (int i = 0; i < 6; ++i)
        Colour_Show(i, v.colours[size_t(i)]);
    setSilently(comboNo_[0], v.handLength);
    setSilently(comboNo_[1], v.dotRing);
    setSilently(comboMode_[0], v.lineSpacing);
    setSilently(comboMode_[1], v.charSpacing);
    // Both indexes go into the same array: direction lies in 0-3 and vAlignOption in 4-6. For
    // example a middle alignment is shown by button 5. Being in separate groups, the two calls do
    // not undo each other.
    optMode_[size_t(v.direction)]->setChecked(true);
    optMode_[size_t(v.vAlignOption)]->setChecked(true);
}

// ---- install -------------------------------------------------------------------------

void QM_Opt_ToolsTime_Install(std::function<void(int32_t text)> helpInfo,
                              std::function<void(const QString &title)> itemRenamed,
                              std::function<QMenu *()> pictureMenu)
{
    // Registers a factory instead of a window, so windows are created when the frame code asks for
    // one. The factory holds its own copy of pictureMenu and gives it to each window it makes.
    ItemFrame_Register({screens::ItemEditor::Time, QStringLiteral("QM_Opt_ToolsTime"),
                        [pictureMenu](QWidget *parent) -> ItemFrame * {
                            auto *w = new QM_Opt_ToolsTime(parent);
                            w->Picture_Menu = pictureMenu;
                            return w;
                        },
                        nullptr});
    TimeEditHooks &h = timeEdit().hooks;
    h.Help_Info = std::move(helpInfo);
    h.Item_Renamed = std::move(itemRenamed);
    // The two hooks passed in are replaced on every call, while the question and the file dialog
    // get a default only if still empty. A caller that sets its own before installing therefore
    // keeps them.
    if (!h.Ask_YesNo)
        h.Ask_YesNo = [](const QString &text, const QString &title) {
            // The parent is looked up when the question is asked, not at install time, when no
            // window need exist yet.
            QWidget *parent = ItemFrame_Window(screens::ItemEditor::Time, false);
            QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Yes | QMessageBox::No,
                            parent);
            // Enter chooses No, and any result other than Yes counts as No, so the template is
            // cleared only on an explicit Yes.
            box.setDefaultButton(QMessageBox::No);
            return box.exec() == QMessageBox::Yes;
        };
    if (!h.File_Dialog)
        h.File_Dialog = [](bool save, const QString &filter, const QString &title, const QString &fileName,
                           const QString &folder) -> std::optional<QString> {
            QWidget *parent = ItemFrame_Window(screens::ItemEditor::Time, false);
            // A given file name is the starting path by itself; the folder is used only when the
            // name is empty.
            const QString start = fileName.isEmpty() ? folder : fileName;
            const QString qtFilter = mainwin::File_FilterToQt(filter);
            const QString path = save ? QFileDialog::getSaveFileName(parent, title, start, qtFilter)
                                      : QFileDialog::getOpenFileName(parent, title, start, qtFilter);
            // Qt reports a cancelled dialog as an empty path, which is turned into the "nothing"
            // that the hook promises its callers.
            if (path.isEmpty())
                return std::nullopt;
            return path;
        };
}

} // namespace qm::editor::clock
