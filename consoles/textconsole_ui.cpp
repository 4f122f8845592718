/*
 * Builds the stage-text console window and joins it to the console frame, the settings string and
 * the play. TextConsole_Open creates the window, whose constructor builds the controls and then
 * fills the hooks through which other code reaches them; Form_Load then loads the settings, places
 * the window and starts its timer. User changes go to the play's hooks when these are filled,
 * otherwise straight into Opt_TextConsole. Sys_Loading tells user changes from those made by code,
 * and weak pointers let hooks outlive the window.
 */
#include "consoles/textconsole_ui.h"

#include "consoles/consoleframe.h"
#include "consoles/consoleframe_ui.h"
#include "consoles/textconsole.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/filecmds.h"
#include "mainwin/mainwindow.h"
#include "mainwin/playcmd.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "platform/context.h"
#include "render/textdraw.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QToolBar>

#include <cmath>

namespace qm::consoles {

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// The weak pointer turns null by itself when the window is destroyed, so TextConsole_Window needs
// no clearing in the destructor.
struct TextConsoleUiState {
    QPointer<QM__PlayText> window;
};

TextConsoleUiState &ui()
{
    return ctx().get<TextConsoleUiState>();
}

// The two blink icons: a lit and a dim screen.
QIcon blinkIcon(int image)
{
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(40, 40, 40), 2));
    g.setBrush(image == 1 ? QColor(255, 200, 0) : QColor(90, 60, 0));
    g.drawRoundedRect(QRectF(3, 6, 26, 18), 3, 3);
    g.setPen(QPen(image == 1 ? QColor(200, 0, 0) : QColor(60, 0, 0), 3));
    g.drawLine(10, 15, 22, 15);
    g.setPen(QPen(QColor(40, 40, 40), 2));
    g.drawLine(16, 24, 16, 29);
    g.drawLine(10, 29, 22, 29);
    return QIcon(p);
}

// Top edge of the grid in pixels. The tool bar takes the 50 pixels above it, less a gap of 2, in
// both build and resizeEvent.
constexpr int GridTop = 52;

// A click on a label runs an action.
class ClickFilter : public QObject {
public:
    // The parent owns the filter, so a filter made with its label as parent goes away together
    // with that label.
    ClickFilter(QObject *parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress && action_)
            action_();
        // The press is passed on after the action, so the label still gets its normal handling.
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> action_;
};

} // namespace

