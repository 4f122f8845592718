/*
 * Turns the Qt events of one editor window's grid into calls on the grid logic and shows the
 * result in real widgets. An event handler converts the button, key and modifier values, calls a
 * Grid_, KeyBox_ or Word_ function, and the outcome is left in gridState(window).view.
 * GridPanel::refresh then copies that view into the scroll bars, labels and in-place box, while
 * GridCanvas paints the selection frame and marker line over the rendered picture. The flag
 * syncing_ is shared by the panel and its box: it is set during refresh so that values written by
 * the program are not taken for user input.
 */
#include "editor/table/gridpanel.h"

#include "editor/frame/itemframe.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTextCursor>

namespace qm::editor::table {

namespace {

constexpr int Bar = 17; // scroll bar thickness

int buttonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return Mouse_Left;
    case Qt::RightButton:
        return Mouse_Right;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// Held buttons add up as a mask, unlike buttonOf, which names the one button that caused an event:
// left and middle together give 1 + 4 = 5.
int buttonsOf(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? Mouse_Left : 0) | (b & Qt::RightButton ? Mouse_Right : 0) |
           (b & Qt::MiddleButton ? 4 : 0);
}

// The box's text as the cell stores it: lines joined by carriage return and line feed.
QString storedText(const QString &shown)
{
    QString t = shown;
    t.replace(QChar::LineSeparator, u'\n');
    t.replace(QChar::ParagraphSeparator, u'\n');
    // Existing pairs are reduced to a bare line feed before the last step expands it. Without
    // this, "a\r\nb" would come out with two carriage returns between the lines.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\n', QStringLiteral("\r\n"));
    return t;
}

// The box reports its lines joined by bare line feeds, so refresh can compare the stored text with
// toPlainText only after this conversion.
QString shownText(const QString &stored)
{
    QString t = stored;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

QColor colourOf(int32_t c)
{
    return QColor(rgbFromColorRef(c));
}

// The first character of a key event's text, 0 when none.
char32_t charOf(const QKeyEvent *e)
{
    const QString t = e->text();
    if (t.isEmpty())
        return 0;
    // UCS-4 keeps a character beyond the 16-bit range whole, where the first QChar would be just
    // half of a surrogate pair.
    const QList<uint> u = t.toUcs4();
    return u.isEmpty() ? 0 : char32_t(u.front());
}

} // namespace

// Maps a Qt key to the virtual-key code the grid handlers compare with. Both Enter keys share code
// 13. Letters and digits pass through because Qt numbers them alike: Qt::Key_C is 67, the same as
// vk::C.
int Grid_KeyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vk::Enter;
    case Qt::Key_Backspace:
        return vk::Back;
    case Qt::Key_Shift:
        return vk::Shift;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return vk::Escape;
    case Qt::Key_PageUp:
        return vk::PageUp;
    case Qt::Key_PageDown:
        return vk::PageDown;
    case Qt::Key_End:
        return vk::End;
    case Qt::Key_Home:
        return vk::Home;
    case Qt::Key_Left:
        return vk::Left;
    case Qt::Key_Up:
        return vk::Up;
    case Qt::Key_Right:
        return vk::Right;
    case Qt::Key_Down:
        return vk::Down;
    case Qt::Key_Insert:
        return vk::Insert;
    case Qt::Key_Delete:
        return vk::Delete;
    default:
        if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
            return qtKey; // the same codes
        return 0;
    }
}

// Builds the summed shift state the handlers expect: Shift with Ctrl gives 1 + 2 = 3.
int Grid_ShiftState(Qt::KeyboardModifiers mods)
{
    return (mods & Qt::ShiftModifier ? Shift_Shift : 0) | (mods & Qt::ControlModifier ? Shift_Ctrl : 0) |
           (mods & Qt::AltModifier ? Shift_Alt : 0);
}

// ---- The grid box -------------------------------------------------------------------------

