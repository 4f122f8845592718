/*
 * Builds the queue manager window in code and keeps the grid, the edit panel and the stored entry
 * text in step. Grid_Select makes a row current and loads it into the panel; an edit travels the
 * other way, from a control's signal to an Entry_ function, and redraws the grid row once that
 * function returns true. Code that refills controls sets the shared Sys_Loading to 0 meanwhile,
 * and showing a row also sets Row_Showing to -1. Entries and screens count from 1 while the Qt
 * widgets count from 0, so most handlers shift by one. Optional hooks can take over the file
 * dialogs, the yes/no question, the reading of a layout file and the closing of the window.
 */
#include "queue/playfile_ui.h"

#include "layout/layoutmodel.h"
#include "mainwin/screenlist.h"
#include "platform/context.h"
#include "queue/entryedit.h"
#include "queue/life.h"
#include "queue/playfile_entries.h"
#include "queue/playfile_parts.h"
#include "queue/scheduler.h"
#include "queue/zeefile.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace qm::queue {

PlayFileHooks &playFileHooks()
{
    return ctx().get<PlayFileHooks>();
}

namespace {

QString T(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// A Windows dialog filter ("name(*.a;*.b)|*.a;*.b|...") as Qt takes it.
QString qtFilter(const QString &filter)
{
    // The parts alternate between a name and its patterns. "Lists(*.zee;*.zp?)|*.zee;*.zp?"
    // becomes "Lists (*.zee *.zp?)", since Qt separates patterns with spaces.
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // The bound i + 1 leaves out a last name that has no patterns after it.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        QString name = parts[i];
        const qsizetype open = name.indexOf(u'(');
        // The patterns written inside the name are cut off, or they would stand in the Qt filter
        // twice.
        if (open >= 0)
            name = name.left(open);
        out << name.trimmed() + QStringLiteral(" (") + patterns + u')';
    }
    // Text without a bar yields no pairs and goes back unchanged. Several pairs are joined with
    // the double semicolon that Qt expects.
    return out.isEmpty() ? filter : out.join(QStringLiteral(";;"));
}

// A file chosen through the hook or the platform's dialog; empty when cancelled.
QString fileAsk(QWidget *owner, const PlayFileAsk &ask)
{
    auto &h = playFileHooks();
    if (h.File_Dialog) {
        // The hook is called through a local copy, so the callable stays alive even if the hook is
        // replaced while it runs. The other hook calls here follow the same pattern.
        auto hook = h.File_Dialog;
        return hook(ask).value_or(QString());
    }
    if (ask.save)
        return QFileDialog::getSaveFileName(owner, ask.title, ask.folder, ask.filter);
    // ReadOnly keeps the open dialog from renaming or deleting files and from creating folders.
    return QFileDialog::getOpenFileName(owner, ask.title, ask.folder, ask.filter, nullptr,
                                        QFileDialog::ReadOnly);
}

// Asks through the hook if one is set, else with a message box. No is the default button, so only
// a deliberate Yes returns true.
bool askYesNo(QWidget *owner, const QString &text, const QString &title)
{
    auto &h = playFileHooks();
    if (h.Ask_YesNo) {
        auto hook = h.Ask_YesNo;
        return hook(text, title);
    }
    return QMessageBox::question(owner, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

QValidator *noQuotes(QObject *owner)
{
    // The expression has to match the whole input, so typing a double quote is refused while an
    // empty text is accepted. The owner deletes the validator.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\"]*")), owner);
}

} // namespace

// build() has to run first, because it creates the widgets and fills the Parts pointers. The two
// callbacks given to the register call capture this window, so the destructor has to unregister
// it.
QM__PlayFile::QM__PlayFile(QWidget *parent) : QMainWindow(parent), m_parts(new Parts)
{
    setObjectName(QStringLiteral("QM__PlayFile"));
    build();
    Menus_Build();
    Hooks_Fill();
    StatusBarList_Info();
    QM_ProPlay_Window_Register(
        this, QStringLiteral("QM__PlayFile"), [this] { StatusBarList_Info(); }, [this] { LIST_UpDn(); });
    // A pixel is 15 twips here: 6000 / 15 is 400, and 5000 / 15 is 333.3, taken up to 334.
    setMinimumSize(400, 334); // 6000 x 5000 twips
    resize(1016, 609);        // 15240 x 9135 twips
    // Its designed place, in the middle of the primary display, until a
    // stored place moves it.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // rect() already has the size set by resize() above, so the move has to come after it.
        move(avail.center() - rect().center());
    }
}

void QM__PlayFile::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // resizeEvent skips a hidden window, so the column widths are set here when the window
    // appears.
    LIST_UpDn_Show();
}

QM__PlayFile::~QM__PlayFile()
{
    // The registration and the hooks in the shared state go first, so that nothing there still
    // refers to this window while it is being torn down.
    QM_ProPlay_Window_Unregister(this);
    auto &v = queueState().view;
    v = QueueViewHooks{};
    ctx().get<LifeState>().window = LifeWindow{};
    // Parts holds plain pointers, so this frees only the struct. The widgets and the timer belong
    // to their Qt parents, which delete them later.
    delete m_parts;
}