QM__PlayText::QM__PlayText(QM__MDI *mdi, QWidget *parent) : QWidget(parent), mdi_(mdi)
{
    setObjectName(QStringLiteral("QM__PlayText"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setMinimumSize(TextConsole_MinSize);
    // The size is set before build because build lays out the tool bar and grid from width() and
    // height(). A hidden widget gets its resize event only when it is about to be shown, so
    // resizeEvent finds the controls already made.
    resize(TextConsole_DesignSize);
    build();
    // This comes after build because the hooks reach the buttons, options and labels made there.
    Window_Hooks_Fill();
    ui().window = this;
}

QM__PlayText::~QM__PlayText()
{
    QM_ProPlay_Window_Unregister(this);
    TextConsoleWindowHooks &w = textConsoleWindowHooks();
    // With the table emptied, later calls from the play or the console logic find no hook and do
    // nothing.
    w = TextConsoleWindowHooks{};
    // Only the three frame hooks filled by this window are cleared. The others on the same object,
    // such as Page_Spin and Level_Apply, belong to the install and stay.
    ConsoleFrameHooks &h = TextConsole_Frame().hooks;
    h.Frame_Visible = nullptr;
    h.Settings_Show = nullptr;
    h.Window_Normal = nullptr;
}

void QM__PlayText::build()
{
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("ToolbarMenu"));
    toolbar_->setIconSize(QSize(24, 24));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setGeometry(0, 0, width(), GridTop - 2);
    const std::pair<int, QStyle::StandardPixmap> used[] = {
        {1, QStyle::SP_DirOpenIcon},       {2, QStyle::SP_ArrowUp},        {3, QStyle::SP_ArrowDown},
        {4, QStyle::SP_MediaSkipForward}, {8, QStyle::SP_FileDialogDetailedView},
        {9, QStyle::SP_MediaVolumeMuted}, {11, QStyle::SP_MediaPlay},     {12, QStyle::SP_DialogHelpButton},
    };
    // The next number expected without a gap. After button 4 it is 5, so button 8 gets a separator
    // before it; after 9 it is 10, so 11 gets one too.
    int next = 1;
    for (const auto &[b, icon] : used) {
        if (b > next)
            toolbar_->addSeparator();
        QAction *a = toolbar_->addAction(style()->standardIcon(icon), QString());
        a->setObjectName(QStringLiteral("ToolbarMenu%1").arg(b));
        // The lambda keeps its own copy of the number, since the array being walked is gone once
        // build returns.
        const int button = b;
        connect(a, &QAction::triggered, this, [button] { TextConsole_ToolbarMenu_ButtonClick(button); });
        // The array is indexed by button number. Numbers 5, 6, 7 and 10 get no action, which is
        // why users of the array test the entry first.
        buttons_[b] = a;
        next = b + 1;
    }
    gridNo_ = new QLabel(toolbar_);
    gridNo_->setObjectName(QStringLiteral("SSpGridNo"));
    gridNo_->setFrameShape(QFrame::Panel);
    gridNo_->setFrameShadow(QFrame::Sunken);
    gridNo_->setAlignment(Qt::AlignCenter);
    gridNo_->setMinimumWidth(60);
    toolbar_->addWidget(gridNo_);
    // The hook is looked up at each click, so the play may fill or replace it after the window is
    // built.
    gridNo_->installEventFilter(new ClickFilter(gridNo_, [] {
        if (const auto &click = textPlayHooks().SSpGridNo_Click)
            click();
    }));
    time_ = new QLabel(toolbar_);
    time_->setObjectName(QStringLiteral("SSPTime"));
    time_->setFrameShape(QFrame::Panel);
    time_->setFrameShadow(QFrame::Sunken);
    time_->setAlignment(Qt::AlignCenter);
    time_->setMinimumWidth(70);
    toolbar_->addWidget(time_);

    // The text grid of the stage-text play, or an empty place without it.
    if (const auto &create = textPlayHooks().Grid_Create)
        grid_ = create(this);
    // A create hook that returns null also ends up with this plain table, so grid_ is set from
    // here on.
    if (!grid_) {
        auto *t = new QTableWidget(20, 2, this);
        t->verticalHeader()->hide();
        grid_ = t;
    }
    grid_->setObjectName(QStringLiteral("GridText"));
    grid_->setGeometry(2, GridTop, width() - 4, height() - GridTop - 2);

    // Made after the grid, since later siblings stand above earlier ones and the frames have to
    // cover the grid. The options below need it too, as they sit inside its frame 1.
    frame_ = new ConsoleFrameUi(this, TextConsole_Frame(), true);
    // The play mode options and the move-up points box in the settings frame.
    QWidget *own = frame_->FrameNo(1);
    for (int i = 0; i < 4; ++i) {
        optWork_[i] = new QRadioButton(own);
        optWork_[i]->setObjectName(QStringLiteral("OptWork%1").arg(i));
        optWork_[i]->setGeometry(8, 18 + 22 * i, 108, 20);
        connect(optWork_[i], &QRadioButton::toggled, this, [i](bool on) {
            // A change of option fires toggled twice, once for the button going off and once for
            // the one going on; only the latter counts. Changes made while settings are loading
            // are dropped, or they would be written back as a user's choice.
            if (!on || sys().Sys_Loading == 0)
                return;
            // A filled hook takes over the whole click, including storing the mode. Column 23 and
            // the controls are updated here only without it.
            if (const auto &click = textPlayHooks().OptWork_Click) {
                click(int16_t(i));
                return;
            }
            col::put(textDraw().Opt_TextConsole, 23, 1, QString::number(i));
            TextConsole_Mode_Show(int16_t(i));
        });
    }
    comboWork_ = new QComboBox(own);
    comboWork_->setObjectName(QStringLiteral("ComboWork0"));
    comboWork_->setEditable(true);
    comboWork_->setGeometry(8, 108, 100, 24);
    auto points = [this](const QString &t) {
        if (sys().Sys_Loading == 0)
            return;
        if (const auto &click = textPlayHooks().ComboWork_Click) {
            click(t);
            return;
        }
        bool ok = false;
        const double v = t.trimmed().toDouble(&ok);
        // Clamping keeps the value within the five columns: "12.6" gives 13, "-4" gives 0 and
        // "100000" gives 99999. Text that is no number gives 0, the automatic setting.
        const int p = ok ? int(std::lround(std::clamp(v, 0.0, 99999.0))) : 0;
        col::put(textDraw().Opt_TextConsole, 24, 5, col::digits(p, 5));
        // The column keeps up to 99999, while the 16-bit line step stops at 32767.
        textDraw().Text_LineStep = int16_t(std::min(p, 32767));
    };
    // A pick from the list arrives through textActivated, typed text through editingFinished on
    // Return or loss of focus. Both end in the same handler.
    connect(comboWork_, &QComboBox::textActivated, this, points);
    connect(comboWork_->lineEdit(), &QLineEdit::editingFinished, this,
            [this, points] { points(comboWork_->currentText()); });

    // The timer is only prepared here; Form_Load starts it once the start has succeeded.
    timer_ = new QTimer(this);
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, [this] { TimerAbout_Timer(); });
}

