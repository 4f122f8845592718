/*
 * Shows the state held in a LedDialog as tabs, tables and buttons, and hands the user's actions
 * back to it. Data runs in a circle: a handler calls a method of d_, then refresh(), fillTime(),
 * fillAuto() or a single setCell() copies the result from d_ into the widgets. The tables are
 * plain text cells; editing is done by widgets laid over the cell that was entered, and their
 * writes go to the row in d_.editRow, which both tables share. So the edit row has to be set
 * before an editor is opened. Sys_Led_Install() hooks the dialog into the main window.
 */
#include "system/led_ui.h"

#include "mainwin/dialogkeys.h"
#include "mainwin/startup.h"
#include "services/lang.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace qm::system {

namespace {

QString T(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// Returns the pointer it was given with its concrete type, so that creating, naming and storing a
// widget fit in one expression.
template <class W>
W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

// The cells themselves cannot be edited: the overlay editors do that, and a built-in editor would
// change the text without telling d_.
QTableWidget *grid(const QString &name, int rows, int columns, QWidget *parent)
{
    auto *g = named(new QTableWidget(rows, columns, parent), name);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    // At 15 twips to the pixel (1440 per inch, 96 dpi) 800 twips give 53 pixels and 1200 give 80.
    for (int c = 0; c < columns; ++c)
        g->setColumnWidth(c, c == 0 ? 53 : 80); // 800 and 1200 twips
    return g;
}

// The item is created on the first write to a cell and reused afterwards; setItem hands its
// ownership to the table.
void setCell(QTableWidget *g, int row, int column, const QString &text)
{
    QTableWidgetItem *it = g->item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        it->setTextAlignment(Qt::AlignCenter);
        g->setItem(row, column, it);
    }
    it->setText(text);
}

} // namespace

