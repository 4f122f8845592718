#pragma once
// The two thin windows on the item-editor frame: QM_Opt_ToolsTable (tables
// and table texts) and QM_Opt_ToolsAccess (database views). A sizable child
// window of the main window with a maximise button: the two tool bars on
// top, the tab control SSTabTable below them (grid, properties, table-text
// source, database source; the database editor: grid, properties, database
// source). The windows forward their load, resize, close and tab click to
// the presenter (tablewin.h) and show its FrameView.
//
// Controls carry their old names as object names ("SSTabTable",
// "CheckNum(1)"); a tool bar's button is the QAction with the dynamic
// property "button" (1-based). The texts step puts the language's texts on
// every control of the window found by those names, whichever page made it.

#include "editor/frame/itemframe.h"
#include "editor/table/tableedit.h"
#include "editor/table/texts.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QTabWidget;
class QLabel;
class QScrollBar;
class QLineEdit;

namespace qm::editor::table {

// The pages of a window, by tab; made once with the window. Each part's page
// drops in here when it exists; until then a plain page stands for it.
QWidget *TablePage_Make(GridWin w, int16_t tab, QWidget *parent);
// The bars above the tab control (ToolbarOpt, ToolbarNext, the colour buttons
// and the name box).
QWidget *TableBars_Make(GridWin w, QWidget *parent);

class TableEditorWindow : public ItemFrame {
    Q_OBJECT
public:
    TableEditorWindow(GridWin w, QWidget *parent);

    GridWin win() const { return win_; }
    QTabWidget *tabs() const { return tabs_; }
    // Selects a tab as the program does (its click runs).
    void Tab_Select(int16_t tab);
    // Shows the presenter's values of the frame.
    void View_Show();
    // Lays the window out (the resize event).
    void Form_Resize();
    // The picture button's tip and the row and column buttons' state.
    void Buttons_Show();
    // The smallest size that shows the bars and the pages whole.
    void Room_Keep();

protected:
    void Texts_Show() override;
    void Item_Show() override;
    void Lists_Fill() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    template <class T> T *control(const QString &name) const { return findChild<T *>(name); }
    // The widgets and actions a text goes on.
    QList<QObject *> controls(const ControlText &c) const;

    GridWin win_;
    QWidget *bars_ = nullptr;
    QTabWidget *tabs_ = nullptr;
    bool selecting_ = false;
};

} // namespace qm::editor::table
