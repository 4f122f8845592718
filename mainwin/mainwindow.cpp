/*
 * Builds the main window (menus, tool bars, workspace with scroll strips, status bar) and turns
 * clicks into commands. The constructor makes the widgets and binds one handler per menu array;
 * Hooks_Install is a separate call that lets the layout, render, start-up, file and shut-down
 * modules reach the window. Menu entries, tool buttons and status panels share click methods,
 * which act here or hand on through Command_NotYet. Page turns run through SpinWordPage_Do to
 * Win_PageList, screen changes through Screen_List, both working on canvases that Form_Play makes
 * on demand. Sys_Loading guards shared state: at 0 the combo and scroll handlers return at once.
 */
#include "mainwin/mainwindow.h"

#include "mainwin/exteditors.h"
#include "mainwin/office.h"

#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/canvasview.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/menucmds_ui.h"
#include "mainwin/pagelist.h"
#include "mainwin/screenlist.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "mainwin/variant.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "render/controls.h"
#include "render/layers.h"
#include "render/paint.h"
#include "render/textdraw.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace qm;
using namespace qm::mainwin;

namespace {

// Lengths are given in twips where the window's furniture is specified that way.
constexpr int px(int twips)
{
    // Fifteen twips make one pixel at 96 dpi, and the 7 added before the division rounds to the
    // nearest pixel: 100 twips give 107 / 15 = 7, 300 give 20 and 660 give 44. A negative length
    // would be rounded towards zero instead, so pass lengths from zero up.
    return (twips + 7) / 15;
}

// Button and DropDown are built alike by fillBar; a DropDown gets its menu afterwards in
// buildBars. Separator and Holder have no QToolButton, yet each takes a button number of its own.
enum class Style { Button, Separator, Holder, DropDown };

// One row of a tool-bar table. The row's place in its table, counted from 1, is the button number
// that the click handlers and the enable and show code use, so the order of the rows is part of
// their meaning.
struct ButtonDef {
    Style style;
    int32_t caption;   // text number; 0 none
    const char *fixed; // fixed caption (the same in every language)
    int32_t tip;       // tool tip text number; 0 none
    int widthTwips;    // width of a place holder
};

// Separators and holders count in the numbering: the row with text 283 is button 5 (the editor
// lock), the holder of 1000 twips is button 14 and the two drop-downs are 16 and 18. A row put in
// or taken out shifts the numbers after it, which buildBars, InitMode_Menu, InitMode_EditShow and
// ToolbarMenu_ButtonClick write as plain figures.
constexpr ButtonDef kToolbarMenu[] = {
    {Style::Button, 280, nullptr, 181, 0},  {Style::Button, 281, nullptr, 182, 0},
    {Style::Button, 282, nullptr, 183, 0},  {Style::Separator, 0, nullptr, 0, 0},
    {Style::Button, 283, nullptr, 184, 0},  {Style::Button, 284, nullptr, 185, 0},
    {Style::Button, 285, nullptr, 255, 0},  {Style::Separator, 0, nullptr, 0, 0},
    {Style::Button, 286, nullptr, 3300, 0}, {Style::Button, 287, nullptr, 115, 0},
    {Style::Separator, 0, nullptr, 0, 0},   {Style::Button, 288, nullptr, 189, 0},
    {Style::Button, 289, nullptr, 190, 0},  {Style::Holder, 0, nullptr, 0, 1000},
    {Style::Separator, 0, nullptr, 0, 0},   {Style::DropDown, 290, nullptr, 193, 0},
    {Style::Holder, 0, nullptr, 0, 300},    {Style::DropDown, 291, nullptr, 194, 0},
};

// One button per item kind (button k = kind k).
constexpr ButtonDef kToolbarTools[] = {
    {Style::Button, 469, nullptr, 200, 0}, {Style::Button, 470, nullptr, 201, 0},
    {Style::Button, 471, nullptr, 202, 0}, {Style::Button, 200, nullptr, 203, 0},
    {Style::Button, 0, "WORD", 204, 0},    {Style::Button, 0, "EXCEL", 205, 0},
    {Style::Button, 472, nullptr, 206, 0}, {Style::Button, 0, "FLASH", 207, 0},
    {Style::Button, 473, nullptr, 208, 0}, {Style::Button, 209, nullptr, 209, 0},
    {Style::Button, 210, nullptr, 210, 0}, {Style::Button, 450, nullptr, 450, 0},
    {Style::Button, 477, nullptr, 451, 0}, {Style::Button, 452, nullptr, 452, 0},
    {Style::Button, 0, "PPT", 453, 0},     {Style::Button, 474, nullptr, 454, 0},
    {Style::Button, 475, nullptr, 963, 0}, {Style::Button, 455, nullptr, 456, 0},
    {Style::Button, 476, nullptr, 458, 0}, {Style::Button, 459, nullptr, 460, 0},
};

// The separators take numbers 2 and 4, so the three real buttons are 1, 3 and 5, the numbers
// ToolbarList_ButtonClick tests.
constexpr ButtonDef kToolbarList[] = {
    {Style::Button, 211, nullptr, 0, 0}, {Style::Separator, 0, nullptr, 0, 0},
    {Style::Button, 212, nullptr, 0, 0}, {Style::Separator, 0, nullptr, 0, 0},
    {Style::Button, 213, nullptr, 0, 0},
};

// With caption 0 and no fixed text, captionBar leaves the button text alone here and sets the tool
// tip.
constexpr ButtonDef kToolbarScroll[] = {
    {Style::Button, 0, nullptr, 401, 0},
    {Style::Button, 0, nullptr, 545, 0},
};

// Widths of the five status-bar panels and their tool tips.
constexpr int kPanelTwips[5] = {3000, 2500, 3500, 3000, 9000};
// Tips of panels 1 to 4. The fifth panel's tip is put together in StatusBarList_Info, because the
// version-date text is appended to it.
constexpr int32_t kPanelTips[4] = {197, 810, 198, 199};

// Creates one action per table row and appends to both lists in step, so that index i in actions
// and in tools is button i + 1. Separators and holders append a null to tools; whoever reads that
// list must test for it. The lists are extended, not cleared, so a second call on the same lists
// would break the numbering.
template <size_t N>
void fillBar(QToolBar *bar, const ButtonDef (&defs)[N], QList<QAction *> &actions,
             QList<QToolButton *> &tools, const std::function<void(int)> &click)
{
    for (size_t i = 0; i < N; ++i) {
        const ButtonDef &d = defs[i];
        const int button = int(i) + 1;
        QToolButton *tb = nullptr;
        QAction *a = nullptr;
        switch (d.style) {
        case Style::Separator:
            a = bar->addSeparator();
            break;
        case Style::Holder: {
            auto *gap = new QWidget(bar);
            gap->setFixedWidth(px(d.widthTwips));
            a = bar->addWidget(gap);
            break;
        }
        case Style::Button:
        case Style::DropDown:
            tb = new QToolButton(bar);
            tb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            tb->setAutoRaise(true);
            if (d.fixed)
                tb->setText(QString::fromLatin1(d.fixed));
            // The lambda holds its own copies of the handler and the number, since both the
            // parameter and the loop variable are gone by the time of a click.
            QObject::connect(tb, &QToolButton::clicked, bar, [click, button] { click(button); });
            a = bar->addWidget(tb);
            break;
        }
        // The name is derived from the bar's own, for example ToolbarMenu_5, so the bar's object
        // name has to be set before fillBar is called.
        a->setObjectName(bar->objectName() + QLatin1Char('_') + QString::number(button));
        actions.append(a);
        tools.append(tb);
    }
}

// Writes the texts of the current language over what fillBar made and can be repeated after each
// language switch. A number of 0 leaves the property as it is, which is how fixed captions such as
// WORD survive. The table must be the one the list was filled from, because the two are matched by
// index.
template <size_t N> void captionBar(const ButtonDef (&defs)[N], const QList<QToolButton *> &tools)
{
    for (size_t i = 0; i < N; ++i) {
        QToolButton *tb = tools.value(qsizetype(i));
        if (!tb)
            continue;
        if (defs[i].caption > 0)
            tb->setText(QM_ProPlay_Lang_Text(defs[i].caption));
        if (defs[i].tip > 0)
            tb->setToolTip(QM_ProPlay_Lang_Text(defs[i].tip));
    }
}

// Translates the counted-from-1 button number into a list index. Button 1 is index 0; 0 or a
// number past the end throws, and the message carries the number.
QAction *button(const QList<QAction *> &list, int n)
{
    if (n < 1 || n > list.size())
        throw std::out_of_range("tool-bar button " + std::to_string(n));
    return list.at(n - 1);
}

} // namespace

// ---- Construction -------------------------------------------------------------

QM__MDI::QM__MDI(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("QM__MDI"));
    // The smallest size the main window takes (11000 by 7000 twips).
    setMinimumSize(px(11000), px(7000));
    // The menus come first: buildBars hangs the I_SYS_Play menu on tool button 18 and would have
    // nothing to fetch otherwise.
    menus_ = new Menus(menuBar(), this);
    buildBars();
    buildCentre();
    buildStatusBar();

    // One handler per menu array.
    Menus &m = *menus_;
    m.setHandler(QStringLiteral("I_FILE"), [this](int16_t i) { I_FILE_Click(i); });
    m.setHandler(QStringLiteral("I_FILE_Memo"), [this](int16_t i) {
        // The command is looked up at the moment of the click, not when the handler is bound, so a
        // hook installed after construction still takes effect. The copy in f keeps the callable
        // alive while it runs, even if the hook is replaced meanwhile.
        if (auto f = view().File_Memo_Command)
            f(i);
        else
            Command_NotYet("I_FILE_Memo", i);
    });
    m.setHandler(QStringLiteral("I_EDIT"), [this](int16_t i) { I_EDIT_Click(i); });
    m.setHandler(QStringLiteral("I_EDIT_Show"), [this](int16_t i) { I_EDIT_Show_Click(i); });
    m.setHandler(QStringLiteral("I_SYS_Use"), [this](int16_t i) { I_SYS_Use_Click(i); });
    m.setHandler(QStringLiteral("I_HELP_Language"), [this](int16_t i) { I_HELP_Language_Click(i); });
    m.setHandler(QStringLiteral("I_PLAY_Show"), [this](int16_t i) { I_PLAY_Show_Click(i); });
    m.setHandler(QStringLiteral("I_TOOLS"), [this](int16_t i) { I_TOOLS_Click(i); });
    m.setHandler(QStringLiteral("I_SYS"), [this](int16_t i) { I_SYS_Click(i); });
    m.setHandler(QStringLiteral("I_OPT_MODE"), [this](int16_t i) { I_OPT_MODE_Click(i); });
    m.setHandler(QStringLiteral("I_WIN_LIST"), [this](int16_t i) { I_WIN_LIST_Click(i); });
    m.setHandler(QStringLiteral("I_PLAY"), [this](int16_t i) { I_PLAY_Click(i); });
    // Menu entries count from 0 and tool buttons from 1: entry 4 presses button 5, the WORD
    // button.
    m.setHandler(QStringLiteral("I_EDIT_TOOLS"), [this](int16_t i) { ToolbarTools_ButtonClick(i + 1); });
    m.setHandler(QStringLiteral("I_EDIT_Page"), [this](int16_t i) { I_EDIT_Page_Click(i); });
    m.setHandler(QStringLiteral("I_SYS_Pass"), [this](int16_t i) { I_SYS_Pass_Click(i); });
    m.setHandler(QStringLiteral("I_HELP"), [this](int16_t i) { I_HELP_Click(i); });
    // The play options go to the play control (Command_Later), the
    // presentation entries to the external editors.
    // The presentation program: opened through the external editors, played
    // with the office programs.
    m.setHandler(QStringLiteral("I_TOOLS_Point"), [this](int16_t i) {
        if (i == 0)
            MyPoint_List(ExtEditor_ItemFile());
        else
            Command_NotYet("I_TOOLS_Point", i);
    });
    m.setHandler(QStringLiteral("I_SYS_Play"), [this](int16_t i) { Command_NotYet("I_SYS_Play", i); });
    extEditorHooks().Command_NotYet = [this](const char *array, int16_t i) { Command_NotYet(array, i); };
    // Word, Excel and PowerPoint files open in LibreOffice.
    Office_Install();
    // The effect, display, place, size and table menus.
    MenuCmds_Install(m, [this](const char *array, int16_t i) { Command_NotYet(array, i); });

    // The first callback writes all captions again in the current language, the second brings the
    // zoom list and the status texts up to date. Both capture this window, so the destructor has
    // to unregister it.
    QM_ProPlay_Window_Register(
        this, QStringLiteral("QM__MDI"), [this] { StatusBarList_Info(); }, [this] { LIST_UpDn(); });
}

