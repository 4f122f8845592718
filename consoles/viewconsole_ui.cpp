#include "consoles/viewconsole_ui.h"

#include "consoles/viewconsole.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "mainwin/mainwindow.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace qm::consoles {

namespace {

struct ViewWindowState {
    QPointer<QM__PlayView> window;
};

ViewWindowState &viewWindow()
{
    return ctx().get<ViewWindowState>();
}

// The pictures of the tool bar, drawn here: 1 and 2 the blink icons, the
// rest one per button (10 play, 11 live).
QIcon picture(int image)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    switch (image) {
    case 1:
    case 2:
        p.setBrush(image == 1 ? QColor(220, 30, 30) : QColor(90, 20, 20));
        p.drawEllipse(QRectF(4, 4, 16, 16));
        break;
    case 3: // open: a folder
        p.setBrush(QColor(230, 190, 80));
        p.drawRect(QRectF(3, 8, 18, 12));
        p.drawRect(QRectF(3, 5, 8, 3));
        break;
    case 4: // page back
    case 5: // page forward
    {
        QPainterPath path;
        const bool back = image == 4;
        path.moveTo(back ? 18 : 6, 4);
        path.lineTo(back ? 6 : 18, 12);
        path.lineTo(back ? 18 : 6, 20);
        path.closeSubpath();
        p.setBrush(QColor(60, 120, 200));
        p.drawPath(path);
        break;
    }
    case 6: // black screen
        p.setBrush(Qt::black);
        p.drawRect(QRectF(3, 5, 18, 14));
        break;
    case 7: // settings
        p.setBrush(QColor(150, 150, 150));
        p.drawEllipse(QRectF(5, 5, 14, 14));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(9, 9, 6, 6));
        break;
    case 8: // help
        p.setBrush(QColor(60, 160, 60));
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.setPen(Qt::white);
        p.drawText(QRectF(3, 3, 18, 18), Qt::AlignCenter, QStringLiteral("?"));
        break;
    case ViewConsole_ImagePlay: {
        QPainterPath path;
        path.moveTo(7, 4);
        path.lineTo(20, 12);
        path.lineTo(7, 20);
        path.closeSubpath();
        p.setBrush(QColor(40, 170, 60));
        p.drawPath(path);
        break;
    }
    case ViewConsole_ImageLive:
        p.setBrush(QColor(220, 30, 30));
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(9, 9, 6, 6));
        break;
    default:
        break;
    }
    return QIcon(pm);
}

QString text(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

} // namespace

void ViewConsole_Level_Apply(QM__MDI &mdi, const ViewLevelControls &c)
{
    for (int i = 1; i <= 3; ++i)
        mdi.menus().setVisible(QStringLiteral("CM_MENU"), i, c.menus);
    const auto show = [](QAction *a, bool on) {
        if (a)
            a->setVisible(on);
    };
    show(mdi.ToolbarMenu_Button(5), c.mainButtons);
    for (int b = 7; b <= 18; ++b)
        show(mdi.ToolbarMenu_Button(b), c.mainButtons);
    for (int b : {1, 7, 8, 10, 12})
        show(mdi.ToolbarTools_Button(b), c.basicKinds);
    for (int b : {5, 6, 9, 11, 13, 14, 15, 16, 17})
        show(mdi.ToolbarTools_Button(b), c.fullKinds);
    mdi.ToolbarTools()->setVisible(c.bands);
    mdi.ToolbarList()->setVisible(c.bands);
    const ViewConsoleHooks &h = viewConsoleHooks();
    if (h.TreeBar_Show)
        h.TreeBar_Show(c.treeBar);
}

// ---- the window ------------------------------------------------------------------------------

