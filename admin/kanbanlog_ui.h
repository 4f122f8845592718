#pragma once
// The kanban log library window (QM_SysLog_Lib) of customer variant 24: query
// fields, the grid of table LOG, the settings frame (report title, shown
// columns), Shift+Delete of the selected records, and the workbook open and
// export. Made on first use from the help menu's log entry, hidden on close.

#include "admin/kanbanlog.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QToolBar;
class QM__MDI;

namespace qm::admin {

// The grid's rows below the headings (totals, records).
class KanbanGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setGrid(const KanbanGrid *grid);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    const KanbanGrid *grid_ = nullptr;
};

class QM_SysLog_Lib : public QWidget {
public:
    explicit QM_SysLog_Lib(QWidget *parent = nullptr);
    ~QM_SysLog_Lib() override;

    void StatusBarList_Info();
    // Before every showing: 22 empty rows, "this day", every mark and column.
    void LIST_UpDn();
    // Applies the widths of the column flags.
    void LIST_UpDn_GridList();
    // Searches with the window's choices; false after the error box.
    bool Search();
    // Shift+Delete: asks, deletes the selected records, searches again.
    void DeleteSelected();
    // The file buttons: 2 open a workbook, 3 export the grid (file dialog).
    void OpenFile_Do(int mark);
    // Mode 0 opens file for the user; any other writes the grid's workbook
    // there. False after the error box.
    bool PlayKanban_SysLog_EXCEL(int mode, const QString &file);

    const KanbanGrid &grid() const { return grid_; }
    QString Lib_ExcelFile; // the workbook last chosen in either dialog
    QString Lib_ShowFlags; // the shown columns from character 20

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void ComboNo_Click(int index);
    void ListName_Click();
    void TextName_Change();
    void GridList_RowColChange();
    void InitMode_GridList();
    KanbanQuery query() const;
    QString queryLine() const;

    QToolBar *toolbar_ = nullptr;
    QLabel *pageNo_ = nullptr;
    QLabel *labNo_[6] = {};
    QComboBox *comboNo_[3] = {};
    QLineEdit *textNo_ = nullptr;
    QPushButton *cmdOk_[3] = {};
    QWidget *frameDate_ = nullptr;
    QDateEdit *picker_[2] = {};
    QWidget *frameSet_ = nullptr;
    QLabel *labName_[2] = {};
    QLineEdit *textName_ = nullptr;
    QListWidget *listName_ = nullptr;
    QTableView *gridView_ = nullptr;
    KanbanGridModel *model_ = nullptr;
    QStringList fields_;
    KanbanGrid grid_;
};

struct KanbanLogState {
    QPointer<QM_SysLog_Lib> window;
};
KanbanLogState &kanbanLog();

// Prepares and shows the window (made on first use).
QM_SysLog_Lib &SysLog_Lib_Show();

// The help menu's log entry of variant 24 opens the window.
void KanbanLog_Install(QM__MDI &mdi);

} // namespace qm::admin
