/*
 * Runs the kanban log window: its controls feed the search, the delete, the column choice and the
 * Excel export of admin/kanbanlog.h. The window owns the grid and the table model only points at
 * it, so after the grid is replaced setGrid has to run before the table is used again. Search and
 * LIST_UpDn then set the column widths and the current row. Lib_ShowFlags decides which columns
 * show, both in the table and in the export. Code that fills controls holds a Loading guard, and
 * the change handlers return while it is active. Closing only hides the window, and
 * SysLog_Lib_Show resets it before showing it again.
 */
#include "admin/kanbanlog_ui.h"

#include "admin/logtitle.h"

#include "hosted/office/officebridge.h"
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/exteditors.h"
#include "mainwin/mainwindow.h"
#include "mainwin/variant.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstring>

namespace qm::admin {

namespace {

QString T(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

void errorBox(const QString &text)
{
    QM_ProPlay_MsgBox_Info(text, 48, T(1));
}

// Sys_Loading at 0 while a window fills its controls, -1 again after, also
// on a failure.
struct Loading {
    // The flag is not counted: when an inner guard ends, the handlers are live again even if an
    // outer guard still exists. Code under a guard should therefore not call a function that makes
    // its own.
    Loading() { sys().Sys_Loading = 0; }
    ~Loading() { sys().Sys_Loading = -1; }
};

bool loading()
{
    return sys().Sys_Loading == 0;
}

constexpr int kTwipsPerPixel = 15;

} // namespace

KanbanLogState &kanbanLog()
{
    return ctx().get<KanbanLogState>();
}

// ---- Grid model ------------------------------------------------------------

void KanbanGridModel::setGrid(const KanbanGrid *grid)
{
    // The window passes the same address each time; the reset is what makes the table read the row
    // and column counts again. The grid must outlive the model's use of it, as only the pointer is
    // kept.
    beginResetModel();
    grid_ = grid;
    endResetModel();
}

int KanbanGridModel::rowCount(const QModelIndex &parent) const
{
    // Grid row 0 goes to the header, so model row m is grid row m + 1: model row 0 holds the
    // totals and model row 1 the first record. The test for an empty grid avoids a count of -1.
    return parent.isValid() || !grid_ || grid_->rows.empty() ? 0 : int(grid_->rows.size()) - 1;
}

int KanbanGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !grid_ ? 0 : grid_->columns();
}

QVariant KanbanGridModel::data(const QModelIndex &index, int role) const
{
    if (!grid_ || !index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    // The column is used without a check, which relies on every grid row being as wide as the
    // first.
    return grid_->rows[size_t(index.row()) + 1][size_t(index.column())];
}

QVariant KanbanGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole || !grid_ || section < 0 || section >= grid_->columns())
        return {};
    return grid_->rows[0][size_t(section)];
}

// ---- Window ----------------------------------------------------------------

