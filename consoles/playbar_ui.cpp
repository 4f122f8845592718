/*
 * Draws the play bar and turns pointer actions on it into calls of the model. The constructor
 * builds the counter, play picture, keys, screen choice and timer; Choice_Show and Picture_Show
 * then copy the model's state into them. Keys and the timer call back into the model, while
 * presses on the counter and play picture arrive through eventFilter. A drag is carried either by
 * the window system or by the bar itself, and its place is stored through PlayBar_PlaceStore.
 */
#include "consoles/playbar_ui.h"

#include "consoles/playbar.h"
#include "consoles/res/playbar_art.h"
#include "mainwin/variant.h"
#include "platform/context.h"
#include "screens/transform.h"
#include "services/lang.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace qm::consoles {

namespace {

constexpr int BarWidth = 250;
constexpr int BarHeight = 40;

// The keys' places and tool tip texts, by key index.
struct KeyPlace {
    // Top left corner in the bar's own pixels; tip is the number of a language text.
    int x, y;
    int32_t tip;
};
// The order matters: an entry's index picks its picture and is the code given to ImageKey_Click.
// Keys are 16 pixels high on a 40 pixel bar, so the one at y 26 ends at 42 and the one at y -2
// starts above the edge; each loses two rows to clipping.
constexpr std::array<KeyPlace, 9> Keys = {{
    {62, 12, 2793}, // play
    {96, 12, 2786}, // pause
    {121, 12, 2794}, // stop
    {6, 12, 189},   // page back
    {31, 12, 190},  // page forward
    {146, 12, 626}, // close
    {85, 26, 627},  // minimise
    {85, -2, 304},  // exit
    {172, 12, 103}, // tools
}};

} // namespace

// One key: its picture, hover picture while the pointer is over it, and its
// click (press and release of the left button on it) runs the bar's command.
class PlayBarKey : public QLabel {
public:
    // Mouse tracking delivers moves without a pressed button, which the hover picture depends on.
    PlayBarKey(int16_t index, QM__Play *bar) : QLabel(bar), index_(index), bar_(bar)
    {
        setObjectName(QStringLiteral("ImageKey_%1").arg(index));
        setFixedSize(16, 16);
        setMouseTracking(true);
        setAttribute(Qt::WA_TranslucentBackground);
        setPixmap(PlayBar_KeyPicture(index, false));
    }

protected:
    void mouseMoveEvent(QMouseEvent *event) override
    {
        bar_->Key_Hover(index_);
        event->accept();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // The normal picture stays while the pointer remains on this key, because Key_Hover
        // returns early for an unchanged key.
        setPixmap(PlayBar_KeyPicture(index_, false));
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        // Qt sends the release to the key that was pressed even when the pointer has left it, so
        // moving off before letting go cancels the click.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        // The command may hide the bar or end the program: run it once this
        // event is over.
        const int16_t code = index_;
        // The bar is the timer's context: if it is deleted first, the call is dropped. The code is
        // captured by value, so the key itself is not touched.
        QTimer::singleShot(0, bar_, [code] { ImageKey_Click(code); });
    }

private:
    int16_t index_;
    QM__Play *bar_;
};

PlayBarUi &playBarUi()
{
    return ctx().get<PlayBarUi>();
}

QM__Play::QM__Play(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("QM__Play"));
    // Showing the bar does not take the keyboard focus from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(BarWidth, BarHeight);
    setMouseTracking(true);

    imagePlay_ = new QLabel(this);
    imagePlay_->setObjectName(QStringLiteral("ImagePlay"));
    imagePlay_->setGeometry(50, 0, 40, 40);
    imagePlay_->setAttribute(Qt::WA_TranslucentBackground);
    imagePlay_->setCursor(Qt::SizeAllCursor);
    imagePlay_->setMouseTracking(true);
    imagePlay_->setPixmap(PlayBar_MovePicture(0));
    // Drag and menu presses on the picture are handled in eventFilter, so the plain QLabel needs
    // no subclass.
    imagePlay_->installEventFilter(this);

    labKey_ = new QLabel(this);
    labKey_->setObjectName(QStringLiteral("LabKey"));
    labKey_->setGeometry(10, 0, 33, 15);
    labKey_->setAlignment(Qt::AlignCenter);
    labKey_->setAttribute(Qt::WA_TranslucentBackground);
    labKey_->installEventFilter(this);
    QFont f = labKey_->font();
    f.setPixelSize(10);
    labKey_->setFont(f);

    for (int i = 0; i < int(Keys.size()); ++i) {
        keys_[size_t(i)] = new PlayBarKey(int16_t(i), this);
        keys_[size_t(i)]->move(Keys[size_t(i)].x, Keys[size_t(i)].y);
    }

    comboScreen_ = new QComboBox(this);
    comboScreen_->setObjectName(QStringLiteral("ComboScreen"));
    comboScreen_->setGeometry(192, 10, 41, 22);
    comboScreen_->setFocusPolicy(Qt::NoFocus);
    // activated comes from the operator's choice, not from setCurrentIndex; filling_ additionally
    // shuts out anything that arrives while Choice_Show fills the list.
    QObject::connect(comboScreen_, &QComboBox::activated, this, [this](int index) {
        if (!filling_)
            ComboScreen_Click(int16_t(index));
    });

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TimerTime"));
    // Half a second per tick. The timer is not started here; the model's Timer_Enable hook does
    // that.
    timer_->setInterval(500);
    QObject::connect(timer_, &QTimer::timeout, this, [] { TimerTime_Timer(); });

    setWindowIcon(QIcon(PlayBar_Icon(0)));
    // Must follow the key loop, as it sets a tool tip on each key; Picture_Show likewise needs the
    // two labels.
    StatusBarList_Info();
    Picture_Show();
}