void QM__PlayText::Window_Hooks_Fill()
{
    // The hooks are stored outside the window, so each captures this weak pointer and tests it
    // before touching a control.
    QPointer<QM__PlayText> self(this);
    TextConsoleWindowHooks &w = textConsoleWindowHooks();
    w.Toolbar_Enable = [self](int b, bool on) {
        if (self && b >= 1 && b <= 12 && self->buttons_[b])
            self->buttons_[b]->setEnabled(on);
    };
    w.Toolbar_Image = [self](int b, int image) {
        if (!self || b < 1 || b > 12 || !self->buttons_[b])
            return;
        // Only the stop image is told apart; any other number shows the play icon.
        const QStyle::StandardPixmap icon =
            image == TextConsole_ImageStop ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay;
        self->buttons_[b]->setIcon(self->style()->standardIcon(icon));
    };
    w.OptWork_Show = [self](int16_t mode) {
        if (!self)
            return;
        const int m = mode >= 0 && mode <= 3 ? mode : 0;
        for (int i = 0; i < 4; ++i) {
            // Without the blocker the option being switched on would fire toggled, and the mode
            // would be handled as a user's click.
            const QSignalBlocker b(self->optWork_[i]);
            self->optWork_[i]->setChecked(i == m);
        }
    };
    w.ComboWork_Show = [self](bool on) {
        if (self)
            self->comboWork_->setVisible(on);
    };
    w.ComboWork_Text = [self](const QString &t) {
        if (!self)
            return;
        const QSignalBlocker b(self->comboWork_);
        self->comboWork_->setEditText(t);
    };
    w.SSpGridNo_Text = [self](const QString &t) {
        if (self)
            self->gridNo_->setText(t);
    };
    w.Grid_Focus = [self] {
        if (self && self->grid_->isVisible())
            self->grid_->setFocus();
    };
    w.TopMost_Again = [self] {
        if (self)
            self->TopMost_Again();
    };
    w.Window_Minimise = [self] {
        if (self)
            self->Minimise_Toggle();
    };

    ConsoleFrameHooks &h = TextConsole_Frame().hooks;
    h.Frame_Visible = [self](int16_t i, bool shown) {
        if (self)
            self->frame_->Frame_Visible(i, shown);
    };
    h.Settings_Show = [self](bool locked, int16_t level) {
        if (self)
            self->frame_->Settings_Show(locked, level);
    };
    // The rectangle is left alone and false returned unless the window is in its normal state, so
    // a minimised or maximised size is not taken for the normal one. pos() includes the window
    // frame and size() does not, which matches the move and resize calls in Form_Load.
    h.Window_Normal = [self](QRect &r) {
        if (!self || self->isMinimized() || self->isMaximized() || self->isFullScreen())
            return false;
        r = QRect(self->pos(), self->size());
        return true;
    };
}

