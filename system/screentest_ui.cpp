/*
 * Builds the screen test's dialog and connects the presenter to the real windows. Controls write
 * their choices into the shared TestState, or have them read from the boxes just before a paint,
 * and then ask the presenter to repaint. The presenter answers through the hooks that
 * SysTest_Install fills; these look up the dialog and the play-out windows at each call and do
 * nothing when one is absent. The dialog is created on first use and survives closing, so its
 * settings last until the context is torn down. Installation must come before the dialog is used,
 * because unset hooks have no effect.
 */
#include "system/screentest_ui.h"

#include "layout/layoutmodel.h"
#include "mainwin/mainwindow.h"
#include "mainwin/playcontrol.h"
#include "platform/context.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "screens/workwindow.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "system/screentest.h"
#include "system/screentest_art.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::system {

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// Owns the dialog, which has no parent to delete it. The QPointer turns null if the window is
// destroyed by other means, so the destructor cannot delete it twice; copying is barred because
// two owners would.
struct SysTestWindowState {
    QPointer<QM_SysTest> window;
    SysTestWindowState() = default;
    SysTestWindowState(const SysTestWindowState &) = delete;
    SysTestWindowState &operator=(const SysTestWindowState &) = delete;
    ~SysTestWindowState() { delete window.data(); }
};

QColor colourOf(int32_t c)
{
    // The low byte is red, the opposite of Qt's own order: 0x0000FF is red and 0xFF0000 is blue.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void setBack(QToolButton *b, int32_t c)
{
    b->setStyleSheet(QStringLiteral("background-color: %1").arg(colourOf(c).name()));
    // The style sheet only paints the button. The number is kept as a property because the click
    // handlers read the colour back from there.
    b->setProperty("backColor", c);
}

screens::Form_Playing *playing(int16_t s)
{
    return screens::Screen_FormPlaying(s);
}

} // namespace

QM_SysTest *sysTestWindow()
{
    SysTestWindowState &st = ctx().get<SysTestWindowState>();
    // Widgets need a QApplication, so without one the result stays null and callers must test it.
    // The pointer is set only after the constructor returns: a constructor that reached a hook
    // using this function would build a second dialog.
    if (!st.window && qobject_cast<QApplication *>(QCoreApplication::instance()))
        st.window = new QM_SysTest();
    return st.window;
}