// Creates the widgets, stores them in the members and in Parts, and connects their signals. The
// numbers in the object names follow the array indexes, except where a name counts from 1, as in
// ToolbarMode, DTPickerMode1 to 4 and StatusPanel.
void QM__PlayFile::build()
{
    Parts &p = *m_parts;
    auto *central = new QWidget(this);
    auto *outer = new QHBoxLayout(central);
    outer->setContentsMargins(4, 4, 4, 4);
    m_split = new QSplitter(Qt::Horizontal, central);
    m_split->setObjectName(QStringLiteral("SplitMain"));
    outer->addWidget(m_split);

    // Left: the queue files over the layout files, the three buttons under them.
    auto *left = new QWidget(m_split);
    auto *leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    p.fileSplit = new QSplitter(Qt::Vertical, left);
    p.fileSplit->setObjectName(QStringLiteral("SplitFiles"));
    // Index 0 is the list of queue files and index 1 the list of layout files. The same index is
    // used for the model, the view, the folder and the selectFirst flag.
    for (int i = 0; i < 2; ++i) {
        m_models[i] = new QFileSystemModel(this);
        m_models[i]->setFilter(QDir::Files | QDir::NoDotAndDotDot);
        // Files that do not match the name filters are hidden; by default the model would show
        // them greyed out.
        m_models[i]->setNameFilterDisables(false);
        m_models[i]->setNameFilters(i == 0 ? QStringList{QStringLiteral("*.zee")}
                                           : QStringList{QStringLiteral("*.zp?")});
        m_files[i] = new QListView(p.fileSplit);
        m_files[i]->setObjectName(QStringLiteral("FileOpenBox%1").arg(i));
        m_files[i]->setModel(m_models[i]);
        m_files[i]->installEventFilter(this);
        connect(m_files[i], &QListView::activated, this,
                [this, i](const QModelIndex &index) { fileActivated(i, m_models[i]->filePath(index)); });
        // The model reads a folder in the background, so a first file can be selected only when it
        // reports the folder loaded or, below, a row removed.
        connect(m_models[i], &QFileSystemModel::directoryLoaded, this,
                [this, i](const QString &) { emit_listed(i); });
        connect(m_models[i], &QFileSystemModel::rowsRemoved, this, [this, i] { emit_listed(i); });
    }
    left->setMinimumWidth(127);        // 1900 twips
    m_files[0]->setMinimumHeight(107); // 1600 twips
    p.fileSplit->setStretchFactor(0, 3);
    p.fileSplit->setStretchFactor(1, 4);
    leftBox->addWidget(p.fileSplit);
    p.toolbarMode = new QToolBar(left);
    p.toolbarMode->setObjectName(QStringLiteral("ToolbarMode"));
    for (int b = 1; b <= 3; ++b) {
        QAction *a = p.toolbarMode->addAction(QString::number(b));
        a->setObjectName(QStringLiteral("ToolbarMode%1").arg(b));
        p.modeButtons[b - 1] = a;
        // b is captured by value and counts from 1, while modeButtons counts from 0.
        connect(a, &QAction::triggered, this, [this, b] { ToolbarMode_Click(int16_t(b)); });
    }
    leftBox->addWidget(p.toolbarMode);

    // Right: the grid over the edit panel and the preview.
    auto *right = new QWidget(m_split);
    auto *rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    m_grid = new QTableWidget(15, 10, right);
    m_grid->setObjectName(QStringLiteral("GridNet"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Table rows count from 0 and entries from 1, hence the + 1.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { Grid_Select(row + 1); });
    // The grid keeps at least 15 rows, so a double click can land on a filler row below the last
    // entry. Such a click is ignored.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row + 1 >= 1 && row + 1 <= entry::count())
            I_TOOLS_Click(1);
    });
    connect(m_grid, &QTableWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The menus are built after this connection is made, so the menu is looked up at the time
        // of the click. The contains() test also keeps operator[] from inserting a null menu.
        if (m_parts->menus.contains(QStringLiteral("I_TOOLS")))
            m_parts->menus[QStringLiteral("I_TOOLS")]->popup(m_grid->viewport()->mapToGlobal(at));
    });
    rightBox->addWidget(m_grid, 1);

    auto *lower = new QHBoxLayout;
    rightBox->addLayout(lower);
    auto *frame = new QGroupBox(right);
    frame->setObjectName(QStringLiteral("FrameMode0"));
    p.frame = frame;
    auto *g = new QGridLayout(frame);
    lower->addWidget(frame, 3);

    for (int i = 0; i < 6; ++i) {
        p.labMode[i] = new QLabel(frame);
        p.labMode[i]->setObjectName(QStringLiteral("LabMode%1").arg(i));
    }
    for (int i = 0; i < 7; ++i) {
        m_combo[i] = new QComboBox(frame);
        m_combo[i]->setObjectName(QStringLiteral("ComboNet%1").arg(i));
    }
    // These three take free text: the name, the path and the play count. NoInsert keeps the Enter
    // key from adding the typed text to the drop-down list.
    for (int i : {1, 3, 6}) {
        m_combo[i]->setEditable(true);
        m_combo[i]->setInsertPolicy(QComboBox::NoInsert);
        m_combo[i]->lineEdit()->setValidator(noQuotes(m_combo[i]));
    }
    m_combo[4]->setEnabled(false);
    p.date = new QDateEdit(frame);
    p.date->setObjectName(QStringLiteral("DTPickerMode0"));
    p.date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    p.date->setCalendarPopup(true);
    for (int i = 0; i < 4; ++i) {
        p.time[i] = new QTimeEdit(frame);
        p.time[i]->setObjectName(QStringLiteral("DTPickerMode%1").arg(i + 1));
        p.time[i]->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    }
    p.time[1]->hide(); // the start time is the grid's only
    for (int i = 0; i < 3; ++i) {
        p.cmdMode[i] = new QToolButton(frame);
        p.cmdMode[i]->setObjectName(QStringLiteral("SSCmdMode%1").arg(i));
        p.cmdMode[i]->setText(i == 2 ? QStringLiteral("...") : QStringLiteral("+"));
    }
    p.cmdMode[0]->setEnabled(false);
    m_screens = new QComboBox(frame);
    m_screens->setObjectName(QStringLiteral("ComboScreen"));

    g->addWidget(p.labMode[0], 0, 0);
    g->addWidget(m_combo[0], 0, 1);
    g->addWidget(p.date, 0, 2);
    g->addWidget(p.time[0], 0, 3);
    g->addWidget(p.cmdMode[0], 0, 4);
    g->addWidget(m_screens, 0, 5);
    g->addWidget(p.labMode[2], 1, 0);
    g->addWidget(m_combo[1], 1, 1, 1, 2);
    g->addWidget(p.cmdMode[1], 1, 3);
    g->addWidget(p.labMode[3], 2, 0);
    g->addWidget(m_combo[2], 2, 1);
    g->addWidget(m_combo[4], 2, 2);
    g->addWidget(p.labMode[4], 3, 0);
    g->addWidget(m_combo[3], 3, 1, 1, 3);
    // The command list shares this cell with the path box above; controlsShown() makes just one of
    // them visible.
    g->addWidget(m_combo[5], 3, 1, 1, 3);
    g->addWidget(p.cmdMode[2], 3, 4);
    auto *modes = new QGroupBox(frame);
    modes->setObjectName(QStringLiteral("FrameMode1"));
    p.modeFrame = modes;
    auto *mb = new QHBoxLayout(modes);
    for (int i = 0; i < 3; ++i) {
        p.opt[i] = new QRadioButton(modes);
        p.opt[i]->setObjectName(QStringLiteral("OptMode%1").arg(i));
        mb->addWidget(p.opt[i]);
    }
    mb->addWidget(m_combo[6]);
    mb->addWidget(p.time[2]);
    g->addWidget(modes, 4, 0, 1, 6);
    g->addWidget(p.labMode[5], 5, 0);
    g->addWidget(p.time[3], 5, 1);
    p.labMode[1]->hide();

    // The name-list panel, hidden until opened.
    p.namePanel = new QWidget(frame);
    p.namePanel->setObjectName(QStringLiteral("SspMode0"));
    auto *nb = new QVBoxLayout(p.namePanel);
    p.names = new QPlainTextEdit(p.namePanel);
    p.names->setObjectName(QStringLiteral("TextNameCFG"));
    p.names->installEventFilter(this);
    nb->addWidget(p.names);
    auto *nbButtons = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        p.cmdNo[i] = new QPushButton(p.namePanel);
        p.cmdNo[i]->setObjectName(QStringLiteral("CmdNo%1").arg(i));
        nbButtons->addWidget(p.cmdNo[i]);
    }
    nb->addLayout(nbButtons);
    // The panel takes a column of its own beside all six rows, so opening it does not cover the
    // other controls.
    g->addWidget(p.namePanel, 0, 6, 6, 1);
    p.namePanel->hide();

    // The preview.
    auto *pic = new QWidget(right);
    pic->setObjectName(QStringLiteral("PicNet"));
    auto *pb = new QVBoxLayout(pic);
    auto *spin = new QHBoxLayout;
    p.spinDown = new QToolButton(pic);
    p.spinDown->setArrowType(Qt::DownArrow);
    p.spinUp = new QToolButton(pic);
    p.spinUp->setArrowType(Qt::UpArrow);
    p.spinDown->setObjectName(QStringLiteral("SpinPicDown"));
    p.spinUp->setObjectName(QStringLiteral("SpinPicUp"));
    spin->addWidget(p.spinDown);
    spin->addWidget(p.spinUp);
    spin->addStretch();
    pb->addLayout(spin);
    p.labPic = new QLabel(pic);
    p.labPic->setObjectName(QStringLiteral("LabPic"));
    p.labPic->setStyleSheet(QStringLiteral("color: red"));
    p.labPic->setWordWrap(true);
    pb->addWidget(p.labPic, 1);
    lower->addWidget(pic, 2);
    // The arrows have no logic of their own. They act as toolbar buttons 9 and 10.
    connect(p.spinDown, &QToolButton::clicked, this, [this] { ToolbarMenu_Click(9); });
    connect(p.spinUp, &QToolButton::clicked, this, [this] { ToolbarMenu_Click(10); });

    m_split->addWidget(left);
    m_split->addWidget(right);
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 5);
    setCentralWidget(central);

    // The panel's changes.
    connect(m_combo[0], &QComboBox::activated, this, [this](int i) { panelList(0, i); });
    connect(m_combo[2], &QComboBox::activated, this, [this](int i) { panelList(2, i); });
    connect(m_combo[5], &QComboBox::activated, this, [this](int i) { panelList(5, i); });
    for (int i : {1, 3, 6})
        connect(m_combo[i], &QComboBox::editTextChanged, this,
                [this, i](const QString &t) { panelText(i, t); });
    // The count box shows the count as stored once the typing ends (1234 shows 999).
    connect(m_combo[6]->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!entry::valid(entry::current()) || !m_combo[6]->isEnabled())
            return;
        // The old value is put back afterwards, since this can run while the flag is in either
        // state.
        const int16_t loading = sys().Sys_Loading;
        sys().Sys_Loading = 0;
        // The count is the three characters at position 35 of the entry text. Blank or unreadable
        // text converts to 0 and is shown as 1.
        const QString stored = entry::get(entry::text(entry::current()), 35, 3);
        m_combo[6]->setEditText(QString::number(std::max(1, stored.toInt())));
        sys().Sys_Loading = loading;
    });
    connect(p.date, &QDateEdit::dateChanged, this, [this](QDate d) {
        if (Entry_EditDate(d))
            QM__PlayFile_Queue_Grid_Row(entry::current());
    });
    // Indexed like p.time. The second element only fills the place of the hidden start time, which
    // the loop below does not connect.
    static constexpr EditField times[] = {EditField::TimeOfDay, EditField::PlayTime, EditField::PlayTime,
                                          EditField::ClipLength};
    for (int i : {0, 2, 3}) {
        connect(p.time[i], &QTimeEdit::timeChanged, this, [this, i](QTime t) {
            if (Entry_Edit(times[i], std::optional<QTime>(t)))
                QM__PlayFile_Queue_Grid_Row(entry::current());
        });
    }
    for (int i = 0; i < 3; ++i) {
        connect(p.opt[i], &QRadioButton::clicked, this, [this, i] {
            // A refused edit leaves the enabled states and the grid as they were.
            if (!Entry_Edit(EditField::PlayMode, i))
                return;
            // Mode 0 uses the count and mode 1 the play time, so mode 2 disables both boxes.
            m_combo[6]->setEnabled(i == 0);
            m_parts->time[2]->setEnabled(i == 1);
            QM__PlayFile_Queue_Grid_Row(entry::current());
        });
    }
    connect(m_screens, &QComboBox::activated, this, [this](int i) { ComboScreen_Click(i); });
    // The name-list panel opened or closed, showing the stored list either way.
    const auto namePanel = [this](bool open) {
        // The list is stored with CRLF line ends and the editor works with plain line feeds;
        // Name_List_Save() converts them back. Refilling the editor on closing drops whatever was
        // typed but not saved.
        m_parts->names->setPlainText(
            QString(entry::nameList()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        m_parts->namePanel->setVisible(open);
        playFile().Name_Panel = open ? 1 : 0;
    };
    // The connections capture the lambda by value, because the local one is gone once build()
    // returns.
    connect(p.cmdMode[1], &QToolButton::clicked, this, [namePanel] { namePanel(true); });
    connect(p.cmdMode[2], &QToolButton::clicked, this, [this] { Entry_FileChoose(); });
    connect(p.cmdNo[0], &QPushButton::clicked, this, [namePanel] { namePanel(false); });
    connect(p.cmdNo[1], &QPushButton::clicked, this, [this] { Name_List_Save(); });

    // Status bar: three panels.
    for (int i = 0; i < 3; ++i) {
        m_panel[i] = new QLabel(this);
        m_panel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        // With tracking on, the event filter gets mouse moves over the panels even when no button
        // is pressed.
        m_panel[i]->setMouseTracking(true);
        m_panel[i]->installEventFilter(this);
        m_panel[i]->setMinimumWidth(120);
        statusBar()->addWidget(m_panel[i], i == 2 ? 2 : 1);
    }

    p.timerFile = new QTimer(this);
    p.timerFile->setObjectName(QStringLiteral("TimerFile"));
    // The timer is only prepared here, to tick every 500 ms; this method does not start it.
    p.timerFile->setInterval(500);
    connect(p.timerFile, &QTimer::timeout, this, [] { TimerFile_Timer(); });
}

// Runs whenever a list has loaded or lost rows, but acts only if selectFirst was set, as
// fileDelete() does. The flag is cleared even for an empty list, so one request selects at most
// once.
void QM__PlayFile::emit_listed(int list)
{
    // A refreshed list selects its first file.
    if (m_parts->selectFirst[list]) {
        m_parts->selectFirst[list] = false;
        const QModelIndex root = m_files[list]->rootIndex();
        if (m_models[list]->rowCount(root) > 0)
            m_files[list]->setCurrentIndex(m_models[list]->index(0, 0, root));
    }
}

// ---- grid -------------------------------------------------------------------

void QM__PlayFile::QM__PlayFile_Queue_Grid_Row(int32_t n)
{
    if (n < 1)
        return;
    if (m_grid->rowCount() < n)
        m_grid->setRowCount(n);
    const QStringList cells = QM__PlayFile_Queue_Grid_Texts(n);
    for (int c = 0; c < 10; ++c) {
        if (c == 1)
            continue; // the run column is the scheduler's
        QTableWidgetItem *item = m_grid->item(n - 1, c);
        // Cells have no item until first written, and again after clearContents(). The table owns
        // the item once it is set.
        if (!item) {
            item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            m_grid->setItem(n - 1, c, item);
        }
        item->setText(entry::valid(n) ? cells[c] : QString());
    }
}

void QM__PlayFile::Grid_Reset(int32_t rows)
{
    // Short queues are padded with empty rows: 4 entries give 15 rows, 20 entries give 20.
    const int want = std::max<int32_t>(15, rows);
    // This empties the run column as well, which Queue_Grid_Fill() does not write again.
    m_grid->clearContents();
    m_grid->setRowCount(want);
}

// Writes the one column that the row redraw skips. It creates missing rows and items itself, so it
// does not depend on the row having been drawn before.
void QM__PlayFile::Run_Cell(int32_t row, const QString &text)
{
    if (row < 1)
        return;
    if (m_grid->rowCount() < row)
        m_grid->setRowCount(row);
    QTableWidgetItem *item = m_grid->item(row - 1, 1);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(row - 1, 1, item);
    }
    item->setText(text);
}

