/*
 * Lets the user pick a colour, a gradient shape and a colour sequence in a small window at the
 * pointer. The choices live in EditColorState, shared by plain functions that change it and by a
 * dialog that only shows it. A caller goes through QM_Edit_Color_Pick or fills the Color_ fields
 * and calls LIST_Show, which loads the state, places the window and waits. Each control event
 * calls one of the plain functions and then afterEvent, which redraws and ends the wait once
 * Pick_State is no longer 2. Pick_State is 2 while open, 1 after a choice and 0 after a cancel.
 */
#include "editor/text/colorpick.h"

#include "platform/context.h"
#include "render/background.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <array>
#include <exception>
#include <memory>

namespace qm::editor::color {

EditColorState &editColor()
{
    return ctx().get<EditColorState>();
}

// ---- swatches ------------------------------------------------------------------

namespace {

// The swatch colours by number as 0xRRGGBB; -1 for "none" (swatch 52).
constexpr std::array<int32_t, Swatch_Count> SwatchRgb = {
    0xFFC0FF, 0xC0C0FF, 0xC0FFFF, 0xC0FFC0, 0xFFFFC0, 0xFFE0C0, 0xFFC0C0, 0xFFFFFF, // 0 .. 7
    0xFF80FF, 0x8080FF, 0x80FFFF, 0x80FF80, 0xFFFF80, 0xFFC080, 0xFF8080, 0xF0F0F0, // 8 .. 15
    0xFF00FF, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF8000, 0xFF0000, 0xE0E0E0, // 16 .. 23
    0xC000C0, 0x0000C0, 0x00C0C0, 0x00C000, 0xC0C000, 0xC04000, 0xC00000, 0xC0C0C0, // 24 .. 31
    0x800080, 0x000080, 0x008080, 0x008000, 0x808000, 0x804000, 0x800000, 0x808080, // 32 .. 39
    0x000000, 0x000040, 0x004040, 0x004000, 0x404000, 0x804040, 0x400000, 0x404040, // 40 .. 47
    0xFF0000, 0x00FF00, 0xFFFF00, 0x000000, -1,       0x800000, 0x008000, 0x808000, // 48 .. 55
};

// Splits a table entry into its parts: 0xFF8000 becomes red 255, green 128 and blue 0. The order
// of the bytes in a ColorRef is left to colorFromRgbParts.
ColorRef bgrFromRgb(int32_t rgb)
{
    return colorFromRgbParts((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

} // namespace

// Rows count from 1 and columns from 0. The top row holds 48 onwards from left to right, while the
// rows below run from right to left: row 2, column 0 is swatch 7, and row 4, column 7 is 8 * 2 + 7
// - 7 = 16.
int16_t Swatch_Number(int row, int column)
{
    if (row < 1 || row > Swatch_Rows || column < 0 || column >= Swatch_Columns)
        return -1;
    if (row == 1)
        return int16_t(48 + column);
    return int16_t(8 * (row - 2) + 7 - column);
}

// The inverse of Swatch_Number, with the column in x and the row in y. Swatch 16 gives (7, 4) and
// swatch 48 gives (0, 1). The two functions have to change together, or clicks land on other
// swatches than the ones drawn.
QPoint Swatch_Cell(int16_t n)
{
    if (n < 0 || n >= Swatch_Count)
        return QPoint(-1, -1);
    if (n >= 48)
        return QPoint(n - 48, 1);
    return QPoint(7 - n % 8, n / 8 + 2);
}

ColorRef Swatch_Color(int16_t n)
{
    if (n < 0 || n >= Swatch_Count)
        return -1;
    // This has to be answered before the table is read: its entry there is -1, which bgrFromRgb
    // would split into 255, 255, 255, that is, white.
    if (n == Swatch_None)
        return Color_None;
    return bgrFromRgb(SwatchRgb[size_t(n)]);
}

QRect Swatch_Rect(int16_t n)
{
    const QPoint cell = Swatch_Cell(n);
    if (cell.x() < 0)
        return QRect();
    const int side = n == Swatch_None ? Swatch_NoneSize : Swatch_Size;
    // Rows start at 1, hence the minus one. The two pixels of offset leave room for the marker,
    // whose rectangle begins two pixels further up and left.
    return QRect(cell.x() * Swatch_Grid + 2, (cell.y() - 1) * Swatch_Grid + 2, side, side);
}

QRect Swatch_MarkerRect(int16_t n)
{
    const QRect r = Swatch_Rect(n);
    if (r.isNull())
        return QRect();
    return QRect(r.left() - 2, r.top() - 2, 18, 18);
}

int16_t Swatch_At(QPoint p)
{
    // Integer division rounds towards zero, so without this test a point just left of or above the
    // box would count as column 0 or row 1.
    if (p.x() < 0 || p.y() < 0)
        return -1;
    const int16_t n = Swatch_Number(p.y() / Swatch_Grid + 1, p.x() / Swatch_Grid);
    // A point in the gap between two swatches falls into a grid cell but outside the swatch's
    // rectangle, and gives -1. So does a point beyond the last row or column, because the
    // rectangle of swatch -1 is empty.
    return Swatch_Rect(n).contains(p) ? n : int16_t(-1);
}

QSize Swatch_BoxSize()
{
    return QSize(Swatch_Columns * Swatch_Grid, Swatch_Rows * Swatch_Grid);
}

int16_t Swatch_Find(ColorRef value)
{
    if (value == Color_None)
        return Swatch_None;
    // Some colours are in the table twice, and searching from the end prefers the top row. Red
    // 0xFF0000 is both 22 and 48 and gives 48; black is both 40 and 51 and gives 51.
    for (int16_t n = Swatch_Count - 1; n >= 0; --n)
        if (n != Swatch_None && Swatch_Color(n) == value)
            return n;
    return -1;
}

// The top row has consecutive texts from 603, so swatch 51 has 606. Swatch 40 is the same black
// and shares that text. Other numbers, including -1 for a gap, give 0, meaning no tip.
int32_t Swatch_ToolTipText(int16_t n)
{
    if (n >= 48 && n < Swatch_Count)
        return 603 + (n - 48);
    return n == 40 ? 606 : 0;
}

int32_t Swatch_CaptionText(int16_t n)
{
    return n == Swatch_None ? 602 : 0;
}

QString Color_Text(ColorRef value)
{
    // "None" has no parts of its own to print and is shown as #000000.
    const ColorRef v = value == Color_None ? 0 : value;
    return QStringLiteral("#%1%2%3")
        .arg(colorRed(v), 2, 16, QLatin1Char('0'))
        .arg(colorGreen(v), 2, 16, QLatin1Char('0'))
        .arg(colorBlue(v), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// The picker opens 16 pixels below the pointer and is moved by its own size where it would cross
// the right or lower edge. With a 179 x 207 picker on a 1920 x 1080 screen and the pointer at
// (1900, 1000), x goes from 1900 to 1721 and y from 1016 to 809. The edges are taken as start plus
// size, because QRect::right() and bottom() are one less.
QPoint Picker_Place(QPoint pointer, QSize size, const QRect &screen)
{
    int x = pointer.x();
    int y = pointer.y() + 16;
    if (x + size.width() > screen.x() + screen.width())
        x -= size.width();
    if (y + size.height() > screen.y() + screen.height())
        y -= size.height();
    return QPoint(x, y);
}

int32_t Mode_ToolTipText(int16_t button)
{
    return button >= 0 && button < Mode_Count ? 2605 + button : 0;
}

// ---- what the controls do ------------------------------------------------------------

namespace {

// Sys_Loading is 0 while Color_Load fills the state. A click handled in that time moves the marks
// but does not count as a choice.
bool ready()
{
    return sys().Sys_Loading != 0;
}

// Keeps the hand-over values of the open request.
void keep(EditColorState &s)
{
    // LIST_Show reads these back by index, so the order value, mode, sequence, tick has to stay
    // the same in both places.
    s.openValues = {s.Color_Value, s.Color_Mode, s.Color_Show, s.Color_Check};
}

} // namespace

// Copies the request's values into the fields the dialog shows; the dialog's sync must run
// afterwards to make them visible. A mode or sequence number outside 0 .. Mode_Count - 1 leaves
// the earlier button marked.
void Color_Load()
{
    EditColorState &s = editColor();
    sys().Sys_Loading = 0;
    const int16_t found = Swatch_Find(s.Color_Value);
    // A colour that is not among the swatches leaves the marker where it was; the preview box and
    // its text still show the colour itself.
    if (found >= 0)
        s.markSwatch = found;
    s.previewColor = s.Color_Value;
    s.previewText = Color_Text(s.Color_Value);
    if (s.Color_Mode >= 0 && s.Color_Mode < Mode_Count) {
        s.checkedMode = int16_t(s.Color_Mode);
        s.markMode = int16_t(s.Color_Mode);
    }
    if (s.Color_Show >= 0 && s.Color_Show < Mode_Count) {
        s.checkedShow = int16_t(s.Color_Show);
        s.markShow = int16_t(s.Color_Show);
    }
    s.reverseTicked = s.Color_Check == 1;
    // Flag 1 asks for the colour page alone: it is brought to the front and the effect page is
    // disabled.
    if (s.Color_Flag == 1) {
        s.pageFront = 0;
        s.effectPageEnabled = false;
    } else {
        s.effectPageEnabled = true;
    }
    // The flag holds for one request only. The next one offers both pages again unless its caller
    // sets the flag anew.
    s.Color_Flag = 0;
    // The sequence buttons and the tick box are shown only when the request's mode is not 0.
    s.sequenceVisible = s.Color_Mode != 0;
    keep(s);
    sys().Sys_Loading = -1;
}

// A press is a final choice. It sets Pick_State to 1, and the dialog's afterEvent then closes the
// picker.
void LabelCol_MouseDown(int16_t n)
{
    if (n < 0 || n >= Swatch_Count)
        return;
    EditColorState &s = editColor();
    s.markSwatch = n;
    s.Color_Value = Swatch_Color(n);
    s.Pick_State = 1;
    keep(s);
}

// Hovering changes only the marker and the preview. Color_Value stays as it was, so a picker
// closed without a press does not take over the colour last pointed at.
void LabelCol_MouseMove(int16_t n)
{
    EditColorState &s = editColor();
    if (n < 0 || n >= Swatch_Count || n == s.Hover_Index)
        return;
    s.Hover_Index = n;
    s.markSwatch = n;
    s.previewColor = Swatch_Color(n);
    s.previewText = Color_Text(s.previewColor);
}

// A click on a shape button is a choice of its own and ends the pick, with Color_Value as the
// request brought it.
void OptMode_Click(int16_t button)
{
    if (button < 0 || button >= Mode_Count)
        return;
    EditColorState &s = editColor();
    s.markMode = button;
    s.checkedMode = button;
    if (!ready())
        return;
    s.Color_Mode = button;
    s.Pick_State = 1;
    keep(s);
}

void OptShow_Click(int16_t button)
{
    if (button < 0 || button >= Mode_Count)
        return;
    EditColorState &s = editColor();
    s.markShow = button;
    s.checkedShow = button;
    if (!ready())
        return;
    s.Color_Show = button;
    s.Pick_State = 1;
    keep(s);
}

void CheckMode_Click(int16_t state)
{
    EditColorState &s = editColor();
    s.reverseTicked = state == 1;
    if (!ready())
        return;
    s.Color_Check = state == 1 ? 1 : 0;
    s.Pick_State = 1;
    keep(s);
}

void CmdOk_Done(std::optional<ColorRef> chosen)
{
    EditColorState &s = editColor();
    // Cleared on both paths, so that the timer watches the window's activity again.
    s.customOpen = false;
    if (!chosen) {
        // Cancelling the custom colour dialog cancels the whole pick and leaves Color_Value alone.
        s.Pick_State = 0;
        return;
    }
    s.Color_Value = *chosen;
    s.Pick_State = 1;
    keep(s);
}

void Form_KeyDown(int key)
{
    EditColorState &s = editColor();
    // 13 is Enter and 27 is Escape. Enter accepts the values as they stand, which does not include
    // a colour that was only hovered over.
    if (key == 13)
        s.Pick_State = 1;
    else if (key == 27)
        s.Pick_State = 0;
}

// Cancels the pick when the user turns to another window. Once the picker has been seen active,
// the first inactive turn ends it. A picker that has not yet become active gets Watch_UnseenTurns
// turns first, since the window system may be slow to activate it. While the custom colour dialog
// is open the picker is rightly inactive, so nothing is counted.
void TimerCol_Timer(bool pickerActive)
{
    EditColorState &s = editColor();
    if (s.Pick_State != 2 || s.customOpen)
        return;
    if (pickerActive)
        s.wasActive = true;
    else if (s.wasActive || ++s.unseenTurns >= Watch_UnseenTurns)
        s.Pick_State = 0;
}

void Form_QueryUnload()
{
    editColor().Pick_State = 0;
}

// ---- the dialog --------------------------------------------------------------------------

namespace {

// A frame of one colour and width drawn around its own rectangle; lets the
// pointer through to what lies under it.
class MarkerFrame : public QWidget {
public:
    MarkerFrame(QWidget *parent, QColor color, int width) : QWidget(parent), color_(color), width_(width)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        for (int i = 0; i < width_; ++i) {
            p.setPen(color_);
            // Each pass draws one pixel further in. The extra -1 is needed because drawRect with a
            // one-pixel pen covers one pixel more than the rectangle's width and height.
            p.drawRect(rect().adjusted(i, i, -1 - i, -1 - i));
        }
    }

private:
    QColor color_;
    int width_;
};

// The preview box PicCol.
class PreviewBox : public QWidget {
public:
    using QWidget::QWidget;
    void setColor(ColorRef c)
    {
        color_ = QColor(rgbFromColorRef(c));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), color_);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    QColor color_;
};

// The swatch box PicList with its 56 swatches, the separator lines and the marker.
class SwatchBox : public QWidget {
public:
    explicit SwatchBox(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("PicList"));
        setFixedSize(Swatch_BoxSize());
        // Without tracking, Qt sends move events only while a button is held, and hovering would
        // not update the preview.
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
    }
    // Set by the dialog to its afterEvent, so that a press can end the wait.
    std::function<void()> changed; // a swatch event changed the picker's state

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor face = palette().color(QPalette::Window);
        p.fillRect(rect(), face);
        p.setPen(QColor(Qt::red));
        // The first line lies under the top row with swatches 48 to 55, the second under the
        // fourth row, between swatches 16 to 23 and 24 to 31.
        p.drawLine(0, Swatch_Grid - 1, width() - 1, Swatch_Grid - 1);
        p.drawLine(0, 4 * Swatch_Grid - 1, width() - 1, 4 * Swatch_Grid - 1);
        for (int16_t n = 0; n < Swatch_Count; ++n) {
            const QRect r = Swatch_Rect(n);
            if (n == Swatch_None) {
                p.fillRect(r, face);
                QFont f = font();
                f.setPixelSize(9);
                p.setFont(f);
                p.setPen(palette().color(QPalette::WindowText));
                p.drawText(r, Qt::AlignCenter, QM_ProPlay_Lang_Text(Swatch_CaptionText(n)));
                continue;
            }
            p.fillRect(r, QColor(rgbFromColorRef(Swatch_Color(n))));
        }
        // Drawn after the swatches so that none of them covers it. Two nested rectangles make a
        // frame two pixels wide.
        const QRect m = Swatch_MarkerRect(editColor().markSwatch);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(m.adjusted(0, 0, -1, -1));
        p.drawRect(m.adjusted(1, 1, -2, -2));
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        const int16_t n = Swatch_At(e->position().toPoint());
        if (n < 0)
            return;
        LabelCol_MouseDown(n);
        if (changed)
            changed();
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        const int16_t n = Swatch_At(e->position().toPoint());
        // LabelCol_MouseMove makes the same test, but it is needed here too: otherwise each small
        // movement within a swatch would refresh the whole dialog.
        if (n < 0 || n == editColor().Hover_Index)
            return;
        LabelCol_MouseMove(n);
        if (changed)
            changed();
    }
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::ToolTip) {
            auto *he = static_cast<QHelpEvent *>(e);
            const int32_t t = Swatch_ToolTipText(Swatch_At(he->pos()));
            if (t != 0)
                QToolTip::showText(he->globalPos(), QM_ProPlay_Lang_Text(t), this);
            else
                QToolTip::hideText();
            return true;
        }
        return QWidget::event(e);
    }
};

// The picture of a shape button (shape i) or a sequence button (bands of scheme i).
QIcon gradientIcon(int shape, int scheme)
{
    WindowBackState &wb = windowBack();
    // The background drawing takes its settings from this shared state, so the state is set aside,
    // filled for one button picture and put back. Without the restore, the button's colours would
    // stay behind as the current window background.
    const WindowBackState saved = wb;
    wb = WindowBackState{};
    wb.Back_Color = 0xC08000;
    wb.Back_GradShape = shape;
    wb.Back_GradColors = scheme;
    PictureBox box(18, 18);
    QM_Program_Window_Back(box);
    wb = saved;
    return QIcon(QPixmap::fromImage(box.image()));
}

constexpr int ButtonSide = 22;
constexpr int ButtonPitch = 26;

} // namespace

