#pragma once
// The format bars of one table or database editor window: ToolbarOpt with
// the font and size boxes, ToolbarNext with the page panel, the colour
// buttons SSCmdWordColor 0 .. 3 (2 and 3 hidden holders) and the name box
// TextWordFile. They forward their events to the commands (cmds.h) and show
// the window's FormatBarView whenever the commands change it. The window
// frame places them and puts the captions in.

#include "editor/table/cmds.h"

#include <QWidget>

#include <array>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;

namespace qm::editor::table {

class FormatBars : public QWidget {
    Q_OBJECT
public:
    FormatBars(GridWin w, QWidget *parent = nullptr);
    ~FormatBars() override;

    // Shows the window's values (no handler runs meanwhile).
    void refresh();
    // The size list for the current language, emptied first.
    void fillSizes();
    // The font list, sorted.
    void fillFonts(const QStringList &fonts);

    // ToolbarOpt's button i (1 .. 12; 4 holds the boxes) and ToolbarNext's
    // (table editor 2, 4, 5, 7, 8, 11, 12; database editor 2, 5, 6); null for none.
    QAction *optButton(int i) const;
    QAction *nextButton(int i) const;

    QToolBar *ToolbarOpt = nullptr;
    QToolBar *ToolbarNext = nullptr;
    QComboBox *ComboWordFont = nullptr;
    QComboBox *ComboWordSize = nullptr;
    QLabel *SspSum = nullptr;
    std::array<QToolButton *, 4> SSCmdWordColor{};
    QLineEdit *TextWordFile = nullptr;
    QLabel *Label1_1 = nullptr; // the name box's label

private:
    void boxEvent(QComboBox *box, const QString &text);

    GridWin w_;
    std::array<QAction *, 13> opt_{};
    std::array<QAction *, 13> next_{};
};

} // namespace qm::editor::table
