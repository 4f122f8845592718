/*
 * Builds the settings dialog in code and passes user actions on to the option, serial item and
 * screen table functions, which hold the data. The menu command hides the front window, shows the
 * dialog and calls LIST_UpDn_Init, which installs the table's hooks, opens its working copy and
 * fills both tabs. Changes to the table come back through the View_Changed hook to Screen_Show.
 * Close and Save both end in SSCmdOk_Click, which hides the dialog, ends the working copy and
 * brings the front window back. Sys_Loading is 0 while the function tab is filled and -1
 * afterwards.
 */
#include "system/settings_ui.h"

#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "mainwin/dialogkeys.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/playcontrol.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "platform/context.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "services/globals.h"
#include "services/lang.h"
#include "system/screentable.h"
#include "system/serialitems.h"
#include "system/serialport.h"
#include "system/settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QThread>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace qm::system {
namespace {

QString T(int n) { return QM_ProPlay_Lang_Text(n); }

template <class W> W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

QString nameN(const char *base, int i) { return QString::fromLatin1(base) + u'_' + QString::number(i); }

// The dialog, owned here so that it goes while the application still exists.
struct SysDialogState {
    // Becomes null by itself if the dialog is deleted elsewhere; the destructor then deletes a
    // null pointer, which does nothing.
    QPointer<QM_Sys> dialog;
    SysDialogState() = default;
    // A copy would hold the same dialog and delete it a second time.
    SysDialogState(const SysDialogState &) = delete;
    SysDialogState &operator=(const SysDialogState &) = delete;
    ~SysDialogState() { delete dialog.data(); }
};

void warn(const QString &text, const QString &title)
{
    QMessageBox::warning(QApplication::activeWindow(), title, text);
}

// The hooks capture nothing and look up windows and the dialog when they are called, so none of
// them keeps a pointer to a window that has gone. Installing them again at each opening just
// replaces the same entries.
void installTableHooks()
{
    ScreenTableHooks &h = screenTable().hooks;
    h.Window_Place = [](int16_t s, const QRect &r) {
        if (screens::Form_Playing *f = screens::Screen_FormPlaying(s)) {
            f->placeOn(r);
            f->WinBoxPlaying()->show();
            f->WinBoxPlaying()->raise();
            f->show();
        }
    };
    h.Window_Unload = [](int16_t s) {
        auto &list = screens::screens().Screen_FormPlaying;
        // Screens count from 1, so slot 0 is refused along with numbers past the end of the list.
        if (s < 1 || size_t(s) >= list.size())
            return;
        if (screens::Form_Playing *f = list[size_t(s)]) {
            f->hide();
            // The deletion waits for the event loop, so a window can be unloaded while one of its
            // own events is still running. The list slot is cleared at once, and the dying window
            // is no longer found there.
            f->deleteLater();
        }
        list[size_t(s)] = nullptr;
    };
    h.Form_Draw = [](int16_t s) {
        if (screens::Form_Playing *f = screens::Screen_FormPlaying_Find(s))
            f->Form_Draw(1, s);
    };
    h.Frames_Hide = [](int16_t n) {
        for (int16_t s = 1; s <= n; ++s)
            if (screens::Form_Playing *f = screens::Screen_FormPlaying_Find(s))
                f->WinBoxPlaying()->hide();
    };
    h.Message = warn;
    h.View_Changed = [] {
        if (QM_Sys *d = ctx().get<SysDialogState>().dialog)
            d->Screen_Show();
    };
    h.Screen_Add = [](int16_t mode) {
        // Looked up at each call, so a startup hook that is set or replaced later still takes
        // effect; an empty one is skipped.
        if (auto &f = mainwin::startupHooks().Screen_Add)
            f(mode);
    };
    h.Main_Screen_List = [] {
        if (auto &f = mainwin::startupHooks().Screen_List)
            f();
    };
    h.Screen_Replace = [] {
        if (auto &f = mainwin::startupHooks().Screen_Playing)
            f();
    };
}

// The window of the front end that opens the dialog: the main window in the
// editor, the queue manager in the queue player, the controller window in the
// network controller (both found by their names: they are made by their own
// programs). It hides while the dialog is open.
QWidget *frontWindow(::QM__MDI *mdi)
{
    const int mode = Sys_EditMode();
    if (mode == 1)
        return mdi;
    const QString name = mode == 3   ? QStringLiteral("QM__PlayFile")
                         : mode == 4 ? QStringLiteral("QM_ZNet")
                                     : QString();
    // In the remaining modes there is no front window. The caller takes a null result as nothing
    // to hide or to show again.
    if (name.isEmpty())
        return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

// The auto-play and power marks of the front end's system menu.
void frontMarks(::QM__MDI *mdi, QWidget *front)
{
    const auto &c = mainwin::cfg();
    // Keeps the index into the per-mode flags within 0 to 20.
    const int wm = std::clamp(sys().Sys_WorkMode, 0, 20);
    const bool autoPlay = c.Opt_AutoPlay[size_t(wm)] == 1, power = c.Opt_Power == 1;
    // The editor's marks go through the menu object by name and position, the queue player's
    // through actions found by object name. Other modes have no marks to refresh.
    if (Sys_EditMode() == 1 && mdi) {
        mdi->menus().setChecked(QStringLiteral("I_SYS_Play"), 5, autoPlay);
        mdi->menus().setChecked(QStringLiteral("I_SYS_Play"), 6, power);
    } else if (Sys_EditMode() == 3 && front) {
        if (auto *a = front->findChild<QAction *>(QStringLiteral("I_SYS_Play_5")))
            a->setChecked(autoPlay);
        if (auto *a = front->findChild<QAction *>(QStringLiteral("I_SYS_Play_6")))
            a->setChecked(power);
    }
}

} // namespace

QM_Sys::QM_Sys(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("QM_Sys"));
    build();
    // Return in a box validates it only (it would press "Add" too).
    mainwin::Dialog_EnterPressesNoButton(*this);
    // Has to follow build(): it finds many labels by object name and uses the results without a
    // null check.
    StatusBarList_Info();
    tabs_->setCurrentIndex(0);
}