QM__PlayView::QM__PlayView(QM__MDI *mdi, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      mdi_(mdi)
{
    setObjectName(QStringLiteral("QM__PlayView"));
    build();
    StatusBarList_Info();
}

QM__PlayView::~QM__PlayView() = default;

void QM__PlayView::build()
{
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("ToolbarMenu"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setIconSize(QSize(20, 20));
    const int images[11] = {3, 4, 5, 0, 0, 0, ViewConsole_ImagePlay, 6, 0, 7, 8};
    for (int b = 1; b <= 11; ++b) {
        QAction *a = nullptr;
        if (b == 4 || b == 9) {
            a = toolbar_->addSeparator();
        } else if (b == 5 || b == 6) {
            a = toolbar_->addAction(QString());
            a->setVisible(false); // place holders without a command
        } else {
            a = toolbar_->addAction(picture(images[b - 1]), QString());
            connect(a, &QAction::triggered, this, [b] { QM__PlayView_ToolbarMenu_ButtonClick(b); });
        }
        a->setObjectName(QStringLiteral("ToolbarMenu_%1").arg(b));
        buttons_[b - 1] = a;
    }
    auto *panels = new QWidget(toolbar_);
    auto *pl = new QVBoxLayout(panels);
    pl->setContentsMargins(4, 0, 4, 0);
    pl->setSpacing(0);
    pageNo_ = new QLabel(panels);
    pageNo_->setObjectName(QStringLiteral("SSpPageNo"));
    clock_ = new QLabel(panels);
    clock_->setObjectName(QStringLiteral("SSPTime"));
    pl->addWidget(pageNo_);
    pl->addWidget(clock_);
    toolbar_->addWidget(panels);
    toolbar_->setGeometry(0, 0, ViewConsole_FixedSize.width(), 38);

    // The settings frame: lock and console level.
    auto *f0 = new QFrame(this);
    f0->setObjectName(QStringLiteral("FrameMode_0"));
    f0->setFrameShape(QFrame::Panel);
    f0->setAutoFillBackground(true);
    auto *l0 = new QVBoxLayout(f0);
    checkSet_ = new QCheckBox(f0);
    checkSet_->setObjectName(QStringLiteral("CheckSet_0"));
    l0->addWidget(checkSet_);
    connect(checkSet_, &QCheckBox::toggled, this, [](bool on) { QM__PlayView_CheckSet_Click(on ? 1 : 0); });
    for (int i = 0; i < 3; ++i) {
        optSet_[i] = new QRadioButton(f0);
        optSet_[i]->setObjectName(QStringLiteral("OptSet_%1").arg(i));
        l0->addWidget(optSet_[i]);
        connect(optSet_[i], &QRadioButton::toggled, this, [i](bool on) {
            if (on)
                QM__PlayView_OptSet_Click(int16_t(i));
        });
    }
    auto *close0 = new QPushButton(f0);
    close0->setObjectName(QStringLiteral("SSCmdNo_0"));
    l0->addWidget(close0);
    connect(close0, &QPushButton::clicked, this, [this] { Frame_Show(0); });
    frames_[0] = f0;

    // The file frame: folder, list, open buttons, page and play buttons.
    auto *f1 = new QFrame(this);
    f1->setObjectName(QStringLiteral("FrameMode_1"));
    f1->setFrameShape(QFrame::Panel);
    f1->setAutoFillBackground(true);
    auto *l1 = new QVBoxLayout(f1);
    auto *top = new QHBoxLayout;
    auto *openDialog = new QPushButton(f1);
    openDialog->setObjectName(QStringLiteral("SSCmdFilePlay_1"));
    folderBox_ = new QLineEdit(f1);
    folderBox_->setObjectName(QStringLiteral("TextFileBox_1"));
    top->addWidget(openDialog);
    top->addWidget(folderBox_);
    l1->addLayout(top);
    fileList_ = new QListWidget(f1);
    fileList_->setObjectName(QStringLiteral("FileOpenBox_1"));
    fileList_->installEventFilter(this);
    l1->addWidget(fileList_);
    auto *row = new QHBoxLayout;
    auto *openFile = new QPushButton(f1);
    openFile->setObjectName(QStringLiteral("SSCmdFilePlay_2"));
    row->addWidget(openFile);
    for (int i = 0; i < 4; ++i) {
        auto *b = new QPushButton(f1);
        b->setObjectName(QStringLiteral("CmdPlay_%1").arg(i));
        b->setIcon(picture(i == 0 ? 4 : i == 1 ? 5 : i == 2 ? ViewConsole_ImagePlay : 6));
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [i] { QM__PlayView_CmdPlay_Click(int16_t(i)); });
    }
    auto *close1 = new QPushButton(f1);
    close1->setObjectName(QStringLiteral("SSCmdNo_1"));
    row->addWidget(close1);
    l1->addLayout(row);
    frames_[1] = f1;
    connect(close1, &QPushButton::clicked, this, [this] { Frame_Show(1); });
    connect(openFile, &QPushButton::clicked, this, [this] { fileChosen(); });
    connect(fileList_, &QListWidget::itemDoubleClicked, this, [this] { fileChosen(); });
    connect(folderBox_, &QLineEdit::returnPressed, this, [this] {
        if (QDir(folderBox_->text()).exists())
            FileList_Refresh();
    });
    connect(openDialog, &QPushButton::clicked, this, [this] {
        if (QM__PlayView_File_Dialog()) {
            folderBox_->setText(mainwin::startup().Sys_FilePath);
            FileList_Refresh();
        }
    });
    for (QFrame *f : frames_) {
        f->setGeometry(8, 40, ViewConsole_FixedSize.width() - 16, ViewConsole_FixedSize.height() - 48);
        f->hide();
        f->installEventFilter(this);
    }

    timer_ = new QTimer(this);
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, [this] { TimerList_Timer(); });
}

