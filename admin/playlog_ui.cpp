/*
 * Lets the user search the play log and read the result as a table and as a text report that can
 * be saved or printed. The query boxes become a LogQuery, the records found become grid_, and
 * InitMode_GridList shows that grid and builds the report from it. The table model only points at
 * grid_, so it is detached before the grid is replaced or destroyed. Ticks and title come from
 * stored settings and go back there as the user changes them, while loading_ marks changes made by
 * the code itself. StatusBarList_Info leaves the tick lists blank, so LIST_UpDn has to follow it.
 * The window is made at its first showing, and closing it only hides it.
 */
#include "admin/playlog_ui.h"

#include "admin/help.h"
#include "admin/logtitle.h"
#include "admin/logview.h"
#include "admin/passprompt.h"
#include "admin/users.h"

#include "mainwin/config.h"
#include "mainwin/exteditors.h"
#include "mainwin/startup.h"
#include "mainwin/mainwindow.h"
#include "net/controller/logtab.h"
#include "platform/codepage.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFrame>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstring>

namespace qm::admin {

namespace {

QString T(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

// Widths are kept in twips and divided by this for the view, rounding down: 700 becomes 46 pixels
// and 2200 becomes 146.
constexpr int kTwipsPerPixel = 15;

// Default widths of the grid columns 0 to 11, in twips (1: hidden).
constexpr int32_t kDefaultWidths[12] = {700, 1, 1, 2200, 2000, 5000, 1200, 1200, 2200, 1200, 2000, 2000};

// Entries of the displayed-field list: grid columns 3 to 11.
constexpr int kFieldTexts[9] = {1559, 2761, 2764, 1560, 1561, 1562, 51, 2763, 1564};

} // namespace

SysLogState &sysLog()
{
    return ctx().get<SysLogState>();
}

// ---- Grid model ------------------------------------------------------------

void LogGridModel::setGrid(const LogGrid *grid)
{
    // The model does not own the grid. The reset makes attached views drop their row count and
    // indexes, so passing the same pointer again also works as a refresh; null leaves a table
    // without rows.
    beginResetModel();
    grid_ = grid;
    endResetModel();
}

int LogGridModel::rowCount(const QModelIndex &parent) const
{
    // Grid row 0 supplies the column headings, so 22 grid rows give 21 table rows. A valid parent
    // has no children because the table is flat.
    return parent.isValid() || !grid_ || grid_->rows.empty() ? 0 : int(grid_->rows.size()) - 1;
}

int LogGridModel::columnCount(const QModelIndex &parent) const
{
    // The count stays 12 even without a grid, so setColumnWidth can work on the columns while the
    // model is detached.
    return parent.isValid() ? 0 : 12;
}

QVariant LogGridModel::data(const QModelIndex &index, int role) const
{
    if (!grid_ || !index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    // Table row r is grid row r + 1, as the heading row is served by headerData.
    return grid_->rows[std::size_t(index.row()) + 1][std::size_t(index.column())];
}

QVariant LogGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole || !grid_ || grid_->rows.empty() || section < 0 ||
        section >= 12)
        return {};
    return grid_->rows[0][std::size_t(section)];
}

// ---- Window ----------------------------------------------------------------

QM_SysLog::QM_SysLog(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("QM_SysLog"));
    auto *box = new QVBoxLayout(this);
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("ToolbarLog"));
    box->addWidget(toolbar_);

    auto *query = new QWidget(this);
    query->setObjectName(QStringLiteral("FrameMode_0"));
    auto *g = new QGridLayout(query);
    for (int i = 0; i < 6; ++i) {
        // The labels start as children of the window and move to the query or range frame when its
        // layout takes them: 0 to 3 go to the query, 4 and 5 to the date range.
        labNo_[i] = new QLabel(this);
        labNo_[i]->setObjectName(QStringLiteral("LabNo_%1").arg(i));
    }
    for (int i = 0; i < 3; ++i) {
        comboNo_[i] = new QComboBox(query);
        comboNo_[i]->setObjectName(QStringLiteral("ComboNo_%1").arg(i));
        // activated is sent only for a choice by the user, so refilling the boxes or setting their
        // index in code does not reach ComboNo_Click.
        connect(comboNo_[i], &QComboBox::activated, this, [this, i](int) { ComboNo_Click(i); });
    }
    textNo_ = new QLineEdit(query);
    textNo_->setObjectName(QStringLiteral("TextNo_0"));
    connect(textNo_, &QLineEdit::returnPressed, this, [this] { Search(); });
    for (int i = 0; i < 2; ++i) {
        cmdOk_[i] = new QPushButton(query);
        cmdOk_[i]->setObjectName(QStringLiteral("SSCmdOk_%1").arg(i));
    }
    connect(cmdOk_[0], &QPushButton::clicked, this, [this] { Search(); });
    // This only empties the keyword; the table and report stay until the next search.
    connect(cmdOk_[1], &QPushButton::clicked, textNo_, &QLineEdit::clear);
    g->addWidget(labNo_[0], 0, 0);
    g->addWidget(comboNo_[0], 0, 1);
    g->addWidget(labNo_[2], 0, 2);
    g->addWidget(comboNo_[2], 0, 3);
    g->addWidget(labNo_[1], 1, 0);
    g->addWidget(comboNo_[1], 1, 1);
    g->addWidget(labNo_[3], 1, 2);
    g->addWidget(textNo_, 1, 3);
    g->addWidget(cmdOk_[0], 0, 4, 2, 1);
    g->addWidget(cmdOk_[1], 0, 5, 2, 1);

    frameRange_ = new QWidget(this);
    frameRange_->setObjectName(QStringLiteral("FrameMode_1"));
    auto *r = new QGridLayout(frameRange_);
    for (int i = 0; i < 2; ++i) {
        picker_[i] = new QDateEdit(QDate::currentDate(), frameRange_);
        picker_[i]->setObjectName(QStringLiteral("DTPickerMode_%1").arg(i));
        picker_[i]->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        picker_[i]->setCalendarPopup(true);
        r->addWidget(labNo_[4 + i], i, 0);
        r->addWidget(picker_[i], i, 1);
    }
    // Shown only while the date mode is entry 4, the free range.
    frameRange_->hide();
    auto *row = new QHBoxLayout;
    row->addWidget(query);
    row->addWidget(frameRange_);
    row->addStretch(1);
    box->addLayout(row);

    model_ = new LogGridModel(this);
    gridView_ = new QTableView(this);
    gridView_->setObjectName(QStringLiteral("GridList"));
    gridView_->setModel(model_);
    gridView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridView_->verticalHeader()->hide();
    box->addWidget(gridView_, 2);
    textLook_ = new QPlainTextEdit(this);
    textLook_->setObjectName(QStringLiteral("TextLook_0"));
    textLook_->setReadOnly(true);
    textLook_->setLineWrapMode(QPlainTextEdit::NoWrap);
    textLook_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box->addWidget(textLook_, 1);
    textLog_ = new QPlainTextEdit(this);
    textLog_->setObjectName(QStringLiteral("TextLook_1"));
    textLog_->setReadOnly(true);
    textLog_->setLineWrapMode(QPlainTextEdit::NoWrap);
    textLog_->hide();
    box->addWidget(textLog_, 1);

    // The settings panel floats over the grid.
    frameSet_ = new QFrame(this);
    frameSet_->setObjectName(QStringLiteral("FrameSet"));
    frameSet_->setFrameShape(QFrame::Panel);
    frameSet_->setAutoFillBackground(true);
    auto *set = new QGridLayout(frameSet_);
    for (int i = 0; i < 3; ++i) {
        labName_[i] = new QLabel(frameSet_);
        labName_[i]->setObjectName(QStringLiteral("LabName_%1").arg(i));
    }
    textName_ = new QLineEdit(frameSet_);
    textName_->setObjectName(QStringLiteral("TextName_0"));
    connect(textName_, &QLineEdit::textChanged, this, [this] { TextName_Change(); });
    for (int i = 0; i < 2; ++i) {
        listName_[i] = new QListWidget(frameSet_);
        listName_[i]->setObjectName(QStringLiteral("ListName_%1").arg(i));
        // itemChanged is also sent when code sets a tick, which is why ListName_Click has to test
        // loading_.
        connect(listName_[i], &QListWidget::itemChanged, this, [this, i] { ListName_Click(i); });
    }
    checkLog_ = new QCheckBox(frameSet_);
    checkLog_->setObjectName(QStringLiteral("CheckNo_0"));
    connect(checkLog_, &QCheckBox::clicked, this, [this] { CheckNo_Click(); });
    cmdClose_ = new QPushButton(QStringLiteral("X"), frameSet_);
    cmdClose_->setObjectName(QStringLiteral("SSCmdOk_2"));
    connect(cmdClose_, &QPushButton::clicked, frameSet_, &QWidget::hide);
    set->addWidget(labName_[0], 0, 0);
    set->addWidget(textName_, 0, 1, 1, 2);
    set->addWidget(cmdClose_, 0, 3);
    set->addWidget(labName_[1], 1, 0, 1, 2);
    set->addWidget(labName_[2], 1, 2, 1, 2);
    set->addWidget(listName_[0], 2, 0, 1, 2);
    set->addWidget(listName_[1], 2, 2, 1, 2);
    set->addWidget(checkLog_, 3, 0, 1, 4);
    frameSet_->hide();

    pageNo_ = new QLabel(this);
    pageNo_->setObjectName(QStringLiteral("SSpPageNo"));
    // The selection model exists only after setModel, so this connection must come later. Giving
    // the view another model would replace the selection model and lose it.
    connect(gridView_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { rowChanged(); });

    exportName_ = QStringLiteral("qmlog") + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    // Before the first search: twenty empty rows.
    grid_ = PlayLog_Grid(std::vector<LogCells>(20), PlayReport_Texts());
    // The order matters: StatusBarList_Info ends by building the report from grid_, which must be
    // filled by then, and LIST_UpDn restores ticked columns to the default widths that
    // LIST_UpDn_GridList stores.
    StatusBarList_Info();
    LIST_UpDn_GridList();
    LIST_UpDn();
    resize(1000, 600);
    QM_ProPlay_Window_Register(
        this, QStringLiteral("QM_SysLog"), [this] { StatusBarList_Info(); }, [this] { LIST_UpDn(); });
}

