// The grid page as the operator meets it: clicks, drags and keys on the
// widgets reach the grid, and the grid box shows the renderer's drawing.
#include "editor/table/gridpanel.h"
#include "editor/table/tests/grid_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <memory>

namespace qm::editor::table::test {
namespace {

// Puts a real GridPanel on top of the grid fixture and sends Qt mouse and key events to its
// widgets, then compares the labels, scroll bars, boxes and painted pixels with the grid's state.
// The fixture's table is drawn into the panel's own picture, so SetUp has to create and size the
// panel before it points the drawing there and loads. Mouse events go straight to the canvas and
// are handled before the call returns, so a test can check the result at once.
class GridPanelTest : public GridTest {
public:
    std::unique_ptr<GridPanel> panel;

    void SetUp() override
    {
        GridTest::SetUp();
        panel = std::make_unique<GridPanel>(GridWin::Table);
        panel->resize(560, 260);
        panel->show();
        // The drawing goes to the panel's picture from here on, so this must come before load()
        // draws.
        tableDraw().PicTable = [this](TableKind) { return &panel->picTable(); };
        TableModel &m = tableModel();
        // The model takes its view size from the room the laid out panel really has, hence after
        // resize and show.
        m.Table_ViewWidth = int16_t(panel->gridRoom().width());
        m.Table_ViewHeight = int16_t(panel->gridRoom().height());
        load();
        panel->refresh();
    }
    void TearDown() override { panel.reset(); }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        // The button is the one that changed and held the ones still down, so a move passes no
        // button and a release no longer lists the one let go.
        QMouseEvent e(type, QPointF(at), panel->canvas()->mapToGlobal(QPointF(at)), button, held,
                      Qt::NoModifier);
        QApplication::sendEvent(panel->canvas(), &e);
    }
    void clickAt(QPoint at)
    {
        // A real mouse arrives before it presses, so the grid gets a hover at the point first.
        mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
};

TEST_F(GridPanelTest, TheGridBoxShowsTheRenderersDrawingWithTheFrame)
{
    const QImage drawn = panel->picTable().image();
    ASSERT_FALSE(drawn.isNull());
    // Both sides are compared as plain RGB; the mask below drops the top byte, which may differ
    // between the two images.
    const QImage shown = panel->canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_GE(shown.width(), 200);
    // Away from the frame (the first cell) the page shows the drawing as drawn.
    int same = 0, compared = 0;
    // Every seventh pixel each way: 20 rows of 26 samples, 520 in all.
    for (int y = 60; y < 200; y += 7)
        for (int x = 120; x < 300; x += 7) {
            ++compared;
            same += (shown.pixel(x, y) & 0xFFFFFF) == (drawn.pixel(x, y) & 0xFFFFFF);
        }
    EXPECT_EQ(same, compared);
    // The frame round the first cell inverts the drawing along its edge.
    EXPECT_NE(shown.pixel(29, 30) & 0xFFFFFF, drawn.pixel(29, 30) & 0xFFFFFF);
}

TEST_F(GridPanelTest, TheCornerBoxShowsOnlyTheCurrentCellsName)
{
    const QRect corner(1, 1, 30, 22);
    const QImage drawn = panel->picTable().image().convertToFormat(QImage::Format_RGB32);
    for (const QPoint hover : {QPoint(100, 40), QPoint(200, 70)}) {
        clickAt(hover);
        SCOPED_TRACE(panel->labPic()->text().toStdString());
        // Nothing but the canvas (and the name label on it) covers the corner box.
        for (QWidget *wgt : panel->findChildren<QWidget *>()) {
            if (wgt == panel->canvas() || wgt == panel->labPic() || !wgt->isVisible())
                continue;
            const QRect at(wgt->mapTo(panel.get(), QPoint(0, 0)), wgt->size());
            EXPECT_FALSE(at.intersects(corner)) << wgt->objectName().toStdString();
        }
        // Left of the centred name, above the ruler's line, the page shows the
        // drawing's plain box face.
        const QImage shown = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // One pixel of the drawing serves as the face colour for the whole strip of 6 by 21
        // pixels.
        const QRgb face = drawn.pixel(3, 12) & 0xFFFFFF;
        int odd = 0;
        for (int y = 1; y < 22; ++y)
            for (int x = 1; x < 7; ++x)
                odd += (shown.pixel(x, y) & 0xFFFFFF) != face;
        EXPECT_EQ(odd, 0);
    }
}

TEST_F(GridPanelTest, AClickSelectsAndTheLabelsFollow)
{
    clickAt(QPoint(100, 40));
    EXPECT_EQ(tableModel().Table_CurCol, 2);
    EXPECT_EQ(panel->labPic()->text(), q("B1"));
    EXPECT_EQ(panel->labPageNo()->text(), q("1/10"));
    // The bars follow a click, and below a bar moved by hand moves the current cell in turn.
    EXPECT_EQ(panel->hScroll()->value(), 2);
    panel->vScroll()->setValue(4);
    EXPECT_EQ(tableModel().Table_CurRow, 4);
    EXPECT_EQ(panel->labPageNo()->text(), q("4/10"));
}

TEST_F(GridPanelTest, TypingInTheKeyBoxAndTheBoxStoresTheCell)
{
    clickAt(QPoint(int(cx(2)), int(cy(3))));
    // The first key goes to the key box: it stores the letter at once and opens the box with it,
    // and the following keys go to that box.
    QTest::keyClick(panel->keyBox(), Qt::Key_A);
    EXPECT_EQ(cell(3, 2), q("a"));
    ASSERT_TRUE(panel->wordBox()->isVisible());
    EXPECT_EQ(panel->wordBox()->toPlainText(), q("a"));
    QTest::keyClicks(panel->wordBox(), q("bc"));
    // Shift with Return breaks the line inside the box, while Return alone closes and stores. The
    // break is stored as carriage return and line feed.
    QTest::keyClick(panel->wordBox(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(panel->wordBox(), q("d"));
    EXPECT_EQ(cell(3, 2), q("a")) << "stored only when the box closes";
    QTest::keyClick(panel->wordBox(), Qt::Key_Return);
    EXPECT_EQ(cell(3, 2), q("abc\r\nd"));
    EXPECT_FALSE(panel->wordBox()->isVisible());
    QTest::keyClick(panel->keyBox(), Qt::Key_Down);
    EXPECT_EQ(tableModel().Table_CurRow, 4);
    // Delete acts on row 4, the current cell by now, so the text in row 3 must survive it.
    QTest::keyClick(panel->keyBox(), Qt::Key_Delete);
    QTest::keyClick(panel->keyBox(), Qt::Key_Up);
    EXPECT_EQ(cell(3, 2), q("abc\r\nd"));
}

TEST_F(GridPanelTest, DraggingAColumnLineWithTheMouse)
{
    mouse(QEvent::MouseMove, QPoint(94, 10), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(panel->canvas()->cursor().shape(), Qt::SizeHorCursor);
    mouse(QEvent::MouseButtonPress, QPoint(94, 10), Qt::LeftButton, Qt::LeftButton);
    // A first move on the line itself, then one 30 pixels to the right.
    mouse(QEvent::MouseMove, QPoint(94, 10), Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(124, 10), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(g().view.lineVisible);
    mouse(QEvent::MouseButtonRelease, QPoint(124, 10), Qt::LeftButton, Qt::NoButton);
    // Column 1 starts at 30, so 124 - 30 = 94.
    EXPECT_EQ(widthEntry(1), q("094"));
    // The grid box was painted again with the new width: column 2 now starts at 124.
    clickAt(QPoint(130, 40));
    EXPECT_EQ(tableModel().Table_CurCol, 2);
}

} // namespace
} // namespace qm::editor::table::test
