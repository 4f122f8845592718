#pragma once
// The property tab (tab 1) of one table or database editor window: rows,
// columns, fixed rows and columns, OK and Clear (table editor), the two title
// frames, the display flags and the spacing. Its events go to the property
// commands (cmds.h); it shows the window's PropView whenever they change it.
// The database editor's size boxes only show the source's size.

#include "editor/table/cmds.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm::editor::table {

class PropPage : public QWidget {
    Q_OBJECT
public:
    PropPage(GridWin w, QWidget *parent = nullptr);
    ~PropPage() override;

    void refresh();

    std::array<QLineEdit *, 4> TextNum{};
    std::array<QLabel *, 6> LabelNum{};
    std::array<QPushButton *, 3> SSCmdOk{}; // 1 OK, 2 Clear (table editor only)
    std::array<QGroupBox *, 2> FrameTable{};
    std::array<QCheckBox *, 4> CheckHead{};
    std::array<QLineEdit *, 2> TextHeadNum{};
    std::array<QLineEdit *, 2> TextHead{};
    std::array<QCheckBox *, 4> CheckNum{}; // 3 only in the table editor
    QComboBox *ComboNum = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    GridWin w_;
};

} // namespace qm::editor::table