QM_SysTest::QM_SysTest(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("QM_SysTest"));
    // The program must not end because this dialog was the last visible window to close.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto *top = new QVBoxLayout(this);
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("ToolbarNo"));
    // Buttons count from 1, and the same number selects the picture, the slot in tools_ and the
    // case in ToolbarNo_ButtonClick.
    for (int i = 1; i <= 8; ++i) {
        QAction *a =
            toolbar_->addAction(QIcon(QPixmap::fromImage(SysTest_ToolPicture(i))), QString::number(i));
        a->setObjectName(QStringLiteral("ToolbarNo_%1").arg(i));
        tools_[size_t(i)] = a;
        connect(a, &QAction::triggered, this, [this, i] { ToolbarNo_ButtonClick(i); });
    }
    comboTime_ = new QComboBox(this);
    comboTime_->setObjectName(QStringLiteral("ComboTime"));
    comboTime_->setEditable(true);
    toolbar_->addWidget(comboTime_);
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar_->setIconSize(QSize(SysTest_PictureSize, SysTest_PictureSize));
    top->addWidget(toolbar_);
    setWindowIcon(QIcon(QPixmap::fromImage(SysTest_ListImage(1))));

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TimerTest"));
    connect(timer_, &QTimer::timeout, this, [] { TimerTest_Timer(); });

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("SspList_0"));
    auto *pl = new QHBoxLayout(panel_);
    // Red, green, blue, white and black, with red in the low byte.
    const int32_t swatches[5] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0};
    for (int i = 0; i < 5; ++i) {
        auto *b = new QToolButton(panel_);
        b->setObjectName(QStringLiteral("OptColor_%1").arg(i));
        b->setCheckable(true);
        // Exclusive among the checkable buttons of this panel; the free colour button beside them
        // is not checkable and stays out of the group.
        b->setAutoExclusive(true);
        b->setFixedSize(24, 24);
        setBack(b, swatches[i]);
        optColor_[size_t(i)] = b;
        pl->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, b] {
            if (loading_)
                return;
            testState().Test_Color = b->property("backColor").toInt();
            // The value boxes follow the swatch before the paint; Color_List keeps their change
            // signals from coming back as a new colour.
            Color_List();
            Repaint();
        });
    }
    cmdColor_ = new QToolButton(panel_);
    cmdColor_->setObjectName(QStringLiteral("CmdColor"));
    cmdColor_->setFixedSize(24, 24);
    setBack(cmdColor_, 255);
    pl->addWidget(cmdColor_);
    connect(cmdColor_, &QToolButton::clicked, this, [this] {
        auto pick = screenTestHooks().Color_Pick;
        int32_t c = cmdColor_->property("backColor").toInt();
        // The picker starts from the button's present colour and changes c in place. Without a
        // picker or a choice, neither the state nor the screens are touched.
        if (!pick || !pick(c))
            return;
        // Keeps the three colour bytes and drops anything above them.
        testState().Test_Color = c & 0xFFFFFF;
        setBack(cmdColor_, testState().Test_Color);
        Color_List();
        Repaint();
    });
    top->addWidget(panel_);

    tab_ = new QTabWidget(this);
    tab_->setObjectName(QStringLiteral("SSTabNo"));
    auto *page0 = new QWidget;
    auto *g0 = new QGridLayout(page0);
    auto *sspMode = new QWidget(page0);
    sspMode->setObjectName(QStringLiteral("SspMode"));
    auto *ml = new QHBoxLayout(sspMode);
    for (int i = 0; i < 5; ++i) {
        auto *r = new QRadioButton(sspMode);
        r->setObjectName(QStringLiteral("OptMode_%1").arg(i));
        r->setIcon(QIcon(QPixmap::fromImage(SysTest_ModePicture(i))));
        optMode_[size_t(i)] = r;
        ml->addWidget(r);
        // Sequences matter only for the modes with a gradient, so mode 0 hides their row and
        // offers the dots box instead. No loading_ test is needed: clicked comes from a user's
        // click or click(), not from setChecked.
        connect(r, &QRadioButton::clicked, this, [this, i] {
            testState().Test_Mode = i;
            sspShow_->setVisible(i != 0);
            checkMode_[1]->setVisible(i == 0);
            Repaint();
        });
    }
    optMode_[0]->setChecked(true);
    checkMode_[1] = new QCheckBox(sspMode);
    checkMode_[1]->setObjectName(QStringLiteral("CheckMode_1"));
    ml->addWidget(checkMode_[1]);
    sspShow_ = new QWidget(page0);
    sspShow_->setObjectName(QStringLiteral("SspShow"));
    auto *sl = new QHBoxLayout(sspShow_);
    for (int i = 0; i < 5; ++i) {
        auto *r = new QRadioButton(sspShow_);
        r->setObjectName(QStringLiteral("OptShow_%1").arg(i));
        r->setIcon(QIcon(QPixmap::fromImage(SysTest_SequencePicture(i))));
        optShow_[size_t(i)] = r;
        sl->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this, i] {
            testState().Test_Sequence = i;
            Repaint();
        });
    }
    optShow_[0]->setChecked(true);
    checkMode_[0] = new QCheckBox(sspShow_);
    checkMode_[0]->setObjectName(QStringLiteral("CheckMode_0"));
    sl->addWidget(checkMode_[0]);
    // Matches the plain mode checked above; setChecked does not emit clicked, so the handler has
    // not hidden the row.
    sspShow_->hide();
    for (int i = 0; i < 2; ++i)
        connect(checkMode_[size_t(i)], &QCheckBox::clicked, this, [this, i](bool on) {
            if (loading_)
                return;
            (i == 0 ? testState().Test_Reverse : testState().Test_Dots) = on ? 1 : 0;
            Repaint();
        });
    g0->addWidget(sspMode, 0, 0);
    g0->addWidget(sspShow_, 1, 0);
    tab_->addTab(page0, QString());

    auto *page1 = new QWidget;
    auto *g1 = new QGridLayout(page1);
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(page1);
        l->setObjectName(QStringLiteral("LabColor_%1").arg(i));
        auto *c = new QComboBox(page1);
        c->setObjectName(QStringLiteral("ComboColor_%1").arg(i));
        c->setEditable(true);
        comboColor_[size_t(i)] = c;
        // Labels and boxes alternate along one row: box 2 has its label in column 4 and itself in
        // column 5.
        g1->addWidget(l, 0, i * 2);
        g1->addWidget(c, 0, i * 2 + 1);
        // Fires for typed text as well as for a picked entry, so every keystroke can repaint.
        connect(c, &QComboBox::currentTextChanged, this, [this] { ComboColor_Changed(); });
    }
    tab_->addTab(page1, QString());

    auto *page2 = new QWidget;
    auto *g2 = new QGridLayout(page2);
    for (int i = 0; i < 4; ++i) {
        auto *c = new QCheckBox(page2);
        c->setObjectName(QStringLiteral("CheckLine_%1").arg(i));
        checkLine_[size_t(i)] = c;
        g2->addWidget(c, 0, i);
        // Nothing is stored here: Repaint reads all four boxes through Settings_Read.
        connect(c, &QCheckBox::clicked, this, [this] {
            if (!loading_)
                Repaint();
        });
    }
    comboLine_ = new QComboBox(page2);
    comboLine_->setObjectName(QStringLiteral("ComboLine"));
    g2->addWidget(comboLine_, 1, 0, 1, 4);
    connect(comboLine_, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_)
            Repaint();
    });
    tab_->addTab(page2, QString());
    // The tool bar's buttons 1 to 3 choose the page (and the kind of test
    // that goes with it): the pages have no heads of their own.
    tab_->tabBar()->hide();
    top->addWidget(tab_);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("CM_MENU_0"));
    for (int i = 0; i <= 5; ++i) {
        if (i == 4) {
            // The name matters although a separator shows no number: StatusBarList_Info takes the
            // entry from the name's last part, and an empty name would count as 0 and get that
            // entry's caption.
            menu_->addSeparator()->setObjectName(QStringLiteral("IDD_WORK_4"));
            continue;
        }
        if (i == 1) {
            menuPlace_ = menu_->addMenu(QString());
            // The name goes on the submenu, not on the action that opens it, which is why the
            // captions look it up through the action's menu.
            menuPlace_->setObjectName(QStringLiteral("IDD_WORK_1"));
            for (int j = 0; j <= 3; ++j) {
                QAction *a = menuPlace_->addAction(QString());
                a->setObjectName(QStringLiteral("IDD_WORK_Place_%1").arg(j));
                connect(a, &QAction::triggered, this, [j] { IDD_WORK_Place_Click(int16_t(j)); });
            }
            continue;
        }
        QAction *a = menu_->addAction(QString());
        a->setObjectName(QStringLiteral("IDD_WORK_%1").arg(i));
        connect(a, &QAction::triggered, this, [i] { IDD_WORK_Click(int16_t(i)); });
    }

    // The first load: lists, then the settings of the presenter. The
    // language switch captions the dialog again while it is loaded.
    StatusBarList_Info();
    // The callback holds this, so the destructor has to take the registration back. Captions reach
    // into nearly every control, so they can be set only once all of them exist.
    QM_ProPlay_Window_Register(this, QStringLiteral("QM_SysTest"), [this] { StatusBarList_Info(); }, {});
    for (int v : {1, 10, 100, 500})
        comboTime_->addItem(QString::number(v));
    for (int v = 1000; v <= 10000; v += 1000)
        comboTime_->addItem(QString::number(v));
    comboTime_->setEditText(QStringLiteral("10"));
    for (int v = 8; v <= 64; v += 8)
        comboLine_->addItem(QString::number(v));
    // Entry 1 is 16, the same spacing that SysTest_Form_Load sets; the two must agree.
    comboLine_->setCurrentIndex(1);
    for (QComboBox *c : comboColor_) {
        for (int v = 0; v <= 255; ++v)
            c->addItem(QString::number(v));
        // A mere filler: Color_List below replaces it with the parts of the loaded colour, 255, 0
        // and 0.
        c->setEditText(QStringLiteral("255"));
    }
    // Connected after the list was filled, so filling it does not set the interval.
    connect(comboTime_, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (loading_)
            return;
        // A valid interval is stored even while the timer rests and is used at the next start; a
        // running timer takes it at once. While a half-typed text is no number, the last interval
        // stays.
        if (SysTest_Interval_Set(t) && timer_->isActive())
            timer_->setInterval(screenTest().Test_Interval);
    });
    // Must come before Color_List, which reads the colour set here. It also marks the settings as
    // loaded, so the opening that follows does not reset them.
    SysTest_Form_Load();
    Color_List();
    optColor_[0]->setChecked(true);
    // Cleared last: filling the lists and boxes emits change signals, and with the flag set their
    // handlers do not paint on the screens.
    loading_ = false;
    tab_->setCurrentIndex(0);
}