GridCanvas::GridCanvas(GridPanel *panel, QWidget *parent) : QWidget(parent), panel_(panel)
{
    setObjectName(QStringLiteral("PicTable"));
    // Without tracking, Qt sends moves only while a button is down, and the size cursor could not
    // appear when the pointer merely hovers over a column or row line.
    setMouseTracking(true);
    // Qt no longer clears the background before a paint, so paintEvent has to cover the whole
    // widget itself; its fillRect does that where the picture is smaller.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GridCanvas::paintEvent(QPaintEvent *)
{
    const GridView &view = gridState(panel_->window()).view;
    // Frame and marker line go onto a deep copy. The raster operations change the pixels beneath
    // them, so drawing into the renderer's own picture would leave traces at the next paint.
    QImage img = panel_->picTable().image().copy();
    if (img.isNull()) {
        img = QImage(size(), QImage::Format_RGB32);
        img.fill(Qt::white);
    }
    {
        QPainter p(&img);
        if (view.shapeVisible) {
            // A one-pixel outline drawn by drawRect reaches one pixel past the rectangle's width
            // and height. A 50 by 20 shape is therefore drawn as 49 by 19 and covers exactly 50 by
            // 20 pixels.
            const QRect r = view.shape.adjusted(0, 0, -1, -1);
            if (view.shapeSingle) {
                // An inverted outline.
                p.setCompositionMode(QPainter::RasterOp_NotDestination);
                p.setPen(Qt::black);
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            } else {
                // The block combined with the frame's back colour, its outline with white.
                p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                // XOR with white inverts what lies under the outline: a white pixel becomes 255 ^
                // 255 = 0, black.
                p.setPen(QColor(255, 255, 255));
                p.setBrush(colourOf(0x800000));
                p.drawRect(r);
            }
        }
        if (view.lineVisible) {
            p.setCompositionMode(QPainter::RasterOp_NotDestination);
            p.setPen(Qt::black);
            p.drawLine(view.line);
        }
    }
    QPainter w(this);
    w.fillRect(rect(), palette().window());
    w.drawImage(0, 0, img);
}

// The hover move sent first brings the state that depends on the pointer position up to date for
// the press. It is skipped while Mouse_Held is set, so a second button pressed during a drag does
// not inject a move that claims no button is down.
void GridCanvas::mousePressEvent(QMouseEvent *e)
{
    const GridWin w = panel_->window();
    const QPointF at = e->position();
    // The pointer rests where it is pressed before the press is handled.
    if (gridState(w).Mouse_Held == 0)
        Grid_MouseMove(w, 0, Grid_ShiftState(e->modifiers()), at.x(), at.y());
    Grid_MouseDown(w, buttonOf(e->button()), Grid_ShiftState(e->modifiers()), at.x(), at.y());
    panel_->refresh(true);
}

void GridCanvas::mouseMoveEvent(QMouseEvent *e)
{
    const QPointF at = e->position();
    Grid_MouseMove(panel_->window(), buttonsOf(e->buttons()), Grid_ShiftState(e->modifiers()), at.x(),
                   at.y());
    // Refreshed without forcing the focus, so that moving the pointer across the grid does not by
    // itself pull the keyboard away from another control.
    panel_->refresh();
}

void GridCanvas::mouseReleaseEvent(QMouseEvent *e)
{
    const QPointF at = e->position();
    Grid_MouseUp(panel_->window(), buttonOf(e->button()), Grid_ShiftState(e->modifiers()), at.x(), at.y());
    panel_->refresh(true);
}

// Qt sends this event in place of the second press, so Grid_MouseDown does not run for it; the
// release that follows still reaches Grid_MouseUp.
void GridCanvas::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton)
        return;
    Grid_DblClick(panel_->window());
    panel_->refresh(true);
}

// ---- The key box --------------------------------------------------------------------------

GridKeyBox::GridKeyBox(GridPanel *panel, QWidget *parent) : QLineEdit(parent), panel_(panel)
{
    setObjectName(QStringLiteral("TextPicMove"));
    setFrame(false);
}

// Key down comes first and may swallow the key by setting it to 0; otherwise the character
// follows. The base class is not called, so the line edit takes in no typed text and merely serves
// as the keyboard's target.
void GridKeyBox::keyPressEvent(QKeyEvent *e)
{
    const GridWin w = panel_->window();
    int key = Grid_KeyCode(e->key());
    KeyBox_KeyDown(w, key, Grid_ShiftState(e->modifiers()));
    if (key != 0) {
        char32_t ch =
            e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ? char32_t(vk::Enter) : charOf(e);
        if (ch != 0)
            KeyBox_KeyPress(w, ch);
    }
    panel_->refresh(true);
}

void GridKeyBox::keyReleaseEvent(QKeyEvent *e)
{
    KeyBox_KeyUp(panel_->window(), Grid_KeyCode(e->key()), Grid_ShiftState(e->modifiers()));
}

// ---- The in-place box -----------------------------------------------------------------------

