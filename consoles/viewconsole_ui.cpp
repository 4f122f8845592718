/*
 * Builds the console window and ties it to the window-free logic. ViewConsole_Open creates the
 * window, fills the hooks, loads the settings, applies the level, places and shows the window,
 * reads the document and only then starts the timer; the hooks have to be in place before the
 * load, because the frame reports back through them. After that, button clicks and ticks go out to
 * the handlers, and results come back through the hooks or as a ViewTick. One QPointer in the
 * context remembers the window.
 */
#include "consoles/viewconsole_ui.h"

#include "consoles/consoleframe_ui.h"
#include "consoles/viewconsole.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "mainwin/filecmds.h"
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
#include <QGroupBox>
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
    // Turns null by itself when the window is destroyed, so ViewConsole_Open can then build a new
    // one.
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
    // Drawn on a transparent square of 24 by 24, so an image number without a case gives an empty
    // picture.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    switch (image) {
    case 1:
    case 2:
        // The same disc in a bright and a dark red: swapping the two on successive ticks makes the
        // blink.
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
        // One triangle mirrored: for back the tip is at x 6 and the base at x 18, for forward the
        // other way round.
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
    // A button the main window does not have comes as null and is passed over.
    const auto show = [](QAction *a, bool on) {
        if (a)
            a->setVisible(on);
    };
    // Button 6 is left out between this line and the loop, so its visibility is not touched by the
    // level.
    show(mdi.ToolbarMenu_Button(5), c.mainButtons);
    for (int b = 7; b <= 18; ++b)
        show(mdi.ToolbarMenu_Button(b), c.mainButtons);
    for (int b : {1, 7, 8, 10, 12})
        show(mdi.ToolbarTools_Button(b), c.basicKinds);
    // This list shares no number with the one above: level 1 shows only the basic kinds, level 2
    // adds these, and buttons 2, 3 and 4 stay as they are.
    for (int b : {5, 6, 9, 11, 13, 14, 15, 16, 17})
        show(mdi.ToolbarTools_Button(b), c.fullKinds);
    mdi.ToolbarTools()->setVisible(c.bands);
    mdi.ToolbarList()->setVisible(c.bands);
    // The tree's tool bar belongs to the editor's window, so it is reached through a hook and not
    // through mdi.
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
    // Must come first: StatusBarList_Info writes into the buttons, labels and frame that build
    // creates.
    build();
    StatusBarList_Info();
}

QM__PlayView::~QM__PlayView() = default;

void QM__PlayView::build()
{
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("ToolbarMenu"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setIconSize(QSize(16, 16));
    // Indexed by button number less one. The zeros stand at the separators and place holders,
    // whose branches never read them.
    const int images[11] = {3, 4, 5, 0, 0, 0, ViewConsole_ImagePlay, 6, 0, 7, 8};
    for (int b = 1; b <= 11; ++b) {
        QAction *a = nullptr;
        // The hidden entries keep the numbering: button 7 stays at index 6, and the click
        // handler's cases and the caption table rely on that.
        if (b == 4 || b == 9) {
            a = toolbar_->addSeparator();
            a->setVisible(false); // the bar is too narrow for them
        } else if (b == 5 || b == 6) {
            a = toolbar_->addAction(QString());
            a->setVisible(false); // place holders without a command
        } else {
            a = toolbar_->addAction(picture(images[b - 1]), QString());
            // b is captured by value, so each action keeps its own number after the loop has moved
            // on.
            connect(a, &QAction::triggered, this, [b] { QM__PlayView_ToolbarMenu_ButtonClick(b); });
        }
        a->setObjectName(QStringLiteral("ToolbarMenu_%1").arg(b));
        buttons_[b - 1] = a;
    }
    toolbar_->setGeometry(0, 0, ViewConsole_FixedSize.width(), 44);
    toolbar_->setStyleSheet(QStringLiteral("QToolButton { padding: 0px 1px; }"));
    QFont small = toolbar_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    toolbar_->setFont(small);

    // The page counter and below it the clock, under the tool bar.
    pageNo_ = new QLabel(this);
    pageNo_->setObjectName(QStringLiteral("SSpPageNo"));
    clock_ = new QLabel(this);
    clock_->setObjectName(QStringLiteral("SSPTime"));
    // Children are placed by hand, without a layout. The labels sit at y 60 and 120, each 44 high
    // and 320 - 80 = 240 wide, clear of the tool bar that ends at 44.
    int y = 60;
    for (QLabel *l : {pageNo_, clock_}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(40, y, ViewConsole_FixedSize.width() - 80, 44);
        QFont big = l->font();
        big.setPointSizeF(big.pointSizeF() * 1.8);
        l->setFont(big);
        y += 60;
    }

    // The console frame's settings and file frames, at 8, 40.
    frame_ = new ConsoleFrameUi(this, ViewConsole_Frame(), false);

    timer_ = new QTimer(this);
    // Only prepared here. ViewConsole_Open starts it once loading is done, so no tick from the
    // timer falls into a half-loaded console.
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, [this] { TimerList_Timer(); });
}