void QM_Sys::build()
{
    // Widgets made without a parent are adopted once their layout or page is attached to the
    // dialog. That is what lets findChild reach them later and Qt delete them with the dialog. An
    // array index is the control's own number, so slots without a control, such as ok_[2], ok_[4]
    // and mode_[0], stay null and loops must name the indices they use.
    auto *top = new QVBoxLayout(this);
    tabs_ = named(new QTabWidget(this), QStringLiteral("SSTabMode"));
    top->addWidget(tabs_);

    // Screen tab.
    auto *scr = new QWidget;
    auto *sl = new QVBoxLayout(scr);
    auto *frame = named(new QGroupBox, QStringLiteral("FrameScr"));
    auto *fl = new QHBoxLayout(frame);
    spinScr_[0] = named(new QToolButton, QStringLiteral("SpinScrNo_Down"));
    spinScr_[1] = named(new QToolButton, QStringLiteral("SpinScrNo_Up"));
    spinScr_[0]->setArrowType(Qt::LeftArrow);
    spinScr_[1]->setArrowType(Qt::RightArrow);
    scrNo_ = named(new QLabel, QStringLiteral("SSpScrNo"));
    textScr_ = named(new QLineEdit, QStringLiteral("TextScr"));
    combo_[1] = named(new QComboBox, QStringLiteral("ComboNo_1"));
    scrAdd_ = named(new QPushButton, QStringLiteral("SSCmdScrAdd"));
    scrDel_ = named(new QPushButton, QStringLiteral("SSCmdScrDel"));
    for (QWidget *w : std::initializer_list<QWidget *>{spinScr_[0], scrNo_, spinScr_[1], textScr_, combo_[1], scrAdd_,
                                                       scrDel_})
        fl->addWidget(w);
    sl->addWidget(frame);
    auto *res = named(new QWidget, QStringLiteral("SsPScreen"));
    auto *rl = new QHBoxLayout(res);
    rl->addWidget(named(new QLabel, QStringLiteral("LabNoNo_0")));
    combo_[0] = named(new QComboBox, QStringLiteral("ComboNo_0"));
    rl->addWidget(combo_[0]);
    ok_[3] = named(new QPushButton, QStringLiteral("SSCmdOk_3"));
    rl->addWidget(ok_[3]);
    sl->addWidget(res);
    auto *xy = named(new QWidget, QStringLiteral("SSPanelXY"));
    auto *xl = new QGridLayout(xy);
    for (int i = 0; i < 4; ++i) {
        xl->addWidget(named(new QLabel, nameN("SSPanel4", i)), 0, i);
        auto *cell = new QHBoxLayout;
        xy_[i] = named(new QLineEdit, nameN("TextXY", i));
        spinXY_[i][0] = named(new QToolButton, nameN("SpinButtonXY_Down", i));
        spinXY_[i][1] = named(new QToolButton, nameN("SpinButtonXY_Up", i));
        spinXY_[i][0]->setArrowType(Qt::DownArrow);
        spinXY_[i][1]->setArrowType(Qt::UpArrow);
        cell->addWidget(xy_[i]);
        cell->addWidget(spinXY_[i][0]);
        cell->addWidget(spinXY_[i][1]);
        xl->addLayout(cell, 1, i);
    }
    sl->addWidget(xy);
    sl->addStretch();
    tabs_->addTab(scr, QString());

    // Function tab.
    auto *fn = new QWidget;
    auto *gl = new QGridLayout(fn);
    // There is no box 4; check_[4] stays null.
    for (int i : {0, 1, 2, 3, 5})
        check_[i] = named(new QCheckBox, nameN("CheckNo", i));
    gl->addWidget(check_[0], 0, 0);
    gl->addWidget(check_[1], 1, 0);
    frameNo_[0] = named(new QGroupBox, QStringLiteral("FrameNo_0"));
    auto *f0 = new QHBoxLayout(frameNo_[0]);
    for (int i = 0; i < 2; ++i)
        f0->addWidget(opt_[i] = named(new QRadioButton, nameN("OptNo", i)));
    gl->addWidget(frameNo_[0], 2, 0);
    frameNo_[1] = named(new QGroupBox, QStringLiteral("FrameNo_1"));
    auto *f1 = new QGridLayout(frameNo_[1]);
    f1->addWidget(named(new QLabel, QStringLiteral("LabNo_0")), 0, 1);
    f1->addWidget(named(new QLabel, QStringLiteral("LabNo_1")), 0, 2);
    for (int k = 0; k < 6; ++k) {
        time_[k] = named(new QTimeEdit, nameN("DTPickerNo", k));
        time_[k]->setDisplayFormat(QStringLiteral("HH:mm"));
        // Two pickers to a row below the headings: k = 3 lands in row 2, column 2, beside k = 2,
        // which starts the second pair.
        f1->addWidget(time_[k], 1 + k / 2, 1 + k % 2);
    }
    gl->addWidget(frameNo_[1], 3, 0);
    gl->addWidget(check_[2], 4, 0);
    gl->addWidget(check_[3], 5, 0);
    for (int i : {5, 6}) {
        mode_[i] = named(new QComboBox, nameN("ComboMode", i));
        mode_[i]->setEditable(true);
        mode_[i]->setInsertPolicy(QComboBox::NoInsert); // Return keeps the list as it is
        mode_[i]->addItems(Sys_SecondsList());
        // These two labels get their text here, because StatusBarList_Info sets only LabMode_0 to
        // LabMode_4.
        gl->addWidget(named(new QLabel(i == 5 ? QStringLiteral("隐藏鼠标秒数") : QStringLiteral("密码清空秒数")),
                            nameN("LabMode", i)),
                      i + 1, 1);
        gl->addWidget(mode_[i], i + 1, 2);
    }
    gl->addWidget(check_[5], 0, 1);
    frameMode_ = named(new QGroupBox, QStringLiteral("FrameMode_0"));
    auto *ml = new QGridLayout(frameMode_);
    list_ = named(new QListWidget, QStringLiteral("ListMode_0"));
    ml->addWidget(list_, 0, 0, 5, 1);
    for (int i = 1; i <= 4; ++i) {
        ml->addWidget(named(new QLabel, nameN("LabMode", i)), i - 1, 1);
        mode_[i] = named(new QComboBox, nameN("ComboMode", i));
        ml->addWidget(mode_[i], i - 1, 2);
    }
    ml->addWidget(named(new QLabel, QStringLiteral("LabMode_0")), 4, 1);
    mode_[1]->setEditable(true);
    mode_[1]->setInsertPolicy(QComboBox::NoInsert);
    mode_[1]->addItems(Sys_IntervalList());
    mode_[3]->addItems(Sys_BaudList());
    mode_[4]->addItems(Sys_ParityList());
    gl->addWidget(frameMode_, 1, 1, 4, 2);
    tabs_->addTab(fn, QString());

    auto *buttons = new QHBoxLayout;
    ok_[5] = named(new QPushButton(QStringLiteral("?")), QStringLiteral("SSCmdOk_5"));
    ok_[1] = named(new QPushButton, QStringLiteral("SSCmdOk_1"));
    ok_[0] = named(new QPushButton, QStringLiteral("SSCmdOk_0"));
    buttons->addWidget(ok_[5]);
    buttons->addStretch();
    buttons->addWidget(ok_[1]);
    buttons->addWidget(ok_[0]);
    top->addLayout(buttons);

    // Screen tab: user actions only (textEdited, activated, clicked).
    for (int i : {0, 1, 3, 5})
        connect(ok_[i], &QPushButton::clicked, this, [this, i] { SSCmdOk_Click(i); });
    connect(spinScr_[0], &QToolButton::clicked, this, [] { Screen_Spin(false); });
    connect(spinScr_[1], &QToolButton::clicked, this, [] { Screen_Spin(true); });
    // Screen_Show runs after each keystroke. It leaves the name box alone when the text already
    // matches, so the cursor keeps its place while typing.
    connect(textScr_, &QLineEdit::textEdited, this, [this](const QString &t) {
        Screen_Name(t);
        Screen_Show();
    });
    connect(combo_[0], &QComboBox::activated, this, [](int e) { Screen_Preset(e); });
    connect(combo_[1], &QComboBox::activated, this, [this](int e) {
        Screen_State(e);
        Screen_Show();
    });
    connect(scrAdd_, &QPushButton::clicked, this, [] { Screen_AddNew(); });
    connect(scrDel_, &QPushButton::clicked, this, [] { Screen_Delete(); });
    for (int i = 0; i < 4; ++i) {
        connect(xy_[i], &QLineEdit::textEdited, this, [this, i](const QString &t) {
            // Typing refreshes only the Save button; the check of the number waits for
            // editingFinished, when the box is left or Return is pressed.
            Screen_XYChange(i, t);
            ok_[1]->setEnabled(screenTable().view.saveEnabled);
        });
        connect(xy_[i], &QLineEdit::editingFinished, this, [i] { Screen_XYValidate(i); });
        connect(spinXY_[i][0], &QToolButton::clicked, this, [i] { Screen_XYSpin(i, false); });
        connect(spinXY_[i][1], &QToolButton::clicked, this, [i] { Screen_XYSpin(i, true); });
    }

    // Function tab.
    for (int i : {0, 1, 2, 3}) {
        connect(check_[i], &QCheckBox::clicked, this, [this, i](bool on) {
            // The box has already flipped when clicked arrives, so !on is its state before the
            // click. A failed tick reports text 32530, a failed untick 32531.
            if (!Sys_CheckNo(i, on)) {
                const QSignalBlocker b(check_[i]);
                check_[i]->setChecked(!on);
                warn(T(on ? 32530 : 32531), T(1));
            }
            // Box 1 governs the off action and the times. Sys_CheckNo has no failing path for it,
            // so on is the final state here.
            if (i == 1) {
                frameNo_[0]->setVisible(on);
                frameNo_[1]->setVisible(on);
            }
        });
    }
    connect(check_[5], &QCheckBox::clicked, this, [this](bool on) {
        Sys_HardwareLink_Set(on);
        frameMode_->setVisible(on);
    });
    for (int i = 0; i < 2; ++i)
        connect(opt_[i], &QRadioButton::clicked, this, [i] { Sys_OptNo(i); });
    // Unlike the signals used for the other controls on this tab, timeChanged also fires when code
    // sets the time. LIST_UpDn therefore blocks all six pickers while it fills them.
    for (int k = 0; k < 6; ++k)
        connect(time_[k], &QTimeEdit::timeChanged, this, [k](QTime t) { Sys_Time(k, t); });
    for (int i : {5, 6}) {
        // Picking from the list arrives as activated, typing as textEdited, so both are needed.
        // Typing stores at every keystroke: 120 is stored as 1, then 12, then 120.
        connect(mode_[i], &QComboBox::activated, this, [this, i] { Sys_Seconds(i, mode_[i]->currentText()); });
        connect(mode_[i]->lineEdit(), &QLineEdit::textEdited, this, [i](const QString &t) { Sys_Seconds(i, t); });
    }
    // The serial controls act on comItem_, read when the signal comes, so one set of boxes serves
    // every item in the list.
    connect(mode_[1], &QComboBox::activated, this, [this] { Sys_Item_Interval(comItem_, mode_[1]->currentText()); });
    connect(mode_[1]->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString &t) { Sys_Item_Interval(comItem_, t); });
    connect(mode_[2], &QComboBox::activated, this, [this] {
        const QString port = mode_[2]->currentText();
        // Com_ChooseLabel is asked only about a port the item has accepted; a refused one gives
        // text 32533 and stops there.
        if (!Sys_Item_Port(comItem_, port))
            warn(T(32533), T(1));
        else if (!Com_ChooseLabel(port)) // a USB adapter: its number opens it from now on
            warn(T(34703).arg(port.mid(3)), T(1));
    });
    connect(mode_[3], &QComboBox::activated, this, [this](int p) { Sys_Item_Baud(comItem_, p); });
    connect(mode_[4], &QComboBox::activated, this, [this](int p) { Sys_Item_Parity(comItem_, p); });
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means that the list has no current row. Keeping the old comItem_ then leaves the
        // serial controls on a valid item.
        if (row < 0)
            return;
        comItem_ = row;
        ListMode_Show();
    });
    // Ticking an item also selects it, so that the controls beside the list show the item whose
    // tick has changed.
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int row = list_->row(item);
        {
            // Blocked because currentRowChanged would run ListMode_Show as well; the two steps it
            // would do follow here by hand.
            const QSignalBlocker b(list_);
            list_->setCurrentRow(row);
        }
        comItem_ = row;
        ListMode_Show();
        Sys_ItemOn_Set(row, item->checkState() == Qt::Checked);
    });
}