QAction *QM__PlayText::ToolbarMenu_Button(int button) const
{
    return button >= 1 && button <= 12 ? buttons_[button] : nullptr;
}

QRadioButton *QM__PlayText::OptWork(int index) const
{
    return index >= 0 && index < 4 ? optWork_[index] : nullptr;
}

// Sets every caption again in the current language. It runs in Form_Load and again at a language
// switch, so it must stay repeatable.
void QM__PlayText::StatusBarList_Info()
{
    setWindowTitle(text(1701));
    const std::pair<int, int32_t> captions[] = {{1, 1702}, {2, 1709}, {3, 1710}, {4, 1703},
                                                {8, 1707}, {9, 1706}, {11, 1705}, {12, 303}};
    for (const auto &[b, n] : captions)
        if (buttons_[b])
            buttons_[b]->setText(text(n));
    gridNo_->setToolTip(text(1711));
    // Options 0, 1 and 2 take texts 1753, 1754 and 1755.
    for (int i = 0; i < 3; ++i)
        optWork_[i]->setText(text(1753 + i));
    // Its caption is the same in every language.
    optWork_[3]->setText(QM_ProPlay_Lang_Text(31650));
    // A grid of another type, supplied by the play, is left to set its own headers.
    if (auto *t = qobject_cast<QTableWidget *>(grid_))
        t->setHorizontalHeaderLabels({text(1719), text(1720)});
    // Item 0 is the one worded entry of the points list, the rest being numbers. The list is empty
    // until Form_Load fills it.
    if (comboWork_->count() > 0)
        comboWork_->setItemText(0, text(539));
    frame_->Texts_Set();
    QFont f = gridNo_->font();
    if (!lang().Sys_FontName.isEmpty())
        f.setFamily(lang().Sys_FontName);
    gridNo_->setFont(f);
    time_->setFont(f);
}

void QM__PlayText::LIST_UpDn()
{
    TextConsole_LIST_UpDn();
}

// Runs the start in a fixed order: main window, texts, settings, controls, placement, then the
// document. It returns false only when the main window's start does not report Started; nothing of
// the console is loaded or shown by then.
bool QM__PlayText::Form_Load()
{
    SysGlobals &g = sys();
    // 1. The main window's start-up runs to its end first.
    if (g.Sys_WorkMode == 0) {
        // The mode is set before the main window's start so that code testing for work mode 9
        // already sees it there.
        g.Sys_WorkMode = 9;
        if (mainwin::MDIForm_Load() != mainwin::StartResult::Started)
            return false;
    }
    TextConsoleState &t = textConsole();
    ConsoleFrame &frame = TextConsole_Frame();
    // 2.-4. Texts, grid, points box.
    comboWork_->clear();
    // The worded entry goes in first, as StatusBarList_Info below renames item 0. The numbers 10
    // to 300 follow in steps of 10.
    comboWork_->addItem(text(539));
    for (int p = 10; p <= 300; p += 10)
        comboWork_->addItem(QString::number(p));
    StatusBarList_Info();
    if (auto *grid = qobject_cast<QTableWidget *>(grid_)) {
        // Widths are in twips at 15 to the pixel, giving columns of 43 and 200 pixels.
        grid->setColumnWidth(0, 650 / 15);
        grid->setColumnWidth(1, 3000 / 15);
    }
    // 5. The settings file.
    const QString shown = qm::layout().Sys_FileName;
    // The file name from before is held in shown, because loading the settings may put another
    // document in Sys_FileName. Step 10 needs both names.
    frame.Cfg_Load();
    // 6. The file frame on the documents of the stage-text mode.
    frame_->Files_Load(mainwin::startup().Sys_FilePath, QStringLiteral("*.") + qm::layout().Sys_FileExt +
                                                             QStringLiteral("?"));
    // 7. Level and controls.
    QM__PlayText_Level_Set();
    // Follows Cfg_Load, since it reads the mode and points from the settings string just loaded.
    TextConsole_LIST_UpDn();
    // 8.
    g.Sys_Loading = -1;
    t.Icon_Phase = 0;
    textDraw().Text_PageTableState = 2;
    frame_->FrameMode(0)->move(8, 40);
    frame_->FrameMode(1)->move(8, 40);
    // 9. The place, top-most.
    QSize display(1920, 1080);
    if (const QScreen *s = QGuiApplication::primaryScreen())
        display = s->geometry().size();
    const QRect place = Console_Place(textDraw().Opt_TextConsole, size(), display);
    // A stored size below the minimum is raised per side: 200 x 300 becomes 220 x 300.
    resize(place.size().expandedTo(minimumSize()));
    move(place.topLeft());
    show();
    raise();
    activateWindow();
    // Set only now, so an exit command arriving earlier in the start does not save a half-loaded
    // console.
    t.Loaded = 1;
    // The language switch puts its texts in again and reloads its controls.
    QPointer<QM__PlayText> self(this);
    // The destructor removes this registration; the callbacks also check the weak pointer
    // themselves.
    QM_ProPlay_Window_Register(
        this, QStringLiteral("QM__PlayText"),
        [self] {
            if (self)
                self->StatusBarList_Info();
        },
        [self] {
            if (self)
                self->LIST_UpDn();
        });
    // 10. The document named in the settings file into the current screen.
    const QString doc = qm::layout().Sys_FileName;
    if (!doc.isEmpty())
        mainwin::QM__MDI_Document_Read(qm::layout().Cur_Screen, doc, shown);
    else
        qm::layout().Sys_FileName = shown;
    // 11. The main window's system timer takes its start actions at its next tick.
    g.Sys_Started = 0;
    timer_->start();
    // Called once by hand so that the clock shows at once instead of after the first 500 ms.
    TimerAbout_Timer();
    return true;
}