QM_SysTest::~QM_SysTest()
{
    QM_ProPlay_Window_Unregister(this);
}

void QM_SysTest::StatusBarList_Info()
{
    setWindowTitle(text(2630));
    // Indexed by button number; 0 means that no text is set, as for button 5 and the unused first
    // place.
    const int tips[9] = {0, 2631, 2632, 2633, 2634, 0, 2653, 303, 2635};
    for (int i = 1; i <= 8; ++i)
        if (tips[i])
            tools_[size_t(i)]->setToolTip(text(tips[i]));
    tools_[4]->setVisible(false);
    comboTime_->setToolTip(text(2636));
    menu_->setTitle(text(2650));
    const int work[6] = {2651, 2652, 2653, 2654, 0, 2659};
    for (QAction *a : menu_->actions()) {
        const QString n = a->menu() ? a->menu()->objectName() : a->objectName();
        // The last part of the name is the entry: "IDD_WORK_3" gives 3. The zero in the table
        // leaves the separator without a caption.
        const int i = n.section(u'_', -1).toInt();
        if (i >= 0 && i <= 5 && work[i])
            a->setText(text(work[i]));
    }
    const int place[4] = {2655, 2656, 2657, 2658};
    for (int j = 0; j < 4; ++j)
        menuPlace_->actions().at(j)->setText(text(place[j]));
    const int swatch[5] = {603, 604, 2611, 2612, 606};
    for (int i = 0; i < 5; ++i)
        optColor_[size_t(i)]->setToolTip(text(swatch[i]));
    cmdColor_->setToolTip(text(2601));
    for (int i = 0; i < 5; ++i)
        optMode_[size_t(i)]->setToolTip(text(2605 + i).trimmed());
    checkMode_[0]->setToolTip(text(2604));
    checkMode_[1]->setToolTip(text(2610));
    for (int i = 0; i < 3; ++i)
        findChild<QLabel *>(QStringLiteral("LabColor_%1").arg(i))->setText(text(2637 + i));
    comboLine_->setToolTip(text(2640));
}