void QM__PlayView::StatusBarList_Info()
{
    try {
        setWindowTitle(text(1750));
        const int captions[11] = {1702, 1751, 1752, 0, 0, 0, 1705, 1706, 0, 1707, 303};
        for (int b = 1; b <= 11; ++b)
            if (captions[b - 1] != 0)
                buttons_[b - 1]->setText(text(captions[b - 1]));
        buttons_[1]->setToolTip(text(189));
        buttons_[2]->setToolTip(text(190));
        pageNo_->setToolTip(text(195));
        QFont f = pageNo_->font();
        f.setFamily(lang().Sys_FontName);
        pageNo_->setFont(f);
        clock_->setFont(f);
        checkSet_->setText(text(1713));
        for (int i = 0; i < 3; ++i)
            optSet_[i]->setText(text(1714 + i));
        frames_[0]->setToolTip(text(1712));
        frames_[1]->setToolTip(text(1717));
        findChild<QPushButton *>(QStringLiteral("SSCmdNo_0"))->setText(text(306));
        findChild<QPushButton *>(QStringLiteral("SSCmdNo_1"))->setText(text(306));
        findChild<QPushButton *>(QStringLiteral("SSCmdFilePlay_1"))->setText(text(615));
        folderBox_->setToolTip(text(616));
        fileList_->setToolTip(text(617));
        findChild<QPushButton *>(QStringLiteral("SSCmdFilePlay_2"))->setText(text(1718));
        const int tips[4] = {189, 190, 2759, 2760};
        for (int i = 0; i < 4; ++i)
            findChild<QPushButton *>(QStringLiteral("CmdPlay_%1").arg(i))->setToolTip(text(tips[i]));
    } catch (const std::exception &e) {
        QMessageBox::warning(this, text(1), QString::fromLocal8Bit(e.what()));
    }
}

void QM__PlayView::LIST_UpDn()
{
    sys().Sys_Loading = 0;
    const QString &s = viewConsole().Opt_ViewConsole;
    checkSet_->setChecked(s.mid(20, 1) == QLatin1String("1"));
    optSet_[ViewConsole_Level(s)]->setChecked(true);
    sys().Sys_Loading = -1;
}

QAction *QM__PlayView::ToolbarMenu_Button(int button) const
{
    return button >= 1 && button <= 11 ? buttons_[button - 1] : nullptr;
}

QFrame *QM__PlayView::FrameMode(int index) const
{
    return index == 0 || index == 1 ? frames_[index] : nullptr;
}

QRadioButton *QM__PlayView::OptSet(int index) const
{
    return index >= 0 && index < 3 ? optSet_[index] : nullptr;
}

void QM__PlayView::Frame_Show(int16_t index)
{
    if (index != 0 && index != 1)
        return;
    QFrame *f = frames_[index];
    const bool show = !f->isVisible();
    frames_[1 - index]->hide();
    f->setVisible(show);
    if (show)
        f->raise();
}

void QM__PlayView::Tool_Look(bool live)
{
    buttons_[9]->setVisible(!live);
    playImage_ = live ? ViewConsole_ImageLive : ViewConsole_ImagePlay;
    buttons_[6]->setIcon(picture(playImage_));
    if (!live)
        setWindowIcon(QIcon());
}