void QM__PlayView::StatusBarList_Info()
{
    try {
        setWindowTitle(text(1750));
        // Same order as the buttons; 0 marks those that stay without text.
        const int captions[11] = {1702, 1751, 1752, 0, 0, 0, 1705, 1706, 0, 1707, 303};
        for (int b = 1; b <= 11; ++b)
            if (captions[b - 1] != 0)
                buttons_[b - 1]->setText(text(captions[b - 1]));
        buttons_[1]->setToolTip(text(189));
        buttons_[2]->setToolTip(text(190));
        pageNo_->setToolTip(text(195));
        for (QLabel *l : {pageNo_, clock_}) {
            QFont f = l->font();
            // Only the family is replaced, so the enlarged size given in build remains. An empty
            // name keeps the current family.
            if (!lang().Sys_FontName.isEmpty())
                f.setFamily(lang().Sys_FontName);
            l->setFont(f);
        }
        frame_->Texts_Set();
    } catch (const std::exception &e) {
        QMessageBox::warning(this, text(1), QString::fromLocal8Bit(e.what()));
    }
}

void QM__PlayView::LIST_UpDn()
{
    ViewConsole_Frame().LIST_UpDn();
}

QAction *QM__PlayView::ToolbarMenu_Button(int button) const
{
    // Buttons count from 1 and the array from 0; a number outside 1 to 11 gives null.
    return button >= 1 && button <= 11 ? buttons_[button - 1] : nullptr;
}

QWidget *QM__PlayView::FrameMode(int index) const
{
    return frame_->FrameMode(index);
}

QCheckBox *QM__PlayView::CheckSet() const
{
    return frame_->CheckSet();
}

QRadioButton *QM__PlayView::OptSet(int index) const
{
    return frame_->OptSet(index);
}

void QM__PlayView::Tool_Look(bool live)
{
    // Index 9 is button 10, the settings frame, and index 6 is button 7, play all.
    buttons_[9]->setVisible(!live);
    playImage_ = live ? ViewConsole_ImageLive : ViewConsole_ImagePlay;
    buttons_[6]->setIcon(picture(playImage_));
    // Ticks outside the live state leave the icon alone, so without this the last blink picture
    // would stay on the window.
    if (!live)
        setWindowIcon(QIcon());
}

void QM__PlayView::TimerList_Timer()
{
    try {
        const ViewTick t = QM__PlayView_TimerList(QTime::currentTime());
        setWindowTitle(t.caption);
        clock_->setText(t.clock);
        // 0 means not live: the icon is left as Tool_Look set it.
        if (t.icon != 0)
            setWindowIcon(picture(t.icon));
    } catch (const std::exception &e) {
        QMessageBox::warning(this, text(1), QString::fromLocal8Bit(e.what()));
    }
}

void QM__PlayView::closeEvent(QCloseEvent *e)
{
    // The user's close runs the program's exit, which decides.
    if (e->spontaneous()) {
        e->ignore();
        // Put off to the event loop, so that the exit, which may tear down windows, does not run
        // inside this window's own event handler.
        QTimer::singleShot(0, [] { ViewConsole_Frame().Close_Request(); });
        return;
    }
    QWidget::closeEvent(e);
}

// ---- start -----------------------------------------------------------------------------------

QM__PlayView *ViewConsole_Window()
{
    return viewWindow().window.data();
}