void QM_SysTest::Color_List()
{
    // The former value is put back rather than false, because the constructor calls this while
    // loading is still under way.
    const bool was = loading_;
    loading_ = true;
    const int32_t c = testState().Test_Color;
    for (int i = 0; i < 3; ++i)
        comboColor_[size_t(i)]->setEditText(QString::number((c >> (8 * i)) & 0xFF));
    loading_ = was;
}

void QM_SysTest::ComboColor_Changed()
{
    if (loading_)
        return;
    for (QComboBox *c : comboColor_) {
        bool ok = false;
        const double v = c->currentText().trimmed().toDouble(&ok);
        // The limits leave room for rounding: 255.5 is accepted and ends as 255, while 256 stops
        // the update and keeps the last colour. A text that is no number passes here and counts as
        // 0 below.
        if (ok && (v < -0.5 || v > 255.5))
            return; // a number out of range is left until it is mended
    }
    testState().Test_Color = SysTest_ColorOfBoxes(
        comboColor_[0]->currentText(), comboColor_[1]->currentText(), comboColor_[2]->currentText());
    setBack(cmdColor_, testState().Test_Color);
    Repaint();
}

// Copies the spacing and line boxes into the state, as their handlers store nothing themselves. It
// has to run before a paint or a start that should see the latest choices.
void QM_SysTest::Settings_Read()
{
    TestState &t = testState();
    t.Test_Spacing = comboLine_->currentText().toDouble();
    for (int i = 0; i < 4; ++i)
        t.Test_Lines[size_t(i)] = checkLine_[size_t(i)]->isChecked();
}

