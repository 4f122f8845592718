#include "net/controller/netwin.h"

#include "net/controller/ctlstate.h"

#include <QAction>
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
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>

namespace qm::netctl {

namespace {

QM_ZNet *theWindow = nullptr;

// Design places are in twips, 15 to the pixel.
QRect twips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

template <class T>
T *make(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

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
    for (int n = 1; n <= count; ++n) {
        bool sep = false;
        for (int s : separators)
            sep = sep || s == n;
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
    painter.drawImage(rect(), img);
}

QM_ZNet::QM_ZNet()
{
    setObjectName(QStringLiteral("QM_ZNet"));
    theWindow = this;
    Controls_Create();
    ZNet_InstallMenus(*this);
    ZNet_InstallTaskPanel(*this);
    ZNet_InstallLogTab(*this);
}

QM_ZNet::~QM_ZNet()
{
    if (theWindow == this)
        theWindow = nullptr;
}

void QM_ZNet::Controls_Create()
{
    // Design size 15435 x 9915 twips.
    resize(15435 / 15, 9915 / 15);

    // The main tool bar with the clock panel at its right end.
    CoolBarMenu = make<QWidget>(this, "CoolBarMenu");
    ToolbarMenu = make<QToolBar>(this, "ToolbarMenu");
    ToolbarMenu->setMovable(false);
    addToolBar(Qt::TopToolBarArea, ToolbarMenu);
    buttons(ToolbarMenu, ToolbarMenu_Button, 19, {3, 6, 9, 11, 13, 15, 17});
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
        l->setObjectName(QStringLiteral("StatusBarList_%1").arg(i));
        StatusBarList->addWidget(l, i == 1 ? 1 : 0);
        StatusBarList_Panel[size_t(i)] = l;
    }

    auto *central = make<QWidget>(this, "QM_ZNet_Surface");
    central->setMouseTracking(true);
    setCentralWidget(central);
    SSTabMode = place<QTabWidget>(central, "SSTabMode", QRect(0, 0, 15435 / 15, 9000 / 15));
    for (int t = 0; t < 4; ++t) {
        auto *page = make<QWidget>(SSTabMode, "SSTabMode_Tab");
        page->setObjectName(QStringLiteral("SSTabMode_Tab_%1").arg(t));
        SSTabMode_Tab[size_t(t)] = page;
        SSTabMode->addTab(page, QString::number(t));
    }
    ComboScreenShow = place<QComboBox>(central, "ComboScreenShow", QRect(15435 / 15 - 2145 / 15 - 15, 10, 2145 / 15, 22));
    ComboScreenShow->hide();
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
    buttons(ToolbarNet, ToolbarNet_Button, 18, {6, 7, 8, 12, 17});
    GridNet = place<QTableWidget>(t0, "GridNet", twips(3090, 630, 10245, 3435));
    GridNet->setRowCount(11);
    GridNet->setColumnCount(10);
    GridNet->verticalHeader()->hide();
    GridNet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridNet->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridNet->setSelectionMode(QAbstractItemView::SingleSelection);
    FrameNet_0 = place<QFrame>(t0, "FrameNet_0", twips(3330, 5730, 9105, 2500));
    FrameNet_0->setFrameShape(QFrame::StyledPanel);
    TextNet = place<QPlainTextEdit>(FrameNet_0, "TextNet", twips(75, 180, 8715, 1770));
    TextNet->setReadOnly(true);
    SspNet = place<QFrame>(FrameNet_0, "SspNet", twips(75, 2055, 8670, 375));
    SspNet->setFrameShape(QFrame::Panel);
    SspNet->setFrameShadow(QFrame::Sunken);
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
    ComboNet[5] = place<QComboBox>(pm, comboNames[5], QRect(130, 32, 300, 22));
    ComboNet[5]->hide();
    ComboNet[4] = place<QComboBox>(pm, comboNames[4], QRect(434, 32, 110, 22));
    ComboNet[4]->setEnabled(false);
    SSCmdMode[2] = place<QPushButton>(pm, cmdNames[2], QRect(548, 32, 24, 22));
    LabMode[1] = place<QLabel>(pm, labNames[1], QRect(4, 62, 40, 20));
    ComboNet[6] = place<QComboBox>(pm, comboNames[6], QRect(46, 60, 80, 22));
    ComboNet[6]->setEditable(true);
    FrameMode_1 = place<QGroupBox>(pm, "FrameMode_1", QRect(130, 56, 220, 40));
    for (int i = 0; i < 3; ++i)
        OptMode[size_t(i)] = place<QRadioButton>(FrameMode_1, optNames[i], QRect(6 + 70 * i, 16, 68, 20));
    DTPickerMode[2] = place<QDateTimeEdit>(pm, dtNames[2], QRect(356, 60, 80, 22));
    LabMode[4] = place<QLabel>(pm, labNames[4], QRect(440, 62, 40, 20));
    DTPickerMode[3] = place<QDateTimeEdit>(pm, dtNames[3], QRect(482, 60, 80, 22));
    LabMode[5] = place<QLabel>(pm, labNames[5], QRect(356, 90, 80, 20));
    DTPickerMode[4] = place<QDateTimeEdit>(pm, dtNames[4], QRect(440, 88, 80, 22));
    for (int i = 1; i <= 4; ++i)
        DTPickerMode[size_t(i)]->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    DTPickerMode[0]->hide();
    DTPickerMode[1]->hide();
    SSCmdMode[0]->hide();
    ComboScreen = place<QComboBox>(pm, "ComboScreen", QRect(4, 100, 122, 22));
    NetOpenBox_0 = place<QListWidget>(pm, "NetOpenBox_0", QRect(576, 4, 10605 / 15 - 584, 2355 / 15 - 36));
    SSCmdOk_0 = place<QPushButton>(pm, "SSCmdOk_0", QRect(10605 / 15 - 64, 2355 / 15 - 28, 56, 22));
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
    TextLook_1 = place<QTextEdit>(TextLook_0, "TextLook_1", twips(1050, 1230, 9765, 6270));
    TextLook_1->hide();

    // The picture follows the monitoring run.
    netCtlHooks().Look_Paint = [this] {
        LabLook->setText(netCtl().LabLook);
        PicLook->update();
    };
}

void QM_ZNet::Form_Resize() {}
void QM_ZNet::StatusBarList_Info() {}
void QM_ZNet::LIST_UpDn_Show() {}
void QM_ZNet::Screen_Add(int16_t &) {}

void QM_ZNet::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    Form_Resize();
}

void QM_ZNet::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
}

void QM_ZNet::closeEvent(QCloseEvent *e)
{
    e->ignore();
}

void QM_ZNet::mouseMoveEvent(QMouseEvent *e)
{
    QMainWindow::mouseMoveEvent(e);
}

void QM_ZNet::mouseReleaseEvent(QMouseEvent *e)
{
    QMainWindow::mouseReleaseEvent(e);
}

} // namespace qm::netctl
