/*
 * Ties the window's task panel, grid, task tool bar and file list to the functions that hold the
 * state. ZNet_InstallTaskPanel stores the window, fills the captions, sets the hooks and connects
 * the signals. From then on a signal calls a function that changes the state, and
 * ZNet_TaskPanelShow copies TaskPanelState back into the controls with the panel's signals
 * blocked, so drawing is not taken for input. Grid cells go their own way, from Net_Grid through
 * gridRow and gridFill. Many hooks and lambdas hold a reference to the window, so they may run
 * only while it exists.
 */
#include "net/controller/taskpanel_ui.h"
#include "net/controller/captions.h"

#include "net/controller/ctlstate.h"
#include "net/controller/netwin.h"
#include "net/controller/taskops.h"
#include "net/controller/taskpanel.h"
#include "net/controller/trees.h"
#include "net/controller/trees_ui.h"

#include "mainwin/filecmds.h"
#include "platform/paths.h"
#include "platform/context.h"
#include "services/lang.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <functional>
#include <memory>
#include <vector>

namespace qm::netctl {

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// An empty picker holds its minimum, shown as a blank.
const QDateTime EmptyPicker(QDate(2000, 1, 1), QTime(0, 0));

// Gives a picker the date and time for its text. A time is joined to today's date, which lies
// after EmptyPicker, so "00:00:00" appears as midnight while an empty text gives the minimum and
// appears blank.
QDateTime pickerValue(int index, const QString &v)
{
    if (v.isEmpty())
        return EmptyPicker;
    if (index == 0)
        return QDateTime(QDate::fromString(v, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return QDateTime(QDate::currentDate(), QTime::fromString(v, QStringLiteral("HH:mm:ss")));
}

// Moves a child widget with a left-button drag on its own surface; a
// double-click runs onDouble.
class DragMover : public QObject {
public:
    DragMover(QWidget *w, std::function<void()> onDouble) : QObject(w), w_(w), onDouble_(std::move(onDouble))
    {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o != w_)
            return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto *m = static_cast<QMouseEvent *>(e);
            if (m->button() != Qt::LeftButton)
                return false;
            // The distance from the widget's position to the pointer stays constant during a drag.
            // Pointer at 500,300 and widget at 100,50 give 400,250; a move to 520,310 then puts
            // the widget at 120,60.
            grab_ = m->globalPosition().toPoint() - w_->pos();
            dragging_ = true;
            return true;
        }
        case QEvent::MouseMove:
            if (dragging_) {
                auto *m = static_cast<QMouseEvent *>(e);
                w_->move(m->globalPosition().toPoint() - grab_);
                return true;
            }
            return false;
        case QEvent::MouseButtonRelease:
            dragging_ = false;
            return false;
        case QEvent::MouseButtonDblClick:
            dragging_ = false;
            // May be empty: the name-list editor can be dragged but has no double-click action.
            if (onDouble_)
                onDouble_();
            return true;
        default: return false;
        }
    }

private:
    QWidget *w_;
    std::function<void()> onDouble_;
    QPoint grab_;
    bool dragging_ = false;
};

// A double-click on a widget (the play-mode frame).
class DoubleClick : public QObject {
public:
    DoubleClick(QWidget *w, std::function<void()> f) : QObject(w), f_(std::move(f)) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick) {
            f_();
            return true;
        }
        return false;
    }

private:
    std::function<void()> f_;
};

struct PanelView {
    // Turns null when the window is destroyed, which makes ZNet_TaskPanelShow and
    // ZNet_TaskPanelCaptions return early.
    QPointer<QM_ZNet> w;
};

// The file list's keys: Enter acts as a double-click, Delete deletes after
// asking.
class FileListKeys : public QObject {
public:
    FileListKeys(QListWidget *l, std::function<void()> after) : QObject(l), after_(std::move(after))
    {
        l->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            NetOpenBox_KeyDown(13);
        else if (key == Qt::Key_Delete)
            NetOpenBox_KeyDown(46);
        else
            return false;
        // A deletion changes the files, so the list is drawn again after a handled key. Other keys
        // have returned false above and go on to the list widget.
        after_();
        return true;
    }

private:
    std::function<void()> after_;
};

PanelView &view()
{
    return ctx().get<PanelView>();
}

void fill(QComboBox *c, const QStringList &items)
{
    // Refilling an editable box changes its text. Without the blocker the count box, once
    // connected, would send that text to TaskPanel_Count and overwrite the task's count.
    const QSignalBlocker b(c);
    c->clear();
    c->addItems(items);
}