// The order matters: widgets first, then captions, then d_.load(), then lists and cells from what
// it loaded, and the handlers last, so that the first filling does not reach d_ as if the user had
// made the changes.
QM_SysInfo::QM_SysInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("QM_SysInfo"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *top = new QVBoxLayout(this);
    SSTabInfo = named(new QTabWidget(this), QStringLiteral("SSTabInfo"));
    SSTabInfo->setUsesScrollButtons(false); // all four tabs in view
    top->addWidget(SSTabInfo);

    // Tab 0: status and power.
    auto *tab0 = new QWidget;
    auto *l0 = new QVBoxLayout(tab0);
    ToolbarShow = named(new QToolBar(tab0), QStringLiteral("ToolbarShow"));
    // The index follows the button numbers 1 to 4; slot 0 of the array stays null and must not be
    // used.
    for (int i = 1; i <= 4; ++i) {
        ToolbarShow_Button[size_t(i)] = ToolbarShow->addAction(QString());
        ToolbarShow_Button[size_t(i)]->setObjectName(QStringLiteral("ToolbarShow_%1").arg(i));
    }
    // Checkable because refresh() shows d_.pollImage as the pressed state.
    ToolbarShow_Button[1]->setCheckable(true);
    ToolbarShow_Button[2]->setEnabled(false);
    l0->addWidget(ToolbarShow);
    FrameShow = named(new QFrame(tab0), QStringLiteral("FrameShow"));
    FrameShow->setFrameShape(QFrame::StyledPanel);
    auto *lf = new QVBoxLayout(FrameShow);
    SspShow = named(new QLabel(FrameShow), QStringLiteral("SspShow"));
    SspShow->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SspShow->setMinimumSize(320, 200);
    lf->addWidget(SspShow);
    l0->addWidget(FrameShow);
    SSTabInfo->addTab(tab0, QString());

    // Tab 1: brightness mode and time table.
    auto *tab1 = new QWidget;
    auto *l1 = new QVBoxLayout(tab1);
    auto *row1 = new QHBoxLayout;
    LabTime_0 = named(new QLabel(tab1), QStringLiteral("LabTime_0"));
    ComboTime[0] = named(new QComboBox(tab1), QStringLiteral("ComboTime_0"));
    // Created without a parent: the layouts of tab 1, tab 2 and the bottom row take these buttons
    // over, so a button added here must also be put into a layout.
    for (int i = 0; i < 7; ++i)
        SSCmdOk[size_t(i)] = named(new QPushButton, QStringLiteral("SSCmdOk_%1").arg(i));
    row1->addWidget(LabTime_0);
    row1->addWidget(ComboTime[0]);
    row1->addWidget(SSCmdOk[1]);
    l1->addLayout(row1);
    GridTime = grid(QStringLiteral("GridTime"), Led_TimeRows, 4, tab1);
    l1->addWidget(GridTime);
    SSTabInfo->addTab(tab1, QString());

    // Tab 2: light-sensor table.
    auto *tab2 = new QWidget;
    auto *l2 = new QVBoxLayout(tab2);
    GridAuto = grid(QStringLiteral("GridAuto"), Led_SensorRows, 3, tab2);
    // The row numbers 1 to 10 are written just here; fillAuto() starts at column 1 and leaves them
    // alone.
    for (int r = 0; r < Led_SensorRows; ++r)
        setCell(GridAuto, r, 0, QString::number(r + 1));
    l2->addWidget(GridAuto);
    auto *row2 = new QHBoxLayout;
    for (int i : {2, 3, 4})
        row2->addWidget(SSCmdOk[size_t(i)]);
    l2->addLayout(row2);
    SSTabInfo->addTab(tab2, QString());

    // Tab 3: port and baud.
    auto *tab3 = new QWidget;
    auto *l3 = new QVBoxLayout(tab3);
    FrameMode_0 = named(new QGroupBox(tab3), QStringLiteral("FrameMode_0"));
    auto *lm = new QVBoxLayout(FrameMode_0);
    for (int i = 0; i < 2; ++i) {
        LabMode[size_t(i)] = named(new QLabel(FrameMode_0), QStringLiteral("LabMode_%1").arg(i));
        ComboMode[size_t(i)] = named(new QComboBox(FrameMode_0), QStringLiteral("ComboMode_%1").arg(i));
        lm->addWidget(LabMode[size_t(i)]);
        lm->addWidget(ComboMode[size_t(i)]);
    }
    l3->addWidget(FrameMode_0);
    l3->addStretch();
    SSTabInfo->addTab(tab3, QString());

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(SSCmdOk[6]);
    bottom->addWidget(SSCmdOk[5]);
    bottom->addStretch();
    bottom->addWidget(SSCmdOk[0]);
    top->addLayout(bottom);

    // In-cell editors, over the grids' viewports.
    CheckNo_1 = named(new QCheckBox(GridTime->viewport()), QStringLiteral("CheckNo_1"));
    // Index 0 edits the start (column 1), index 1 the end (column 2). Being children of the
    // viewport, the editors share its coordinates and vanish with the table.
    for (int i = 0; i < 2; ++i) {
        DTPickerTime[size_t(i)] = named(new QTimeEdit(GridTime->viewport()), QStringLiteral("DTPickerTime_%1").arg(i));
        DTPickerTime[size_t(i)]->setDisplayFormat(QStringLiteral("HH:mm"));
    }
    ComboTime[1] = named(new QComboBox(GridTime->viewport()), QStringLiteral("ComboTime_1"));
    ComboAuto[0] = named(new QComboBox(GridAuto->viewport()), QStringLiteral("ComboAuto_0"));
    ComboAuto[0]->setEditable(true);
    ComboAuto[1] = named(new QComboBox(GridAuto->viewport()), QStringLiteral("ComboAuto_1"));
    // These three boxes get the Enter key handling of eventFilter(); the check box and the time
    // editors do not.
    ComboTime[1]->installEventFilter(this);
    ComboAuto[0]->installEventFilter(this);
    ComboAuto[1]->installEventFilter(this);

    TimerShow = named(new QTimer(this), QStringLiteral("TimerShow"));
    // Three seconds between ticks; refresh() starts and stops the timer to follow d_.polling.
    TimerShow->setInterval(3000);

    // Form_Load. The language switch captions the dialog again while it is
    // open; it is unloaded when it closes.
    StatusBarList_Info();
    // The callback keeps a bare pointer to this dialog, which is why the destructor has to
    // unregister it.
    QM_ProPlay_Window_Register(this, QStringLiteral("QM_SysInfo"), [this] { StatusBarList_Info(); }, {});
    d_.load();
    {
        const QSignalBlocker b0(ComboMode[0]), b1(ComboMode[1]), b2(ComboTime[0]), b3(ComboTime[1]),
            b4(ComboAuto[0]), b5(ComboAuto[1]);
        ComboMode[0]->addItems(d_.ports);
        ComboMode[1]->addItems(d_.bauds);
        ComboTime[0]->addItems(d_.modes);
        ComboTime[1]->addItems(Led_LevelEntries());
        // 201 suggestions, 0 to 10000 in steps of 50; the box is editable, so readings between or
        // above them can be typed.
        for (int v = 0; v <= 10000; v += 50)
            ComboAuto[0]->addItem(QString::number(v));
        ComboAuto[1]->addItems(Led_LevelEntries());
    }
    fillTime();
    fillAuto();
    refresh();

    // Handlers.
    connect(ComboTime[0], &QComboBox::activated, this, [this](int i) {
        d_.chooseMode(i);
        // Closed here because refresh() may hide the table, and an editor left open would come
        // back with it, over a cell entered earlier.
        hideTimeEditors();
        refresh();
    });
    // activated reports a choice by the user and not setCurrentIndex(), so refresh() does not
    // trigger this. For the message mid(3) drops the first three characters: "COM12" is reported
    // as "12".
    connect(ComboMode[0], &QComboBox::activated, this, [this](int i) {
        if (!d_.choosePort(i))
            QMessageBox::warning(this, QM_ProPlay_Lang_Text(1),
                                 QM_ProPlay_Lang_Text(34703).arg(ComboMode[0]->itemText(i).mid(3)));
    });
    connect(ComboMode[1], &QComboBox::activated, this, [this](int i) { d_.chooseBaud(i); });
    // currentChanged also fires when refresh() switches the tab; without the filling_ test that
    // would call chooseTab() and refresh() again from inside refresh().
    connect(SSTabInfo, &QTabWidget::currentChanged, this, [this](int i) {
        if (filling_)
            return;
        d_.chooseTab(i);
        refresh();
    });
    // The click has already flipped the button's checked state by itself; refresh() sets it back
    // to what d_ says.
    connect(ToolbarShow_Button[1], &QAction::triggered, this, [this] {
        d_.statusButton();
        refresh();
    });
    connect(ToolbarShow_Button[3], &QAction::triggered, this, [this] { d_.power(true); });
    connect(ToolbarShow_Button[4], &QAction::triggered, this, [this] { d_.power(false); });
    connect(TimerShow, &QTimer::timeout, this, [this] {
        d_.timerTick();
        refresh();
    });
    // Return in a box or a table sends nothing by itself.
    mainwin::Dialog_EnterPressesNoButton(*this);
    connect(SSCmdOk[0], &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(SSCmdOk[1], &QPushButton::clicked, this, [this] { d_.sendBrightness(); });
    // The table is filled again whatever the answer to the question was; this also closes an open
    // editor.
    connect(SSCmdOk[2], &QPushButton::clicked, this, [this] {
        d_.sensorDefault();
        fillAuto();
    });
    // On failure the cells and an open editor stay as they are.
    connect(SSCmdOk[3], &QPushButton::clicked, this, [this] {
        if (d_.getTable())
            fillAuto();
    });
    connect(SSCmdOk[4], &QPushButton::clicked, this, [this] { d_.setTable(); });
    connect(SSCmdOk[6], &QPushButton::clicked, this, [this] {
        d_.timeDefault();
        fillTime();
    });
    // Both signals are needed: moving by keyboard gives no click, and clicking the cell that is
    // already current gives no change, for instance after fillTime() has hidden its editor. A
    // click on another cell opens the editor twice, with the same result.
    connect(GridTime, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { openTimeEditor(row, column); });
    connect(GridTime, &QTableWidget::cellClicked, this, [this](int row, int column) { openTimeEditor(row, column); });
    connect(GridAuto, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { openAutoEditor(row, column); });
    connect(GridAuto, &QTableWidget::cellClicked, this, [this](int row, int column) { openAutoEditor(row, column); });
    connect(CheckNo_1, &QCheckBox::clicked, this, [this](bool on) {
        d_.tick(on);
        setCell(GridTime, d_.editRow, 0, d_.timeCell(d_.editRow, 0));
    });
    // timeChanged fires at each step of an edit and also on setTime(), so openTimeEditor() blocks
    // it while loading the value. The cell is read back from d_ and not copied from the editor.
    for (int i = 0; i < 2; ++i)
        connect(DTPickerTime[size_t(i)], &QTimeEdit::timeChanged, this, [this, i](QTime t) {
            const QString hhmm = t.toString(QStringLiteral("HH:mm"));
            i == 0 ? d_.setStart(hhmm) : d_.setEnd(hhmm);
            setCell(GridTime, d_.editRow, 1 + i, d_.timeCell(d_.editRow, 1 + i));
        });
    connect(ComboTime[1], &QComboBox::activated, this, [this](int entry) {
        d_.setTimeLevel(entry);
        setCell(GridTime, d_.editRow, 3, d_.timeCell(d_.editRow, 3));
    });
    // Stores at each keystroke. The cell shows the value d_ kept while the box keeps the typed
    // text: 70000 stays in the box, the cell gets the held 65535.
    connect(ComboAuto[0], &QComboBox::editTextChanged, this, [this](const QString &text) {
        d_.typeReading(text);
        setCell(GridAuto, d_.editRow, 1, d_.sensorCell(d_.editRow, 1));
    });
    connect(ComboAuto[1], &QComboBox::activated, this, [this](int entry) {
        d_.setSensorLevel(entry);
        setCell(GridAuto, d_.editRow, 2, d_.sensorCell(d_.editRow, 2));
    });
}

// Without this a later language switch would call into a destroyed dialog.
QM_SysInfo::~QM_SysInfo()
{
    QM_ProPlay_Window_Unregister(this);
}

// Runs in the constructor before the lists are filled, and again on a language switch, so it may
// rely on the widgets existing but not on their entries.
void QM_SysInfo::StatusBarList_Info()
{
    setWindowTitle(T(2401));
    // The tabs take the consecutive texts 2403 to 2406, so their order here must match the order
    // of addTab().
    for (int i = 0; i < 4; ++i)
        SSTabInfo->setTabText(i, T(2403 + i));
    ToolbarShow_Button[1]->setText(T(2410));
    ToolbarShow_Button[3]->setText(T(2411));
    ToolbarShow_Button[4]->setText(T(2412));
    LabTime_0->setText(T(2420));
    SSCmdOk[0]->setText(T(302));
    SSCmdOk[1]->setText(T(2421));
    SSCmdOk[2]->setText(T(2422));
    SSCmdOk[3]->setText(T(2423));
    SSCmdOk[4]->setText(T(2424));
    SSCmdOk[5]->setText(QStringLiteral("?"));
    SSCmdOk[5]->setToolTip(T(303));
    SSCmdOk[6]->setText(T(2422));
    SSCmdOk[6]->setToolTip(T(2422));
    FrameMode_0->setTitle(T(2407));
    LabMode[0]->setText(T(2408));
    LabMode[1]->setText(T(2409));
    GridTime->setHorizontalHeaderLabels({T(2425), T(2418), T(2419), T(2420)});
    GridAuto->setHorizontalHeaderLabels({T(2778), T(2426), T(2427)});
    CheckNo_1->setText(T(2425));
    DTPickerTime[0]->setToolTip(T(2418));
    DTPickerTime[1]->setToolTip(T(2419));
    ComboTime[1]->setToolTip(T(2420));
    ComboAuto[0]->setToolTip(T(2426));
    ComboAuto[1]->setToolTip(T(2427));
    // The list is still empty on the first call, when its entries are yet to come from d_.modes.
    // Later calls reword entries 0 and 1 in place, which keeps the selection; further entries are
    // left as they are.
    if (ComboTime[0]->count() >= 2) {
        ComboTime[0]->setItemText(0, T(2415));
        ComboTime[0]->setItemText(1, T(2416));
    }
    // An empty font name in the language settings falls back to the dialog's own family.
    const QFont f(lang().Sys_FontName.isEmpty() ? font().family() : lang().Sys_FontName);
    SspShow->setFont(f);
    GridTime->setFont(f);
    GridAuto->setFont(f);
}

// Copies d_ into the controls, but not into the two tables, which have fillTime() and fillAuto().
// Call it after a method of d_ that may change what is shown. filling_ marks the changes as the
// program's own.
void QM_SysInfo::refresh()
{
    filling_ = true;
    {
        const QSignalBlocker b0(ComboMode[0]), b1(ComboMode[1]), b2(ComboTime[0]);
        ComboMode[0]->setCurrentIndex(d_.port);
        ComboMode[1]->setCurrentIndex(d_.baud);
        ComboMode[1]->setEnabled(d_.baudEnabled);
        ComboTime[0]->setCurrentIndex(d_.mode);
    }
    if (SSTabInfo->currentIndex() != d_.tab)
        SSTabInfo->setCurrentIndex(d_.tab);
    ToolbarShow_Button[3]->setVisible(d_.powerButtons);
    ToolbarShow_Button[4]->setVisible(d_.powerButtons);
    ToolbarShow_Button[1]->setChecked(d_.pollImage);
    FrameMode_0->setVisible(d_.commFrame);
    GridTime->setVisible(d_.timeGrid);
    SSCmdOk[5]->setVisible(d_.timeGrid);
    SSCmdOk[1]->setVisible(d_.setButton);
    // This button sits below the tabs, so it does not disappear with tab 1 and has to be hidden by
    // hand.
    SSCmdOk[6]->setVisible(d_.tab == 1);
    SspShow->setText(d_.panel);
    // start() on a running timer begins the interval anew: a refresh two seconds into it would put
    // the next tick off to five seconds, and frequent ones would hold up polling. Hence the
    // isActive() test.
    if (d_.polling && !TimerShow->isActive())
        TimerShow->start();
    else if (!d_.polling)
        TimerShow->stop();
    filling_ = false;
}

void QM_SysInfo::fillTime()
{
    for (int r = 0; r < Led_TimeRows; ++r)
        for (int c = 0; c < 4; ++c)
            setCell(GridTime, r, c, d_.timeCell(r, c));
    // An open editor would still show the value from before the refill.
    hideTimeEditors();
}

void QM_SysInfo::fillAuto()
{
    for (int r = 0; r < Led_SensorRows; ++r)
        for (int c = 1; c < 3; ++c)
            setCell(GridAuto, r, c, d_.sensorCell(r, c));
    hideAutoEditors();
}

void QM_SysInfo::hideTimeEditors()
{
    CheckNo_1->hide();
    DTPickerTime[0]->hide();
    DTPickerTime[1]->hide();
    ComboTime[1]->hide();
}

void QM_SysInfo::hideAutoEditors()
{
    ComboAuto[0]->hide();
    ComboAuto[1]->hide();
}

// visualRect() gives viewport coordinates, which fit because the editors are children of the
// viewport. The focus goes to the editor so that typing starts at once.
void QM_SysInfo::place(QWidget *editor, QTableWidget *g, int row, int column)
{
    const QRect r = g->visualRect(g->model()->index(row, column));
    editor->setGeometry(r);
    editor->show();
    editor->raise();
    editor->setFocus();
}

// Hides the previous editor first, so at most one is open in this table. Row -1, sent when no cell
// is current, ends here with the edit row unchanged.
void QM_SysInfo::openTimeEditor(int row, int column)
{
    hideTimeEditors();
    if (row < 0 || row >= Led_TimeRows)
        return;
    // Set before an editor is loaded, since the editors' handlers write to this row. The other
    // table sets the same field, so it always means the row entered last.
    d_.editRow = row;
    switch (column) {
    case 0: {
        const QSignalBlocker b(CheckNo_1);
        // The cell's text doubles as the flag: empty means not ticked.
        CheckNo_1->setChecked(!d_.timeCell(row, 0).isEmpty());
        place(CheckNo_1, GridTime, row, column);
        break;
    }
    case 1:
    case 2: {
        QTimeEdit *p = DTPickerTime[size_t(column - 1)];
        const QSignalBlocker b(p);
        // Text that does not parse as HH:mm gives an invalid time, which setTime() ignores: the
        // editor then shows its former time, and the stored text stays until the user changes it.
        p->setTime(QTime::fromString(d_.timeCell(row, column), QStringLiteral("HH:mm")));
        place(p, GridTime, row, column);
        break;
    }
    case 3: {
        const QSignalBlocker b(ComboTime[1]);
        // The list has 5 % steps, so a stored level of 33 shows as entry 7, "35%".
        ComboTime[1]->setCurrentIndex(d_.enterTimeLevel(row));
        place(ComboTime[1], GridTime, row, column);
        break;
    }
    default: break;
    }
}

// Works like openTimeEditor(). Column 0 holds the row number and gets no editor, though the edit
// row still moves.
void QM_SysInfo::openAutoEditor(int row, int column)
{
    hideAutoEditors();
    if (row < 0 || row >= Led_SensorRows)
        return;
    d_.editRow = row;
    if (column == 1) {
        // Without the blocker setEditText() would send the shown value back through typeReading().
        const QSignalBlocker b(ComboAuto[0]);
        ComboAuto[0]->setEditText(d_.sensorCell(row, 1));
        place(ComboAuto[0], GridAuto, row, column);
    } else if (column == 2) {
        const QSignalBlocker b(ComboAuto[1]);
        ComboAuto[1]->setCurrentIndex(d_.enterSensorLevel(row));
        place(ComboAuto[1], GridAuto, row, column);
    }
}

// Enter in a level or reading box goes down one row in the same column, so a column can be filled
// in without the mouse.
bool QM_SysInfo::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const bool time = watched == ComboTime[1];
            QTableWidget *g = time ? GridTime : GridAuto;
            const int column = g->currentColumn();
            // enterNext() has moved the edit row by now; making that cell current fires
            // currentCellChanged, which opens the editor there. On the last row the editor stays
            // open.
            if (d_.enterNext(time))
                g->setCurrentCell(d_.editRow, column);
            // Swallowed on the last row too, so that Enter does not reach the box or the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// d_ is closed before accept() ends the modal loop, because Sys_Led_Install() destroys the dialog
// right after exec() returns.
void QM_SysInfo::closeDialog()
{
    d_.close();
    TimerShow->stop();
    accept();
}

// The closed flag keeps d_.close() from running a second time when d_ has been closed already.
void QM_SysInfo::closeEvent(QCloseEvent *e)
{
    if (!d_.closed)
        d_.close();
    TimerShow->stop();
    e->accept();
}

// The dialog lives on the stack of the hook, so each opening starts with a fresh LedDialog and
// loads its values again.
void Sys_Led_Install()
{
    mainwin::laterHooks().WorkInfo_Show = [] {
        QM_SysInfo dialog;
        dialog.exec();
    };
    LedDialogHooks &h = ledDialogHooks();
    // A question hook that is already set, such as one from a test, is kept.
    if (!h.Ask_YesNo)
        h.Ask_YesNo = [](const QString &text, const QString &title) {
            QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::No);
            // Anything but Yes counts as No, including closing the box.
            return box.exec() == QMessageBox::Yes;
        };
}

} // namespace qm::system