// Rebuilds the whole view from the entries. The rows come before the selection, because
// Grid_Current() does nothing for a row the table does not have yet.
void QM__PlayFile::Queue_Grid_Fill()
{
    Grid_Reset(entry::count());
    for (int32_t n = 1; n <= entry::count(); ++n)
        QM__PlayFile_Queue_Grid_Row(n);
    Grid_Current();
    QM__PlayFile_Queue_Row_Show();
    buttonsUpdate();
}

void QM__PlayFile::Grid_Current()
{
    const int32_t n = entry::current();
    if (n >= 1 && n <= m_grid->rowCount()) {
        // Selecting from code does not emit cellClicked, so this cannot lead back into
        // Grid_Select().
        m_grid->setCurrentCell(n - 1, 0);
        m_grid->selectRow(n - 1);
    }
}

// Handles a click on a row, counted from 1. Only a valid entry other than the current one changes
// the current entry and reloads the panel.
void QM__PlayFile::Grid_Select(int32_t row)
{
    // The current row is just highlighted again, and the panel is not reloaded.
    if (row == entry::current() && entry::valid(row)) {
        Grid_Current();
        return;
    }
    // A filler row cannot become current: the three edit buttons go off and the highlight returns
    // to the current entry.
    if (!entry::valid(row)) {
        Edit_Buttons(false, false, false);
        Grid_Current();
        return;
    }
    // The current entry has to change first, since the three calls at the end all work from it.
    entry::setCurrent(row);
    m_grid->setToolTip(QStringLiteral("%1/%2").arg(row).arg(entry::count()));
    Grid_Current();
    buttonsUpdate();
    QM__PlayFile_Queue_Row_Show();
}

