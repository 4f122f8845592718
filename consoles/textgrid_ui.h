#pragma once
// The text grid of the stage-text console: a light two-column table (number,
// page text) over the stage-text play model (consoles/textplay.h). The
// console window embeds it and calls TextGrid::attach once; from then on the
// grid shows the model's rows, counter and cursor, and passes its keys and
// row changes to the model.

#include <QTableWidget>

namespace qm::consoles {

class TextGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit TextGrid(QWidget *parent = nullptr);
    ~TextGrid() override;

    // Fills the model's window calls that the grid answers (rows, cursor,
    // focus, visibility) and shows the model's rows. The others (counter,
    // tool bar, frames) are the console window's.
    void attach();
    // Rewrites the headings in the current language.
    void retranslate();

    // Fills the grid from the model's rows (Grid_Refresh).
    void reload();
    // Moves the cursor and the top row to the model's (Cursor_Refresh).
    void followCursor();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onCurrentRowChanged(int row);
    bool m_filling = false;
};

} // namespace qm::consoles