QM__MDI::~QM__MDI()
{
    // The registration and the hooks hold lambdas with a pointer to this window. They are dropped
    // before the members and child widgets go, so that no other module calls into a half-destroyed
    // window.
    QM_ProPlay_Window_Unregister(this);
    Hooks_Remove();
}

void QM__MDI::buildBars()
{
    // CoolBarMenu: band 1 the main tool bar; bands 2 and 3 on a second row.
    toolbarMenu_ = new QToolBar(this);
    toolbarMenu_->setObjectName(QStringLiteral("ToolbarMenu"));
    toolbarMenu_->setMovable(false);
    toolbarMenu_->setMinimumHeight(px(660));
    addToolBar(Qt::TopToolBarArea, toolbarMenu_);
    fillBar(toolbarMenu_, kToolbarMenu, buttonsMenu_, toolsMenu_,
            [this](int b) { ToolbarMenu_ButtonClick(b); });

    // The page panel in the place holder of button 14, 80 twips from its left edge.
    if (QWidget *holder = toolbarMenu_->widgetForAction(buttonsMenu_.at(13))) {
        pageNo_ = new QLabel(holder);
        pageNo_->setObjectName(QStringLiteral("SSpPageNo"));
        pageNo_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pageNo_->setAlignment(Qt::AlignCenter);
        pageNo_->setFont(QFont(QStringLiteral("Arial"), 11));
        // In pixels this is x = 5, y = 4, width 67 - 5 = 62 and height 44 - 8 = 36. The label is
        // placed by hand inside the holder, which has no layout, so it does not grow with a longer
        // page text.
        pageNo_->setGeometry(px(80), 4, px(1000) - px(80), px(660) - 8);
    }
    // Button 16 drops down two entries; the arrow of button 18 opens the play options.
    if (QToolButton *demo = toolsMenu_.at(15)) {
        auto *drop = new QMenu(demo);
        for (int e = 1; e <= 2; ++e) {
            QAction *a = drop->addAction(QString());
            // The two entries stay without text here; StatusBarList_Info fills them by their
            // position in the menu, so their order must stay as it is.
            a->setObjectName(QStringLiteral("ToolbarMenu_16_%1").arg(e));
            connect(a, &QAction::triggered, this, [this, e] { ToolbarMenu_ButtonMenuClick(e); });
        }
        demo->setMenu(drop);
        // In this popup mode the arrow opens the menu while a click on the button itself still
        // emits clicked and reaches ToolbarMenu_ButtonClick.
        demo->setPopupMode(QToolButton::MenuButtonPopup);
    }
    if (QToolButton *play = toolsMenu_.at(17)) {
        play->setMenu(menus_->menu(QStringLiteral("I_SYS_Play")));
        play->setPopupMode(QToolButton::MenuButtonPopup);
    }

    // Right of the buttons: the zoom list, the screen list and the about picture,
    // each 100 twips apart, the picture 500 twips inside the right edge.
    auto *stretch = new QWidget(toolbarMenu_);
    // The expanding empty widget takes the free width of the bar and so pushes the lists and the
    // picture to the right edge.
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbarMenu_->addWidget(stretch);
    comboPlay_ = new QComboBox(toolbarMenu_);
    comboPlay_->setObjectName(QStringLiteral("ComboPlay"));
    comboPlay_->setFont(QFont(QStringLiteral("Arial"), 10));
    toolbarMenu_->addWidget(comboPlay_);
    auto *gap1 = new QWidget(toolbarMenu_);
    gap1->setFixedWidth(px(100));
    toolbarMenu_->addWidget(gap1);
    comboScreen_ = new QComboBox(toolbarMenu_);
    comboScreen_->setObjectName(QStringLiteral("ComboScreen"));
    comboScreen_->setFont(QFont(QStringLiteral("Arial"), 10));
    comboScreen_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    toolbarMenu_->addWidget(comboScreen_);
    auto *gap2 = new QWidget(toolbarMenu_);
    gap2->setFixedWidth(px(100));
    toolbarMenu_->addWidget(gap2);
    picAbout_ = new QLabel(toolbarMenu_);
    picAbout_->setObjectName(QStringLiteral("PicAbout"));
    picAbout_->setFixedSize(32, 32);
    picAbout_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // A QLabel has no click signal; eventFilter turns the mouse release on it into PicAbout_Click.
    picAbout_->installEventFilter(this);
    toolbarMenu_->addWidget(picAbout_);
    auto *gap3 = new QWidget(toolbarMenu_);
    gap3->setFixedWidth(px(500));
    toolbarMenu_->addWidget(gap3);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so InitMode,
    // LIST_UpDn and Screen_List can select an entry without starting the command behind it.
    connect(comboPlay_, &QComboBox::activated, this, [this] { ComboPlay_Click(); });
    connect(comboScreen_, &QComboBox::activated, this, [this] { ComboScreen_Click(); });

    addToolBarBreak(Qt::TopToolBarArea);
    toolbarTools_ = new QToolBar(this);
    toolbarTools_->setObjectName(QStringLiteral("ToolbarTools"));
    toolbarTools_->setMovable(false);
    toolbarTools_->setMinimumHeight(px(600));
    addToolBar(Qt::TopToolBarArea, toolbarTools_);
    fillBar(toolbarTools_, kToolbarTools, buttonsTools_, toolsTools_,
            [this](int b) { ToolbarTools_ButtonClick(b); });
    // The list index is one less than the button number. InitMode_Menu later hides button 11 as
    // well, whereas button 20 is outside the kinds it handles and keeps the state set here.
    buttonsTools_.at(10)->setEnabled(false); // kind 11
    buttonsTools_.at(19)->setVisible(false); // kind 20

    toolbarList_ = new QToolBar(this);
    toolbarList_->setObjectName(QStringLiteral("ToolbarList"));
    toolbarList_->setMovable(false);
    toolbarList_->setMinimumHeight(px(600));
    addToolBar(Qt::TopToolBarArea, toolbarList_);
    fillBar(toolbarList_, kToolbarList, buttonsList_, toolsList_,
            [this](int b) { ToolbarList_ButtonClick(b); });

    // A right click on a tool bar pops up the Edit menu's tool-bar entries,
    // unless the customer variant hides the tool bars.
    for (QToolBar *bar : {toolbarMenu_, toolbarTools_, toolbarList_}) {
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(bar, &QWidget::customContextMenuRequested, this, [this, bar](const QPoint &at) {
            if (variant().Sys_VariantFlags[4] != 1)
                menus_->menu(QStringLiteral("I_EDIT_Show"))->popup(bar->mapToGlobal(at));
        });
    }
    // The filter picks up the double click on the bar, which eventFilter passes to
    // ToolbarMenu_DblClick.
    toolbarMenu_->installEventFilter(this);
}

void QM__MDI::buildCentre()
{
    auto *frame = new QWidget(this);
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    centre_ = new QWidget(frame);
    centre_->setObjectName(QStringLiteral("Workspace"));
    // A plain QWidget does not fill its own background, so without this the dark palette role set
    // next would have no visible effect.
    centre_->setAutoFillBackground(true);
    centre_->setBackgroundRole(QPalette::Dark);
    // The workspace is a plain widget without handlers of its own: its presses and double clicks
    // reach the window through eventFilter.
    centre_->installEventFilter(this);
    grid->addWidget(centre_, 0, 0);

    // PicScroll(1): the strip along the right edge, 300 twips wide.
    picScroll1_ = new QWidget(frame);
    picScroll1_->setObjectName(QStringLiteral("PicScroll1"));
    picScroll1_->setFixedWidth(px(300));
    auto *vbox = new QHBoxLayout(picScroll1_);
    vbox->setContentsMargins(0, 0, 0, 0);
    vScroll_ = new QScrollBar(Qt::Vertical, picScroll1_);
    vScroll_->setObjectName(QStringLiteral("VScroll_MDI"));
    vbox->addWidget(vScroll_);
    grid->addWidget(picScroll1_, 0, 1);

    // PicScroll(0): the strip along the bottom, 300 twips high, initially hidden.
    picScroll0_ = new QWidget(frame);
    picScroll0_->setObjectName(QStringLiteral("PicScroll0"));
    picScroll0_->setFixedHeight(px(300));
    auto *hbox = new QHBoxLayout(picScroll0_);
    hbox->setContentsMargins(px(105), 0, 0, 0);
    hbox->setSpacing(px(100));
    toolbarScroll_ = new QToolBar(picScroll0_);
    toolbarScroll_->setObjectName(QStringLiteral("ToolbarScroll"));
    toolbarScroll_->setIconSize(QSize(12, 12));
    fillBar(toolbarScroll_, kToolbarScroll, buttonsScroll_, toolsScroll_,
            [this](int b) { ToolbarScroll_ButtonClick(b); });
    // fillBar gave each button its text under the icon; in a strip of 20 pixels there is no room
    // for that.
    for (QToolButton *tb : toolsScroll_)
        tb->setToolButtonStyle(Qt::ToolButtonIconOnly);
    hbox->addWidget(toolbarScroll_);
    hScroll_ = new QScrollBar(Qt::Horizontal, picScroll0_);
    hScroll_->setObjectName(QStringLiteral("HScroll_MDI"));
    hbox->addWidget(hScroll_, 1);
    // The bottom strip spans both columns, so it runs on below the right strip and the right strip
    // ends above it.
    grid->addWidget(picScroll0_, 1, 0, 1, 2);
    picScroll0_->hide();
    // The workspace takes all the room the strips leave, shown or hidden.
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);

    // Unlike activated, valueChanged is also emitted when the program sets the range or the value.
    // The handlers therefore return while Sys_Loading is 0, the state in which IDD_QM_Opt_Tools
    // sets up the bars.
    connect(hScroll_, &QScrollBar::valueChanged, this, [this] { HScroll_MDI_Change(); });
    connect(vScroll_, &QScrollBar::valueChanged, this, [this] { VScroll_MDI_Change(); });
    setCentralWidget(frame);
}

void QM__MDI::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBarList"));
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < 5; ++i) {
        auto *l = new QLabel(bar);
        l->setObjectName(QStringLiteral("StatusBarList_%1").arg(i + 1));
        // Panels 1-4 are as wide as their design or their text, whichever
        // is wider, so that no text runs under its neighbour in any
        // language; the last one takes the room left, down to nothing.
        if (i < 4) {
            l->setMinimumWidth(px(kPanelTwips[i]));
            l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        } else {
            l->setMinimumWidth(0);
            l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        }
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Without tracking, a label receives mouse moves with a button held down and no others,
        // and eventFilter could not tell when the pointer enters the icon area.
        l->setMouseTracking(true);
        l->installEventFilter(this);
        bar->addWidget(l, i == 4 ? 1 : 0);
        panels_[i] = l;
    }
}

// ---- Hooks ----------------------------------------------------------------------