// Deleting needs more than one entry, and moving needs a neighbour on that side. With three
// entries and the third current, delete and up are on and down is off; with a single entry all
// three are off.
void QM__PlayFile::buttonsUpdate()
{
    const int32_t n = entry::current();
    Edit_Buttons(entry::count() > 1, n > 1, n < entry::count());
}

void QM__PlayFile::Edit_Buttons(bool del, bool up, bool down)
{
    // toolButton() can return null, so each button is tested before use.
    if (QAction *a = toolButton(23))
        a->setEnabled(del);
    if (QAction *a = toolButton(24))
        a->setEnabled(up);
    if (QAction *a = toolButton(25))
        a->setEnabled(down);
}

// ---- the edit panel -----------------------------------------------------------

void QM__PlayFile::QM__PlayFile_Queue_Row_Show()
{
    Parts &p = *m_parts;
    auto &g = sys();
    // The values are fetched before any control is touched; everything below only copies them into
    // the panel.
    const EntryPanel e = QM__PlayFile_Queue_Row_Show_Panel();
    // Both flags mark the changes below as coming from code, because the text, date and time
    // signals fire for them too.
    g.Sys_Loading = 0;
    playFile().Row_Showing = -1;
    m_combo[0]->setCurrentIndex(e.state);
    p.date->setVisible(e.timeShown);
    p.time[0]->setVisible(e.timeShown);
    p.cmdMode[0]->setVisible(e.timeShown);
    // An entry without a date shows today's.
    p.date->setDate(e.date.value_or(QDate::currentDate()));
    p.time[0]->setTime(e.timeOfDay);
    m_combo[1]->setEditText(e.name);
    m_combo[2]->setCurrentIndex(e.kind);
    m_combo[3]->setEditText(e.path);
    m_combo[4]->setCurrentIndex(0);
    m_combo[5]->setCurrentIndex(e.commandCode);
    controlsShown(e.command);
    // setChecked() does not emit clicked, so the play mode is not written back to the entry.
    p.opt[e.playMode]->setChecked(true);
    m_combo[6]->setEditText(e.count);
    m_combo[6]->setEnabled(e.countEnabled);
    p.time[2]->setEnabled(e.playTimeEnabled);
    p.time[2]->setTime(e.playTime);
    p.time[3]->setTime(e.clipLength);
    // Screens count from 1 and the box from 0, so screen 2 is index 1.
    const int idx = e.screen - 1;
    if (idx >= 0 && idx < m_screens->count() && m_screens->currentIndex() != idx) {
        m_screens->setCurrentIndex(idx);
        // setCurrentIndex() does not emit activated, so the handler is called directly. With
        // Row_Showing at -1 it switches the screen and the file filter but leaves the entry alone.
        ComboScreen_Click(idx);
    } else {
        // The box already shows this screen or has no such item, so only the two screen numbers
        // are set.
        playFile().Show_Screen = e.screen;
        qm::layout().Cur_Screen = e.screen;
    }
    playFile().Row_Showing = 0;
    // The flag is set to -1 whatever it was before, so edits count as the user's from here on. The
    // other fill routines restore the old value.
    g.Sys_Loading = -1;
}