// Sets all language-dependent texts. It also rebuilds the item list with every tick off and
// refills two screen boxes, losing their selection, so LIST_UpDn and Screen_Show must run
// afterwards to restore the real state.
void QM_Sys::StatusBarList_Info()
{
    setWindowTitle(T(1501));
    ok_[5]->setToolTip(T(303));
    findChild<QGroupBox *>(QStringLiteral("FrameScr"))->setTitle(T(1517));
    scrAdd_->setText(T(1518));
    scrDel_->setText(T(1519));
    tabs_->setTabText(0, T(1581));
    tabs_->setTabText(1, T(1582));
    // Consecutive text numbers: SSPanel4_0 takes 1503 and SSPanel4_3 takes 1506.
    for (int i = 0; i < 4; ++i)
        findChild<QLabel *>(nameN("SSPanel4", i))->setText(T(1503 + i));
    ok_[0]->setText(T(1509));
    ok_[1]->setText(T(1508));
    ok_[3]->setText(T(1579));
    // Pairs of check box number and text number, since neither series is continuous.
    const int checks[][2] = {{0, 127}, {1, 1580}, {2, 1588}, {3, 3320}, {5, 1589}};
    for (const auto &c : checks)
        check_[c[0]]->setText(T(c[1]));
    findChild<QLabel *>(QStringLiteral("LabNo_0"))->setText(T(1583));
    findChild<QLabel *>(QStringLiteral("LabNo_1"))->setText(T(1584));
    opt_[0]->setText(T(1585));
    opt_[1]->setText(T(1586));
    for (int i = 0; i < 5; ++i)
        findChild<QLabel *>(nameN("LabMode", i))->setText(T(2590 + i));
    {
        // The items belong to the list from their construction, so setting their flags or tick
        // would emit itemChanged, and the handler would treat that as the user switching the item
        // off.
        const QSignalBlocker b(list_);
        list_->clear();
        for (int k = 1; k <= Sys_ItemCount; ++k) {
            // The caption counts from 1, while rows and the serial item functions count from 0.
            auto *item = new QListWidgetItem(T(2596) + QString::number(k), list_);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    findChild<QLabel *>(QStringLiteral("LabNoNo_0"))->setText(T(1512));
    combo_[0]->clear();
    combo_[0]->addItems(Screen_PresetList());
    combo_[1]->setToolTip(T(2761));
    combo_[1]->clear();
    combo_[1]->addItems({T(2025), T(2776)});
    // The screen's boxes and the serial items' lists in the language's font.
    if (const QString family = lang().Sys_FontName; !family.isEmpty())
        for (QWidget *w : std::initializer_list<QWidget *>{textScr_, scrNo_, xy_[0], xy_[1], xy_[2], xy_[3], combo_[0],
                                                           mode_[1], mode_[2], mode_[3], mode_[4], mode_[5], mode_[6]}) {
            // Starts from the widget's own font, so size and weight stay and only the family
            // changes.
            QFont f = w->font();
            f.setFamily(family);
            w->setFont(f);
        }
}

// Expects a dialog that is already shown. The order matters: the hooks are in place before
// ScreenTable_Open, the port box is filled before LIST_UpDn reads it, and Screen_Show comes last
// to show the table's view with Save disabled.
void QM_Sys::LIST_UpDn_Init()
{
    if (const QScreen *s = QGuiApplication::primaryScreen())
        screenTable().desktop = s->geometry().size();
    // Makes the hooks reach this very dialog, even if it was not made through sysDialog().
    ctx().get<SysDialogState>().dialog = this;
    installTableHooks();
    ScreenTable_HooksInstall();
    // A press on a play-out window brings the dialog back over it.
    screens::screens().setting.ToFront = [] {
        if (QM_Sys *d = ctx().get<SysDialogState>().dialog) {
            d->raise();
            d->activateWindow();
        }
    };
    // Variant 17 locks position, size, adding and deleting; disabling the panel also disables the
    // spin buttons inside it. The resolution row is hidden for variants 17 and 20.
    const int variant = sys().Sys_Variant;
    for (QWidget *w : std::initializer_list<QWidget *>{xy_[0], xy_[1], xy_[2], xy_[3], scrAdd_, scrDel_,
                                                       findChild<QWidget *>(QStringLiteral("SSPanelXY"))})
        w->setEnabled(variant != 17);
    findChild<QWidget *>(QStringLiteral("SsPScreen"))->setVisible(variant != 17 && variant != 20);
    ScreenTable_Open();
    // Lets the windows paint before the ports are listed and the controls filled.
    QCoreApplication::processEvents();
    const QStringList ports = QM_ProPlay_Com_List();
    {
        const QSignalBlocker b(mode_[2]);
        mode_[2]->clear();
        mode_[2]->addItems(ports);
    }
    // ListMode_Show, called from here, takes the offered ports from the box just filled; with an
    // empty box it would have none to offer.
    LIST_UpDn();
    Screen_Show();
    raise();
    activateWindow();
}

void QM_Sys::LIST_UpDn()
{
    // From here to the -1 below, the store calls in settings.cpp return without writing. An early
    // return in between would leave them switched off for good.
    sys().Sys_Loading = 0;
    const SysFunctionView v = Sys_Function_Load();
    // Named objects, so the block lasts to the end of the function; unnamed ones would be gone
    // after this statement.
    const QSignalBlocker b0(time_[0]), b1(time_[1]), b2(time_[2]), b3(time_[3]), b4(time_[4]), b5(time_[5]);
    check_[0]->setChecked(v.autoPlay);
    check_[1]->setChecked(v.power);
    frameNo_[0]->setVisible(v.power);
    frameNo_[1]->setVisible(v.power);
    // offAction is always 0 or 1, so it can serve as the index, and checking one radio button
    // clears the other.
    opt_[v.offAction]->setChecked(true);
    for (int k = 0; k < 6; ++k)
        time_[k]->setTime(v.times[k]);
    check_[2]->setChecked(v.autoRun);
    check_[3]->setChecked(v.usbPlay);
    mode_[3]->setEnabled(sys().Sys_Variant != 18);
    mode_[4]->setEnabled(sys().Sys_Variant != 18);
    mode_[5]->setEditText(v.hideMouse);
    mode_[6]->setEditText(v.passForget);
    check_[5]->setChecked(Sys_HardwareLink());
    frameMode_->setVisible(Sys_HardwareLink());
    {
        const QSignalBlocker b(list_);
        // Bounded by the list's length too, as item(k) is null past its end.
        for (int k = 0; k < Sys_ItemCount && k < list_->count(); ++k)
            list_->item(k)->setCheckState(Sys_ItemOn(k) ? Qt::Checked : Qt::Unchecked);
        list_->setCurrentRow(0);
    }
    // Set by hand, because the blocked list did not report the change to row 0.
    comItem_ = 0;
    ListMode_Show();
    sys().Sys_Loading = -1;
    // Filling the controls is no edit, so Save starts disabled. The table's view needs the same
    // value, or the next Screen_Show would switch the button back on.
    ok_[1]->setEnabled(false);
    screenTable().view.saveEnabled = false;
    screenTable().Scr_Next = -1;
    screenTable().Scr_Mark = 0;
    screenTable().Scr_Typed = 0;
}

void QM_Sys::ListMode_Show()
{
    // The port box doubles as the store of offered ports. Entries ending in text 32532 are taken
    // out first, so a port marked for one item is not passed on as an offer to the next.
    // Sys_ListMode_Show then returns the full list for the current item.
    QStringList offered;
    for (int i = 0; i < mode_[2]->count(); ++i)
        if (!mode_[2]->itemText(i).endsWith(T(32532)))
            offered << mode_[2]->itemText(i);
    const SerialItemView v = Sys_ListMode_Show(comItem_, offered);
    // The box is emptied and refilled below; the block keeps its passing states from reaching any
    // listener.
    const QSignalBlocker b1(mode_[1]), b2(mode_[2]), b3(mode_[3]), b4(mode_[4]);
    mode_[1]->setEditText(QString::number(v.interval));
    mode_[2]->clear();
    mode_[2]->addItems(v.ports);
    mode_[2]->setCurrentIndex(v.portIndex);
    mode_[3]->setCurrentIndex(v.baud);
    mode_[4]->setCurrentIndex(v.parity);
}

void QM_Sys::Screen_Show()
{
    const ScreenTabView &v = screenTable().view;
    scrNo_->setText(v.number);
    // setText moves the cursor to the end, so a box is written only if its text differs. This
    // matters because the user may be typing in it.
    if (textScr_->text() != v.name)
        textScr_->setText(v.name);
    for (int i = 0; i < 4; ++i)
        if (xy_[i]->text() != v.xy[i])
            xy_[i]->setText(v.xy[i]);
    // Selecting by code does not emit activated, so Screen_Preset and Screen_State are not called
    // again from here.
    combo_[0]->setCurrentIndex(v.resolution);
    combo_[1]->setCurrentIndex(v.state);
    ok_[1]->setEnabled(v.saveEnabled);
}

void QM_Sys::SSCmdOk_Click(int index)
{
    switch (index) {
    // Restore and Help return at once and leave the dialog open; only Close and Save go on to the
    // steps below.
    case 3: Screen_Restore(); return;
    case 5:
        if (Help_Info)
            Help_Info(10032);
        return;
    case 0:
    case 1: break;
    default: return;
    }
    // Hidden before the rest runs, so a close event arriving later finds the dialog invisible and
    // does not end the working copy again.
    hide();
    // In the editor the play-out windows wait hidden until the screens play.
    if (Sys_EditMode() == 1)
        for (int16_t s = 1; s <= screenTable().Screen_CountEdit; ++s)
            if (screens::Form_Playing *f = screens::Screen_FormPlaying_Find(s))
                f->hide();
    // True for Save, false for Close.
    ScreenTable_End(index == 1);
    // Comes last, so the front window returns only after the working copy has been ended.
    if (Front_Show)
        Front_Show();
}

void QM_Sys::closeEvent(QCloseEvent *e)
{
    // Both conditions guard against a second ending: after the Close button the dialog is hidden,
    // and a close event, such as one at program exit, is then just accepted.
    if (isVisible() && mainwin::timers().Sys_SettingsOpen == 1)
        SSCmdOk_Click(0);
    e->accept();
}

// Does not call QDialog::reject, so Escape takes the same path as the Close button. When
// Sys_SettingsOpen is not 1 there is nothing to end and the dialog is only hidden.
void QM_Sys::reject()
{
    if (mainwin::timers().Sys_SettingsOpen == 1)
        SSCmdOk_Click(0);
    else
        hide();
}

QM_Sys *sysDialog()
{
    SysDialogState &st = ctx().get<SysDialogState>();
    // The cast also gives null under a plain QCoreApplication, where no widget may be created. The
    // dialog has no parent; SysDialogState deletes it.
    if (!st.dialog && qobject_cast<QApplication *>(QCoreApplication::instance()))
        st.dialog = new QM_Sys;
    return st.dialog;
}

void Sys_Settings_Install(::QM__MDI &mdi, std::function<void(int32_t)> help)
{
    QPointer<::QM__MDI> m(&mdi);
    // The earlier handler is kept and receives every other command, so several features can chain
    // onto Command_Later. Without one, such commands return false.
    auto before = mdi.Command_Later;
    mdi.Command_Later = [m, before, help](const char *array, int16_t index) {
        if (std::strcmp(array, "IDD_QM_Sys") != 0 || index != 0)
            return before ? before(array, index) : false;
        if (sys().Play_State == 1) {
            // Play is stopped before any window is hidden. The sleep blocks this thread for 100
            // ms, so no events are handled here meanwhile.
            mainwin::QM_Playing(1, 0);
            QThread::msleep(100);
        }
        // Guarded, because the front window may be destroyed while the dialog is open; it is then
        // not shown again.
        QPointer<QWidget> front(frontWindow(m));
        if (front)
            front->hide();
        // Top-most play-out windows would cover the dialog.
        if (mainwin::cfg().Opt_TopMost == 1)
            for (int16_t s = 1; s <= layout().Screen_Count; ++s)
                if (screens::Form_Playing *f = screens::Screen_FormPlaying_Find(s))
                    f->setTopMost(false);
        QM_Sys *d = sysDialog();
        if (!d)
            return true;
        d->Help_Info = help;
        // Set anew at each opening, since it captures this opening's front window. The marks are
        // refreshed too, as auto-play and power may have been changed in the dialog.
        d->Front_Show = [m, front] {
            if (front)
                front->show();
            frontMarks(m, front);
        };
        // Shown first, because LIST_UpDn_Init ends by raising and activating the window.
        d->show();
        d->LIST_UpDn_Init();
        return true;
    };
}

} // namespace qm::system