void QM_SysTest::Repaint()
{
    Settings_Read();
    SysTest_Repaint();
}

void QM_SysTest::ToolbarNo_ButtonClick(int i)
{
    TestState &t = testState();
    switch (i) {
    case 1:
    case 2:
    case 3:
        panel_->show();
        tab_->setCurrentIndex(i - 1);
        // Page 3 tests the grid, kind 2; the colour and value pages share kind 0.
        t.Test_Kind = i == 3 ? 2 : 0;
        if (i == 2) {
            optMode_[0]->setChecked(true);
            // The click runs the mode handler, which sets mode 0, swaps the rows and repaints, so
            // this branch needs no Repaint of its own.
            optMode_[0]->click();
        } else {
            Repaint();
        }
        break;
    case 5:
        // The panel comes back with the next press of button 1, 2 or 3.
        panel_->hide();
        break;
    case 6:
        IDD_WORK_Click(2);
        break;
    case 7:
        if (auto help = screenTestHooks().Help_Info)
            help(10064);
        break;
    case 8:
        // Timer ticks go straight to SysTest_Repaint and do not read the boxes, so the values are
        // taken before the cycle starts.
        Settings_Read();
        IDD_WORK_Click(3);
        break;
    default:
        break;
    }
}

void QM_SysTest::closeEvent(QCloseEvent *e)
{
    // Refusing the event keeps Qt from closing the window itself; the presenter hides it as one
    // step of its own closing order.
    e->ignore();
    SysTest_Form_QueryUnload();
}