QM__PlayView *ViewConsole_Open(QM__MDI &mdi)
{
    ViewWindowState &vw = viewWindow();
    // A second call changes nothing: hooks, settings and document stay as the first call left
    // them.
    if (vw.window)
        return vw.window;
    SysGlobals &g = sys();
    // Only an unset mode becomes 8; a mode chosen before is kept.
    if (g.Sys_WorkMode == 0)
        g.Sys_WorkMode = 8;
    auto *w = new QM__PlayView(&mdi);
    // Closing only hides the window, so the pointers to it held by the hooks and the context stay
    // valid.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    vw.window = w;
    // The hooks are stored outside the window and can outlive it. Each one tests this guarded
    // pointer and does nothing once the window is gone.
    QPointer<QM__PlayView> pw(w);
    QPointer<QM__MDI> pm(&mdi);
    ViewConsoleHooks &h = viewConsoleHooks();
    ConsoleFrameHooks &fh = ViewConsole_Frame().hooks;
    fh.Frame_Visible = [pw](int16_t i, bool shown) {
        if (pw)
            pw->Frame().Frame_Visible(i, shown);
    };
    fh.Settings_Show = [pw](bool locked, int16_t level) {
        if (pw)
            pw->Frame().Settings_Show(locked, level);
    };
    fh.Window_Normal = [pw](QRect &pixels) {
        // False leaves pixels untouched and tells the caller there is no normal place to take,
        // since a minimised or maximised position must not be stored.
        if (!pw || pw->isMinimized() || pw->isMaximized())
            return false;
        // pos() includes the window's frame, which matches the move() used at the next start.
        pixels = QRect(pw->pos(), pw->size());
        return true;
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
    h.Window_Minimise = [pw] {
        if (pw)
            pw->showMinimized();
    };
    h.Window_Toggle = [pw] {
        if (!pw)
            return;
        if (pw->isMinimized())
            pw->showNormal();
        else
            pw->showMinimized();
    };
    // A box installed earlier is kept; this one is only the default.
    if (!fh.Plain_Box)
        fh.Plain_Box = [pw](const QString &t, const QString &title, int32_t style) {
            QMessageBox box(style == MB_Stop ? QMessageBox::Critical : QMessageBox::Warning, title, t,
                            QMessageBox::Ok, pw);
            box.exec();
        };

    // Kept before the load, which may overwrite Sys_FileName. It serves below as the name shown so
    // far, or is put back when the settings name no file.
    const QString shown = qm::layout().Sys_FileName;
    ViewConsole_Cfg_Load();
    // For an extension abc the filter reads *.abc? with one wildcard character at the end.
    w->Frame().Files_Load(mainwin::startup().Sys_FilePath,
                          QStringLiteral("*.") + qm::layout().Sys_FileExt + QStringLiteral("?"));
    // Needs the loaded settings, as the level comes from column 22.
    QM__PlayView_Level_Set();
    w->LIST_UpDn();
    g.Sys_Loading = -1;
    viewConsole().Icon_Phase = 0;
    // Both frames share one spot and fold out over the same part of the window.
    w->FrameMode(0)->move(8, 40);
    w->FrameMode(1)->move(8, 40);
    // Used only when Qt reports no primary screen.
    QSize display(1920, 1080);
    if (const QScreen *scr = QGuiApplication::primaryScreen())
        display = scr->geometry().size();
    // The place is worked out from the designed size, not from the smaller fixed size set on the
    // next line.
    w->move(ViewConsole_Place(viewConsole().Opt_ViewConsole, display));
    w->setFixedSize(ViewConsole_FixedSize);
    w->show();
    w->raise();
    LayoutState &lay = qm::layout();
    // A name from the settings is opened into the current screen; an empty one leaves the document
    // as it was and restores the earlier name.
    if (!lay.Sys_FileName.isEmpty())
        mainwin::QM__MDI_Document_Read(lay.Cur_Screen, lay.Sys_FileName, shown);
    else
        lay.Sys_FileName = shown;
    // Copied once by hand, because PagePanel_Copy only brings later changes of the counter.
    if (mdi.SSpPageNo())
        w->SSpPageNo()->setText(mdi.SSpPageNo()->text());
    g.Sys_Started = 0;
    // Set only after the settings are in: the exit hook tests it, so an exit before this point
    // does not run the console's own exit, which writes the file.
    viewConsole().Loaded = 1;
    // One tick by hand, so that caption and clock are filled at once and not after the first 500
    // ms.
    w->TimerList_Timer();
    w->TimerList()->start();
    return w;
}

} // namespace qm::consoles