QM_SysLog::~QM_SysLog()
{
    // The registered callbacks capture this window, so they must be withdrawn before it is gone.
    QM_ProPlay_Window_Unregister(this);
    // The grid goes before the widgets that show it: the view must not
    // read it while the window closes.
    model_->setGrid(nullptr);
}

void QM_SysLog::StatusBarList_Info()
{
    // Sets the captions and refills the boxes and lists in the current language, which also puts
    // the query back to its first kind and to Day. From here to the reset of loading_, the signals
    // of the refilled lists are ignored.
    loading_ = true;
    setWindowTitle(T(1551));
    toolbar_->clear();
    struct Button {
        int text;
        int mark;
    };
    // Each entry pairs a caption number with the mark that the handler below branches on; the last
    // one, 11, falls to the final else and hides the window.
    const Button buttons[] = {{281, 2}, {282, 3}, {1531, 5}, {1534, 6}, {1533, 7}, {2718, 9}, {2731, 10}, {304, 11}};
    for (const Button &b : buttons) {
        QAction *a = toolbar_->addAction(T(b.text));
        a->setObjectName(QStringLiteral("ToolbarLog_%1").arg(b.mark));
        const int mark = b.mark;
        connect(a, &QAction::triggered, this, [this, mark] {
            if (mark == 2 || mark == 3)
                OpenFile_Do(int(mark));
            else if (mark == 5)
                PrintReport();
            else if (mark == 6) {
                // Report and run log share the space below the table, and at most one is visible.
                // Pressing this while the run log shows swaps it for the report, because textLook_
                // was hidden then.
                const bool shown = textLook_->isVisible();
                textLog_->hide();
                textLook_->setVisible(!shown);
            } else if (mark == 7)
                RunLog_Toggle();
            else if (mark == 9)
                Settings_Toggle();
            else if (mark == 10)
                Help_Info(10057);
            else
                hide();
        });
    }
    toolbar_->addWidget(pageNo_);
    pageNo_->setToolTip(T(1558));
    const int labels[6] = {1553, 1554, 1572, 1555, 1559, 1562};
    for (int i = 0; i < 6; ++i)
        labNo_[i]->setText(T(labels[i]));
    comboNo_[0]->clear();
    comboNo_[0]->addItems({T(1568), T(2761), T(2764)});
    comboNo_[1]->clear();
    comboNo_[1]->addItem(T(1568));
    comboNo_[2]->clear();
    comboNo_[2]->addItems({T(1568), T(1569), T(1570), T(1571), T(2772)});
    // Entry 3 is LogDate::Day; the entries must stay in the order of that enum, because query()
    // casts the index. Setting it in code sends no activated, so the range frame is hidden by hand
    // next.
    comboNo_[2]->setCurrentIndex(3);
    frameRange_->setVisible(false);
    labName_[0]->setText(T(1574));
    labName_[1]->setText(T(1575));
    labName_[2]->setText(T(1631));
    // The lists are refilled unticked; LIST_UpDn ticks them.
    const QStringList fields = [] {
        QStringList l;
        for (int n : kFieldTexts)
            l << T(n);
        return l;
    }();
    const QStringList sections = {T(1577), T(1632) + QStringLiteral("Play"), T(1632) + QStringLiteral("Work")};
    for (int i = 0; i < 2; ++i) {
        listName_[i]->clear();
        for (const QString &text : i == 0 ? fields : sections) {
            auto *item = new QListWidgetItem(text, listName_[i]);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Setting the first tick state sends itemChanged. Without loading_, ListName_Click
            // would write the blank ticks into Opt_ModeText and wipe the stored choice.
            item->setCheckState(Qt::Unchecked);
        }
    }
    QFont f = font();
    // Without a font name for the language, the widgets below get the window's own font.
    if (!lang().Sys_FontName.isEmpty())
        f.setFamily(lang().Sys_FontName);
    for (QWidget *w : std::initializer_list<QWidget *>{gridView_, comboNo_[0], comboNo_[1], textNo_, pageNo_,
                                                        textName_, listName_[0], listName_[1]})
        w->setFont(f);
    checkLog_->setText(T(1552));
    cmdClose_->setToolTip(T(306));
    cmdOk_[0]->setText(T(1556));
    cmdOk_[0]->setToolTip(T(1556));
    cmdOk_[1]->setText(T(1557));
    cmdOk_[1]->setToolTip(T(1557));
    loading_ = false;
    InitMode_GridList();
}

