/*
 * Shows one screen's play-out in a frameless window and turns the keys and mouse presses on it
 * into calls of the hooks held in screens(). Handlers gather plain values, let a helper such as
 * Playing_PressAction decide, and carry out its answer. An event filter on the application sees
 * the input before the window's controls do; while drag_.on is set it moves the window and
 * swallows the other mouse events, so a drag has to finish through Drag_End. When a drag in the
 * screen setting ends, Form_Draw stores the new place in the working copy and Frame_Draw paints
 * text and outlines into the cover box's picture.
 */
#include "screens/playwindow.h"

#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "screens/events.h"
#include "screens/screens.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QScreen>

#include <utility>

namespace qm::screens {

namespace {
// The hexadecimal form has blue in the highest of its three colour bytes: 80 there is blue 128.
const QColor Navy(0, 0, 128); // &H00800000

// Calls a hook if one is set; an unset hook counts as nothing to do. Any result is dropped, so
// hooks that answer a question are tested and called directly instead.
template <class F, class... A> void call(const F &f, A &&...a)
{
    if (f)
        f(std::forward<A>(a)...);
}

// Pixels of a point size at the desktop's 96 pixels an inch.
int pointPixels(double points)
{
    // 12 points give 16 pixels, 10.5 points give 14.
    return int(roundHalfEven(points * 96.0 / 72.0));
}

void setTextColour(QLabel *label, const QColor &c)
{
    // The palette is changed as a copy and set again, which keeps the label's other colours and
    // makes it repaint.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, c);
    label->setPalette(pal);
}
} // namespace

// ---- the cover box ------------------------------------------------------------

PlayingCover::PlayingCover(QWidget *parent) : QWidget(parent), back_(Navy)
{
    setObjectName(QStringLiteral("WinBoxPlaying"));
    // Presses reach the window under it: the box takes none (a widget
    // passes on what it does not take), the controls on it take their own.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Wipes the picture as well as changing the colour, so it has to come before any drawing into the
// picture, as in Frame_Draw.
void PlayingCover::setBackColor(const QColor &c)
{
    back_ = c;
    picture_.fill(back_);
    update();
}

// The widget is marked opaque, so Qt does not clear it first: the fill has to cover the whole
// exposed area, including any part the picture does not reach. Target and source use the same
// rectangle, so the picture is shown unscaled.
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
    // The inner block ends the painter before the image it paints on is moved into picture_.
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

    // Child widgets belong to this window and go with it. Those made later lie above earlier ones,
    // so sspShow_ is over the cover box and picLook_ is over both. labTest_ sits on the cover box
    // and is visible only while that is.
    cover_ = new PlayingCover(this);
    cover_->hide();
    sspShow_ = new QLabel(this);
    sspShow_->setObjectName(QStringLiteral("SspShow"));
    sspShow_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    sspShow_->setAlignment(Qt::AlignCenter);
    sspShow_->setAutoFillBackground(true);
    sspShow_->resize(261, 45);
    sspShow_->hide();
    // The colour label of the screen test, on the cover box.
    labTest_ = new QLabel(QStringLiteral("R=255 G=255 B=255"), cover_);
    labTest_->setObjectName(QStringLiteral("LabTest_0"));
    labTest_->setAlignment(Qt::AlignCenter);
    setTextColour(labTest_, Qt::white);
    labTest_->adjustSize();
    labTest_->hide();
    // The network controller's remote-monitoring view and its text.
    picLook_ = new PlayingCover(this);
    picLook_->setObjectName(QStringLiteral("PicLook"));
    picLook_->hide();
    labLook_ = new QLabel(QStringLiteral("0.0s"), picLook_);
    labLook_->setObjectName(QStringLiteral("LabLook"));
    labLook_->setAlignment(Qt::AlignCenter);
    labLook_->setFrameStyle(QFrame::Box | QFrame::Plain);
    setTextColour(labLook_, QColor(255, 0, 0));
    labLook_->adjustSize();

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

// Does nothing when the flag already matches, because changing it hides a shown window for a
// moment, and hideEvent then drops a running drag.
void Form_Playing::setTopMost(bool on)
{
    if (topMost() == on)
        return;
    // Read before the flag changes; afterwards isVisible() would be false and the window would
    // stay hidden.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on); // hides a shown window
    if (shown)
        show();
}

bool Form_Playing::topMost() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// The colour is held twice: paintEvent fills with back_, while the palette passes it on to child
// widgets that have no window colour of their own. Both have to change together.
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

// Replaces only the font family of the two labels; their sizes and styles stay as they were.
void Form_Playing::StatusBarList_Info()
{
    const QString name = lang().Sys_FontName;
    if (name.isEmpty())
        return; // the designed font stays
    for (QLabel *label : {sspShow_, labTest_}) {
        QFont f = label->font();
        f.setFamily(name);
        label->setFont(f);
    }
}

// True means the key has an action here, even if its hook is unset; eventFilter then keeps the key
// from the focused control.
bool Form_Playing::Form_KeyDown(int key, int16_t shift)
{
    const PlayingKey action = Playing_KeyAction(key, shift);
    if (action == PlayingKey::None)
        return false;
    Screens_Trap(this, [action] {
        if (action == PlayingKey::Exit) {
            // The hook is copied before the call, so the running function survives if the one in
            // screens() is replaced meanwhile. The body captures only action and touches nothing
            // of the window after the call.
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
    // Clears the area first, since Qt does not do so for an opaque widget and the hook may leave
    // parts unpainted.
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

// The cover box follows the window in every work mode, the monitoring view only in mode 4. Its
// label keeps 10 pixels from the right edge: a view 800 wide and a label 40 wide put it at x =
// 750.
void Form_Playing::resizeEvent(QResizeEvent *)
{
    cover_->setGeometry(0, 0, width(), height());
    if (sys().Sys_WorkMode != 4)
        return;
    picLook_->setGeometry(0, 0, width(), height());
    labLook_->move(picLook_->width() - labLook_->width() - 10, 10);
    const ScreensState &st = screens();
    if (st.Net_LookFullScreen && st.Net_LookFullScreen())
        call(st.ZNet_LIST_Init_Draw, int16_t(1));
}

void Form_Playing::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    if (drag_.on)
        return; // one drag at a time: the press belongs to it
    Form_MouseDown(Event_Button(e->button()), Event_ShiftState(e->modifiers()),
                   e->globalPosition().toPoint());
}

void Form_Playing::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The second press of a double click is no press of its own.
    e->accept();
    if (!drag_.on)
        Form_DblClick(e->globalPosition().toPoint());
}

// A hidden window may not see the button's release. Without this the drag would stay on and
// eventFilter would go on swallowing the window's mouse events. Passing false drops the follow-up
// action, so no new place is stored.
void Form_Playing::hideEvent(QHideEvent *e)
{
    if (drag_.on)
        Drag_End(false);
    QWidget::hideEvent(e);
}

void Form_Playing::Form_MouseDown(int16_t button, int16_t shift, QPoint global)
{
    // The hooks called below may delete this window; self becomes null then, and is tested before
    // members are used again.
    QPointer<Form_Playing> self(this);
    Screens_Trap(this, [this, self, button, shift, global] {
        ScreensState &st = screens();
        const PlayingMain main = Playing_MainValues();
        const SysGlobals &g = sys();
        const bool setting = Playing_SettingMode(g.Play_State, main.Sys_SettingsOpen);
        // The screen of the window: among the edited screens in the screen
        // setting, else among every screen of the tables.
        int16_t n = qm::layout().Screen_CountDim;
        if (setting && st.setting.Screen_CountEdit)
            n = st.setting.Screen_CountEdit();
        // The screen number is looked up afresh from the window and may differ from screen_; the
        // steps below work with s.
        const int16_t s = Playing_ScreenOf(this, n);
        if (Form_Playing *w = Screen_FormPlaying(s))
            w->setIdlePointer(false);
        // The current screen follows the pressed window.
        if (s != main.Play_BarScreen) {
            // The new current screen is set before the two bars are told to select it, so that
            // they do not work from the old one.
            call(st.Play_BarScreen_Set, s);
            qm::layout().Cur_Screen = s;
            if (main.Opt_PlayShow[0] == 1)
                call(st.PlayBar_ScreenSelect, s);
            if (main.Opt_PlayShow[1] == 1)
                call(st.PlayLive_ScreenSelect, s);
        }
        if (!self)
            return;
        PlayingPressIn in;
        in.button = button;
        in.shift = shift;
        in.Play_State = g.Play_State;
        in.Sys_WorkMode = g.Sys_WorkMode;
        in.Sys_EditMode = Sys_EditMode();
        in.Sys_Variant = g.Sys_Variant;
        in.Sys_SettingsOpen = main.Sys_SettingsOpen;
        in.Sys_TestOpen = main.Sys_TestOpen;
        // Compares the size only, not the position. Without a primary screen the field keeps its
        // initial value.
        if (const QScreen *primary = QGuiApplication::primaryScreen())
            in.primarySize = size() == primary->geometry().size();
        const PlayingPressAction a = Playing_PressAction(in);
        switch (a.step) {
        case PlayingPressStep::Nothing:
            break;
        case PlayingPressStep::Setting: {
            ScreenSettingHooks &set = st.setting;
            if (a.editThis) {
                const int16_t cur = set.Screen_CurEdit ? set.Screen_CurEdit() : int16_t(0);
                if (cur != s) {
                    call(set.Screen_CurEdit_Set, s);
                    call(set.Screen_List);
                }
            }
            if (a.drag) {
                // Runs from Drag_End after the button is released. The hooks and the edited screen
                // are looked up again then, since either may have changed during the drag.
                // Bringing the settings to the front waits for that moment too; without a drag it
                // is done at once.
                Drag_Start(global, [this] {
                    const ScreenSettingHooks &set = screens().setting;
                    Form_Draw(0, set.Screen_CurEdit ? set.Screen_CurEdit() : screen_);
                    call(set.ToFront);
                });
            } else {
                call(set.ToFront);
            }
            break;
        }
        case PlayingPressStep::Menu:
            call(st.Playing_Popup[size_t(a.menu)], global);
            break;
        case PlayingPressStep::PlayToggle:
            call(st.I_PLAY_Click, int16_t(0));
            break;
        case PlayingPressStep::Drag:
            // No follow-up action: the window moves, but its new place is not stored.
            Drag_Start(global, nullptr);
            break;
        case PlayingPressStep::ShowOrExit:
            call(st.I_PLAY_Click, int16_t(6));
            break;
        case PlayingPressStep::Stacking:
            Stacking(s);
            break;
        }
    });
}

// Carries out a stacking plan that is worked out before any window moves. The steps run from first
// to last, so a later one wins: the play bar's last step has to follow raise(), which could
// otherwise cover the bar. sendBack lowers the window registered for s, while toFront raises this
// one.
void Form_Playing::Stacking(int16_t s)
{
    const ScreensState &st = screens();
    const PlayingMain main = Playing_MainValues();
    PlayingStackIn in;
    in.Opt_TopMost = main.Opt_TopMost;
    in.Sys_WorkMode = sys().Sys_WorkMode;
    in.Play_State = sys().Play_State;
    in.queueManagerHidden = st.QueueManager_Hidden && st.QueueManager_Hidden();
    in.playBarVisible = st.PlayBar_Visible && st.PlayBar_Visible();
    const PlayingStackPlan plan = Playing_StackPlan(in);
    if (plan.playBarFirst)
        call(st.PlayBar_ToFront);
    if (plan.sendBack) {
        if (Form_Playing *w = Screen_FormPlaying(s))
            w->lower();
    }
    if (plan.toFront)
        raise();
    if (plan.playBarLast)
        call(st.PlayBar_ToFront);
}

void Form_Playing::Form_DblClick(QPoint global)
{
    Screens_Trap(this, [global] {
        if (const std::optional<PlayingMenu> menu = Playing_DblClickMenu(Sys_EditMode()))
            call(screens().Playing_Popup[size_t(*menu)], global);
    });
}

void Form_Playing::PicLook_MouseDown(int16_t button, int16_t shift, QPoint global)
{
    Screens_Trap(this, [this, button, shift, global] {
        switch (PicLook_PressAction(button, shift)) {
        case PicLookPress::Drag:
            Drag_Start(global, nullptr);
            break;
        case PicLookPress::Menu:
            call(screens().Playing_Popup[size_t(PlayingMenu::NetLook)], global);
            break;
        case PicLookPress::Nothing:
            break;
        }
    });
}

void Form_Playing::LabTest_Click(int16_t index)
{
    if (index != 0)
        return;
    const QColor now = labTest_->palette().color(QPalette::WindowText);
    // Black turns white and any other colour turns black; the label starts white, so the first
    // click makes it black.
    setTextColour(labTest_, now == QColor(Qt::black) ? QColor(Qt::white) : QColor(Qt::black));
}

// Remembers where pointer and window were, in screen coordinates. Positions relative to the window
// would shift as it moves.
void Form_Playing::Drag_Start(QPoint global, std::function<void()> after)
{
    drag_.on = true;
    drag_.pointerFrom = global;
    drag_.placeFrom = pos();
    drag_.after = std::move(after);
}

// The state is cleared before the follow-up action runs, so the action finds no drag on and may
// start a new one. It runs only after a real release.
void Form_Playing::Drag_End(bool released)
{
    drag_.on = false;
    std::function<void()> after = std::move(drag_.after);
    // A moved-from function has an unspecified value, so it is emptied explicitly.
    drag_.after = nullptr;
    if (released && after)
        Screens_Trap(this, after);
}

// Mark 0 stores this window's place if it was moved, then redraws; mark 1 redraws even if it was
// not moved, from the stored place. Nothing happens unless Play_State is 0 and the settings or the
// test is open.
void Form_Playing::Form_Draw(int16_t mark, int16_t screen)
{
    Screens_Trap(this, [this, mark, screen] {
        const PlayingMain main = Playing_MainValues();
        if (sys().Play_State != 0 || (main.Sys_SettingsOpen != 1 && main.Sys_TestOpen != 1))
            return;
        const QRect here = geometry();
        ScreenSettingHooks &set = screens().setting;
        QRect place;
        QString info;
        if (!set.RecEdit_Get || !set.RecEdit_Get(screen, place, info))
            return; // no such entry in the working copy
        // Only the top left corner is compared, as a drag changes nothing else.
        if (mark != 1 && here.topLeft() == place.topLeft())
            return; // a press that did not move the window
        if (mark == 0) {
            // The place, the record and the four text fields are written between this call with 0
            // and the one with -1; keep further writes inside the pair.
            call(set.Scr_Next_Set, int16_t(0));
            place = here;
            // The place goes into info before both are handed to RecEdit_Put, so the two agree.
            ScreenInfo_PutPlace(info, place);
            call(set.RecEdit_Put, screen, place, info);
            const int values[] = {place.x(), place.y(), place.width(), place.height()};
            for (int i = 0; i < 4; ++i)
                call(set.TextXY_Set, i, QString::number(values[i]));
            call(set.Scr_Next_Set, int16_t(-1));
            call(set.Scr_Mark_Set, int16_t(1));
            call(set.SSCmdOk_Enable, 1, true);
        }
        if (Form_Playing *w = Screen_FormPlaying(screen))
            w->Frame_Draw(screen, place);
    });
}

void Form_Playing::Frame_Draw(int16_t screen, const QRect &place)
{
    PlayingCover *box = cover_;
    const QSize size = box->size();
    // A hidden widget gets its resize event only once it is shown, so the picture can still have
    // an old size here. A new image holds undefined pixels until setBackColor fills it.
    if (box->picture().size() != size)
        box->picture() = QImage(size, QImage::Format_RGB32);
    box->setBackColor(Navy);
    QImage &pic = box->picture();
    // A box without area has a null picture, which a painter cannot draw on.
    if (pic.isNull())
        return;
    QPainter p(&pic);
    QFont f(lang().Sys_FontName.isEmpty() ? font().family() : lang().Sys_FontName);
    f.setPixelSize(pointPixels(12));
    f.setBold(false);
    p.setFont(f);
    p.setPen(Qt::white);
    const QString text = Form_Draw_Text(screen, place);
    const QFontMetrics box_fm(f, &pic);
    QFont own = font();
    // A font sized in pixels reports a point size of -1; 10.5 points stand in then.
    own.setPixelSize(pointPixels(own.pointSizeF() > 0 ? own.pointSizeF() : 10.5));
    const QFontMetrics own_fm(own);
    // Centres by the width of one A times the number of characters, not by the real text width:
    // for a place 800 wide, an A of 10 and 20 characters, x is (800 - 200) / 2 = 300. The height
    // comes from the window's own font: 600 high and 16 for the font give y = 292.
    const int x =
        int(roundHalfEven((place.width() - double(box_fm.horizontalAdvance(u'A')) * text.size()) / 2));
    const int y = int(roundHalfEven((place.height() - double(own_fm.height())) / 2));
    // drawText takes the baseline, so the ascent is added to make y the top of the text.
    p.drawText(x, y + box_fm.ascent(), text);
    // Three one-pixel outlines: red at the edge, green and navy inside it.
    const int W = pic.width(), H = pic.height();
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 255, 0), Navy};
    // Outline i lies i pixels inside the edge. With W = 100 and i = 1, w is 98 and the outline's
    // columns run from 1 to 98. A picture too small for another outline ends the loop.
    for (int i = 0; i < 3; ++i) {
        const int w = W - 2 * i, h = H - 2 * i;
        if (w <= 0 || h <= 0)
            break;
        p.fillRect(QRect(i, i, w, 1), colours[i]);
        p.fillRect(QRect(i, H - 1 - i, w, 1), colours[i]);
        p.fillRect(QRect(i, i, 1, h), colours[i]);
        p.fillRect(QRect(W - 1 - i, i, 1, h), colours[i]);
    }
    p.end();
    box->update();
}

// Being installed on the application, it is called for the events of all objects in this thread,
// so the cheap test of the type comes first. Returning true keeps the event from its receiver.
bool Form_Playing::eventFilter(QObject *watched, QEvent *e)
{
    const QEvent::Type type = e->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseMove && type != QEvent::MouseButtonPress &&
        type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return QWidget::eventFilter(watched, e);
    // Leaves alone the other windows, and objects that are no widgets, such as the native window
    // through which Qt delivers the same input first.
    if (!watched->isWidgetType() || static_cast<QWidget *>(watched)->window() != this)
        return QWidget::eventFilter(watched, e);
    if (type == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(e);
        if (Form_KeyDown(k->key(), Event_ShiftState(k->modifiers())))
            return true;
        return QWidget::eventFilter(watched, e);
    }
    // Key presses have returned above and the other types let through are mouse events, so the
    // cast holds.
    const auto *m = static_cast<QMouseEvent *>(e);
    // A drag: the window follows the pointer, whichever of its controls
    // took the press, until the button is released.
    if (drag_.on) {
        // The place is worked out from the start of the drag, not from the last move, so no error
        // adds up: a window from (100, 50) with the pointer going from (300, 200) to (310, 195)
        // lands at (110, 45). With several buttons held, the drag ends when the last is released.
        if (type == QEvent::MouseMove)
            move(drag_.placeFrom + (m->globalPosition().toPoint() - drag_.pointerFrom));
        else if (type == QEvent::MouseButtonRelease && m->buttons() == Qt::NoButton)
            Drag_End(true);
        return true;
    }
    // The colour label and the monitoring view take their own presses.
    if (watched == labTest_) {
        // Counts as a click only if the left button is released inside the label. Its other mouse
        // events are swallowed too, so a press on it does not reach Form_MouseDown.
        if (type == QEvent::MouseButtonRelease && m->button() == Qt::LeftButton &&
            labTest_->rect().contains(m->position().toPoint()))
            LabTest_Click(0);
        return true;
    }
    if (watched == picLook_ || watched == labLook_) {
        if (type == QEvent::MouseButtonPress)
            PicLook_MouseDown(Event_Button(m->button()), Event_ShiftState(m->modifiers()),
                              m->globalPosition().toPoint());
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace qm::screens