void QM__PlayView::FileList_Refresh()
{
    fileList_->clear();
    const QDir dir(folderBox_->text());
    const QString pattern = QStringLiteral("*.") + qm::layout().Sys_FileExt + QStringLiteral("?");
    fileList_->addItems(dir.entryList({pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void QM__PlayView::fileChosen()
{
    const QListWidgetItem *it = fileList_->currentItem();
    if (!it || !it->isSelected())
        return;
    QM__PlayView_File_Choose(folderBox_->text(), it->text());
}

void QM__PlayView::TimerList_Timer()
{
    try {
        const ViewTick t = QM__PlayView_TimerList(QTime::currentTime());
        setWindowTitle(t.caption);
        clock_->setText(t.clock);
        if (t.icon != 0)
            setWindowIcon(picture(t.icon));
        if (mdi_ && mdi_->SSpPageNo())
            pageNo_->setText(mdi_->SSpPageNo()->text());
    } catch (const std::exception &e) {
        QMessageBox::warning(this, text(1), QString::fromLocal8Bit(e.what()));
    }
}

void QM__PlayView::closeEvent(QCloseEvent *e)
{
    // The user's close runs the program's exit, which decides.
    if (e->spontaneous()) {
        e->ignore();
        QTimer::singleShot(0, [] { mainwin::IDD_EXIT_Click(); });
        return;
    }
    QWidget::closeEvent(e);
}

bool QM__PlayView::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == fileList_ && e->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            fileChosen();
            return true;
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (watched != frames_[i])
            continue;
        if (e->type() == QEvent::MouseButtonDblClick ||
            (e->type() == QEvent::MouseButtonPress &&
             static_cast<QMouseEvent *>(e)->button() == Qt::RightButton)) {
            Frame_Show(int16_t(i));
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// ---- start -----------------------------------------------------------------------------------

QM__PlayView *ViewConsole_Window()
{
    return viewWindow().window.data();
}

QM__PlayView *ViewConsole_Open(QM__MDI &mdi)
{
    ViewWindowState &vw = viewWindow();
    if (vw.window)
        return vw.window;
    SysGlobals &g = sys();
    if (g.Sys_WorkMode == 0)
        g.Sys_WorkMode = 8;
    auto *w = new QM__PlayView(&mdi);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    vw.window = w;
    QPointer<QM__PlayView> pw(w);
    QPointer<QM__MDI> pm(&mdi);
    ViewConsoleHooks &h = viewConsoleHooks();
    h.Frame_Show = [pw](int16_t i) {
        if (pw)
            pw->Frame_Show(i);
    };
    h.Frame_Hide_Settings = [pw] {
        if (pw)
            pw->FrameMode(0)->hide();
    };
    h.Tool_Look = [pw](bool live) {
        if (pw)
            pw->Tool_Look(live);
    };
    h.TopMost_Again = [pw] {
        if (pw) {
            pw->show();
            pw->raise();
        }
    };
    h.Window_Normal_Place = [pw](QPoint &at, QSize &size) {
        if (!pw || pw->isMinimized() || pw->isMaximized())
            return false;
        at = pw->pos();
        size = pw->size();
        return true;
    };
    h.Window_Minimise = [pw] {
        if (!pw)
            return;
        if (pw->isMinimized())
            pw->showNormal();
        else
            pw->showMinimized();
    };
    if (!h.Plain_Box)
        h.Plain_Box = [pw](const QString &t, const QString &title, int32_t style) {
            QMessageBox box(style == MB_Stop ? QMessageBox::Critical : QMessageBox::Warning, title, t,
                            QMessageBox::Ok, pw);
            box.exec();
        };

    ViewConsole_Cfg_Load();
    w->TextFileBox()->setText(mainwin::startup().Sys_FilePath);
    w->FileList_Refresh();
    QM__PlayView_Level_Set();
    w->LIST_UpDn();
    g.Sys_Loading = -1;
    viewConsole().Icon_Phase = 0;
    QSize display(1920, 1080);
    if (const QScreen *scr = QGuiApplication::primaryScreen())
        display = scr->geometry().size();
    w->move(ViewConsole_Place(viewConsole().Opt_ViewConsole, display));
    w->setFixedSize(ViewConsole_FixedSize);
    w->show();
    w->raise();
    LayoutState &lay = qm::layout();
    if (!lay.Sys_FileName.isEmpty())
        QMF_Read_File(lay.Sys_FileName, lay.Cur_Screen);
    g.Sys_Started = 0;
    viewConsole().Loaded = 1;
    w->TimerList_Timer();
    w->TimerList()->start();
    return w;
}

} // namespace qm::consoles