QM_SysLog_Lib::QM_SysLog_Lib(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("QM_SysLog_Lib"));
    auto *box = new QVBoxLayout(this);
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("ToolbarLog"));
    // The numbers are both the cases of the switch below and the ends of the object names, by
    // which StatusBarList_Info finds each button to caption it.
    const int buttons[] = {1, 2, 4, 5, 6};
    for (int b : buttons) {
        QAction *a = toolbar_->addAction(QString());
        a->setObjectName(QStringLiteral("ToolbarLog_%1").arg(b));
        connect(a, &QAction::triggered, this, [this, b] {
            switch (b) {
            case 1: OpenFile_Do(2); break;
            case 2: OpenFile_Do(3); break;
            case 4:
                frameSet_->setVisible(!frameSet_->isVisible());
                frameSet_->raise();
                break;
            case 6: hide(); break;
            default: break; // help: nothing
            }
        });
        if (b == 2)
            toolbar_->addSeparator();
    }
    pageNo_ = new QLabel(QStringLiteral("1/1"), this);
    pageNo_->setObjectName(QStringLiteral("SSpPageNo"));
    toolbar_->addWidget(pageNo_);
    box->addWidget(toolbar_);

    auto *query = new QWidget(this);
    query->setObjectName(QStringLiteral("FrameMode_0"));
    auto *g = new QGridLayout(query);
    // All six labels start as children of the window. The layouts they are added to give them
    // their final parent: 0 to 3 go above the search fields, 4 and 5 above the date pickers.
    for (int i = 0; i < 6; ++i) {
        labNo_[i] = new QLabel(this);
        labNo_[i]->setObjectName(QStringLiteral("LabNo_%1").arg(i));
    }
    labNo_[4]->setText(QStringLiteral("开始时间"));
    labNo_[5]->setText(QStringLiteral("结束时间"));
    for (int i = 0; i < 3; ++i) {
        comboNo_[i] = new QComboBox(query);
        comboNo_[i]->setObjectName(QStringLiteral("ComboNo_%1").arg(i));
        // The signal activated comes only from the operator's choice, not from setCurrentIndex, so
        // refilling the lists does not reach ComboNo_Click.
        connect(comboNo_[i], &QComboBox::activated, this, [this, i](int) { ComboNo_Click(i); });
    }
    textNo_ = new QLineEdit(query);
    textNo_->setObjectName(QStringLiteral("TextNo_0"));
    connect(textNo_, &QLineEdit::returnPressed, this, [this] { Search(); });
    for (int i = 0; i < 3; ++i) {
        cmdOk_[i] = new QPushButton(this);
        cmdOk_[i]->setObjectName(QStringLiteral("SSCmdOk_%1").arg(i));
    }
    connect(cmdOk_[0], &QPushButton::clicked, this, [this] { Search(); });
    connect(cmdOk_[1], &QPushButton::clicked, textNo_, &QLineEdit::clear);
    for (int i = 0; i < 4; ++i)
        g->addWidget(labNo_[i], 0, i);
    for (int i = 0; i < 3; ++i)
        g->addWidget(comboNo_[i], 1, i);
    g->addWidget(textNo_, 1, 3);
    g->addWidget(cmdOk_[0], 1, 4);
    g->addWidget(cmdOk_[1], 1, 5);

    frameDate_ = new QWidget(this);
    frameDate_->setObjectName(QStringLiteral("FrameMode_1"));
    auto *r = new QGridLayout(frameDate_);
    for (int i = 0; i < 2; ++i) {
        picker_[i] = new QDateEdit(clock::wallNow().date(), frameDate_);
        picker_[i]->setObjectName(QStringLiteral("DTPickerMode_%1").arg(i));
        picker_[i]->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        picker_[i]->setCalendarPopup(true);
        r->addWidget(labNo_[4 + i], 0, i);
        r->addWidget(picker_[i], 1, i);
    }
    // A new start date is copied into the end date.
    connect(picker_[0], &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!loading())
            picker_[1]->setDate(d);
    });
    frameDate_->hide();
    auto *row = new QHBoxLayout;
    row->addWidget(query);
    row->addWidget(frameDate_);
    row->addStretch(1);
    box->addLayout(row);

    model_ = new KanbanGridModel(this);
    gridView_ = new QTableView(this);
    gridView_->setObjectName(QStringLiteral("GridList"));
    gridView_->setModel(model_);
    gridView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridView_->verticalHeader()->hide();
    gridView_->installEventFilter(this);
    // The selection model is created by setModel, so this connection has to come after it. Another
    // setModel call would bring a new selection model without the connection.
    connect(gridView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { GridList_RowColChange(); });
    box->addWidget(gridView_, 1);

    frameSet_ = new QWidget(this);
    frameSet_->setObjectName(QStringLiteral("FrameSet"));
    frameSet_->setAutoFillBackground(true);
    auto *s = new QGridLayout(frameSet_);
    for (int i = 0; i < 2; ++i) {
        labName_[i] = new QLabel(frameSet_);
        labName_[i]->setObjectName(QStringLiteral("LabName_%1").arg(i));
    }
    textName_ = new QLineEdit(frameSet_);
    textName_->setObjectName(QStringLiteral("TextName_0"));
    connect(textName_, &QLineEdit::textChanged, this, [this] { TextName_Change(); });
    listName_ = new QListWidget(frameSet_);
    listName_->setObjectName(QStringLiteral("ListName_0"));
    connect(listName_, &QListWidget::itemChanged, this, [this] { ListName_Click(); });
    // This button was made together with the two search buttons as a child of the window and moves
    // into the settings frame here.
    cmdOk_[2]->setParent(frameSet_);
    cmdOk_[2]->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    connect(cmdOk_[2], &QPushButton::clicked, frameSet_, &QWidget::hide);
    s->addWidget(labName_[0], 0, 0);
    s->addWidget(textName_, 0, 1);
    s->addWidget(cmdOk_[2], 0, 2);
    s->addWidget(labName_[1], 1, 0);
    s->addWidget(listName_, 1, 1, 1, 2);
    // The frame is in no layout: it floats over the table at this size, and resizeEvent places it.
    frameSet_->resize(437, 273);
    frameSet_->installEventFilter(this);
    frameSet_->hide();

    // The shape of LOG; a closed connection leaves the grid without headings.
    QString error;
    // On failure fields_ stays empty and the grid is one column wide, for the record number alone.
    if (!Kanban_Fields(fields_, error))
        errorBox(error);
    grid_ = Kanban_EmptyGrid(fields_);
    model_->setGrid(&grid_);
    // Must be set before StatusBarList_Info, which ticks the column list from these flags. Only
    // indexes 19 to 98 stand for columns.
    Lib_ShowFlags = QString(200, QLatin1Char('1'));
    StatusBarList_Info();
    resize(1049, 578);
    // Both callbacks hold this window's address, so the registration must not outlast the window;
    // the destructor takes it back.
    QM_ProPlay_Window_Register(
        this, QStringLiteral("QM_SysLog_Lib"), [this] { StatusBarList_Info(); }, [this] { LIST_UpDn(); });
}