void QM_SysLog::LIST_UpDn()
{
    // Restores title, ticks and log switch from the settings and puts the query boxes on their
    // defaults. The guard keeps the restored title and ticks from being stored again as if the
    // user had entered them.
    loading_ = true;
    checkLog_->setChecked(mainwin::cfg().Opt_Log == 1);
    comboNo_[0]->setCurrentIndex(0);
    comboNo_[1]->setCurrentIndex(0);
    comboNo_[2]->setCurrentIndex(3);
    textName_->setText(Log_Title());
    const QString &m = mainwin::cfg().Opt_ModeText;
    const std::vector<bool> fields = LogView_Flags(m, LogView_FieldsFrom, listName_[0]->count());
    for (int k = 0; k < listName_[0]->count(); ++k) {
        listName_[0]->item(k)->setCheckState(fields[size_t(k)] ? Qt::Checked : Qt::Unchecked);
        // Field k belongs to grid column k + 3: entry 0 is column 3, the mark, and entry 8 is
        // column 11, the netplayer. Width 1 hides an unticked column.
        setColumnWidth(k + 3, fields[size_t(k)] ? widthDefault_[k + 3] : 1);
    }
    const std::vector<bool> sections = LogView_Flags(m, LogView_SectionsFrom, listName_[1]->count());
    for (int k = 0; k < listName_[1]->count(); ++k)
        listName_[1]->item(k)->setCheckState(sections[size_t(k)] ? Qt::Checked : Qt::Unchecked);
    loading_ = false;
    // The captioning before built the report over lists just refilled, with
    // no ticks and no title: build it again with what is restored.
    InitMode_GridList();
}