GridWordBox::GridWordBox(GridPanel *panel, QWidget *parent) : QPlainTextEdit(parent), panel_(panel)
{
    setObjectName(QStringLiteral("TextWord"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // textChanged also fires when refresh fills the box. The syncing_ test keeps that text from
    // being reported to Word_Change as typed by the user.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!panel_->syncing_)
            Word_Change(panel_->window(), storedText(toPlainText()));
    });
}

// A key can be swallowed twice: by Word_KeyDown through key, or by Word_KeyPress through ch.
// Either way the panel is refreshed, since the handler may have changed the view, and the editor
// never sees the key. What is left goes to the base class, whose edit comes back through
// textChanged.
void GridWordBox::keyPressEvent(QKeyEvent *e)
{
    const GridWin w = panel_->window();
    int key = Grid_KeyCode(e->key());
    Word_KeyDown(w, key, Grid_ShiftState(e->modifiers()));
    if (key == 0) {
        panel_->refresh(true);
        return;
    }
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    char32_t ch = enter ? char32_t(vk::Enter) : charOf(e);
    if (ch != 0) {
        Word_KeyPress(w, ch);
        if (ch == 0) {
            panel_->refresh(true);
            return;
        }
    }
    // Enter ends here in both windows. The table editor gets a line feed, which storedText turns
    // into a stored pair; the database editor gets no line break from it.
    if (enter) {
        // A line break of its own (the box would put a line separator in).
        if (w == GridWin::Table)
            textCursor().insertText(QStringLiteral("\n"));
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

// ---- The page ---------------------------------------------------------------------------------

GridPanel::GridPanel(GridWin w, QWidget *parent) : QWidget(parent), w_(w)
{
    setObjectName(w == GridWin::Table ? QStringLiteral("GridPanelTable") : QStringLiteral("GridPanelAccess"));
    // The canvas is created first because the key box, the in-place box and the corner label are
    // its children. That also lets view.wordRect, given in grid pixels, serve directly as the
    // box's geometry.
    canvas_ = new GridCanvas(this, this);
    keyBox_ = new GridKeyBox(this, canvas_);
    word_ = new GridWordBox(this, canvas_);
    word_->hide();
    vScroll_ = new QScrollBar(Qt::Vertical, this);
    vScroll_->setObjectName(QStringLiteral("VScrollRow"));
    hScroll_ = new QScrollBar(Qt::Horizontal, this);
    hScroll_->setObjectName(QStringLiteral("HScrollCol"));
    labPageNo_ = new QLabel(this);
    labPageNo_->setObjectName(QStringLiteral("LabPageNo"));
    labPic_ = new QLabel(canvas_);
    labPic_->setObjectName(QStringLiteral("LabPic"));
    labPic_->setAttribute(Qt::WA_TranslucentBackground);
    // The label lies over the grid's corner, so presses must pass through it for the canvas to
    // receive them.
    labPic_->setAttribute(Qt::WA_TransparentForMouseEvents);
    labPic_->setAlignment(Qt::AlignCenter);
    // The size under the pointer belongs above the grid on the page, never on the
    // grid box itself: left where a new child lands (0,0) it lay over the corner
    // box and mixed its "0,0" with the current cell's name.
    labTable_ = new QLabel(this);
    labTable_->setObjectName(QStringLiteral("LabTable"));
    labTable_->hide();
    for (QScrollBar *b : {vScroll_, hScroll_}) {
        b->setMinimum(1);
        // A click on a scroll bar must not take the keyboard from the key box or the in-place box.
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(vScroll_, &QScrollBar::valueChanged, this, [this](int v) {
        if (syncing_)
            return;
        Grid_VScroll(w_, v);
        refresh(true);
    });
    connect(hScroll_, &QScrollBar::valueChanged, this, [this](int v) {
        if (syncing_)
            return;
        Grid_HScroll(w_, v);
        refresh(true);
    });
    // Lets grid code repaint the panel after changes made outside its own events. A change
    // reported while refresh is running is ignored.
    gridState(w_).View_Changed = [this](GridWin) {
        if (!syncing_)
            refresh();
    };
    placeParts();
    refresh();
}

GridPanel::~GridPanel()
{
    // The callback holds a pointer to this panel, while the grid state is not owned by it and can
    // be used after the panel is gone.
    gridState(w_).View_Changed = nullptr;
}

QSize GridPanel::gridRoom() const
{
    return canvas_->size();
}

void GridPanel::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    placeParts();
}

void GridPanel::placeParts()
{
    // The lower limits keep the canvas at least 40 by 30 pixels. A 400 by 300 panel gives a canvas
    // of 383 by 283, and a horizontal bar 323 wide to the right of the page label.
    const int W = std::max(width(), Bar + 40), H = std::max(height(), Bar + 30);
    canvas_->setGeometry(0, 0, W - Bar, H - Bar);
    vScroll_->setGeometry(W - Bar, 0, Bar, H - Bar);
    labPageNo_->setGeometry(0, H - Bar, 60, Bar);
    hScroll_->setGeometry(60, H - Bar, W - Bar - 60, Bar);
    labPic_->setGeometry(1, 1, Grid_HeadWidth - 2, Grid_HeadHeight - 2);
    // Moved outside the canvas instead of hidden, because a hidden widget cannot hold the keyboard
    // focus.
    keyBox_->setGeometry(-200, -200, 10, 10); // kept out of view
    // The canvas draws the picture unscaled at (0, 0), so the grid box has to follow the canvas
    // size.
    if (box_.width() != canvas_->width() || box_.height() != canvas_->height())
        box_.resize(canvas_->width(), canvas_->height());
}

// Copies the view one way into the widgets and returns at once when entered again. With focus true
// the wanted control gets the keyboard even if view.focus is unchanged, since the real focus may
// have moved elsewhere in the meantime.
void GridPanel::refresh(bool focus)
{
    if (syncing_)
        return;
    syncing_ = true;
    const GridView &view = gridState(w_).view;
    {
        const QSignalBlocker bv(vScroll_), bh(hScroll_);
        // The maximum is set before the value because a scroll bar clamps to its range: with an
        // old maximum of 1, a value of 3 would end up as 1.
        vScroll_->setMaximum(std::max(view.vMax, 1));
        vScroll_->setPageStep(std::max(view.vLarge, 1));
        vScroll_->setValue(view.vValue);
        hScroll_->setMaximum(std::max(view.hMax, 1));
        hScroll_->setValue(view.hValue);
    }
    labPageNo_->setText(view.labPageNo);
    labPageNo_->setVisible(w_ == GridWin::Table);
    labPic_->setText(view.labPic);
    labTable_->setText(view.labTable);
    switch (view.cursor) {
    case GridCursor::SizeWE:
        canvas_->setCursor(Qt::SizeHorCursor);
        break;
    case GridCursor::SizeNS:
        canvas_->setCursor(Qt::SizeVerCursor);
        break;
    default:
        canvas_->unsetCursor();
        break;
    }
    if (view.wordVisible) {
        const QString shown = shownText(view.wordText);
        // setPlainText resets the caret, so it is skipped while the text already matches and the
        // user can go on typing in mid-word. A box that was hidden is filled anyway, which puts
        // the caret at the end.
        if (word_->toPlainText() != shown || word_->isHidden()) {
            word_->setPlainText(shown);
            QTextCursor c = word_->textCursor();
            c.movePosition(QTextCursor::End);
            word_->setTextCursor(c);
        }
        QFont f(view.wordFont.isEmpty() ? font().family() : view.wordFont);
        if (view.wordSize > 0)
            f.setPointSize(view.wordSize);
        f.setBold(view.wordBold);
        f.setItalic(view.wordItalic);
        f.setUnderline(view.wordUnderline);
        word_->setFont(f);
        QPalette pal = word_->palette();
        pal.setColor(QPalette::Text, colourOf(view.wordColor));
        // Color_None stands for no back colour and is not converted; the box then gets a white
        // base.
        pal.setColor(QPalette::Base, colourOf(view.wordBack == Color_None ? 0xFFFFFF : view.wordBack));
        word_->setPalette(pal);
        const Qt::Alignment a = view.wordAlign == 0   ? Qt::AlignLeft
                                : view.wordAlign == 1 ? Qt::AlignRight
                                                      : Qt::AlignHCenter;
        // The document's default option aligns all lines together and leaves the text itself
        // untouched.
        QTextOption opt = word_->document()->defaultTextOption();
        opt.setAlignment(a);
        word_->document()->setDefaultTextOption(opt);
        word_->setGeometry(view.wordRect);
        word_->show();
    } else {
        word_->hide();
    }
    // Runs after the box has been shown, as it can take the keyboard only when visible.
    // GridFocus::None leaves the focus where it is.
    if (focus || view.focus != focused_) {
        if (view.focus == GridFocus::Word && view.wordVisible)
            word_->setFocus();
        else if (view.focus == GridFocus::KeyBox)
            keyBox_->setFocus();
        focused_ = view.focus;
    }
    // The frame and marker line exist only in paintEvent, so a change of either shows up through
    // this repaint.
    canvas_->update();
    syncing_ = false;
}

} // namespace qm::editor::table