QM_SysLog_Lib::~QM_SysLog_Lib()
{
    QM_ProPlay_Window_Unregister(this);
}

// Also runs later as a registered callback, so it must be repeatable: the device and date lists
// are emptied and filled again, with their choices kept.
void QM_SysLog_Lib::StatusBarList_Info()
{
    Loading guard;
    const auto actions = toolbar_->actions();
    const std::pair<const char *, int> captions[] = {
        {"ToolbarLog_1", 281}, {"ToolbarLog_2", 282}, {"ToolbarLog_4", 2718}, {"ToolbarLog_5", 2731},
        {"ToolbarLog_6", 304}};
    for (QAction *a : actions)
        for (const auto &[name, text] : captions)
            if (a->objectName() == QLatin1String(name))
                a->setText(T(text));
    for (QAction *a : actions) {
        if (a->objectName() == QLatin1String("ToolbarLog_1"))
            a->setToolTip(QStringLiteral("打开EXCEL文件"));
        if (a->objectName() == QLatin1String("ToolbarLog_2"))
            a->setToolTip(QStringLiteral("导出EXCEL文件"));
    }
    const int labels[] = {1553, 1554, 1572, 1555};
    for (int i = 0; i < 4; ++i)
        labNo_[i]->setText(T(labels[i]));
    cmdOk_[0]->setText(T(1556));
    cmdOk_[0]->setToolTip(T(1556));
    cmdOk_[1]->setText(T(1557));
    cmdOk_[1]->setToolTip(T(1557));
    cmdOk_[2]->setToolTip(T(306));
    pageNo_->setToolTip(T(1558));
    for (QDateEdit *p : picker_)
        p->setToolTip(T(2757));
    labName_[0]->setText(T(1574));
    labName_[1]->setText(T(1575));
    comboNo_[0]->clear();
    comboNo_[0]->addItem(QStringLiteral("生产表"));
    // Read before clear, which drops the current entry. The choice is limited to the new length
    // afterwards: with device 5 chosen and Screen_Count now 2, entry 2 becomes current. Entry k
    // must stay device k, because query() passes the index on as the mark.
    const int mark = std::max(0, comboNo_[1]->currentIndex());
    comboNo_[1]->clear();
    comboNo_[1]->addItem(T(1568));
    for (int i = 1; i <= qm::layout().Screen_Count; ++i)
        comboNo_[1]->addItem(QString::number(i));
    comboNo_[1]->setCurrentIndex(std::min(mark, comboNo_[1]->count() - 1));
    // An empty list has index -1, so the first fill picks entry 3, the current day. The entries
    // below must keep the order of KanbanDate, since query() turns the index straight into that
    // type.
    const int date = comboNo_[2]->currentIndex() < 0 ? 3 : comboNo_[2]->currentIndex();
    comboNo_[2]->clear();
    for (int n : {1568, 1569, 1570, 1571, 2772})
        comboNo_[2]->addItem(T(n));
    comboNo_[2]->setCurrentIndex(date);
    // Setting the check states emits itemChanged. The guard keeps ListName_Click from writing a
    // half-built list back into the flags.
    listName_->clear();
    for (int c = 3; c < grid_.columns(); ++c) {
        auto *item = new QListWidgetItem(grid_.rows[0][size_t(c)], listName_);
        // Entry k of the list is grid column k + 3 and flag index 19 + k, the same mapping as in
        // Kanban_Widths: column 3 reads index 19, column 10 index 26.
        const qsizetype i = 19 + (c - 3);
        item->setCheckState(c - 3 < 80 && i < Lib_ShowFlags.size() && Lib_ShowFlags[i] == u'1' ? Qt::Checked
                                                                                               : Qt::Unchecked);
    }
    QFont f = font();
    f.setFamily(lang().Sys_FontName);
    for (QWidget *w : std::initializer_list<QWidget *>{gridView_, comboNo_[0], comboNo_[1], comboNo_[2], textNo_,
                                                        pageNo_, textName_, listName_})
        w->setFont(f);
}

