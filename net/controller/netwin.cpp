/*
 * Builds the controller window in code, arranges and captions its controls and links them to the
 * rest of the controller through hook tables. The constructor makes the controls first, because
 * the menu, task panel and log installers and the hooks work on them. Size, state and tab changes
 * lead to Form_Resize, which has the places calculated from layout_, applies them and then runs a
 * tree arrangement held back meanwhile. Captions, fonts and the report go by object name, so
 * renaming a control cuts it off from them. Hooks_Install is a separate step that lets the start
 * sequence and the running tasks reach the window.
 */
#include "net/controller/netwin.h"

#include "net/controller/captions.h"
#include "net/controller/ctlstate.h"
#include "net/controller/menus.h"
#include "net/controller/panels.h"
#include "net/controller/select.h"
#include "net/controller/startstop.h"
#include "net/controller/taskpanel.h"
#include "net/controller/taskpanel_ui.h"
#include "net/controller/toolicons.h"
#include "net/controller/trees.h"
#include "net/controller/trees_ui.h"

#include "layout/layoutmodel.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "mainwin/variant.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace qm::netctl {

namespace {

// The window that znet() hands out, without owning it. The constructor sets it and the destructor
// clears it, so callers must expect nullptr.
QM_ZNet *theWindow = nullptr;

// Design places are in twips, 15 to the pixel.
QRect twips(int left, int top, int width, int height)
{
    // Whole-number division drops the rest: a height of 2500 twips becomes 166 pixels.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// The parent owns the new control. Its object name is what control(), the captions and the report
// find it by.
template <class T>
T *make(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The rectangle counts from the parent's top left corner, not from the window's.
template <class T>
T *place(QWidget *parent, const char *name, const QRect &r)
{
    T *w = make<T>(parent, name);
    w->setGeometry(r);
    return w;
}

// Buttons 1..count of a tool bar; the numbers in `separators` are separators.
template <size_t N>
void buttons(QToolBar *bar, std::array<QAction *, N> &out, int count, std::initializer_list<int> separators)
{
    // Separators use up numbers too, so a button keeps its number as its index: with separators 3
    // and 6, the button after the first separator is 4. Element 0 stays unused, so the array needs
    // count + 1 elements.
    for (int n = 1; n <= count; ++n) {
        bool sep = false;
        for (int s : separators)
            sep = sep || s == n;
        // The number is only a first text, which a caption of the same object name replaces later.
        QAction *a = sep ? bar->addSeparator() : bar->addAction(QString::number(n));
        a->setObjectName(bar->objectName() + QLatin1Char('_') + QString::number(n));
        out[size_t(n)] = a;
    }
}

} // namespace

QM_ZNet *znet()
{
    return theWindow;
}

NetLookPicture::NetLookPicture(QWidget *parent)
    : QWidget(parent)
{
    // Without the automatic fill the black set below would not be painted, and the area would show
    // its parent while there is no picture.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

void NetLookPicture::paintEvent(QPaintEvent *)
{
    const QImage &img = netCtl().PicLook;
    if (img.isNull())
        return;
    QPainter painter(this);
    // Stretches the picture over the whole area; its proportions follow the control, not the
    // image.
    painter.drawImage(rect(), img);
}

QM_ZNet::QM_ZNet()
{
    setObjectName(QStringLiteral("QM_ZNet"));
    // Set before the controls are made, so code called from here on already gets this window from
    // znet().
    theWindow = this;
    Controls_Create();
    // The design places are the starting point that Form_Resize and Layout_Init go on changing.
    layout_ = ZNet_DesignLayout();
    // Connected after the tabs were added: adding the first page already reports a tab change,
    // which must not run on a half-built window. The tab change comes before the placing, since
    // the placing depends on the current tab.
    connect(SSTabMode, &QTabWidget::currentChanged, this, [this](int tab) {
        Net_TabChange(int16_t(tab));
        Form_Resize();
    });
    // ComboScreen's click belongs to the task panel (ZNet_InstallTaskPanel).
    connect(ComboScreenShow, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        // This signal comes only from a choice by the user, so the setCurrentIndex calls in
        // Screen_Add do not end up here.
        if (ZNet_ComboScreenShow_Click(i, int32_t(ComboScreenShow->count())).focusBack)
            ComboScreenShow->setFocus();
    });
    // The language switch captions the window again and reloads it.
    QM_ProPlay_Window_Register(this, QStringLiteral("QM_ZNet"), [this] { StatusBarList_Info(); },
                               [] { QM_ZNet_LIST_UpDn(); });
    // Every placement of a working tab arranges its tree and list again,
    // over the places just applied.
    znetPlaceHooks().Show_Function = [this](int16_t mode) {
        // While Form_Resize is placing, a request is only noted, and a later one replaces an
        // earlier one; Form_Resize runs the last one when the new places stand. At other times it
        // runs at once.
        if (placing_)
            arrangePending_ = mode;
        else
            Show_Function(mode);
    };
    ZNet_InstallMenus(*this);
    ZNet_InstallTaskPanel(*this);
    ZNet_InstallLogTab(*this);
}

QM_ZNet::~QM_ZNet()
{
    // Goes first, because the registered callback for a language switch uses this window.
    QM_ProPlay_Window_Unregister(this);
    // Clears the pointer only if it still means this window, so a newer window would stay
    // reachable.
    if (theWindow == this)
        theWindow = nullptr;
    // Both hooks hold a pointer to this window since its construction and must not outlive it.
    netCtlHooks().Look_Paint = nullptr;
    znetPlaceHooks().Show_Function = nullptr;
}

// Makes each control once, at its design place and mostly without a text; StatusBarList_Info
// supplies the captions. Among controls with the same parent, a later one lies over an earlier
// one, so the order of creation matters wherever places overlap.
void QM_ZNet::Controls_Create()
{
    // Design size 15435 x 9915 twips.
    resize(15435 / 15, 9915 / 15);

    // The main tool bar with the clock panel at its right end.
    CoolBarMenu = make<QWidget>(this, "CoolBarMenu");
    ToolbarMenu = make<QToolBar>(this, "ToolbarMenu");
    ToolbarMenu->setMovable(false);
    addToolBar(Qt::TopToolBarArea, ToolbarMenu);
    // Numbers 3, 6, 9 and so on are separators, which leaves twelve real buttons among the 19.
    buttons(ToolbarMenu, ToolbarMenu_Button, 19, {3, 6, 9, 11, 13, 15, 17});
    // Its buttons show pictures; the captions stand in their tool tips.
    ToolbarMenu->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (int n = 1; n <= 19; ++n)
        if (const QIcon icon = ZNet_MenuButtonIcon(n); !icon.isNull())
            ToolbarMenu_Button[size_t(n)]->setIcon(icon);
    // The tool bar is the parent but does not arrange this panel; Places_Apply moves it. At design
    // size it starts at 11205 / 15 = 747 pixels and is 282 wide.
    SSPTime = place<QFrame>(ToolbarMenu, "SSPTime", twips(15435 - 4230, 0, 4230, 300));
    LabTime = place<QLabel>(SSPTime, "LabTime", QRect(24, 0, 4230 / 15 - 48, 20));
    LabTime->setText(QStringLiteral("00:00:00"));
    LabTime->setAlignment(Qt::AlignCenter);
    ImageTime_0 = place<QLabel>(SSPTime, "ImageTime_0", QRect(2, 2, 16, 16));
    ImageTime_1 = place<QLabel>(SSPTime, "ImageTime_1", QRect(4230 / 15 - 18, 2, 16, 16));

    StatusBarList = make<QStatusBar>(this, "StatusBarList");
    setStatusBar(StatusBarList);
    for (int i = 1; i <= 3; ++i) {
        auto *l = make<QLabel>(StatusBarList, "StatusBarList_Panel");
        // Replaces the name shared by the three labels with a numbered one, which makes each of
        // them findable.
        l->setObjectName(QStringLiteral("StatusBarList_%1").arg(i));
        // Only panel 1 has a stretch factor, so it takes the free width.
        StatusBarList->addWidget(l, i == 1 ? 1 : 0);
        StatusBarList_Panel[size_t(i)] = l;
    }

    auto *central = make<QWidget>(this, "QM_ZNet_Surface");
    // Without tracking, the surface would report mouse moves only while a button is held down.
    central->setMouseTracking(true);
    setCentralWidget(central);
    SSTabMode = place<QTabWidget>(central, "SSTabMode", QRect(0, 0, 15435 / 15, 9000 / 15));
    for (int t = 0; t < 4; ++t) {
        auto *page = make<QWidget>(SSTabMode, "SSTabMode_Tab");
        page->setObjectName(QStringLiteral("SSTabMode_Tab_%1").arg(t));
        SSTabMode_Tab[size_t(t)] = page;
        SSTabMode->addTab(page, QString::number(t));
    }
    // Belongs to the surface and not to a page, so it stays when the tab changes; made after the
    // tab control, it lies over it. Its design left is 1029 - 143 - 15 = 871 pixels.
    ComboScreenShow = place<QComboBox>(central, "ComboScreenShow", QRect(15435 / 15 - 2145 / 15 - 15, 10, 2145 / 15, 22));
    ComboScreenShow->hide();
    // The two thin bars mark the place while a border is dragged: this one moves up and down, the
    // next one left and right.
    PicPageShow_0 = place<QFrame>(central, "PicPageShow_0", QRect(0, 300, 15435 / 15, 4));
    PicPageShow_1 = place<QFrame>(central, "PicPageShow_1", QRect(200, 0, 4, 9000 / 15));
    ImagePic_0 = place<QLabel>(central, "ImagePic_0", QRect(0, 0, 32, 32));
    ImagePic_1 = place<QLabel>(central, "ImagePic_1", QRect(40, 0, 32, 32));
    for (QWidget *w : {static_cast<QWidget *>(PicPageShow_0), static_cast<QWidget *>(PicPageShow_1),
                       static_cast<QWidget *>(ImagePic_0), static_cast<QWidget *>(ImagePic_1)})
        w->hide();
    PicPageShow_0->setFrameShape(QFrame::HLine);
    PicPageShow_1->setFrameShape(QFrame::VLine);

    // Tab 0: distribution.
    QWidget *t0 = SSTabMode_Tab[0];
    TreeViewPage_0 = place<QTreeWidget>(t0, "TreeViewPage_0", twips(90, 90, 2865, 4785));
    NetList_0 = place<QListWidget>(t0, "NetList_0", twips(90, 5070, 2880, 3420));
    ToolbarNet = place<QToolBar>(t0, "ToolbarNet", twips(3090, 90, 8730, 600));
    ToolbarNet->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolbarNet->setIconSize(QSize(16, 16));
    buttons(ToolbarNet, ToolbarNet_Button, 18, {6, 7, 8, 12, 17});
    ToolbarNet_Button[5]->setIcon(ZNet_TimedButtonIcon(1));
    GridNet = place<QTableWidget>(t0, "GridNet", twips(3090, 630, 10245, 3435));
    // Grid row 0, the titles, is the table's header: ten task rows under it.
    GridNet->setRowCount(Net_GridRows - 1);
    GridNet->setColumnCount(10);
    GridNet->verticalHeader()->hide();
    GridNet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridNet->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The grid shows one current task, so whole rows are marked, one at a time.
    GridNet->setSelectionMode(QAbstractItemView::SingleSelection);
    // The current task's row stays marked while the focus is elsewhere.
    {
        QPalette p = GridNet->palette();
        for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
            p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
        GridNet->setPalette(p);
    }
    FrameNet_0 = place<QFrame>(t0, "FrameNet_0", twips(3330, 5730, 9105, 2500));
    FrameNet_0->setFrameShape(QFrame::StyledPanel);
    TextNet = place<QPlainTextEdit>(FrameNet_0, "TextNet", twips(75, 180, 8715, 1770));
    TextNet->setReadOnly(true);
    SspNet = place<QFrame>(FrameNet_0, "SspNet", twips(75, 2055, 8670, 375));
    SspNet->setFrameShape(QFrame::Panel);
    SspNet->setFrameShadow(QFrame::Sunken);
    // This label is the green bar and LabNet_0 is the text. The text label is made second so that
    // it lies over the bar.
    LabNet_1 = place<QLabel>(SspNet, "LabNet_1", twips(60, 60, 6765, 240));
    LabNet_1->setAutoFillBackground(true);
    {
        QPalette p = LabNet_1->palette();
        p.setColor(QPalette::Window, QColor(0, 160, 0));
        LabNet_1->setPalette(p);
    }
    LabNet_0 = place<QLabel>(SspNet, "LabNet_0", twips(105, 75, 5370, 210));
    LabNet_0->setText(QStringLiteral("100%"));
    LabNet_0->setAlignment(Qt::AlignCenter);

    // The floating task panel (its children in pixels).
    PicModeShow_0 = place<QFrame>(t0, "PicModeShow_0", twips(3990, 3150, 10605, 2355));
    PicModeShow_0->setFrameShape(QFrame::Box);
    // The panel floats over the grid and needs its own background, or the grid would show through.
    PicModeShow_0->setAutoFillBackground(true);
    QWidget *pm = PicModeShow_0;
    static const char *const labNames[6] = {"LabMode_0", "LabMode_1", "LabMode_2",
                                            "LabMode_3", "LabMode_4", "LabMode_5"};
    static const char *const comboNames[7] = {"ComboNet_0", "ComboNet_1", "ComboNet_2", "ComboNet_3",
                                              "ComboNet_4", "ComboNet_5", "ComboNet_6"};
    static const char *const dtNames[5] = {"DTPickerMode_0", "DTPickerMode_1", "DTPickerMode_2", "DTPickerMode_3",
                                           "DTPickerMode_4"};
    static const char *const cmdNames[3] = {"SSCmdMode_0", "SSCmdMode_1", "SSCmdMode_2"};
    static const char *const optNames[3] = {"OptMode_0", "OptMode_1", "OptMode_2"};
    // Row 1: state, its date and time, name; row 2: function, file (or
    // command), file kind; row 3: count, play mode, start, play and film time.
    LabMode[0] = place<QLabel>(pm, labNames[0], QRect(4, 6, 40, 20));
    ComboNet[0] = place<QComboBox>(pm, comboNames[0], QRect(46, 4, 80, 22));
    DTPickerMode[0] = place<QDateTimeEdit>(pm, dtNames[0], QRect(130, 4, 96, 22));
    // Only picker 0 shows a date; the loop further down gives pickers 1 to 4 the time format.
    DTPickerMode[0]->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DTPickerMode[1] = place<QDateTimeEdit>(pm, dtNames[1], QRect(228, 4, 80, 22));
    SSCmdMode[0] = place<QPushButton>(pm, cmdNames[0], QRect(310, 4, 24, 22));
    LabMode[2] = place<QLabel>(pm, labNames[2], QRect(344, 6, 40, 20));
    ComboNet[1] = place<QComboBox>(pm, comboNames[1], QRect(386, 4, 160, 22));
    ComboNet[1]->setEditable(true);
    SSCmdMode[1] = place<QPushButton>(pm, cmdNames[1], QRect(548, 4, 24, 22));
    LabMode[3] = place<QLabel>(pm, labNames[3], QRect(4, 34, 40, 20));
    ComboNet[2] = place<QComboBox>(pm, comboNames[2], QRect(46, 32, 80, 22));
    ComboNet[3] = place<QComboBox>(pm, comboNames[3], QRect(130, 32, 300, 22));
    ComboNet[3]->setEditable(true);
    // Has exactly the place of ComboNet[3], so only one of the two may be visible; this one starts
    // hidden.
    ComboNet[5] = place<QComboBox>(pm, comboNames[5], QRect(130, 32, 300, 22));
    ComboNet[5]->hide();
    ComboNet[4] = place<QComboBox>(pm, comboNames[4], QRect(434, 32, 110, 22));
    ComboNet[4]->setEnabled(false);
    SSCmdMode[2] = place<QPushButton>(pm, cmdNames[2], QRect(548, 32, 24, 22));
    // The count box (its tip says what it holds) and the play mode; at the
    // right each time picker under its label's line: start, play time,
    // film time.
    ComboNet[6] = place<QComboBox>(pm, comboNames[6], QRect(4, 60, 122, 22));
    ComboNet[6]->setEditable(true);
    FrameMode_1 = place<QGroupBox>(pm, "FrameMode_1", QRect(130, 56, 220, 40));
    // The common group box makes the three buttons exclude each other. They stand at 6, 76 and 146
    // pixels.
    for (int i = 0; i < 3; ++i)
        OptMode[size_t(i)] = place<QRadioButton>(FrameMode_1, optNames[i], QRect(6 + 70 * i, 16, 68, 20));
    LabMode[1] = place<QLabel>(pm, labNames[1], QRect(356, 62, 84, 20));
    DTPickerMode[2] = place<QDateTimeEdit>(pm, dtNames[2], QRect(442, 60, 100, 22));
    LabMode[4] = place<QLabel>(pm, labNames[4], QRect(356, 90, 84, 20));
    DTPickerMode[3] = place<QDateTimeEdit>(pm, dtNames[3], QRect(442, 88, 100, 22));
    LabMode[5] = place<QLabel>(pm, labNames[5], QRect(356, 118, 84, 20));
    DTPickerMode[4] = place<QDateTimeEdit>(pm, dtNames[4], QRect(442, 116, 100, 22));
    for (int i = 1; i <= 4; ++i)
        DTPickerMode[size_t(i)]->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    DTPickerMode[0]->hide();
    DTPickerMode[1]->hide();
    SSCmdMode[0]->hide();
    ComboScreen = place<QComboBox>(pm, "ComboScreen", QRect(4, 100, 122, 22));
    NetOpenBox_0 = place<QListWidget>(pm, "NetOpenBox_0", QRect(576, 4, 10605 / 15 - 584, 2355 / 15 - 36));
    SSCmdOk_0 = place<QPushButton>(pm, "SSCmdOk_0", QRect(10605 / 15 - 64, 2355 / 15 - 28, 56, 22));
    // Made after the panel's other controls, so it covers them when shown; it starts hidden.
    SspMode_0 = place<QFrame>(pm, "SspMode_0", QRect(57, 0, 300, 2355 / 15 - 4));
    SspMode_0->setFrameShape(QFrame::Box);
    SspMode_0->setAutoFillBackground(true);
    TextNameCFG = place<QPlainTextEdit>(SspMode_0, "TextNameCFG", QRect(4, 4, 292, 2355 / 15 - 40));
    CmdNo_0 = place<QPushButton>(SspMode_0, "CmdNo_0", QRect(150, 2355 / 15 - 32, 70, 24));
    CmdNo_1 = place<QPushButton>(SspMode_0, "CmdNo_1", QRect(224, 2355 / 15 - 32, 70, 24));
    SspMode_0->hide();
    PicModeShow_0->hide();

    // Tab 1: remote control.
    QWidget *t1 = SSTabMode_Tab[1];
    TreeViewPage_1 = place<QTreeWidget>(t1, "TreeViewPage_1", twips(90, 90, 2865, 4695));
    NetList_1 = place<QListWidget>(t1, "NetList_1", twips(90, 5010, 2880, 3570));
    ToolbarLook = place<QToolBar>(t1, "ToolbarLook", twips(3270, 60, 6105, 525));
    ToolbarLook->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    buttons(ToolbarLook, ToolbarLook_Button, 13, {4, 8, 12});
    PicLook = new NetLookPicture(t1);
    PicLook->setObjectName(QStringLiteral("PicLook"));
    PicLook->setGeometry(twips(3210, 660, 10815, 7035));
    // Counted from the picture's right edge: 721 pixels wide gives a left of 596.
    SspLook = place<QLabel>(PicLook, "SspLook", QRect(PicLook->width() - 125, 5, 120, 20));
    SspLook->setText(QStringLiteral("show info"));
    LabLook = place<QLabel>(SspLook, "LabLook", QRect(70, 0, 50, 20));
    LabLook->setText(QStringLiteral("0.0s"));

    // Tab 3: log.
    QWidget *t3 = SSTabMode_Tab[3];
    ToolbarLog = place<QToolBar>(t3, "ToolbarLog", twips(60, 30, 6105, 525));
    ToolbarLog->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    buttons(ToolbarLog, ToolbarLog_Button, 9, {4, 8});
    TextLook_0 = place<QTextEdit>(t3, "TextLook_0", twips(150, 630, 13785, 7560));
    // A child of TextLook_0, so its place counts from there and it disappears together with its
    // parent.
    TextLook_1 = place<QTextEdit>(TextLook_0, "TextLook_1", twips(1050, 1230, 9765, 6270));
    TextLook_1->hide();

    // The picture follows the monitoring run.
    netCtlHooks().Look_Paint = [this] {
        LabLook->setText(netCtl().LabLook);
        // Only asks for a repaint; paintEvent fetches the picture when it runs, so several
        // requests in a row may end in one drawing of the newest picture.
        PicLook->update();
    };
}

namespace {

// The calculated places come in twips as well and are cut to whole pixels part by part, just as
// the design places are.
QRect px(const QRect &twipsRect)
{
    return QRect(twipsRect.left() / ZNet_Twips, twipsRect.top() / ZNet_Twips, twipsRect.width() / ZNet_Twips,
                 twipsRect.height() / ZNet_Twips);
}

} // namespace

// findChild does not look at the window itself, so its own name is tested first. The search covers
// actions as well as widgets and gives nullptr when nothing has the name.
QObject *QM_ZNet::control(const QString &name) const
{
    if (name == objectName())
        return const_cast<QM_ZNet *>(this);
    return findChild<QObject *>(name);
}

// Copies layout_ to the controls and calculates nothing but unit changes and offsets. Most places
// are in twips and go through px(); those of SSTabMode and SspLook are already in pixels.
void QM_ZNet::Places_Apply()
{
    const ZNetLayout &l = layout_;
    // Only the size is used: the tab control fills the surface from its top left corner, while the
    // layout counts its top from the window.
    SSTabMode->setGeometry(QRect(0, 0, l.SSTabMode.width(), l.SSTabMode.height()));
    for (int t = 0; t < 2; ++t) {
        treeView(t)->setGeometry(px(l.TreeViewPage[size_t(t)]));
        netList(t)->setGeometry(px(l.NetList[size_t(t)]));
    }
    ToolbarNet->setGeometry(px(l.ToolbarNet));
    GridNet->setGeometry(px(l.GridNet));
    // Moved only, never resized: the children of the task panel have fixed pixel places inside it.
    PicModeShow_0->move(px(l.PicModeShow).topLeft());
    FrameNet_0->setGeometry(px(l.FrameNet));
    TextNet->setGeometry(px(l.TextNet));
    SspNet->setGeometry(px(l.SspNet));
    LabNet_0->setGeometry(px(l.LabNet[0]));
    LabNet_1->setGeometry(px(l.LabNet[1]));
    ToolbarLook->setGeometry(px(l.ToolbarLook));
    PicLook->setGeometry(px(l.PicLook));
    SspLook->setGeometry(l.SspLook);
    ToolbarLog->setGeometry(px(l.ToolbarLog));
    TextLook_0->setGeometry(px(l.TextLook[0]));
    TextLook_1->setGeometry(px(l.TextLook[1]));
    // The clock panel's left is on the window; the tool bar starts at 0.
    SSPTime->move(l.SSPTime_Left / ZNet_Twips, std::max(0, (ToolbarMenu->height() - SSPTime->height()) / 2));
    // The screen choice is on the window; the surface starts below the tool bar.
    ComboScreenShow->setGeometry(l.ComboScreenShow.translated(0, -l.SSTabMode.top()));
}

// Runs for size, state, show and tab changes. It gathers the window's measures, has
// ZNet_Form_Resize update layout_ and then moves the controls.
void QM_ZNet::Form_Resize()
{
    // The resize call further down sends a resize event that leads back here, and the guard stops
    // that loop. The second test covers events that arrive before the tab control exists.
    if (placing_ || !SSTabMode)
        return;
    placing_ = true;
    ZNetSize size;
    size.state = isMinimized() ? ZNetState::Minimised : isMaximized() ? ZNetState::Maximised : ZNetState::Normal;
    const QSize frame = frameGeometry().size();
    // What title bar and borders add to the client area, in pixels; needed below to turn an outer
    // size back into a client size.
    const QSize extra = frame - geometry().size();
    size.outerWidth = frame.width() * ZNet_Twips;
    size.outerHeight = frame.height() * ZNet_Twips;
    // The client area as the placement counts it: the tab control's room
    // between the tool bar and the status bar, with the design's 26 pixels
    // of tool bar above it and 24 of status bar below (the menu bar, the
    // tool bar and the status bar keep their own heights).
    size.innerWidth = width();
    size.innerHeight = centralWidget()->height() + 50;
    // What the tab heads and the frame take of the tab control, as laid out
    // (before the first layout: the heads' height and the frame).
    const QWidget *page = SSTabMode->currentWidget();
    size.tabPageExtra = page && SSTabMode->isVisible() && page->height() > 0
                            ? SSTabMode->height() - page->height()
                            : SSTabMode->tabBar()->sizeHint().height() + 4;
    if (const QScreen *sc = screen())
        size.desktopWidth = sc->availableGeometry().width() * ZNet_Twips;
    const ZNetPlaced r = ZNet_Form_Resize(layout_, size, int16_t(SSTabMode->currentIndex()));
    // A minimised window has no useful places, so the controls stay where they are. The playing
    // forms named in the result are hidden, as far as they exist and are visible, and a noted
    // arrangement is dropped.
    if (r.minimised) {
        for (int16_t s : r.screensHide)
            if (screens::Form_Playing *f = screens::Screen_FormPlaying(s); f && f->isVisible())
                f->hide();
        placing_ = false;
        arrangePending_ = -1;
        return;
    }
    // The result is an outer size in twips, but resize() takes the client size in pixels: 15600
    // twips with 16 pixels of frame give 1040 - 16 = 1024.
    if (r.sizeChanged)
        resize(size.outerWidth / ZNet_Twips - extra.width(), size.outerHeight / ZNet_Twips - extra.height());
    // The places come before the column widths, because those are worked out from the grid's new
    // width.
    Places_Apply();
    LIST_UpDn_Show();
    // Released before the noted arrangement runs, or a request made by that arrangement would be
    // held back again. In arrangePending_, -1 means that nothing is waiting.
    placing_ = false;
    if (arrangePending_ >= 0) {
        const int16_t mode = arrangePending_;
        // Cleared before the call, so a placing started from inside it does not run the same mode
        // twice.
        arrangePending_ = -1;
        Show_Function(mode);
    }
}

void QM_ZNet::LIST_UpDn_Show()
{
    // The widths depend on both the window's outer width and the grid's own width; both are passed
    // in twips and the results are turned back into pixels.
    const auto w = ZNet_ColumnWidths(frameGeometry().width() * ZNet_Twips, GridNet->width() * ZNet_Twips);
    for (int c = 0; c < 10; ++c)
        GridNet->setColumnWidth(c, w[size_t(c)] / ZNet_Twips);
}

// Goes through the caption table and finds each target by name. The window title, the tab texts
// and the grid titles have no object of their own to find and are handled first; then come the
// value lists, the fonts and the task panel. It is safe to repeat and runs again on each language
// switch.
void QM_ZNet::StatusBarList_Info()
{
    for (const Caption &c : ZNet_Captions()) {
        if (c.name == QLatin1String("QM_ZNet")) {
            setWindowTitle(c.text);
            continue;
        }
        if (c.name.startsWith(QLatin1String("SSTabMode_Tab_"))) {
            // The prefix has 14 characters, so the rest is the tab's number: "SSTabMode_Tab_2"
            // gives 2. The grid prefix below has the same length.
            SSTabMode->setTabText(c.name.mid(14).toInt(), c.text);
            continue;
        }
        if (c.name.startsWith(QLatin1String("GridNet_Title_"))) {
            const int col = c.name.mid(14).toInt();
            auto *item = GridNet->horizontalHeaderItem(col);
            // A title cell is made the first time only; the grid then owns it, and later runs just
            // change its text.
            if (!item) {
                item = new QTableWidgetItem;
                GridNet->setHorizontalHeaderItem(col, item);
            }
            item->setText(c.text);
            item->setTextAlignment(Qt::AlignCenter);
            continue;
        }
        QObject *o = control(c.name);
        if (!o)
            continue; // a menu item the menus have not made
        auto *a = qobject_cast<QAction *>(o);
        auto *w = qobject_cast<QWidget *>(o);
        QString text = c.text;
        // Cuts trailing line breaks, which would add an empty line to a button or tool tip.
        while (text.endsWith(u'\n') || text.endsWith(u'\r'))
            text.chop(1);
        switch (c.part) {
        case CaptionPart::Text:
            // Actions are tried first, then labels, buttons and group boxes; a text for another
            // kind of control has no effect.
            if (a)
                a->setText(text);
            else if (auto *lab = qobject_cast<QLabel *>(o))
                lab->setText(text);
            else if (auto *b = qobject_cast<QAbstractButton *>(o))
                b->setText(text);
            else if (auto *g = qobject_cast<QGroupBox *>(o))
                g->setTitle(text);
            break;
        case CaptionPart::ToolTip:
            if (a)
                a->setToolTip(text);
            else if (w)
                w->setToolTip(text);
            break;
        // This run hides and disables but has no case that shows or enables, so a control stays
        // that way until other code changes it.
        case CaptionPart::Hidden:
            if (a)
                a->setVisible(false);
            else if (w)
                w->hide();
            break;
        case CaptionPart::Disabled:
            if (a)
                a->setEnabled(false);
            else if (w)
                w->setEnabled(false);
            break;
        case CaptionPart::Checked:
            if (a) {
                // An action must be checkable before its tick can show. The text "1" sets the
                // tick, any other text removes it; widgets are passed over.
                a->setCheckable(true);
                a->setChecked(c.text == QLatin1String("1"));
            }
            break;
        }
    }
    // The value lists, filled without their handlers acting.
    const int16_t loadingBefore = sys().Sys_Loading;
    sys().Sys_Loading = 0;
    for (const CaptionList &l : ZNet_CaptionLists())
        if (auto *box = findChild<QComboBox *>(l.name)) {
            box->clear();
            box->addItems(l.items);
        }
    // Puts back the value found before, not a fixed one, so a caller that is itself loading keeps
    // its guard.
    sys().Sys_Loading = loadingBefore;
    const QString fontName = lang().Sys_FontName;
    if (!fontName.isEmpty())
        for (const QString &name : ZNet_FontControls())
            if (auto *w = findChild<QWidget *>(name)) {
                QFont f = w->font();
                // Replaces only the family; size and weight stay as the control had them.
                f.setFamily(fontName);
                w->setFont(f);
            }
    // The task panel's own choices follow the language too.
    ZNet_TaskPanelCaptions();
}

// Fills both screen choices from the same entries. Mode 0 empties them and starts anew, mode 1
// renames the existing entries in place, and other modes append.
void QM_ZNet::Screen_Add(int16_t &mode)
{
    const QStringList entries = ZNet_ScreenEntries();
    const int16_t loadingBefore = sys().Sys_Loading;
    sys().Sys_Loading = 0;
    if (mode == 0) {
        ComboScreen->clear();
        ComboScreenShow->clear();
    }
    for (int i = 0; i < entries.size(); ++i) {
        if (mode == 1) {
            // Renaming never lengthens a box: with five entries and a box of four, the fifth is
            // left out.
            if (i < ComboScreen->count())
                ComboScreen->setItemText(i, entries.at(i));
            if (i < ComboScreenShow->count())
                ComboScreenShow->setItemText(i, entries.at(i));
        } else {
            ComboScreen->addItem(entries.at(i));
            ComboScreenShow->addItem(entries.at(i));
        }
    }
    // Renaming keeps the choice in ComboScreen, while any other mode leaves it with none.
    // ComboScreenShow goes back to its first entry in each mode.
    if (mode != 1)
        ComboScreen->setCurrentIndex(-1);
    if (ComboScreenShow->count() > 0)
        ComboScreenShow->setCurrentIndex(0);
    (void)loadingBefore;
    // Ends with -1 whatever the value was before. The name list hook in Hooks_Install relies on
    // knowing this and sets its own guard.
    sys().Sys_Loading = -1;
}

// Prepares layout_ for the start and switches off the commands that this window does not offer.
void QM_ZNet::Layout_Init()
{
    ZNet_Layout_Init(layout_);
    for (const char *name : {"IDD_EDIT_5", "IDD_EDIT_6", "IDD_EDIT_2", "IDD_EDIT_3", "IDD_EDIT_Play_4",
                             "IDD_EDIT_Play_5", "IDD_WORK_7"})
        if (auto *a = findChild<QAction *>(QLatin1String(name)))
            a->setVisible(false);
    ToolbarMenu_Button[14]->setEnabled(false);
    SSTabMode->setTabEnabled(2, false);
    NetOpenBox_SetFolder(mainwin::startup().Sys_FilePath);
    // Stands last, so that the controls follow the layout prepared above.
    Places_Apply();
}

// Describes what the window shows as text lines. Places read "name x y width height"; texts,
// pictures and ticks carry a prefix or suffix in the name. Except for the window's own line,
// places count from the screen's corner, so they can be compared across parents.
QStringList QM_ZNet::Report() const
{
    QStringList out;
    auto line = [&out](const QString &name, const QRect &g) {
        out << QStringLiteral("%1 %2 %3 %4 %5").arg(name).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
    };
    line(objectName(), geometry());
    for (const QWidget *w : findChildren<QWidget *>()) {
        // Widgets without a name cannot be told apart in the report and are left out, as are those
        // not on screen.
        if (w->objectName().isEmpty() || !w->isVisible())
            continue;
        line(w->objectName(), QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
    }
    // The tool bars' buttons.
    for (const QToolBar *bar : {ToolbarMenu, ToolbarNet, ToolbarLook, ToolbarLog}) {
        if (!bar->isVisible())
            continue;
        for (QAction *a : bar->actions()) {
            // An action has no place of its own; its button in the bar does. Separators and
            // buttons that the bar has no room to show are passed over.
            const QWidget *b = bar->widgetForAction(a);
            if (a->objectName().isEmpty() || a->isSeparator() || !b || !b->isVisible())
                continue;
            line(a->objectName(), QRect(b->mapToGlobal(QPoint(0, 0)), b->size()));
        }
    }
    // The texts of the clock, the status panels and the monitoring label,
    // and the pictures that labels and buttons show, by number.
    for (const QLabel *l : {LabTime, StatusBarList_Panel[1], StatusBarList_Panel[2], StatusBarList_Panel[3], SspLook})
        if (l)
            out << QStringLiteral("Text_%1 %2").arg(l->objectName(), l->text());
    for (const QObject *o : findChildren<QObject *>())
        if (const QVariant n = o->property(ZNet_ImageProperty); n.isValid())
            out << QStringLiteral("Image_%1 %2").arg(o->objectName()).arg(n.toInt());
    // The trees' nodes on screen by key, then their ticks.
    for (int t = 0; t < 2; ++t) {
        const QTreeWidget *tree = treeView(t);
        if (!tree->isVisible())
            continue;
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
            const QRect r = tree->visualItemRect(*it);
            // Leaves out nodes that have no place or are scrolled out of the view.
            if (!r.isValid() || !tree->viewport()->rect().intersects(r))
                continue;
            // The key stored with the node makes the name, so it does not depend on the order of
            // the nodes.
            const QString name = QStringLiteral("TreeViewPage_%1_%2").arg(t).arg((*it)->data(0, Qt::UserRole).toString());
            line(name, QRect(tree->viewport()->mapToGlobal(r.topLeft()), r.size()));
            out << QStringLiteral("%1_Tick %2").arg(name).arg((*it)->checkState(0) == Qt::Checked ? 1 : 0);
        }
    }
    // The task grid's texts: "GridNet_Cell_<task>_<column> <text>".
    for (int r = 0; r < GridNet->rowCount(); ++r)
        for (int c = 0; c < GridNet->columnCount(); ++c)
            if (const QTableWidgetItem *cell = GridNet->item(r, c); cell && !cell->text().isEmpty())
                out << QStringLiteral("GridNet_Cell_%1_%2 %3").arg(r + 1).arg(c).arg(cell->text());
    // The task grid's marked row, numbered as the tasks.
    for (const QTableWidgetSelectionRange &r : GridNet->selectedRanges())
        out << QStringLiteral("GridNet_Marked %1").arg(r.topRow() + 1);
    // The task grid's rows on screen, numbered as the tasks.
    if (GridNet->isVisible())
        for (int r = 0; r < GridNet->rowCount(); ++r) {
            // Only the cell in column 0 is measured, so the line gives the place of the first cell
            // and not of the whole row. Table row 0 is reported as task 1.
            const QRect cell = GridNet->visualRect(GridNet->model()->index(r, 0));
            if (cell.isValid() && GridNet->viewport()->rect().intersects(cell))
                line(QStringLiteral("GridNet_Row_%1").arg(r + 1),
                     QRect(GridNet->viewport()->mapToGlobal(cell.topLeft()), cell.size()));
            // Column 1 is reported for each row that has a text there, also when the row is
            // scrolled out of view.
            if (const QTableWidgetItem *run = GridNet->item(r, 1); run && !run->text().isEmpty())
                out << QStringLiteral("GridNet_Run_%1 %2").arg(r + 1).arg(run->text());
        }
    return out;
}

// Hands the window's side of the start sequence and of the running tasks to code that does not
// know its controls. The start hooks come first, the run hooks second, and last a link into the
// main window's screen list.
void QM_ZNet::Hooks_Install()
{
    QM_ZNet *w = this;
    NetStartHooks &h = netStartHooks();
    h.Grid_Init = [w] {
        w->GridNet->setRowCount(Net_GridRows - 1);
        w->GridNet->setColumnCount(10);
    };
    h.Captions_Set = [w] {
        // Screen_Add takes its mode by reference, so it needs a variable; 0 empties and refills
        // both boxes.
        int16_t m = 0;
        w->Screen_Add(m);
        w->StatusBarList_Info();
    };
    h.PlayCount_Fill = [w] {
        QStringList counts;
        // Gives 51 entries, 1 to 50 and then 999; entry 0 holds the count 1.
        for (int i = 1; i <= 50; ++i)
            counts << QString::number(i);
        counts << QStringLiteral("999");
        w->ComboNet[6]->clear();
        w->ComboNet[6]->addItems(counts);
    };
    h.Layout_Init = [w] { w->Layout_Init(); };
    h.Window_Place = [w] {
        const NetCtlState &s = netCtl();
        // A stored place without a width or height is ignored, and the window keeps the size it
        // has. The place is set before the maximised state, so it remains the one to return to.
        if (s.Net_WindowPlace[2] > 0 && s.Net_WindowPlace[3] > 0)
            w->setGeometry(s.Net_WindowPlace[0], s.Net_WindowPlace[1], s.Net_WindowPlace[2], s.Net_WindowPlace[3]);
        if (s.Net_WindowState == 2)
            w->setWindowState(Qt::WindowMaximized);
    };
    h.Window_Show = [w] {
        if (netCtl().Net_WindowState == 2)
            w->showMaximized();
        else
            w->show();
    };
    h.Window_Capture = [w] {
        NetCtlState &s = netCtl();
        s.Net_WindowState = w->isMaximized() ? 2 : w->isMinimized() ? 1 : 0;
        // Only a normal window stores its place. A maximised or minimised one keeps the last
        // normal place, so the next start can return to it.
        if (s.Net_WindowState == 0) {
            const QRect g = w->geometry();
            s.Net_WindowPlace = {g.x(), g.y(), g.width(), g.height()};
        }
    };
    // The load's screen choice runs as on the play-list tab: on a working
    // tab it would hand the root's tick to every player of the tree and so
    // write the current task's players anew (none, or all of them).
    h.Screen_Show = [w] {
        netCtl().Net_Tab = 2;
        // Marks this one click as part of the load; the mark is taken away directly after it.
        screenChoice().loadFlag = -1;
        ZNet_ComboScreenShow_Click(0, int32_t(w->ComboScreenShow->count()));
        screenChoice().loadFlag = 0;
    };
    h.Tab_First = [w] {
        // Setting the index that is already current sends no signal, so in that case the click is
        // run directly.
        if (w->SSTabMode->currentIndex() != 0)
            w->SSTabMode->setCurrentIndex(0); // its change runs the tab change
        else
            SSTabMode_Click(0);
    };
    h.Reload_Window = [] { ZNet_Reload(); };
    h.Trees_Mode = [] {
        // The mode has to be applied before the two trees are refreshed, so that both show it.
        Net_TreeModeApply();
        ZNet_TreeRefresh(0);
        ZNet_TreeRefresh(1);
    };
    // The load's fill of the name box writes nothing back into the task
    // (the screen choices' fill has let the loading guard go by then).
    h.NameList_Fill = [] {
        const int16_t before = sys().Sys_Loading;
        sys().Sys_Loading = 0;
        QM_ZNet_NameList_Fill();
        sys().Sys_Loading = before;
        // Runs after the guard is back, since the list it shows is filled by then.
        ZNet_TaskPanelShow();
    };
    h.Events_Process = [] { QCoreApplication::processEvents(); };
    h.Exit_Ask = [w] {
        return QMessageBox::question(w, mainwin::variant().Sys_Title, QM_ProPlay_Lang_Text(216),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    };
    h.Save_Ask = [w](const QString &t, const QString &title) {
        const auto a = QMessageBox::question(w, title, t, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                             QMessageBox::Cancel);
        // Closing the box without a choice counts as Cancel, so nothing is decided by accident.
        return a == QMessageBox::Yes ? NetAnswer::Yes : a == QMessageBox::No ? NetAnswer::No : NetAnswer::Cancel;
    };
    NetCtlHooks &c = netCtlHooks();
    c.Status_Panel = [w](int panel, const QString &t) {
        // The panels are numbered from 1 to 3; other numbers are ignored, because element 0 of the
        // array holds no label.
        if (panel >= 1 && panel <= 3)
            w->StatusBarList_Panel[size_t(panel)]->setText(t);
    };
    c.TextNet_Add = [w](const QColor &colour, const QString &line) { w->TextNet_Add(colour, line); };
    c.LabNet_Progress = [w](float fraction, const QString &t) { w->LabNet_Progress(fraction, t); };
    c.LabNet_Caption = [w](int element, const QString &t) {
        if (element == 0)
            w->LabNet_0->setText(t);
        else if (element == 1)
            w->LabNet_1->setText(t);
    };
    c.Caption_Set = [w](const QString &caption) { w->setWindowTitle(caption); };
    c.Window_Minimise = [w] { w->showMinimized(); };
    c.Question_YesNoCancel = [w](const QString &t, const QString &title) {
        const auto a = QMessageBox::question(w, title, t, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                             QMessageBox::Cancel);
        // The caller expects numbers: 0 for yes, 1 for no, and 2 for cancel or a closed box.
        return a == QMessageBox::Yes ? 0 : a == QMessageBox::No ? 1 : 2;
    };
    c.Question_YesNo = [w](const QString &t, const QString &title) {
        return QMessageBox::question(w, title, t, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    };
    // The main window's screen list changes reach both screen choices.
    auto before = mainwin::view().Screen_Add_Others;
    // Puts itself in front of the handler found there and calls that one first, so neither is
    // lost. It asks znet() each time instead of keeping the window, and so does nothing once the
    // window is gone.
    mainwin::view().Screen_Add_Others = [before](int16_t mode) {
        if (before)
            before(mode);
        if (QM_ZNet *z = znet()) {
            int16_t m = mode;
            z->Screen_Add(m);
        }
    };
}

void QM_ZNet::TextNet_Add(const QColor &colour, const QString &line)
{
    QString l = line;
    while (l.endsWith(u'\n') || l.endsWith(u'\r'))
        l.chop(1);
    // A cursor of its own writes at the end and leaves a selection made by the user alone.
    QTextCursor cur(TextNet->document());
    cur.movePosition(QTextCursor::End);
    // The line break goes before each line but the first, so the text never ends in an empty line.
    if (!TextNet->document()->isEmpty())
        cur.insertBlock();
    QTextCharFormat f;
    f.setForeground(colour);
    cur.insertText(l, f);
    TextNet->ensureCursorVisible();
}

void QM_ZNet::LabNet_Progress(float fraction, const QString &text)
{
    LabNet_0->setText(text);
    // Exactly 0 hides the bar and leaves just the text; other values are held to the range from 0
    // to 1.
    if (fraction == 0.0f) {
        LabNet_1->hide();
        return;
    }
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    // The text label's width stands for 100 percent: at 358 pixels, a fraction of 0.25 gives a bar
    // of 89.
    LabNet_1->resize(int(float(LabNet_0->width()) * f), LabNet_1->height());
    LabNet_1->show();
}

void ZNet_Reload()
{
    // Both trees anew from the player-group table, each with its stored
    // selection put back: a tree left unticked would let the next tick
    // write a selection without the players it no longer shows.
    for (int16_t i : {int16_t(0), int16_t(1)}) {
        // The page is filled and its selection put back before the view is rebuilt from them; a
        // tree without a view skips the last step.
        Tools_Add_TreePage(i);
        LIST_UpDn_Page(i);
        if (PlayerTreeView *v = ZNet_TreeView(i))
            v->rebuild();
    }
    NetMenus_TicksFromState();
    if (znetPlaceHooks().LIST_Init_Draw)
        znetPlaceHooks().LIST_Init_Draw(0);
}

void QM_ZNet::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    // Called after the base class has handled the event, because the placing reads the size of the
    // central widget.
    Form_Resize();
}

void QM_ZNet::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // Before the window is shown, the room taken by the tab heads is only estimated; now it can be
    // measured, so the placing runs again.
    Form_Resize();
}

void QM_ZNet::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    // Covers maximising, minimising and restoring, which the placing treats differently.
    if (e->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void QM_ZNet::closeEvent(QCloseEvent *e)
{
    // The close box is the exit command, which may ask and refuse; a close
    // from the program itself goes ahead.
    if (!e->spontaneous()) {
        e->accept();
        return;
    }
    // Keeps the window open; whether it closes is left to the exit command.
    e->ignore();
    Close_Requested();
}

void QM_ZNet::Close_Requested()
{
    // Runs the exit command from the event loop, after closeEvent has returned, so its question
    // does not open inside the event. With the window as context, the call lapses if the window is
    // destroyed first.
    QTimer::singleShot(0, this, [] { QM_ZNet_IDD_EXIT_Click(false); });
}

void QM_ZNet::mouseMoveEvent(QMouseEvent *e)
{
    QMainWindow::mouseMoveEvent(e);
    const int16_t st = znetPlaceHooks().Sys_DragState;
    // The bars lie on the surface, so the position is converted from the window to the surface
    // first.
    const QPoint p = centralWidget()->mapFrom(this, e->position().toPoint());
    // States 2 and 6 drag the horizontal bar up and down, 4 and 8 the vertical one sideways. In
    // any other state the pointer gets its normal shape back.
    if (st == 2 || st == 6) {
        PicPageShow_0->move(PicPageShow_0->x(), p.y());
        setCursor(QCursor(Qt::SplitVCursor));
    } else if (st == 4 || st == 8) {
        if (PicPageShow_1->x() != p.x())
            PicPageShow_1->move(p.x(), PicPageShow_1->y());
        setCursor(QCursor(Qt::SplitHCursor));
    } else {
        unsetCursor();
    }
}

void QM_ZNet::mouseReleaseEvent(QMouseEvent *e)
{
    QMainWindow::mouseReleaseEvent(e);
    unsetCursor();
    // Releasing the button ends each kind of drag: the state returns to 0 and both bars disappear.
    znetPlaceHooks().Sys_DragState = 0;
    PicPageShow_0->hide();
    PicPageShow_1->hide();
    // Parks the bar just left of the surface. The next drag then starts at a different x, so the
    // comparison in mouseMoveEvent lets its first move through.
    PicPageShow_1->move(-1, PicPageShow_1->y());
}

} // namespace qm::netctl
