#pragma once
// The play-log browser window (QM_SysLog): query fields, the result grid, the
// report view and its save and print. The window is made once, on the main
// window's log command after the first-level password, and hidden on close.

#include "admin/playreport.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolBar;
class QM__MDI;

namespace qm::admin {

// The grid's rows below the headings (totals, records), columns 0 to 11.
class LogGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setGrid(const LogGrid *grid);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    const LogGrid *grid_ = nullptr;
};

class QM_SysLog : public QWidget {
public:
    explicit QM_SysLog(QWidget *parent = nullptr);
    ~QM_SysLog() override;

    // Captions from the current language, then the report of the grid.
    void StatusBarList_Info();
    // Restores the controls from the shared settings (logging switch, query
    // choices, title, the ticks of both check lists and the column widths),
    // then rebuilds the report with them.
    void LIST_UpDn();
    // The default column widths, kept as the defaults and the current ones.
    void LIST_UpDn_GridList();
    // Search with the window's choices; false (after the error box) when the
    // log cannot be read, the grid then keeps what it held.
    bool Search();
    // Writes the report to path (code page, CR LF); false after the error box.
    bool SaveReport(const QString &path);
    // Prints the report: to the PDF file QM_TEST_PRINT_PDF names when set,
    // else on the default printer; without a printer a message says so.
    void PrintReport();
    // Tool bar button 7: shows the run log of the current work mode in place
    // of the report, or hides it when it shows.
    void RunLog_Toggle();
    // Tool bar button 9: after the second-level password, shows or hides the
    // settings panel.
    void Settings_Toggle();

    const LogGrid &grid() const { return grid_; }
    const QByteArray &report() const { return report_; }
    // The current width of grid column k in twips (1: hidden).
    int32_t columnWidth(int k) const { return k >= 0 && k < kGridSlots ? width_[k] : 0; }
    QString exportName() const { return exportName_; }
    QString dbPath; // empty: "qmdata/qmlog.db" below the program folder

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void InitMode_GridList();
    void ComboNo_Click(int index);
    void OpenFile_Do(int mark);
    void rowChanged();
    void CheckNo_Click();
    void ListName_Click(int index);
    void TextName_Change();
    std::array<bool, 9> fieldTicks() const;
    std::array<bool, 3> sectionTicks() const;
    void setColumnWidth(int k, int32_t twips);
    LogQuery query() const;

    static constexpr int kGridSlots = 21;

    QToolBar *toolbar_ = nullptr;
    QLabel *pageNo_ = nullptr;
    QLabel *labNo_[6] = {};
    QComboBox *comboNo_[3] = {};
    QLineEdit *textNo_ = nullptr;
    QPushButton *cmdOk_[2] = {};
    QWidget *frameRange_ = nullptr;
    QDateEdit *picker_[2] = {};
    QTableView *gridView_ = nullptr;
    QPlainTextEdit *textLook_ = nullptr; // report view
    QPlainTextEdit *textLog_ = nullptr;  // run-log view
    QFrame *frameSet_ = nullptr;         // settings panel
    QCheckBox *checkLog_ = nullptr;      // logging switch
    QLabel *labName_[3] = {};
    QLineEdit *textName_ = nullptr;      // report title
    QListWidget *listName_[2] = {};      // displayed fields, report sections
    QPushButton *cmdClose_ = nullptr;
    LogGridModel *model_ = nullptr;
    LogGrid grid_;
    QByteArray report_;
    QString exportName_;
    int32_t widthDefault_[kGridSlots] = {}; // twips
    int32_t width_[kGridSlots] = {};        // twips
    bool loading_ = false;
};

struct SysLogState {
    QPointer<QM_SysLog> window;
};
SysLogState &sysLog();

// Shows the browser (made on first use).
QM_SysLog &SysLog_Show();

// The main window's log command opens the browser.
void PlayLog_Install(QM__MDI &mdi);

} // namespace qm::admin