EntryPanel QM__PlayFile::QM__PlayFile_Queue_Row_Show_Panel()
{
    // The namespace is needed: the bare name would find this window's own method, which returns
    // nothing.
    return qm::queue::QM__PlayFile_Queue_Row_Show();
}

// A command entry shows the command list in place of the path box, its choose button and the box
// beside the kind.
void QM__PlayFile::controlsShown(bool command)
{
    Parts &p = *m_parts;
    m_combo[3]->setVisible(!command);
    p.cmdMode[2]->setVisible(!command);
    m_combo[4]->setVisible(!command);
    m_combo[5]->setVisible(command);
}

// Stores a choice made in one of the three lists and then adjusts the panel to it. Any control
// other than 0 or 2 is taken as the command list.
void QM__PlayFile::panelList(int control, int index)
{
    EditField f = control == 0 ? EditField::State : control == 2 ? EditField::Kind : EditField::Command;
    if (!Entry_Edit(f, index))
        return;
    Parts &p = *m_parts;
    if (control == 0) {
        // Only state 2 has a date and a time of day to show.
        const bool shown = index == 2;
        p.date->setVisible(shown);
        p.time[0]->setVisible(shown);
        p.cmdMode[0]->setVisible(shown);
    } else if (control == 2) {
        // Kind 1 is a command. It has a play time but no count, so the count box is disabled; the
        // other kinds enable it again.
        controlsShown(index == 1);
        if (index == 1) {
            p.time[2]->setEnabled(true);
            m_combo[6]->setEnabled(false);
        } else {
            m_combo[6]->setEnabled(true);
        }
    }
    QM__PlayFile_Queue_Grid_Row(entry::current());
}