void QM__MDI::Hooks_Install()
{
    // The screen tables' re-size: the windows of the screens above the new
    // count go, those of the others stay; missing ones are made.
    ScreenTables &t = screenTables();
    // Resize_Tables is a list that each call would extend, so the flag keeps a second call or a
    // second main window from adding the step again. The lambda captures nothing and may outlive
    // this window.
    if (!screenWindows().Resize_Installed) {
        screenWindows().Resize_Installed = true;
        t.Resize_Tables.push_back([](int16_t n) {
            screens::Screen_FormPlaying_Redim(n);
            Screen_FormPlay_Redim(n);
        });
    }
    // Both getters create or fetch on demand, so calling them is enough to make the windows exist.
    // Screen 0 is left out because both throw for it.
    t.Screen_CreateWindows = [this](int16_t s) {
        if (s >= 1) {
            Form_Playing(s);
            Form_Play(s);
        }
    };
    // What the play-out windows ask of the main window.
    screens::ScreensState &sc = screens::screens();
    sc.I_PLAY_Click = [this](int16_t i) { I_PLAY_Click(i); };
    // The exit command is read from view() at the time of the call, so installing it further down,
    // or replacing it later, still works.
    sc.IDD_EXIT_Click = [] {
        if (auto exit = view().IDD_EXIT_Click)
            exit();
    };
    // The renderer's forms are the canvas and the play-out window of their
    // screen: both paint the window controls, and a form that changed asks
    // its window for a repaint.
    sc.Playing_PaintControls = [](int16_t s, QPainter &p, const QRect &exposed) {
        QM_Render_Paint_PlayOut(s, p, exposed);
    };
    RenderHooks &rh = renderState().hooks;
    rh.Form_Created = [this](ControlForm &form) {
        // Form_Play and the play-out getter may throw, and a form without a window is a valid
        // state: the exception ends here as a null widget instead of reaching the renderer.
        try {
            form.widget = form.kind == Form_Canvas ? static_cast<QWidget *>(Form_Play(form.screen))
                                                   : screens::Screen_FormPlaying(form.screen);
        } catch (const std::exception &) {
            form.widget = nullptr; // screen 0, or no window system: no window
        }
    };
    rh.Form_Update = [](ControlForm &form) {
        // The window is asked for again on each update and stored anew in the form, so a widget
        // remembered from an earlier time is not used after the screens were made again.
        QWidget *w = Form_Window(form.screen, form.kind);
        form.widget = w;
        if (w)
            w->update();
    };
    // Installed where nothing stands yet, so a replacement put in beforehand keeps its place. The
    // same rule applies to Screen_Size, Ask_YesNo, the recent-file command and the exit command.
    if (!view().QM_Program_Screen_Show)
        view().QM_Program_Screen_Show = [](int16_t s) { QM_Program_Screen_Show(s); };
    LayoutHooks &h = layoutHooks();
    h.Win_PageList = [this](int16_t s) { Win_PageList(s); };
    h.Caption_Set = [this](const QString &path) { Caption_Set(path); };
    if (!h.Screen_Size) {
        // The size comes from the configuration record of the screen, not from a window, so it can
        // be had before any window exists; at() throws for a screen that has no record.
        h.Screen_Size = [](int16_t s) {
            const ScreenRecord &r = cfg().Screen_Rec.at(s);
            return QSize(r.Width, r.Height);
        };
    }
    h.Tools_Add_TreePage = [](int16_t s) {
        if (auto f = view().Tools_Add_TreePage)
            f(s);
    };
    h.TreeViewPage_NodeClick = [] {
        if (auto f = view().TreeViewPage_NodeClick)
            f();
    };
    if (!h.Ask_YesNo) {
        // Remembers that the question box is this window's own. Hooks_Remove clears the hook in
        // that case and leaves one installed by somebody else alone.
        askInstalled_ = true;
        h.Ask_YesNo = [this](const QString &text, const QString &title) {
            return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::No) == QMessageBox::Yes;
        };
    }
    Hooks_Install_Sequences();

    // The language switch: before the windows are re-captioned the titles are
    // built again (they head the caption and the about line), the recent
    // documents reloaded and the tool-bar entry hidden again by the variant.
    lang().beforeRecaption = [this] {
        if (auto reset = view().Opt_Caches_Reset)
            reset();
        // The marquee heads with the version-date text: the new language's first.
        QM__MDI_DateText_Set();
        SYS_NameQM_List();
        if (variant().Sys_VariantFlags[4] == 1)
            menus_->setVisible(QStringLiteral("I_EDIT"), 13, false);
        // Mode 0 reads the list from the INI and sets the menu entries again; the file name is not
        // used in that mode.
        QM__MDI_File_Memo_List(0, QString());
    };
}