void QM_SysLog_Lib::LIST_UpDn()
{
    {
        // The guard lasts only for this block. It keeps the title that is read here from being
        // stored again by TextName_Change, and the ticks from going through ListName_Click.
        Loading guard;
        // Drops the result of the last search; the window starts again with the blank rows.
        grid_ = Kanban_EmptyGrid(fields_);
        model_->setGrid(&grid_);
        comboNo_[0]->setCurrentIndex(0);
        comboNo_[1]->setCurrentIndex(0);
        comboNo_[2]->setCurrentIndex(3);
        textName_->setText(Log_Title());
        // The flags and the ticks are set separately, because the handler that normally derives
        // one from the other is muted here.
        Lib_ShowFlags = QString(200, QLatin1Char('1'));
        for (int k = 0; k < listName_->count(); ++k)
            listName_->item(k)->setCheckState(k < 80 ? Qt::Checked : Qt::Unchecked);
        frameDate_->hide();
        setWindowTitle(QStringLiteral("LED看板日志管理"));
    }
    // The widths follow from the flags just reset, so this has to come after the block.
    LIST_UpDn_GridList();
    InitMode_GridList();
}

void QM_SysLog_Lib::LIST_UpDn_GridList()
{
    const std::vector<int32_t> w = Kanban_Widths(grid_.columns(), Lib_ShowFlags);
    for (size_t c = 0; c < w.size(); ++c) {
        // Set for shown columns as well as hidden ones, so a column that is ticked again comes
        // back.
        gridView_->setColumnHidden(int(c), w[c] <= 1);
        // Twips become whole pixels: 1500 gives 100 and 2000 gives 133.
        if (w[c] > 1)
            gridView_->setColumnWidth(int(c), w[c] / kTwipsPerPixel);
    }
}

void QM_SysLog_Lib::InitMode_GridList()
{
    // Model row 1 is the first record, as row 0 shows the totals.
    if (model_->rowCount() > 1)
        gridView_->setCurrentIndex(model_->index(1, 1));
    // Called directly as well, since the change signal does not come when the current cell stays
    // the same, and the record count in the label must still be renewed.
    GridList_RowColChange();
}

void QM_SysLog_Lib::GridList_RowColChange()
{
    // The totals row, or no current row at all, counts as the first record. With 10 records the
    // grid has 12 rows, and model row 5 is grid row 6, so the label reads 5/10. A search without
    // hits has one blank row and shows 1/1.
    const int current = std::max(2, gridView_->currentIndex().row() + 1);
    pageNo_->setText(QStringLiteral("%1/%2").arg(current - 1).arg(int(grid_.rows.size()) - 2));
}

void QM_SysLog_Lib::ComboNo_Click(int index)
{
    if (loading())
        return;
    Loading guard;
    // The mark list keeps its devices: the table list has one entry only.
    if (index == 2)
        frameDate_->setVisible(comboNo_[2]->currentIndex() == 4);
    // A choice in any of the three lists also drops the typed keyword, so the next search runs
    // without it.
    textNo_->clear();
}

void QM_SysLog_Lib::ListName_Click()
{
    if (loading())
        return;
    // The signal is connected without its item, so the ticks of the whole list are read and
    // written to the flags together.
    std::vector<bool> ticks;
    for (int k = 0; k < listName_->count(); ++k)
        ticks.push_back(listName_->item(k)->checkState() == Qt::Checked);
    Lib_ShowFlags = Kanban_SetFlags(Lib_ShowFlags, ticks);
    LIST_UpDn_GridList();
}