void QM__PlayText::TopMost_Again()
{
    // Qt hides a window when its flags change, which is why it is shown again below.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (!isVisible())
        show();
    raise();
}

void QM__PlayText::Minimise_Toggle()
{
    if (isMinimized())
        showNormal();
    else
        showMinimized();
}

void QM__PlayText::TimerAbout_Timer()
{
    time_->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    const int image = TextConsole_Timer_Tick();
    // Image 0 means no play is running, and the icon then stays as last set.
    if (image > 0)
        setWindowIcon(blinkIcon(image));
}

void QM__PlayText::closeEvent(QCloseEvent *e)
{
    // A close by the user (not the program's own end): the main window's
    // exit command decides.
    const mainwin::ExitState &ex = mainwin::exitState();
    // The close goes through when an exit is running or ended, or the application is closing down.
    // Otherwise the window stays open and the request goes to the frame.
    if (ex.Exit_Ended == 0 && ex.Exit_Running == 0 && !QCoreApplication::closingDown()) {
        e->ignore();
        // The zero timer lets this event finish before the exit begins. With the window as
        // context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [] { TextConsole_Frame().Close_Request(); });
        return;
    }
    QWidget::closeEvent(e);
}

void QM__PlayText::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // A minimised window keeps its old layout, so the grid is not squeezed to its 40-pixel floor.
    if (isMinimized())
        return;
    toolbar_->setGeometry(0, 0, width(), GridTop - 2);
    // At the design size of 552 x 463, with the grid at x 2, this gives 549 wide and 408 high.
    const int w = std::max(40, width() - grid_->x() - 1);
    const int h = std::max(40, height() - GridTop - 3);
    grid_->resize(w, h);
    // The second column takes what the first leaves, less 26 pixels: 549 - 26 - 43 gives 480, and
    // never under 20.
    if (auto *grid = qobject_cast<QTableWidget *>(grid_))
        grid->setColumnWidth(1, std::max(20, w - 400 / 15 - grid->columnWidth(0)));
}

QM__PlayText *TextConsole_Window()
{
    return ui().window.data();
}

bool TextConsole_Open(QM__MDI &mdi)
{
    // The window has no parent widget and is not deleted on close, so it stays reachable through
    // TextConsole_Window. After a failed load it is deleted here, and its destructor empties the
    // hooks again.
    auto *w = new QM__PlayText(&mdi);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!w->Form_Load()) {
        delete w;
        return false;
    }
    return true;
}

} // namespace qm::consoles