// Net_Grid row 0 holds the titles, so grid row i is table row i - 1. Row 0 and rows beyond the
// grid are ignored.
void gridRow(QM_ZNet &w, int32_t i)
{
    const auto &grid = netCtl().Net_Grid;
    if (i < 1 || size_t(i) >= grid.size())
        return;
    QTableWidget *g = w.GridNet;
    if (g->rowCount() != int(grid.size()) - 1)
        g->setRowCount(int(grid.size()) - 1);
    for (int c = 0; c < Net_GridCols; ++c) {
        QTableWidgetItem *it = g->item(i - 1, c);
        if (!it) {
            it = new QTableWidgetItem;
            it->setTextAlignment(Qt::AlignCenter);
            g->setItem(i - 1, c, it);
        }
        if (it->text() != grid[size_t(i)][size_t(c)])
            it->setText(grid[size_t(i)][size_t(c)]);
    }
}

void gridFill(QM_ZNet &w)
{
    const auto &grid = netCtl().Net_Grid;
    QTableWidget *g = w.GridNet;
    g->setUpdatesEnabled(false);
    g->setRowCount(std::max(0, int(grid.size()) - 1));
    if (!grid.empty()) {
        QStringList titles;
        for (const QString &t : grid[0])
            titles << t;
        g->setHorizontalHeaderLabels(titles);
    }
    for (int32_t i = 1; i < int32_t(grid.size()); ++i)
        gridRow(w, i);
    g->setUpdatesEnabled(true);
}

void fileListShow(QM_ZNet &w)
{
    const FileListState &f = fileList();
    // Clearing the list emits currentRowChanged, whose handler writes fileList().current. As f
    // refers to that same object, the row to select would be lost before setCurrentRow without the
    // blocker.
    const QSignalBlocker b(w.NetOpenBox_0);
    w.NetOpenBox_0->clear();
    w.NetOpenBox_0->addItems(f.files);
    w.NetOpenBox_0->setCurrentRow(f.current);
}

// The team file's filter for the window's dialogs.
QString teamFilter()
{
    return mainwin::File_FilterToQt(text(2165) + QStringLiteral("(*.zff)|*.zff"));
}

QString layoutFilter()
{
    return mainwin::File_FilterToQt(text(2749) + QStringLiteral("(*.zp?)|*.zp?"));
}

QString runDialog(QWidget *parent, bool save, const QString &title, const QString &fileName, const QString &filter)
{
    QFileDialog d(parent, title);
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    d.setNameFilter(filter);
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // An absolute name opens its own folder with the file selected; any other name is offered in
    // the program's folder.
    const QFileInfo fi(path::toNative(fileName));
    if (fi.isAbsolute())
        d.selectFile(fi.filePath());
    else {
        d.setDirectory(path::toNative(path::appPath()));
        d.selectFile(fileName);
    }
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().first();
}