// A view of EditColorState: its slots pass events on to the functions above, and sync copies the
// state back to the controls. It is built once and reused, so whatever belongs to a single request
// is set in Color_Load or run, not in the constructor.
class QM_Edit_Color_Dialog : public QDialog {
public:
    QM_Edit_Color_Dialog() : QDialog(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setObjectName(QStringLiteral("QM_Edit_Color"));
        setWindowModality(Qt::ApplicationModal);

        PicCol = new PreviewBox(this);
        PicCol->setObjectName(QStringLiteral("PicCol"));
        PicCol->setGeometry(5, 5, 24, 21);
        TextCol = new QLineEdit(this);
        TextCol->setObjectName(QStringLiteral("TextCol"));
        TextCol->setReadOnly(true);
        // Controls are kept from taking the focus so that Enter and Escape reach the dialog's own
        // keyPressEvent.
        TextCol->setFocusPolicy(Qt::NoFocus);
        TextCol->setGeometry(33, 5, 108, 21);
        CmdOk = new QToolButton(this);
        CmdOk->setObjectName(QStringLiteral("CmdOk_0"));
        CmdOk->setFocusPolicy(Qt::NoFocus);
        CmdOk->setIcon(QIcon(QPixmap::fromImage(customPicture())));
        CmdOk->setGeometry(147, 4, 27, 23);

        SSTabCol = new QTabWidget(this);
        SSTabCol->setObjectName(QStringLiteral("SSTabCol"));
        SSTabCol->setFocusPolicy(Qt::NoFocus);
        SSTabCol->setGeometry(2, 30, 175, 175);
        auto *page0 = new QWidget;
        PicList = new SwatchBox(page0);
        PicList->move(12, 8);
        auto *page1 = new QWidget;
        SspMode = new QWidget(page1);
        SspMode->setObjectName(QStringLiteral("SspMode"));
        SspMode->setGeometry(4, 8, Mode_Count * ButtonPitch + 4, ButtonPitch + 4);
        SspShow = new QWidget(page1);
        SspShow->setObjectName(QStringLiteral("SspShow"));
        SspShow->setGeometry(4, 50, Mode_Count * ButtonPitch + 4, ButtonPitch + 4);
        modeGroup = new QButtonGroup(this);
        showGroup = new QButtonGroup(this);
        for (int16_t i = 0; i < Mode_Count; ++i) {
            // The shape buttons differ in shape and share colour scheme 0. The sequence buttons
            // share shape 1 and differ in scheme.
            OptMode[i] = pictureButton(SspMode, QStringLiteral("OptMode_%1").arg(i), gradientIcon(i, 0), i);
            modeGroup->addButton(OptMode[i], i);
            OptShow[i] = pictureButton(SspShow, QStringLiteral("OptShow_%1").arg(i), gradientIcon(1, i), i);
            showGroup->addButton(OptShow[i], i);
        }
        ShapeMode = new MarkerFrame(SspMode, Qt::red, 2);
        ShapeShow = new MarkerFrame(SspShow, Qt::blue, 2);
        ShapeMode->setObjectName(QStringLiteral("ShapeMode"));
        ShapeShow->setObjectName(QStringLiteral("ShapeShow"));
        CheckMode = new QCheckBox(page1);
        CheckMode->setObjectName(QStringLiteral("CheckMode_0"));
        CheckMode->setFocusPolicy(Qt::NoFocus);
        CheckMode->setGeometry(4 + Mode_Count * ButtonPitch + 8, 56, 22, 20);
        SSTabCol->addTab(page0, QString());
        SSTabCol->addTab(page1, QString());
        setFixedSize(179, 207);

        PicList->changed = [this] { afterEvent(); };
        // idClicked comes only from real clicks, not from setChecked, so sync can set the buttons
        // without being taken for a choice.
        connect(modeGroup, &QButtonGroup::idClicked, this, [this](int id) {
            OptMode_Click(int16_t(id));
            afterEvent();
        });
        connect(showGroup, &QButtonGroup::idClicked, this, [this](int id) {
            OptShow_Click(int16_t(id));
            afterEvent();
        });
        connect(CheckMode, &QCheckBox::clicked, this, [this](bool on) {
            CheckMode_Click(on ? 1 : 0);
            afterEvent();
        });
        connect(CmdOk, &QToolButton::clicked, this, [this] { CmdOk_Click(); });
        // Unlike a click, currentChanged also fires when code switches the page, so changes made
        // during loading are left out.
        connect(SSTabCol, &QTabWidget::currentChanged, this, [](int i) {
            if (sys().Sys_Loading != 0)
                editColor().pageFront = int16_t(i);
        });
        TimerCol = new QTimer(this);
        TimerCol->setInterval(300);
        connect(TimerCol, &QTimer::timeout, this, [this] {
            TimerCol_Timer(QApplication::activeWindow() == this);
            afterEvent();
        });

        // Form_Load
        Texts();
        editColor().Pick_State = 0;
        SSTabCol->setCurrentIndex(0);
        // Hands over two callbacks, one of which renews the texts. The destructor takes the
        // registration back, so that no pointer to a destroyed window stays registered.
        QM_ProPlay_Window_Register(
            this, QStringLiteral("QM_Edit_Color"), [] { StatusBarList_Info(); }, [] { LIST_UpDn(); });
    }
    ~QM_Edit_Color_Dialog() override { QM_ProPlay_Window_Unregister(this); }