void QM_SysLog::LIST_UpDn_GridList()
{
    for (int k = 0; k < kGridSlots; ++k) {
        // Slots from 12 up have no column in the table and get width 1, which means hidden.
        widthDefault_[k] = k < 12 ? kDefaultWidths[k] : 1;
        setColumnWidth(k, widthDefault_[k]);
    }
}

void QM_SysLog::setColumnWidth(int k, int32_t twips)
{
    if (k < 0 || k >= kGridSlots)
        return;
    // The width is recorded even for slots beyond the table's columns, which then return early.
    // InitMode_GridList applies the recorded widths again after each model reset.
    width_[k] = twips;
    if (k >= model_->columnCount())
        return;
    gridView_->setColumnHidden(k, twips <= 1);
    if (twips > 1)
        gridView_->setColumnWidth(k, twips / kTwipsPerPixel);
}

std::array<bool, 9> QM_SysLog::fieldTicks() const
{
    // Entries that the list does not have stay false, so the result is complete even while the
    // list is empty.
    std::array<bool, 9> out{};
    for (int k = 0; k < 9 && k < listName_[0]->count(); ++k)
        out[size_t(k)] = listName_[0]->item(k)->checkState() == Qt::Checked;
    return out;
}

std::array<bool, 3> QM_SysLog::sectionTicks() const
{
    std::array<bool, 3> out{};
    for (int k = 0; k < 3 && k < listName_[1]->count(); ++k)
        out[size_t(k)] = listName_[1]->item(k)->checkState() == Qt::Checked;
    return out;
}