// Stores the title at each change of the text, not when the field is left.
void QM_SysLog_Lib::TextName_Change()
{
    if (loading())
        return;
    Log_Title_Set(textName_->text());
}

KanbanQuery QM_SysLog_Lib::query() const
{
    KanbanQuery q;
    q.keyword = textNo_->text();
    q.mark = std::max(0, comboNo_[1]->currentIndex());
    // No current entry gives -1, which becomes 0, the search without a date limit. The two picker
    // dates are always passed along, but Kanban_Query uses them only for Range.
    q.date = KanbanDate(std::clamp(comboNo_[2]->currentIndex(), 0, 4));
    q.start = picker_[0]->date();
    q.end = picker_[1]->date();
    q.today = clock::wallNow().date();
    return q;
}

// On success the steps must keep this order: the model is reset for the new grid, the columns are
// sized, then the first record becomes current. On failure the former grid stays in view.
bool QM_SysLog_Lib::Search()
{
    // Stays disabled until the end, also while the error message is open. Focus can return only
    // after enabling, as a disabled button does not accept it.
    cmdOk_[0]->setEnabled(false);
    const KanbanSearch r = Kanban_Search(query());
    if (r.ok) {
        grid_ = r.grid;
        model_->setGrid(&grid_);
        LIST_UpDn_GridList();
        InitMode_GridList();
    } else {
        errorBox(r.error);
    }
    cmdOk_[0]->setEnabled(true);
    cmdOk_[0]->setFocus();
    return r.ok;
}