// Second half of Hooks_Install: callbacks for the start-up, the file commands and the shut-down.
// The start-up decides the order of its steps; each callback here does one of them on this window.
void QM__MDI::Hooks_Install_Sequences()
{
    // The start-up's steps that act on the window.
    StartupHooks &st = startupHooks();
    st.Menus_HideInitial = [this] { Menus_HideInitial(); };
    st.StatusBarList_Info = [this] { StatusBarList_Info(); };
    st.Screen_Add = [this](int16_t mode) { Screen_Add(mode); };
    st.Options_Show = [this] { Options_Show(); };
    st.InitMode = [this] { InitMode(); };
    st.Variant_Menus = [this] { Variant_Menus(); };
    st.I_SYS_Use_Click = [this](int16_t level) { I_SYS_Use_Click(level); };
    st.Window_Place = [this](const QRect &r, bool maximised) {
        // An empty rectangle means that no place was kept. The geometry is set before the window
        // state, so that a maximised window has a normal size to go back to.
        if (r.width() > 0 && r.height() > 0)
            setGeometry(r);
        else
            setGeometry(Window_FirstPlace());
        setWindowState(maximised ? Qt::WindowMaximized : Qt::WindowNoState);
    };
    st.Window_Show = [this] { show(); };
    st.Form_Play_Show = [this](int16_t s) { Form_Play(s)->show(); };
    st.Screen_List = [this] { Screen_List(); };
    st.Window_Minimise = [this] { setWindowState(windowState() | Qt::WindowMinimized); };
    st.Toolbar_Refresh = [this] { toolbarMenu_->update(); };

    // The file commands' boxes, dialogs and recent entries.
    FileHooks &fh = fileHooks();
    fh.Ask = [this](const Question &q) {
        // An exit that nobody asked for takes the question's default.
        if (Exit_Box_Logged(q.text, q.title))
            return q.defaultAnswer;
        // The buttons are added one by one to keep their pointers, since the answer is found by
        // comparing the clicked button with them.
        QMessageBox box(QMessageBox::Question, q.title, q.text, QMessageBox::NoButton, this);
        QAbstractButton *yes = box.addButton(QMessageBox::Yes);
        QAbstractButton *no = box.addButton(QMessageBox::No);
        QAbstractButton *cancel =
            q.buttons == Buttons::YesNoCancel ? box.addButton(QMessageBox::Cancel) : nullptr;
        // A default of Cancel in a box that has no Cancel button gives a null pointer here, and No
        // then takes its place as the default.
        QAbstractButton *def = q.defaultAnswer == Answer::Yes  ? yes
                               : q.defaultAnswer == Answer::No ? no
                                                               : cancel;
        box.setDefaultButton(qobject_cast<QPushButton *>(def ? def : no));
        // Escape and the close box need a button to stand for: Cancel where there is one, else No.
        // Either way the command that asked does not take it for a Yes.
        box.setEscapeButton(cancel ? cancel : no);
        box.exec();
        QAbstractButton *got = box.clickedButton();
        // Anything that is neither Yes nor No counts as Cancel, or as No in a box without Cancel,
        // so the caller does not get an answer it did not offer.
        return got == yes ? Answer::Yes : got == no ? Answer::No : (cancel ? Answer::Cancel : Answer::No);
    };
    fh.Dialog = [this](const FileDialog &d) -> std::optional<QString> {
        // Start directory and proposed name become one path. With directory /a and name b.zpp the
        // dialog starts at /a/b.zpp; with no directory the name stands alone, and filePath leaves
        // an absolute name as it is.
        QString start = d.initDir;
        if (!d.fileName.isEmpty())
            start = start.isEmpty() ? d.fileName : QDir(start).filePath(d.fileName);
        const QString filter = File_FilterToQt(d.filter);
        if (!d.save) {
            const QString path = QFileDialog::getOpenFileName(this, d.title, start, filter);
            if (path.isEmpty())
                return std::nullopt;
            return path;
        }
        // A name typed without an extension gets the document's.
        QFileDialog dialog(this, d.title, start, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The dialog object is used for saving because the default suffix has to be set on it; the
        // static function used for opening offers no way to do so.
        dialog.setDefaultSuffix(d.defaultExt);
        if (!d.fileName.isEmpty())
            dialog.selectFile(start);
        // Cancelling and accepting without a file both come back as no path, so the caller has one
        // case to handle.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    };
    fh.Message = [this](const QString &text, const QString &title, int32_t style) {
        if (Exit_Box_Logged(text, title))
            return;
        // The icon is coded in bits 4 to 6 of the style, and the mask 0x70 drops the button bits
        // below them. A style of 33, for example, leaves 32, the question icon. The box shows OK
        // whatever buttons the style names.
        const int32_t icon = style & 0x70;
        const QMessageBox::Icon i = icon == MB_Stop          ? QMessageBox::Critical
                                    : icon == MB_Warning     ? QMessageBox::Warning
                                    : icon == MB_Information ? QMessageBox::Information
                                    : icon == 32             ? QMessageBox::Question
                                                             : QMessageBox::NoIcon;
        QMessageBox(i, title, text, QMessageBox::Ok, this).exec();
    };
    fh.Memo_Entry = [this](int16_t entry, const QString &caption, bool visible) {
        // Entry counts from 0 to 8 and matches the index in the submenu, which I_FILE_Memo_Click
        // later receives when the user picks that entry.
        QAction *a = menus_->entry(QStringLiteral("I_FILE_Memo"), entry);
        a->setText(caption);
        a->setVisible(visible);
    };
    ViewState &v = view();
    // This comes before QM_FileCmds_Install, which fills the commands that are still empty.
    if (!v.File_Memo_Command)
        v.File_Memo_Command = [](int16_t i) { I_FILE_Memo_Click(i); };
    QM_FileCmds_Install();

    // The shut-down takes the window's place and state.
    exitHooks().Window_State = [this] {
        WindowState w;
        // Minimised is tested first, because a window can be minimised and maximised at once and
        // then counts as 1. The values are 0 normal, 1 minimised and 2 maximised.
        w.state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
        // The normal geometry is the place outside the maximised or minimised state, the one worth
        // keeping for the next start. Where Qt knows none, the current geometry stands in.
        w.normal = normalGeometry().isValid() ? normalGeometry() : geometry();
        return w;
    };
    if (!v.IDD_EXIT_Click)
        v.IDD_EXIT_Click = [] { IDD_EXIT_Click(); };
}

QRect QM__MDI::Window_FirstPlace() const
{
    // Our own rule: with no place kept (a first start) the window takes
    // nine tenths of the free area of the display it starts on, centred, so
    // that the tree editor, the canvas and the property dialog all show;
    // never less than its smallest size, never more than the free area.
    const QScreen *on = screen() ? screen() : QGuiApplication::primaryScreen();
    // Without a display there is nothing to measure, so the window keeps the geometry it has.
    if (!on)
        return geometry();
    const QRect free = on->availableGeometry();
    const QSize least = minimumSize();
    QSize size(free.width() * 9 / 10, free.height() * 9 / 10);
    // The order matters, as the last limit wins. A free area of 1920 by 1040 gives 1728 by 936.
    // One of 700 by 400 gives 630 by 360, is raised to the smallest size of 733 by 467 and then
    // cut back to 700 by 400, so the window is not placed beyond the display.
    size = size.expandedTo(least).boundedTo(free.size());
    QRect r(QPoint(0, 0), size);
    r.moveCenter(free.center());
    return r;
}

void QM__MDI::Hooks_Remove()
{
    // Only what captures this window.
    screenTables().Screen_CreateWindows = nullptr;
    renderState().hooks.Form_Created = nullptr;
    // The canvases go with this window: their forms keep no pointer to them.
    for (const auto &sr : renderState().screens)
        if (sr && sr->forms[Form_Canvas])
            sr->forms[Form_Canvas]->widget = nullptr;
    screens::screens().I_PLAY_Click = nullptr;
    LayoutHooks &h = layoutHooks();
    h.Win_PageList = nullptr;
    h.Caption_Set = nullptr;
    if (askInstalled_)
        h.Ask_YesNo = nullptr;
    StartupHooks &st = startupHooks();
    // These callbacks share the type void() and can be cleared in one loop; the ones below take
    // parameters and need a line each. A new start-up callback that captures this window has to be
    // added here too.
    for (std::function<void()> *f :
         {&st.Menus_HideInitial, &st.StatusBarList_Info, &st.Options_Show, &st.InitMode, &st.Variant_Menus,
          &st.Window_Show, &st.Screen_List, &st.Window_Minimise, &st.Toolbar_Refresh})
        *f = nullptr;
    st.Screen_Add = nullptr;
    st.I_SYS_Use_Click = nullptr;
    st.Window_Place = nullptr;
    st.Form_Play_Show = nullptr;
    FileHooks &fh = fileHooks();
    fh.Ask = nullptr;
    fh.Dialog = nullptr;
    fh.Message = nullptr;
    fh.Memo_Entry = nullptr;
    exitHooks().Window_State = nullptr;
    lang().beforeRecaption = nullptr;
}

// ---- Texts ----------------------------------------------------------------------

void QM__MDI::StatusBarList_Info()
{
    // Runs for each change of language as well, so each step has to be repeatable. The
    // version-date text is set first because the tip of panel 5 uses it, and the menu texts go in
    // one call before the bars. An exception ends the remaining steps and is shown to the user.
    try {
        // 1-2. The version-date text and the caption.
        QM__MDI_DateText_Set();
        Caption_Set(qm::layout().Sys_FileName);
        // 3-5. Menu texts, the fixed hides and disables, the language mark.
        menus_->Texts_Apply(lang().Sys_LangNo);
        // 6. Tool bars.
        captionBar(kToolbarMenu, toolsMenu_);
        if (QToolButton *demo = toolsMenu_.at(15)) {
            // The entries are found by position, in the order buildBars added them: text 191
            // belongs to entry 1, text 192 to entry 2.
            const QList<QAction *> drop = demo->menu()->actions();
            drop.at(0)->setText(QM_ProPlay_Lang_Text(191));
            drop.at(1)->setText(QM_ProPlay_Lang_Text(192));
        }
        captionBar(kToolbarTools, toolsTools_);
        captionBar(kToolbarList, toolsList_);
        captionBar(kToolbarScroll, toolsScroll_);
        // 7. Tool tips of the controls and the panels.
        pageNo_->setToolTip(QM_ProPlay_Lang_Text(195));
        picAbout_->setToolTip(QM_ProPlay_Lang_Text(196));
        for (int i = 0; i < 4; ++i)
            panels_[i]->setToolTip(QM_ProPlay_Lang_Text(kPanelTips[i]));
        panels_[4]->setToolTip(QM_ProPlay_Lang_Text(811) + QStringLiteral(" - ") + variant().Sys_DateText);
        comboScreen_->setToolTip(QM_ProPlay_Lang_Text(270));
        comboPlay_->setToolTip(QM_ProPlay_Lang_Text(271));
        // 8. Fonts of the status bar and the screen list.
        const QString family = lang().Sys_FontName;
        // An empty family name leaves the fonts alone. Otherwise the family alone is exchanged on
        // a copy of the present font, so size and weight stay as they were.
        if (!family.isEmpty()) {
            QFont f = statusBar()->font();
            f.setFamily(family);
            statusBar()->setFont(f);
            QFont c = comboScreen_->font();
            c.setFamily(family);
            comboScreen_->setFont(c);
        }
    } catch (const std::exception &e) {
        Error_Show(e);
    }
}

// The path is shown as given and is not checked or stored here; callers pass Sys_FileName after
// they have changed it.
void QM__MDI::Caption_Set(const QString &path)
{
    setWindowTitle(variant().Sys_CaptionHead + path);
}

// Follows a zoom changed elsewhere: the zoom list is moved to the entry with the text of
// Play_Zoom, and a zoom that is not in the list leaves the selection unchanged. The status texts
// are written in edit mode.
void QM__MDI::LIST_UpDn()
{
    try {
        const int i = comboPlay_->findText(Zoom_Text(sys().Play_Zoom));
        if (i >= 0)
            comboPlay_->setCurrentIndex(i);
        if (Sys_EditMode() == 1)
            StatusBar_Texts();
    } catch (const std::exception &e) {
        Error_Show(e);
    }
}

// Fills panels 1 to 4, whose indices are one less than their numbers. The fifth panel is not
// written here. Exceptions pass through to the callers, which show them.
void QM__MDI::StatusBar_Texts()
{
    for (int p = 1; p <= 4; ++p)
        panels_[p - 1]->setText(PageList_StatusText(p));
}

// The variant of the update for callers outside the window: it does nothing while a play is shown
// or outside edit mode, so frequent calls cost little then.
void QM__MDI::StatusBar_Refresh()
{
    if (sys().Play_Showing == 1 || Sys_EditMode() != 1)
        return;
    try {
        StatusBar_Texts();
    } catch (const std::exception &e) {
        Error_Show(e);
    }
}

void qm::mainwin::MDI_StatusBar_Refresh()
{
    // With a plain QCoreApplication, as in a run without a window system, there are no widgets to
    // list, so the call ends here without effect.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QM__MDI *>(w))
            m->StatusBar_Refresh();
}

// Common end of the catch blocks in this window: an exception becomes a warning box under the
// title text 1, and the event loop goes on. An exception that left a Qt slot would not be handled
// by Qt.
void QM__MDI::Error_Show(const std::exception &e)
{
    QM_ProPlay_MsgBox_Info(QString::fromLocal8Bit(e.what()), MB_Warning, QM_ProPlay_Lang_Text(1));
}

void QM__MDI::Command_NotYet(const char *array, int16_t index)
{
    // Command_Later has the first say and returns true when it took the command. When it declines
    // or is not set, NotYet_Seen is told the array and the entry, and nothing else happens.
    if (Command_Later && Command_Later(array, index))
        return;
    // The commands that come with their windows and dialogs, by what brings
    // them (array or opener, entry). Every other entry of the window runs
    // its command here or in the module it calls. The tree editor takes
    // I_EDIT 3-5, I_OPT_MODE 3-5 and I_WIN_LIST 0 (status panel 2) and 8-10
    // through Command_Later (editor/tree/install.h).
    //   layout editor (property and item editors, apply dialog, page
    //     timing): I_EDIT 12; I_EDIT_Page 2-4; I_OPT_MODE 8; ToolbarTools
    //     1-20 (and I_EDIT_TOOLS 0-19, which press them); IDD_QM_Opt_Mode 0
    //     (I_EDIT_Page 0, I_OPT_MODE 1, I_WIN_LIST 13, status panel 3,
    //     scroll button 2, a double click on the workspace); IDD_QM_Apply 0
    //     (I_EDIT 11, I_WIN_LIST 6);
    //   templates: I_OPT_MODE 7 (page template gallery);
    //   consoles: I_TOOLS 1 (notice manager; tool button 9), 3 (media
    //     player), 4 (queue calling), 5 (score console); I_PLAY_Show 0-5;
    //     I_SYS 0 in work modes 7, 8 and 9 (the console's own play);
    //     I_FILE 5 (U-disk export) until the export installs its hook;
    //   settings (settings, screen test, display functions, LED controller):
    //     IDD_QM_Sys 0 (I_SYS 7, tool button 6, status panel 1), IDD_QM_Test
    //     0 (I_SYS 13), IDD_QM_WorkInfo 0 (I_SYS 14), I_SYS 15;
    //   logs and users (user manager, logs, about, update): IDD_QM_PassUser
    //     0 (I_SYS 10), IDD_QM_SysLog 0 (I_HELP 7 but variant 24),
    //     I_HELP 7 (variant 24), IDD_QM_About 0 (I_HELP 1, PicAbout, status
    //     panel 5), IDD_QM_Update 0 (I_HELP 5), 1 (status panel 4),
    //     StatusBarList 5 (the advertising window of variant 2);
    //   layout editor, page tree: I_WIN_Place 11-14 (layer order, after
    //     the selection marks are set); table editors: IDD_FILE_TABLE 0,
    //     IDD_FILE_TABLE_List 0-1, IDD_FILE_TABLE_Show 0, 1, 3-6 (while a
    //     table or database editor is open);
    //   office programs (presentations): I_TOOLS_Point 2 (play a
    //     presentation);
    //   file chooser: SSCmdPic 0 (the background picture's choice).
    // The dialog openers ask the operator check first; a refused check ends
    // the command before it gets here.
    if (auto seen = menuHooks().NotYet_Seen)
        seen(array, index);
}

// ---- Start-up helpers -------------------------------------------------------------

void QM__MDI::InitMode()
{
    SysGlobals &g = sys();
    ViewState &v = view();
    ConfigState &c = cfg();
    try {
        // From here to the end of the method the zoom list is being filled, so the handlers are
        // told to stand still; the value -1 after the catch block opens them again, even when a
        // step threw.
        g.Sys_Loading = 0;
        comboPlay_->clear();
        comboPlay_->addItems(Zoom_ListTexts());
        menus_->setChecked(QStringLiteral("I_SYS_Play"), 0, c.Opt_TopMost == 1);
        menus_->setChecked(QStringLiteral("I_SYS_Play"), 1, c.Opt_NoInsert == 1);
        menus_->setChecked(QStringLiteral("I_SYS_Play"), 2, c.Opt_HidePlayer == 1);
        menus_->setChecked(QStringLiteral("I_SYS_Play"), 3, c.Opt_BackPlay == 1);
        const int32_t mode = g.Sys_WorkMode;
        // The auto-play choice is kept per work mode, so the mode is checked against the array
        // before it is used as an index; a mode outside it leaves the entry unchecked.
        menus_->setChecked(QStringLiteral("I_SYS_Play"), 5,
                           mode >= 0 && size_t(mode) < c.Opt_AutoPlay.size() &&
                               c.Opt_AutoPlay[size_t(mode)] == 1);
        menus_->setChecked(QStringLiteral("I_SYS_Play"), 6, c.Opt_Power == 1);
        v.Play_ScaleNet = 1.0f;
        // In work mode 4 a separate scale is read from the four columns at 66. A missing, zero or
        // negative value counts as 1, and in other modes the scale stays at the 1 set above.
        if (mode == 4) {
            const double s = textValue(columns(c.OptionString, 66, 4));
            v.Play_ScaleNet = s > 0 ? float(s) : 1.0f;
        }
        double z = textValue(columns(c.OptionString, 60, 4));
        // Written as not greater than zero, so that a value that is no number is caught along with
        // zero and negatives. Outside edit mode the stored zoom is passed over and 1 is used.
        if (!(z > 0) || Sys_EditMode() != 1)
            z = 1.0;
        g.Play_Zoom = float(z);
        int i = comboPlay_->findText(Zoom_Text(z));
        // The stored zoom must be one the list offers. Otherwise both the value and the selection
        // fall back to 100%, so that the list and Play_Zoom do not disagree.
        if (i < 0) {
            g.Play_Zoom = 1.0f;
            i = comboPlay_->findText(QStringLiteral("100%"));
        }
        comboPlay_->setCurrentIndex(i);
        v.Play_SavedZoom = g.Play_Zoom;
    } catch (const std::exception &e) {
        Error_Show(e);
    }
    g.Sys_Loading = -1;
    // Entry 10 stands for tool button 11, which buildBars disables too.
    menus_->setEnabled(QStringLiteral("I_EDIT_TOOLS"), 10, false);
}

// Turns the user level into what can be seen and pressed. f[0] holds at each level, f[1] from
// level 1 and f[2] from level 2; any value other than 0, 1 and 2 gets both as well. At level 1,
// for instance, the WORD and EXCEL buttons (5 and 6) are hidden while button 14 is shown.
void QM__MDI::InitMode_Menu()
{
    try {
        const int16_t level = cfg().Opt_UserLevel;
        // The initialiser sets the first element to true and the others to false, which is the
        // state for level 0.
        bool f[11] = {true};
        if (level == 1) {
            f[1] = f[5] = true;
        } else if (level == 2) {
            f[1] = f[2] = f[5] = true;
        } else if (level != 0) {
            for (int k = 1; k <= 5; ++k)
                f[k] = true;
        }
        Menus &m = *menus_;
        const QString tools = QStringLiteral("I_EDIT_TOOLS");
        // A tool button and its menu entry go together: kind k is button k and entry k - 1, so the
        // tool bar and the menu offer the same kinds.
        auto kind = [&](int k, bool on) {
            button(buttonsTools_, k)->setVisible(on);
            m.setVisible(tools, k - 1, on);
        };
        m.setVisible(QStringLiteral("CM_MENU"), 1, f[1]);
        m.setVisible(QStringLiteral("CM_MENU"), 2, f[1]);
        button(buttonsMenu_, 9)->setEnabled(f[2]);
        button(buttonsMenu_, 10)->setEnabled(f[2]);
        kind(5, f[2]);
        kind(6, f[2]);
        kind(7, f[0]);
        kind(8, f[2]);
        kind(9, f[2]);
        kind(10, f[0]);
        kind(11, false);
        for (int k = 12; k <= 19; ++k)
            kind(k, f[2]);
        // These three come after the loop on purpose. The loop has just set them by f[2], and they
        // need f[1] alone, so at level 1 they are switched back on.
        kind(14, f[1]);
        kind(18, f[1]);
        kind(19, f[1]);
        m.setEnabled(QStringLiteral("I_OPT_MODE"), 7, f[0]);
        m.setEnabled(QStringLiteral("I_OPT_MODE"), 8, f[0]);
        m.setEnabled(QStringLiteral("I_WIN_LIST"), 6, f[0]);
        m.setVisible(QStringLiteral("I_WIN_LIST"), 4, f[0]);
        m.setVisible(QStringLiteral("I_WIN_LIST"), 5, f[0]);
        // Applied last, so that the user's own choice to hide the common buttons or the tool bars
        // still holds after a change of level.
        InitMode_EditShow(0);
        InitMode_EditShow(1);
    } catch (const std::exception &e) {
        Error_Show(e);
    }
}

// A 1 in column 122 (common buttons) or 123 (the two lower tool bars) of the option string means
// hidden. A blank or any other character means shown, so an option string without that column
// shows everything. Buttons 6 to 10 include the separator at 8, which goes with its neighbours.
void QM__MDI::InitMode_EditShow(int16_t index)
{
    const bool show = columns(cfg().OptionString, 122 + index, 1) != QLatin1String("1");
    if (index == 0) {
        for (int b = 6; b <= 10; ++b)
            button(buttonsMenu_, b)->setVisible(show);
    } else if (index == 1) {
        toolbarTools_->setVisible(show);
        toolbarList_->setVisible(show);
    }
}

// Hides the entries that belong to particular variants, and menus 5 to 9 of the top row.
// Variant_Menus shows some of them again, for example I_SYS 14 in variants 18 and 20, so this has
// to run before it.
void QM__MDI::Menus_HideInitial()
{
    Menus &m = *menus_;
    m.setVisible(QStringLiteral("I_HELP"), 6, false);
    m.setVisible(QStringLiteral("I_SYS"), 14, false);
    m.setVisible(QStringLiteral("I_SYS"), 15, false);
    for (int i = 5; i <= 9; ++i)
        m.setVisible(QStringLiteral("CM_MENU"), i, false);
}

// The flags take entries away and the variant number adds or renames some. Each flag acts when it
// is 1 and otherwise leaves the entry untouched, so nothing is enabled again here. The new texts
// of variant 17 are written straight into the entries, which means they have to come after the
// general menu texts.
void QM__MDI::Variant_Menus()
{
    try {
        Menus &m = *menus_;
        const VariantState &v = variant();
        if (v.Sys_NoHelp == 1)
            m.setEnabled(QStringLiteral("I_HELP"), 0, false);
        if (v.Sys_NoAbout == 1) {
            m.setEnabled(QStringLiteral("I_HELP"), 1, false);
            picAbout_->setEnabled(false);
        }
        if (v.Sys_NoUserLevels == 1) {
            for (int i = 0; i <= 2; ++i)
                m.setEnabled(QStringLiteral("I_SYS_Use"), i, false);
        }
        if (v.Sys_VariantFlags[6] == 1)
            m.setEnabled(QStringLiteral("I_HELP"), 5, false);
        if (v.Sys_VariantFlags[4] == 1)
            m.setVisible(QStringLiteral("I_EDIT"), 13, false);
        switch (sys().Sys_Variant) {
        case 17:
            m.entry(QStringLiteral("I_HELP"), 6)->setText(QStringLiteral("Ded Izazevu"));
            m.setVisible(QStringLiteral("I_HELP"), 6, true);
            // These three entries all show or hide the tree editor through IDD_QM_Opt_Tools, so
            // they get the same text.
            m.entry(QStringLiteral("I_EDIT"), 7)->setText(QM_ProPlay_Lang_Text(261));
            m.entry(QStringLiteral("I_OPT_MODE"), 0)->setText(QM_ProPlay_Lang_Text(261));
            m.entry(QStringLiteral("I_WIN_LIST"), 12)->setText(QM_ProPlay_Lang_Text(261));
            break;
        case 18:
        case 20:
            m.setVisible(QStringLiteral("I_SYS"), 14, true);
            break;
        case 21:
            m.setVisible(QStringLiteral("I_SYS"), 15, true);
            break;
        default:
            break;
        }
        Tools_DateTime_Check();
    } catch (const std::exception &e) {
        Error_Show(e);
    }
}

void QM__MDI::Options_Show()
{
    const ConfigState &c = cfg();
    menus_->setChecked(QStringLiteral("I_EDIT"), 10, c.Opt_EditLock == 1);
    if (QToolButton *lock = toolsMenu_.at(4)) { // pressed while the editor is locked
        // Checkable is set before checked, because Qt ignores setChecked on a button that is not
        // checkable. An unlocked editor leaves an ordinary button without a pressed state.
        lock->setCheckable(c.Opt_EditLock == 1);
        lock->setChecked(c.Opt_EditLock == 1);
    }
    for (int i = 0; i < int(c.Opt_PassAsk.size()); ++i)
        menus_->setChecked(QStringLiteral("I_SYS_Pass"), i, c.Opt_PassAsk[size_t(i)] == 1);
}

// ---- Menu handlers ----------------------------------------------------------------

void QM__MDI::I_FILE_Click(int16_t index)
{
    // Exit has a hook of its own and is handled first. The other entries go to File_Command, which
    // takes the same entry numbers; whatever finds no hook is handed on through Command_NotYet.
    ViewState &v = view();
    if (index == 13) {
        if (auto exit = v.IDD_EXIT_Click)
            exit();
        else
            Command_NotYet("I_FILE", index);
        return;
    }
    if (index == 5 && !laterHooks().Udisk_Show) {
        Command_NotYet("I_FILE", index); // the U-disk export comes with the play queue
        return;
    }
    if (auto cmd = v.File_Command)
        cmd(index);
    else
        Command_NotYet("I_FILE", index);
}

// Also reached from the tool bar: button 5 passes entry 10. The page entries work on the current
// screen, and numbers not listed go on to other modules.
void QM__MDI::I_EDIT_Click(int16_t index)
{
    switch (index) {
    case 0:
        SpinWordPage_SpinDown(qm::layout().Cur_Screen);
        break;
    case 1:
        SpinWordPage_SpinUp(qm::layout().Cur_Screen);
        break;
    case 7:
        IDD_QM_Opt_Tools(0);
        break;
    case 10:
        Edit_Lock_Toggle();
        break;
    case 11:
        IDD_QM_Apply();
        break;
    default:
        Command_NotYet("I_EDIT", index);
    }
}

// The present state is taken from the check mark, not from Opt_EditLock, so the mark has to agree
// with the option; Options_Show brings them together at the start. The option is then the source
// for both the mark and the button.
void QM__MDI::Edit_Lock_Toggle()
{
    ConfigState &c = cfg();
    if (menus_->isChecked(QStringLiteral("I_EDIT"), 10)) {
        c.Opt_EditLock = 0;
    } else {
        c.Opt_EditLock = 1;
        // The play-out windows show the plain arrow while the editor is locked.
        for (int16_t s = 1; s <= qm::layout().Screen_Count; ++s) {
            // The try stands inside the loop, so a screen without a play-out window does not keep
            // the following screens from being handled.
            try {
                Form_Playing(s)->setCursor(Qt::ArrowCursor);
            } catch (const std::exception &) {
                // no play-out window without the window system
            }
        }
    }
    menus_->setChecked(QStringLiteral("I_EDIT"), 10, c.Opt_EditLock == 1);
    if (QToolButton *lock = toolsMenu_.at(4)) { // pressed while the editor is locked
        lock->setCheckable(c.Opt_EditLock == 1);
        lock->setChecked(c.Opt_EditLock == 1);
    }
}

// Entry 0 opens the property window at the page level; the selection level is set before the
// opener runs so that whoever shows the window finds it.
void QM__MDI::I_EDIT_Page_Click(int16_t index)
{
    if (index == 0) {
        qm::layout().Cur_SelLevel = 0;
        IDD_QM_Opt_Mode();
    } else {
        Command_NotYet("I_EDIT_Page", index);
    }
}

// Turns the check mark over and stores the opposite digit, since the column says hidden: a checked
// entry 0 writes 0 into column 122. The option string is brought to its full width before the
// column is set, and InitMode_EditShow then reads that same column, so the store has to come
// before it.
void QM__MDI::I_EDIT_Show_Click(int16_t index)
{
    const QString arr = QStringLiteral("I_EDIT_Show");
    const bool now = !menus_->isChecked(arr, index);
    menus_->setChecked(arr, index, now);
    QString &opt = cfg().OptionString;
    fillTo(opt, OptionString_Width);
    setColumns(opt, 122 + index, 1, now ? QStringLiteral("0") : QStringLiteral("1"));
    InitMode_EditShow(index);
}

// The level goes to three places that must agree: the option in memory, column 120 of the option
// string and the check marks, of which exactly the chosen one is set. InitMode_Menu reads
// Opt_UserLevel and so has to come last. The level takes a single column, so it must be one digit.
void QM__MDI::I_SYS_Use_Click(int16_t index)
{
    cfg().Opt_UserLevel = index;
    QString &opt = cfg().OptionString;
    fillTo(opt, OptionString_Width);
    setColumns(opt, 120, 1, QString::number(index));
    for (int i = 0; i < menus_->count(QStringLiteral("I_SYS_Use")); ++i)
        menus_->setChecked(QStringLiteral("I_SYS_Use"), i, i == index);
    InitMode_Menu();
}

void QM__MDI::I_HELP_Language_Click(int16_t index)
{
    try {
        const int32_t old = lang().Sys_LangNo;
        // The old language number is tested against the menu first, because it may lie outside the
        // entries the menu has.
        if (old >= 0 && old < menus_->count(QStringLiteral("I_HELP_Language")))
            menus_->setChecked(QStringLiteral("I_HELP_Language"), old, false);
        QM_ProPlay_Lang_Set(index);
        // Turned over here and back by the click: the common buttons are laid
        // out again for the new captions.
        menus_->setChecked(QStringLiteral("I_EDIT_Show"), 0,
                           !menus_->isChecked(QStringLiteral("I_EDIT_Show"), 0));
        // Two turns cancel out: with the buttons shown, the mark goes off above, the click sets it
        // again and writes 0 into column 122. The setting ends as it began, and the buttons have
        // been shown anew on the way.
        I_EDIT_Show_Click(0);
    } catch (const std::exception &e) {
        Error_Show(e);
    }
}

void QM__MDI::I_PLAY_Show_Click(int16_t index)
{
    Command_NotYet("I_PLAY_Show", index);
}

// Handled here are the page jump (0), the reserved entry 6, the desktop programs (8 to 11) and the
// date settings (13); the rest goes on to Command_NotYet. The returns leave from inside the try
// block, so an error in any branch still ends in the message box.
void QM__MDI::I_TOOLS_Click(int16_t index)
{
    try {
        if (index == 0) {
            // Play page / work page: the first function page or back to page 1.
            LayoutState &st = qm::layout();
            const int16_t s = st.Cur_Screen;
            const int16_t n = st.Screen_PageCount(s);
            // With 5 work pages, page 3 leads to page 6, the first function page, and from page 6
            // or higher the way leads back to page 1. The page is stored for the screen too, so
            // that a later screen change comes back to it.
            st.Cur_Page = st.Cur_Page <= n ? int16_t(n + 1) : int16_t(1);
            st.Screen_CurPage.at(s) = st.Cur_Page;
            SpinWordPage_Do(s);
            return;
        }
        if (index == 13) {
            // The desktop's date and time settings (no shell).
            const QStringList tool = Menu_DateTimeTool();
            if (tool.isEmpty()) {
                QM_ProPlay_MsgBox_Info(QM_ProPlay_Lang_Text(30070).arg(Lang_IniPlayPath()), MB_Warning,
                                       QM_ProPlay_Lang_Text(1));
                // The tool may have gone since the entry was last checked, so the entry is greyed
                // again to match what was just found.
                Tools_DateTime_Check();
                return;
            }
            Program_Run(tool);
            return;
        }
        if (index == 6)
            return; // reserved
        // The desktop's programs: the text and picture editors, the word
        // processor and the spreadsheet (those two hand on until the office
        // programs come).
        switch (index) {
        case 8:
            MyText_List(ExtEditor_ItemFile());
            return;
        case 9:
            MyPicture_List(QString());
            return;
        case 10:
            MyWord_List(QString());
            return;
        case 11:
            MyExcel_List(ExtEditor_ItemFile());
            return;
        default:
            break;
        }
        // 1, 3-5 consoles.
        Command_NotYet("I_TOOLS", index);
    } catch (const std::exception &e) {
        Error_Show(e);
    }
}

// Enables the entry when a settings program is found. Otherwise the entry is grey and its tip
// names the reason; tips are switched on for the whole menu in that case, because a QMenu does not
// show them by default.
void QM__MDI::Tools_DateTime_Check()
{
    const bool known = !Menu_DateTimeTool().isEmpty();
    QAction *a = menus_->entry(QStringLiteral("I_TOOLS"), 13);
    a->setEnabled(known);
    const QString why = known ? QString() : QM_ProPlay_Lang_Text(30070).arg(Lang_IniPlayPath());
    a->setToolTip(why); // the menu shows it over the disabled entry
    menus_->menu(QStringLiteral("I_TOOLS"))->setToolTipsVisible(!known);
}

// The first item of the list is the program and the rest are its arguments, each passed on
// separately. An empty list gives an empty program name and no arguments.
void QM__MDI::Program_Run(const QStringList &command)
{
    const QString program = command.value(0);
    const QStringList args = command.mid(1);
    // A Program_Start hook takes the place of the real start and must return a process number as
    // well: zero or less is reported to the user as a failed start.
    const auto &start = menuHooks().Program_Start;
    const int64_t pid = start ? start(program, args) : qm::process::start(program, args);
    if (pid <= 0)
        QM_ProPlay_MsgBox_Info(QM_ProPlay_Lang_Text(30072).arg(program), MB_Warning, QM_ProPlay_Lang_Text(1));
}

// The dialogs that need an operator check go through their openers, so that this menu, the tool
// button and the status panel ask the same question.
void QM__MDI::I_SYS_Click(int16_t index)
{
    switch (index) {
    case 7:
        IDD_QM_Sys();
        break;
    case 8:
        break; // reserved
    case 10:
        IDD_QM_PassUser();
        break;
    case 13:
        IDD_QM_Test();
        break;
    case 14:
        IDD_QM_WorkInfo();
        break;
    default:
        // 0 and 3-5 the play control (through Command_Later); 15 the LED
        // controller's hardware settings (variant 21).
        Command_NotYet("I_SYS", index);
    }
}

void QM__MDI::I_SYS_Pass_Click(int16_t index)
{
    try {
        // The index is tested before anything is changed, since it addresses Opt_PassAsk and a
        // column. Outside 0 to 3 the message ends in the box below and the settings stay as they
        // were.
        if (index < 0 || index > 3)
            throw std::out_of_range(QM_ProPlay_Lang_Text(30071).arg(index).toStdString());
        const QString arr = QStringLiteral("I_SYS_Pass");
        const bool now = !menus_->isChecked(arr, index);
        menus_->setChecked(arr, index, now);
        ConfigState &c = cfg();
        c.Opt_PassAsk[size_t(index)] = now ? 1 : 0;
        const QString digit = now ? QStringLiteral("1") : QStringLiteral("0");
        // In work mode 4 the choice belongs to the network settings, otherwise to the option
        // string. Entry 2 writes column 42 of the first or column 192 of the second; the copy in
        // Opt_PassAsk is updated in both cases.
        if (sys().Sys_WorkMode == 4) {
            QString &net = sys().Net_Setting;
            fillTo(net, 400);
            setColumns(net, 40 + index, 1, digit);
        } else {
            QString &opt = c.OptionString;
            fillTo(opt, OptionString_Width);
            setColumns(opt, 190 + index, 1, digit);
        }
    } catch (const std::exception &e) {
        Error_Show(e);
    }
}

void QM__MDI::I_HELP_Click(int16_t index)
{
    try {
        switch (index) {
        case 0:
            IDD_QM_Help();
            break;
        case 1:
            IDD_QM_About();
            break;
        case 5:
            IDD_QM_Update();
            break;
        case 6:
            // Variant 17's LED manager, only from the program folder.
            if (sys().Sys_Variant == 17) {
                const QString program = qm::path::appPath() + QStringLiteral("led_Manager");
                // The file is tested first so that the user sees its full path in the message; a
                // failed start would name the program too, but not say that the file is missing.
                // In other variants the entry does nothing.
                if (!QFileInfo(program).isFile())
                    throw std::runtime_error(
                        (QM_ProPlay_Lang_Text(221) + QLatin1Char('\n') + program).toStdString());
                Program_Run({program});
            }
            break;
        case 7:
            if (sys().Sys_Variant == 24)
                Command_NotYet("I_HELP", 7); // the kanban log library
            else
                IDD_QM_SysLog();
            break;
        default:
            // 8 (and status panel 4 with the variant's no-update switch): the
            // workspace background dialog, which takes it through Command_Later.
            Command_NotYet("I_HELP", index);
        }
    } catch (const std::exception &e) {
        Error_Show(e);
    }
}

// ---- Dialog openers ------------------------------------------------------------

namespace {

// The operator check of an opener: level 0 the first-level password, 1 the
// second; without a password window it passes only when no password is set.
bool passUser(int16_t level, int16_t action)
{
    // True lets the opener go on. With a password window installed the answer must be exactly 1,
    // and any other result ends the command; without one, the flag PassUser_NoPassword is the
    // answer. The action number is handed through unchanged.
    const MsgBoxState &b = msgBox();
    if (!b.PassUser_Ask)
        return b.PassUser_NoPassword;
    auto ask = b.PassUser_Ask;
    return ask(level, action) == 1;
}

} // namespace

// The check comes before the choice between the two ways to show the window, so neither of them
// can be reached without it.
void QM__MDI::IDD_QM_WorkInfo()
{
    if (!passUser(1, 0))
        return;
    if (const auto show = laterHooks().WorkInfo_Show)
        show();
    else
        Command_NotYet("IDD_QM_WorkInfo", 0);
}

void QM__MDI::IDD_QM_PassUser()
{
    if (passUser(0, 1))
        Command_NotYet("IDD_QM_PassUser", 0);
}

void QM__MDI::IDD_QM_Sys()
{
    // The settings dialog stops the play and hides the front end itself.
    if (passUser(0, 0))
        Command_NotYet("IDD_QM_Sys", 0);
}

void QM__MDI::IDD_QM_SysLog()
{
    if (passUser(0, 0))
        Command_NotYet("IDD_QM_SysLog", 0);
}

void QM__MDI::IDD_QM_Test()
{
    if (passUser(1, 0))
        Command_NotYet("IDD_QM_Test", 0);
}

void QM__MDI::IDD_QM_Opt_Mode()
{
    Command_NotYet("IDD_QM_Opt_Mode", 0);
}

void QM__MDI::IDD_QM_About()
{
    Command_NotYet("IDD_QM_About", 0);
}

// Flag 6 of the variant switches updates off, and the command then ends silently. Variant_Menus
// greys the menu entry under the same flag; the test here covers other callers.
void QM__MDI::IDD_QM_Update()
{
    if (variant().Sys_VariantFlags[6] != 1)
        Command_NotYet("IDD_QM_Update", 0);
}

void QM__MDI::IDD_QM_Help()
{
    try {
        // Only an existing local page is opened.
        const QString page = qm::path::appPath() + QStringLiteral("help/") + lang().Sys_LangKey +
                             QStringLiteral("help/index.htm");
        const QFileInfo f(page);
        const auto &open = menuHooks().File_Open;
        // The test for a regular file comes first and ends the expression when it fails, so
        // neither the hook nor the desktop is asked to open a missing page. A missing file and a
        // failed opening give the same message, with the path.
        const bool opened =
            f.isFile() && (open ? open(f.absoluteFilePath())
                                : QDesktopServices::openUrl(QUrl::fromLocalFile(f.absoluteFilePath())));
        if (!opened)
            QM_ProPlay_MsgBox_Info(QM_ProPlay_Lang_Text(221) + QLatin1Char('\n') + page, MB_Warning,
                                   QM_ProPlay_Lang_Text(1));
    } catch (const std::exception &e) {
        Error_Show(e);
    }
}

void QM__MDI::IDD_QM_Apply()
{
    Command_NotYet("IDD_QM_Apply", 0);
}

// Entries 0 and 1 repeat entry 7 of I_EDIT and entry 0 of I_EDIT_Page, so that the workspace's
// right-click menu offers them too.
void QM__MDI::I_OPT_MODE_Click(int16_t index)
{
    if (index == 0) {
        IDD_QM_Opt_Tools(0);
    } else if (index == 1) {
        qm::layout().Cur_SelLevel = 0;
        IDD_QM_Opt_Mode();
    } else {
        Command_NotYet("I_OPT_MODE", index);
    }
}

void QM__MDI::I_WIN_LIST_Click(int16_t index)
{
    try {
        switch (index) {
        case 1:
        case 2: {
            // The previous or next item of the current window, round.
            LayoutState &st = qm::layout();
            const int16_t count = st.Win_FileCount(
                st.Cur_Win, QM_Global_Page_Slot(1, st.Cur_Screen, st.Cur_Page), st.Cur_Screen);
            // An empty window has no item to move to, and the wrap to count - 1 below would give
            // -1.
            if (count <= 0)
                return;
            // The choice runs round at both ends: with 4 items, previous goes from 0 to 3 and next
            // from 3 to 0. The comparisons also bring an index that lies outside the list back
            // into it.
            if (index == 1)
                st.Cur_File = st.Cur_File <= 0 ? int16_t(count - 1) : int16_t(st.Cur_File - 1);
            else
                st.Cur_File = st.Cur_File >= count - 1 ? int16_t(0) : int16_t(st.Cur_File + 1);
            if (auto select = view().TreeViewFile_NodeClick)
                select(int16_t(st.Cur_File + 1));
            else if (Sys_EditMode() == 1)
                StatusBar_Texts();
            break;
        }
        case 6:
            IDD_QM_Apply();
            break;
        case 12:
            IDD_QM_Opt_Tools(0);
            break;
        case 13:
            qm::layout().Cur_SelLevel = 0;
            IDD_QM_Opt_Mode();
            break;
        default:
            Command_NotYet("I_WIN_LIST", index); // 0 the item editor, 8-10 delete, copy, paste (tree editor)
        }
    } catch (const std::exception &e) {
        Error_Show(e);
    }
}

// In work mode 5 two entries have another meaning and are caught before the general rule.
// Otherwise 1 and 2 turn the page of the current screen and the rest goes to the play control.
void QM__MDI::I_PLAY_Click(int16_t index)
{
    const int16_t s = qm::layout().Cur_Screen;
    // The network receiver: item 5 shows or hides the play-out windows, item
    // 6 its own window (the receiver menu's items 6 and 0).
    if (sys().Sys_WorkMode == 5 && (index == 5 || index == 6)) {
        Command_NotYet("IDD_FILE_NetNet", index == 5 ? 6 : 0);
        return;
    }
    if (index == 1)
        SpinWordPage_SpinDown(s);
    else if (index == 2)
        SpinWordPage_SpinUp(s);
    else
        Command_NotYet("I_PLAY", index);
}

// ---- Tool bars and status bar ------------------------------------------------------

QAction *QM__MDI::ToolbarMenu_Button(int b) const
{
    return button(buttonsMenu_, b);
}
QAction *QM__MDI::ToolbarTools_Button(int b) const
{
    return button(buttonsTools_, b);
}
QAction *QM__MDI::ToolbarList_Button(int b) const
{
    return button(buttonsList_, b);
}
QAction *QM__MDI::ToolbarScroll_Button(int b) const
{
    return button(buttonsScroll_, b);
}

// A number outside 1 to 5 gives a null pointer, unlike the tool-button getters above, which throw.
QLabel *QM__MDI::StatusPanel(int panel) const
{
    return panel >= 1 && panel <= 5 ? panels_[panel - 1] : nullptr;
}

// The numbers are those of kToolbarMenu, separators included. Most branches call the handler of
// the menu entry with the same purpose, so a change made there holds for the button as well.
// Buttons 1 to 3 map to entries 0 to 2 of the file menu.
void QM__MDI::ToolbarMenu_ButtonClick(int b)
{
    switch (b) {
    case 1:
    case 2:
    case 3:
        I_FILE_Click(int16_t(b - 1));
        break;
    case 5:
        I_EDIT_Click(10);
        break;
    case 6:
        IDD_QM_Sys();
        break;
    case 7:
        // The user levels, at 3050, 620 twips of the main window.
        menus_->menu(QStringLiteral("I_SYS_Use"))->popup(mapToGlobal(QPoint(px(3050), px(620))));
        break;
    case 9:
        I_TOOLS_Click(1);
        break;
    case 10:
        I_TOOLS_Click(0);
        break;
    case 12:
        SpinWordPage_SpinDown(qm::layout().Cur_Screen);
        break;
    case 13:
        SpinWordPage_SpinUp(qm::layout().Cur_Screen);
        break;
    case 16:
        Command_NotYet("ToolbarMenu", 16); // the play control plays the current screen
        break;
    case 18:
        I_SYS_Click(0);
        break;
    default:
        break; // separators and place holders
    }
}

void QM__MDI::ToolbarMenu_ButtonMenuClick(int entry)
{
    Command_NotYet("ToolbarMenu_16", int16_t(entry)); // preview the page, play a single file
}

void QM__MDI::ToolbarTools_ButtonClick(int b)
{
    // The page dialogs close before an item is added.
    ViewState &v = view();
    // The three flags say whether a page dialog is open, and the hook may be empty, so both are
    // tested before the call.
    if ((v.Apply_Shown == 1 || v.ModePage_Shown == 1 || v.ModeTime_Shown == 1) && v.Page_Dialogs_Close)
        v.Page_Dialogs_Close();
    Command_NotYet("ToolbarTools", int16_t(b)); // adds an item of kind b (tree editor)
}

// Buttons 1, 3 and 5 open the menu of their array just below the button; other numbers have no
// menu and return. Without a widget for the action the menu opens at the mouse pointer.
void QM__MDI::ToolbarList_ButtonClick(int b)
{
    const char *arr = b == 1 ? "I_TOOLS" : b == 3 ? "I_WIN_Place" : b == 5 ? "I_WIN_Size" : nullptr;
    if (!arr)
        return;
    QWidget *w = toolbarList_->widgetForAction(button(buttonsList_, b));
    menus_->menu(QString::fromLatin1(arr))
        ->popup(w ? w->mapToGlobal(QPoint(0, w->height())) : QCursor::pos());
}

void QM__MDI::StatusBarList_PanelClick(int panel)
{
    ViewState &v = view();
    // A release counts as a click when the pointer was last seen over a panel's icon area. The
    // mark is cleared before the command runs, so a further click needs a new mouse move over the
    // icon, even if the command opened a window in between.
    if (v.Status_HotPanel == 0)
        return;
    v.Status_HotPanel = 0;
    const VariantState &var = variant();
    switch (panel) {
    case 1:
        IDD_QM_Sys();
        break;
    case 2:
        I_WIN_LIST_Click(0);
        break;
    case 3:
        I_WIN_LIST_Click(13);
        break;
    case 4:
        if (var.Sys_VariantFlags[6] == 1)
            I_HELP_Click(8);
        else
            Command_NotYet("IDD_QM_Update", 1); // shown without waiting
        break;
    case 5:
        if (var.Sys_VariantFlags[5] == 1 || sys().Sys_Variant != 2)
            I_HELP_Click(1);
        else
            Command_NotYet("StatusBarList", 5); // the advertising window
        break;
    default:
        break;
    }
}

void QM__MDI::PicAbout_Click()
{
    IDD_QM_About();
}

void QM__MDI::PicAbout_Show(int16_t image)
{
    // The two moving pictures: a light that stands at the top (1) or at the
    // bottom (2) of a ring, so that turns between them show a live program.
    const QSize size = picAbout_->contentsRect().size().expandedTo(QSize(8, 8));
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(4, 4, -4, -4);
    p.setPen(QPen(QColor(0, 90, 170), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    // The light's radius is a sixth of the ring's width, and its centre lies one and a half radii
    // inside the top or bottom edge. With a ring 24 wide the radius is 4 and the centre 6 pixels
    // from the edge.
    const double r = ring.width() / 6;
    const QPointF light(ring.center().x(), image == 2 ? ring.bottom() - r * 1.5 : ring.top() + r * 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(image == 2 ? QColor(230, 120, 0) : QColor(0, 160, 60));
    p.drawEllipse(light, r, r);
    // The painter has to let go of the pixmap before the label takes it over.
    p.end();
    picAbout_->setPixmap(pm);
}

// Gathers the mouse events of widgets that have no handlers of their own. For the panels it
// watches and returns false, so the label still gets the event; for the workspace, the main tool
// bar and the picture it returns true, which ends the event there.
bool QM__MDI::eventFilter(QObject *watched, QEvent *e)
{
    for (int i = 0; i < 5; ++i) {
        if (watched != panels_[i])
            continue;
        // A panel's icon area, 100 to 500 twips right of its left edge, is its button.
        if (e->type() == QEvent::MouseMove) {
            const int x = static_cast<QMouseEvent *>(e)->position().toPoint().x();
            // With 15 twips to a pixel the icon area is x = 8 to 32. The number of the hot panel
            // is stored in view() for the click, and the cursor shows the hand there.
            const bool hot = x > px(100) && x < px(500);
            view().Status_HotPanel = hot ? int16_t(i + 1) : int16_t(0);
            panels_[i]->setCursor(hot ? Qt::PointingHandCursor : Qt::ArrowCursor);
        } else if (e->type() == QEvent::Leave) {
            // Leaving the panel clears the mark, so a release after the pointer has moved away
            // starts nothing.
            view().Status_HotPanel = 0;
        } else if (e->type() == QEvent::MouseButtonRelease) {
            StatusBarList_PanelClick(i + 1);
        }
        return false;
    }
    if (watched == centre_ && e->type() == QEvent::MouseButtonPress) {
        MDIForm_MouseDown(static_cast<QMouseEvent *>(e)->button(),
                          static_cast<QMouseEvent *>(e)->globalPosition().toPoint());
        return true;
    }
    if (watched == centre_ && e->type() == QEvent::MouseButtonDblClick) {
        // A double click begins with an ordinary press, so MDIForm_MouseDown has already run when
        // this branch is reached.
        qm::layout().Cur_SelLevel = 0;
        IDD_QM_Opt_Mode(); // the property tool window at the page level
        return true;
    }
    if (watched == toolbarMenu_ && e->type() == QEvent::MouseButtonDblClick) {
        ToolbarMenu_DblClick();
        return true;
    }
    if (watched == picAbout_ && e->type() == QEvent::MouseButtonRelease) {
        PicAbout_Click();
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

// ---- Screen list and canvas -------------------------------------------------------

CanvasView *QM__MDI::Form_Play(int16_t s)
{
    // Returns the canvas of screen s and makes it at the first request. The list is indexed by the
    // screen number, so slot 0 stays empty and a list too short is extended to s + 1 places. The
    // canvas starts hidden, and as a child of the workspace it is deleted by Qt along with it.
    checkScreen(s);
    if (s < 1)
        throw std::out_of_range("screen 0 has no canvas");
    auto &v = screenWindows().Screen_FormPlay;
    if (v.size() <= size_t(s))
        v.resize(size_t(s) + 1);
    if (!v[size_t(s)]) {
        auto *c = new CanvasView(s, centre_);
        c->hide();
        v[size_t(s)] = c;
    }
    return v[size_t(s)];
}

// Differs from Screen_FormPlaying in that it does not return null: without a window system it
// throws, and callers can use the result directly. Where a missing window is acceptable, the
// caller has to catch, as Edit_Lock_Toggle does.
screens::Form_Playing *QM__MDI::Form_Playing(int16_t s)
{
    checkScreen(s);
    if (s < 1)
        throw std::out_of_range("screen 0 has no play-out window");
    screens::Form_Playing *p = screens::Screen_FormPlaying(s);
    if (!p)
        throw std::runtime_error("no play-out window without the window system");
    return p;
}

void QM__MDI::Screen_Add(int16_t mode)
{
    try {
        const LayoutState &st = qm::layout();
        // Mode 0 builds the list anew, with the screen tables sized first and, once the program
        // has started, the documents read before the entries are written. Mode 1 renews the texts
        // in place, which keeps the user's selection, and appends entries for screens the list
        // does not have yet.
        if (mode == 0) {
            QM_Global_Screen_Redim();
            comboScreen_->clear();
            if (sys().Sys_Started == -1)
                Screen_Add_Show();
        }
        for (int16_t n = 1; n <= st.Screen_Count; ++n) {
            const QString text = Screen_EntryText(n);
            if (mode == 1 && n - 1 < comboScreen_->count())
                comboScreen_->setItemText(n - 1, text);
            else
                comboScreen_->addItem(text);
        }
        // The list counts from 0 and screens from 1. The selection is made after the entries are
        // in, because an index without an entry would select nothing.
        if (mode == 0)
            comboScreen_->setCurrentIndex(st.Cur_Screen - 1);
        if (auto others = view().Screen_Add_Others)
            others(mode);
    } catch (const std::exception &e) {
        Error_Show(e);
    }
}

void QM__MDI::Screen_Add_Show()
{
    // The start-up's reading of the documents, the command line's included.
    QM__MDI_Documents_Load();
}

void QM__MDI::Screen_List()
{
    SysGlobals &g = sys();
    ViewState &v = view();
    LayoutState &st = qm::layout();
    ConfigState &c = cfg();
    try {
        if (auto reset = v.Opt_Caches_Reset)
            reset();
        // No page has this number, so Win_PageList takes the page as changed and closes the page
        // dialogs of the previous screen.
        st.Cur_PageShown = -1;
        g.Sys_Loading = 0;
        // Either all screens or the current one alone. For all screens the zoom stays at 1 and the
        // zoom list is left as it is.
        const bool all = v.Play_AllScreens == 1;
        const int16_t first = all ? int16_t(1) : st.Cur_Screen;
        const int16_t last = all ? st.Screen_Count : st.Cur_Screen;
        for (int16_t s = first; s <= last; ++s) {
            const ScreenRecord &rec = c.Screen_Rec.at(s);
            // The current sizes are a copy of the record that other commands read, among them
            // ComboPlay_Click. After a run over all screens they hold the values of the last one.
            c.Cur_ScreenLeft = rec.Left;
            c.Cur_ScreenTop = rec.Top;
            c.Cur_ScreenWidth = rec.Width;
            c.Cur_ScreenHeight = rec.Height;
            double zoom = 1.0;
            if (!all) {
                zoom = Screen_Zoom(s);
                const int i = comboPlay_->findText(Zoom_Text(zoom));
                if (i >= 0)
                    comboPlay_->setCurrentIndex(i);
            }
            g.Play_Zoom = float(zoom);
            const QSize size(Zoom_Apply(zoom, rec.Width), Zoom_Apply(zoom, rec.Height));
            // Edit mode sizes and places the canvas in the workspace. Otherwise the play-out
            // window gets the size, except in work modes 4 and 5, where it is left alone.
            if (Sys_EditMode() == 1) {
                CanvasView *cv = Form_Play(s);
                cv->resize(size);
                cv->show();
                IDD_QM_Opt_Tools(2);
            } else if (g.Sys_WorkMode != 4 && g.Sys_WorkMode != 5) {
                Form_Playing(s)->resize(size);
            }
        }
        if (Sys_EditMode() == 1) {
            const ScreenRecord &rec = c.Screen_Rec.at(st.Cur_Screen);
            // Work mode 9 shows the second document of the record, all others the first.
            if (g.Sys_WorkMode == 9) {
                st.Sys_FileName = rec.File2;
                textDraw().Text_PageTableState = 2;
            } else {
                st.Sys_FileName = rec.File1;
            }
            // Before the start-up is complete the tree and the page are not touched; the name and
            // the sizes above are set all the same.
            if (g.Sys_Started == -1) {
                st.Cur_Page = st.Screen_CurPage.at(st.Cur_Screen);
                if (g.Play_State == 0 && v.Tools_Add_TreePage)
                    v.Tools_Add_TreePage(st.Cur_Screen);
                // The page tree's node click selects and draws the page; without
                // the tree the page list draws it.
                if (v.TreeViewPage_NodeClick)
                    v.TreeViewPage_NodeClick();
                else
                    Win_PageList(st.Cur_Screen);
                Caption_Set(st.Sys_FileName);
            }
        }
    } catch (const std::exception &e) {
        Error_Show(e);
    }
    g.Sys_Loading = -1;
}

void QM__MDI::ComboScreen_Click()
{
    try {
        LayoutState &st = qm::layout();
        const int16_t chosen = int16_t(comboScreen_->currentIndex() + 1);
        // Ignored are a choice made while the lists are being filled, an empty list (index -1
        // gives screen 0) and the screen already shown, which would otherwise be loaded again.
        if (sys().Sys_Loading == 0 || chosen < 1 || chosen == st.Cur_Screen)
            return;
        // The canvas is found through Cur_Screen, so the old one has to be hidden before the
        // number changes. While a play is shown it is left as it is.
        if (sys().Play_Showing == 0)
            Form_Play(st.Cur_Screen)->hide();
        st.Cur_Screen = chosen;
        Screen_List();
    } catch (const std::exception &e) {
        Error_Show(e);
    }
}

void QM__MDI::ComboPlay_Click()
{
    try {
        if (sys().Sys_Loading == 0)
            return;
        // The order counts: the zoom is stored for the session and the screen, then the canvas
        // takes its new size, and after that the margins and scroll bars are worked out from that
        // size. Drawing comes last.
        const double zoom = Zoom_FromText(comboPlay_->currentText());
        sys().Play_Zoom = float(zoom);
        view().Play_SavedZoom = float(zoom);
        const int16_t s = qm::layout().Cur_Screen;
        Screen_ZoomStore(s, zoom);
        const ConfigState &c = cfg();
        Form_Play(s)->resize(Zoom_Apply(zoom, c.Cur_ScreenWidth), Zoom_Apply(zoom, c.Cur_ScreenHeight));
        IDD_QM_Opt_Tools(2);
        if (auto show = view().QM_Program_Screen_Show)
            show(s);
        Form_Play(s)->update();
    } catch (const std::exception &e) {
        Error_Show(e);
    }
}

namespace {

// Left margin of the canvas in the workspace: 100 twips, beside the tree
// editor while it lies shown on the workspace.
int Canvas_LeftMargin(const QWidget *tree, const QWidget *workspace)
{
    // The margin is 7 pixels. A tree editor at x = 0 with a width of 250 moves the canvas to 7 +
    // 250 = 257; one that is hidden or floats in a window of its own takes no room. isHidden looks
    // at the tree alone, so it also works while the main window is not yet visible.
    int c = px(100);
    if (tree && !tree->isHidden() && tree->parentWidget() == workspace)
        c += tree->x() + tree->width();
    return c;
}

} // namespace

void QM__MDI::IDD_QM_Opt_Tools(int16_t mark)
{
    SysGlobals &g = sys();
    ViewState &v = view();
    try {
        QWidget *tree = v.Opt_Tools_Window ? v.Opt_Tools_Window() : nullptr;
        // The mark selects the work: 0 shows or hides the tree editor and lays the canvas out, 1
        // stops after the tree, and other values, such as the 2 used here, lay out alone. The
        // three menu marks are turned together because they belong to the same command.
        if (mark == 0 || mark == 1) {
            const bool wasShown = tree && tree->isVisible();
            menus_->setChecked(QStringLiteral("I_EDIT"), 7, !wasShown);
            menus_->setChecked(QStringLiteral("I_OPT_MODE"), 0, !wasShown);
            menus_->setChecked(QStringLiteral("I_WIN_LIST"), 12, !wasShown);
            if (tree && (g.Sys_WorkMode != 7 || g.Play_State == 0))
                tree->setVisible(!wasShown);
            if (mark == 1)
                return;
        }
        CanvasView *cv = Form_Play(qm::layout().Cur_Screen);
        // Margins inside the workspace: c on the left (beside the tree editor
        // when it lies on the workspace), 100 twips at the top.
        const int c = px(100);
        const int cx = Canvas_LeftMargin(tree, centre_);
        int a = picScroll1_->width();
        int b = picScroll0_->height();
        // Shown strips have already narrowed the workspace, so their size is added back. The
        // result is the room there would be without strips, and the decision below does not depend
        // on which strips happen to be showing.
        const int W = centre_->width() + (picScroll1_->isVisible() ? picScroll1_->width() : 0);
        const int H = centre_->height() + (picScroll0_->isVisible() ? picScroll0_->height() : 0);
        int xRoom = W - cv->width() - cx;
        // The horizontal need is settled first and counts on the right strip being there. With W =
        // 1000, margin 7 and strip 20, a canvas of 960 leaves 33 - 7 - 20 = 6 and needs no bar;
        // one of 970 leaves -4 and gets one.
        const bool hStrip = xRoom - cx - a < 0;
        int left = cv->x(), top = cv->y();
        if (!hStrip) {
            left = cx;
            // Without the bottom strip its height no longer counts, and yRoom, worked out next,
            // uses the cleared value. In the same way a is cleared below before the horizontal
            // range takes it off.
            b = 0;
        }
        int yRoom = H - cv->height() - c - c - b;
        const bool vStrip = yRoom < 0;
        if (!vStrip) {
            top = c;
            a = 0;
        }
        picScroll0_->setVisible(hStrip);
        picScroll1_->setVisible(vStrip);
        // The calls to setRange and setValue below emit valueChanged; at 0 the scroll handlers
        // ignore them, and the canvas is moved once at the end.
        g.Sys_Loading = 0;
        // The bars run from their minimum (the margin) down to the room left,
        // a negative place; Qt's bars count up from 0, so the place is the
        // minimum less the value. Beyond 32000 the factor stretches the range.
        if (hStrip) {
            v.Scroll_FactorX = 1.0f;
            xRoom -= a;
            if (xRoom < -32000) {
                // Suppose the room is -64000: the factor becomes 2 and the room -32000, so with
                // margin 7 the bar runs from 0 to 32007, and its end stands for (7 - 32007) * 2 =
                // -64000, the full distance.
                v.Scroll_FactorX = float(xRoom) / -32000.0f;
                xRoom = -32000;
            }
            // For W = 1000, a canvas of 1500, margin 7 and a right strip of 20 the room is -527
            // and the range 0 to 534. At the end the canvas lies at 7 - 534 = -527, its right edge
            // at 973, which leaves the strip and the margin free.
            hScroll_->setRange(0, cx - xRoom);
            // A page is a fifteenth of the window's width and a single step a tenth of that: 1500
            // pixels give 100 and 10. The lower limit of 1 keeps the bar movable in a very small
            // window.
            hScroll_->setPageStep(std::max(1, width() / 15));
            hScroll_->setSingleStep(std::max(1, int(std::lround(hScroll_->pageStep() / 10.0))));
            hScroll_->setValue(0);
            left = cx;
        }
        if (vStrip) {
            v.Scroll_FactorY = 1.0f;
            if (yRoom < -32000) {
                v.Scroll_FactorY = float(yRoom) / -32000.0f;
                yRoom = -32000;
            }
            vScroll_->setRange(0, c - yRoom);
            vScroll_->setPageStep(std::max(1, height() / 15));
            vScroll_->setSingleStep(std::max(1, int(std::lround(vScroll_->pageStep() / 10.0))));
            vScroll_->setValue(0);
            top = c;
        }
        cv->move(left, top);
    } catch (const std::exception &e) {
        Error_Show(e);
    }
    // Reached after an error too, so the handlers do not stay blocked. The early return for mark 1
    // passes it by, but leaves before the flag is set to 0.
    g.Sys_Loading = -1;
}

void QM__MDI::HScroll_MDI_Change()
{
    try {
        if (sys().Sys_Loading == 0)
            return;
        CanvasView *cv = Form_Play(qm::layout().Cur_Screen);
        const auto &tree = view().Opt_Tools_Window;
        const int c = Canvas_LeftMargin(tree ? tree() : nullptr, centre_);
        const int place = int(std::lround((c - hScroll_->value()) * view().Scroll_FactorX));
        // The factor stretches the margin as well: at value 0 with factor 2 the place would be 14
        // instead of 7. The limit holds the canvas at the margin, where IDD_QM_Opt_Tools put it.
        cv->move(std::min(place, c), cv->y());
    } catch (const std::exception &e) {
        Error_Show(e);
    }
}

// The same rule as for the horizontal bar, with the fixed top margin of 7 pixels: the tree editor
// stands beside the canvas and does not move it down.
void QM__MDI::VScroll_MDI_Change()
{
    try {
        if (sys().Sys_Loading == 0)
            return;
        CanvasView *cv = Form_Play(qm::layout().Cur_Screen);
        const int c = px(100);
        const int place = int(std::lround((c - vScroll_->value()) * view().Scroll_FactorY));
        cv->move(cv->x(), std::min(place, c));
    } catch (const std::exception &e) {
        Error_Show(e);
    }
}

// The same two commands as entries 0 and 1 of I_OPT_MODE, except that the selection level is left
// as it is.
void QM__MDI::ToolbarScroll_ButtonClick(int b)
{
    if (b == 1)
        IDD_QM_Opt_Tools(0);
    else if (b == 2)
        IDD_QM_Opt_Mode(); // the property tool window
}

void QM__MDI::MDIForm_MouseDown(Qt::MouseButton button, const QPoint &global)
{
    try {
        ViewState &v = view();
        renderState().Cur_OptTab = 0;
        if (button == Qt::RightButton)
            menus_->menu(QStringLiteral("I_OPT_MODE"))->popup(global);
        if (v.Opt_Mode_Visible && v.Opt_Mode_Visible() && v.Opt_Mode_LIST_UpDn)
            v.Opt_Mode_LIST_UpDn();
        const auto &canvases = screenWindows().Screen_FormPlay;
        const int16_t s = qm::layout().Cur_Screen;
        // Looks into the list directly instead of calling Form_Play, which would create a canvas
        // for a mere mouse press. Lowering puts the canvas behind the other widgets on the
        // workspace, such as the tree editor.
        if (s >= 1 && size_t(s) < canvases.size() && canvases[size_t(s)] && !canvases[size_t(s)]->isHidden())
            canvases[size_t(s)]->lower();
        // While a play runs, the current screen is not drawn from here.
        if (sys().Play_State == 0) {
            if (auto show = v.QM_Program_Screen_Show)
                show(s);
        }
    } catch (const std::exception &e) {
        Error_Show(e);
    }
}

void QM__MDI::ToolbarMenu_DblClick()
{
    // The main tool bar moves between the top and the bottom of the window.
    const Qt::ToolBarArea now = toolBarArea(toolbarMenu_);
    // Adding a bar that the window already has moves it to the new area. Anything but the top area
    // counts as the bottom, so a double click leads back to the top from there.
    addToolBar(now == Qt::TopToolBarArea ? Qt::BottomToolBarArea : Qt::TopToolBarArea, toolbarMenu_);
    toolbarMenu_->show();
}

// A resize also arrives while the window is being built or is minimised, when the sizes of the
// workspace say nothing useful. The canvas is placed again once the window is visible and
// Sys_Ready is -1.
void QM__MDI::MDIForm_Resize()
{
    if (isMinimized() || !isVisible())
        return;
    if (view().Sys_Ready == -1)
        IDD_QM_Opt_Tools(2);
}

void QM__MDI::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    MDIForm_Resize();
}

void QM__MDI::closeEvent(QCloseEvent *e)
{
    // The window's close box is the exit command; it ends the program itself.
    if (auto exit = view().IDD_EXIT_Click) {
        // The event is refused before the exit command runs, because that command may ask the user
        // and be cancelled; the window then simply stays open. Without a command the window closes
        // in the usual way.
        e->ignore();
        exit();
        return;
    }
    QMainWindow::closeEvent(e);
}

// ---- Page list ----------------------------------------------------------------------

void QM__MDI::Win_PageList(int16_t screen)
{
    SysGlobals &g = sys();
    ViewState &v = view();
    LayoutState &st = qm::layout();
    try {
        // The item editor closes when one is open in edit mode, unless the apply dialog is showing
        // and the page is still the same.
        if (!v.Cur_FileKindShown.isEmpty() && (v.Apply_Shown == 0 || st.Cur_PageShown != st.Cur_Page) &&
            Sys_EditMode() == 1)
            Form_Play(screen)->Win_Opt_Tools(0); // the page changes: its item editor closes
        if (st.Cur_PageShown != st.Cur_Page) {
            if (auto close = v.Page_Dialogs_Close)
                close();
        }
        // Both comparisons above need the old number, so it is renewed after them. The layer slot
        // is worked out from the new page before the screen is drawn, as the drawing follows it.
        st.Cur_PageShown = st.Cur_Page;
        st.Cur_Layer = QM_Global_Page_Slot(1, screen, st.Cur_Page);
        if (auto show = v.QM_Program_Screen_Show)
            show(screen);
        Form_Play(screen)->update();
        const QString page = PageList_PanelText(screen);
        pageNo_->setText(page);
        if ((g.Sys_WorkMode == 3 || g.Sys_WorkMode == 8 || g.Sys_WorkMode == 9) && v.PagePanel_Copy)
            v.PagePanel_Copy(page);
        // The page number above is shown in any case; the status texts and the tool windows belong
        // to editing and are left alone during a play.
        if (g.Play_Showing == 1 || Sys_EditMode() != 1)
            return;
        StatusBar_Texts();
        if (st.Cur_SelSource == 2 && v.Opt_Tools_LIST_UpDn)
            v.Opt_Tools_LIST_UpDn();
        if (v.Opt_Mode_Visible && v.Opt_Mode_Visible() && v.Opt_Mode_LIST_UpDn)
            v.Opt_Mode_LIST_UpDn();
    } catch (const std::exception &e) {
        Error_Show(e);
    }
}

// Passes the question on to the page list module, so that callers holding the window need not know
// that module.
bool QM__MDI::QM__MDI_Screen_Stop_Check(int16_t screen)
{
    return PageList_Stop_Check(screen);
}

// PageList_TurnDown makes the change and reports whether there was one. When it returns false
// nothing is selected or drawn again.
void QM__MDI::SpinWordPage_SpinDown(int16_t screen)
{
    if (PageList_TurnDown(screen))
        SpinWordPage_Do(screen);
}

// The counterpart in the other direction, with the same rule that a refused turn has no further
// effect.
void QM__MDI::SpinWordPage_SpinUp(int16_t screen)
{
    if (PageList_TurnUp(screen))
        SpinWordPage_Do(screen);
}

// The common end of each page change: select the page, take away a cover that lies over the
// play-out window, then draw. The cover is hidden before Win_PageList runs, so that the new page
// is not drawn behind it.
void QM__MDI::SpinWordPage_Do(int16_t screen)
{
    PageList_Select(screen);
    if (QWidget *cover = Form_Playing(screen)->WinBoxPlaying()) {
        if (!cover->isHidden())
            cover->hide();
    }
    Win_PageList(screen);
}
