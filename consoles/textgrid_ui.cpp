/*
 * Shows the stage-text play model as a two-column table and feeds the operator's keys and row
 * changes back to it. After attach the model reaches the grid through its calls: reload copies the
 * rows, then followCursor places the current and the top row. In the other direction keys go to
 * the model before the table sees them, and a changed row goes to GridText_RowColChange. m_filling
 * separates the two directions: while it is set, cell changes made by the grid's own filling are
 * not reported.
 */
#include "consoles/textgrid_ui.h"

#include "consoles/textplay.h"
#include "services/lang.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>

namespace qm::consoles {

namespace {
constexpr int32_t HeadNumber = 1719; // "NO."
constexpr int32_t HeadText = 1720;   // "word show"
} // namespace

TextGrid::TextGrid(QWidget *parent) : QTableWidget(parent)
{
    setColumnCount(2);
    setRowCount(19);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setColumnWidth(0, 43); // 650 twips
    connect(this, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previous, int) {
                // A move between the columns of one row is no row change and would only restart
                // the page.
                if (!m_filling && row != previous)
                    onCurrentRowChanged(row);
            });
    retranslate();
}

// The calls hold the grid weakly: a grid gone leaves them doing nothing
// (and the model's state may go before the window at the program's end).
TextGrid::~TextGrid() = default;

void TextGrid::attach()
{
    TextPlayCalls &c = textPlay().calls;
    QPointer<TextGrid> self(this);
    c.Grid_Refresh = [self] {
        if (self)
            self->reload();
    };
    c.Cursor_Refresh = [self] {
        if (self)
            self->followCursor();
    };
    c.Grid_Focus = [self] {
        if (self)
            self->setFocus(Qt::OtherFocusReason);
    };
    c.Grid_Visible = [self] { return self && self->isVisible(); };
    reload();
}

void TextGrid::retranslate()
{
    setHorizontalHeaderLabels({QM_ProPlay_Lang_Text(HeadNumber), QM_ProPlay_Lang_Text(HeadText)});
}

void TextGrid::reload()
{
    const TextPlayState &t = textPlay();
    m_filling = true;
    setUpdatesEnabled(false);
    // Grid_Rows counts the heading, which the table keeps apart: 13 gives 12 rows here, and at
    // least one row stays.
    const int rows = std::max(1, t.Grid_Rows - 1);
    setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const size_t i = size_t(r);
        const QString number = i < t.Grid_Numbers.size() ? t.Grid_Numbers[i] : QString();
        const QString text = i < t.Grid_Texts.size() ? t.Grid_Texts[i] : QString();
        for (int col = 0; col < 2; ++col) {
            const QString &value = col == 0 ? number : text;
            if (QTableWidgetItem *cell = item(r, col))
                cell->setText(value);
            else
                setItem(r, col, new QTableWidgetItem(value));
        }
    }
    setUpdatesEnabled(true);
    m_filling = false;
    followCursor();
}

void TextGrid::followCursor()
{
    const TextPlayState &t = textPlay();
    m_filling = true;
    // Model rows start at 1 and table rows at 0: Grid_Row 5 becomes row 4.
    const int row = std::clamp(t.Grid_Row - 1, 0, std::max(0, rowCount() - 1));
    if (rowCount() > 0) {
        setCurrentCell(row, currentColumn() < 0 ? 0 : currentColumn());
        if (QTableWidgetItem *top = item(std::clamp(t.Grid_TopRow - 1, 0, rowCount() - 1), 0))
            scrollToItem(top, QAbstractItemView::PositionAtTop);
        // The order matters: the top row is placed first, and this call scrolls further only when
        // the current row would be out of view.
        scrollToItem(item(row, 0));
    }
    m_filling = false;
}

void TextGrid::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    // Key down comes first because it settles Ctrl+Enter; plain Enter and Space come back untaken
    // and are tried as key presses below.
    if (GridText_KeyDown(event->key(), ctrl)) {
        event->accept();
        return;
    }
    int press = 0;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !ctrl)
        press = 13;
    else if (event->key() == Qt::Key_Space)
        press = 32;
    if (press && GridText_KeyPress(press)) {
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void TextGrid::onCurrentRowChanged(int row)
{
    if (row < 0)
        return;
    GridText_RowColChange(row + 1);
    // The row change may have reloaded the grid and put the cursor back.
    if (textPlay().Grid_Row != row + 1)
        followCursor();
}

} // namespace qm::consoles