void QM_SysLog_Lib::DeleteSelected()
{
    const QModelIndex cur = gridView_->currentIndex();
    if (!cur.isValid())
        return;
    // From here on rows are grid rows, as Kanban_DeletePlan expects, one more than the model's.
    const int current = cur.row() + 1;
    // The selection's other end: the selected run that holds the current row.
    int selection = current;
    const QModelIndexList rows = gridView_->selectionModel()->selectedRows();
    int lo = current, hi = current;
    for (const QModelIndex &i : rows) {
        lo = std::min(lo, i.row() + 1);
        hi = std::max(hi, i.row() + 1);
    }
    // Picks the end opposite the current row. With model rows 4 to 6 selected and row 6 current,
    // lo is 5 and hi is 7, so current 7 and selection 5 name records 4 to 6.
    selection = current == lo ? hi : lo;
    const KanbanDelete plan = Kanban_DeletePlan(grid_, current, selection);
    // The blank row of an empty result ends here, before the operator is asked anything.
    if (plan.keys.empty())
        return;
    // No is the default button, so pressing Enter does not delete.
    if (QMessageBox::question(this, mainwin::variant().Sys_Title, Kanban_DeleteQuestion(plan),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    QString error;
    if (!Kanban_Delete(plan.keys, error)) {
        errorBox(error);
        return;
    }
    Search();
    // Counted after Search has replaced the grid. The record that moved up into the old place
    // becomes current, or the last one if the end was deleted: with current 12 and 10 grid rows
    // left, last is 9 and model row 8 is taken.
    const int last = int(grid_.rows.size()) - 1;
    gridView_->setCurrentIndex(model_->index(std::min(current, last) - 1, 1));
    gridView_->selectRow(std::min(current, last) - 1);
    // Search has put the focus on its button; this returns it to the table, so the next
    // Shift+Delete works at once.
    gridView_->setFocus();
}

// Reads the controls as they stand at the call, with the same step from list index to KanbanDate
// as in query().
QString QM_SysLog_Lib::queryLine() const
{
    KanbanQueryLine q;
    q.areaLabel = labNo_[1]->text();
    q.markText = comboNo_[1]->currentText();
    q.dateLabel = labNo_[2]->text();
    q.dateText = comboNo_[2]->currentText();
    q.date = KanbanDate(std::clamp(comboNo_[2]->currentIndex(), 0, 4));
    q.start = picker_[0]->date();
    q.end = picker_[1]->date();
    q.today = clock::wallNow().date();
    return Kanban_QueryLineText(q);
}

// Mark 2 opens a workbook and 3 exports one. Both share Lib_ExcelFile, so the dialog proposes the
// file that was chosen last in either way.
void QM_SysLog_Lib::OpenFile_Do(int mark)
{
    const QString title = mark == 2 ? T(422) : QStringLiteral("EXCEL ") + T(4741);
    // A name is made up only while no file has been chosen; after that the operator's choice is
    // kept.
    if (mark == 3 && Lib_ExcelFile.isEmpty())
        Lib_ExcelFile = Kanban_ExportName(comboNo_[0]->currentText(), clock::wallNow().date());
    const QString filter = T(422) + QStringLiteral(" (*.xls *.XLS)");
    QFileDialog dialog(this, title, QString(), filter);
    dialog.selectFile(Lib_ExcelFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (mark == 2) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Added by the dialog when the typed name has no suffix.
        dialog.setDefaultSuffix(QStringLiteral("xls"));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    Lib_ExcelFile = dialog.selectedFiles().front();
    PlayKanban_SysLog_EXCEL(mark == 2 ? 0 : 1, Lib_ExcelFile);
}

bool QM_SysLog_Lib::PlayKanban_SysLog_EXCEL(int mode, const QString &file)
{
    if (mode == 0) {
        // The file is only handed over here, so true does not say that it could be opened.
        mainwin::MyExcel_List(file);
        return true;
    }
    // Kanban_Workbook divides by 15 again, so a row of 30 pixels goes out as 450 and ends as a
    // height of 30.
    const int32_t rowHeight = gridView_->verticalHeader()->defaultSectionSize() * kTwipsPerPixel;
    const hosted::office::WorkbookPlan plan =
        Kanban_Workbook(grid_, Kanban_Widths(grid_.columns(), Lib_ShowFlags), rowHeight, textName_->text(),
                        queryLine(), sys().Sys_Variant);
    // The position panel ends at the last record written, until the grid moves.
    const int records = int(grid_.rows.size()) - 2;
    pageNo_->setText(QStringLiteral("%1 /%2").arg(records).arg(records));
    const hosted::office::BridgeExport e = hosted::office::officeBridge()->Excel_Write(plan, file);
    if (!e.ok()) {
        errorBox(e.error);
        return false;
    }
    QM_ProPlay_MsgBox_Info(file + QStringLiteral(" OK!"), 64, T(7));
    return true;
}

void QM_SysLog_Lib::closeEvent(QCloseEvent *e)
{
    // Ignoring the event stops Qt from closing the window; it is hidden instead and keeps its
    // contents until the next LIST_UpDn.
    e->ignore();
    hide();
}

void QM_SysLog_Lib::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (frameSet_)
        frameSet_->move(std::max(0, (width() - frameSet_->width()) / 2), 218);
}

bool QM_SysLog_Lib::eventFilter(QObject *o, QEvent *e)
{
    // The settings frame comes to the front on a click; a double click closes it.
    if (o == frameSet_ && e->type() == QEvent::MouseButtonPress)
        frameSet_->raise();
    if (o == frameSet_ && e->type() == QEvent::MouseButtonDblClick) {
        frameSet_->hide();
        return true;
    }
    if (o == gridView_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Only these three modifiers are compared, so an extra bit such as the keypad flag does
        // not prevent a match.
        const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (k->key() == Qt::Key_Delete) {
            if (mods == Qt::ShiftModifier)
                DeleteSelected();
            // Delete is swallowed with any modifiers and never reaches the table, but only Shift
            // alone starts the deletion.
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

QM_SysLog_Lib &SysLog_Lib_Show()
{
    KanbanLogState &s = kanbanLog();
    if (!s.window)
        s.window = new QM_SysLog_Lib;
    // Each call resets the lists, the columns and the grid, also when the window is already open.
    // It comes before show, so a hidden window does not appear with its old result.
    s.window->LIST_UpDn();
    s.window->show();
    s.window->raise();
    return *s.window;
}

void KanbanLog_Install(QM__MDI &mdi)
{
    // The handler set before is copied into the new one, which answers a single menu entry and
    // passes the rest on. Several installers can chain this way, and the one installed last is
    // asked first.
    auto previous = mdi.Command_Later;
    mdi.Command_Later = [previous](const char *array, int16_t index) {
        // The name is compared by its characters, as equal names may have different addresses. The
        // variant is read at each command and not at installation.
        if (std::strcmp(array, "I_HELP") == 0 && index == 7 && sys().Sys_Variant == 24) {
            SysLog_Lib_Show();
            return true;
        }
        return previous ? previous(array, index) : false;
    };
}

} // namespace qm::admin
