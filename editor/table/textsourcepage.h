#pragma once
// The table text tab of the table editor (table-text items): the data file,
// the record mark, the separator and the fixed-length settings. A thin page
// over the presenter of source.h.

#include <QWidget>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace qm::editor::table {

class TextSourcePage : public QWidget {
    Q_OBJECT
public:
    explicit TextSourcePage(QWidget *parent = nullptr);
    ~TextSourcePage() override;

    // Fills the controls from the current item (Sys_Loading 0 meanwhile).
    void load();
    // Puts the language's captions and tool tips in.
    void setTexts();

    QGroupBox *FrameWork = nullptr;
    std::array<QToolButton *, 4> CmdNo{};
    std::array<QLineEdit *, 4> TextNo{};
    std::array<QLabel *, 4> LabNo{};
    QComboBox *ComboWork = nullptr; // record mark
    QComboBox *ComboNo1 = nullptr;  // separator
    QListWidget *ListWork = nullptr;

private:
    void showMark(bool fixedControls, int separatorLabel);
    void fillFields(const QStringList &fields);
    void chooseField(int row);
};

} // namespace qm::editor::table