QM__Play::~QM__Play() = default;

QWidget *QM__Play::ImageKey(int i) const
{
    return i >= 0 && i < int(keys_.size()) ? keys_[size_t(i)] : nullptr;
}

void QM__Play::StatusBarList_Info()
{
    setWindowTitle(mainwin::variant().Sys_ShortName);
    for (int i = 0; i < int(Keys.size()); ++i)
        keys_[size_t(i)]->setToolTip(QM_ProPlay_Lang_Text(Keys[size_t(i)].tip));
}

void QM__Play::Choice_Show()
{
    const PlayBarState &b = playBar();
    filling_ = true;
    // With an unchanged number of entries the texts are replaced in place, so the list is not
    // emptied and rebuilt.
    if (comboScreen_->count() == b.Bar_Entries.size()) {
        for (int i = 0; i < b.Bar_Entries.size(); ++i)
            comboScreen_->setItemText(i, b.Bar_Entries.at(i));
    } else {
        comboScreen_->clear();
        comboScreen_->addItems(b.Bar_Entries);
    }
    // An index of -1 leaves the box without a selection.
    comboScreen_->setCurrentIndex(b.Bar_Choice);
    comboScreen_->setVisible(b.Bar_ChoiceShown);
    filling_ = false;
}

void QM__Play::Picture_Show()
{
    const PlayBarState &b = playBar();
    labKey_->setText(b.Bar_Counter);
    QPalette p = labKey_->palette();
    p.setColor(QPalette::WindowText, b.Counter_White ? Qt::white : Qt::black);
    labKey_->setPalette(p);
    imagePlay_->setPixmap(PlayBar_MovePicture(b.Move_Phase[0]));
    // The window icon is set only when its phase changes. iconPhase_ starts at 0, matching the
    // icon set in the constructor.
    if (iconPhase_ != b.Move_Phase[1]) {
        iconPhase_ = b.Move_Phase[1];
        setWindowIcon(QIcon(PlayBar_Icon(iconPhase_)));
    }
}

void QM__Play::Shape_Apply()
{
    screens::QM_TransForm().ShapeMe(PlayBar_KeyColor, true, this, nullptr);
}

void QM__Play::Key_Hover(int16_t key)
{
    // The hovered key is kept in the model, with -1 for none. Going from key 2 to key 5 first
    // gives 2 its normal picture, then 5 the hover one; out-of-range values touch no key.
    PlayBarState &b = playBar();
    if (b.Key_Hover == key)
        return;
    if (b.Key_Hover >= 0 && b.Key_Hover < int16_t(keys_.size()))
        keys_[size_t(b.Key_Hover)]->setPixmap(PlayBar_KeyPicture(b.Key_Hover, false));
    b.Key_Hover = key;
    if (key >= 0 && key < int16_t(keys_.size()))
        keys_[size_t(key)]->setPixmap(PlayBar_KeyPicture(key, true));
}

void QM__Play::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    g.drawImage(0, 0, PlayBar_Skin());
}

void QM__Play::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The shape is applied again at each show, after the base class has handled the event.
    Shape_Apply();
}

void QM__Play::hideEvent(QHideEvent *event)
{
    // A bar hidden in mid-drag may not get the release, so both drag flags are dropped here;
    // otherwise the next move would count as part of the old drag.
    systemMove_ = false;
    ownMove_ = false;
    QWidget::hideEvent(event);
}

void QM__Play::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Moves by the program are not stored, and the bar's own drag is stored once at the release.
    if (systemMove_)
        PlayBar_PlaceStore(pos());
}

void QM__Play::closeEvent(QCloseEvent *event)
{
    // A close by the operator only hides the bar; the program's end closes it.
    if (QCoreApplication::closingDown()) {
        event->accept();
        return;
    }
    // Ignoring the event keeps Qt from hiding the window itself; PlayBar_Close decides what
    // happens.
    event->ignore();
    PlayBar_Close();
}

void QM__Play::mouseMoveEvent(QMouseEvent *event)
{
    // The pointer is on the bare bar, so the key last hovered goes back to normal.
    Key_Hover(-1);
    QWidget::mouseMoveEvent(event);
}

void QM__Play::dragStart(QPoint global)
{
    // A false result means the window system does not move the bar, and the MouseMove case does
    // it. Example: bar at (100, 200), press at (160, 210), offset (60, 10); a pointer at (170,
    // 215) then puts the bar at (110, 205).
    systemMove_ = screens::QM_TransForm().DragForm(this, 1);
    ownMove_ = !systemMove_;
    grabOffset_ = global - pos();
}

bool QM__Play::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == labKey_) {
        if (event->type() == QEvent::MouseButtonPress) {
            LabKey_Click();
            // True ends the event here, so the label does not handle the press as well.
            return true;
        }
        return false;
    }
    if (watched != imagePlay_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(event);
        if (m->button() == Qt::LeftButton)
            dragStart(m->globalPosition().toPoint());
        else if (m->button() == Qt::RightButton && playBarUi().PlayMenu_Popup)
            playBarUi().PlayMenu_Popup(m->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseMove: {
        auto *m = static_cast<QMouseEvent *>(event);
        Key_Hover(-1);
        if (ownMove_)
            move(m->globalPosition().toPoint() - grabOffset_);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (ownMove_ || systemMove_)
            PlayBar_PlaceStore(pos());
        ownMove_ = false;
        systemMove_ = false;
        return true;
    default:
        return false;
    }
}

} // namespace qm::consoles
