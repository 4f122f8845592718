#pragma once
// The database tab of a table editor window: the connection box, the
// source kind, the database, run, clear and tool buttons, the table list,
// the ticked field list, the query box and its tool bar. A thin page over the
// presenter of source.h; refresh() shows the tab's values again.

#include "editor/table/tableedit.h"

#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace qm::editor::table {

class DbSourcePage : public QWidget {
    Q_OBJECT
public:
    DbSourcePage(GridWin win, QWidget *parent = nullptr);
    ~DbSourcePage() override;

    // Loads the tab for the current item, then shows it.
    void load();
    // Shows the tab's values (Sys_Loading 0 meanwhile).
    void refresh();
    void setTexts();

    GridWin win() const { return win_; }

    QGroupBox *FrameList = nullptr;
    QLineEdit *TextFilePlay = nullptr; // shows the connection string with its passwords masked
    QLineEdit *TextPassword = nullptr; // the connection's password, echo masked
    std::array<QRadioButton *, 2> OptPlay{};
    QPushButton *SSCmdFilePlay = nullptr;
    std::array<QPushButton *, 3> CmdPlay{};
    QComboBox *ComboPlay = nullptr;
    QListWidget *ListPlay = nullptr;
    QPlainTextEdit *RichTextPlay = nullptr;
    // ToolbarData: buttons 1 choose fields, 2 tick all or none, 5 run, 7 clear the condition.
    std::array<QToolButton *, 4> ToolbarData{};
    QLabel *SSpPageNo = nullptr;

private:
    void after(); // a command ran: the values shown again
    GridWin win_;
    std::array<QLabel *, 3> labels_{};
};

} // namespace qm::editor::table