// Control 1 is the name and 3 the path; any other is taken as the count. The grid row is redrawn
// only after an accepted edit.
void QM__PlayFile::panelText(int control, const QString &text)
{
    const EditField f = control == 1 ? EditField::Name : control == 3 ? EditField::Path : EditField::Count;
    if (Entry_Edit(f, text))
        QM__PlayFile_Queue_Grid_Row(entry::current());
}

void QM__PlayFile::ComboScreen_Click(int index)
{
    auto &pf = playFile();
    // Goes on in two cases: a row is being shown, or Sys_Loading is not 0 and there is more than
    // one screen to choose from. Refilling the box with the flag at 0 therefore has no effect
    // here.
    if (!(pf.Row_Showing == -1 || (sys().Sys_Loading != 0 && m_screens->count() > 1)))
        return;
    const int16_t s = int16_t(index + 1);
    pf.Show_Screen = s;
    qm::layout().Cur_Screen = s;
    // The pattern is one string separated by semicolons, and the model wants a list. It is asked
    // for after the screen numbers have changed.
    m_models[1]->setNameFilters(QM__PlayFile_FileBox_Pattern(-1).split(u';'));
    // A row being shown already holds its screen, so writing it back is left to a choice by the
    // user.
    if (pf.Row_Showing == -1)
        return;
    if (Entry_Screen(s))
        QM__PlayFile_Queue_Grid_Row(entry::current());
}

void QM__PlayFile::QM__PlayFile_Name_List_Fill()
{
    Combo_Refill(1, qm::queue::QM__PlayFile_Name_List_Fill());
}

// Replaces the drop-down items but keeps the text in the box, which clear() would lose.
// Sys_Loading is 0 meanwhile, so that the clearing and refilling do not count as typing.
void QM__PlayFile::Combo_Refill(int control, const QStringList &items)
{
    const int16_t loading = sys().Sys_Loading;
    sys().Sys_Loading = 0;
    QComboBox *c = m_combo[control];
    const QString keep = c->currentText();
    c->clear();
    c->addItems(items);
    c->setEditText(keep);
    sys().Sys_Loading = loading;
}