void QM_SysLog::ListName_Click(int index)
{
    // A change by the user stores the whole list anew, not only the item clicked. For fields the
    // table columns follow at once.
    if (loading_)
        return;
    QListWidget *list = listName_[index];
    std::vector<bool> ticks;
    for (int k = 0; k < list->count(); ++k)
        ticks.push_back(list->item(k)->checkState() == Qt::Checked);
    // A reference into the configuration: the assignments below change the stored text directly,
    // and fields and sections each replace their own part of it.
    QString &m = mainwin::cfg().Opt_ModeText;
    if (index == 0) {
        for (size_t k = 0; k < ticks.size(); ++k)
            setColumnWidth(int(k) + 3, ticks[k] ? widthDefault_[k + 3] : 1);
        m = LogView_WithFlags(m, LogView_FieldsFrom, ticks, LogView_FieldsMost);
    } else {
        // The report follows from its next build.
        m = LogView_WithFlags(m, LogView_SectionsFrom, ticks, LogView_SectionsMost);
    }
}

void QM_SysLog::TextName_Change()
{
    if (loading_)
        return;
    // Runs at each edit, so the title is stored as it is typed; the report shows it from its next
    // build.
    Log_Title_Set(textName_->text());
}

void QM_SysLog::ComboNo_Click(int index)
{
    if (loading_)
        return;
    loading_ = true;
    if (index == 0) {
        // The second box depends on the first: kind Mark offers the two configured marks, with
        // Play and Work standing in for empty ones, and the other kinds offer a single entry.
        comboNo_[1]->clear();
        if (comboNo_[0]->currentIndex() == 1) {
            const auto &marks = mainwin::startup().Log_Mark;
            comboNo_[1]->addItem(marks[0].isEmpty() ? QStringLiteral("Play") : marks[0]);
            comboNo_[1]->addItem(marks[1].isEmpty() ? QStringLiteral("Work") : marks[1]);
        } else {
            comboNo_[1]->addItem(T(1568));
        }
        comboNo_[1]->setCurrentIndex(0);
    }
    if (index == 2)
        frameRange_->setVisible(comboNo_[2]->currentIndex() == 4);
    // A new choice in any of the three boxes empties the keyword, so the next search does not
    // carry over a text meant for the old choice.
    textNo_->clear();
    loading_ = false;
}

LogQuery QM_SysLog::query() const
{
    LogQuery q;
    // The box entries follow the order of the enums, so the index is the value. currentIndex is -1
    // when nothing is selected, and max turns that into All.
    q.kind = LogKind(std::max(0, comboNo_[0]->currentIndex()));
    // Outside kind Mark this holds the text of the single entry, which the SELECT ignores. q.today
    // is left null, so the search takes the current date.
    q.mark = comboNo_[1]->currentText();
    q.keyword = textNo_->text();
    q.date = LogDate(std::max(0, comboNo_[2]->currentIndex()));
    q.from = picker_[0]->date();
    q.to = picker_[1]->date();
    return q;
}

