#pragma once
// The grid page of the table and database editors (tab 0): the grid box
// PicTable with the renderer's drawing, the selection frame ShapeTable and
// the drag line LineTable drawn over it, the in-place box TextWord, the key
// box TextPicMove kept out of view, the scroll bars VScrollRow and
// HScrollCol and the labels LabPageNo and LabPic. The page only forwards
// events to the grid (editor/table/grid.h) and shows its GridView.

#include "editor/table/grid.h"
#include "render/picturebox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWidget>

namespace qm::editor::table {

class GridPanel;

// Platform key code and shift state of a key event.
int Grid_KeyCode(int qtKey);
int Grid_ShiftState(Qt::KeyboardModifiers mods);

class GridCanvas : public QWidget {
    Q_OBJECT
public:
    GridCanvas(GridPanel *panel, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    GridPanel *panel_;
};

class GridKeyBox : public QLineEdit {
    Q_OBJECT
public:
    GridKeyBox(GridPanel *panel, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    GridPanel *panel_;
};

class GridWordBox : public QPlainTextEdit {
    Q_OBJECT
public:
    GridWordBox(GridPanel *panel, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    GridPanel *panel_;
};

class GridPanel : public QWidget {
    Q_OBJECT
public:
    GridPanel(GridWin w, QWidget *parent = nullptr);
    ~GridPanel() override;

    GridWin window() const { return w_; }
    // The box the renderer paints the grid into (the hook tableDraw().PicTable).
    PictureBox &picTable() { return box_; }
    // The grid's drawing room: the picture less the scroll bars.
    QSize gridRoom() const;
    // Shows the grid's view again (after a load or a change made elsewhere).
    // The focus moves only when the view asks for another control than
    // before, or after the page's own events (focus true).
    void refresh(bool focus = false);

    GridCanvas *canvas() const { return canvas_; }
    GridKeyBox *keyBox() const { return keyBox_; }
    GridWordBox *wordBox() const { return word_; }
    QScrollBar *vScroll() const { return vScroll_; }
    QScrollBar *hScroll() const { return hScroll_; }
    QLabel *labPageNo() const { return labPageNo_; }
    QLabel *labPic() const { return labPic_; }
    // The size label of the function tab (placed by the window).
    QLabel *labTable() const { return labTable_; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    friend class GridCanvas;
    friend class GridWordBox;
    friend class GridKeyBox;
    void placeParts();

    GridWin w_;
    PictureBox box_;
    GridCanvas *canvas_ = nullptr;
    GridKeyBox *keyBox_ = nullptr;
    GridWordBox *word_ = nullptr;
    QScrollBar *vScroll_ = nullptr;
    QScrollBar *hScroll_ = nullptr;
    QLabel *labPageNo_ = nullptr;
    QLabel *labPic_ = nullptr;
    QLabel *labTable_ = nullptr;
    GridFocus focused_ = GridFocus::None;
    bool syncing_ = false;
};

} // namespace qm::editor::table
