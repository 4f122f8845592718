/*
 * Builds three item-editor windows and keeps their widgets in step with presenters that hold the
 * real state. An edit, click or choice runs a lambda that calls one function in web, order or
 * capture; then, except for stop and help on the tool bars, Show_State copies the presenter's show
 * record back onto the widgets. A value the presenter alters therefore appears in the window at
 * once. The setters at the top block signals and leave equal text alone, so this write-back
 * neither re-enters the presenter nor disturbs typing. WebProg_Install registers the windows and
 * fills those dialog hooks that are still empty.
 */
#include "editor/media/webprog_ui.h"

#include "editor/media/captureedit.h"
#include "editor/media/orderedit.h"
#include "editor/media/webedit.h"
#include "editor/text/colorpick.h"
#include "layout/layoutmodel.h"
#include "mainwin/filecmds.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::editor {

namespace {

QString T(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// Equal text is skipped because setText moves the cursor to the end and drops the undo history,
// and the handlers come here after every keystroke in the very box being typed in. Typing 5
// between the digits of 12 gives 152; if the presenter holds 152 too, the cursor stays behind the
// 5.
void Set_Text(QLineEdit *e, const QString &t)
{
    if (e->text() != t) {
        const QSignalBlocker b(e);
        e->setText(t);
    }
}

void Set_Check(QCheckBox *c, bool on)
{
    const QSignalBlocker b(c);
    c->setChecked(on);
}

// Makes the combo box match the given list and selection, refilling it only when the entries
// differ. A selection outside the list leaves no current entry: with three entries, 2 picks the
// last one, while 3 or a negative number gives -1.
void Set_Combo(QComboBox *c, const QStringList &entries, int selected)
{
    const QSignalBlocker b(c);
    QStringList now;
    for (int i = 0; i < c->count(); ++i)
        now.push_back(c->itemText(i));
    if (now != entries) {
        c->clear();
        c->addItems(entries);
    }
    // This has to follow the refill, since clear drops the current index and adding entries to an
    // empty box selects the first one.
    c->setCurrentIndex(selected >= 0 && selected < c->count() ? selected : -1);
}

QLineEdit *Number_Box(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(QStringLiteral("0"), parent);
    e->setObjectName(name);
    // The limit also cuts text set from code. There is no validator, so letters can be typed and
    // the presenter receives the raw text.
    e->setMaxLength(5);
    e->setAlignment(Qt::AlignCenter);
    e->setFixedWidth(56);
    // Fixed colours keep the numbers black on white even when the application palette is dark.
    e->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; }"));
    return e;
}

QToolButton *Arrow(QWidget *parent, Qt::ArrowType a, const QString &name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setArrowType(a);
    b->setFixedSize(18, 12);
    return b;
}

// The tool bar of the web page and program editors: 1 preview, 2 stop, 6 help.
QToolBar *Tool_Bar(QWidget *parent, QAction *&preview, QAction *&stop, QAction *&help)
{
    // The bar owns the three actions; the reference parameters hand them to the window, which
    // connects them and names them later through Tool_Texts. They start without text, so nothing
    // here depends on the language.
    auto *bar = new QToolBar(parent);
    bar->setObjectName(QStringLiteral("ToolbarOpt"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    preview = bar->addAction(QString());
    preview->setObjectName(QStringLiteral("ToolbarOpt1"));
    stop = bar->addAction(QString());
    stop->setObjectName(QStringLiteral("ToolbarOpt2"));
    bar->addSeparator();
    help = bar->addAction(QString());
    help->setObjectName(QStringLiteral("ToolbarOpt6"));
    return bar;
}

// Kept apart from Tool_Bar so that the texts can be set again after a language change without
// building new actions.
void Tool_Texts(QAction *preview, QAction *stop, QAction *help)
{
    preview->setText(T(web::Text_Preview));
    preview->setToolTip(T(web::Text_Preview));
    stop->setText(T(web::Text_Stop));
    stop->setToolTip(T(web::Text_Stop));
    help->setText(T(web::Text_Help));
    help->setToolTip(T(web::Text_Help));
}

// "label  box  box" in a row; the label's two words stand before the boxes.
void Pair_Row(QGridLayout *g, int row, QLabel *label, QLineEdit *a, QLineEdit *b)
{
    // Adding a widget to the grid of a group box also makes that box its parent. Labels created on
    // the window move into the frame this way.
    g->addWidget(label, row, 0);
    g->addWidget(a, row, 1);
    g->addWidget(b, row, 2);
}

} // namespace

// ---- web page ------------------------------------------------------------------------

WebEditWindow::WebEditWindow(QWidget *parent) : ItemFrame(QStringLiteral("QM_Opt_ToolsIEWeb"), parent)
{
    // The constructor creates the widgets and connections but sets no translated text and reads no
    // presenter state. Texts_Show and Show_State do that later.
    auto *top = new QVBoxLayout(this);
    // The window is held at the size the layout asks for, so it shrinks or grows by itself when
    // Show_State hides or shows frame2.
    top->setSizeConstraint(QLayout::SetFixedSize);
    auto *row = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        // All four labels start on the window. Only label[2] stays there, in the address row; the
        // others move into the frames through Pair_Row.
        label[i] = new QLabel(this);
        label[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
    }
    browse = new QToolButton(this);
    browse->setObjectName(QStringLiteral("SSCmdFilePlay"));
    browse->setText(QStringLiteral("..."));
    address = new QLineEdit(this);
    address->setObjectName(QStringLiteral("TextFilePlay0"));
    address->setMinimumWidth(300);
    row->addWidget(label[2]);
    row->addWidget(browse);
    row->addWidget(address, 1);
    top->addLayout(row);
    toolbar = Tool_Bar(this, preview, stop, help);
    // Index 0 puts the tool bar above the address row, although that row was added first.
    top->insertWidget(0, toolbar);

    auto *mid = new QHBoxLayout;
    frame1 = new QGroupBox(this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto *g1 = new QGridLayout(frame1);
    // Boxes 0 to 3 are created in frame1. Boxes 4 and 5 belong to frame2, which does not exist
    // yet, so they start without a parent and nothing owns them until Pair_Row puts them into its
    // grid below.
    for (int i = 0; i < 6; ++i)
        xy[i] = Number_Box(i < 4 ? frame1 : nullptr, QStringLiteral("TextXY%1").arg(i));
    Pair_Row(g1, 0, label[0], xy[0], xy[1]);
    Pair_Row(g1, 1, label[1], xy[2], xy[3]);
    for (int i = 0; i < 2; ++i) {
        check[i] = new QCheckBox(frame1);
        check[i]->setObjectName(QStringLiteral("CheckList%1").arg(i));
        // Column i + 1 places the check boxes under the two number boxes and leaves the label
        // column empty.
        g1->addWidget(check[i], 2, i + 1);
    }
    frame2 = new QGroupBox(this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto *g2 = new QGridLayout(frame2);
    Pair_Row(g2, 0, label[3], xy[4], xy[5]);
    mid->addWidget(frame1);
    mid->addWidget(frame2);

    auto *right = new QVBoxLayout;
    auto *stayRow = new QHBoxLayout;
    stay = new QLineEdit(QStringLiteral("0"), this);
    stay->setObjectName(QStringLiteral("TextMode0"));
    stay->setAlignment(Qt::AlignCenter);
    stay->setFixedWidth(70);
    auto *spins = new QVBoxLayout;
    spinUp = Arrow(this, Qt::UpArrow, QStringLiteral("SpinMode0Up"));
    spinDown = Arrow(this, Qt::DownArrow, QStringLiteral("SpinMode0Down"));
    spins->setSpacing(0);
    spins->addWidget(spinUp);
    spins->addWidget(spinDown);
    stayRow->addWidget(stay);
    stayRow->addLayout(spins);
    right->addLayout(stayRow);
    right->addStretch();
    mid->addLayout(right);
    top->addLayout(mid);

    // textEdited reports only typing by the user, unlike textChanged, so the setText in Show_State
    // cannot lead back here. The same choice is made for every text box in these windows.
    connect(address, &QLineEdit::textEdited, this, [this](const QString &t) {
        web::Address_Change(t);
        Show_State();
    });
    connect(address, &QLineEdit::returnPressed, this, [this] {
        web::Address_Enter();
        Show_State();
    });
    connect(browse, &QToolButton::clicked, this, [this] {
        web::Browse_Click();
        Show_State();
    });
    // The index is captured by value because the loop variable is gone when the signal fires.
    // Indexes 0 and 1 are left and top, 2 and 3 width and height, 4 and 5 the left and top pair in
    // frame2.
    for (int i = 0; i < 6; ++i)
        connect(xy[i], &QLineEdit::textEdited, this, [this, i](const QString &t) {
            web::Xy_Change(i, t);
            Show_State();
        });
    // clicked is not emitted by setChecked, whereas toggled is, so Set_Check does not look like a
    // user's click.
    for (int i = 0; i < 2; ++i)
        connect(check[i], &QCheckBox::clicked, this, [this, i](bool on) {
            web::Check_Click(i, on);
            Show_State();
        });
    connect(stay, &QLineEdit::textEdited, this, [this](const QString &t) {
        web::Stay_Change(t);
        Show_State();
    });
    connect(spinUp, &QToolButton::clicked, this, [this] {
        web::Spin_Up();
        Show_State();
    });
    connect(spinDown, &QToolButton::clicked, this, [this] {
        web::Spin_Down();
        Show_State();
    });
    // The number passed is the one in the action's object name: 1, 2 or 6.
    connect(preview, &QAction::triggered, this, [this] {
        web::Toolbar_Click(1);
        Show_State();
    });
    // Stop and help leave the window as it is: there is no Show_State here, and so no captured
    // this. The window is still given as context, which ends the connection when it is destroyed.
    connect(stop, &QAction::triggered, this, [] { web::Toolbar_Click(2); });
    connect(help, &QAction::triggered, this, [] { web::Toolbar_Click(6); });
}

// Sets every visible text from the language table and can run again after a language change.
// label[0] and label[3] share one text, since both head a left and top pair.
void WebEditWindow::Texts_Show()
{
    setWindowTitle(T(web::Text_Caption));
    Tool_Texts(preview, stop, help);
    browse->setToolTip(T(web::Text_Browse));
    frame1->setTitle(T(web::Text_ShowProperty));
    frame2->setTitle(T(web::Text_ShowPosition));
    label[0]->setText(T(web::Text_LeftTop));
    label[1]->setText(T(web::Text_WidthHeight));
    label[2]->setText(T(web::Text_Internet));
    label[3]->setText(T(web::Text_LeftTop));
    check[0]->setText(T(web::Text_Window));
    check[1]->setText(T(web::Text_Lock));
    stay->setToolTip(T(web::Text_Seconds));
    spinUp->setToolTip(T(web::Text_Seconds));
    spinDown->setToolTip(T(web::Text_Seconds));
    // The font is copied and only its family replaced, so the size and style of the box are kept.
    QFont f = address->font();
    f.setFamily(lang().Sys_FontName);
    address->setFont(f);
}

// The presenter goes first, because Show_State reads nothing but the show record and would
// otherwise draw what the previous item left there.
void WebEditWindow::Item_Show()
{
    web::LIST_UpDn();
    Show_State();
}

// Can be called at any time, as it changes widgets only and emits none of the signals connected
// above. The setters make repeated calls cheap.
void WebEditWindow::Show_State()
{
    const web::WebShow &v = web::webEdit().show;
    Set_Text(address, v.address);
    Set_Text(stay, v.stay);
    for (int i = 0; i < 6; ++i)
        Set_Text(xy[i], v.xy[size_t(i)]);
    // rectEnabled governs the four boxes of frame1 only. Boxes 4 and 5 stay enabled and appear or
    // vanish with frame2.
    for (int i = 0; i < 4; ++i)
        xy[i]->setEnabled(v.rectEnabled);
    Set_Check(check[0], v.whole);
    Set_Check(check[1], v.lock);
    frame2->setVisible(v.offsetsShown);
}

// With everything selected, the first key typed or a paste replaces the whole address.
// WebProg_Install registers this as the step for the web page editor.
void WebEditWindow::Address_Select()
{
    address->selectAll();
    address->setFocus();
}

// ---- external program ------------------------------------------------------------------

OrderEditWindow::OrderEditWindow(QWidget *parent) : ItemFrame(QStringLiteral("QM_Opt_ToolsOrder"), parent)
{
    // Follows the same pattern as the web page window: an input row, the tool bar inserted above
    // it, then the frame with the stay box and its arrows at the right. The differences are a
    // command line in place of the address, two combo boxes, and no offset frame.
    auto *top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);
    auto *row = new QHBoxLayout;
    browse = new QToolButton(this);
    browse->setObjectName(QStringLiteral("SSCmdFilePlay"));
    browse->setText(QStringLiteral("..."));
    command = new QLineEdit(this);
    command->setObjectName(QStringLiteral("TextFilePlay0"));
    command->setMinimumWidth(320);
    row->addWidget(browse);
    row->addWidget(command, 1);
    top->addLayout(row);
    toolbar = Tool_Bar(this, preview, stop, help);
    top->insertWidget(0, toolbar);

    auto *mid = new QHBoxLayout;
    frame1 = new QGroupBox(this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto *g = new QGridLayout(frame1);
    for (int i = 0; i < 2; ++i) {
        label[i] = new QLabel(frame1);
        label[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        labNo[i] = new QLabel(frame1);
        labNo[i]->setObjectName(QStringLiteral("LabNo%1").arg(i));
        combo[i] = new QComboBox(frame1);
        combo[i]->setObjectName(QStringLiteral("ComboNo%1").arg(i));
        check[i] = new QCheckBox(frame1);
        check[i]->setObjectName(QStringLiteral("CheckList%1").arg(i));
    }
    // Only four boxes are needed here, and frame1 already exists, so each gets its final parent at
    // once.
    for (int i = 0; i < 4; ++i)
        xy[i] = Number_Box(frame1, QStringLiteral("TextXY%1").arg(i));
    Pair_Row(g, 0, label[0], xy[0], xy[1]);
    Pair_Row(g, 1, label[1], xy[2], xy[3]);
    // Each combo box stands in the row it relates to: combo[0], the place, beside left and top,
    // and combo[1], the size, beside width and height.
    g->addWidget(labNo[0], 0, 3);
    g->addWidget(combo[0], 0, 4);
    g->addWidget(labNo[1], 1, 3);
    g->addWidget(combo[1], 1, 4);
    g->addWidget(check[0], 2, 1);
    g->addWidget(check[1], 2, 2);
    mid->addWidget(frame1);

    auto *right = new QVBoxLayout;
    auto *stayRow = new QHBoxLayout;
    stay = new QLineEdit(QStringLiteral("0"), this);
    stay->setObjectName(QStringLiteral("TextMode0"));
    stay->setAlignment(Qt::AlignCenter);
    stay->setFixedWidth(70);
    auto *spins = new QVBoxLayout;
    spins->setSpacing(0);
    spinUp = Arrow(this, Qt::UpArrow, QStringLiteral("SpinMode0Up"));
    spinDown = Arrow(this, Qt::DownArrow, QStringLiteral("SpinMode0Down"));
    spins->addWidget(spinUp);
    spins->addWidget(spinDown);
    stayRow->addWidget(stay);
    stayRow->addLayout(spins);
    right->addLayout(stayRow);
    right->addStretch();
    mid->addLayout(right);
    top->addLayout(mid);

    connect(command, &QLineEdit::textEdited, this, [this](const QString &t) {
        order::Command_Change(t);
        Show_State();
    });
    connect(command, &QLineEdit::returnPressed, this, [this] {
        order::Command_Enter();
        Show_State();
    });
    connect(browse, &QToolButton::clicked, this, [this] {
        order::Browse_Click();
        Show_State();
    });
    for (int i = 0; i < 4; ++i)
        connect(xy[i], &QLineEdit::textEdited, this, [this, i](const QString &t) {
            order::Xy_Change(i, t);
            Show_State();
        });
    for (int i = 0; i < 2; ++i) {
        connect(check[i], &QCheckBox::clicked, this, [this, i](bool on) {
            order::Check_Click(i, on);
            Show_State();
        });
        // activated fires only on a choice by the user, and also when the current entry is picked
        // again, so choosing the same place twice reaches the presenter twice. currentIndexChanged
        // would do neither. qOverload selects the int form where the signal has several.
        connect(combo[i], qOverload<int>(&QComboBox::activated), this, [this, i](int k) {
            order::Combo_Click(i, k);
            Show_State();
        });
    }
    connect(stay, &QLineEdit::textEdited, this, [this](const QString &t) {
        order::Stay_Change(t);
        Show_State();
    });
    connect(spinUp, &QToolButton::clicked, this, [this] {
        order::Spin_Up();
        Show_State();
    });
    connect(spinDown, &QToolButton::clicked, this, [this] {
        order::Spin_Down();
        Show_State();
    });
    connect(preview, &QAction::triggered, this, [this] {
        order::Toolbar_Click(1);
        Show_State();
    });
    connect(stop, &QAction::triggered, this, [] { order::Toolbar_Click(2); });
    connect(help, &QAction::triggered, this, [] { order::Toolbar_Click(6); });
}

// Shares most of its texts with the web page window and takes only the caption, place and size
// from order.
void OrderEditWindow::Texts_Show()
{
    setWindowTitle(T(order::Text_Caption));
    Tool_Texts(preview, stop, help);
    browse->setToolTip(T(web::Text_Browse));
    frame1->setTitle(T(web::Text_ShowProperty));
    label[0]->setText(T(web::Text_LeftTop));
    label[1]->setText(T(web::Text_WidthHeight));
    check[0]->setText(T(web::Text_Window));
    check[1]->setText(T(web::Text_Lock));
    labNo[0]->setText(T(order::Text_Place));
    labNo[1]->setText(T(order::Text_Size));
    stay->setToolTip(T(web::Text_Seconds));
    spinUp->setToolTip(T(web::Text_Seconds));
    spinDown->setToolTip(T(web::Text_Seconds));
    QFont f = command->font();
    f.setFamily(lang().Sys_FontName);
    command->setFont(f);
    // The presenter call comes before Show_State so that anything it puts into the show record is
    // drawn in the same pass.
    order::StatusBarList_Info();
    Show_State();
}

// Same order as in the web page window: the presenter takes in the item, then its record is drawn.
void OrderEditWindow::Item_Show()
{
    order::LIST_UpDn();
    Show_State();
}

void OrderEditWindow::Show_State()
{
    const order::OrderShow &v = order::orderEdit().show;
    Set_Text(command, v.command);
    Set_Text(stay, v.stay);
    for (int i = 0; i < 4; ++i) {
        Set_Text(xy[i], v.xy[size_t(i)]);
        xy[i]->setEnabled(v.rectEnabled);
    }
    Set_Check(check[0], v.whole);
    Set_Check(check[1], v.lock);
    // The entries come from the presenter along with the selection. After a choice the box shows
    // what the presenter made of it, and a place outside the list leaves the box without a current
    // entry.
    Set_Combo(combo[0], v.places, v.place);
    Set_Combo(combo[1], v.sizes, v.size);
}

// Only moves the focus. Unlike Address_Select, it does not select the text, so typing adds to the
// command.
void OrderEditWindow::Command_Focus()
{
    command->setFocus();
}

// ---- capture and TV ----------------------------------------------------------------------

CaptureEditWindow::CaptureEditWindow(QWidget *parent)
    : ItemFrame(QStringLiteral("QM_Opt_ToolsCapture"), parent)
{
    auto *top = new QHBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);
    tab = new QTabWidget(this);
    tab->setObjectName(QStringLiteral("SSTabMode"));
    // The page is created without a parent; addTab below hands it to the tab widget, which then
    // owns it.
    auto *page = new QGroupBox;
    page->setObjectName(QStringLiteral("FrameMode0"));
    auto *g = new QGridLayout(page);
    for (int i = 0; i < 5; ++i) {
        labPlay[i] = new QLabel(page);
        labPlay[i]->setObjectName(QStringLiteral("LabPlay%1").arg(i));
        comboPlay[i] = new QComboBox(page);
        comboPlay[i]->setObjectName(QStringLiteral("ComboPlay%1").arg(i));
        comboPlay[i]->setMinimumWidth(200);
        g->addWidget(labPlay[i], i, 0);
        g->addWidget(comboPlay[i], i, 1);
    }
    tab->addTab(page, QString());
    top->addWidget(tab);

    auto *right = new QVBoxLayout;
    stay = new QComboBox(this);
    stay->setObjectName(QStringLiteral("ComboMode0"));
    stay->setEditable(true);
    // Without NoInsert, pressing Enter on a typed time would add it to the list. The entries would
    // then differ from the presenter's, and Show_State would rebuild them.
    stay->setInsertPolicy(QComboBox::NoInsert);
    right->addWidget(stay);
    auto *buttons = new QHBoxLayout;
    // Numbers that Button_Click expects, in button order. The lambda captures the number rather
    // than the position, so ok[2] sends 5, not 2.
    const int index[3] = {1, 2, 5};
    for (int i = 0; i < 3; ++i) {
        ok[i] = new QPushButton(this);
        ok[i]->setObjectName(QStringLiteral("SSCmdOk%1").arg(index[i]));
        buttons->addWidget(ok[i]);
        connect(ok[i], &QPushButton::clicked, this, [this, k = index[i]] {
            capture::Button_Click(k);
            Show_State();
        });
    }
    right->addLayout(buttons);
    mode = new QComboBox(this);
    mode->setObjectName(QStringLiteral("ComboNo0"));
    right->addWidget(mode);
    colour = new QPushButton(this);
    colour->setObjectName(QStringLiteral("SSCmdWordColor0"));
    right->addWidget(colour);
    right->addStretch();
    top->addLayout(right);

    for (int i = 0; i < 5; ++i)
        connect(comboPlay[i], qOverload<int>(&QComboBox::activated), this, [this, i](int k) {
            capture::Combo_Click(i, k);
            Show_State();
        });
    connect(mode, qOverload<int>(&QComboBox::activated), this, [this](int k) {
        capture::Mode_Click(k);
        Show_State();
    });
    // The stay box needs two connections: this one for an entry picked from the list, the next for
    // text typed into its line edit. Both end in Stay_Change with the text.
    connect(stay, &QComboBox::textActivated, this, [this](const QString &t) {
        capture::Stay_Change(t);
        Show_State();
    });
    connect(stay->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &t) {
        capture::Stay_Change(t);
        Show_State();
    });
    connect(colour, &QPushButton::clicked, this, [this] {
        capture::Colour_Click();
        Show_State();
    });
}

// Form_Load runs first so that the lists it leaves in the show record reach the combo boxes in the
// same call.
void CaptureEditWindow::Lists_Fill()
{
    capture::Form_Load();
    Show_State();
}

void CaptureEditWindow::Texts_Show()
{
    setWindowTitle(T(capture::Text_Caption));
    tab->setTabText(0, T(capture::Text_Tab));
    for (int i = 0; i < 5; ++i) {
        // The five row labels are consecutive entries of the language table, so row 3 takes
        // Text_RowFirst + 3.
        labPlay[i]->setText(T(capture::Text_RowFirst + i));
        QFont f = comboPlay[i]->font();
        f.setFamily(lang().Sys_FontName);
        comboPlay[i]->setFont(f);
    }
    stay->setToolTip(T(web::Text_Seconds));
    ok[0]->setToolTip(T(web::Text_Preview));
    ok[0]->setText(T(web::Text_Preview));
    ok[1]->setToolTip(T(web::Text_Stop));
    ok[1]->setText(T(web::Text_Stop));
    ok[2]->setToolTip(T(web::Text_Help));
    ok[2]->setText(T(web::Text_Help));
    mode->setToolTip(T(capture::Text_ShowProperty));
    colour->setText(T(capture::Text_Back));
    capture::StatusBarList_Info();
    Show_State();
}

void CaptureEditWindow::Item_Show()
{
    capture::LIST_UpDn();
    Show_State();
}

// Draws the capture record. The five row lists and the mode list go through Set_Combo; the stay
// box is handled by hand because its text need not be one of its entries.
void CaptureEditWindow::Show_State()
{
    const capture::CaptureShow &v = capture::captureEdit().show;
    for (int i = 0; i < 5; ++i)
        Set_Combo(comboPlay[i], v.lists[size_t(i)].entries, v.lists[size_t(i)].selected);
    Set_Combo(mode, v.modes.entries, v.modes.selected);
    {
        // This silences the combo box but not its inner line edit. That is enough, since
        // textEdited is not emitted for text set by code.
        const QSignalBlocker b(stay);
        QStringList now;
        for (int i = 0; i < stay->count(); ++i)
            now.push_back(stay->itemText(i));
        // The refill comes before the text is compared, because clear and addItems change the edit
        // text as well.
        if (now != v.stayEntries) {
            stay->clear();
            stay->addItems(v.stayEntries);
        }
        // Equal text is left alone, as in Set_Text, so the cursor keeps its place while a time is
        // being typed.
        if (stay->currentText() != v.stay)
            stay->setEditText(v.stay);
    }
    const int32_t c = v.backColour;
    // Red sits in the lowest byte, then green, then blue. The value 0xFF8000 gives red 0, green
    // 128 and blue 255, the reverse of the usual RRGGBB reading.
    const QColor q(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    QPalette p = colour->palette();
    // The chosen colour is shown as the colour of the button's own text; the other palette roles
    // stay as they were.
    p.setColor(QPalette::ButtonText, q);
    colour->setPalette(p);
}

// ---- registration -----------------------------------------------------------------------

void WebProg_Install()
{
    // Taken by reference, so the assignments below change the shared hooks. Each is set only while
    // empty, which leaves a hook installed earlier in force.
    hostedit::HostEditHooks &h = hostedit::hostEdit().hooks;
    if (!h.File_Open)
        h.File_Open = [](const QString &filter, const QString &title,
                         const QString &start) -> std::optional<QString> {
            // The caller's start folder wins. If it is empty, the folder of the open layout is
            // used: /shows/a.x gives /shows. If there is no layout name either, the start stays
            // empty and Qt picks the folder.
            QString from = start;
            if (from.isEmpty() && !layout().Sys_FileName.isEmpty())
                from = QFileInfo(layout().Sys_FileName).absolutePath();
            const QString chosen = QFileDialog::getOpenFileName(QApplication::activeWindow(), title, from,
                                                                mainwin::File_FilterToQt(filter));
            // A cancelled dialog returns an empty string. It becomes nullopt so that callers can
            // tell a cancel from a choice.
            if (chosen.isEmpty())
                return std::nullopt;
            return chosen;
        };
    if (!h.Color_Pick)
        h.Color_Pick = [](int32_t &value, int32_t &mode, int32_t &show, int32_t &check, int32_t flag) {
            // The four values are passed on by reference, so the picker's results land in the
            // caller's variables.
            return color::QM_Edit_Color_Pick(value, mode, show, check, flag);
        };

    // Each record joins an editor kind, a window name, a factory and a step to run on the window.
    // The static_cast relies on the step being given the window type that the factory in the same
    // record creates, so the two must be changed together.
    ItemFrame_Register({screens::ItemEditor::IEWeb, QStringLiteral("QM_Opt_ToolsIEWeb"),
                        [](QWidget *parent) -> ItemFrame * { return new WebEditWindow(parent); },
                        [](ItemFrame &w, int16_t, const QString &, int16_t, int32_t) {
                            static_cast<WebEditWindow &>(w).Address_Select();
                        }});
    ItemFrame_Register({screens::ItemEditor::Order, QStringLiteral("QM_Opt_ToolsOrder"),
                        [](QWidget *parent) -> ItemFrame * { return new OrderEditWindow(parent); },
                        [](ItemFrame &w, int16_t, const QString &, int16_t, int32_t) {
                            static_cast<OrderEditWindow &>(w).Command_Focus();
                        }});
    // The capture editor has no step of its own, hence the nullptr.
    ItemFrame_Register({screens::ItemEditor::Capture, QStringLiteral("QM_Opt_ToolsCapture"),
                        [](QWidget *parent) -> ItemFrame * { return new CaptureEditWindow(parent); },
                        nullptr});
}

} // namespace qm::editor