void QM__PlayFile::Name_List_Save()
{
    QString text = Entry_TypedText(m_parts->names->toPlainText());
    // CRLF is reduced to plain line feeds first. Otherwise the next step would turn an existing
    // CRLF into two carriage returns and a line feed.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    entry::nameList() = text.replace(u'\n', QStringLiteral("\r\n"));
    QM__PlayFile_Name_List_Fill();
    if (entry::valid(entry::current())) {
        // The box is set again from the entry itself, where the name is the ten characters at
        // position 23, without the padding.
        const QString name = entry::get(entry::text(entry::current()), 23, 10).trimmed();
        m_combo[1]->setEditText(name);
        panelText(1, name);
    }
    m_parts->namePanel->hide();
    playFile().Name_Panel = 0;
}

void QM__PlayFile::Entry_FileChoose()
{
    const QString stem = qm::layout().Sys_FileExt;
    // Each screen has its own last letter: screen 1 gives a, screen 3 gives c. The lower bound of
    // 0 makes a screen number of 0 give a as well.
    const QChar letter(u'a' + std::max<int>(0, playFile().Show_Screen - 1));
    PlayFileAsk ask;
    ask.title = T(430);
    ask.folder = Sys_AppFolder();
    // With a stem of zp and screen 2, the first pair has the patterns *.zpp and *.zpb; the last
    // pattern, *.zp?, takes any final letter.
    ask.filter = qtFilter(T(214) + QStringLiteral("(*.") + stem + QStringLiteral("p;") + stem + letter +
                          QStringLiteral(")|*.") + stem + QStringLiteral("p;*.") + stem + letter + T(225) +
                          QStringLiteral("*.") + stem + u'?');
    const QString file = fileAsk(this, ask);
    // A cancelled dialog returns an empty name and changes nothing.
    if (file.isEmpty())
        return;
    m_combo[3]->setEditText(file);
    panelText(3, file);
    const QString folder = QFileInfo(file).absolutePath();
    File_List_Show(1, folder);
    m_files[1]->setToolTip(folder);
    // The preview loads the file only while the queue is not playing and Play_State is 0. The
    // entry has its new path either way.
    if (Queue_Playing() == 0 && sys().Play_State == 0)
        Show_DemoFile(file);
}

QString QM__PlayFile::Sys_AppFolder() const
{
    // Until Folders_Set() has supplied a folder, the current directory is used.
    return m_parts->appFolder.isEmpty() ? QDir::currentPath() : m_parts->appFolder;
}

// ---- file lists ---------------------------------------------------------------

void QM__PlayFile::File_List_Show(int list, const QString &folder)
{
    QString f = folder;
    // Trailing slashes are dropped, so "/a/b//" becomes "/a/b". The size test keeps a lone "/"
    // intact.
    while (f.size() > 1 && f.endsWith(u'/'))
        f.chop(1);
    m_parts->folder[list] = f;
    // The root path makes the model read and watch the folder, and the view needs the matching
    // index to show its contents. Both have to change together.
    m_models[list]->setRootPath(f);
    m_files[list]->setRootIndex(m_models[list]->index(f));
}

void QM__PlayFile::Folders_Set(const QString &queueFolder, const QString &layoutFolder)
{
    // The first layout folder given becomes the program folder. Later calls move the lists but
    // leave it unchanged.
    if (m_parts->appFolder.isEmpty())
        m_parts->appFolder = layoutFolder;
    File_List_Show(0, queueFolder);
    File_List_Show(1, layoutFolder);
}

QString QM__PlayFile::Folder(int i) const
{
    return m_parts->folder[i];
}

void QM__PlayFile::fileActivated(int list, const QString &path)
{
    if (path.isEmpty())
        return;
    if (list == 0) {
        // The chosen path is handed over through the shared state, so it has to be set before the
        // open call.
        queueState().Queue_ListName = path;
        QM__PlayFile_Queue_OpenDialog(1);
        return;
    }
    qm::layout().Sys_FileName = path;
    // A layout file goes into the current entry as if its path had been typed.
    m_combo[3]->setEditText(path);
    panelText(3, path);
    if (Queue_Playing() == 0 && sys().Play_State == 0)
        Show_DemoFile(path);
}

void QM__PlayFile::fileDelete(int list)
{
    const QModelIndex index = m_files[list]->currentIndex();
    // Nothing is selected, or the list is empty.
    if (!index.isValid() || m_models[list]->rowCount(m_files[list]->rootIndex()) == 0)
        return;
    const QString name = m_models[list]->fileName(index);
    const QString folder = m_parts->folder[list];
    const QString path = QDir(folder).filePath(name);
    // Only a regular file that the list shows, in the list's own folder.
    const QFileInfo info(path);
    // The name must be a plain file name that matches the list's filters, and the path a regular
    // file, not a symbolic link. The canonical paths are compared so that two spellings of the
    // same folder count as equal.
    const bool listed =
        !name.isEmpty() && !name.contains(u'/') && name != u"." && name != u".." && info.isFile() &&
        !info.isSymLink() &&
        QFileInfo(info.absolutePath()).canonicalFilePath() == QFileInfo(folder).canonicalFilePath() &&
        QDir::match(m_models[list]->nameFilters(), name);
    if (!listed) {
        QM_ProPlay_MsgBox_Info(T(31051) + QStringLiteral(" ") + path, MB_Warning, T(7));
        return;
    }
    if (!askYesNo(this, T(413) + path + QStringLiteral(" ?"), T(7)))
        return;
    if (!QFile::remove(path)) {
        QM_ProPlay_MsgBox_Error(T(413) + path);
        return;
    }
    // The model learns of the removal later, through the event loop, so the flag is set in time
    // for emit_listed() to select the first remaining file.
    m_parts->selectFirst[list] = true;
}