    // Puts the current language's texts on the controls.
    void Texts()
    {
        CmdOk->setToolTip(QM_ProPlay_Lang_Text(Text_CustomToolTip));
        SSTabCol->setTabText(0, QM_ProPlay_Lang_Text(Text_ColorPage));
        SSTabCol->setTabText(1, QM_ProPlay_Lang_Text(Text_EffectPage));
        CheckMode->setToolTip(QM_ProPlay_Lang_Text(Text_ReverseToolTip));
        for (int16_t i = 0; i < Mode_Count; ++i)
            OptMode[i]->setToolTip(QM_ProPlay_Lang_Text(Mode_ToolTipText(i)).trimmed());
        // An empty font name leaves the text box with the font it has.
        const QString font = lang().Sys_FontName;
        if (!font.isEmpty()) {
            QFont f = TextCol->font();
            f.setFamily(font);
            TextCol->setFont(f);
        }
        PicList->update();
    }

    // Shows the picker's state.
    void sync()
    {
        const EditColorState &s = editColor();
        PicList->update();
        PicCol->setColor(s.previewColor);
        TextCol->setText(s.previewText);
        setChecked(modeGroup, s.checkedMode);
        setChecked(showGroup, s.checkedShow);
        // Marker and button have the same parent, so the button's geometry can be used directly,
        // widened by two pixels on each side. The markers are raised because they must lie above
        // the buttons.
        ShapeMode->setGeometry(OptMode[s.markMode]->geometry().adjusted(-2, -2, 2, 2));
        ShapeShow->setGeometry(OptShow[s.markShow]->geometry().adjusted(-2, -2, 2, 2));
        ShapeMode->raise();
        ShapeShow->raise();
        CheckMode->setChecked(s.reverseTicked);
        SSTabCol->setTabEnabled(1, s.effectPageEnabled);
        // With the effect page disabled the colour page is forced to the front, whatever page the
        // state remembers.
        SSTabCol->setCurrentIndex(s.effectPageEnabled ? s.pageFront : 0);
        SspShow->setVisible(s.sequenceVisible);
        CheckMode->setVisible(s.sequenceVisible);
    }