void install(QM_ZNet &w)
{
    NetCtlHooks &h = netCtlHooks();
    // Set first, because ZNet_TaskPanelCaptions below finds the window through it and would do
    // nothing on null.
    view().w = &w;

    ZNet_TaskPanelCaptions();
    for (QDateTimeEdit *d : w.DTPickerMode) {
        // The minimum is the empty value: pickerValue hands it out and the dateTimeChanged handler
        // tests for it. Qt shows the special text only at the minimum, and an empty special text
        // would switch the feature off, hence the blank.
        d->setMinimumDateTime(EmptyPicker);
        d->setSpecialValueText(QStringLiteral(" "));
    }

    // The grid.
    h.Team_GridFill = [&w] { gridFill(w); };
    h.Team_Row = [&w](int32_t i) { gridRow(w, i); };
    QObject::connect(w.GridNet, &QTableWidget::cellClicked, &w, [](int row, int) {
        // Table rows count from 0 and task rows from 1. The panel is shown even when the click
        // changed no task, which moves the selection back to the current task's row.
        GridNet_Click(row + 1);
        ZNet_TaskPanelShow();
    });
    QObject::connect(w.GridNet->horizontalHeader(), &QHeaderView::sectionClicked, &w, [](int) {
        GridNet_Click(0);
    });
    QObject::connect(w.GridNet, &QTableWidget::cellDoubleClicked, &w, [](int, int) {
        TaskPanel_Toggle();
        ZNet_TaskPanelShow();
    });

    // The task tool bar (its help button is the menus'): each button's
    // command, then the grid and the panel show what it did.
    for (int b = 1; b <= 17; ++b) {
        QAction *a = w.ToolbarNet_Button[size_t(b)];
        if (!a || a->isSeparator())
            continue;
        QObject::connect(a, &QAction::triggered, &w, [&w, b] {
            ToolbarNet_ButtonClick(int16_t(b));
            gridFill(w);
            ZNet_TaskPanelShow();
            ZNet_TreeRefresh(0);
        });
    }

    // The panel from the current task.
    h.Team_Edit = [&w] {
        gridFill(w); // add, delete and new changed rows before they show the task
        // The state has to be filled before it is drawn; the tree follows because its ticks come
        // from the new task's players.
        TaskPanel_Edit();
        ZNet_TaskPanelShow();
        ZNet_TreeRefresh(0);
    };

    // The boxes.
    QObject::connect(w.ComboNet[0], &QComboBox::activated, &w, [](int i) {
        TaskPanel_Status(int16_t(i));
        ZNet_TaskPanelShow();
    });
    // Unlike activated, editTextChanged also fires for text set by code, so ZNet_TaskPanelShow
    // must block it when it writes the stored name.
    QObject::connect(w.ComboNet[1], &QComboBox::editTextChanged, &w, [](const QString &t) {
        if (!TaskPanel_Name(t))
            ZNet_TaskPanelShow(); // refused: the box shows the stored name again
    });
    QObject::connect(w.ComboNet[2], &QComboBox::activated, &w, [](int i) {
        TaskPanel_Function(int16_t(i));
        ZNet_TaskPanelShow();
    });
    QObject::connect(w.ComboNet[3], &QComboBox::editTextChanged, &w, [](const QString &t) {
        if (!TaskPanel_File(t))
            ZNet_TaskPanelShow();
    });
    QObject::connect(w.ComboNet[4], &QComboBox::activated, &w, [](int i) {
        // The state's path is now empty and the box is emptied under blocked signals, so
        // TaskPanel_File does not run and the task keeps its file.
        TaskPanel_FileKind(int16_t(i));
        ZNet_TaskPanelShow();
    });
    QObject::connect(w.ComboNet[5], &QComboBox::activated, &w, [](int i) { TaskPanel_Command(int16_t(i)); });
    QObject::connect(w.ComboNet[6], &QComboBox::editTextChanged, &w, [](const QString &t) { TaskPanel_Count(t); });
    for (int i = 0; i < TaskPanel_Pickers; ++i) {
        QDateTimeEdit *d = w.DTPickerMode[size_t(i)];
        QObject::connect(d, &QDateTimeEdit::dateTimeChanged, &w, [i, d](const QDateTime &v) {
            TaskPanel_Picker(i, v == d->minimumDateTime() ? QDateTime() : v);
        });
    }
    for (int i = 0; i < 3; ++i)
        QObject::connect(w.OptMode[size_t(i)], &QRadioButton::clicked, &w, [i] {
            TaskPanel_Mode(int16_t(i));
            ZNet_TaskPanelShow();
        });
    // The screen choice: the window's screen list (Screen_Add fills the
    // entries); a new screen empties the task's file and ticks every player
    // of the tab's tree, so the tree, the file list and the row are shown
    // again.
    QObject::connect(w.ComboScreen, &QComboBox::activated, &w, [&w](int i) {
        const ScreenChoiceEffect e = ZNet_ComboScreen_Click(i, int32_t(w.ComboScreen->count()));
        if (!e.acted)
            return;
        taskPanel().screen = i + 1;
        // Signals are live here, unlike in ZNet_TaskPanelShow: a box that held text sends
        // editTextChanged, and TaskPanel_File then empties the path in the task and the state.
        if (e.fileBoxClear)
            w.ComboNet[3]->setEditText(QString());
        const int16_t tab = netCtl().Net_Tab;
        if (tab == 0 || tab == 1)
            ZNet_TreeRefresh(tab);
        NetOpenBox_Refresh();
        fileListShow(w);
        QM_ZNet_Team_Row(netCtl().Net_TaskCur);
    });

    // The layout chooser and the file list.
    QObject::connect(w.SSCmdMode[2], &QPushButton::clicked, &w, [&w] {
        const QString chosen = runDialog(&w, false, text(2749), taskPanel().path, layoutFilter());
        if (chosen.isEmpty())
            return; // cancelled: nothing changes
        const QString stored = chosen;
        // The file list moves to the file's folder only when the path was accepted; after a
        // refusal the redraw below leaves the box on the stored path.
        if (TaskPanel_File(stored)) {
            NetOpenBox_SetFolder(QFileInfo(chosen).absolutePath());
            fileListShow(w);
        }
        ZNet_TaskPanelShow();
    });
    FileListHooks &fh = fileListHooks();
    fh.Task_FileSet = [](const QString &p) {
        TaskPanel_File(p);
        ZNet_TaskPanelShow();
    };
    // A hook set earlier is kept. In the default one No is preselected, so pressing Enter does not
    // confirm the question.
    if (!fh.Question_YesNo)
        fh.Question_YesNo = [&w](const QString &t, const QString &title) {
            return QMessageBox::question(&w, title, t, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   == QMessageBox::Yes;
        };
    // Mirrors the selection in the state, -1 for none; fileListShow selects this row again after a
    // refill.
    QObject::connect(w.NetOpenBox_0, &QListWidget::currentRowChanged, &w, [](int r) { fileList().current = r; });
    QObject::connect(w.NetOpenBox_0, &QListWidget::itemDoubleClicked, &w, [](QListWidgetItem *) {
        NetOpenBox_DblClick();
    });
    new FileListKeys(w.NetOpenBox_0, [&w] { fileListShow(w); });
    fileListShow(w);

    // The name list and its editor.
    QObject::connect(w.SSCmdMode[1], &QPushButton::clicked, &w, [] {
        TaskPanel_NameEditOpen();
        ZNet_TaskPanelShow();
    });
    QObject::connect(w.TextNameCFG, &QPlainTextEdit::textChanged, &w, [&w] {
        // The edit widget separates lines with a bare line feed, while Net_NameList is split at
        // CRLF; without the conversion all names would end up as one entry.
        TaskPanel_NameEditText(w.TextNameCFG->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    });
    QObject::connect(w.CmdNo_0, &QPushButton::clicked, &w, [] {
        CmdNo_Click(0);
        ZNet_TaskPanelShow();
    });
    QObject::connect(w.CmdNo_1, &QPushButton::clicked, &w, [] {
        CmdNo_Click(1);
        ZNet_TaskPanelShow();
    });

    // Showing, hiding, moving.
    QObject::connect(w.SSCmdOk_0, &QPushButton::clicked, &w, [] {
        TaskPanel_Hide();
        ZNet_TaskPanelShow();
    });
    new DragMover(w.PicModeShow_0, [] {
        TaskPanel_Hide();
        ZNet_TaskPanelShow();
    });
    new DragMover(w.SspMode_0, nullptr);
    new DoubleClick(w.FrameMode_1, [] {
        TaskPanel_Toggle();
        ZNet_TaskPanelShow();
    });

    // The questions and the task-file dialogs.
    h.Question_YesNoCancel = [&w](const QString &t, const QString &title) {
        const auto b = QMessageBox::question(&w, title, t, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                             QMessageBox::Cancel);
        // 0 is yes, 1 no, 2 cancel. Closing the box without an answer also counts as cancel, since
        // Cancel is its escape button.
        return b == QMessageBox::Yes ? 0 : b == QMessageBox::No ? 1 : 2;
    };
    h.Question_YesNo = [&w](const QString &t, const QString &title) {
        return QMessageBox::question(&w, title, t, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    };
    h.File_Dialog = [&w](bool save, const QString &title, const QString &fileName) {
        const QString chosen = runDialog(&w, save, title, fileName, teamFilter());
        return chosen.isEmpty() ? QString() : chosen;
    };
    if (!h.Toolbar_Enable)
        h.Toolbar_Enable = [&w](int button, bool on) {
            if (button > 0 && size_t(button) < w.ToolbarNet_Button.size() && w.ToolbarNet_Button[size_t(button)])
                w.ToolbarNet_Button[size_t(button)]->setEnabled(on);
        };

    h.TaskPanel_Toggle = [] {
        TaskPanel_Toggle();
        ZNet_TaskPanelShow();
    };

    ZNet_InstallTrees(w);
    h.Tree_Refresh = [](int16_t tree) { ZNet_TreeRefresh(tree); };
    // The groups dialog saved: both trees show the table as it is now.
    h.Trees_Changed = [] {
        for (int16_t i : {int16_t(0), int16_t(1)})
            if (PlayerTreeView *v = ZNet_TreeView(i))
                v->rebuild();
    };
    // The captions above drew the panel before the pickers had their minimum; this draws it
    // complete. The grid comes first, because the current task's row can be selected only once the
    // table has it.
    gridFill(w);
    ZNet_TaskPanelShow();
}

} // namespace

void ZNet_TaskPanelShow()
{
    QM_ZNet *w = view().w;
    if (!w)
        return;
    const TaskPanelState &p = taskPanel();
    // Blocks the signals of everything inside PicModeShow_0 until the function ends. Otherwise a
    // control set here would run its handler, which would write half-drawn values back to the task
    // and mark the table changed.
    std::vector<std::unique_ptr<QSignalBlocker>> quiet;
    for (QObject *o : w->PicModeShow_0->findChildren<QObject *>())
        quiet.push_back(std::make_unique<QSignalBlocker>(o));

    w->ComboNet[0]->setCurrentIndex(p.status);
    for (int i : {0, 1})
        w->DTPickerMode[size_t(i)]->setVisible(p.timedShown);
    w->SSCmdMode[0]->setVisible(p.timedShown);
    w->SSCmdMode[0]->setEnabled(false);
    for (int i = 0; i < TaskPanel_Pickers; ++i)
        w->DTPickerMode[size_t(i)]->setDateTime(pickerValue(i, p.picker[size_t(i)]));

    // The list is rebuilt only when an entry differs, as clear also drops the box's text;
    // setEditText after it restores the name. Both tests leave the box alone while it already
    // matches, so the cursor stays put during typing.
    if (w->ComboNet[1]->count() != p.names.size() || [&] {
            for (int i = 0; i < p.names.size(); ++i)
                if (w->ComboNet[1]->itemText(i) != p.names[i])
                    return true;
            return false;
        }()) {
        w->ComboNet[1]->clear();
        w->ComboNet[1]->addItems(p.names);
    }
    if (w->ComboNet[1]->currentText() != p.name)
        w->ComboNet[1]->setEditText(p.name);

    w->ComboNet[2]->setCurrentIndex(p.function);
    w->ComboNet[3]->setVisible(!p.commandShown);
    w->ComboNet[4]->setVisible(!p.commandShown);
    w->SSCmdMode[2]->setVisible(!p.commandShown);
    w->ComboNet[5]->setVisible(p.commandShown);
    if (w->ComboNet[3]->currentText() != p.path)
        w->ComboNet[3]->setEditText(p.path);
    w->ComboNet[4]->setCurrentIndex(p.fileKind);
    w->ComboNet[5]->setCurrentIndex(p.command);

    w->OptMode[size_t(p.playMode)]->setChecked(true);
    w->ComboNet[6]->setEnabled(p.countEnabled);
    w->DTPickerMode[3]->setEnabled(p.durationEnabled);
    if (w->ComboNet[6]->currentText() != p.count)
        w->ComboNet[6]->setEditText(p.count);
    // The box may hold fewer entries than the state's screen number asks for; its choice then
    // stays. Screen 3 is index 2 and needs at least 3 entries.
    if (p.screen - 1 < w->ComboScreen->count())
        w->ComboScreen->setCurrentIndex(p.screen - 1);

    w->GridNet->setToolTip(p.gridToolTip);
    // The current task's row is the grid's marked row.
    if (const int row = netCtl().Net_TaskCur - 1; row >= 0 && row < w->GridNet->rowCount()) {
        // selectRow is called only when the marked row differs or when there is not exactly one
        // selected range, so a matching selection is left alone.
        const QList<QTableWidgetSelectionRange> sel = w->GridNet->selectedRanges();
        if (w->GridNet->currentRow() != row || sel.size() != 1 || sel.first().topRow() != row)
            w->GridNet->selectRow(row);
    }
    // Compared with line feeds, the way the widget returns its text. Otherwise a list of several
    // names would differ each time and setPlainText would send the cursor to the start.
    if (w->TextNameCFG->toPlainText() != QString(p.editorText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")))
        w->TextNameCFG->setPlainText(QString(p.editorText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    w->SspMode_0->setVisible(p.editorShown);
    w->PicModeShow_0->setVisible(p.visible);
    if (p.visible)
        w->PicModeShow_0->raise();
}

void ZNet_TaskPanelCaptions()
{
    QM_ZNet *w = view().w;
    if (!w)
        return;
    // Refilling resets each box's choice, so the panel is shown again at the end to bring back the
    // state's choices. The entries have the order of the state's numbers.
    fill(w->ComboNet[0], TaskPanel_StatusItems());
    fill(w->ComboNet[2], TaskPanel_FunctionItems());
    fill(w->ComboNet[4], TaskPanel_FileKindItems());
    fill(w->ComboNet[5], TaskPanel_CommandItems());
    fill(w->ComboNet[6], TaskPanel_CountItems());
    for (int i = 0; i < 3; ++i)
        w->OptMode[size_t(i)]->setText(text(2787 + i));
    ZNet_TaskPanelShow();
}

// To be called once for a window: a second call would connect the handlers again, and one click
// would then run them twice.
void ZNet_InstallTaskPanel(QM_ZNet &w)
{
    install(w);
}

} // namespace qm::netctl