// ---- window events ------------------------------------------------------------

void QM__PlayFile::closeEvent(QCloseEvent *event)
{
    auto &h = playFileHooks();
    if (m_parts->exiting) {
        event->accept();
        return;
    }
    if (h.Close_Request) {
        auto hook = h.Close_Request;
        if (hook(0)) {
            event->ignore();
            return;
        }
        event->accept();
        return;
    }
    event->ignore();
    hide();
}

void QM__PlayFile::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (isMinimized() || isHidden())
        return;
    LIST_UpDn_Show();
}

void QM__PlayFile::LIST_UpDn_Show()
{
    // The width function works in twips, at 15 to the pixel: a window 1016 pixels wide is passed
    // as 15240, and a column returned as 1200 becomes 80 pixels.
    const QList<int> widths =
        PlayFile_ColumnWidths(width() * 15.0, m_grid->width() * 15.0, m_grid->columnCount());
    for (int c = 0; c < widths.size(); ++c)
        m_grid->setColumnWidth(c, int(std::nearbyint(widths[c] / 15.0)));
}

// Sets Sys_Loading to -1, the value it has after a row is shown, but only if the queue has an
// entry.
void QM__PlayFile::LIST_UpDn()
{
    if (entry::count() >= 1)
        sys().Sys_Loading = -1;
}

void QM__PlayFile::Screen_Add(int16_t mode)
{
    const int16_t n = qm::layout().Screen_Count;
    const int16_t loading = sys().Sys_Loading;
    sys().Sys_Loading = 0;
    // The items are rebuilt on request (mode 0) or when the number of screens has changed.
    // Otherwise only their texts are renewed, which leaves the selection alone.
    if (mode == 0 || m_screens->count() != n) {
        const int keep = m_screens->currentIndex();
        m_screens->clear();
        for (int16_t s = 1; s <= n; ++s)
            m_screens->addItem(mainwin::Screen_EntryText(s));
        // The old choice is kept if that screen still exists; otherwise the first one is selected.
        m_screens->setCurrentIndex(keep >= 0 && keep < n ? keep : 0);
    } else {
        for (int16_t s = 1; s <= n; ++s)
            m_screens->setItemText(s - 1, mainwin::Screen_EntryText(s));
    }
    sys().Sys_Loading = loading;
}

void QM__PlayFile::Title_Show()
{
    const QString f = queueState().Queue_FileName;
    setWindowTitle(T(1300) + QStringLiteral(" - ") + (f.isEmpty() ? QStringLiteral("Noname.zee") : f));
}

void QM__PlayFile::Show_DemoFile(const QString &path)
{
    auto &h = playFileHooks();
    const int16_t s = playFile().Show_Screen;
    // Without a hook no file is read, but the path and the page counter are still updated.
    if (h.Read_File) {
        auto hook = h.Read_File;
        hook(s, path);
    }
    m_parts->labPic->setText(path);
    m_parts->labPic->parentWidget()->setToolTip(path);
    Show_DemoFile_Page();
}

void QM__PlayFile::Show_DemoFile_Page()
{
    auto &h = playFileHooks();
    if (h.Page_Counter) {
        auto hook = h.Page_Counter;
        const QString counter = hook();
        m_parts->spinDown->setToolTip(counter);
        m_parts->spinUp->setToolTip(counter);
        // The page label is optional and may be null, unlike the two arrows.
        if (m_parts->pageNo)
            m_parts->pageNo->setText(counter);
    }
}

void QM__PlayFile::Status_Text(int16_t panel, const QString &text)
{
    // Panels count from 1 to 3; any other number is ignored.
    if (panel >= 1 && panel <= 3)
        m_panel[panel - 1]->setText(text);
}

void QM__PlayFile::Clock_Text(const QString &text)
{
    // Without a clock label there is nothing to show.
    if (!m_clock)
        return;
    m_clock->setText(text);
    // The label grows to its text (at least its designed width), and the
    // menu bar places it again inside the window.
    const int need = m_clock->fontMetrics().horizontalAdvance(text) + 2 * m_clock->frameWidth() + 12;
    // The width only grows. A shorter text keeps the wider label, so the menu bar is not laid out
    // again at each change of the clock.
    if (need > m_clock->minimumWidth()) {
        m_clock->setMinimumWidth(need);
        menuBar()->adjustSize();
        menuBar()->updateGeometry();
        if (QLayout *l = layout())
            l->invalidate();
    }
}

} // namespace qm::queue
