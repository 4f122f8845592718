#include "screens/playwindow.h"

#include "screens/events.h"
#include "screens/screens.h"
#include "services/lang.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace qm::screens {

namespace {
const QColor Navy(0, 0, 128); // &H00800000
} // namespace

// ---- the cover box ------------------------------------------------------------

PlayingCover::PlayingCover(QWidget *parent) : QWidget(parent), back_(Navy)
{
    setObjectName(QStringLiteral("WinBoxPlaying"));
    // Disabled in the window's design: presses reach the window under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlayingCover::setBackColor(const QColor &c)
{
    back_ = c;
    picture_.fill(back_);
    update();
}

void PlayingCover::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.fillRect(e->rect(), back_);
    p.drawImage(e->rect().topLeft(), picture_, e->rect());
}

void PlayingCover::resizeEvent(QResizeEvent *)
{
    // The picture keeps its top left part; new area takes the back colour.
    if (picture_.size() == size())
        return;
    QImage fresh(size(), QImage::Format_RGB32);
    fresh.fill(back_);
    if (!picture_.isNull()) {
        QPainter p(&fresh);
        p.drawImage(0, 0, picture_);
    }
    picture_ = std::move(fresh);
}

// ---- the play-out window --------------------------------------------------------

Form_Playing::Form_Playing(int16_t screen, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::Tool | Qt::FramelessWindowHint), screen_(screen)
{
    setObjectName(QStringLiteral("Form_Playing"));
    // A play-out window that closes never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);

    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(10.5);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, back_);
    pal.setColor(QPalette::WindowText, QColor(255, 0, 0));
    setPalette(pal);

    cover_ = new PlayingCover(this);
    cover_->hide();
    sspShow_ = new QLabel(this);
    sspShow_->setObjectName(QStringLiteral("SspShow"));
    sspShow_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    sspShow_->setAlignment(Qt::AlignCenter);
    sspShow_->setAutoFillBackground(true);
    sspShow_->resize(261, 45);
    sspShow_->hide();

    // Key preview: the keys of every control of this window come here first.
    qApp->installEventFilter(this);

    Screens_Trap(this, [this] { StatusBarList_Info(); });
}

// Touches no module state: the windows are also deleted while the context
// is being cleared.
Form_Playing::~Form_Playing() = default;

void Form_Playing::placeOn(const QRect &rect)
{
    setGeometry(rect);
}

void Form_Playing::setTopMost(bool on)
{
    if (topMost() == on)
        return;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on); // hides a shown window
    if (shown)
        show();
}

bool Form_Playing::topMost() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void Form_Playing::setBackColor(const QColor &c)
{
    if (back_ == c)
        return;
    back_ = c;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, back_);
    setPalette(pal);
    update();
}

void Form_Playing::setIdlePointer(bool idle)
{
    idle_ = idle;
    if (idle)
        setCursor(Qt::BlankCursor);
    else
        unsetCursor();
}

void Form_Playing::StatusBarList_Info()
{
    const QString name = lang().Sys_FontName;
    if (name.isEmpty())
        return; // the designed font stays
    QFont f = sspShow_->font();
    f.setFamily(name);
    sspShow_->setFont(f);
}

bool Form_Playing::Form_KeyDown(int key, int16_t shift)
{
    const PlayingKey action = Playing_KeyAction(key, shift);
    if (action == PlayingKey::None)
        return false;
    Screens_Trap(this, [action] {
        if (action == PlayingKey::Exit) {
            if (auto exit = screens().IDD_EXIT_Click)
                exit();
            return;
        }
        if (auto play = screens().I_PLAY_Click)
            play(action == PlayingKey::ShowOrExit ? 6 : 0);
    });
    return true;
}

void Form_Playing::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.fillRect(e->rect(), back_);
    if (auto paint = screens().Playing_PaintControls) {
        // A repaint shows no box: a failed control simply stays unpainted.
        try {
            p.save();
            paint(screen_, p, e->rect());
            p.restore();
        } catch (...) {
        }
    }
}

void Form_Playing::resizeEvent(QResizeEvent *)
{
    cover_->setGeometry(0, 0, width(), height());
}

void Form_Playing::mousePressEvent(QMouseEvent *e)
{
    const int16_t button = Event_Button(e->button());
    const int16_t shift = Event_ShiftState(e->modifiers());
    const QPoint global = e->globalPosition().toPoint();
    e->accept();
    Screens_Trap(this, [this, button, shift, global] {
        const int16_t s = Playing_ScreenOf(this);
        if (Form_Playing *w = Screen_FormPlaying(s))
            w->setIdlePointer(false);
        if (auto press = screens().Playing_MouseDown)
            press(s, button, shift, global);
    });
}

void Form_Playing::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The second press of a double click is no press of its own.
    const QPoint global = e->globalPosition().toPoint();
    e->accept();
    Screens_Trap(this, [this, global] {
        if (auto dbl = screens().Playing_DblClick)
            dbl(Playing_ScreenOf(this), global);
    });
}

bool Form_Playing::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this) {
        const auto *k = static_cast<QKeyEvent *>(e);
        if (Form_KeyDown(k->key(), Event_ShiftState(k->modifiers())))
            return true;
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace qm::screens