    // Ends the wait once the picker has left its open state.
    void afterEvent()
    {
        sync();
        // The code given to done does not matter, since run takes its answer from Pick_State. The
        // waiting flag keeps an event that arrives outside run from ending a dialog that is not
        // executing.
        if (editColor().Pick_State != 2 && waiting)
            done(0);
    }

    // Opens the picker and blocks in exec, which runs its own event loop, until afterEvent calls
    // done. The watch values are cleared and Pick_State is set to 2 before the timer starts,
    // because the timer acts only in that state. The result is true only for a choice.
    bool run()
    {
        EditColorState &s = editColor();
        s.wasActive = false;
        s.unseenTurns = 0;
        s.customOpen = false;
        s.Pick_State = 2;
        waiting = true;
        TimerCol->start();
        exec();
        waiting = false;
        hide();
        TimerCol->stop();
        // If exec returned in some other way than through a choice or a cancel, the state is still
        // 2. It has to be cleared, or LIST_Show would refuse later requests as if the picker were
        // open.
        if (s.Pick_State == 2)
            s.Pick_State = 0;
        return s.Pick_State == 1;
    }

    QTimer *TimerCol = nullptr;

protected:
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        // Asks for activation at once, because the timer cancels a picker that stays inactive.
        raise();
        activateWindow();
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            Form_KeyDown(13);
        else if (e->key() == Qt::Key_Escape)
            Form_KeyDown(27);
        else {
            QWidget::keyPressEvent(e);
            return;
        }
        afterEvent();
    }
    void closeEvent(QCloseEvent *e) override
    {
        // The close itself is refused, since the window is kept for the next request. The
        // cancelled state makes afterEvent end the wait instead.
        e->ignore();
        Form_QueryUnload();
        afterEvent();
    }
    // Sends Qt's own way of rejecting a dialog through the same cancel path, so that Pick_State is
    // 0 before the wait ends.
    void reject() override
    {
        Form_QueryUnload();
        afterEvent();
    }
    void paintEvent(QPaintEvent *e) override
    {
        QDialog::paintEvent(e);
        QPainter p(this);
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    QToolButton *pictureButton(QWidget *parent, const QString &name, const QIcon &icon, int i)
    {
        auto *b = new QToolButton(parent);
        b->setObjectName(name);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIcon(icon);
        b->setGeometry(4 + i * ButtonPitch, 4, ButtonSide, ButtonSide);
        return b;
    }
    static void setChecked(QButtonGroup *g, int16_t id)
    {
        // An exclusive group does not let its checked button be unchecked, so the rule is lifted
        // while the buttons are set. An id that matches none leaves them all unchecked.
        g->setExclusive(false);
        for (QAbstractButton *b : g->buttons())
            b->setChecked(g->id(b) == id);
        g->setExclusive(true);
    }
    static QImage customPicture()
    {
        QImage img(16, 16, QImage::Format_RGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        const std::array<QColor, 4> q = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        // Four 8 x 8 squares fill the picture: i = 1 lands at (8, 0) and i = 2 at (0, 8).
        for (int i = 0; i < 4; ++i)
            p.fillRect((i % 2) * 8, (i / 2) * 8, 8, 8, q[size_t(i)]);
        return img;
    }
    void CmdOk_Click()
    {
        EditColorState &s = editColor();
        // Has to be set before getColor, which runs an event loop in which the timer goes on
        // firing. Otherwise the picker would be cancelled as soon as the colour dialog became
        // active.
        s.customOpen = true;
        const QColor c = QColorDialog::getColor(Qt::white, this);
        // getColor returns an invalid colour when the user cancels, which is passed on as an empty
        // optional.
        CmdOk_Done(c.isValid() ? std::optional<ColorRef>(colorRefFromRgb(c.rgb())) : std::nullopt);
        afterEvent();
    }

    PreviewBox *PicCol = nullptr;
    QLineEdit *TextCol = nullptr;
    QToolButton *CmdOk = nullptr;
    QTabWidget *SSTabCol = nullptr;
    SwatchBox *PicList = nullptr;
    QWidget *SspMode = nullptr;
    QWidget *SspShow = nullptr;
    std::array<QToolButton *, Mode_Count> OptMode{};
    std::array<QToolButton *, Mode_Count> OptShow{};
    QButtonGroup *modeGroup = nullptr;
    QButtonGroup *showGroup = nullptr;
    MarkerFrame *ShapeMode = nullptr;
    MarkerFrame *ShapeShow = nullptr;
    QCheckBox *CheckMode = nullptr;
    bool waiting = false;
};

namespace {

// The picker's window, created by the first LIST_Show and kept.
struct EditColorWindow {
    // The context owns the window, so it lives until the context's state is dropped.
    std::unique_ptr<QM_Edit_Color_Dialog> window;
};

QM_Edit_Color_Dialog *loadWindow()
{
    EditColorWindow &w = ctx().get<EditColorWindow>();
    if (!w.window) {
        EditColorState &s = editColor();
        // The message box is only a default; an error hook set before the window is first created
        // stays in use.
        if (!s.hooks.Color_Error)
            s.hooks.Color_Error = [](const QString &text) {
                QMessageBox::warning(nullptr, QM_ProPlay_Lang_Text(1), text);
            };
        w.window = std::make_unique<QM_Edit_Color_Dialog>();
    }
    return w.window.get();
}

} // namespace

bool LIST_Show()
{
    EditColorState &s = editColor();
    // The caller has already written its values into the shared fields, over those of the open
    // request. They are put back from the copy made by keep, and the flag is cleared so that it
    // cannot affect a later request.
    if (s.Pick_State == 2) {
        // A request while the picker is open is refused; the open request
        // keeps its values.
        s.Color_Value = s.openValues[0];
        s.Color_Mode = s.openValues[1];
        s.Color_Show = s.openValues[2];
        s.Color_Check = s.openValues[3];
        s.Color_Flag = 0;
        return false;
    }
    try {
        // The order matters. Creating the window sets Pick_State to 0 and the page to 0, so it
        // comes before Color_Load, and sync can show only what Color_Load has prepared.
        QM_Edit_Color_Dialog *w = loadWindow();
        Color_Load();
        w->sync();
        const QPoint pointer = QCursor::pos();
        QScreen *screen = QGuiApplication::screenAt(pointer);
        // A pointer position that belongs to no screen falls back to the primary screen, and
        // without one to a fixed area.
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
        w->move(Picker_Place(pointer, w->size(), area));
        return w->run();
    } catch (const std::exception &e) {
        // The error may have come while Color_Load had Sys_Loading at 0. Left like that, later
        // clicks would not count as choices.
        sys().Sys_Loading = -1;
        if (s.Pick_State == 2)
            s.Pick_State = 0;
        if (s.hooks.Color_Error)
            s.hooks.Color_Error(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

void LIST_UpDn() {}

// Renews the texts of an existing window and does nothing before the first request, because the
// constructor fetches the texts itself.
void StatusBarList_Info()
{
    EditColorWindow &w = ctx().get<EditColorWindow>();
    if (w.window)
        w.window->Texts();
}

QDialog *QM_Edit_Color_Window()
{
    return ctx().get<EditColorWindow>().window.get();
}

bool QM_Edit_Color_Pick(int32_t &value, int32_t &mode, int32_t &show, int32_t &check, int32_t flag)
{
    EditColorState &s = editColor();
    // Asked before the fields are written, so a second request cannot disturb the open one.
    if (s.Pick_State == 2)
        return false;
    s.Color_Value = value;
    s.Color_Mode = mode;
    s.Color_Show = show;
    s.Color_Check = check;
    s.Color_Flag = flag;
    // The caller's variables are written only after a choice; a cancel, a refusal or an error
    // leaves them as they were.
    if (!LIST_Show())
        return false;
    value = s.Color_Value;
    mode = s.Color_Mode;
    show = s.Color_Show;
    check = s.Color_Check;
    return true;
}

// Either pointer may be null to leave that hook alone. The first hook passes values in and out,
// while the second expects the caller to use the shared Color_ fields directly.
void QM_Edit_Color_Install(ColorPickHook *pick, std::function<bool()> *listShow)
{
    if (pick)
        *pick = [](int32_t &value, int32_t &mode, int32_t &show, int32_t &check, int32_t flag) {
            return QM_Edit_Color_Pick(value, mode, show, check, flag);
        };
    if (listShow)
        *listShow = [] { return LIST_Show(); };
}

} // namespace qm::editor::color