bool QM_SysLog::Search()
{
    cmdOk_[0]->setEnabled(false);
    const LogSearch r = SysLog_Search(query(), dbPath);
    bool ok = r.ok;
    if (ok) {
        // The model must let go first: replacing grid_ while the view still counts the old rows
        // could make it read rows that no longer exist. A failed search skips this and leaves the
        // old table and report in place.
        model_->setGrid(nullptr);
        const QString &play = mainwin::startup().Log_Mark[0];
        grid_ = PlayLog_Grid(r.rows, PlayReport_Texts(), play.isEmpty() ? QStringLiteral("Play") : play);
        InitMode_GridList();
    } else {
        QM_ProPlay_MsgBox_Error(T(32653).arg(r.error));
    }
    cmdOk_[0]->setEnabled(true);
    // Disabling a focused button takes the keyboard focus away, so it is given back here.
    cmdOk_[0]->setFocus();
    return ok;
}

void QM_SysLog::InitMode_GridList()
{
    // Shows grid_ and builds the report from it and the present state of the boxes. Captioning,
    // restoring the settings and a successful search all end here, so the report matches the grid
    // after each of them.
    model_->setGrid(&grid_);
    for (int k = 0; k < 12; ++k)
        setColumnWidth(k, width_[k]);
    ReportChoices c;
    c.title = textName_->text();
    const QLocale loc = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    c.dateText = loc.toString(now.date(), QLocale::LongFormat);
    c.timeText = loc.toString(now.time(), QLocale::LongFormat);
    // The report takes its labels from the window, so they must be captioned before this runs.
    for (int i = 0; i < 6; ++i)
        c.labels[std::size_t(i)] = labNo_[i]->text();
    c.kindText = comboNo_[0]->currentText();
    c.rangeText = comboNo_[1]->currentText();
    c.dateModeText = comboNo_[2]->currentText();
    c.keyword = textNo_->text();
    c.rangeMode = comboNo_[2]->currentIndex() == 4;
    c.from = picker_[0]->date();
    c.to = picker_[1]->date();
    c.fields = fieldTicks();
    c.sections = sectionTicks();
    const auto &marks = mainwin::startup().Log_Mark;
    // An empty configured mark leaves the default that ReportChoices brings.
    if (!marks[0].isEmpty())
        c.markPlay = marks[0];
    if (!marks[1].isEmpty())
        c.markWork = marks[1];
    // report_ is the form that SaveReport writes; the text view gets a decoded copy, and printing
    // uses that copy.
    report_ = PlayLog_Report(grid_, c, PlayReport_Texts());
    textLook_->setPlainText(cp::fromAnsi(report_));
    // Table row 0 is the second head row of the grid, so row 1 is the first record. Without
    // records there is no such row, and nothing is selected.
    if (model_->rowCount() > 1)
        gridView_->setCurrentIndex(model_->index(1, 0));
    // Called directly because currentChanged is not sent when no row gets selected, and the record
    // count has to be refreshed even then.
    rowChanged();
}

void QM_SysLog::rowChanged()
{
    // The second head row takes table row 0, so the row index is already the record number: the
    // third of 25 records shows 3/25, and no current row shows 0/25.
    const int current = gridView_->currentIndex().isValid() ? gridView_->currentIndex().row() : 0;
    pageNo_->setText(QStringLiteral("%1/%2").arg(std::max(0, current)).arg(grid_.records()));
}

bool QM_SysLog::SaveReport(const QString &path)
{
    // Remembered before writing, so the next file dialog starts from this path even if the save
    // failed.
    exportName_ = path;
    const QString error = PlayLog_Save(path, report_);
    if (!error.isEmpty()) {
        QM_ProPlay_MsgBox_Error(error);
        return false;
    }
    return true;
}

void QM_SysLog::OpenFile_Do(int mark)
{
    const QString filter = T(728) + QStringLiteral(" (*.txt)");
    if (mark == 3) {
        const QString path = QFileDialog::getSaveFileName(this, T(727), exportName_, filter);
        // A cancelled dialog returns an empty path, and then nothing is written and exportName_
        // keeps its value.
        if (!path.isEmpty())
            SaveReport(path);
    } else if (mark == 2) {
        const QString path = QFileDialog::getOpenFileName(this, T(726), exportName_, filter);
        if (!path.isEmpty())
            mainwin::MyText_List(path);
    }
}