void SysTest_Install(QM__MDI &mdi, std::function<void(int32_t text)> helpInfo,
                     std::function<bool(int32_t &colour)> colourPick)
{
    // The hooks can outlive the main window; the QPointer turns null with it and the calls below
    // are skipped.
    QPointer<QM__MDI> main(&mdi);
    ScreenTestHooks &h = screenTestHooks();
    h.Help_Info = std::move(helpInfo);
    h.Color_Pick = std::move(colourPick);
    h.Screen_Count = [] { return layout().Screen_Count; };
    h.Picture = [](int16_t s) -> QImage * {
        screens::Form_Playing *f = playing(s);
        if (!f)
            return nullptr;
        screens::PlayingCover *box = f->WinBoxPlaying();
        // The picture is made anew whenever the cover has changed its size, which drops what was
        // painted before. The returned pointer refers to the cover's own picture, so it must not
        // be kept beyond the cover's life.
        if (box->picture().size() != box->size())
            box->picture() = QImage(box->size(), QImage::Format_RGB32);
        return &box->picture();
    };
    h.Picture_Refresh = [](int16_t s) {
        if (screens::Form_Playing *f = playing(s))
            f->WinBoxPlaying()->update();
    };
    h.Surface_Show = [](int16_t s, bool on) {
        screens::Form_Playing *f = playing(s);
        if (!f)
            return;
        // The cover takes the whole play-out window before it is shown; the test picture is later
        // sized from the cover.
        f->WinBoxPlaying()->setGeometry(f->rect());
        f->WinBoxPlaying()->setVisible(on);
        f->LabTest()->setVisible(on);
        if (on) {
            f->WinBoxPlaying()->raise();
            f->Form_Draw(1, s);
        }
    };
    h.Label_Set = [](int16_t s, const QString &t) {
        if (screens::Form_Playing *f = playing(s)) {
            f->LabTest()->setText(t);
            // A new text may need more or less room, so the label is fitted again.
            f->LabTest()->adjustSize();
        }
    };
    // An absent window gives an invalid size. The place computed from it does no harm, since
    // Label_Place skips the same screen.
    h.Scale_Size = [](int16_t s) { return playing(s) ? playing(s)->size() : QSize(); };
    // The label fits its text before it is placed, so that none of it is cut.
    h.Label_Size = [](int16_t s) {
        screens::Form_Playing *f = playing(s);
        if (!f)
            return QSize();
        f->LabTest()->adjustSize();
        return f->LabTest()->size();
    };
    h.Label_Place = [](int16_t s, bool on, QPoint at) {
        if (screens::Form_Playing *f = playing(s)) {
            f->LabTest()->move(at);
            f->LabTest()->setVisible(on);
        }
    };
    h.Screen_Playing = [] { mainwin::Screen_Playing(); };
    h.I_PLAY_Click = [main](int16_t i) {
        if (main)
            main->I_PLAY_Click(i);
    };
    h.Timer_Start = [](int ms) {
        // QTimer's start also restarts a running timer with the new interval.
        if (QM_SysTest *w = sysTestWindow())
            w->TimerTest()->start(ms);
    };
    h.Timer_Stop = [] {
        if (QM_SysTest *w = sysTestWindow())
            w->TimerTest()->stop();
    };
    h.Dialog_Normal = [] {
        QM_SysTest *w = sysTestWindow();
        // Only the minimised flag is tested, so a maximised dialog counts as normal. Without a
        // dialog the answer is false, and there is nothing to hide before a grab.
        return w && !(w->windowState() & Qt::WindowMinimized);
    };
    h.Dialog_Show = [](bool on) {
        if (QM_SysTest *w = sysTestWindow())
            w->setVisible(on);
    };
    h.Dialog_Minimise = [](bool m) {
        if (QM_SysTest *w = sysTestWindow())
            w->setWindowState(m ? Qt::WindowMinimized : Qt::WindowNoState);
    };
    // Pending events of every kind run here, timer ticks included, so a caller must be ready for
    // the presenter to be entered again.
    h.Yield = [] { QCoreApplication::processEvents(); };
    h.Primary_Place = [] {
        QScreen *p = QGuiApplication::primaryScreen();
        return p ? QRect(QPoint(0, 0), p->size()) : QRect();
    };
    h.Desktop_Grab = [] {
        QScreen *p = QGuiApplication::primaryScreen();
        // Window 0 stands for the whole screen. With no primary screen the picture is null.
        return p ? p->grabWindow(0).toImage() : QImage();
    };
    h.ColorView_Start = [](const QRect &place, const QImage &desktop) {
        if (screens::Form_Play_Use *w = screens::workWindow())
            w->ColorView_Start(place, desktop);
    };
    h.ColorView_Show = [](bool on) {
        if (screens::Form_Play_Use *w = screens::workWindow())
            w->setVisible(on);
    };
    h.ColorView_Renew = [](const QImage &desktop) {
        if (screens::Form_Play_Use *w = screens::workWindow())
            w->ColorView_Renew(desktop);
    };
    h.Error_Box = [](const QString &t) { QM_ProPlay_MsgBox_Info(t, MB_Warning, text(1)); };
    h.Running_Shown = [](bool running) {
        if (QM_SysTest *w = sysTestWindow()) {
            w->ToolbarNo(8)->setChecked(running);
            // The button shows what a press will do next: the stop square during a run, the start
            // triangle otherwise.
            w->ToolbarNo(8)->setIcon(QIcon(QPixmap::fromImage(SysTest_ListImage(running ? 4 : 3))));
        }
    };
    h.Icon_Show = [](int image) {
        if (QM_SysTest *w = sysTestWindow())
            w->setWindowIcon(QIcon(QPixmap::fromImage(SysTest_ListImage(image))));
    };

    // The work menu pops up on a right press on a play-out window.
    screens::screens().Playing_Popup[size_t(screens::PlayingMenu::Test)] = [](QPoint global) {
        if (QM_SysTest *w = sysTestWindow())
            w->CM_MENU()->popup(global);
    };

    // The system menu's screen test: the play stops, the dialog shows.
    auto before = std::move(mdi.Command_Later);
    // Puts the test in front of the handler that was there before. That one is held by value and
    // still gets every other command; true tells the caller that the command was taken.
    mdi.Command_Later = [before, main](const char *array, int16_t index) {
        if (qstrcmp(array, "IDD_QM_Test") == 0 && index == 0) {
            // A running play is stopped before the test covers the play-out windows.
            if (sys().Play_State != 0 && main)
                main->I_PLAY_Click(0);
            // The first call creates the dialog, whose constructor loads the settings;
            // LIST_UpDn_Init then finds them loaded, and later openings keep what was chosen.
            if (QM_SysTest *w = sysTestWindow()) {
                w->show();
                w->raise();
                LIST_UpDn_Init();
            }
            return true;
        }
        return before ? before(array, index) : false;
    };
}

} // namespace qm::system