void QM_SysLog::PrintReport()
{
    // When this variable is set, the output goes to a PDF file at its path and no default printer
    // is required.
    const QByteArray pdf = qgetenv("QM_TEST_PRINT_PDF");
    QPrinter printer(QPrinter::HighResolution);
    if (!pdf.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromLocal8Bit(pdf));
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        QM_ProPlay_MsgBox_Error(T(32652));
        return;
    }
    QTextDocument doc;
    doc.setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Prints the run log while it is visible and the report otherwise, even when both views are
    // hidden, since a hidden view keeps its text.
    doc.setPlainText((textLog_->isVisible() ? textLog_ : textLook_)->toPlainText());
    doc.print(&printer);
}

void QM_SysLog::RunLog_Toggle()
{
    // Closing the run log does not bring the report back; that takes its own button. Opening hides
    // the report first and reads the file anew each time.
    if (textLog_->isVisible()) {
        textLog_->hide();
        return;
    }
    textLook_->hide();
    textLog_->show();
    const auto &files = mainwin::startup().Sys_LogFile;
    const int mode = sys().Sys_WorkMode;
    // A work mode outside the file list gives an empty path, which is still passed on; r.ok then
    // decides what the view shows.
    const QString path = mode >= 0 && mode < int(files.size()) ? files[size_t(mode)] : QString();
    const netctl::LogLoad r = netctl::Log_Load(path);
    // A run log that cannot be read leaves the view empty, never stale.
    textLog_->setPlainText(r.ok ? r.text.plain() : QString());
    if (!r.ok)
        QM_ProPlay_MsgBox_Error(r.message);
}

void QM_SysLog::Settings_Toggle()
{
    // The password check comes before both showing and hiding the panel by this button, and any
    // answer but Code_Ok leaves it as it is.
    if (users::LIST_PassUser(1, 0) != users::Code_Ok)
        return;
    if (frameSet_->isVisible()) {
        frameSet_->hide();
        return;
    }
    checkLog_->setChecked(mainwin::cfg().Opt_Log == 1);
    frameSet_->adjustSize();
    // The panel and the table are both children of the window, so the table's position applies to
    // the panel unchanged. raise() then puts it above the table in the stacking order.
    frameSet_->move(gridView_->geometry().topLeft());
    frameSet_->show();
    frameSet_->raise();
}

void QM_SysLog::CheckNo_Click()
{
    mainwin::ConfigState &c = mainwin::cfg();
    c.Opt_Log = checkLog_->isChecked() ? 1 : 0;
    // The switch is held twice, as Opt_Log and as the 18th character of OptionString, and both
    // must agree. A shorter string is left alone, since index 17 would lie beyond its end.
    if (c.OptionString.size() >= 18)
        c.OptionString[17] = QLatin1Char(c.Opt_Log ? '1' : '0');
}

void QM_SysLog::closeEvent(QCloseEvent *e)
{
    // Refusing the close keeps the window with its grid, query and report, and SysLog_Show brings
    // the same one back.
    e->ignore();
    hide();
}

QM_SysLog &SysLog_Show()
{
    SysLogState &s = sysLog();
    // One window serves all calls: the first creates it without a parent, and later ones only show
    // it and bring it to the front.
    if (!s.window)
        s.window = new QM_SysLog;
    s.window->show();
    s.window->raise();
    return *s.window;
}

void PlayLog_Install(QM__MDI &mdi)
{
    // The handler already installed is copied into the new one, which takes only IDD_QM_SysLog and
    // hands other commands on. Installers can thus stack in any order, and with no earlier handler
    // the answer is false.
    auto previous = mdi.Command_Later;
    mdi.Command_Later = [previous](const char *array, int16_t index) {
        if (std::strcmp(array, "IDD_QM_SysLog") == 0) {
            SysLog_Show();
            return true;
        }
        return previous ? previous(array, index) : false;
    };
}

} // namespace qm::admin
